/*
 * Closes the next month of the accounts or cancels the last closing. Everything turns on the
 * closed-period text: it decides which buttons are enabled, each action reads it again and derives
 * the new value from it, and WriteClosedPeriod stores the result. The buttons are then derived
 * afresh, and the dialog stays open for a further month. On opening, an implausible period is
 * reset if the operator holds the month-end right.
 */
#include "sysadmin/MonthEnd.h"

#include "codetables/CQodw.h"
#include "controls/app/CommandStates.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoLog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

constexpr int kMonthEndRight = 14;

int dataFileYear()
{
    CQoApp* app = GetQoApp();
    return app ? app->SysTab().Year() : 0;
}

int dataFileStartYear()
{
    CQoApp* app = GetQoApp();
    return app ? app->SysTab().GetInt(CSysTab::ColFirstYear) : 0;
}

// Without an application object the right counts as missing.
bool holdsMonthEndRight()
{
    CQoApp* app = GetQoApp();
    return app && app->CheckModuleRight(0, kMonthEndRight, 0) != 0;
}

} // namespace

// ----------------------------------------------------------------------------- the dialog

CVrlMonthEndDlg::CVrlMonthEndDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(780, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("月结"));
    auto* layout = new QHBoxLayout(this);
    m_notes = new QLabel(this);
    m_notes->setWordWrap(true);
    m_notes->setMinimumWidth(300);
    SetCtrlId(m_notes, 1164);
    layout->addWidget(m_notes, 1);
    auto* buttons = new QVBoxLayout;
    // Has no click connection here: closing runs through OnOK and CheckAndAccept, while cancelling
    // has its own slot. The captions of both buttons come from UpdateButtons.
    m_close = new QPushButton(this);
    SetCtrlId(m_close, 1);
    m_close->setDefault(true);
    m_cancel = new QPushButton(this);
    SetCtrlId(m_cancel, 1180);
    auto* leave = new QPushButton(QStringLiteral("&X.退出"), this);
    SetCtrlId(leave, 2);
    connect(m_cancel, &QPushButton::clicked, this, &CVrlMonthEndDlg::OnCancelMonthEnd);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {m_close, m_cancel, leave}) {
        b->setMinimumWidth(170);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(520, 260);
}

QString CVrlMonthEndDlg::NotesText() const
{
    return QStringLiteral("提示：\r\n\r\n")
        + QStringLiteral("　　月结是一个月账务操作的终结。也就是说月结后，该月和之前的所有账务")
        + QStringLiteral("将不能再修改。因此必须慎重对待月结。\r\n")
        + QStringLiteral("　　月结要求当月的所有凭证、单据应审核完毕；凭证、单据号应该是连续的。\r\n")
        + QStringLiteral("　　月结从一月份开始，顺序执行。\r\n")
        + QStringLiteral("　　月结前请通知仍在本账套工作的操作员停止操作，退出本账套！");
}

void CVrlMonthEndDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    m_notes->setText(NotesText());
    // Comes before the repair, which returns without refreshing the buttons when the period is
    // plausible or the right is missing.
    UpdateButtons();
    RepairClosedPeriod();
}

void CVrlMonthEndDlg::RepairClosedPeriod()
{
    const QString closed = GetClosedPeriodText();
    const int startYear = dataFileStartYear();
    if (IsClosedPeriodPlausible(closed, startYear, dataFileYear()))
        return;
    // Reopening months is itself a month-end change: without the right nothing is touched.
    if (!holdsMonthEndRight())
        return;
    const QString text = QStringLiteral("月结标识异常，系统已为你修复！");
    // Month 00 of the start year stands before January, so no month counts as closed: a start year
    // of 2024 gives "202400".
    if (!WriteClosedPeriod(Db(), QString::number(startYear) + QStringLiteral("00"), text)) {
        Db()->ShowLastError();
        UpdateButtons();
        return;
    }
    QoShowMessage(text, QoMsgKind::Info);
    UpdateButtons();
}

void CVrlMonthEndDlg::UpdateButtons()
{
    const QString closed = GetClosedPeriodText(true);
    // A month end the operator may not run says which right he lacks.
    QoCommandCheck rightCheck;
    // The right is checked while rightCheck exists, so that its reason can be passed to both
    // buttons below.
    const CMonthEndButtons b = GetMonthEndButtons(closed, dataFileYear(), dataFileStartYear(), holdsMonthEndRight());
    m_close->setText(b.closeText);
    QoShowCommandState(m_close, b.closeEnabled, rightCheck.Reason());
    m_cancel->setText(b.cancelText);
    QoShowCommandState(m_cancel, b.cancelEnabled, rightCheck.Reason());
}

