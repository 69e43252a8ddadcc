/*
 * Builds the report part of the function tree and carries out the commands on its items. Directory
 * rows become nodes labelled "(number)name", and ParseReportTreePath reads these labels back into
 * key levels, which BuildReportKey turns into a report number and a sub-table number. FillTree,
 * AddSubTableItems, the parser and SelectReportItem therefore all depend on the same label form
 * and must change together. FillTree reads the directory once, and AddSubTableItems descends
 * through that same row list. DeleteItem changes the database first, then rebuilds the tree and
 * selects a neighbouring item.
 */
#include "reports/module/BbDataType.h"

#include "calculator/ReportPeriods.h"
#include "codetables/CQodw.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/ClipboardRecord.h"
#include "controls/lists/QoTreeCtrl.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "reports/model/CQobb.h"
#include "reports/model/CQobbPsdCheck.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"
#include "shell/NoMenu.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"
#include "shell/QoLog.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

namespace {

// The log task of the catalogue.
constexpr int kBbLogCatalogue = 0;

bool hasRight(int right)
{
    CQoApp* app = GetQoApp();
    return app && app->CheckModuleRight(QoModuleReports, right, 0);
}

// The last level of a sub-table number.
QString lastLevel(const QString& sSubNo)
{
    // Without a backslash lastIndexOf gives -1, so mid(0) returns the whole text: "1\N2024" gives
    // "N2024" and "3" gives "3".
    return sSubNo.mid(sSubNo.lastIndexOf(u'\\') + 1);
}

// A period sub-table: its last level holds a letter (N2024, Y04, …); own numbered ones do not.
bool isPeriodSubTable(const QString& sSubNo)
{
    // Only ASCII letters in the last level count, so "N2024\1" is not a period sub-table. An empty
    // number, which stands for a whole report, is not one either.
    for (const QChar c : lastLevel(sSubNo)) {
        if (c.unicode() < 128 && c.isLetter())
            return true;
    }
    return false;
}

} // namespace

int ParseReportTreePath(QStringList& texts, QTreeWidgetItem* item)
{
    // texts is input and result at once: a filled list is taken as the full path and item is
    // ignored, so a caller who wants the item's path must pass an empty list.
    if (texts.isEmpty()) {
        if (!item) {
            CQoDTTree* tree = GetFunctionTree();
            item = tree ? tree->currentItem() : nullptr;
        }
        for (QTreeWidgetItem* at = item; at; at = at->parent())
            texts.prepend(at->text(0));
    }
    if (texts.size() <= 1)
        return -1;
    // Drops the root and the module node. The path root, module, "(3)A(B)", "(1)C" becomes "3",
    // "1" with depth 2; taking the first ")" keeps brackets inside a name harmless. If a label
    // does not fit, -1 is returned and the list is left partly reduced.
    texts.remove(0, 2);
    for (QString& text : texts) {
        const qsizetype close = text.indexOf(u')');
        if (close < 1)
            return -1;
        text = text.mid(1, close - 1);
    }
    return int(texts.size());
}

void BuildReportKey(const QStringList& texts, int& nNo, QString& sSubNo)
{
    if (texts.isEmpty()) {
        nNo = -1;
        sSubNo.clear();
        return;
    }
    nNo = StrToInt(texts.first());
    // The texts "3", "1", "N2024" give 3 and "1\N2024"; a single text leaves sSubNo empty, which
    // means the whole report.
    sSubNo = texts.mid(1).join(u'\\');
}

// Reverses BuildReportKey: 3 and "1\2" give "3", "1", "2", while -1 with an empty sub-table number
// gives an empty list again.
void SplitReportKey(QStringList& texts, int nNo, const QString& sSubNo)
{
    texts.clear();
    if (nNo >= 0)
        texts << QString::number(nNo);
    if (!sSubNo.isEmpty())
        texts << sSubNo.split(u'\\');
}

void CBbDataType::AddTreeImages(QList<int>& imageIds)
{
    if (!imageIds.contains(kBbLeafIcon))
        imageIds << kBbLeafIcon;
}

