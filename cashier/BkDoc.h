#pragma once

#include "accounts/CQoPrj.h"
#include "cashier/YsBank.h"
#include "cashier/YsMoney.h"
#include "controls/lists/QoVrlDlg.h"
#include "shell/Opr.h"
#include "views/FormChildFrm.h"
#include "views/VrlCardDoc.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQoDocTemplate;
class CQoEdit;
class QCheckBox;
class QComboBox;

// The allocation bill document (拨款单): the allocation bills of one unit and period, one of
// them current, shown as the bank voucher of its payee account's allocation method. The list
// view picks the bill, the form view edits it over the voucher card the document builds.
class CBkDoc : public CVrlCardDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 201;
    enum {
        CmdDelete = 43007,
        CmdMakeVouchers = 43047,
        CmdOverlaySetup = 43051,
        CmdOverlayPrint = 43052,
        CmdPrintAfterSave = 43557,
    };
    // The entries of the condition list, in their stored order.
    enum {
        CondPeriod = 0,        // "yyyy", "yyyymm" or "yyyymmdd"
        CondSubKind,           // "" all, else the Fs digit
        CondNotPrinted,        // "1" only bills not printed yet
        CondPayeeUnit,         // a code of auxiliary list 1002, "" all
        CondNewDate,           // the date of new bills
        CondCounterAccount,    // KNO of the last bill
        CondPayer,             // MNO0 of the last bill
        CondPrintAfterSave,    // recorded, never read back
        CondCounterBook,       // "1" the cashier's accounts, "0" the accounting accounts
        CondAuxGroup,          // the group shown in the "科目" cell, "0".."14", "-1" none
        kConditionCount
    };

    CBkDoc();

    void InitDefaults() override;
    // unit code, period, bill number: the unit must be a leaf unit; 1 when it was taken.
    int ApplyConditions(QStringList conditions) override;
    int AskConditions(int openMode) override;
    // The maker, both fund accounts, then the card.
    void QueryRows() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void SaveConditions() override;
    QString GetCardTitle(QString& text, int variant) override;
    // The form's answer: 1 when the bill cannot be edited there (always without a form).
    int IsReadOnly() override;
    int HasUnsavedChanges(QString& prompt) override;
    // The form's save of the bill.
    int SaveData(int mode) override;
    // The card's print commands go to the form, which draws it.
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // The voucher of an allocation method: 0 拨款凭证, 1 信汇凭证, 2 电汇凭证, else 转账凭证.
    static QString CardTitle(int method);
    // The payee account remits (信汇 or 电汇): its card has four more cells.
    bool IsRemittance() const;

    // The fund account of the side (0 MNO0, 1 MNO1) in the document's unit, or an empty one.
    void LoadAccount(int side);
    // The counter account of the bill's composite key and the auxiliary text of the group that
    // the choices name.
    void LoadCounterAccount();
    // The voucher card of the current bill: 31 cells for remittance, 27 otherwise.
    void BuildCard();
    // 43051: the layout editor of the bank forms, on the payee's form.
    void OnOverlaySetup();

    CYsMoney bill;
    CYsMoney loaded;           // the bill as loaded: changes, the old period, the change log
    CYsBank accounts[2];       // payer (MNO0), payee (MNO1)
    COpr maker;
    CQoPrj counterAccount;
    QList<CQords> auxGroups;
    int billExists = 1;
    int printAfterSave = 0;
    int counterBook = 0;       // 1 the cashier's (single-entry) accounts
    QString auxText;

    // The remembered query and what a new bill starts from, read from the condition list on
    // opening and written back to it on closing, each entry as it was stored.
    struct Choices {
        QString period;         // "yyyy", "yyyymm" or "yyyymmdd"
        QString subKind;        // "" all, else the Fs digit
        QString notPrinted;     // "1" only bills not printed yet
        QString payeeUnit;      // a code of auxiliary list 1002, "" all
        QString newDate;        // the date of new bills
        QString counterAccount; // KNO of the last bill
        QString payer;          // MNO0 of the last bill
        int printAfterSave = 0; // recorded, never read back
        int counterBook = 0;    // 1 the cashier's accounts, 0 the accounting accounts
        QString auxGroup;       // the group shown in the "科目" cell, "0".."14"; "-1" or "" none
    };
    Choices choices;
};

// The frame: the bill list on the left (a sixth of the width), the form on the right.
class CBkChildFrm : public CFormChildFrm1 {
    Q_OBJECT
public:
    CBkChildFrm();
    CQoCmdTarget* CommandTarget() const override;
};

// "打开拨款单" (797): the unit, the period, the allocation method, the payee unit and whether
// only bills not printed yet are shown.
class CBkBillDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum { IdSubKind = 1234, IdPayee = 1232, IdPickPayee = 1237, IdNotPrinted = 1233 };

    CBkBillDlg(QString* unitCode, CQodbs* db, const QString& period, const QString& subKind, int notPrinted,
               const QString& payeeUnit, QWidget* parent = nullptr);

    QString SubKind() const { return m_subKind; }
    int NotPrinted() const { return m_notPrinted; }
    QString PayeeUnit() const { return m_payeeUnit; }
    QWidget* Ctrl(int id) const;

    int CheckAndAccept() override;
    bool OnCommand(int commandId) override;

protected:
    void OnInitDialog() override;

private:
    QString m_subKind;
    int m_notPrinted = 0;
    QString m_payeeUnit;
    QComboBox* m_subKindCombo = nullptr;
    CQoEdit* m_payee = nullptr;
    QCheckBox* m_notPrintedCheck = nullptr;
};

CQoDocTemplate* MakeAllocationBillTemplate();
// 拨款单 of the accounting modules' tree opens template 201.
void InstallAllocationBillWindow();
