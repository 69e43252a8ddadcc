#pragma once

#include "controls/dialogs/QoDlg.h"
#include "foundation/database/QoConnInfo.h"

#include <functional>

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
    // How the settings are tried; none: the connection is opened as one of the kind, on the
    // kind's default catalogue. A caller whose kind is reached another way gives its own.
    // With an opener the fields are tried as typed: the kind's defaults are not filled in.
    std::function<bool(CQodbs& conn, const CQoConnInfo& info)> opener;
    // The name of the database kind in the title; empty: the kind's own name.
    QString kindName;

    QLineEdit* ServerEdit() const { return m_server; }
    QLineEdit* UserEdit() const { return m_user; }
    QLineEdit* PasswordEdit() const { return m_password; }

    // An empty server resets user and password to the kind's defaults; a server with saved
    // settings fills its user. Otherwise the fields stay as typed.
    void OnServerChange();
    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;
    bool OnCommand(int commandId) override;

    // "导出授权证书" (1186): writes server and user to a certificate file the operator
    // chooses, and remembers the file as "DatabaseUserImpower".
    void OnExportCertificate();
    // "从授权证书导入" (1187): takes server and user from a certificate; the password is
    // typed, never read.
    void OnImportCertificate();

    // The file dialog of the certificate commands; an empty name when the operator cancels.
    // Tests answer it themselves.
    using FileChooser = std::function<QString(bool save, const QString& initial)>;
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

protected:
    void OnInitDialog() override;

private:
    void readFields();
    void showFields();

    QLineEdit* m_server = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    FileChooser m_chooser;
};

// The title of the connection certificate: "澜启星数据库授权证书".
QString ConnCertificateTitle();
// Writes a connection certificate: UTF-16LE with a byte-order mark, CR LF line ends, the lines
// "DSN：" with the server, "UID：" with the user and "Pswd：" left empty: a certificate never
// carries a password, in clear or scrambled. False when the file cannot be written.
bool WriteConnCertificate(const QString& path, const CQoConnInfo& info);
// Reads server and user from a certificate (keys in any letter case, either colon); a
// password in the file is ignored. Missing keys leave their fields empty. False when the file
// cannot be read or names no server.
bool ReadConnCertificate(const QString& path, CQoConnInfo& info);
