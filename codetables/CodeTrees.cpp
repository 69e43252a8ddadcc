/*
 * Shows coded rows as a tree in a combo and lets the operator choose one record from a list.
 * FillCodeTree gets the rows, drops those not granted to the operator and passes the rest to
 * FillCodeTreeCombo, which builds the items and restores the selection. The tree is derived from
 * code prefixes, so rows must come in code order with a parent before its children. Item texts
 * built by InsertCodeTreeBranch and path lines built by formatCodeLines have to agree, because the
 * selection is made by text.
 */
#include "codetables/CodeTrees.h"

#include "codetables/CQoset.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/dialogs/CheckListDlg.h"
#include "controls/lists/UnitHooks.h"

#include <QTreeWidget>

namespace {

// A negative column means the record's own name; a column beyond the row's values gives an empty
// text.
QString nameOf(const CQords& row, int nameColumn)
{
    if (nameColumn < 0)
        return row.GetName();
    return nameColumn < row.GetValueCount() ? row.GetValue(nameColumn).ToText() : QString();
}

// The record's path in such a tree: " header" without a starting code, then one line
// "segment name" per row above the record and the record itself.
QString formatCodeLines(const CQords& record, const QString& start, const QList<CQords>& rows,
                        const QString& header, int nameColumn)
{
    const QString code = record.GetCode();
    QString text = start.isEmpty() ? u' ' + header : QString();
    QString previous;
    const auto addLine = [&](const CQords& row) {
        const QString rowCode = row.GetCode();
        if (rowCode.isEmpty())
            return;
        // Each line shows only what its code adds to the one above: 01 and 0102 give the segments
        // "01" and "02", the same cut InsertCodeTreeBranch makes.
        const QString segment = rowCode.startsWith(previous) ? rowCode.mid(previous.size()) : rowCode;
        text += u'\n' + segment + u' ' + nameOf(row, nameColumn);
        previous = rowCode;
    };
    // Only the rows a tree shows above the record: those at or under the starting code.
    for (const CQords& row : rows) {
        const QString rowCode = row.GetCode();
        if (rowCode != code && code.startsWith(rowCode) && rowCode.startsWith(start))
            addLine(row);
    }
    addLine(record);
    // Without a header the first added line brings a leading line break, which would count as an
    // empty level of the path.
    if (!start.isEmpty() && text.startsWith(u'\n'))
        text.remove(0, 1);
    return text;
}

} // namespace

// All recursion levels share index, and each stops at the first row outside its prefix, leaving
// that row to the level above. For 01, 0102, 0103, 02 the call for 01 takes 0102 and 0103 and
// stops at 02, which the top level then adds; the result is 4.
int InsertCodeTreeBranch(const QList<CQords>& rows, QTreeWidget* tree, QTreeWidgetItem* parent, int& index,
                         const QString& prefix, int nameColumn)
{
    int inserted = 0;
    while (index < rows.size()) {
        const CQords& row = rows.at(index);
        const QString code = row.GetCode();
        if (code.isEmpty()) {
            // The data file itself is the header item, never a row of the tree.
            ++index;
            continue;
        }
        // A code equal to the prefix is no child of it, so a repeated code becomes a sibling
        // instead of nesting under itself.
        if (code.size() <= prefix.size() || !code.startsWith(prefix))
            break;
        const QString text = code.mid(prefix.size()) + u' ' + nameOf(row, nameColumn);
        auto* item = parent ? new QTreeWidgetItem(parent, QStringList(text)) : new QTreeWidgetItem(tree, QStringList(text));
        ++inserted;
        ++index;
        inserted += InsertCodeTreeBranch(rows, tree, item, index, code, nameColumn);
    }
    return inserted;
}

