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
    // What an answer other than Yes does to the operation: stops it, or lets it run again
    // without what it asked for (IsDeclined).
    enum Decline { DeclineStops, DeclineGoesOn };
    // Leaves the question. consent is a bit of the operation's own that a Yes grants.
    void Raise(const QString& text, int consent, int buttons = QoMsgYesNoCancel, Decline decline = DeclineStops);
    // An attempt starts with no question waiting: one left unanswered is taken as No.
    void Withdraw() { m_pending = 0; }
    // Whether the operator has already said Yes to all these bits.
    bool IsGranted(int consent) const { return (m_granted & consent) == consent; }
    int GetGranted() const { return m_granted; }
    // Whether the operator has said something else than Yes to a question that goes on.
    bool IsDeclined(int consent) const { return (m_declined & consent) == consent; }

    // ---- The caller's side ----
    bool IsPending() const { return m_pending != 0; }
    QString GetText() const { return m_text; }
    int GetButtons() const { return m_buttons; }
    // Ends the waiting question with the operator's answer (a QoMsgAnswer). Yes grants what it
    // asked for and returns true: the operation may run again. Any other answer grants
    // nothing; it declines a question that goes on, which runs again too. A question about
    // what was answered already (the attempt would only ask again) returns false.
    bool Answer(int answer);
    // Forgets the question and every answer given.
    void Clear();

private:
    QString m_text;
    int m_buttons = QoMsgYesNoCancel;
    Decline m_decline = DeclineStops;
    int m_pending = 0;
    int m_granted = 0;
    int m_declined = 0;
};

// The caller's loop: runs the attempt; while it fails with a question waiting, asks the
// operator through the message sink and, after a Yes, runs it again. The attempt's last
// result.
int AskAndRetry(CQoQuestion& question, const std::function<int()>& attempt);
