#pragma once

#include <QString>
#include <QStringList>

class CQodbs;
class CQoset;
class CQosetModifyDlg;
class QMenu;

// What the list and the tree of a code table share of their maintenance commands.

// Whether a level of the table can change between public and private at all: the table is
// kept per unit and hierarchical, units exist, the operator may reach every unit and may
// change the table.
bool CanChangePublicState(const CQoset& table, CQodbs* db, int nTab, bool write);
// The command's text for a level whose row shows the image: a public row (image below 2)
// makes the level private (direction 2), a private one public (1).
int PublicPrivateDirection(int image);
QString PublicPrivateText(const CQoset& table, int nTab, int direction);
// The change of the level of code after the operator's consent, asked again when names
// differ; true when the table changed. Refusals are shown.
bool RunPublicPrivate(const CQoset& table, CQodbs* db, int nTab, const QString& unit, const QString& code);

// The duplicate removal of the list and the tree on work's table: asks the removal's question,
// then shows what it reports, or its failure. 1 when duplicates were removed.
int RunRemoveDuplicates(CQoset& work, CQodbs* db, int nTab);
// The paste of the list and the tree: CQoset::PasteRecords with the question it leaves asked.
// Its result.
int RunPasteRecords(CQoset& target, const QString& unit, const QStringList& entries, bool cut, bool sameFile,
                    CQodbs* db, int nTab, CQodbs* source);

// Inserts the code table's commands just above "删除": the public/private text and the
// renumber text when not empty, then the duplicate removal; without hierarchy "剪切" goes.
// The code-table commands of a list or tree menu, just above "删除"; the sheet import only
// with the write right.
void AddCodeTableCommands(QMenu* menu, const QString& publicPrivate, const QString& renumber, bool hierarchical,
                          bool canWrite);

// "修改代码级长 ..." (43223, where the level's length may change) and "科目校正 ..." (43220,
// where the table keeps to a template data file) around the code-table commands above.
void AddTemplateCommands(QMenu* menu, bool codeLengths, bool correction);
// Whether the table's code lengths may change (bit 0 of its restrictions clear).
bool AreCodeLengthsChangeable(const CQoset& table, int nTab);

// "条型码 ..." and "二维码 ..." before "另存为" for the kinds of card the table prints.
void AddCodeCardCommands(QMenu* menu, const CQoset& table, CQodbs* db, int nTab);
// Opens the code-card window of the kind on the selection (codes joined by ";" as its code);
// nothing happens until the window is installed.
void RunCodeCards(const CQoset& selection, CQodbs* db, int nTab, const QString& unit, int kind, QWidget* parent);

// Opens the item dialog on the selected record of unit; true with the record taking what the
// operator saved, false when he cancelled.
bool RunModifyItemDialog(CQosetModifyDlg* dlg, const QString& unit, CQoset& record);
