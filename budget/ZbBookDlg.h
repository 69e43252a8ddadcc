#pragma once

#include <QList>
#include <QString>

class CQodbs;
class CQoPrj;
class CQords;
class QComboBox;

// The groups a ledger may take its rows or columns from, as "%c.%s" (the group's letter and
// name): groups 4 and up of the 财政支出功能类 kind or used by the indicator items (prjUsed's
// modes). The current group is selected, else the first, and group follows the selection.
// Without any such group: 0, the reason in the connection (shown when it shows errors).
int FillItemGroupCombo(QComboBox* combo, CQodbs* db, int& group, const QList<CQords>& groups, const CQoPrj& prjUsed);

// The group number of an entry of such a list; -1 for an empty text.
int GroupOfEntry(const QString& text);
