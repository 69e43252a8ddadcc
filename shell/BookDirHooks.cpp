/*
 * Holds three replaceable callbacks, for the password, renumbering and attach dialogs, in
 * function-local statics, so each slot is constructed on first use, even by a registration made
 * during static initialization. Each setter swaps its slot and hands back the previous function,
 * which a caller can register again later.
 */
#include "shell/BookDirHooks.h"

#include "shell/Opr.h"

#include <utility>

namespace {

QoComparePasswordHandler& comparePassword()
{
    static QoComparePasswordHandler handler;
    return handler;
}

QoRenumberHandler& renumber()
{
    static QoRenumberHandler handler;
    return handler;
}

QoAttachHandler& attach()
{
    static QoAttachHandler handler;
    return handler;
}

} // namespace

QoComparePasswordHandler SetComparePasswordHandler(QoComparePasswordHandler handler)
{
    return std::exchange(comparePassword(), std::move(handler));
}

bool RunComparePasswordDlg(CQodbs* db, const COpr& admin, const QString& prompt, QWidget* parent)
{
    // Copied out of the slot before the call, so a handler that replaces or removes itself while
    // its dialog runs does not destroy the function being executed.
    const QoComparePasswordHandler handler = comparePassword();
    return handler ? handler(db, admin, prompt, parent) : false;
}

QoRenumberHandler SetRenumberHandler(QoRenumberHandler handler)
{
    return std::exchange(renumber(), std::move(handler));
}

bool RunRenumberDlg(const CQoConnInfo& info, const QString& current, int year, QString* next, QWidget* parent)
{
    const QoRenumberHandler handler = renumber();
    return handler ? handler(info, current, year, next, parent) : false;
}

QoAttachHandler SetAttachHandler(QoAttachHandler handler)
{
    return std::exchange(attach(), std::move(handler));
}

bool RunAttachDlg(const QString& root, QWidget* parent)
{
    const QoAttachHandler handler = attach();
    return handler ? handler(root, parent) : false;
}
