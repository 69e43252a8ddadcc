/*
 * Shows an operator's function rights as a tree of modules and rights, and writes each changed
 * check to the data file at once. FillRights builds the items together with m_moduleCodes and
 * m_rightCodes, and ItemRightCode finds an item's code again through the number at the start of
 * its text, so numbering and lists must change together. Copy and paste pass a short rights record
 * through the clipboard. After a paste or a failed change the tree is filled again from the data
 * file.
 */
#include "shell/OprTree.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/OprServices.h"
#include "shell/Pwr.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"

#include <QAction>
#include <QMenu>

namespace {

// Positions in the list FillIconIds builds: its six fixed icons take 0 to 5, so the data types'
// own icons begin at 6.
constexpr int kRootImage = 4;
constexpr int kRightImage = 5;
constexpr int kFirstModuleImage = 6;

// Pads to two digits, 7 becoming "07". ItemRightCode reads this number back, so it must stay the
// first word of the item's text.
QString ordinal(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

COprTree::COprTree(QWidget* parent) : CQoTreeCtrl(parent)
{
    setHeaderHidden(true);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onExpandChanged(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onExpandChanged(item, false); });
}

void COprTree::FillIconIds()
{
    m_iconIds = {500, 501, 506, 519, 504, 538};
    if (CQoApp* app = GetQoApp()) {
        for (CQoDataType* type : app->DataTypes())
            m_iconIds << unsigned(type->ImageId());
    }
}

void COprTree::onExpandChanged(QTreeWidgetItem* item, bool expanded)
{
    const int image = GetItemImage(item);
    // Only images 0 and 1 are a closed and open pair; the root, modules and rights that FillRights
    // makes use 4 and above and keep their image.
    if (image == 0 || image == 1)
        SetItemImage(item, expanded ? 1 : 0);
}

void COprTree::SetOperators(const QStringList& codes)
{
    m_codes = codes;
    FillRights();
}

void COprTree::FillRights()
{
    clear();
    m_moduleCodes.clear();
    m_rightCodes.clear();
    CQoApp* app = GetQoApp();
    CQodbs* db = Db();
    const QString code = OperatorCode();
    if (code.isEmpty() || !app || !db)
        return;
    COpr opr;
    if (opr.LoadRights(db, code) < 0)
        return;
    const QStringList held = opr.RightsText().split(u' ', Qt::SkipEmptyParts);
    const bool all = held.contains(QString::fromLatin1(kAllRightsCode));

    auto* root = new QTreeWidgetItem(this, {QStringLiteral("功能权限")});
    SetItemImage(root, kRootImage);
    SetTreeItemStateImage(root, 1);
    int moduleNo = 0;
    int image = kFirstModuleImage - 1;
    for (CQoDataType* type : app->DataTypes()) {
        // The image advances for disabled types too, because FillIconIds lists an icon for each
        // type, while moduleNo counts only the enabled ones. If the first type is disabled and the
        // second enabled, the second gets image 7 and the number "01".
        ++image;
        if (!type->IsEnabled())
            continue;
        ++moduleNo;
        const QString moduleCode = MakeRightCode(type->ModuleId(), -1);
        auto* moduleItem = new QTreeWidgetItem(root, {ordinal(moduleNo) + u' ' + type->Caption()});
        SetItemImage(moduleItem, image);
        SetTreeItemStateImage(moduleItem, 1);
        m_moduleCodes << moduleCode;
        QStringList codes;
        QStringList names;
        type->GetRights(codes, names);
        QStringList rightCodes;
        for (qsizetype i = 0; i < codes.size(); ++i) {
            auto* rightItem = new QTreeWidgetItem(moduleItem, {ordinal(int(i) + 1) + u' ' + names.value(i)});
            SetItemImage(rightItem, kRightImage);
            rightCodes << codes[i];
            // A code of two characters is relative to its module and needs the module code in
            // front; one of another length is already complete. ItemRightCode applies the same
            // rule.
            const QString full = codes[i].size() == 2 ? moduleCode + codes[i] : codes[i];
            // A right shows as held through the all-rights code, through the code of its whole
            // module or through its own full code.
            const bool checked = all || held.contains(moduleCode) || held.contains(full);
            SetTreeItemStateImage(rightItem, checked ? 3 : 1);
            UpdateTreeParentCheck(this, rightItem, checked ? 3 : 1);
        }
        // A module without rights of its own is held by its module code.
        if (codes.isEmpty() && (all || held.contains(moduleCode))) {
            SetTreeItemStateImage(moduleItem, 3);
            UpdateTreeParentCheck(this, moduleItem, 3);
        }
        // Added even when the module has no rights, so that both lists keep the same index. The
        // codes are split at "-" again later, so none may contain one.
        m_rightCodes << rightCodes.join(u'-');
    }
    root->setExpanded(true);
    if (root->childCount() > 1)
        root->child(1)->setExpanded(true);
}

QString COprTree::ItemRightCode(QTreeWidgetItem* item, QString* name) const
{
    // The path from the root gives the level: one item is the root, which has no code, two end at
    // a module and three at a right.
    QList<QTreeWidgetItem*> path;
    for (QTreeWidgetItem* at = item; at; at = at->parent())
        path.prepend(at);
    if (path.size() <= 1)
        return QString();
    // "02 " and a caption give 2, hence index 1. Text without a leading number gives -1, for which
    // value() returns an empty string.
    const int module = path[1]->text(0).section(u' ', 0, 0).toInt() - 1;
    const QString moduleCode = m_moduleCodes.value(module);
    if (path.size() == 2)
        return moduleCode;
    const int right = path[2]->text(0).section(u' ', 0, 0).toInt() - 1;
    const QString code = m_rightCodes.value(module).split(u'-').value(right);
    // Set for a right only; for a module or the root the caller's string stays as it was.
    if (name)
        *name = path[2]->text(0).section(u' ', 1);
    return code.size() == 2 ? moduleCode + code : code;
}

int COprTree::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case QoCmd::New:
    case QoCmd::Modify:
    case QoCmd::Delete:
    case QoCmd::Cut:
        return 0;
    case QoCmd::Copy:
    case QoCmd::Paste:
        // The clipboard record names a single operator and a paste has a single target, so both
        // need exactly one chosen operator.
        return m_codes.size() == 1 ? 1 : 0;
    default:
        return 1;
    }
}

