#pragma once

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QMenu;

// The account tables of the books as templates of the accounting modules: the book code check
// (508, both modules), the budget/financial pairing table (114) and the combination rules
// (509) of the accounting books, and the cashier–accounting correspondence (510) of the
// cashier.
void InstallAccountTables();

// How the tables' views run their dialogs: modally, unless a test installs a runner that
// answers for the operator (QDialog::Accepted or Rejected). Returns the runner it replaces.
using QoAccountTableDialogRunner = std::function<int(QDialog& dlg)>;
QoAccountTableDialogRunner SetAccountTableDialogRunner(QoAccountTableDialogRunner runner);
int RunAccountTableDialog(QDialog& dlg);

// The tip of a table's editing command (新增, 修改, 删除, 复制, 粘贴) naming what the table holds,
// as "新增\n新增<subject>"; false for other commands.
bool AccountTableCommandTip(int commandId, const QString& subject, QString& text);

// Yes to the question (Yes/No/Cancel).
bool AskAccountTableQuestion(const QString& text);
void RemoveMenuCommands(QMenu* menu, const QList<int>& ids);
