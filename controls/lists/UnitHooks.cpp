/*
 * Holds the one set of unit hooks shared by the dialogs and extracts codes from picker texts.
 */
#include "controls/lists/UnitHooks.h"

#include "controls/dialogs/CTreeCombo.h"

#include "foundation/util/TextPieces.h"

namespace {
QoUnitHooks& unitHooks()
{
    // Built on first use, so hooks can be installed even during static initialisation.
    static QoUnitHooks h;
    return h;
}
} // namespace

QoUnitHooks SetQoUnitHooks(QoUnitHooks h)
{
    // Handing back the former set lets a caller restore it later.
    QoUnitHooks old = unitHooks();
    unitHooks() = std::move(h);
    return old;
}

const QoUnitHooks& GetQoUnitHooks()
{
    return unitHooks();
}

QString CodeOfPickerText(const QString& text)
{
    QString code;
    // For example, the lines "01 A" and "02 B" give "0102".
    for (const QString& line : text.split(u'\n'))
        code += GetFirstWord(line);
    return code;
}

QString CodeOfTreeCombo(const CTreeCombo* combo)
{
    return combo ? CodeOfPickerText(combo->SelectedPath()) : QString();
}
