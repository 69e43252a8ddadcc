/*
 * Works out the captions of the code table list's context menu and runs its commands: paste,
 * public/private, renumbering, Excel import and duplicate removal. The handlers share one path:
 * check that the command is allowed, call StoreSelection, do the work, emit commandDone, then
 * Reload and RestoreSelection. m_record carries the position across the reload, so several
 * handlers copy it beforehand and put it back. In mode 1 the first column holds full codes, in
 * mode 0 of a tree only the part below the parent.
 */
#include "codetables/CQosetCommands.h"
#include "codetables/CQosetImportDlg.h"
#include "codetables/CQosetList.h"
#include "codetables/PeriodChecks.h"

#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <QKeyEvent>
#include <QMenu>

namespace {
int selectedCount(const QTreeWidget* list)
{
    int n = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        n += list->topLevelItem(i)->isSelected() ? 1 : 0;
    return n;
}

// First in row order, whatever order the rows were picked in; null when no row is selected.
QTreeWidgetItem* firstSelected(const QTreeWidget* list)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            return list->topLevelItem(i);
    return nullptr;
}
} // namespace

// Returns the direction of the switch, or 0 with a cleared text when there is nothing to switch. A
// caller that needs only the direction may pass null.
int CQosetList::GetPublicPrivateText(QString* text)
{
    if (text)
        text->clear();
    if (topLevelItemCount() == 0 || !CanChangePublicState(m_root, Db(), m_tab, CanWrite()))
        return 0;
    int level = 0;
    // In mode 1 exactly one selected row decides the direction; otherwise row 0 stands for the
    // whole level.
    if (m_mode == 1) {
        if (selectedCount(this) != 1)
            return 0;
        level = indexOfTopLevelItem(firstSelected(this));
    }
    const int direction = PublicPrivateDirection(GetListItemImage(this, level));
    if (text)
        *text = PublicPrivateText(m_root, m_tab, direction);
    return direction;
}

// An empty result means that renumbering is not offered: bit 1 of the code restrictions, a
// read-only list or an empty one rules it out.
QString CQosetList::GetRenumberText()
{
    if ((m_root.SetClass().GetCodeRestrictions(m_tab) & 1) || !CanWrite() || topLevelItemCount() == 0)
        return QString();
    QString text;
    if (!IsHierarchical()) {
        text = QStringLiteral("重排##code@");
    } else if (m_mode == 0) {
        text = QStringLiteral("重排本级##code@");
    } else if (m_mode == 1) {
        const int n = selectedCount(this);
        if (n == 0) {
            text = QStringLiteral("重排一级##code@");
        } else if (n == 1) {
            QTreeWidgetItem* item = firstSelected(this);
            QTreeWidgetItem* next = itemBelow(item);
            const QString code = item->text(0);
            // Sub-codes follow their parent row, so one look at the next row is enough: "01"
            // followed by "0101" has a lower level to renumber, "01" followed by "02" has none.
            if (next && next->text(0).startsWith(code) && next->text(0) != code)
                text = QStringLiteral("重排下一级##code@");
        }
    }
    return text.isEmpty() ? text : m_root.ReplaceTerms(text, m_tab);
}

void CQosetList::BuildContextMenu(QMenu* menu)
{
    QString publicPrivate;
    GetPublicPrivateText(&publicPrivate);
    AddCodeTableCommands(menu, publicPrivate, GetRenumberText(), IsHierarchical(), CanWrite());
    AddTemplateCommands(menu, !selectedItems().isEmpty() && AreCodeLengthsChangeable(m_root, m_tab),
                        m_root.SetClass().GetTemplateKind(Db(), m_tab) > 0);
    AddCodeCardCommands(menu, m_root, Db(), m_tab);
}

