/*
 * Brings edited cell text into the indicator document and checks each code against the code table
 * of its group. A shown column is first turned into its template identifier, and that identifier
 * decides whether the cell is treated as an account, an auxiliary code or an amount. A check
 * leaves its outcome in the document, as a flag character for the cell and a name in the row's
 * name cell. Choices from the lists and the picker end in one form: a group letter plus code in
 * account cells, the bare code in the others.
 */
#include "budget/YsZbView.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CQoPrj.h"
#include "budget/YsZbDoc.h"
#include "budget/YsZbFrm.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/TextPieces.h"
#include "views/FormAreas.h"
#include "views/PageLayout.h"
#include "views/ViewDialogs.h"
#include "views/ViewListBox.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Identifiers of template columns, not positions on the screen; ColumnId translates between the
// two.
constexpr int kAccountColumn = 4;
constexpr int kSourceAccountColumn = 6;
constexpr int kAmountColumn = 20;

// Item codes start at identifier 40 and source codes at 60, each plus the group index. That is why
// id % 20 gives the group back: 43 and 63 both belong to group 3. It holds only while there are no
// more than 20 groups.
bool isItemCodeColumn(int id)
{
    return id >= 40 && id < 40 + kQoAuxGroups;
}

bool isSourceCodeColumn(int id)
{
    return id >= 60 && id < 60 + kQoAuxGroups;
}

bool isAccountColumn(int id)
{
    return id == kAccountColumn || id == kSourceAccountColumn;
}

// The group of a group letter "A" to "O"; -1 for any other character.
int groupOfLetter(const QString& text)
{
    if (text.isEmpty())
        return -1;
    // "C0101" gives 2. A digit comes out negative and a lowercase letter beyond the last group, so
    // both give -1.
    const int g = text.at(0).unicode() - u'A';
    return g >= 0 && g < kQoAuxGroups ? g : -1;
}

} // namespace

CYsZbView::CYsZbView(CYsZbDoc* doc, QWidget* parent) : CForthView(doc, parent)
{
    setObjectName(QStringLiteral("CYsZbView"));
}

CYsZbDoc* CYsZbView::ZbDoc() const
{
    return qobject_cast<CYsZbDoc*>(Document());
}

void CYsZbView::OnInitialUpdate()
{
    // The frame splits itself once its grid is there: the form above, the grid below.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CYsZbFrm*>(w)) {
            // Has to come before the base update: LoadLayout finds the form through the document
            // and skips the header when no form is there yet.
            frame->OnCreateClient(this);
            break;
        }
    }
    CQoFormView::OnInitialUpdate();
}

void CYsZbView::LoadLayout()
{
    CYsZbDoc* doc = ZbDoc();
    if (doc) {
        // The flag is refreshed and the edit mode set before the base class lays the grid out, so
        // the layout starts from the document's present state.
        doc->SetReadOnlyFlag(doc->IsReadOnly());
        SetEditMode(doc->ReadOnlyFlag() == 0);
    }
    CForthView::LoadLayout();
    if (doc) {
        if (auto* form = qobject_cast<CYsZbFormView*>(doc->FindView("CYsZbFormView")))
            form->ShowHeader();
    }
}

int CYsZbView::ColumnId(int column) const
{
    CYsZbDoc* doc = ZbDoc();
    if (!doc || column < 0 || column >= doc->ShownCount())
        return -1;
    // The column map leads from the shown position to an index in the template. A position without
    // an entry, or an index beyond the template, gives -1, which matches none of the column tests.
    const int index = doc->ColumnMap().value(column, -1);
    return index >= 0 && index < doc->Template().columns.size() ? doc->Template().columns.at(index).Identifier() : -1;
}

int CYsZbView::requiredGroupKind() const
{
    CYsZbDoc* doc = ZbDoc();
    // An item code such as 101 needs kind 4. Without a document the answer is 5.
    return doc && doc->item.GetCode().startsWith(u'1') ? 4 : 5;
}

int CYsZbView::accountGroupOf(const QString& text) const
{
    CYsZbDoc* doc = ZbDoc();
    const int g = groupOfLetter(text);
    // A valid letter is not enough: "C" gives 2 only when group 2 is also of the required kind.
    return doc && g >= 0 && doc->GroupKind(g) == requiredGroupKind() ? g : -1;
}

void CYsZbView::Beep()
{
    QApplication::beep();
}

void CYsZbView::keyPressEvent(QKeyEvent* event)
{
    // Other modifier flags, such as the keypad's, are masked out so that they do not defeat the
    // comparisons below.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool inBody = IsEditMode() && RowCount(false) >= 1 && NormalizeAreaName(m_cursorArea) == kText;
    if (inBody && mods == Qt::NoModifier && event->key() == Qt::Key_Tab) {
        MoveRight(Qt::Key_Return);
        event->accept();
        return;
    }
    if (inBody && mods == Qt::ControlModifier && event->key() == Qt::Key_A) {
        QString text, type;
        int length = 0, extra = 0;
        GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, text, type, length, extra, 0);
        // Anchor and caret lie in the same cell, at 0 and at the length of the text, which makes
        // the whole text the selection.
        m_anchorRow = m_cursorRow;
        m_anchorColumn = m_cursorColumn;
        m_anchorArea = m_cursorArea;
        m_anchorCaret = 0;
        m_caretPos = int(text.size());
        viewport()->update();
        event->accept();
        return;
    }
    CForthView::keyPressEvent(event);
}

