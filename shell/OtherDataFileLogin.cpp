/*
 * Opens a second data file on behalf of one of its own operators. LoginToOtherDataFile runs the
 * dialog modally; on OK, CheckAndAccept turns the identity into a server and database name, opens
 * a connection and tests the password on it. The connection reaches m_db only after a pass, so the
 * caller gets either a checked connection or null.
 */
#include "shell/OtherDataFileLogin.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/database/QoCurrentDb.h"
#include "shell/OprLoginCheck.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CQoOtherLoginDlg::CQoOtherLoginDlg(int kind, const QString& identity, QWidget* parent)
    : CQoDlg(0, parent)
    , m_kind(kind)
    , m_identity(identity)
{
    setWindowTitle(QStringLiteral("登录数据文件"));
    auto* file = new QLabel(QStringLiteral("数据文件：") + identity, this);
    file->setWordWrap(true);
    m_operator = new QLineEdit(this);
    SetCtrlId(m_operator, 1001);
    m_password = new QLineEdit(this);
    SetCtrlId(m_password, 1002);
    m_password->setEchoMode(QLineEdit::Password);
    auto* grid = new QGridLayout;
    auto* oprLabel = new QLabel(QStringLiteral("操作员："), this);
    oprLabel->setBuddy(m_operator);
    auto* psdLabel = new QLabel(QStringLiteral("密码："), this);
    psdLabel->setBuddy(m_password);
    grid->addWidget(oprLabel, 0, 0);
    grid->addWidget(m_operator, 0, 1);
    grid->addWidget(psdLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

int CQoOtherLoginDlg::CheckAndAccept()
{
    const QString code = m_operator->text().trimmed();
    if (code.isEmpty()) {
        QoShowMessage(COprLoginCheck::RefusalText(COprLoginCheck::NoCode), QoMsgKind::Warning);
        m_operator->setFocus();
        return 0;
    }
    // A database of the server is reached with the open data file's settings.
    QString name = m_identity;
    CQoConnInfo info(QoDbLocal);
    if (m_kind != QoDbLocal) {
        // The last slash divides the two parts: "srv/books" gives server "srv" and name "books".
        // Without a slash the index is -1, so mid(0) takes the whole text as the name and the
        // server stays the open file's.
        const qsizetype slash = m_identity.lastIndexOf(u'/');
        // This copies the whole connection info, so it has to come before the server is replaced
        // below.
        if (CQodbs* open = GetQoDb())
            info = open->GetConnInfo();
        if (slash > 0)
            info.server = m_identity.left(slash);
        name = m_identity.mid(slash + 1);
    }
    COprLoginCheck check(m_kind, info.server, name, code);
    check.WaitTurn(this);
    auto db = std::make_shared<CQodbs>(m_kind);
    if (!db->Open(name, info)) {
        db->ShowLastError();
        return 0;
    }
    const COprLoginCheck::Result result = check.Check(db.get(), m_password->text());
    // Here the reason lies in the connection's own error, not in the refusal texts.
    if (result == COprLoginCheck::Unreadable) {
        db->ShowLastError();
        return 0;
    }
    if (result != COprLoginCheck::Passed) {
        QoShowMessage(COprLoginCheck::RefusalText(result), QoMsgKind::Warning);
        // Only this refusal leads back to the password, selected so that typing replaces it.
        if (result == COprLoginCheck::Refused) {
            m_password->setFocus();
            m_password->selectAll();
        }
        return 0;
    }
    m_db = db;
    return 1;
}

std::shared_ptr<CQodbs> LoginToOtherDataFile(int kind, const QString& identity, QWidget* parent)
{
    CQoOtherLoginDlg dialog(kind, identity, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The dialog dies on return; the shared pointer keeps the connection open for the caller.
    return dialog.Connection();
}
