#include "shell/DbServerDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "shell/RegSettings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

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
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(m_server, &QLineEdit::editingFinished, this, &CQoODBCUserDlg::OnServerChange);
}

void CQoODBCUserDlg::OnInitDialog()
{
    if (db)
        kind = db->GetKind() == QoDbLocal ? QoDbServer : db->GetKind();
    setWindowTitle(QStringLiteral("配置 ") + GetDbKindName(kind) + QStringLiteral(" 数据库连接"));
    showFields();
    CQoDlg::OnInitDialog();
}

void CQoODBCUserDlg::readFields()
{
    info.server = m_server->text().trimmed();
    info.user = m_user->text().trimmed();
    info.password = m_password->text();
}

void CQoODBCUserDlg::showFields()
{
    m_server->setText(info.server);
    m_user->setText(info.user);
    m_password->setText(info.password);
}

void CQoODBCUserDlg::OnServerChange()
{
    readFields();
    if (info.server.isEmpty()) {
        const CQoConnInfo defaults(kind);
        info.user = defaults.user;
        info.password.clear();
    } else {
        QString server = info.server;
        QString user;
        QString catalogue;
        if (ReadAdoLinkSettings(kind, server, user, catalogue) && !user.isEmpty())
            info.user = user;
    }
    showFields();
}

int CQoODBCUserDlg::CheckAndAccept()
{
    readFields();
    const CQoConnInfo defaults(kind);
    if (info.server.isEmpty())
        info.server = defaults.server;
    if (info.user.isEmpty())
        info.user = defaults.user;
    info.catalog = defaults.catalog;
    showFields();
    std::unique_ptr<CQodbs> own;
    CQodbs* conn = db;
    if (!conn) {
        own = std::make_unique<CQodbs>(kind);
        conn = own.get();
    }
    conn->SetKind(kind);
    bool opened = false;
    {
        CQoWaitWnd wait;
        opened = conn->Open(defaults.catalog, info);
    }
    if (!opened) {
        QoShowMessage(QStringLiteral("无法连接此数据源！"), QoMsgKind::Error);
        m_server->setFocus();
        return 0;
    }
    return 1;
}

QString CQoODBCUserDlg::GetCtrlTip(int ctrlId)
{
    switch (ctrlId) {
    case 1089:
        return QStringLiteral("需要连接的数据库实例名。如果是默认实例，")
            + QStringLiteral("就是数据库服务器名（IP、网址），“localhost”表示本地服务器。")
            + QStringLiteral("如果不是默认端口5432，应写为：服务器名,端口。");
    case 1087:
        return QStringLiteral("数据库用户名，如PostgreSQL使用“postgres”，一般不要改动它。");
    case 1088:
        return QStringLiteral("数据库用户的登录密码。");
    default:
        return CQoDlg::GetCtrlTip(ctrlId);
    }
}
