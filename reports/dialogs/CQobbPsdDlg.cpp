/*
 * Asks for a password and turns the comparison with the expected one into an accepted or refused
 * dialog. The constructor builds the field and OnInitDialog limits what can be typed into it;
 * CheckAndAccept then hands the entry to VerifyReportPassword and answers 0 until that agrees.
 * InstallReportPasswordPrompt ties the dialog to the report password check through a callback.
 */
#include "reports/dialogs/CQobbPsdDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/util/MessageSink.h"
#include "reports/model/CQobbPsdCheck.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CQobbPsdDlg::CQobbPsdDlg(const QString& expectedPassword, QWidget* parent, const QString& request)
    : CQoDlg(735, parent)
    , m_expected(expectedPassword)
{
    setWindowTitle(QStringLiteral("密码"));
    if (!request.isEmpty())
        m_request = new QLabel(request, this);
    auto* label = new QLabel(QStringLiteral("密码(&P):"), this);
    m_edit = new CQoEdit(this);
    SetCtrlId(m_edit, 1045);
    m_edit->setEchoMode(QLineEdit::Password);
    label->setBuddy(m_edit);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_edit);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this, QStringLiteral("&S.确认")).ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    if (m_request)
        layout->addWidget(m_request);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

void CQobbPsdDlg::OnInitDialog()
{
    m_edit->SetInputFormat(
        QStringLiteral("STRING 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_edit->setMaxLength(kBbPasswordMaxLength);
    CQoDlg::OnInitDialog();
    m_edit->setFocus(Qt::OtherFocusReason);
}

QString CQobbPsdDlg::EnteredPassword() const
{
    return m_edit->text();
}

QString CQobbPsdDlg::RequestText() const
{
    // The label exists only when the constructor got a non-empty request, so the pointer is tested
    // first.
    return m_request ? m_request->text() : QString();
}

int CQobbPsdDlg::CheckAndAccept()
{
    const QString entered = m_edit->text();
    // An empty entry never reaches VerifyReportPassword; it fails here and gets its own message
    // below.
    if (!entered.isEmpty() && VerifyReportPassword(entered, m_expected))
        return 1;
    QoShowMessage(entered.isEmpty() ? QStringLiteral("请输入密码以进行验证!") : QStringLiteral("输入的密码不正确!"),
                  QoMsgKind::Error);
    // The wrong entry is selected in the focused field: the right one typed at once replaces it.
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
    return 0;
}

void InstallReportPasswordPrompt()
{
    // The callback captures nothing, so it stays usable after this function returns. Each call
    // builds a fresh dialog, and cancelling it counts as a failed check.
    SetReportPasswordPrompt([](const QString& stored, const QString& request) {
        CQobbPsdDlg dlg(stored, QApplication::activeWindow(), request);
        return dlg.exec() == QDialog::Accepted;
    });
}