void CVrlMonthEndDlg::OnOK()
{
    // The button's state is the guard: where UpdateButtons found no month to close, nothing runs,
    // however OnOK was reached.
    if (!m_close->isEnabled())
        return;
    CQoVrlDlg::OnOK();
    // Moves the captions on to the new period and restores the cancel button, which CheckAndAccept
    // disabled.
    UpdateButtons();
}

// Returns 0 even after a successful closing, so that the dialog stays open. Cancelling is disabled
// meanwhile, so it cannot start while a closing is still asking its questions.
int CVrlMonthEndDlg::CheckAndAccept()
{
    m_cancel->setEnabled(false);
    CloseMonth();
    return 0;
}

// Returns 1 only once the new period is written; each refusal, failure or declined question before
// that returns 0 with the period unchanged.
int CVrlMonthEndDlg::CloseMonth()
{
    CQoApp* app = GetQoApp();
    CQodbs* db = Db();
    if (!app || !db)
        return 0;
    if (!CheckUnitAccess(QString(), true))
        return 0;
    CQoWaitWnd wait;
    const QString closed = GetClosedPeriodText();
    // The month to close is the one after the closed period: with February 2024 closed it is March
    // 2024.
    const QString next = AddMonths(NormalizeClosedPeriod(closed), 1);

    const int rows = app->CountPeriodRows(db, next);
    // A negative count is a failed query and must not pass for an empty month, which only needs an
    // extra confirmation.
    if (rows < 0) {
        db->ShowLastError();
        return 0;
    }
    if (rows == 0) {
        const QString question = QStringLiteral("　　本月没有处理任何账务，建议不做月结；若要坚持\n")
            + QStringLiteral("执行月结，则月结后将不能在本月处理任何账务。您是\n")
            + QStringLiteral("否坚持现在就做月结？");
        if (QoAskQuestion(question, QoMsgYesNoCancel) != QoAnswerYes) {
            db->Reopen();
            return 0;
        }
    }
    int nextYear = 0;
    int nextMonth = 0;
    int day = 0;
    SplitDateText(next, nextYear, nextMonth, day);
    CQoQuestion question;
    QString refusal;
    // The modules may put a question, after which the lambda can run again, so it captures its
    // variables by reference. A refusal text is shown once the retries are over.
    bool go = AskAndRetry(question, [&] { return app->ConfirmWithModules(db, nextYear, nextMonth, question, &refusal); }) != 0;
    if (!refusal.isEmpty())
        QoShowMessage(refusal, QoMsgKind::Error);
    // The final question is put only if the modules agreed.
    go = go && QoAskQuestion(QStringLiteral("结账后，将不能操纵本月数据。\n立即结账吗？"), QoMsgYesNoCancel) == QoAnswerYes;
    if (!go) {
        if (db->IsLocalDataFile())
            db->Reopen();
        return 0;
    }
    // The new period is derived from the text read at the start, the same one that gave next, so
    // the stored value and its description name the same month.
    if (!WriteClosedPeriod(db, ClosedPeriodAfterClosing(closed), QStringLiteral("%1月结").arg(FormatDateText(next)))) {
        db->ShowLastError();
        return 0;
    }
    db->Reopen();
    return 1;
}

void CVrlMonthEndDlg::OnCancelMonthEnd()
{
    // Both buttons are off while the question is open; UpdateButtons at the end sets them again
    // whether the operator agreed, declined or the write failed.
    m_close->setEnabled(false);
    m_cancel->setEnabled(false);
    const QString closed = GetClosedPeriodText();
    const QString last = NormalizeClosedPeriod(closed);
    // Only the latest closed month can be cancelled, one step at a time. The write is reached
    // after Yes alone, and the error is shown only if that write fails.
    if (QoAskQuestion(QStringLiteral("真的要取消%1的月结吗？").arg(FormatDateText(last)), QoMsgYesNoCancel) == QoAnswerYes
        && !WriteClosedPeriod(Db(), ClosedPeriodAfterCancelling(closed), QStringLiteral("取消%1的月结").arg(FormatDateText(last))))
        Db()->ShowLastError();
    UpdateButtons();
}

// The result says whether the dialog was shown, not whether a month was closed: 0 without an open
// connection, otherwise 1.
int RunMonthEndDialog(CQodbs* db, QWidget* parent)
{
    if (!db || !db->IsOpen())
        return 0;
    CVrlMonthEndDlg dialog(db, parent);
    dialog.exec();
    return 1;
}
