#pragma once

#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"
#include "ledger/CwLookups.h"
#include "vouchers/VoucherConditions.h"
#include "vouchers/VoucherPaste.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;

// The vouchers of the conditions, one row each ("凭证号", "日期", "摘要", "制作", "审核", "出纳",
// "附件", "结转标志"); from it the operator deletes, reviews and cancels reviews, each batch in
// one transaction.
class CCwPzList : public CQoListCtrl {
    Q_OBJECT
public:
    enum { CmdNew = 43004, CmdOpen = 43005, CmdDelete = 43007, CmdReview = 43066, CmdUnreview = 43528 };
    enum { CmdRenumber = 43553, CmdMoveNumbers = 43555, CmdCashFlow = 43552 };

    CCwPzList(CQodbs* db, int book, QWidget* parent = nullptr);

    // The conditions the list shows.
    QString month;      // a year, or a year and month
    QString letters;    // class letters, empty for all
    int flag = -1;      // carry-forward flag, -1 all
    QString operators[3]; // maker, reviewer, cashier filters
    QString unit;       // the chosen unit, empty for all
    bool unitIsLeaf = false;
    bool parallel = false;
    int side = 0;
    // 0 none, 1003 can review, 1004 can cancel review, 1008 unreviewed, 1007 reviewed.
    int reviewState = 0;
    int noNew = 0;

    // The vouchers of the conditions.
    LedgerSelection Selection();
    // The list text of a row, and the selection key of a list text.
    QString ListText(const QoVoucherListRow& row) const;
    QString KeyOf(const QString& listText) const;

    void SetupColumns() override;
    void FillItems() override;
    int IsCmdAllowed(int commandId) override;
    bool CopyUnitRuleHolds();
    void BuildContextMenu(QMenu* menu) override;
    int GetColumnFormat(int column) override;
    bool RunCommand(int commandId) override;
    void OnDelete() override;
    void OpenItem() override;
    void AddItem() override;
    // Reviews (43066) or cancels the review of (43528) the selected vouchers, all or none.
    void ReviewSelected(int commandId);
    // The keys of the selected vouchers.
    QStringList CollectSelectedVouchers();
    // "现金流量表 ...": the cash-flow items with the amounts of the selected vouchers' cash-flow
    // records, in the viewer the cash-flow subsystem installs (right 40 of the book's module).
    void OnCashFlow();
    // "重排凭证号" over the list's numbering period, and "凭证号从此后移一张" from the one selected
    // voucher: each asks, offers the backup and changes every number or none (VoucherListNumbers.cpp).
    void OnRenumber();
    void OnMoveNumbers();
    // The list's period cut to the numbering mode: a month, or the year.
    QString NumberingPeriod() const;
    // Copy and paste of whole vouchers into the list's unit, period and class: the chosen unit,
    // then "yyyy" + the list text of each selected voucher (VoucherListCopy.cpp). A paste writes
    // every voucher or none; each row becomes the pasted voucher's list text.
    int GetCopyTexts(QStringList& texts) override;
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    void PasteRows(QStringList rows, bool sameDb, CQodbs* sourceDb);
    // The month a moved voucher is pasted into; "" when it cannot be read.
    QString PasteMonth(const QString& targetUnit);

    const QList<QoVoucherListRow>& Rows() const { return m_rows; }

signals:
    void newRequested();
    void openRequested();
    void reloaded();

private:
    // The selected rows; false after telling the operator when none is selected.
    QList<QoVoucherListRow> selectedRows() const;
    // The list's book, unit, period, class and flag, where a paste puts its vouchers.
    QoVoucherPasteTarget pasteTarget() const;

    int m_book;
    QList<QoVoucherListRow> m_rows;
};

// Shows the cash-flow items with the amounts of the cash-flow records of the vouchers (ledger
// rows holding unit, month and number); installed by the cash-flow subsystem. Returns the
// viewer it replaces; without one the voucher list offers no cash-flow command.
using QoVoucherCashFlowViewer = std::function<void(CQodbs* db, const QList<CQords>& vouchers)>;
QoVoucherCashFlowViewer SetVoucherCashFlowViewer(QoVoucherCashFlowViewer viewer);

// " 凭证目录": the conditions of the voucher list above the list, and the buttons that open the
// chosen vouchers, ask for a new one, delete, review and cancel reviews. The conditions travel
// in the opener's conditions (the selection's entries and the keys of the chosen vouchers).
class CCwPzDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CCwPzDlg(CQodbs* db, int book, const QoVoucherConditions& conditions, int noNew, QWidget* parent = nullptr);

    void SetParallel(bool parallel, int side);
    bool NewVoucherChosen() const { return m_newVoucher; }
    const QoVoucherConditions& Conditions() const { return m_conditions; }
    QString SelectedKeys() const { return m_keys; }
    int SideIndex() const { return m_side; }
    CCwPzList* List() const { return m_list; }
    QComboBox* Combo(int id) const;
    QCheckBox* Check(int id) const;

    QWidget* GetLinkedList() override { return m_list; }
    void InitLinkedList() override;
    int CheckAndAccept() override;
    void OnLinkedItemChanged() override;
    int OnUnitChanged() override { return 1; }
    void RefreshUnitCombo() override;
    void reject() override;

    // Button 1205: a new voucher.
    void OnNewVoucher();

private:
    void fillConditionCombos();
    void writeConditions();
    void reload();

    CQodbs* m_dbConn;
    int m_book;
    QoVoucherConditions m_conditions;
    bool m_newVoucher = false;
    bool m_parallel = false;
    int m_side = 0;
    int m_noNew = 0;
    QString m_keys;
    QString m_unit;
    CCwPzList* m_list = nullptr;
    bool m_filling = false;
};
