/*
 * Asks for an operator's password and checks it, holding back further tries through a throttle
 * shared with other logins. ConfirmOperatorPassword turns away operators who cannot be confirmed,
 * then runs the dialog, which stays open after a wrong entry. The same path is registered as the
 * compare-password handler, which has to happen before that handler is needed.
 */
#include "sysadmin/ComparePswdDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "shell/BookDirHooks.h"
#include "shell/LoginThrottle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CComparePswdDlg::CComparePswdDlg(const QString& caption, const QString& prompt, CQodbs* db, const COpr& opr,
                                 QWidget* parent)
    : CQoDlg(kDialogId, parent), m_db(db), m_opr(opr)
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral("密码校验") : caption);
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(prompt.isEmpty() ? QStringLiteral("请输入密码：") : prompt, this);
    SetCtrlId(m_prompt, kPromptId);
    m_password = new CQoEdit(this);
    SetCtrlId(m_password, kPasswordId);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->SetInputFormat(QStringLiteral("STRING"));
    m_password->setMaxLength(kQoPasswordMaxLength);
    m_prompt->setBuddy(m_password);
    layout->addWidget(m_prompt);
    layout->addWidget(m_password);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);
}

int CComparePswdDlg::CheckAndAccept()
{
    CLoginThrottle& throttle = CLoginThrottle::Shared();
    // Tries are counted per database kind, server, data file and operator code, so one operator's
    // failures do not delay another. Without a database the first three are 0 and empty.
    const QString key = CLoginThrottle::Key(m_db ? m_db->GetKind() : 0, m_db ? m_db->GetConnInfo().server : QString(),
                                            m_db ? m_db->GetDataFileName(true) : QString(), m_opr.GetCode());
    if (throttle.WaitLeft(key) > 0) {
        // Disabled during the wait, so that OK cannot start a second check while this one is held
        // back.
        setEnabled(false);
        throttle.WaitForTurn(key);
        setEnabled(true);
    }
    if (m_opr.VerifyPassword(m_db, m_password->text())) {
        throttle.Succeeded(key);
        return 1;
    }
    // Reported under the key used for the wait above, so that the next try is measured against
    // this failure.
    throttle.Failed(key);
    QoShowMessage(QStringLiteral("密码不正确，请重新录入！"), QoMsgKind::Error);
    m_password->setFocus();
    m_password->selectAll();
    return 0;
}

bool ConfirmOperatorPassword(CQodbs* db, const COpr& opr, const QString& prompt, QWidget* parent,
                             const QString& caption, QString* typed)
{
    // Nobody passes unasked: an operator whose stored password is empty, marked as left or
    // unreadable cannot be confirmed at all.
    if (opr.HasLeft() || !opr.HasPassword()) {
        const QString file = db ? db->GetDataFileName(true) : QString();
        QoShowMessage(QStringLiteral("数据文件“%1”的系统管理员没有可用的密码！").arg(file), QoMsgKind::Error);
        return false;
    }
    // The question opens over the nearest window the user sees: a parent that is itself hidden (the
    // year file dialog run without showing it from the login) or none would put it in the screen's corner.
    QWidget* owner = parent;
    while (owner && !owner->isVisible())
        owner = owner->parentWidget();
    // When the whole parent chain is hidden, owner has become null and the active window is used.
    CComparePswdDlg dialog(caption, prompt, db, opr, owner ? owner : QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Filled only after a successful check; on Cancel the caller's text stays as it was.
    if (typed)
        *typed = dialog.PasswordEdit()->text();
    return true;
}

void InstallComparePasswordDialog()
{
    SetComparePasswordHandler([](CQodbs* db, const COpr& admin, const QString& prompt, QWidget* parent) {
        // The caption and typed keep their defaults, so the handler's callers learn only yes or
        // no.
        return ConfirmOperatorPassword(db, admin, prompt, parent);
    });
}
