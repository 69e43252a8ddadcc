/*
 * Edits the current cell in place with widgets laid over it. StartCellEdit picks one by the
 * column's kind, loads it with the cell text and places it; EndCellEdit or a change handler writes
 * the value back, and AfterEditorChange then brings the rest of the grid up to date. The widgets
 * are shared between cells, and m_row and m_col tell which cell they stand for, so a value must be
 * stored before these move or the editor is hidden.
 */
#include "controls/grid/MSFlexGrid.h"

#include "controls/grid/GridEditors.h"
#include "foundation/util/NumberText.h"

#include <QApplication>
#include <QKeyEvent>

QWidget* CMSFlexGrid::GetCellEditor(int row, int col)
{
    switch (GetColumnDesc(row, col).editorKind) {
    case 1:
        return m_combo;
    case 3:
        return m_check;
    case 4:
        return m_codePicker;
    case 5:
        return m_combo2;
    default:
        return m_edit;
    }
}

void CMSFlexGrid::HideCellEditors()
{
    // A hidden editor that had the focus passes it along the tab chain, which the table takes
    // as a Tab and moves the current cell by itself; the grid keeps the focus instead.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != this && isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    for (QWidget* w : {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_combo), static_cast<QWidget*>(m_editBtn),
                       static_cast<QWidget*>(m_check), static_cast<QWidget*>(m_codePicker),
                       static_cast<QWidget*>(m_codeBtn), static_cast<QWidget*>(m_combo2),
                       static_cast<QWidget*>(m_combo2Btn)})
        w->hide();
}

QWidget* CMSFlexGrid::VisibleEditor() const
{
    // The side buttons are left out, as they only accompany an editor. isVisibleTo gives the right
    // answer even while the grid itself is hidden.
    for (QWidget* w : {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_combo), static_cast<QWidget*>(m_check),
                       static_cast<QWidget*>(m_codePicker), static_cast<QWidget*>(m_combo2)})
        if (w->isVisibleTo(viewport()))
            return w;
    return nullptr;
}

void CMSFlexGrid::StartCellEdit()
{
    // Hiding comes before the checks, so a fixed or locked cell ends up with no editor. Nothing is
    // stored here: text still in the old editor is lost unless EndCellEdit ran first.
    HideCellEditors();
    const int r = m_row, c = m_col;
    if (!m_editorsCreated || r >= Rows() || c >= Cols() || r < m_fixedRows || c < m_fixedCols)
        return;
    if (IsCellLocked(r, c))
        return;
    QWidget* editor = GetCellEditor(r, c);
    const CQoGridCol d = GetColumnDesc(r, c);
    const QString text = GetCellValue(r, c);
    const QRect cell = visualRect(m_model->index(r, c));
    int x = cell.x(), y = cell.y(), w = cell.width(), h = cell.height();
    const bool withButton = d.editorKind == 2 || d.editorKind == 4 || d.editorKind == 5;
    if (editor == m_edit) {
        if (d.editorKind == 2)
            w -= 20;
        // Codes 3 to 5 centre and 6 to 8 align right. Code 9 goes by content: a number stands
        // right, other text and an empty cell stay left.
        const int a = CellAlignment();
        Qt::Alignment align = Qt::AlignLeft;
        if (a >= 3 && a <= 5)
            align = Qt::AlignHCenter;
        else if (a >= 6 && a <= 8)
            align = Qt::AlignRight;
        else if (a == 9 && IsNumberText(text, -1, -1) && !text.isEmpty())
            align = Qt::AlignRight;
        m_edit->setAlignment(align | Qt::AlignVCenter);
        m_edit->SetInputFormat(d.inputFormat, d.maxLength, d.maxDecimals);
        m_edit->setText(text);
    } else if (editor == m_check) {
        m_check->setChecked(text == QString(QChar(0x221A)));
    } else {
        auto* combo = static_cast<QComboBox*>(editor);
        if (withButton)
            w -= 20;
        if (!combo->isEditable()) {
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
                    combo->setCurrentIndex(i);
                    break;
                }
        } else {
            combo->setEditText(text);
        }
    }
    // In a column 15 wide with a button, w is -5: the editor gets width 0, while the button at x +
    // w still ends at the cell's right edge.
    editor->setGeometry(x, y, qMax(0, w), h);
    if (editor == m_edit) {
        m_edit->selectAll();
        if (d.editorKind == 2) {
            m_editBtn->setGeometry(x + w, y, 20, h);
            m_editBtn->show();
        }
    } else if (editor != m_check && withButton) {
        QWidget* btn = d.editorKind == 4 ? static_cast<QWidget*>(m_codeBtn) : static_cast<QWidget*>(m_combo2Btn);
        btn->setGeometry(x + w, y, 20, h);
        btn->show();
    }
    editor->show();
    editor->raise();
    viewport()->update();
    editor->setFocus();
}