void COprTree::BuildContextMenu(QMenu* menu)
{
    // Drops the entries ahead of Copy; a menu without Copy would end up empty.
    while (!menu->actions().isEmpty() && CommandIdOf(menu->actions().first()) != QoCmd::Copy)
        menu->removeAction(menu->actions().first());
}

void COprTree::CopyItems(bool)
{
    CQoApp* app = GetQoApp();
    if (!app || OperatorCode().isEmpty())
        return;
    CopyLinesToClipboard(Db(), GetClipboardFormat(), RightsClipboardLines(app->ProductKind(), OperatorCode()), false);
}

void COprTree::InsertPastedItems(const QStringList& lines, bool, int, CQodbs* sourceDb)
{
    CQoApp* app = GetQoApp();
    CQodbs* db = Db();
    if (!app || !db || OperatorCode().isEmpty())
        return;
    const int done = PasteOperatorRights(db, sourceDb, lines, app->ProductKind(), OperatorCode());
    // A refusal without a text stays silent, as for a clipboard record that does not have two
    // lines.
    if (done != 1 && !db->GetLastError().isEmpty())
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
    FillRights();
}

void COprTree::OnCheckChanged(QTreeWidgetItem* item, int check)
{
    CQodbs* db = Db();
    const QString code = OperatorCode();
    if (!db || code.isEmpty())
        return;
    QString name;
    const QString right = ItemRightCode(item, &name);
    // Declared outside the block so that the transaction has ended before FillRights reads the
    // rights again.
    bool ok = false;
    {
        CQoTransaction trans(db, CQoTransaction::ShowErrors);
        ok = trans && GrantRight(db, check == 1, code, right, name) != 0 && trans.Commit();
    }
    // A change that did not reach the data file must not show as made.
    if (!ok)
        FillRights();
}
