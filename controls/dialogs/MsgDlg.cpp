/*
 * Shows messages and questions in one dialog and reports the index of the chosen button.
 * ShowMsgDlg and its variants fill a request and pass it to the installed handler, or to the
 * foundation's message hooks when there is none. After InstallMessageDialogs the hooks and the
 * handler both lead to RunMsgDlg, which builds the dialog, runs it and gives the keyboard back.
 * The dialog settles its ids, texts and size in OnInitDialog, so the width factor must be set
 * before that.
 */
#include "controls/dialogs/MsgDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kTemplateId = 773;
// The template's 256 x 141 dialog units in pixels of its 11-pixel font.
constexpr int kWidth = 384;
constexpr int kHeight = 229;

QoMsgDlgHandler& dialogHandler()
{
    // Built on first use, so a handler can be set even while other globals are still being
    // initialised.
    static QoMsgDlgHandler handler;
    return handler;
}

// Only the text reaches the hooks; caption, button texts and width are dropped. An answer other
// than those tested counts as the last button.
int askThroughMessageHooks(const QoMsgDlgRequest& request)
{
    if (request.count <= 1) {
        QoShowMessage(request.text, QoMsgKind::Info);
        return 0;
    }
    if (request.count == 2)
        return QoAskQuestion(request.text, QoMsgYesNo) == QoAnswerYes ? 0 : 1;
    switch (QoAskQuestion(request.text, QoMsgYesNoCancel)) {
    case QoAnswerYes:
        return 0;
    case QoAnswerNo:
        return 1;
    default:
        return 2;
    }
}

void showThroughDialog(QoMsgKind, const QString& text)
{
    QoMsgDlgRequest request;
    request.count = 1;
    request.text = text;
    // Calls RunMsgDlg directly because ShowMsgDlg, without a dialog handler, would go to the
    // message hooks and so come back here.
    RunMsgDlg(request);
}

int askThroughDialog(const QString& text, int buttons)
{
    QoMsgDlgRequest request;
    request.text = text;
    switch (buttons) {
    case QoMsgOkCancel:
        request.count = 2;
        // Two buttons read yes and no by default, so OK and Cancel need their own texts. Escape
        // yields 1 and thus QoAnswerCancel.
        request.buttons = QStringLiteral("&S.确定\n&X.取消");
        return RunMsgDlg(request) == 0 ? QoAnswerOk : QoAnswerCancel;
    case QoMsgYesNo:
        request.count = 2;
        return RunMsgDlg(request) == 0 ? QoAnswerYes : QoAnswerNo;
    case QoMsgYesNoCancel: {
        request.count = 3;
        const int r = RunMsgDlg(request);
        return r == 0 ? QoAnswerYes : r == 1 ? QoAnswerNo : QoAnswerCancel;
    }
    default:
        request.count = 1;
        RunMsgDlg(request);
        return QoAnswerOk;
    }
}

} // namespace

CQoMsgDlg::CQoMsgDlg(const QString& text, const QString& caption, int count, const QString& buttons, QWidget* parent)
    : CQoDlg(kTemplateId, parent)
    , m_text(text)
    , m_caption(caption)
    , m_count(count)
    , m_buttons(buttons)
{
    setWindowTitle(QStringLiteral("澜启星软件： 消息"));
    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setReadOnly(true);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_textEdit->setPlainText(shown);
    SetCtrlId(m_textEdit, 1052);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QStringLiteral("按钮%1").arg(i), this);
        // Provisional ids: OnInitDialog replaces them with the command ids, and until then Button
        // returns null for those commands.
        SetCtrlId(button, 1000 + i);
        // Hidden buttons keep their places, so the visible ones stand where the template has them.
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        buttonRow->addWidget(button);
        m_resourceButtons[i] = button;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_textEdit, 1);
    layout->addLayout(buttonRow);
}

QPushButton* CQoMsgDlg::Button(int commandId) const
{
    for (QPushButton* button : m_resourceButtons) {
        if (GetCtrlId(button) == commandId)
            return button;
    }
    return nullptr;
}

void CQoMsgDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();

    int width = kWidth;
    // A factor of 1.5 gives 576 pixels; the height does not change.
    if (m_widthFactor > 0)
        width = int(kWidth * m_widthFactor);

    // Brought into range before it selects texts and buttons: -1 becomes 0 and 5 becomes 3.
    m_count = qBound(0, m_count, 3);

    if (m_caption.isEmpty())
        m_caption = QStringLiteral("澜启星软件：") + (m_count > 1 ? QStringLiteral("请选择") : QStringLiteral("消息"));
    setWindowTitle(m_caption);

    QString texts[3] = {QStringLiteral("&Y.是"), QStringLiteral("&N.否"), QStringLiteral("&X.取消")};
    if (m_count == 1)
        texts[0] = QStringLiteral("&S.确定");
    const QStringList given = m_buttons.split(QLatin1Char('\n'));
    // Entries beyond the count are ignored. With three buttons, "&A\n\n&C" replaces the first and
    // third text and leaves the second at its default.
    for (int i = 0; i < m_count && i < given.size(); ++i) {
        const QString entry = given.at(i).trimmed();
        if (!entry.isEmpty())
            texts[i] = entry;
    }

    // The visible buttons stand at the right: with one or two buttons the first command sits on
    // the middle button and Cancel on the hidden left one.
    const int ids[3] = {QoCmd::Ok, QoCmd::No, QoCmd::Cancel};
    if (m_count == 3 || m_count == 0) {
        for (int i = 0; i < 3; ++i)
            SetCtrlId(m_resourceButtons[i], ids[i]);
    } else {
        // From left to right, two buttons give a hidden Cancel, OK and No; a single button leaves
        // OK in the middle between two hidden ones.
        SetCtrlId(m_resourceButtons[1], QoCmd::Ok);
        SetCtrlId(m_resourceButtons[2], QoCmd::No);
        SetCtrlId(m_resourceButtons[0], QoCmd::Cancel);
    }
    // Texts go by command and not by position, so the ids must have been assigned first.
    for (int i = 0; i < 3; ++i)
        Button(ids[i])->setText(texts[i]);

    if (m_count < 3)
        Button(QoCmd::Cancel)->hide();
    if (m_count < 2)
        Button(QoCmd::No)->hide();
    if (m_count < 1) {
        // Without buttons the text takes the whole dialog.
        for (QPushButton* button : m_resourceButtons) {
            QSizePolicy policy = button->sizePolicy();
            policy.setRetainSizeWhenHidden(false);
            button->setSizePolicy(policy);
        }
        Button(QoCmd::Ok)->hide();
    }

    SetDefaultId(QoCmd::Ok);
    QPushButton* ok = Button(QoCmd::Ok);
    ok->setDefault(true);
    if (m_count > 0)
        ok->setFocus();
    setFixedSize(width, kHeight);
}

int CQoMsgDlg::CheckAndAccept()
{
    m_result = 0;
    return 1;
}

bool CQoMsgDlg::OnCommand(int commandId)
{
    if (commandId == QoCmd::No) {
        m_result = (m_count == 2 || m_count == 3) ? 1 : 0;
        // QDialog::reject() is called directly because the override below would replace m_result
        // with the last button's index, turning No in a three-button box from 1 into 2.
        QDialog::reject();
        return true;
    }
    return CQoDlg::OnCommand(commandId);
}

void CQoMsgDlg::reject()
{
    // Escape and the close box arrive here without a button's command, so the result is set before
    // the dialog ends.
    m_result = lastButtonResult();
    QDialog::reject();
}

int CQoMsgDlg::lastButtonResult() const
{
    return m_count >= 3 ? 2 : m_count == 2 ? 1 : 0;
}

int ShowMsgDlg(int count, const QString& text, const QString& buttons)
{
    // A factor of -1 is not greater than 0 and so keeps the standard width.
    return ShowMsgDlgEx(-1.0, count, text, QString(), buttons);
}

int ShowMsgDlgWide(double widthFactor, int count, const QString& text, const QString& buttons)
{
    return ShowMsgDlgEx(widthFactor, count, text, QString(), buttons);
}

int ShowMsgDlgEx(double widthFactor, int count, const QString& text, const QString& caption, const QString& buttons)
{
    QoMsgDlgRequest request;
    request.widthFactor = widthFactor;
    request.count = count;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    if (dialogHandler())
        return dialogHandler()(request);
    return askThroughMessageHooks(request);
}

QoMsgDlgHandler SetQoMsgDlgHandler(QoMsgDlgHandler handler)
{
    // Setting an empty handler sends later calls back to the message hooks.
    return std::exchange(dialogHandler(), std::move(handler));
}

int RunMsgDlg(const QoMsgDlgRequest& request)
{
    // The box stands over the window being worked in; a dialog that has just closed and then
    // reports hands that place to the window it stood over.
    QPointer<QWidget> owner = QApplication::activeWindow();
    // Climbs from a hidden window to the window holding its parent until one is visible; if none
    // is, the box has no owner.
    while (owner && !owner->isVisible())
        owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
    // Held by QPointer because exec() runs an event loop in which the owner or the field may be
    // destroyed; the pointer then turns null.
    QPointer<QWidget> focus = owner ? owner->focusWidget() : nullptr;
    int result = 0;
    {
        CQoMsgDlg dialog(request.text, request.caption, request.count, request.buttons, owner);
        if (request.widthFactor > 0)
            dialog.SetWidthFactor(request.widthFactor);
        dialog.exec();
        // Read while the dialog still exists; the inner scope destroys it before the keyboard is
        // handed back.
        result = dialog.Result();
    }
    // A closed box leaves no window active by itself: the keyboard, and with it the window's
    // shortcuts (Alt+1 in the main window), would reach nothing until the operator clicks.
    // The window and the field that had the keyboard get it back.
    if (owner && owner->isVisible()) {
        owner->activateWindow();
        // The field may have been hidden or moved to another window meanwhile; then only the
        // window is activated.
        if (focus && focus->isVisible() && focus->window() == owner)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}

QoMessageHandlers InstallMessageDialogs()
{
    // Each setter returns the handler it replaces, which RestoreMessageHandlers can later put
    // back.
    QoMessageHandlers previous;
    previous.message = SetQoMessageHandler(showThroughDialog);
    previous.question = SetQoQuestionHandler(askThroughDialog);
    previous.dialog = SetQoMsgDlgHandler(RunMsgDlg);
    return previous;
}

void RestoreMessageHandlers(QoMessageHandlers handlers)
{
    SetQoMessageHandler(std::move(handlers.message));
    SetQoQuestionHandler(std::move(handlers.question));
    SetQoMsgDlgHandler(std::move(handlers.dialog));
}
