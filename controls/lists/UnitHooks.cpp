#include "controls/lists/UnitHooks.h"

#include "foundation/util/TextPieces.h"

namespace {
QoUnitHooks& hooks()
{
    static QoUnitHooks h;
    return h;
}
} // namespace

QoUnitHooks SetQoUnitHooks(QoUnitHooks h)
{
    QoUnitHooks old = hooks();
    hooks() = std::move(h);
    return old;
}

const QoUnitHooks& GetQoUnitHooks()
{
    return hooks();
}

QString CodeOfPickerText(const QString& text)
{
    return GetFirstWord(text.trimmed());
}
