#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "documents/QoDoc.h"

#include <QString>

class CQoDocTemplate;
class CQoEdit;
class QLabel;
class QLineEdit;

// "余额调节表": the balance adjustment statement of one cashier account between two dates,
// from the reconciliation marks the cashier set in the register and the balance the bank
// reports. Read only.
class CCwYeTjDoc : public CQoDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 137;
    enum { IdOwnDate = 2, IdOwnText = 3, IdPeerDate = 4, IdPeerText = 5, IdOwnAmount = 20, IdPeerAmount = 21 };
    // The stored conditions: the first and last day, the account and the other side's balance.
    enum { CondFrom, CondTo, CondAccount, CondPeerBalance, kConditionCount };

    QString from;
    QString to;
    QString account;
    QString accountName;
    double peerBalance = 0;

    void InitDefaults() override;
    void SaveConditions() override;
    int AskConditions(int openMode) override;
    int IsReadOnly() override { return 1; }
    void QueryRows() override;
    void DefineVariables() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void BuildDefaultTopWords(CQoFormList& form) override;

private:
    // The conditions into the members: the account's name as the chart has it.
    void readConditions();
};

// Dialog 775 "余额调节": unit, the two dates, a leaf cashier account and the bank's balance.
class CCwYeTjDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum {
        IdStartYear = 1105, IdStartMonth = 1221, IdStartDay = 1223,
        IdEndYear = 1220, IdEndMonth = 1222, IdEndDay = 1224,
        IdAccount = 1225, IdPick = 1226, IdBalance = 1227, IdAccountName = 1228,
    };

    CCwYeTjDlg(QString* unit, CQodbs* db, const QString& from, const QString& to, const QString& account,
               double balance, QWidget* parent = nullptr);

    QString From() const { return m_from; }
    QString To() const { return m_to; }
    QString Account() const { return m_accountCode; }
    QString AccountName() const { return m_accountName; }
    double Balance() const { return m_balance; }
    QWidget* Ctrl(int id) const;

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    int lookupAccount(CQords* found);

    QString m_from;
    QString m_to;
    QString m_accountCode;
    QString m_accountName;
    double m_balance = 0;
    CQoEdit* m_account = nullptr;
    QLineEdit* m_name = nullptr;
};

CQoDocTemplate* MakeBalanceAdjustmentTemplate();
