/*
 * Asks for server, user and password, and closes with OK only after a connection with them has
 * succeeded. The public info member is the working copy: readFields takes the edits into it, a
 * step changes it, and showFields puts it back on screen, so each handler has to read before it
 * changes anything. The certificate functions store server and user in a text file and load them
 * again, which lets an operator carry the settings to another machine without the password.
 */
#include "shell/DbServerDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/KeyValueLines.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/util/QoStdioFile.h"
#include "shell/RegSettings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace {

// The constructor gives these ids to the buttons, and OnCommand and GetCtrlTip tell the buttons
// apart by them.
constexpr int kExportId = 1186;
constexpr int kImportId = 1187;

QString certificateFilter()
{
    return QStringLiteral("%1(*.txt)").arg(ConnCertificateTitle());
}

} // namespace

QString ConnCertificateTitle()
{
    return QStringLiteral("澜启星数据库授权证书");
}

bool WriteConnCertificate(const QString& path, const CQoConnInfo& info)
{
    // The labels before the colons must stay the keys that ReadConnCertificate asks for, or
    // exported files could no longer be imported.
    const QStringList lines = {
        QStringLiteral("//////////////////////////"),
        QStringLiteral("//  ") + ConnCertificateTitle(),
        QStringLiteral("DSN：") + info.server,
        QStringLiteral("UID：") + info.user,
        QStringLiteral("Pswd："),
    };
    return CQoStdioFile::WriteTextFile(path, lines.join(u'\n') + u'\n', true);
}

bool ReadConnCertificate(const QString& path, CQoConnInfo& info)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QString text = CQoStdioFile::ReadTextFile(path);
    QStringList keys = {QStringLiteral("DSN"), QStringLiteral("UID"), QStringLiteral("Pswd")};
    QStringList values;
    QString error;
    ParseKeyValueLines(text, keys, values, &error);
    // The values are taken in the order of the keys above, and value() yields an empty text for an
    // index that is not there. Both fields are overwritten even when the result is false for want
    // of a server; only a path that is no file leaves info untouched.
    info.server = values.value(0).trimmed();
    info.user = values.value(1).trimmed();
    return !info.server.isEmpty();
}

CQoODBCUserDlg::CQoODBCUserDlg(QWidget* parent) : CQoDlg(693, parent)
{
    setWindowTitle(QStringLiteral("PostgreSQL 数据库用户及密码"));
    auto* form = new QFormLayout;
    m_server = new QLineEdit(this);
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    SetCtrlId(m_server, 1089);
    SetCtrlId(m_user, 1087);
    SetCtrlId(m_password, 1088);
    form->addRow(QStringLiteral("&F.服 务 器:"), m_server);
    form->addRow(QStringLiteral("&U.用 户 名:"), m_user);
    form->addRow(QStringLiteral("&P.用户密码:"), m_password);
    auto* ok = new QPushButton(QStringLiteral("&S.确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(ok, 1);
    SetCtrlId(cancel, 2);
    ok->setDefault(true);
    auto* exportButton = new QPushButton(QStringLiteral("导出授权证书"), this);
    auto* importButton = new QPushButton(QStringLiteral("从授权证书导入"), this);
    SetCtrlId(exportButton, kExportId);
    SetCtrlId(importButton, kImportId);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(exportButton, QDialogButtonBox::ActionRole);
    buttons->addButton(importButton, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The signal comes when the field loses the focus or Enter is pressed, not at each letter, so
    // the saved user is looked up for a finished server name.
    connect(m_server, &QLineEdit::editingFinished, this, &CQoODBCUserDlg::OnServerChange);
}

void CQoODBCUserDlg::OnInitDialog()
{
    // A given connection overrides the kind set by the caller. One that is on a local data file
    // says nothing about a server, so the general server kind is taken then.
    if (db)
        kind = db->IsLocalDataFile() ? QoDbServer : db->GetKind();
    setWindowTitle(QStringLiteral("配置 ") + (kindName.isEmpty() ? GetDbKindName(kind) : kindName)
                   + QStringLiteral(" 数据库连接"));
    // Whatever the caller put into info before exec() reaches the edits here.
    showFields();
    CQoDlg::OnInitDialog();
}

void CQoODBCUserDlg::readFields()
{
    info.server = m_server->text().trimmed();
    info.user = m_user->text().trimmed();
    // The password is not trimmed as the other two are, because blanks may belong to it.
    info.password = m_password->text();
}

void CQoODBCUserDlg::showFields()
{
    // Setting the text from code does not raise editingFinished, so OnServerChange can refill the
    // fields without calling itself again.
    m_server->setText(info.server);
    m_user->setText(info.user);
    m_password->setText(info.password);
}

void CQoODBCUserDlg::OnServerChange()
{
    readFields();
    if (info.server.isEmpty()) {
        // A freshly built connection info of the kind carries that kind's default user.
        const CQoConnInfo defaults(kind);
        info.user = defaults.user;
        info.password.clear();
    } else {
        // The lookup works on local copies, so of its results only the user name gets into info,
        // and the typed server name stays as it is.
        QString server = info.server;
        QString user;
        QString catalogue;
        if (ReadAdoLinkSettings(kind, server, user, catalogue) && !user.isEmpty())
            info.user = user;
    }
    showFields();
}

// Fills gaps with the kind's defaults, shows what will be tried, then opens the connection. A
// result of 0 keeps the dialog up for another try, and 1 accepts the fields. On success a
// connection supplied by the caller is left open for its use, whereas the private one ends with
// this method.
int CQoODBCUserDlg::CheckAndAccept()
{
    readFields();
    const CQoConnInfo defaults(kind);
    if (!opener) {
        if (info.server.isEmpty())
            info.server = defaults.server;
        if (info.user.isEmpty())
            info.user = defaults.user;
        // The catalogue has no edit of its own; it is set here so that the caller gets it back in
        // info along with the rest.
        info.catalog = defaults.catalog;
    }
    showFields();
    std::unique_ptr<CQodbs> own;
    CQodbs* conn = db;
    if (!conn) {
        own = std::make_unique<CQodbs>(kind);
        conn = own.get();
    }
    bool opened = false;
    {
        // The inner block ends the wait window before any error message is shown.
        CQoWaitWnd wait;
        if (opener) {
            opened = opener(*conn, info);
        } else {
            conn->SetKind(kind);
            opened = conn->Open(defaults.catalog, info);
        }
    }
    if (!opened) {
        // Why, in the server's own terms made Chinese: no password, a wrong one, no answer.
        const QString why = conn->GetLastError();
        QoShowMessage(QStringLiteral("无法连接此数据源！") + (why.isEmpty() ? QString() : u'\n' + why), QoMsgKind::Error);
        m_server->setFocus();
        return 0;
    }
    return 1;
}

bool CQoODBCUserDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case kExportId:
        OnExportCertificate();
        return true;
    case kImportId:
        OnImportCertificate();
        return true;
    default:
        return CQoDlg::OnCommand(commandId);
    }
}

void CQoODBCUserDlg::OnExportCertificate()
{
    // Takes in what is typed at this moment, so settings can be exported without having been
    // tested by OK.
    readFields();
    CQoRegKey reg;
    QString initial;
    // The dialog starts at the file of the last successful export; with none remembered it
    // proposes the certificate title as a file name in the default data folder.
    if (!reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DatabaseUserImpower"), initial)
        || initial.isEmpty())
        initial = QDir(GetDefaultDataFolder()).filePath(ConnCertificateTitle() + QStringLiteral(".txt"));
    const QString chosen = m_chooser ? m_chooser(true, initial)
                                     : QFileDialog::getSaveFileName(this, ConnCertificateTitle(), initial, certificateFilter());
    if (!chosen.isEmpty()) {
        QString path = chosen;
        // A bare name such as "office" becomes "office.txt", while "office.dat" keeps its own
        // ending.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".txt");
        // The path is remembered only after the file was written, so a cancelled or failed export
        // leaves the earlier one in place.
        if (WriteConnCertificate(path, info))
            reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DatabaseUserImpower"), path);
        else
            QoShowMessage(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)), QoMsgKind::Error);
    }
    showFields();
    activateWindow();
}

