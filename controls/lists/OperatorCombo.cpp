/*
 * Holds one process-wide operator reader and fills combos through it, so no table layout is known
 * here. Both the query and the combo filler test the reader first and give no operators while none
 * is installed.
 */
#include "controls/lists/OperatorCombo.h"

#include "controls/app/KelApp.h"

#include <QComboBox>

namespace {
QoOperatorReader& reader()
{
    static QoOperatorReader r;
    return r;
}
} // namespace

QoOperatorReader SetQoOperatorReader(QoOperatorReader r)
{
    QoOperatorReader old = reader();
    reader() = std::move(r);
    return old;
}

QList<QPair<QString, QString>> ReadQoOperators(CQodbs* db)
{
    return reader() ? reader()(db) : QList<QPair<QString, QString>>();
}

void FillOperatorCombo(QComboBox* combo, CQodbs* db, const QString& select, bool addEmpty)
{
    if (!db)
        db = GetKelApp()->GetDb();
    combo->clear();
    if (addEmpty)
        combo->addItem(QString());
    if (reader())
        for (const auto& op : reader()(db))
            combo->addItem(op.first + op.second);
    int at = -1;
    // An empty select text matches nothing here, so the first entry gets chosen below.
    for (int i = 0; i < combo->count() && at < 0; ++i)
        if (!select.isEmpty() && combo->itemText(i).startsWith(select))
            at = i;
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}
