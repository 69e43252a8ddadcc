/*
 * Lets the user move through the levels of the chart in the voucher summary table. Both level
 * commands change the parent account in the document and then refresh, which queries the rows for
 * the new level. The view keeps no state of its own: the document's parent account and the
 * cursor's row decide what is enabled. The installer at the end ties document and view together as
 * a template of the accounting module.
 */
#include "vouchers/CwpzSumView.h"

#include "accounts/CwDataType.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocTemplate.h"
#include "shell/ModuleIds.h"
#include "views/PageLayout.h"
#include "vouchers/CwpzSumDoc.h"

#include <QAction>
#include <QMenu>

CCwpzSumView::CCwpzSumView(CCwpzSumDoc* doc, QWidget* parent) : CCwView(doc, parent) { }

CCwpzSumDoc* CCwpzSumView::SumDoc() const
{
    return qobject_cast<CCwpzSumDoc*>(CwDoc());
}

void CCwpzSumView::BuildContextMenu(QMenu* menu)
{
    // The framework's items, whose first survivor ("cut" while it can run) the level commands
    // stand in front of.
    QList<int> framework;
    // The ids are gathered before the base class adds its own items, since afterwards the two
    // groups could not be told apart. Entries with id 0 are skipped.
    for (const QAction* action : menu->actions())
        if (const int id = CommandIdOf(action))
            framework << id;
    CCwView::BuildContextMenu(menu);
    // The grid's own meaning of these two (the amount's direction) does not apply here.
    for (int id : {CCwpzSumDoc::CmdBackToParent, CCwpzSumDoc::CmdIntoSubAccounts}) {
        if (QAction* action = FindMenuCommand(menu, id)) {
            // Removing an action from a menu does not destroy it, so it is deleted as well. Left
            // in place, the menu would show both ids twice.
            menu->removeAction(action);
            delete action;
        }
    }
    // Stays null when no framework item is left; Qt then appends the inserted items at the end.
    QAction* before = nullptr;
    for (QAction* action : menu->actions()) {
        if (framework.contains(CommandIdOf(action))) {
            before = action;
            break;
        }
    }
    menu->insertSeparator(before);
    menu->insertAction(before, MakeCommandAction(menu, CCwpzSumDoc::CmdIntoSubAccounts, QStringLiteral("进子目")));
    menu->insertAction(before, MakeCommandAction(menu, CCwpzSumDoc::CmdBackToParent, QStringLiteral("返回上级")));
    menu->insertSeparator(before);
    menu->insertAction(FindMenuCommand(menu, QoCmd::SelectAll), MakeCommandAction(menu, QoCmd::Refresh, QStringLiteral("刷新")));
    // Comes last so that the items added above are checked as well.
    RemoveUnusableItems(menu);
}

int CCwpzSumView::IsCommandEnabled(int commandId)
{
    CCwpzSumDoc* doc = SumDoc();
    switch (commandId) {
    case CCwpzSumDoc::CmdBackToParent:
        return doc && !doc->ParentAccount().isEmpty() ? 1 : 0;
    case CCwpzSumDoc::CmdIntoSubAccounts:
        // The area is tested first, so the database is asked only while the cursor is in the body.
        return doc && NormalizeAreaName(CursorArea()) == QLatin1String("TEXT")
                && doc->HasSeveralSubAccounts(doc->RowAccount(CursorRow()))
            ? 1
            : 0;
    default:
        return CCwView::IsCommandEnabled(commandId);
    }
}

bool CCwpzSumView::RunCommand(int commandId)
{
    switch (commandId) {
    case CCwpzSumDoc::CmdBackToParent:
        OnBackToParent();
        return true;
    case CCwpzSumDoc::CmdIntoSubAccounts:
        OnIntoSubAccounts();
        return true;
    default:
        return CCwView::RunCommand(commandId);
    }
}

void CCwpzSumView::OnBackToParent()
{
    CCwpzSumDoc* doc = SumDoc();
    if (!doc || doc->ParentAccount().isEmpty() || doc->ColumnOf(CCwDoc::KindAccount, 0) < 0)
        return;
    const QString from = doc->ParentAccount();
    QString up;
    // When the path cannot be read, the parent and the rows on show stay as they were.
    if (!doc->ParentOf(from, up)) {
        doc->ShowPendingError();
        return;
    }
    // Must be set before the refresh, whose query sums the accounts below this parent.
    doc->SetParentAccount(up);
    OnRefresh();
    // The first row is the fallback when the account left behind is not in the new list, for
    // example because the vouchers do not touch it.
    int row = 0;
    for (int r = 0; r < doc->RowCount(); ++r) {
        if (doc->RowAccount(r) == from) {
            row = r;
            break;
        }
    }
    SetCurrentCell(row, 0, 0, QStringLiteral("TEXT"));
    ScrollToCurrentCell();
    UpdateScrollSizes(true);
}

void CCwpzSumView::OnIntoSubAccounts()
{
    CCwpzSumDoc* doc = SumDoc();
    if (!doc || CanEditCommand(CCwpzSumDoc::CmdIntoSubAccounts) == 0)
        return;
    // The code is read before the refresh, which replaces the rows the cursor points into.
    doc->SetParentAccount(doc->RowAccount(CursorRow()));
    OnRefresh();
}

// Other modules get no template from the maker, and a document of another type gets no view.
void InstallVoucherSummary()
{
    SetAccountingTemplateMaker(102, [](int moduleId) -> CQoDocTemplate* {
        if (moduleId != QoModuleAccounting)
            return nullptr;
        return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwpzSumDoc; }, nullptr,
                                  [](CVrlDoc* doc) -> QWidget* {
                                      auto* summary = qobject_cast<CCwpzSumDoc*>(doc);
                                      return summary ? new CCwpzSumView(summary) : nullptr;
                                  },
                                  102, 1);
    });
}
