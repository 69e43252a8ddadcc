#pragma once

#include "cashier/QBkBill.h"
#include "controls/lists/QoListView.h"
#include "controls/lists/QoVrlDlg.h"
#include "views/FormChildFrm.h"
#include "views/VrlCardDoc.h"
#include "views/VrlCardView.h"

#include <QPointer>

class CQBkBillFrmView;
class CQBkBillListView;
class CQoDocTemplate;
class CQoEdit;
class CQoWordCB;
class CQosetCob;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The fund request bills of a unit, opened in one role: the list of the bills the role works
// on beside the card "拨款申请单" of the one chosen, whose form saves, signs or allocates it.
class CQBkBillDoc : public CVrlCardDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 203;
    static constexpr int kConditionCount = 22;
    enum { CmdDelete = 43007, CmdPrintLayout = 43051, CmdOverlayPrint = 43052 };

    CQBkBillDoc();

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    void QueryRows() override;
    void SaveConditions() override;
    QString GetCardTitle(QString& text, int variant) override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // The account name of the bill's counter account (levels on lines of their own) and the
    // approved amounts of the earlier bills of the same codes.
    void LoadAccountRecords();
    // 43051: the layout editor of the bank form the bills are printed on.
    void OnPrintLayoutSettings();

    CQBkBillListView* ListView() const;
    CQBkBillFrmView* BillForm() const;

    QString dateFilter;
    QString applicantFilter;
    int role = -1;
    CQBkBill bill;
    CQBkBill loaded;
    CQBkBill templateBill;
    double earlierApproved = 0;
    int bookChoice = 0;
    QString accountKey;
    QString accountName;
};

// "打开请拨单": the date, the applicant and the role the document opens in.
class CQBkBillBillDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum { IdYear = 2004, IdMonth = 2005, IdDay = 2006, IdApplicant = 1232, IdPickApplicant = 1237 };
    static constexpr int kRadioIds[6] = {1119, 1121, 1123, 1125, 1120, 1122};

    CQBkBillBillDlg(QString* unit, CQodbs* db, const QString& date, const QString& applicant, int role,
                    QWidget* parent = nullptr);

    QString Date() const;
    QString Applicant() const;
    int Role() const { return m_role; }
    QRadioButton* RoleButton(int role) const;

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    void onPickApplicant();

    QComboBox* m_year;
    QComboBox* m_month;
    QComboBox* m_day;
    CQoEdit* m_applicant;
    QRadioButton* m_roles[6];
    int m_role;
};

// The bills the role works on, with "新单" last while making bills; the choice loads the card.
class CQBkBillListView : public CQoListView {
    Q_OBJECT
public:
    explicit CQBkBillListView(CQBkBillDoc* doc, QWidget* parent = nullptr);

    void DefineColumns(QList<int>& widths, QStringList& captions) override;
    void FillItems() override;
    void GetIconIds(QList<unsigned>& ids) override;
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void OnSelChanged() override;
    void OnDelete() override;
    bool RunCommand(int commandId) override;
    int GetTitle(int& id, QString& title) override;

    // Loads the rows again (columns first: the flow may have changed).
    void LoadRows();
    void OnOverlayPrint();
    QStringList SelectedTexts();

private:
    QPointer<CQBkBillDoc> m_doc;
};

// The card of the chosen bill with entry controls over its cells; the one button does the
// role's work.
class CQBkBillFrmView : public CVrlCardFrmView {
    Q_OBJECT
public:
    static constexpr int kFormId = 928;
    enum {
        IdYear = 1006, IdMonth = 1008, IdDay = 1010, IdNumber = 1012, IdPayer = 1013, IdAddPayee = 1014,
        IdPurpose = 1018, IdBook = 1025, IdPayee = 1040, IdPrint = 1044, IdAccount = 1045, IdPickAccount = 1046,
        IdAccountName = 1048, IdRequested = 1120, IdApproved = 1121,
    };

    explicit CQBkBillFrmView(CQBkBillDoc* doc, QWidget* parent = nullptr);

    CQBkBillDoc* Doc() const { return m_doc; }
    QWidget* Ctrl(int id) const;
    QPushButton* ActionButton() const { return m_action; }

    Q_INVOKABLE void OnInitialUpdate() override;
    void OnUpdate() override;
    void OnOkCommand() override;
    void OnCancelCommand() override;
    void UpdateListState() override;

    // 1: the controls into the bill; 0: the bill into the controls.
    void UpdateForm(int toBill);
    void UpdateControlStates();
    bool HasUnsavedChanges();
    // The role's work on the bill; true when something was written.
    bool SaveBill();
    void OnFieldChanged();
    void OnCounterAccountChanged();
    void OnPickCounterAccount();
    // "…" beside the payee: a new counterpart account of the applicant becomes the payee.
    void OnAddPayeeAccount();
    // Selects and shows the list's last row ("新单" while making bills).
    void ShowLastRow();
    void OpenAllocationBill();

private:
    void buildControls();
    void fillAccountCombos();
    void refillPayees();

    QPointer<CQBkBillDoc> m_doc;
    CQoEdit* m_year = nullptr;
    CQoEdit* m_month = nullptr;
    CQoEdit* m_day = nullptr;
    CQoEdit* m_number = nullptr;
    QComboBox* m_payer = nullptr;
    QComboBox* m_payee = nullptr;
    CQoWordCB* m_purpose = nullptr;
    CQoEdit* m_requested = nullptr;
    CQoEdit* m_approved = nullptr;
    QComboBox* m_book = nullptr;
    CQoEdit* m_account = nullptr;
    QPlainTextEdit* m_accountName = nullptr;
    QPushButton* m_action = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_print = nullptr;
    bool m_filling = false;
};

// The frame: the list on the left, a fifth of the width, the card on the right.
class CQBkBillChildFrm : public CFormChildFrm1 {
    Q_OBJECT
public:
    static constexpr int kResourceId = 203;
    CQBkBillChildFrm();
    CQoCmdTarget* CommandTarget() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placePanes();
    QPointer<CQBkBillListView> m_list;
};

CQoDocTemplate* MakeFundRequestTemplate();
