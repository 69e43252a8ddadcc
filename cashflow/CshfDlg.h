#pragma once

#include "codetables/CQosetDlg.h"
#include "codetables/CQosetList.h"

#include <QString>

class CCshfModifyDlg;
class CQodbs;

// The items list of the items dialog. In the list of all levels each name shows with its
// outline label ("一、", "1、", "(1)" ... indented by level). With records given it adds a
// column "金额": each item's net amount of the records under its code, turned to the item's
// direction.
class CCshfList : public CQosetList {
    Q_OBJECT
public:
    using CQosetList::CQosetList;
    void SetRecords(const QList<CQords>& records);

protected:
    void OnRowsFetched(QList<CQords>& rows) override;
    int ListColumns(CQoDbColArray& columns) const override;
    QString CellText(const CQoset& row, int column) const override;

private:
    bool m_amounts = false;
    QList<CQords> m_records;
    // The rows of the current load, whose levels the outline labels count.
    QList<CQords> m_loaded;
};

// The dialog of the two item catalogues: the cash-flow items (table type 0) and the
// budget-surplus difference items (table type 1), kept with the coded-table commands or picked
// from. Mode 0 keeps or picks the items; mode 1 ("打开现金流量账") picks the items of the
// cash-flow book with the book's unit, period ("&T.指定时段：") and "&A.包含未审核凭证"; mode 2
// ("现金流量表") shows each item's amount of the records given.
class CCshfDlg : public CQosetDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 788;
    enum { IdByPeriod = 1124, IdRange = 2013, IdUnreviewed = 1126 };

    CCshfDlg(CQodbs* db, int tableType, int purpose = 0, int mode = 0, const QString& code = QString(),
             QWidget* parent = nullptr);

    int Mode() const { return m_mode; }
    int TableType() const { return m_tableType; }
    CCshfModifyDlg* ItemDlg() const;
    // Mode 2: the records whose amounts the list shows; before the dialog runs.
    void SetRecords(const QList<CQords>& records);

    // Mode 1: the book's unit, shown in place of the unit the dialog remembers; before it runs.
    void SetBookUnit(const QString& unit) { m_bookUnit = unit; }
    // Mode 1: the period is taken only with the period box checked (m_period holds it).
    bool m_byPeriod = false;
    bool m_withUnreviewed = true;
    // The period combos follow the period box and "至".
    void OnPeriodCheck();
    void OnOK() override;

protected:
    void OnInitDialog() override;
    void InitViews() override;

private:
    void addBookRows();

    int m_tableType;
    int m_mode;
    QString m_bookUnit;
};

// What must hold before the items of the table type open: the difference items need books of
// an administrative unit, and an empty difference table gets its default items and their entry
// accounts, all in one transaction. false after the reason was shown (a failed installation
// keeps the old items).
bool PrepareCashFlowItems(CQodbs* db, int tableType);
// Keeps the items of the table type (the function tree's 差异项目 for type 1); 1 when the
// dialog was shown.
int RunCashFlowItemsDialog(CQodbs* db, int tableType, QWidget* parent = nullptr);
// The cash-flow items with the amounts of the vouchers' cash-flow records (mode 2), for the
// voucher list; a records query that fails is told instead.
void ShowVoucherCashFlowItems(CQodbs* db, const QList<CQords>& vouchers);
// The cash-flow book's query in mode 1 of the dialog; false when it is cancelled.
struct QoCashFlowBookQuery;
bool RunCashFlowBookDialog(QoCashFlowBookQuery& query);
// Picks an item of the table type starting at text; the code chosen, or text when cancelled.
QString PickCashFlowItem(CQodbs* db, int tableType, const QString& text, QWidget* parent = nullptr);
// The tree command 差异项目, the item picker of the formula wizard and the cash-flow book's
// dialog, at start-up.
void InstallCashFlowItemDialogs();
