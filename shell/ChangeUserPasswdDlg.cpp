/*
 * Runs the password dialog in one of two ways over the same two edits. In the staged way the first
 * OK checks the old password and turns the first edit into the one for the new password; the
 * second OK checks the new one and writes it. After AskNewPasswordOnly the dialog starts with both
 * edits showing, keeps the accepted text and leaves the writing to its caller. m_stage and
 * m_newOnly steer the visible fields, the Enter key and CheckAndAccept, so they have to change
 * together with what is shown.
 */
#include "shell/ChangeUserPasswdDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "shell/Opr.h"
#include "shell/OprServices.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The characters of a password: the digits, then each Latin capital followed by its small letter.
QString passwordCharacters()
{
    QString chars = QStringLiteral("0123456789");
    // For 'C' the two steps append "C" and then char(67 - 65 + 97), which is "c". The result is
    // the ten digits followed by AaBb up to Zz, 62 characters.
    for (char c = 'A'; c <= 'Z'; ++c) {
        chars += QLatin1Char(c);
        chars += QLatin1Char(char(c - 'A' + 'a'));
    }
    return chars;
}

} // namespace

CChangeUserPasswdDlg::CChangeUserPasswdDlg(CQodbs* db, const QString& oprCode, QWidget* parent)
    : CQoDlg(712, parent)
    , m_db(db)
    , m_code(oprCode)
{
    setWindowTitle(QStringLiteral("操作员密码设置"));
    m_intro = new QLabel(QStringLiteral("设置密码是保护操作员身份的有效手段"), this);
    SetCtrlId(m_intro, 1164);
    m_firstLabel = new QLabel(QStringLiteral("输入密码："), this);
    m_secondLabel = new QLabel(QStringLiteral("确认密码："), this);
    SetCtrlId(m_firstLabel, 1065);
    SetCtrlId(m_secondLabel, 1066);
    m_first = new CQoEdit(this);
    m_second = new CQoEdit(this);
    SetCtrlId(m_first, 1005);
    SetCtrlId(m_second, 1006);
    for (CQoEdit* edit : {m_first, m_second})
        edit->setEchoMode(QLineEdit::Password);
    auto* grid = new QGridLayout;
    grid->addWidget(m_firstLabel, 0, 0);
    grid->addWidget(m_first, 0, 1);
    grid->addWidget(m_secondLabel, 1, 0);
    grid->addWidget(m_second, 1, 1);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_intro);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void CChangeUserPasswdDlg::OnInitDialog()
{
    const QString format = QStringLiteral("STRING ") + passwordCharacters();
    for (CQoEdit* edit : {m_first, m_second}) {
        edit->SetInputFormat(format);
        edit->setMaxLength(kQoPasswordMaxLength);
    }
    m_firstLabel->setText(m_newOnly ? QStringLiteral("输入密码：") : QStringLiteral("输入老密码："));
    m_secondLabel->setVisible(m_newOnly);
    m_second->setVisible(m_newOnly);
    m_second->setEnabled(m_newOnly);
    // Has to agree with the fields shown above: stage 1 is the one with both edits in use, so the
    // new-only way begins there.
    m_stage = m_newOnly ? 1 : 0;
    // The administrator setting somebody's password sees whose it is.
    if (m_newOnly && !m_whose.isEmpty()) {
        m_intro->setText(QStringLiteral("为操作员“%1”设置新密码").arg(m_whose));
        setWindowTitle(QStringLiteral("操作员密码设置：%1").arg(m_whose));
    }
    CQoDlg::OnInitDialog();
    m_first->setFocus(Qt::OtherFocusReason);
}

// The constant 0 lets CheckAndAccept report, put the focus back and refuse in a single return
// statement.
int CChangeUserPasswdDlg::refuse(CQoEdit* edit, const QString& text)
{
    QoShowMessage(text, QoMsgKind::Error);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return 0;
}

// Has to be called before OnInitDialog, which reads these members to choose the labels, the fields
// and the first stage.
void CChangeUserPasswdDlg::AskNewPasswordOnly(bool forAdmin, const QString& whose)
{
    m_newOnly = true;
    m_forAdmin = forAdmin;
    m_whose = whose;
}