void CQoODBCUserDlg::OnImportCertificate()
{
    // Keeps the typed values when the operator cancels, since showFields below writes info back
    // over the edits.
    readFields();
    const QString initial = QDir(QCoreApplication::applicationDirPath()).filePath(ConnCertificateTitle() + QStringLiteral(".txt"));
    const QString chosen = m_chooser ? m_chooser(false, initial)
                                     : QFileDialog::getOpenFileName(this, ConnCertificateTitle(), initial, certificateFilter());
    if (!chosen.isEmpty()) {
        // Reading into a copy leaves the kind, catalogue and other settings in info alone; just
        // server and user are taken over.
        CQoConnInfo read = info;
        ReadConnCertificate(chosen, read);
        // The certificate names the server and the user; the password is typed for them.
        info.server = read.server;
        info.user = read.user;
        info.password.clear();
    }
    showFields();
    // The password was cleared above and is what remains to be typed, so the cursor goes there;
    // after a cancel the focus is not moved.
    if (!chosen.isEmpty())
        m_password->setFocus(Qt::OtherFocusReason);
}

QString CQoODBCUserDlg::GetCtrlTip(int ctrlId)
{
    // The ids must match those set in the constructor; others are left to the base dialog.
    switch (ctrlId) {
    case 1089:
        return QStringLiteral("需要连接的数据库实例名。如果是默认实例，")
            + QStringLiteral("就是数据库服务器名（IP、网址），“localhost”表示本地服务器。")
            + QStringLiteral("如果不是默认端口5432，应写为：服务器名,端口。");
    case 1087:
        return QStringLiteral("数据库用户名，如PostgreSQL使用“postgres”，一般不要改动它。");
    case 1088:
        return QStringLiteral("数据库用户的登录密码。");
    case kExportId:
        return QStringLiteral("将这里录入的数据库服务器和用户名保存到被称为“授权证书”的文档中。")
            + QStringLiteral("需要连接数据库时，不需要录入连接信息，从授权证书中导入即可。")
            + QStringLiteral("证书中不含密码，连接时仍需录入用户密码。");
    case kImportId:
        return QStringLiteral("从授权证书中导入数据库连接信息，替代手工录入。");
    default:
        return CQoDlg::GetCtrlTip(ctrlId);
    }
}
