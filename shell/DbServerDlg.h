#pragma once

#include "controls/dialogs/QoDlg.h"
#include "foundation/database/QoConnInfo.h"

class CQodbs;
class QLineEdit;

// How to reach the database server: server (host, or "host,port"), database user and its
// password. OK tests the connection on the caller's connection before it closes. The
// password stays in memory: the caller may keep it for the session but never saves it.
class CQoODBCUserDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CQoODBCUserDlg(QWidget* parent = nullptr);

    // Set before exec(), read after OK; Cancel leaves them as set.
    CQoConnInfo info;
    int kind = QoDbServer;
    // The connection the settings are tried on; a private one when none is given.
    CQodbs* db = nullptr;

    QLineEdit* ServerEdit() const { return m_server; }
    QLineEdit* UserEdit() const { return m_user; }
    QLineEdit* PasswordEdit() const { return m_password; }

    // An empty server resets user and password to the kind's defaults; a server with saved
    // settings fills its user. Otherwise the fields stay as typed.
    void OnServerChange();
    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;

protected:
    void OnInitDialog() override;

private:
    void readFields();
    void showFields();

    QLineEdit* m_server = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};