void CChangeUserPasswdDlg::OnEnterKey()
{
    QWidget* focused = focusWidget();
    // At stage 0 the second edit is hidden, so the first one is already the last; at stage 1 Enter
    // in the first edit goes to the base class instead of submitting.
    const bool last = focused == m_second || (focused == m_first && m_stage == 0);
    if (last)
        OnOK();
    else
        CQoDlg::OnEnterKey();
}

int CChangeUserPasswdDlg::CheckAndAccept()
{
    // The new-only way ends inside this block, before the database is used at all, so it works
    // without the operator's record.
    if (m_newOnly) {
        const QString typed = m_first->text();
        if (typed.isEmpty())
            return refuse(m_first, m_forAdmin ? QStringLiteral("管理员密码不能为空！") : QStringLiteral("密码不能为空！"));
        QString folded;
        if (!FoldPassword(typed, folded))
            return refuse(m_first, QStringLiteral("密码只能由数字和字母组成，最长为%1位！").arg(kQoPasswordMaxLength));
        if (typed.compare(m_second->text(), Qt::CaseInsensitive) != 0)
            return refuse(m_second, QStringLiteral("两次输入不一致！请重新确认。"));
        m_newPassword = typed;
        return 1;
    }
    COpr opr;
    // The record is read again at each OK, so both stages work on the hash stored at that moment.
    // Anything but exactly one row is refused: 0 means no such operator, -1 stands for a missing
    // connection.
    const int found = m_db ? CQordsSql::Select(opr, m_db, 0, QStringLiteral("Where OPNO=") + QuoteText(m_code)) : -1;
    if (found != 1) {
        QoShowMessage(found == 0 ? QStringLiteral("操作员“%1”不存在").arg(m_code)
                                 : (m_db ? m_db->GetLastError() : QString()),
                      QoMsgKind::Error);
        return 0;
    }

    if (m_stage == 0) {
        // The stored hash answers; the letter case of the typed text does not count.
        if (!opr.VerifyPassword(nullptr, m_first->text()))
            return refuse(m_first, QStringLiteral("老密码校验不能通过！"));
        // The old password has passed, but the dialog is not finished: the fields change to those
        // of stage 1 and 0 is returned, so that the next OK takes the path below.
        m_second->show();
        m_second->setEnabled(true);
        m_firstLabel->setText(QStringLiteral("输入密码："));
        m_secondLabel->show();
        m_first->clear();
        m_first->setFocus(Qt::OtherFocusReason);
        m_stage = 1;
        return 0;
    }

    const QString typed = m_first->text();
    if (typed.isEmpty())
        return refuse(m_first, opr.IsAdministrator() ? QStringLiteral("管理员密码不能为空！") : QStringLiteral("密码不能为空！"));
    QString folded;
    // Only the verdict of FoldPassword is used here; the folded text is dropped and the typed one
    // is passed on. The comparison below ignores letter case to match, so "Ab1" is confirmed by
    // "aB1".
    if (!FoldPassword(typed, folded))
        return refuse(m_first, QStringLiteral("密码只能由数字和字母组成，最长为%1位！").arg(kQoPasswordMaxLength));
    if (typed.compare(m_second->text(), Qt::CaseInsensitive) != 0)
        return refuse(m_second, QStringLiteral("两次输入不一致！请重新确认。"));
    // The same password again changes nothing.
    if (opr.VerifyPassword(nullptr, typed))
        return 1;
    if (!ChangeOperatorPassword(m_db, m_code, typed)) {
        const QString error = m_db->GetLastError();
        QoShowMessage(error.isEmpty() ? QStringLiteral("密码未能写入") : error, QoMsgKind::Error);
        return 0;
    }
    QoShowMessage(QStringLiteral("您的密码设置成功，请牢记之！"), QoMsgKind::Info);
    // The session holds its own copy of the operator's record. When the changed operator is the
    // current one, the new hash is read back into that copy, so later checks against it do not use
    // the old password.
    if (CQords* current = GetCurrentOperator(); current && current->GetCode() == m_code) {
        COpr fresh;
        if (CQordsSql::Select(fresh, m_db, 0, QStringLiteral("Where OPNO=") + QuoteText(m_code)) == 1)
            current->GetStr(COpr::ColPassword) = fresh.Password();
    }
    return 1;
}
