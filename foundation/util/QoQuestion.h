#pragma once

#include "foundation/util/MessageSink.h"

#include <QString>

#include <functional>

// A question that an operation leaves for its caller instead of asking the operator itself,
// so that batch work and worker threads never open a window. The operation raises it and
// returns without result; the caller (a dialog or a command) asks, passes the answer back
// and runs the operation again, which then finds its consent given.
//
//     CQoQuestion question;
//     const int saved = AskAndRetry(question, [&] { return record.InsertInTrans(db, nTab, &question); });
class CQoQuestion {
public:
    // ---- The operation's side ----
    // Leaves the question. consent is a bit of the operation's own that a Yes grants.
    void Raise(const QString& text, int consent, int buttons = QoMsgYesNoCancel);
    // An attempt starts with no question waiting: one left unanswered is taken as No.
    void Withdraw() { m_pending = 0; }
    // Whether the operator has already said Yes to all these bits.
    bool IsGranted(int consent) const { return (m_granted & consent) == consent; }
    int GetGranted() const { return m_granted; }

    // ---- The caller's side ----
    bool IsPending() const { return m_pending != 0; }
    QString GetText() const { return m_text; }
    int GetButtons() const { return m_buttons; }
    // Ends the waiting question with the operator's answer (a QoMsgAnswer). Yes grants what it
    // asked for and returns true: the operation may run again. Any other answer, or a question
    // about what was granted already (the attempt would only ask again), grants nothing.
    bool Answer(int answer);
    // Forgets the question and every consent given.
    void Clear();

private:
    QString m_text;
    int m_buttons = QoMsgYesNoCancel;
    int m_pending = 0;
    int m_granted = 0;
};

// The caller's loop: runs the attempt; while it fails with a question waiting, asks the
// operator through the message sink and, after a Yes, runs it again. The attempt's last
// result.
int AskAndRetry(CQoQuestion& question, const std::function<int()>& attempt);
