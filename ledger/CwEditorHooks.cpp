/*
 * Keeps one set of editor hooks, empty until installed, in a static built at its first use.
 */
#include "ledger/CwEditorHooks.h"

namespace {

QoCwEditorHooks& hooks()
{
    static QoCwEditorHooks installed;
    return installed;
}

} // namespace

QoCwEditorHooks SetCwEditorHooks(QoCwEditorHooks h)
{
    QoCwEditorHooks old = hooks();
    hooks() = std::move(h);
    return old;
}

const QoCwEditorHooks& CwEditorHooks()
{
    return hooks();
}
