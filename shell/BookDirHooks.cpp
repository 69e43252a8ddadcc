#include "shell/BookDirHooks.h"

#include "shell/Opr.h"

#include <utility>

namespace {

QoYearFileNewHandler& yearFileNew()
{
    static QoYearFileNewHandler handler;
    return handler;
}

QoComparePasswordHandler& comparePassword()
{
    static QoComparePasswordHandler handler;
    return handler;
}

} // namespace

QoYearFileNewHandler SetYearFileNewHandler(QoYearFileNewHandler handler)
{
    return std::exchange(yearFileNew(), std::move(handler));
}

QoComparePasswordHandler SetComparePasswordHandler(QoComparePasswordHandler handler)
{
    return std::exchange(comparePassword(), std::move(handler));
}

bool RunYearFileNewDlg(CYearFileNewRequest& request, QWidget* parent)
{
    const QoYearFileNewHandler handler = yearFileNew();
    return handler ? handler(request, parent) : false;
}

bool RunComparePasswordDlg(const COpr& admin, const QString& prompt, QWidget* parent)
{
    const QoComparePasswordHandler handler = comparePassword();
    return handler ? handler(admin, prompt, parent) : false;
}