void CYsZbView::CommitCellText(int row, int column, const QString& area, const QString& text)
{
    CYsZbDoc* doc = ZbDoc();
    if (!doc || NormalizeAreaName(area) != kText)
        return;
    // Stored first, because the check that follows writes its flag and the name into the same
    // document row.
    doc->SetCellText(row, column, kText, text);
    OnCellEdited(text, row, column, kText);
}

void CYsZbView::OnCellEdited(const QString& text, int row, int column, const QString& area)
{
    if (NormalizeAreaName(area) != kText)
        return;
    const int id = ColumnId(column);
    if (isAccountColumn(id))
        OnAccountCellEdited(id == kSourceAccountColumn, text, row, column);
    else if (id == kAmountColumn)
        RedrawTotals();
    else if (isItemCodeColumn(id) || isSourceCodeColumn(id))
        OnAuxiliaryCellEdited(id % 20, id >= 60, text, row, column);
    viewport()->update();
}

void CYsZbView::OnAccountCellEdited(bool source, const QString& text, int row, int column)
{
    CYsZbDoc* doc = ZbDoc();
    if (!doc || row < 0 || row >= doc->RowFlags().size())
        return;
    // One character per column: '0' is unmarked, '1' marks a cell whose text fails its check.
    QString& flags = doc->RowFlags()[row];
    const auto mark = [&](QChar flag) {
        if (column >= 0 && column < flags.size())
            flags[column] = flag;
    };
    mark(u'0');
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    // Marked until shown to be right. Text without a fitting group letter keeps this mark; for
    // "C0101" the check of code 0101 in group 2 writes the final flag.
    mark(u'1');
    const int g = accountGroupOf(code);
    if (g >= 0)
        OnAuxiliaryCellEdited(g, source, code.mid(1), row, column);
}

void CYsZbView::OnAuxiliaryCellEdited(int group, bool source, const QString& code, int row, int column)
{
    CYsZbDoc* doc = ZbDoc();
    if (!doc || row < 0 || row >= doc->Rows().size() || row >= doc->RowFlags().size())
        return;
    QStringList& cells = doc->Rows()[row];
    // The old name goes before anything is looked up, so it cannot remain beside a code it does
    // not belong to when the lookup fails or finds nothing.
    const int nameIndex = doc->NameCell(group, source);
    if (nameIndex >= 0 && nameIndex < cells.size())
        cells[nameIndex].clear();
    QString& flags = doc->RowFlags()[row];
    const auto mark = [&](QChar flag) {
        if (column >= 0 && column < flags.size())
            flags[column] = flag;
    };
    mark(u'0');
    const QString trimmed = code.trimmed();
    int checked = 0;
    CQoPrj subject;
    if (!trimmed.isEmpty()) {
        CQoShowErrors quiet(doc->Db(), false);
        checked = subject.CheckCode(doc->Db(), QoAccountSubjects + group, doc->header.GetUnit(), trimmed);
        // A failed query says nothing about the code, so the cell stays unmarked and unnamed, and
        // no sound is given.
        if (checked < 0)
            return;
    }
    if (!trimmed.isEmpty() && checked != 1)
        Beep();
    // Only a result of 1 passes. A larger one still yields a name below, but the cell is marked; 0
    // gives a mark and no name, and an empty code gives neither.
    mark(checked == 1 || trimmed.isEmpty() ? u'0' : u'1');
    if (checked > 0 && nameIndex >= 0 && nameIndex < cells.size())
        cells[nameIndex] = subject.GetName().trimmed();
}

bool CYsZbView::mayChange(int row, int column)
{
    CYsZbDoc* doc = ZbDoc();
    return doc && !doc->ReadOnlyFlag() && IsCellEditable(row, column, kText);
}