void CQosetList::InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb)
{
    if (!IsCmdAllowed(57637))
        return;
    const int selected = StoreSelection();
    // In mode 1 of a tree the rows go below the single selected row, else below the root. In mode
    // 0 the target keeps the parent of m_record, and a flat table has no parent.
    CQoset target(m_record);
    if (m_mode == 1 && IsHierarchical())
        target.SetParent(selected == 1 ? m_record.GetCode() : m_root.GetCode());
    else if (!IsHierarchical())
        target.SetParent(QString());
    const int pasted =
        RunPasteRecords(target, OwnerUnit(), lines, cut, sameDb != 0, Db(), m_tab, sourceDb ? sourceDb : Db());
    // Only a negative result is a failure; a paste of 0 rows still reloads the list.
    if (pasted < 0) {
        Db()->ShowLastError();
        return;
    }
    emit commandDone();
    Reload();
    // The record names the new codes.
    m_record.SetCode(target.GetCode());
    RestoreSelection();
}

void CQosetList::OnPublicPrivate()
{
    if (!IsCmdAllowed(43176) || !CheckYearOpen())
        return;
    const int n = selectedCount(this);
    QString message;
    if (m_mode == 1 && n != 1)
        message = (n > 1 ? QStringLiteral("只能") : QStringLiteral("需要")) + QStringLiteral("选择一个##rds@");
    else if (m_mode == 0 && topLevelItemCount() == 0)
        message = QStringLiteral("无##rds@");
    if (!message.isEmpty()) {
        QoShowMessage(m_root.ReplaceTerms(message, m_tab), QoMsgKind::Error);
        return;
    }
    StoreSelection();
    const CQoset copy(m_record);
    // In a level without one selected row the command works on the level of the first row.
    QString code = m_record.GetCode();
    // With parent "01" and a first row "02" this gives "0102". Row 0 exists, as an empty list was
    // turned away above.
    if (m_mode == 0 && n != 1)
        code = m_record.GetParent() + topLevelItem(0)->text(0);
    if (!RunPublicPrivate(m_root, Db(), m_tab, OwnerUnit(), code))
        return;
    m_record.Copy(copy);
    emit commandDone();
    Reload();
    RestoreSelection();
}

void CQosetList::OnRenumber()
{
    if (!IsCmdAllowed(43183) || !CheckYearOpen())
        return;
    const int n = StoreSelection();
    const CQoset copy(m_record);
    // The parent whose direct sub-codes are renumbered; it stays empty for a flat table.
    QString position;
    if (IsHierarchical())
        position = m_mode == 1 ? (n == 1 ? m_record.GetCode() : m_root.GetCode()) : m_record.GetParent();
    // The renumbering works on a copy, and a result of 0 or less leaves the list as it is.
    CQoset work(m_record);
    if (work.OnRenumberCodes(Db(), m_tab, OwnerUnit(), position) <= 0)
        return;
    m_record.Copy(copy);
    emit commandDone();
    Reload();
    RestoreSelection();
}

void CQosetList::OnImportFromExcel()
{
    if (!IsCmdAllowed(43177) || !CheckYearOpen())
        return;
    const int selected = StoreSelection();
    QString parent = m_record.GetParent();
    if (m_mode == 1 && IsHierarchical())
        parent = selected == 1 ? m_record.GetCode() : m_root.GetCode();
    else if (!IsHierarchical())
        parent.clear();
    if (!ImportCodeTableFromExcel(this, Db(), m_record, m_tab, OwnerUnit(), parent, 0))
        return;
    emit commandDone();
    Reload();
    RestoreSelection();
}

void CQosetList::OnRemoveDuplicates()
{
    if (!IsCmdAllowed(43222) || !CheckYearOpen())
        return;
    StoreSelection();
    const CQoset copy(m_record);
    CQoset work(m_record);
    // The removal asks before it changes anything and reports what it did.
    if (RunRemoveDuplicates(work, Db(), m_tab) <= 0)
        return;
    m_record.Copy(copy);
    emit commandDone();
    Reload();
    RestoreSelection();
}

void CQosetList::keyPressEvent(QKeyEvent* e)
{
    // Other modifiers, such as the keypad flag, are masked out, while Shift is kept so that
    // Ctrl+Alt+Shift+R does not match.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (e->key() == Qt::Key_R && mods == (Qt::ControlModifier | Qt::AltModifier)) {
        if (IsCmdEnabled(43222))
            RunCommand(43222);
        // The key is used up even when the command is disabled, so the base class does not see it.
        return;
    }
    CQoListCtrl::keyPressEvent(e);
}
