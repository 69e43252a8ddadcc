#pragma once

#include "controls/dialogs/QoDlg.h"

#include <memory>

class CQodbs;
class QLineEdit;

// "登录数据文件": another data file is read (a paste from it, a merge of its records) only after
// an operator of that file gives his code and password, as at the ordinary login. OK opens the
// file and checks the operator; a refusal keeps the dialog open.
class CQoOtherLoginDlg : public CQoDlg {
    Q_OBJECT
public:
    // identity: the file's path, or "server/database" for a database of the server the open
    // data file lies on (what DataFileIdentity gives).
    CQoOtherLoginDlg(int kind, const QString& identity, QWidget* parent = nullptr);

    QLineEdit* OperatorEdit() const { return m_operator; }
    QLineEdit* PasswordEdit() const { return m_password; }
    int CheckAndAccept() override;
    // The connection after OK.
    std::shared_ptr<CQodbs> Connection() const { return m_db; }

private:
    int m_kind;
    QString m_identity;
    QLineEdit* m_operator;
    QLineEdit* m_password;
    std::shared_ptr<CQodbs> m_db;
};

// Shows the dialog; the open connection after OK, none after Cancel.
std::shared_ptr<CQodbs> LoginToOtherDataFile(int kind, const QString& identity, QWidget* parent);
