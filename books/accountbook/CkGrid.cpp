/*
 * Shows the auxiliary groups that apply to an account as rows and keeps the owner's item records
 * in step with the codes entered there. The owner hands over pointers, SetupColumns puts the
 * grid's own defaults where none came, and FillRows builds the rows from them. A row finds its
 * record by the letter that begins its first cell, so row and group numbers may differ. Typed and
 * picked codes both end in OnCellChanged.
 */
#include "books/accountbook/CkGrid.h"

#include "accounts/CCwPrjDlg.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/GridEditors.h"

#include <QDialog>

CCkGrid::CCkGrid(QWidget* parent)
    : CMSFlexGrid(parent)
{
    SetCtrlId(this, 1016);
    // The widths belong to the dialog's layout, not to what the operator dragged last time.
    SetKeepWidths(false);
    CreateGrid();
}

void CCkGrid::SetWidths(int group, int code, int name)
{
    m_widths[0] = group;
    m_widths[1] = code;
    m_widths[2] = name;
}

int CCkGrid::GroupOfRow(int row) const
{
    const QString text = TextMatrix(row, 0);
    // "A" gives 0 and "O" gives 14, which covers the 15 item records.
    if (text.isEmpty() || text.at(0) < u'A' || text.at(0) > u'O')
        return -1;
    return text.at(0).unicode() - u'A';
}

int CCkGrid::RowOfGroup(int group) const
{
    for (int r = FixedRows(); r < Rows(); ++r) {
        if (GroupOfRow(r) == group)
            return r;
    }
    return -1;
}

QList<int> CCkGrid::RowGroups() const
{
    QList<int> out;
    for (int r = FixedRows(); r < Rows(); ++r) {
        if (const int g = GroupOfRow(r); g >= 0)
            out << g;
    }
    return out;
}

CCwPrj* CCkGrid::Item(int group) const
{
    if (!m_items || group < 0 || group >= m_items->size())
        return nullptr;
    // This points into the owner's list, so writing through it changes the owner's record; it
    // holds only until the list is resized or replaced.
    return &(*m_items)[group];
}

void CCkGrid::SetupColumns()
{
    if (!m_main)
        m_main = &m_defaultMain;
    if (!m_groupsFlag)
        m_groupsFlag = &m_defaultFlag;
    if (!m_groups) {
        if (m_db)
            LoadAuxiliaryGroupList(m_db, QoAccountLedger, m_defaultGroups, 0);
        m_groups = &m_defaultGroups;
    }
    if (!m_items)
        m_items = &m_defaultItems;
    CMSFlexGrid::SetupColumns();
}

CQoGridCol CCkGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    d.alignment = 1;
    d.width = m_widths[qBound(0, col, 2)];
    switch (col) {
    case 0:
        d.caption = QStringLiteral("组名");
        break;
    case 1:
        d.caption = QStringLiteral("代码");
        d.locked = 0;
        d.editorKind = 2;
        break;
    default:
        d.caption = QStringLiteral("科目名称");
        break;
    }
    return d;
}

void CCkGrid::FillRows()
{
    for (int c = 0; c < 3; ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    if (!m_main || !m_groups || !m_items)
        return;
    // An account that carries groups gets rows for just those; otherwise the flag admits all
    // groups in use or none. Carrying groups 0 and 3 gives the rows A and D, whatever the flag.
    const bool carries = m_main->CountAuxiliaryGroups() > 0;
    const bool allowAll = m_groupsFlag && *m_groupsFlag != 0;
    bool filled = false;
    for (int g = 0; g < kQoAuxGroups && g < m_items->size(); ++g) {
        const bool inUse = g < m_groups->size() && !m_groups->at(g).GetCode().isEmpty();
        if (!inUse) {
            (*m_items)[g] = CCwPrj();
            continue;
        }
        // A group skipped here keeps its record, while one not in use has its record emptied
        // above.
        if (carries ? m_main->GetAuxiliaryModeAt(g) == 0 : !allowAll)
            continue;
        const int row = Rows();
        InsertRow(row);
        SetTextMatrix(row, 0, QStringLiteral("%1%2").arg(QChar(u'A' + g), m_groups->at(g).GetName()));
        SetTextMatrix(row, 1, m_items->at(g).GetCode());
        // The first fill looks each code up, because the owner may have set codes without names;
        // later fills show the name the record holds.
        if (m_firstFill)
            OnCellChanged(row, 1);
        else
            SetTextMatrix(row, 2, m_items->at(g).GetName());
        filled = true;
    }
    if (filled)
        m_firstFill = 0;
}

void CCkGrid::OnCellChanged(int row, int col)
{
    if (col != 1)
        return;
    const int g = GroupOfRow(row);
    CCwPrj* item = Item(g);
    if (!item)
        return;
    // The record is emptied before the lookup, so a cleared cell clears the item and no former
    // name stays beside a new code.
    const QString code = TextMatrix(row, 1).trimmed();
    *item = CCwPrj();
    if (!code.isEmpty() && m_db) {
        CCwPrj found;
        if (found.FindByUnitCode(m_db, QoAccountSubjects + g, m_unit, code, 0) > 0)
            *item = found;
        else
            // An unknown code stays in the record, so that the dialog's check names it.
            item->SetCode(code);
    }
    SetTextMatrix(row, 2, item->GetName());
}

void CCkGrid::ToggleCheck()
{
    const int row = Row();
    const int g = GroupOfRow(row);
    if (Col() != 1 || g < 0)
        return;
    // An open editor may hold newer text than the cell, so the choice starts from the editor.
    QString code = TextMatrix(row, 1).trimmed();
    if (CQoGridEdit* edit = EditEditor(); edit && edit->isVisibleTo(viewport()))
        code = edit->text().trimmed();
    if (!PickItemCode(g, code))
        return;
    // Editor and cell get the same code before the editors are hidden, so neither keeps the former
    // text.
    if (CQoGridEdit* edit = EditEditor())
        edit->setText(code);
    SetTextMatrix(row, 1, code);
    OnCellChanged(row, 1);
    HideCellEditors();
}

bool CCkGrid::PickItemCode(int group, QString& code)
{
    if (!m_db)
        return false;
    CCwPrjDlg dlg(m_db, 2, QoAccountSubjects + group, this, code);
    dlg.SetUnitCode(m_unit);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    code = dlg.Record().GetCode();
    return true;
}
