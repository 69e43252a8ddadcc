#pragma once

#include <QString>

// Why a command cannot run now. The places that grey menu items, buttons and toolbar buttons ask
// each command's availability inside a QoCommandCheck; a test that says no for a right the
// operator lacks, a state of the data or a set-up still missing notes its reason meanwhile, and
// the check hands that reason to the item's tooltip and status tip. Notes made outside a check
// (a rights test while a document loads, say) are dropped.
class QoCommandCheck {
public:
    QoCommandCheck();
    ~QoCommandCheck();
    QoCommandCheck(const QoCommandCheck&) = delete;
    QoCommandCheck& operator=(const QoCommandCheck&) = delete;

    // The first reason noted since the check began; empty when none was.
    QString Reason() const;

private:
    QoCommandCheck* m_outer;
    QString m_reason;
    friend void QoNoteCommandRefusal(const QString& why);
};

// Notes why the command being checked cannot run; the first note of a check is its reason.
void QoNoteCommandRefusal(const QString& why);
// allowed, after noting why when it is false: `return QoAllowedOrNoted(ready, "…");`.
bool QoAllowedOrNoted(bool allowed, const QString& why);
