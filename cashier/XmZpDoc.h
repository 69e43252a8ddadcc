#pragma once

#include "controls/lists/QoListCtrl.h"
#include "documents/VrlDoc.h"
#include "views/AppFormView.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class CQoDocTemplate;
class CYsMoney;
struct QoListedBill;
class QComboBox;
class QLabel;

// What the bill list shows: the bills of one kind of the unit (with the units below it), of
// the year, month and day chosen (empty: all), of one sub-kind (-1 all) and one own account.
struct QoBillListFilters {
    int kind = 1;
    QString unit;
    QString year;
    QString month;
    QString day;
    int subKind = -1;
    QString account;
    int flag = 1;
};

// The register of one bill kind (cheques, receipt and payment documents, deposit, remittance
// and payment-in slips): its bills in rows, a total row below two or more, and the commands
// that write, review, book, print and delete them.
class CXmZpList : public CQoListCtrl {
    Q_OBJECT
public:
    enum {
        CmdPrintSlipOrBills = 43029,
        CmdReview = 43037,
        CmdVoucher = 43047,
        CmdOverlayPrint = 43052,
        CmdOverlayPreview = 43408,
    };
    enum { ColNumber = 0, ColDate, ColSummary, ColOwn, ColParty, ColAmount, ColMaker, ColReviewer, ColVoucher, ColPassword };

    explicit CXmZpList(QoBillListFilters* filters, QWidget* parent = nullptr);

    QoBillListFilters& Filters() const { return *m_filters; }

    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    int GetColumnFormat(int column) override { return column == ColAmount ? 1 : 0; }
    void GetIconIds(QList<unsigned>& ids) override;
    int GetRegName(int& id, QString& title) override;
    void SetupColumns() override;
    void FillItems() override;
    void AddItem() override;
    void ModifyItem() override;
    void OnDelete() override;
    bool RunCommand(int commandId) override;

    void OnReview();
    void OnMakeVoucher();
    // Prints the selected bill on its bank form; with depositSlip the transfer cheque's slip.
    void OverlayPrintBill(bool depositSlip);
    // The selected bill's overlay in the print preview, whether or not a printer is installed,
    // for an operator of the kind; it counts as no print.
    void OverlayPreviewBill();
    void OnPrintDepositSlipOrBills();
    // The layout editor's first template for the selected bill: the sub-kind of a receipt or
    // payment document, else the place of its bank among the banks; 0 without a selection.
    int OverlayTemplateIndex();

    // Called with every bill the bill dialog closed on, so that the filters show it.
    std::function<void(const CYsMoney& bill)> revealBill;

private:
    // The bill of the nth selected row, of that row's own unit and year; false when the row
    // names no stored bill.
    bool loadSelected(int nth, CYsMoney& bill);
    // The bills of the selected rows, each of its row's own unit and year.
    QList<QoListedBill> listedBills() const;
    bool hasOperationRight(bool show);
    // The kind's operation right, which the overlay print and its preview need; false after
    // saying so.
    bool mayOverlayPrint();
    // Runs the bill dialog once; true when a bill was saved.
    bool runBillDialog(int subKind, const QString& number, CYsMoney& bill);
    void reloadSelecting(const QStringList& texts);

    QoBillListFilters* m_filters;
};

// The cheques-and-deposit-slips document: one bill kind, the open request number.
class CXmZpDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 202;
    enum { CmdOverlayPrintSetup = 43051, CmdBillPageSetup = 43035 };
    // The stored conditions: the issue date's parts, the sub-kind, the account and the flag.
    enum { CondYear, CondMonth, CondDay, CondSubKind, CondAccount, CondFlag, kConditionCount };

    int kind = 1;

    int AskConditions(int openMode) override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void SaveConditions() override;
    // The print set-ups of the file menu: 43051 and, for receipts and payments, 43035.
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // The message when the unit has no own account the kind can use; "" when it has one.
    static QString CheckOwnAccounts(CQodbs* db, const QString& unit, int kind);
    // 43051: the layout editor of the kind's bank forms, on the selected bill's form.
    void OnOverlayPrintSetup();
    // 43035: the page of receipt and payment documents printed on plain paper, for the selected
    // bill's sub-kind (receipts without a selection).
    void OnBillPageSetup();

private:
    CXmZpList* list() const;
};

// The view: the account, sub-kind and issue-date filters above the list.
class CXmZpView : public CAppFormView {
    Q_OBJECT
public:
    static constexpr int kFormId = 813;
    enum { IdList = 1311, IdAccountLabel = 1002, IdAccount = 1003, IdSubKindLabel = 1000, IdSubKind = 1005, IdDateLabel = 1006 };

    explicit CXmZpView(CXmZpDoc* doc, QWidget* parent = nullptr);
    ~CXmZpView() override;

    CXmZpList* List() const { return m_list; }
    QoBillListFilters& Filters() { return m_filters; }

    Q_INVOKABLE void OnInitialUpdate() override;
    // Takes the document's conditions (today's bills when they are not six texts) and fills
    // the combos and the list.
    void FillForm();
    // Widens the filters that would hide the bill.
    void RevealBill(const CYsMoney& bill);
    void OnPeriodComboChanged(int comboId) override;
    void OnAccountCloseUp();
    void OnSubKindCloseUp();
    bool MapCommand(int commandId, int* mapped) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool OnViewCommand(int commandId) override;
    bool OnViewCommandEnabled(int commandId, bool* enabled) override;

private:
    static int windowCommandOfList(int commandId);
    void layoutControls();

    QPointer<CXmZpDoc> m_doc;
    QoBillListFilters m_filters;
    CXmZpList* m_list = nullptr;
    QComboBox* m_account = nullptr;
    QComboBox* m_subKind = nullptr;
    QLabel* m_accountLabel = nullptr;
    QLabel* m_subKindLabel = nullptr;
    QWidget* m_top = nullptr;
};

// How the list runs the bill dialog: in new mode (number empty) or for the stored bill of the
// sub-kind and number of the filters' kind and year. True when a bill was saved, with it in
// bill. Returns the runner it replaces; without one the list cannot write bills.
using QoBillDialogRunner = std::function<bool(CQodbs* db, const QoBillListFilters& filters, int subKind,
                                              const QString& number, CYsMoney& bill)>;
QoBillDialogRunner SetBillDialogRunner(QoBillDialogRunner runner);

CQoDocTemplate* MakeBillListTemplate();
// The bill list as the accounting modules' template 202.
void InstallBillListWindow();
