#pragma once

#include <QString>

#include <functional>

// The foundation never opens a window. Whatever it has to tell or ask the operator goes
// through these hooks; the user interface installs its message dialog here at start-up,
// and tests install a recorder or an answering function.

// How a message looks: plain information, a warning, an error, or a question.
enum class QoMsgKind { Info, Warning, Error, Question };

// Button sets of a question, with the values the answer comes back as.
enum QoMsgButtons {
    QoMsgOk = 0,          // 确定
    QoMsgOkCancel = 1,    // 确定 / 取消
    QoMsgYesNo = 4,       // 是 / 否
    QoMsgYesNoCancel = 3, // 是 / 否 / 取消
};
enum QoMsgAnswer { QoAnswerOk = 1, QoAnswerCancel = 2, QoAnswerYes = 6, QoAnswerNo = 7 };

using QoMessageHandler = std::function<void(QoMsgKind kind, const QString& text)>;
using QoQuestionHandler = std::function<int(const QString& text, int buttons)>;

// Installs the handlers and returns the ones they replace (so a test can put them back).
QoMessageHandler SetQoMessageHandler(QoMessageHandler handler);
QoQuestionHandler SetQoQuestionHandler(QoQuestionHandler handler);

// Tells the operator something. Without an installed handler the text goes to the log.
void QoShowMessage(const QString& text, QoMsgKind kind = QoMsgKind::Warning);

// Asks the operator; returns a QoMsgAnswer. Without an installed handler the answer is the
// safe one: Cancel where the set has it, else No, else Ok.
int QoAskQuestion(const QString& text, int buttons = QoMsgYesNo);
