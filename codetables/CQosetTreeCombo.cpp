/*
 * Fills a tree combo from a code table's rows, or offers the rows in a list, limited where asked
 * to those an operator is granted. FillTreeCtrl gets and filters the rows; FillTreeCombo then
 * builds the nodes through InsertTreeBranch and finds the selection by the path text from
 * FormatCodeLines, so both must write a node's text alike. ChooseGrantedRecord filters in the same
 * way but hands its rows to ChooseRecord. The chosen record ends up in the object the methods are
 * called on.
 */
#include "codetables/CQoset.h"

#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/UnitHooks.h"

#include <QTreeWidget>

namespace {

// A negative column means the row's own name; a column past the row's values gives an empty name.
QString nameOf(const CQords& row, int nameColumn)
{
    if (nameColumn < 0)
        return row.GetName();
    return nameColumn < row.GetValueCount() ? row.GetValue(nameColumn).ToText() : QString();
}

} // namespace

// Walks one flat list recursively: all levels share index, so a row is consumed once. Rows must be
// sorted by code, ancestors ahead of descendants. With 01, 0102, 02 the call for prefix 01 takes
// 0102 as "02 name", stops at 02 and leaves it to the outer level.
int CQoset::InsertTreeBranch(const QList<CQords>& rows, QTreeWidget* tree, QTreeWidgetItem* parent, int& index,
                             const QString& prefix, int nameColumn) const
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
        // The row that ends a level is not consumed. An equal code ends it too, so a duplicate
        // becomes a sibling, not a child. An empty prefix never stops here, so the outermost call
        // reaches the last row.
        if (code.size() <= prefix.size() || !code.startsWith(prefix))
            break;
        const QString text = code.mid(prefix.size()) + u' ' + nameOf(row, nameColumn);
        auto* item = parent ? new QTreeWidgetItem(parent, QStringList(text)) : new QTreeWidgetItem(tree, QStringList(text));
        ++inserted;
        ++index;
        inserted += InsertTreeBranch(rows, tree, item, index, code, nameColumn);
    }
    return inserted;
}

// Builds the path down to this record, one line per node. For 0102 with an empty start and rows 01
// and 0102, the lines are the header, "01 name" and "02 name". A record without a code gives the
// header alone, or nothing when start is set.
QString CQoset::FormatCodeLines(const QString& start, const QList<CQords>& rows, const QString& header, int nameColumn)
{
    const QString code = GetCode();
    QString text = start.isEmpty() ? u' ' + header : QString();
    QString previous;
    const auto addLine = [&](const CQords& row) {
        const QString rowCode = row.GetCode();
        if (rowCode.isEmpty())
            return;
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
    addLine(*this);
    if (!start.isEmpty() && text.startsWith(u'\n'))
        text.remove(0, 1);
    return text;
}

QString CQoset::GetCodesFromCtrlText(const QString& text)
{
    return CodeOfPickerText(text);
}

int CQoset::FillTreeCombo(CTreeCombo* combo, QWidget* related, const QString& header, const QString& start,
                          QString* selected, const QList<CQords>& rows, int showMode, int nameColumn)
{
    if (!combo)
        return 0;
    QTreeWidget& tree = combo->Tree();
    tree.clear();
    QTreeWidgetItem* top = nullptr;
    if (start.isEmpty())
        top = new QTreeWidgetItem(&tree, QStringList(u' ' + header));
    int index = 0;
    InsertTreeBranch(rows, &tree, top, index, QString(), nameColumn);
    if (top)
        top->setExpanded(true);

    if (selected) {
        // A wanted code outside the offered branch falls back to the start code.
        if (selected->isEmpty() || !selected->startsWith(start))
            *selected = start;
        if (SelectByCode(*selected, rows, 0) == 0)
            InitSchema();
        // The code is read back from the path the combo really selected and the record is set from
        // it again, so that record, code and control agree.
        combo->SelectByText(FormatCodeLines(start, rows, header, nameColumn));
        *selected = GetCodesFromCtrlText(combo->SelectedPath());
        if (selected->isEmpty() || SelectByCode(*selected, rows, 0) == 0)
            InitSchema();
    }

    // Mode 1 shows the combo even without rows, though disabled; mode 2 shows it only with rows;
    // other values hide it.
    const bool shown = showMode == 1 || (showMode == 2 && !rows.isEmpty());
    combo->setEnabled(!rows.isEmpty());
    combo->setVisible(shown);
    if (related) {
        related->setEnabled(shown);
        related->setVisible(shown);
    }
    return shown ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Pickers filled from the table

#include "controls/dialogs/CheckListDlg.h"

// Returns -1 when reading or computing grants fails, before the combo is touched; otherwise
// whether it is shown. Given rows are copied, so filtering leaves the caller's list alone.
int CQoset::FillTreeCtrl(CQodbs* db, int nTab, const QString& unit, const QString& oprCode, CTreeCombo* combo,
                         QWidget* related, const QString& header, const QString& start, QString* selected,
                         const QList<CQords>* given, int showMode, int nameColumn)
{
    QList<CQords> rows;
    if (given) {
        rows = *given;
    } else if (FindByUnitCode(db, nTab, unit, start, 1, &rows) < 0) {
        return -1;
    }
    if (!oprCode.isEmpty() && SetClass().HasOperatorRights(nTab)) {
        // Rows whose grants cannot be computed are offered to nobody.
        CQoset counter = NewOfClass();
        if (counter.ComputeGrantsForOperator(db, nTab, oprCode, unit, start, 1, &rows) < 0)
            return -1;
        FilterGrantedRows(rows, oprCode);
    }
    return FillTreeCombo(combo, related, header, start, selected, rows, showMode, nameColumn);
}

int CQoset::ChooseRecord(const QList<CQords>& rows, const QString& current, const QString& caption,
                         const QString& prompt)
{
    if (rows.isEmpty()) {
        InitSchema();
        return SetClass().AllowsEmptyCode(0) ? 1 : 0;
    }
    // A single row is taken without asking.
    if (rows.size() == 1) {
        Copy(rows.first());
        return 1;
    }
    QStringList entries;
    int selection = 0;
    for (int i = 0; i < rows.size(); ++i) {
        entries << QStringLiteral("%1 %2").arg(rows.at(i).GetCode(), rows.at(i).GetName());
        if (!current.isEmpty() && rows.at(i).GetCode() == current)
            selection = i;
    }
    const int chosen = ShowCheckListDlg(prompt, caption.isEmpty() ? GetCaption(0) : caption, entries, selection);
    // Cancelling leaves the record as it was.
    if (chosen < 0 || chosen >= rows.size())
        return 0;
    Copy(rows.at(chosen));
    return 1;
}

int CQoset::ChooseGrantedRecord(CQodbs* db, int, const QString& unit, const QString& current, const QString& oprCode,
                                const QString& caption, const QString& prompt, int flags)
{
    QList<CQords> rows;
    if (FindByUnitCode(db, 0, unit, QString(), 1, &rows) < 0)
        return 0;
    // Counted before filtering: if 5 rows are read and 4 remain, the empty choice is not offered.
    const int all = int(rows.size());
    if (SetClass().HasOperatorRights(0)) {
        CQoset counter = NewOfClass();
        if (counter.ComputeGrantsForOperator(db, 0, oprCode, unit, QString(), 1, &rows) < 0)
            return 0;
        FilterGrantedRows(rows, oprCode);
    }
    // The empty choice stands for all records: only for an operator who holds every one.
    if ((flags & 1) && rows.size() == all)
        rows.prepend(NewOfClass());
    return ChooseRecord(rows, current, caption, prompt);
}
