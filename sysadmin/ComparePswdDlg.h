#pragma once

#include "controls/dialogs/QoDlg.h"
#include "shell/Opr.h"

#include <QString>

class CQodbs;
class CQoEdit;
class QLabel;

// Confirms the administrator of a data file before work on that file (its upgrade at login, the
// year carry-over, the merge of account sets): the typed password must match the stored one,
// letter case aside. Every wrong try counts with the login's throttle, so guessing here is no
// faster than at the login.
class CComparePswdDlg : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 693;
    static constexpr int kPromptId = 1148;
    static constexpr int kPasswordId = 1088;

    // An empty caption reads "密码校验", an empty prompt "请输入密码：". db is the data file of
    // the operator (for the throttle and the upgrade of an older stored form).
    CComparePswdDlg(const QString& caption, const QString& prompt, CQodbs* db, const COpr& opr,
                    QWidget* parent = nullptr);

    int CheckAndAccept() override;
    CQoEdit* PasswordEdit() const { return m_password; }

private:
    CQodbs* m_db;
    COpr m_opr;
    QLabel* m_prompt;
    CQoEdit* m_password;
};

// Asks for the operator's password; true once it is confirmed (the password then in typed,
// when given). An operator without a usable stored password is refused with a message, never
// let through unasked.
bool ConfirmOperatorPassword(CQodbs* db, const COpr& opr, const QString& prompt, QWidget* parent,
                             const QString& caption = QString(), QString* typed = nullptr);

// Lets the login's data-file directory confirm the administrator before an upgrade.
void InstallComparePasswordDialog();
