/*
 * Registers the document templates of the account tables and holds the small helpers their views
 * share. Each registered maker is called with a module number and returns null where the table
 * does not belong to that module. Dialogs go through one replaceable runner, so a single call
 * redirects them for the views that use it.
 */
#include "books/accountchecks/AccountTables.h"

#include "accounts/CwDataType.h"
#include "books/accountchecks/BookCheckDoc.h"
#include "books/accountchecks/CwPrjGxDoc.h"
#include "books/accountchecks/ZwPrjRulerDoc.h"
#include "books/accountchecks/ZwppDoc.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/util/MessageSink.h"
#include "shell/ModuleIds.h"

#include <QDialog>
#include <QMenu>

#include <utility>

namespace {

QoAccountTableDialogRunner& dialogRunner()
{
    // A local static is built on first use, so a runner can be installed however early the caller
    // runs.
    static QoAccountTableDialogRunner runner;
    return runner;
}

} // namespace

QoAccountTableDialogRunner SetAccountTableDialogRunner(QoAccountTableDialogRunner runner)
{
    return std::exchange(dialogRunner(), std::move(runner));
}

int RunAccountTableDialog(QDialog& dlg)
{
    // An empty runner means the dialog's own modal loop.
    return dialogRunner() ? dialogRunner()(dlg) : dlg.exec();
}

bool AskAccountTableQuestion(const QString& text)
{
    // No and Cancel count alike as a refusal.
    return QoAskQuestion(text, QoMsgYesNoCancel) == QoAnswerYes;
}

void RemoveMenuCommands(QMenu* menu, const QList<int>& ids)
{
    for (int id : ids)
        delete FindMenuCommand(menu, id);
}

void InstallAccountTables()
{
    // This maker ignores the module number, as the check serves both modules; the ones below
    // compare it.
    SetAccountingTemplateMaker(CCwBookCheckDoc::kTemplateKey, [](int) { return MakeBookCheckTemplate(); });
    SetAccountingTemplateMaker(CZwppDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleAccounting ? MakePairingTableTemplate() : nullptr;
    });
    SetAccountingTemplateMaker(CZwPrjRulerDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleAccounting ? MakeAccountRulesTemplate() : nullptr;
    });
    SetAccountingTemplateMaker(CCwPrjGxDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleCashier ? MakeCorrespondenceTemplate() : nullptr;
    });
}

bool AccountTableCommandTip(int commandId, const QString& subject, QString& text)
{
    QString verb;
    switch (commandId) {
    case QoCmd::FileNew: verb = QStringLiteral("新增"); break;
    case QoCmd::FileOpen: verb = QStringLiteral("修改"); break;
    case QoCmd::Delete: verb = QStringLiteral("删除"); break;
    case QoCmd::Copy: verb = QStringLiteral("复制"); break;
    case QoCmd::Paste: verb = QStringLiteral("粘贴"); break;
    default: return false;
    }
    // With 删除 and the subject 科目 the text becomes "删除\n删除科目". Other commands have returned by now
    // with text untouched.
    text = verb + u'\n' + verb + subject;
    return true;
}
