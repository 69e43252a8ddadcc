#pragma once

#include "controls/dialogs/QoDlg.h"
#include "foundation/util/MessageSink.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;

// The program's own message box: a scrollable read-only text and up to three buttons whose
// texts the caller chooses ("\n"-separated; an empty entry keeps "&Y.是", "&N.否", "&X.取消", or
// "&S.确定" for a single button). The result is the index of the button pressed: 0 the first,
// 1 the second, 2 the third; Escape and the close box give the index of the last button shown
// (0 with one button or none).
class CQoMsgDlg : public CQoDlg {
    Q_OBJECT
public:
    CQoMsgDlg(const QString& text, const QString& caption, int count, const QString& buttons,
              QWidget* parent = nullptr);

    // Widens the dialog by the factor when it is greater than 0.
    void SetWidthFactor(double factor) { m_widthFactor = factor; }
    int Result() const { return m_result; }
    // The button carrying the command id 1, 7 or 2.
    QPushButton* Button(int commandId) const;
    QPlainTextEdit* TextEdit() const { return m_textEdit; }

    int CheckAndAccept() override;
    bool OnCommand(int commandId) override;
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    int lastButtonResult() const;

    QString m_text;
    QString m_caption;
    int m_count = 0;
    QString m_buttons;
    int m_result = 0;
    double m_widthFactor = -1.0;
    QPlainTextEdit* m_textEdit = nullptr;
    QPushButton* m_resourceButtons[3] = {nullptr, nullptr, nullptr}; // left to right
};

int ShowMsgDlg(int count, const QString& text, const QString& buttons = QString());
int ShowMsgDlgWide(double widthFactor, int count, const QString& text, const QString& buttons = QString());
int ShowMsgDlgEx(double widthFactor, int count, const QString& text, const QString& caption,
                 const QString& buttons = QString());

// One call of ShowMsgDlgEx.
struct QoMsgDlgRequest {
    double widthFactor = -1.0;
    int count = 0;
    QString text;
    QString caption;
    QString buttons;
};

// Who answers ShowMsgDlg. Without a handler the message goes through the foundation's message
// hooks: one button or none is a message (result 0), two buttons a yes/no question, three a
// yes/no/cancel question; so a test's message recorder sees and answers it, and a run without
// any handler gets the safe answer (the last button). InstallMessageDialogs makes the dialog
// the handler.
using QoMsgDlgHandler = std::function<int(const QoMsgDlgRequest& request)>;
QoMsgDlgHandler SetQoMsgDlgHandler(QoMsgDlgHandler handler);

// Shows the dialog modally over the active window and returns its result.
int RunMsgDlg(const QoMsgDlgRequest& request);

// The handlers in place before InstallMessageDialogs, to put back.
struct QoMessageHandlers {
    QoMessageHandler message;
    QoQuestionHandler question;
    QoMsgDlgHandler dialog;
};

// Makes the message dialog the running program's answer to QoShowMessage, QoAskQuestion and
// ShowMsgDlg; returns what it replaces.
QoMessageHandlers InstallMessageDialogs();
void RestoreMessageHandlers(QoMessageHandlers handlers);
