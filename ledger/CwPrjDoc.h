#pragma once

#include "ledger/CwDoc.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QString>

// The opening balances of the start year for one account of one unit, in the book of the
// module. An account that carries auxiliary groups and has no sub-accounts is shown one row per
// combination of auxiliary codes, rows the operator may add; any other account lists its direct
// sub-accounts (itself when it has none, the top-level accounts when none is chosen), where only
// leaf rows without interface and groups take a balance. Saving turns every row into the
// account's opening row in one transaction.
//
// Opened with data key 100 (accounting) or 120 (cashier) it keeps the balances without a
// counterpart unit; with any other key (115) it keeps the internal-transaction part, the
// balances held against one external unit of the group, whose code every row carries in HB.
// The group's documents (internal transactions, the consolidated ledgers and tables) read and
// change every unit's books: they need the accounting module's "合并报表" right, checked before
// anything else so that an operator without it is told so rather than asked to set up units.
// False, with the refusal shown, when the operator lacks it.
bool CheckGroupAccountingRight();

class CCwPrjDoc : public CCwDoc {
    Q_OBJECT
public:
    // The bits of a row's flags (hidden text 0).
    enum {
        RowInterface = 1,
        RowQuantity = 2,
        RowForeign = 4,
        RowSubAccounts = 8,
        RowGroups = 16,
    };
    // Column kinds of this document beyond those of the accounting grid.
    enum { KindDirection = 65, KindAmount = 20 };

    CCwPrjDoc();

    // ---- State ----
    int IsInternal() const { return m_internal; }
    QString CounterpartCode() const { return m_counterpart; }
    void SetCounterpartCode(const QString& code) { m_counterpart = code; }
    QString AccountCode() const { return m_accountCode; }
    // The account to follow; the next Requery loads it.
    void SetAccountCode(const QString& code) { m_accountCode = code; }
    int HasSubAccounts() const { return m_hasSub; }
    const QList<CQords>& AccountList() const { return m_accountList; }
    // Combination layout: the account carries groups and has no sub-accounts.
    bool IsCombinationLayout() const;
    // The filter of the opening rows this document reads and writes.
    CQoBookFilter BookFilter() const;
    // The row's flags, with the account's interface, quantity and currency bits in the
    // combination layout so that typed rows behave like loaded ones.
    int RowBits(int row) const;
    // Whether the row's amount (and so the row) may be edited.
    bool IsRowEditable(int row) const;
    int CheckCounterpartUnit();
    // The cell that stopped the last save, as (column, row).
    QPoint ErrorCell() const { return m_errorCell; }

    // ---- Overrides ----
    void InitDefaults() override;
    int IsReadOnly() override;
    QString ReadOnlyReason() override;
    int AskConditions(int openMode) override;
    // Conditions from another window: the account code and the counterpart's.
    int ApplyConditions(QStringList conditions) override;
    // The balances are always read: there is no blank opening-balances document.
    void FillBody(int query) override;
    void BeforeLoad() override;
    void QueryRows() override;
    int SaveData(int mode) override;
    void DefineVariables() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void SaveConditions() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void Requery() override;
    int UsesSavedTemplatePart(int part) override;
    void AddRowToTotals(const QStringList& row, QList<double>& sums) override;
    int GetFormNumber() override;
    int RecomputeFlags() override;
    QString GetCellText(int row, int column, const QString& area) override;
    int RowToRecords(QList<CQords>& records, QPoint& errorCell, CQoQuestion& question) override;

    // Every row's period is the start year.
    QString GetRowPeriodText(int row) override;

private:
    // The existing combinations of the account in its direction.
    int queryCombinations(QList<CQords>& out);
    int m_internal = 0;
    QString m_accountCode;
    QString m_counterpart;
    int m_counterpartValid = 1;
    CCwPrj m_previous;
    QList<CQords> m_accountList;
    QList<CQords> m_groups;
    int m_hasSub = 0;
    int m_formNumber = 0;
    QPoint m_errorCell{-1, -1};
};
