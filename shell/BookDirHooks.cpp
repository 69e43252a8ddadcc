#include "shell/BookDirHooks.h"

#include "shell/Opr.h"

#include <utility>

namespace {

QoComparePasswordHandler& comparePassword()
{
    static QoComparePasswordHandler handler;
    return handler;
}

} // namespace

QoComparePasswordHandler SetComparePasswordHandler(QoComparePasswordHandler handler)
{
    return std::exchange(comparePassword(), std::move(handler));
}

bool RunComparePasswordDlg(CQodbs* db, const COpr& admin, const QString& prompt, QWidget* parent)
{
    const QoComparePasswordHandler handler = comparePassword();
    return handler ? handler(db, admin, prompt, parent) : false;
}
