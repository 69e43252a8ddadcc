#pragma once

#include "books/accountbook/CwDayBookDoc.h"
#include "books/analysis/CkCaculate.h"
#include "books/analysis/CwBalDoc.h"
#include "controls/lists/QoVrlDlg.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

#include <array>

class CQoDocTemplate;
class CTreeCombo;
class QCheckBox;
class QLineEdit;
class QWidget;

// "合并报表调整分录": month, unit, counterpart, unreviewed vouchers and, for the balance tables,
// the row keys of the consolidated documents. The bill carries unit (HDO), period (TT, year
// and month; a year alone for the whole year) and counterpart (HB) in and out; the unit chosen
// becomes the caller's unit.
class CHbDwDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 933;

    CHbDwDlg(QString* unitCode, CQodbs* db, const CCwBill& bill, QWidget* parent = nullptr);

    QString title;
    CCwBill bill;
    bool outputColumns = false;
    std::array<int, kCkRowKeys> rowKeys;
    std::array<int, kCkRowKeys> keyLevels;
    QList<CQords> groups;
    int groupCount = 0;
    int includeUnreviewed = 0;

    CTreeCombo* CounterpartCombo() const { return m_counterpart; }
    QLineEdit* ColumnsEdit() const { return m_columnsEdit; }
    QCheckBox* UnreviewedBox() const { return m_unreviewed; }

    // Button 1143: the row keys and levels through the account-column chooser.
    void OnChooseColumns();
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    QString describeRowKeys() const;

    CTreeCombo* m_counterpart = nullptr;
    QCheckBox* m_unreviewed = nullptr;
    QLineEdit* m_columnsEdit = nullptr;
    QWidget* m_unitRow = nullptr;
    QWidget* m_columnsRow = nullptr;
};

// 内部交易台账 (request key 502) and 内部交易现金流量台账 (503, the cash-flow records): the day
// book's lines marked for the counterpart, of one unit and one month or year. Five
// conditions: year, month (empty: the year), counterpart, unreviewed flag, internal option.
class CHbBookDoc : public CCwDayBookDoc {
public:
    enum { kTemplateKey = 502, kCashFlowKey = 503, kConditionCount = 5 };

    void InitDefaults() override;
    // The conditions dialog without output columns; 0 when cancelled.
    int AskConditions(int openMode) override;
    void DefineVariables() override;
    void SaveConditions() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;
    // The head fields stay as DefineHeadNotes made them.
    void AdjustTemplate(CQoFormList&) override {}

    QString Counterpart() const { return m_counterpart; }

protected:
    // The name of the cash-flow item.
    QString ItemName(const QString& code) override;
};

// 合并现金流量表 (request key 504): every cash-flow item with 合并前, 调减数 and 合并后.
class CHbXLRptDoc : public CHbBookDoc {
public:
    enum { kTemplateKey = 504 };

    void InitDefaults() override;
    void QueryRows() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
};

// 合并期初余额表 (505), 合并发生额表 (506) and 合并期末余额表 (507): the analysis rows of the row
// keys with the three figures of the opening balance, the turnover or the closing balance.
class CHbBalDoc : public CCwBalDoc {
public:
    enum { kTemplateKey = 505 };

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    void DefineVariables() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void ComputeAmounts(CQoPeriodAmounts& amounts) override;
    // The options of the balance tables, the kind kept as the request key gave it.
    int GetOptions(QList<CQoAtrib>& list) override;
    int ApplyOptions(QList<CQoAtrib>& list) override;

    QString Counterpart() const { return unitText; }

private:
    int requestKind() const;
};

// The head fields of the consolidated documents: the day book's footer, then 单位, 对方单位
// and 月份 in the head.
void DefineConsolidationHeadNotes(CQoFormList& form);

CQoDocTemplate* MakeConsolidatedBookTemplate();
CQoDocTemplate* MakeConsolidatedCashFlowTemplate();
CQoDocTemplate* MakeConsolidatedBalanceTemplate();
// The confirmation window and the consolidated documents as the accounting module's templates
// 119, 502, 504 and 505.
void InstallConsolidation();
