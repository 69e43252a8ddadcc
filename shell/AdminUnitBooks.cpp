#include "shell/AdminUnitBooks.h"

#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"

#include <utility>

namespace {

QoChartKindsDetector& detector()
{
    static QoChartKindsDetector installed;
    return installed;
}

} // namespace

QoChartKindsDetector SetChartKindsDetector(QoChartKindsDetector next)
{
    return std::exchange(detector(), std::move(next));
}

bool RequireAdminUnitBooks(CQodbs* db)
{
    if (!db)
        db = GetQoDb();
    // Without the accounting set-up there is no chart, so no budget accounts either.
    const int kinds = detector() && db ? detector()(db) : 0;
    if (kinds > 0 && (kinds & 2))
        return true;
    if (db)
        db->SetErrorText(QStringLiteral("当前账套不是行政事业账账套，不能使用此功能"));
    return false;
}