void CMSFlexGrid::AfterEditorChange(int row, int col)
{
    OnCellChanged(row, col);
    AppendBlankRowIfNeeded();
    UpdateTotalRow();
}

void CMSFlexGrid::EndCellEdit()
{
    const int r = m_row, c = m_col;
    QWidget* e = GetCellEditor(r, c);
    // A hidden editor may hold the text of an earlier cell, so only a visible one is stored. It
    // stays open afterwards; closing it is left to the caller.
    if (!e->isVisibleTo(viewport()))
        return;
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(e))
        text = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(e))
        text = combo->currentText();
    const CQoGridCol d = GetColumnDesc(r, c);
    // Numeric columns store the formatted number, not the typed text. Without thousands separators
    // in the column the commas go, so 1,234.50 becomes 1234.50.
    if (d.IsNumeric()) {
        text = FormatNumberPrefixed(0, d.minDecimals, d.maxDecimals, false, QString(), StrToDouble(text));
        if (!d.thousands)
            text.remove(QLatin1Char(','));
    }
    SetTextMatrix(r, c, text);
    AfterEditorChange(r, c);
}

void CMSFlexGrid::OnEditorComboChanged()
{
    const int kind = GetColumnDesc(m_row, m_col).editorKind;
    QComboBox* combo = kind == 5 ? m_combo2 : m_combo;
    SetTextMatrix(m_row, m_col, combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : QString());
    AfterEditorChange(m_row, m_col);
}

void CMSFlexGrid::OnCodePicked()
{
    SetTextMatrix(m_row, m_col, m_codePicker->currentText());
    AfterEditorChange(m_row, m_col);
}

// Copies the state the check box already has into the cell, with the same mark StartCellEdit tests
// for; it flips nothing itself.
void CMSFlexGrid::ToggleCheck()
{
    if (GetColumnDesc(m_row, m_col).editorKind != 3)
        return;
    SetTextMatrix(m_row, m_col, m_check->isChecked() ? QString(QChar(0x221A)) : QString());
    AfterEditorChange(m_row, m_col);
}

bool CMSFlexGrid::HandleEditorKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (GetSelectionRect() || IsCellLocked(m_row, m_col))
        return false;
    QWidget* editor = GetCellEditor(m_row, m_col);
    if (!editor->isVisibleTo(viewport()))
        return false;
    QLineEdit* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) {
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo || !combo->isEditable())
            return false;
        edit = combo->lineEdit();
    }
    if (!edit)
        return false;
    int s = edit->cursorPosition(), e = s;
    if (edit->hasSelectedText()) {
        s = edit->selectionStart();
        e = s + int(edit->selectedText().size());
    }
    const int len = int(edit->text().size());
    // With the whole text selected, as StartCellEdit leaves a line edit, or with no text, the key
    // is left to the caller: for "1234", s is 0 and e is 4, so 4 >= 4. F2 gets through to collapse
    // the selection.
    if (key != Qt::Key_F2 && qAbs(s - e) >= len)
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    const int a = m_caretAnchor;
    int ns = s, ne = e;
    switch (key) {
    case Qt::Key_Shift:
        // The anchor is the fixed end of a Shift selection. It is taken only while nothing is
        // selected, so pressing Shift again keeps the old one.
        if (s == e)
            m_caretAnchor = s;
        return false;
    case Qt::Key_End:
        if (!shift)
            ns = ne = len;
        else if (e <= a) {
            ns = e;
            ne = len;
        } else {
            ne = len;
        }
        break;
    case Qt::Key_Home:
        if (!shift)
            ns = ne = 0;
        else if (e <= a) {
            ns = 0;
        } else {
            // With the anchor at 2 and 2 to 4 selected, ns stays 2 and ne becomes 0, so the
            // selection flips to 0 to 2.
            ne = 0;
        }
        break;
    case Qt::Key_Left:
        if (!shift) {
            if (s == 0)
                return false;
            ns = ne = e - 1;
        } else if (e > a) {
            ne = e - 1;
        } else {
            ns = qMax(s - 1, 0);
        }
        break;
    case Qt::Key_Right:
        if (!shift) {
            if (e >= len)
                return false;
            ns = ne = e + 1;
        } else if (e > a) {
            ne = e + 1;
        } else {
            // From a bare caret at anchor 2 this gives ns 3 and ne 2, selecting one character; the
            // next press finds e at 3, past the anchor, and extends that end to 4.
            ns = s + 1;
        }
        break;
    case Qt::Key_F2:
        ns = ne = s;
        break;
    default:
        return false;
    }
    ns = qBound(0, ns, len);
    ne = qBound(0, ne, len);
    // The selection runs from ns to ne, the caret standing at ne.
    edit->setCursorPosition(ns);
    // setCursorPosition drops the old selection, so marking must follow it. A negative count marks
    // backwards.
    if (ns != ne)
        edit->cursorForward(true, ne - ns);
    return true;
}
