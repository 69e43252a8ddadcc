#include "codetables/CQoset.h"

#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/UnitHooks.h"

#include <QTreeWidget>

namespace {

QString nameOf(const CQords& row, int nameColumn)
{
    if (nameColumn < 0)
        return row.GetName();
    return nameColumn < row.GetValueCount() ? row.GetValue(nameColumn).ToText() : QString();
}

} // namespace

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
        if (selected->isEmpty() || !selected->startsWith(start))
            *selected = start;
        if (SelectByCode(*selected, rows, 0) == 0)
            InitSchema();
        combo->SelectByText(FormatCodeLines(start, rows, header, nameColumn));
        *selected = GetCodesFromCtrlText(combo->SelectedPath());
        if (selected->isEmpty() || SelectByCode(*selected, rows, 0) == 0)
            InitSchema();
    }

    const bool shown = showMode == 1 || (showMode == 2 && !rows.isEmpty());
    combo->setEnabled(!rows.isEmpty());
    combo->setVisible(shown);
    if (related) {
        related->setEnabled(shown);
        related->setVisible(shown);
    }
    return shown ? 1 : 0;
}