int CBbDataType::GetClipboardFormat()
{
    return kBbClipboardFormat;
}

int CBbDataType::GetItemText(QStringList& texts, QTreeWidgetItem* item)
{
    QStringList key;
    if (ParseReportTreePath(key, item) < 1)
        return 0;
    int nNo = -1;
    QString sSubNo;
    BuildReportKey(key, nNo, sSubNo);
    // Number and sub-table number are separated by a tab; for a whole report nothing follows the
    // tab.
    texts = QStringList(QStringLiteral("%1\t%2").arg(nNo).arg(sSubNo));
    return 1;
}

void CBbDataType::FillTree(QTreeWidget* tree, QTreeWidgetItem* top)
{
    CQodbs* db = GetAppDb();
    if (!tree || !top || !db || !IsEnabled())
        return;
    QList<CQords> rows;
    CQobbDir dir;
    if (CQordsSql::Select(dir, db, 0, dir.GetOrderBy(), &rows) < 0)
        return;
    CQoApp* app = GetQoApp();
    auto* dt = qobject_cast<CQoDTTree*>(tree);
    const bool rightsMode = dt && dt->RightsMode();
    // In the rights tree the boxes are the edited operator's, whoever is logged in.
    QStringList denied;
    if (rightsMode) {
        QList<CQords> entries;
        // If the denied entries cannot be read, no report is added, since otherwise each one would
        // appear as permitted.
        if (CNoMenu().LoadRows(db, dt->OperatorCode(), entries) < 0)
            return;
        for (const CQords& entry : std::as_const(entries)) {
            CNoMenu e;
            static_cast<CQords&>(e) = entry;
            denied << e.EntryText();
        }
    }
    auto* ctrl = qobject_cast<CQoTreeCtrl*>(tree);
    for (const CQords& row : std::as_const(rows)) {
        // Rows with a sub-table number are skipped here; AddSubTableItems places them below their
        // report.
        if (!row.GetStr(CQobbDir::ColSubNo).isEmpty())
            continue;
        const int nNo = row.GetLong(CQobbDir::ColNo);
        // Both modes ask about module, report number and flag 0. The text built here must match
        // the form of EntryText exactly, or a denied report would show as allowed.
        const bool allowed = rightsMode ? !denied.contains(QStringLiteral("%1/%2/0").arg(QoModuleReports).arg(nNo))
                                        : !app || app->SysTab().Operator().IsMenuAllowed(QoModuleReports, nNo, 0);
        // A denied report is skipped before its node exists, so its sub-tables do not appear
        // either.
        if (!rightsMode && !allowed)
            continue;
        auto* node = new QTreeWidgetItem(top, QStringList(QStringLiteral("(%1)%2").arg(nNo).arg(row.GetStr(CQobbDir::ColName))));
        if (ctrl)
            ctrl->SetItemImage(node, 0);
        const int check = !rightsMode || allowed ? 3 : 1;
        // Each report carries its own box, so one report can be denied and the module's box
        // shows all, some or none of them.
        if (rightsMode)
            SetTreeItemStateImage(node, check);
        SetTreeSubtreeCheck(tree, node, check);
        UpdateTreeParentCheck(tree, node, check);
        // Rights are kept per report, so the rights tree ends at this level.
        if (!rightsMode)
            AddSubTableItems(nNo, QString(), tree, node, rows);
    }
}

