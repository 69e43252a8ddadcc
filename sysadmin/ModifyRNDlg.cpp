/*
 * Asks for a new account-set number and renumbers the set over a connection of the dialog's own to
 * the maintenance database. That connection is opened when the dialog initialises; CheckAndAccept
 * then checks the typed number and calls RenumberAccountSet on it. Both entry points at the end
 * must fill in the current number, the year and the yearly flag before exec(), since
 * initialisation and renumbering read them.
 */
#include "sysadmin/ModifyRNDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/BookDirHooks.h"
#include "shell/BookDirNames.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Accepts the digits 0 to 9 only, at least one of them; full-width digits, signs and inner spaces
// fail.
bool isDigits(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace

CQoModifyRNDlg::CQoModifyRNDlg(const CQoConnInfo& info, QWidget* parent)
    : CQoVrlDlg(kDialogId, nullptr, nullptr, parent), m_extension(BookDirExt()), m_info(info)
{
    setWindowTitle(QStringLiteral("修改账套号"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* currentLabel = new QLabel(QStringLiteral("&F.当前账套号:"), this);
    m_currentEdit = new CQoEdit(this);
    SetCtrlId(m_currentEdit, kCurrentId);
    m_currentEdit->setReadOnly(true);
    currentLabel->setBuddy(m_currentEdit);
    auto* newLabel = new QLabel(QStringLiteral("&T.新账套号:"), this);
    m_newEdit = new CQoEdit(this);
    SetCtrlId(m_newEdit, kNewId);
    newLabel->setBuddy(m_newEdit);
    grid->addWidget(currentLabel, 0, 0);
    grid->addWidget(m_currentEdit, 0, 1);
    grid->addWidget(newLabel, 1, 0);
    grid->addWidget(m_newEdit, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);
}

QString CQoModifyRNDlg::NewNumber() const
{
    return m_newEdit->text().trimmed();
}

void CQoModifyRNDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // The current number is filled in here and not in the constructor, because the caller sets it
    // after construction.
    m_currentEdit->setText(m_current);
    m_newEdit->SetInputFormat(QStringLiteral("STRING DIGIT"), 200);
    m_newEdit->setMaxLength(200);
    // The dialog reports failures in its own words, here and with GetLastError() in
    // CheckAndAccept, so the connection is told not to show them itself.
    m_admin.SetShowErrors(false);
    if (!m_admin.Open(QLatin1String(kQoMaintenanceDb), m_info, false)) {
        QoShowMessage(QStringLiteral("无法连接到SQL Server数据库，请先“配置”数据库！"), QoMsgKind::Error);
        // Queued, so that the rejection runs from the event loop and not inside initialisation.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_newEdit->setFocus();
}

int CQoModifyRNDlg::CheckAndAccept()
{
    const QString next = NewNumber();
    // Each refusal returns 0 and leaves the rejected number selected, ready to be overtyped.
    const auto refuse = [this](const QString& message) {
        QoShowMessage(message, QoMsgKind::Error);
        m_newEdit->setFocus();
        m_newEdit->selectAll();
        return 0;
    };
    if (next.isEmpty())
        return refuse(QStringLiteral("请录入新的账套号！"));
    if (!isDigits(next))
        return refuse(QStringLiteral("账套号应该是数字！"));
    // An unchanged number counts as success without touching the server. The comparison is by
    // text, so "007" against "7" is still a renumbering.
    if (next == m_current)
        return 1;
    // The inner block ends the wait window before a refusal message can appear.
    QoRenumberResult result;
    {
        CQoWaitWnd busy;
        result = RenumberAccountSet(m_admin, m_extension, m_current, next, m_year, m_yearly);
    }
    switch (result) {
    case QoRenumberResult::Done:
        return 1;
    case QoRenumberResult::InUse:
        return refuse(QStringLiteral("账套正在被使用，不能修改账套号！"));
    // Leaves the switch for the shared refusal below, which adds the connection's error text.
    case QoRenumberResult::Failed:
        break;
    }
    return refuse(QStringLiteral("修改账套号失败！\n") + m_admin.GetLastError());
}

int RunModifyAccountSetNumber(CQodbs* db, const QString& current, int year, QWidget* parent)
{
    if (db == nullptr || db->GetKind() != QoDbServer)
        return QDialog::Rejected;
    CQoModifyRNDlg dialog(db->GetConnInfo(), parent);
    dialog.m_current = current;
    dialog.m_year = year;
    dialog.m_yearly = AreDataFilesYearly() != 0;
    return dialog.exec();
}

// Registers the same dialog for the login, with the connection facts supplied by the caller. The
// new number is written to next only on acceptance, and equals the current one if the operator
// left it unchanged.
void InstallRenumberDialog()
{
    SetRenumberHandler([](const CQoConnInfo& info, const QString& current, int year, QString* next, QWidget* parent) {
        CQoModifyRNDlg dialog(info, parent);
        dialog.m_current = current;
        dialog.m_year = year;
        dialog.m_yearly = AreDataFilesYearly() != 0;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *next = dialog.NewNumber();
        return true;
    });
}
