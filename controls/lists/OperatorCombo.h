#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class CQodbs;
class QComboBox;

// The operators of a data file, number and name, in the operator table's own order. The
// application installs the reader of its operator table; until then there are none.
using QoOperatorReader = std::function<QList<QPair<QString, QString>>(CQodbs* db)>;
QoOperatorReader SetQoOperatorReader(QoOperatorReader reader);
// The operators of the data file through the installed reader; none without one.
QList<QPair<QString, QString>> ReadQoOperators(CQodbs* db);

// Refills the combo with the operators of the data file (the application's when db is null),
// one entry "number name" written together (001张三), after an empty entry when asked; selects
// the entry that begins with the text, else the first.
void FillOperatorCombo(QComboBox* combo, CQodbs* db, const QString& select, bool addEmpty);