void CBbDataType::AddSubTableItems(int nNo, const QString& prefix, QTreeWidget* tree, QTreeWidgetItem* parent,
                                   const QList<CQords>& rows)
{
    // The trailing backslash limits the match to whole levels. With prefix "1", "1\2" leaves "2"
    // and is listed, "1\2\3" leaves "2\3" and waits for the next call, and "10" does not match. A
    // sub-table is reached only through its parent's row, so one whose parent has no row is not
    // shown.
    const QString lead = prefix.isEmpty() ? QString() : prefix + u'\\';
    struct Candidate {
        // Points into rows, which stays unchanged throughout the recursion, so the pointer remains
        // valid.
        const CQords* row;
        QString rest;
    };
    QList<Candidate> listed;
    for (const CQords& row : rows) {
        const QString sub = row.GetStr(CQobbDir::ColSubNo);
        if (row.GetLong(CQobbDir::ColNo) != nNo || sub.isEmpty() || !sub.startsWith(lead))
            continue;
        const QString rest = sub.mid(lead.size());
        if (rest.isEmpty() || rest.contains(u'\\'))
            continue;
        // Numbered levels in numeric order: "2" before "10".
        qsizetype at = listed.size();
        // A number goes before the first larger number; without one it goes to the end, as do
        // texts that are not all digits. With "1", "10", "N2024" listed, "2" lands before "10".
        if (IsAllDigits(rest)) {
            for (qsizetype i = 0; i < listed.size(); ++i) {
                if (IsAllDigits(listed.at(i).rest) && StrToInt(listed.at(i).rest) > StrToInt(rest)) {
                    at = i;
                    break;
                }
            }
        }
        listed.insert(at, Candidate{&row, rest});
    }
    auto* ctrl = qobject_cast<CQoTreeCtrl*>(tree);
    for (const Candidate& c : std::as_const(listed)) {
        const QString sub = c.row->GetStr(CQobbDir::ColSubNo);
        QString name = c.row->GetStr(CQobbDir::ColName);
        // An entry stored without a name is labelled with the period name derived from its number.
        if (name.isEmpty())
            name = GetPeriodName(sub);
        auto* node = new QTreeWidgetItem(parent, QStringList(QStringLiteral("(%1)%2").arg(c.rest, name)));
        bool hasChildren = false;
        for (const CQords& row : rows) {
            // The added backslash keeps "1\20" from counting as a child of "1\2".
            if (row.GetLong(CQobbDir::ColNo) == nNo && row.GetStr(CQobbDir::ColSubNo).startsWith(sub + u'\\')) {
                hasChildren = true;
                break;
            }
        }
        if (ctrl)
            ctrl->SetItemImage(node, hasChildren ? 0 : ctrl->GetIconIndex(kBbLeafIcon));
        SetTreeSubtreeCheck(tree, node, 3);
        UpdateTreeParentCheck(tree, node, 3);
        AddSubTableItems(nNo, sub, tree, node, rows);
    }
}

void CBbDataType::OnContextMenu(QMenu* menu, int)
{
    if (!menu)
        return;
    CQoDTTree* tree = GetFunctionTree();
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    // The module node has a parent but no grandparent, so it sits on the second level of the tree.
    const bool moduleNode = item && item->parent() && !item->parent()->parent();
    if (moduleNode) {
        for (const int id : {QoCmd::Open, QoCmd::Delete, QoCmd::Copy}) {
            if (QAction* action = FindMenuCommand(menu, id))
                menu->removeAction(action);
        }
    }
    // New commands are placed before Refresh. If the menu has no such action, insertAction gets
    // null and appends at the end.
    QAction* refresh = FindMenuCommand(menu, QoCmd::Refresh);
    menu->insertAction(refresh, MakeCommandAction(menu, kBbCmdCalculate, QStringLiteral("报表计算")));
    CQodbs* db = GetAppDb();
    const CQodw units;
    // Summing by unit is offered only when the units table has records.
    if (db && db->CountRecords(units.GetTableName(), QString(), QString()) > 0)
        menu->insertAction(refresh, MakeCommandAction(menu, kBbCmdSumByUnit, QStringLiteral("按核算单位汇总报表")));
    menu->insertSeparator(refresh);
    if (!moduleNode) {
        menu->insertAction(FindMenuCommand(menu, QoCmd::Paste),
                           MakeCommandAction(menu, kBbCmdPasteStructure, QStringLiteral("粘贴子表结构 ...")));
    }
}