// Returns 1 when the list box has been filled for the caller to show and 0 when there is nothing
// to list. The picker of mode 0 also ends in 0, because its choice has already been written here.
int CYsZbView::GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area)
{
    result = 0;
    CYsZbDoc* doc = ZbDoc();
    if (!doc || NormalizeAreaName(area) != kText || row < 0 || row >= doc->Rows().size())
        return 0;
    const int id = ColumnId(column);
    if (!isAccountColumn(id) && !isItemCodeColumn(id) && !isSourceCodeColumn(id))
        return 0;
    const bool changeable = mayChange(row, column);
    const QString cell = doc->Rows().at(row).value(column).trimmed();
    int g = -1;
    QString code;
    if (isAccountColumn(id)) {
        g = accountGroupOf(cell);
        // Without a usable letter it is not known which code table to search, so the groups are
        // offered first, in mode 0 as well as in mode 1.
        if (g < 0) {
            if (!changeable || mode == 2)
                return 0;
            CViewListBox* list = ValueListBox();
            list->clear();
            for (int k = 0; k < kQoAuxGroups && k < doc->groups.size(); ++k) {
                const CQoPrj group(doc->groups.at(k));
                // A group of the other kind must not be offered, as accountGroupOf would refuse
                // its letter after the choice.
                if (group.GetCode().trimmed().isEmpty() || doc->GroupKind(k) != requiredGroupKind())
                    continue;
                list->addItem(QStringLiteral("%1 %2").arg(QChar(char16_t(u'A' + k)), group.GetName().trimmed()));
            }
            size = QSize(300, 200);
            return 1;
        }
        code = cell.mid(1);
    } else {
        g = id % 20;
        code = cell;
    }
    CQodbs* db = doc->Db();
    const QString unit = doc->header.GetUnit();
    if (mode == 0) {
        // The picker opens on a cell that cannot be changed too, but what is chosen there is
        // dropped.
        CCwPrjDlg dlg(db, changeable ? 1 : 0, QoAccountSubjects + g, this, code);
        dlg.SetUnitCode(unit);
        if (QoRunDialog(&dlg) != QDialog::Accepted || !changeable)
            return 0;
        QString chosen = dlg.Record().GetCode().trimmed();
        // The picker returns the code within its own table, so the letter is put back: 0101 from
        // group 2 becomes "C0101".
        if (isAccountColumn(id))
            chosen = QChar(char16_t(u'A' + g)) + chosen;
        // Choosing the same code again leaves the document unmodified. A new one is set in the
        // grid, then stored and checked through CommitCellText.
        if (chosen != cell) {
            SetCellText(row, column, kText, chosen);
            CommitCellText(row, column, kText, chosen);
            SetCurrentCell(row, column, int(chosen.size()), kText);
            MarkModified();
            viewport()->update();
        }
        return 0;
    }
    if (mode != 1 || !changeable)
        return 0;
    {
        CQoPrj probe;
        CQoShowErrors quiet(db, false);
        // A code that already passes its check needs no list of matches.
        if (probe.CheckCode(db, QoAccountSubjects + g, unit, code) == 1)
            return 0;
    }
    QList<CQords> found;
    CQoPrj finder;
    finder.Search(db, QoAccountSubjects + g, unit, code, found);
    CViewListBox* list = ValueListBox();
    list->clear();
    for (const CQords& record : std::as_const(found))
        list->addItem(QStringLiteral("%1 %2").arg(record.GetCode().trimmed(), record.GetName().trimmed()));
    size = QSize(300, 200);
    return 1;
}

int CYsZbView::NormalizeInput(QString& text)
{
    CYsZbDoc* doc = ZbDoc();
    const int id = NormalizeAreaName(m_cursorArea) == kText ? ColumnId(m_cursorColumn) : -1;
    if (!doc || (!isAccountColumn(id) && !isItemCodeColumn(id) && !isSourceCodeColumn(id)))
        return CForthView::NormalizeInput(text);
    if (!isAccountColumn(id)) {
        // A list line is "code name": the cell takes the code alone.
        CForthView::NormalizeInput(text);
        text = GetFirstWord(text);
        return 1;
    }
    const QString word = GetFirstWord(text);
    // A lone capital replaces the whole cell, as when a line of the group list is taken: "C name"
    // becomes "C". Whether the group fits is decided later, in OnAccountCellEdited.
    if (word.size() == 1 && word.at(0) >= u'A' && word.at(0) <= u'Z') {
        text = word;
        return 1;
    }
    bool digits = true;
    for (const QChar c : word)
        digits = digits && c >= u'0' && c <= u'9';
    // Typing 0203 in a cell that holds "C0101" gives "C0203". An empty cell has no letter to lend,
    // so the digits stand alone and the account check marks them.
    if (digits) {
        // The number of a code keeps the cell's group letter.
        text = doc->Rows().value(m_cursorRow).value(m_cursorColumn).left(1) + word;
        return 1;
    }
    text = word;
    return CForthView::NormalizeInput(text);
}

int CYsZbView::LookupCellValue()
{
    // Names the CQoFormView version directly and so passes over the CForthView level.
    return CQoFormView::LookupCellValue();
}

bool CYsZbView::IsCmdAvailable(int commandId)
{
    // Whether the cell may be changed is not asked here, since GetValueList settles that itself.
    if (commandId == CmdPickCode)
        return NormalizeAreaName(m_cursorArea) == kText;
    return CForthView::IsCmdAvailable(commandId);
}

bool CYsZbView::RunCommand(int commandId)
{
    if (commandId == CmdPickCode) {
        SelectCellValue();
        return true;
    }
    return CForthView::RunCommand(commandId);
}
