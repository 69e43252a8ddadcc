#pragma once

#include "cashflow/VoucherRange.h"
#include "controls/lists/QoVrlDlg.h"
#include "documents/QoDoc.h"

class QCheckBox;
class CQoDocTemplate;

// "打开现金流量表": the unit ("全部" for all), the period (one month, or a range with "至") and
// whether unreviewed vouchers count. The document fills the fields before the dialog runs and
// reads them back after OK.
class CCashFlowSheetDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CCashFlowSheetDlg(const QString& unit, CQodbs* db, const QString& caption, QWidget* parent = nullptr);

    QString year;
    QString months[2];
    QString days[2];
    int rangeFlag = 0;
    int includeUnreviewed = 0;

    QCheckBox* RangeBox() const { return m_rangeBox; }
    QCheckBox* UnreviewedBox() const { return m_unreviewedBox; }
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    QString m_caption;
    QString m_givenUnit;
    QWidget* m_unitRow = nullptr;
    QCheckBox* m_rangeBox = nullptr;
    QCheckBox* m_unreviewedBox = nullptr;
};

// "现金流量表": one row per cash-flow item with its net flow over the period, then the total of
// the records and the net increase of the cash accounts. Read only; 43029 rebuilds the records
// of the period and shows them again. The base of the difference documents, which keep its
// conditions.
class CCashFlowSheetDoc : public CQoDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 117;
    enum { CmdRegenerate = 43029 };

    QString year;
    QString months[2];
    QString days[2];
    int rangeFlag = 0;
    int includeUnreviewed = 0;

    // The document's unit and period as a voucher range.
    CQoVoucherRange Range() const;

    void InitDefaults() override;
    void SaveConditions() override;
    int AskConditions(int openMode) override;
    int IsReadOnly() override { return 1; }
    void QueryRows() override;
    void DefineVariables() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    void DefineHeadNotes(CQoFormList& form) override;
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // 43029 in an open year: the records of the period are built again, then the rows.
    virtual void OnRegenerate();

protected:
    // The rows are read again and the first table view laid out anew.
    void RefreshViews();
    // The connection's error, shown; the body is left empty, never with figures of before.
    void ShowQueryError();
    // Sets the shown cell of the column (by identifier) in the row.
    void PutCell(QStringList& row, int identifier, const QString& text) const;
};

CQoDocTemplate* MakeCashFlowSheetTemplate();
