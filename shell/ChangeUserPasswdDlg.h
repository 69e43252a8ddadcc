#pragma once

#include "controls/dialogs/QoDlg.h"

#include <QString>

class CQodbs;
class CQoEdit;
class QLabel;

// The logged-in operator changes his own password: first his old one is checked against the
// stored hash (letter case ignored), then the new one is asked twice. Nobody keeps or gets an
// empty password here. The hash and its log line are written in one transaction.
class CChangeUserPasswdDlg : public CQoDlg {
    Q_OBJECT
public:
    CChangeUserPasswdDlg(CQodbs* db, const QString& oprCode, QWidget* parent = nullptr);

    // 0: the old password is asked; 1: the new one and its confirmation.
    int Stage() const { return m_stage; }
    CQoEdit* PasswordEdit() const { return m_first; }
    CQoEdit* ConfirmEdit() const { return m_second; }
    QLabel* PasswordLabel() const { return m_firstLabel; }
    QLabel* ConfirmLabel() const { return m_secondLabel; }

    int CheckAndAccept() override;

    // Asks only for a new password, twice, and keeps it (NewPassword) without writing it: the
    // administrator's reset of other operators' passwords. forAdmin chooses the empty message;
    // whose names the operators the password is for ("102 出纳").
    void AskNewPasswordOnly(bool forAdmin, const QString& whose = QString());
    QLabel* IntroLabel() const { return m_intro; }
    QString NewPassword() const { return m_newPassword; }

protected:
    void OnInitDialog() override;
    // Enter in the last password field asked for submits, as OK does.
    void OnEnterKey() override;

private:
    int refuse(CQoEdit* edit, const QString& text);

    CQodbs* m_db = nullptr;
    QString m_code;
    int m_stage = 0;
    bool m_newOnly = false;
    bool m_forAdmin = false;
    QString m_newPassword;
    QString m_whose;
    QLabel* m_intro = nullptr;
    QLabel* m_firstLabel = nullptr;
    QLabel* m_secondLabel = nullptr;
    CQoEdit* m_first = nullptr;
    CQoEdit* m_second = nullptr;
};