int FillCodeTreeCombo(CQoset& record, CTreeCombo* combo, QWidget* related, const QString& header,
                      const QString& start, QString* selected, const QList<CQords>& rows, int showMode,
                      int nameColumn)
{
    if (!combo)
        return 0;
    QTreeWidget& tree = combo->Tree();
    tree.clear();
    QTreeWidgetItem* top = nullptr;
    // With a starting code there is no header item, and the rows hang directly in the tree, the
    // topmost showing its full code.
    if (start.isEmpty())
        top = new QTreeWidgetItem(&tree, QStringList(u' ' + header));
    int index = 0;
    InsertCodeTreeBranch(rows, &tree, top, index, QString(), nameColumn);
    if (top)
        top->setExpanded(true);

    if (selected) {
        // A selection outside the starting code cannot be in this tree, so it falls back to the
        // starting code.
        if (selected->isEmpty() || !selected->startsWith(start))
            *selected = start;
        // A reset record has no code, so its path is just the header, or empty under a starting
        // code.
        if (record.SelectByCode(*selected, rows, 0) == 0)
            record.InitSchema();
        combo->SelectByText(formatCodeLines(record, start, rows, header, nameColumn));
        *selected = CodeOfPickerText(combo->SelectedPath());
        // The selected code was read back from what the combo really shows, so the record is
        // fetched again to match it, or reset if nothing fits.
        if (selected->isEmpty() || record.SelectByCode(*selected, rows, 0) == 0)
            record.InitSchema();
    }

    // Mode 1 shows the combo even without rows, though disabled; mode 2 shows it only with rows;
    // other modes hide it. The related widget is enabled whenever it is shown.
    const bool shown = showMode == 1 || (showMode == 2 && !rows.isEmpty());
    combo->setEnabled(!rows.isEmpty());
    combo->setVisible(shown);
    if (related) {
        related->setEnabled(shown);
        related->setVisible(shown);
    }
    return shown ? 1 : 0;
}

int FillCodeTree(CQoset& record, CQodbs* db, int nTab, const QString& unit, const QString& oprCode,
                 CTreeCombo* combo, QWidget* related, const QString& header, const QString& start,
                 QString* selected, const QList<CQords>* given, int showMode, int nameColumn)
{
    QList<CQords> rows;
    if (given) {
        rows = *given;
    } else if (record.FindByUnitCode(db, nTab, unit, start, 1, &rows) < 0) {
        return -1;
    }
    // The grant filter also applies to rows handed in by the caller; an empty operator code skips
    // it.
    if (!oprCode.isEmpty() && record.KeepGrantedRows(db, nTab, oprCode, unit, start, rows) < 0)
        return -1;
    return FillCodeTreeCombo(record, combo, related, header, start, selected, rows, showMode, nameColumn);
}

int ChooseCodeRecord(CQoset& record, const QList<CQords>& rows, const QString& current, const QString& caption,
                     const QString& prompt)
{
    // With nothing to choose from, the reset record counts as a choice only if the table allows an
    // empty code.
    if (rows.isEmpty()) {
        record.InitSchema();
        return record.SetClass().AllowsEmptyCode(0) ? 1 : 0;
    }
    if (rows.size() == 1) {
        record.Copy(rows.first());
        return 1;
    }
    QStringList entries;
    int selection = 0;
    for (int i = 0; i < rows.size(); ++i) {
        entries << QStringLiteral("%1 %2").arg(rows.at(i).GetCode(), rows.at(i).GetName());
        if (!current.isEmpty() && rows.at(i).GetCode() == current)
            selection = i;
    }
    const int chosen =
        ShowCheckListDlg(prompt, caption.isEmpty() ? record.GetCaption(0) : caption, entries, selection);
    // Cancelling leaves the record as it was.
    if (chosen < 0 || chosen >= rows.size())
        return 0;
    record.Copy(rows.at(chosen));
    return 1;
}

int ChooseGrantedCodeRecord(CQoset& record, CQodbs* db, const QString& unit, const QString& current,
                            const QString& oprCode, const QString& caption, const QString& prompt, int flags)
{
    QList<CQords> rows;
    if (record.FindByUnitCode(db, 0, unit, QString(), 1, &rows) < 0)
        return 0;
    // Counted before the grant filter so the two sizes can be compared: with 5 rows and all 5
    // kept, the empty record is put in front as a sixth entry, while with 4 kept it is not
    // offered.
    const int all = int(rows.size());
    if (record.KeepGrantedRows(db, 0, oprCode, unit, QString(), rows) < 0)
        return 0;
    // The empty choice stands for all records: only for an operator who holds every one.
    if ((flags & 1) && rows.size() == all)
        rows.prepend(record.NewOfClass());
    return ChooseCodeRecord(record, rows, current, caption, prompt);
}