int CBbDataType::IsCommandEnabled(int commandId, int)
{
    QStringList key;
    // Depth is taken from the selected item, not from a parameter. On the module node, depth 0,
    // New and Modify remain enabled while Delete, Copy and Open do not; outside the catalogue, -1
    // disables all of these.
    const int depth = ParseReportTreePath(key, nullptr);
    switch (commandId) {
    case QoCmd::Delete:
    case QoCmd::Copy:
        return depth >= 1 ? 1 : 0;
    case kBbCmdPasteStructure:
        return depth >= 1 && ClipboardHasFormat(kBbClipboardFormat) ? 1 : 0;
    // 新增 on the node makes a report, on a report or sub-table a sub-table; 修改 renames.
    case QoCmd::New:
    case QoCmd::Modify:
        return depth >= 0 ? 1 : 0;
    case QoCmd::Open:
        return depth >= 1 ? 1 : 0;
    case QoCmd::Cut:
        return 0;
    default:
        return 1;
    }
}

int CBbDataType::OpensOnDoubleClick(QTreeWidgetItem* item)
{
    QStringList key;
    return ParseReportTreePath(key, item) >= 1 ? 1 : 0;
}

int CBbDataType::DeleteItem(QTreeWidgetItem* item)
{
    if (!hasRight(1)) {
        QoShowMessage(QStringLiteral("你没有报表目录操作权！"), QoMsgKind::Error);
        return 0;
    }
    QStringList key;
    if (ParseReportTreePath(key, item) < 1)
        return 0;
    int nNo = -1;
    QString sSubNo;
    BuildReportKey(key, nNo, sSubNo);
    CQodbs* db = GetAppDb();
    if (!db)
        return 0;
    // The header is loaded by report number alone, so the write password of the report also guards
    // its sub-tables.
    CQobb header;
    if (LoadReportHeader(header, nNo, db) <= 0)
        return 0;
    // A protected report goes only with its write password; the prompt is answered before
    // the transaction opens.
    if (!header.sWritePsd.isEmpty()
        && !AskReportPassword(header.sWritePsd,
                              ReportPasswordRequest(ReportPasswordLabel(nNo, header.sMasterName), false)))
        return 0;
    if (isPeriodSubTable(sSubNo)) {
        QoShowMessage(QStringLiteral("不能删除固定报告期的报表！"), QoMsgKind::Error);
        return 0;
    }
    if (QoAskQuestion(QStringLiteral("真的要删除此表吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return 0;
    QString note = QStringLiteral("删除：%1").arg(nNo);
    if (!sSubNo.isEmpty())
        note += u'\\' + sSubNo;
    {
        // Deletion, log entry and commit are chained: if the log entry cannot be written, Commit
        // is not reached. The block also ends the transaction object before the tree is read
        // again.
        CQoTransaction trans(db, CQoTransaction::ShowErrors);
        if (!trans || !CQobbDir::DeleteReport(db, nNo, sSubNo)
            || WriteQoLog(db, kBbTypeNo, kBbLogCatalogue, note) <= 0 || !trans.Commit())
            return 0;
    }
    RefreshTree();
    // The deleted key no longer matches, so the selection falls back: after "1\2" of report 3 is
    // gone, the last remaining sub-table below "1" is selected, or "1" itself if it has none left.
    SelectReportItem(key);
    return 1;
}

void CBbDataType::SelectReportItem(const QStringList& key)
{
    CQoDTTree* tree = GetFunctionTree();
    QTreeWidgetItem* node = tree ? tree->FindModuleItem(QoModuleReports) : nullptr;
    if (!node || node->childCount() == 0)
        return;
    if (key.isEmpty()) {
        tree->setCurrentItem(node->child(0));
        return;
    }
    QTreeWidgetItem* level = node;
    for (qsizetype k = 0; k < key.size(); ++k) {
        QTreeWidgetItem* found = nullptr;
        // The closing bracket belongs to the match, so key "1" does not find "(10)".
        const QString head = u'(' + key.at(k) + u')';
        for (int i = 0; i < level->childCount(); ++i) {
            if (level->child(i)->text(0).startsWith(head)) {
                found = level->child(i);
                break;
            }
        }
        if (!found) {
            // level has children at this point: the module node was checked above, and the loop
            // only moves on to items with children.
            tree->setCurrentItem(level->child(level->childCount() - 1));
            return;
        }
        if (k + 1 == key.size() || found->childCount() == 0) {
            tree->setCurrentItem(found);
            return;
        }
        level = found;
    }
}
