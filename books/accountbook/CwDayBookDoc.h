#pragma once

#include "accounts/CCwPrj.h"
#include "documents/QoDoc.h"
#include "ledger/CCwBill.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

class CQoDocTemplate;

// 序时账簿: every line of the module's ledger book (accounting 1, cashier 2) in date order, one
// body row each, optionally after one opening-balance line per unit and account.
class CCwDayBookDoc : public CQoDoc {
public:
    enum { kTemplateKey = 109, kConditionCount = 30 };
    // The three columns of an auxiliary group: code and name, code, name.
    enum AuxColumn { AuxCodeName = 0, AuxCode = 1, AuxName = 2 };

    CCwDayBookDoc();

    // The column identifier of group g's column of the kind. Groups 0-9 use 50+g, 60+g and
    // 70+g; those would collide from group 10 on, so groups 10-14 use 85+, 90+ and 95+(g-10).
    static int AuxColumnId(int kind, int group);

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    void QueryRows() override;
    void SaveConditions() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void AdjustTemplate(CQoFormList& form) override;
    void DefineVariables() override;
    // The base options and B 年初余额, C 辅助账; accounting also D 未审核凭证, E 结转标志.
    int GetOptions(QList<CQoAtrib>& list) override;
    // A batch run takes the options; the unit and period are the document's.
    int ApplyOptions(QList<CQoAtrib>& list) override;

    // The conditions (the filter dialog fills them; stored as the 30 condition strings).
    CCwBill m_filter;           // unit, KNO, K0-K14 and the summary text MRY
    bool m_auxDetail = false;   // 辅助账记录
    bool m_byPeriod = false;    // 指定时段
    bool m_withUnreviewed = false;
    bool m_includeOpening = false; // 包括期初余额
    QString m_year;
    QString m_months[2];
    QString m_days[2];
    QString m_amounts[2];
    bool m_periodRange = true;  // the dialog's "至" check
    QString m_flag;             // carry-forward flag (cashier: reconciliation mode); "-1" all
    int m_lookupOption = 0;
    CCwPrj m_account;
    QList<CCwPrj> m_items = QList<CCwPrj>(15);

protected:
    QList<CQords> m_groups; // the module's auxiliary groups, position g for letter A+g
    // The consolidation ledgers read the same lines: counterpart mode 1 keeps the lines marked
    // for the counterpart code m_counterpart (empty: any counterpart) and adds the counterpart
    // columns 25-27; ledger group 1 reads the cash-flow records, with items in place of accounts.
    int m_counterpartMode = 0;
    QString m_counterpart;
    int m_ledgerGroup = 0;
    // The name of an item of the ledger group (item mode); empty when not found.
    virtual QString ItemName(const QString& code);

private:
    bool isCashier() const;
    bool itemMode() const { return m_ledgerGroup != 0; }
    int accountTable() const;
    void fillRow(QStringList& row, const CCwBill& line, bool opensGroup);

    // The name of a code in the table (-1 the internal units), empty when not found; cached
    // for one load.
    QString lookupName(int nTab, const QString& unit, const QString& code);
    QHash<QString, QString> m_names;
    // The carry-forward flags by code.
    QMap<QString, QString> loadFlags() const;
    QMap<QString, QString> m_flags;
};

CQoDocTemplate* MakeDayBookTemplate();
