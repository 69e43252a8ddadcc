/*
 * Edits one cash-flow or difference item, the latter with a grid of debit and credit accounts.
 * LoadItem words the radio buttons for the kind of item and reads its entry accounts into the
 * grid's m_rows. CheckAndAccept carries radios and grid back into the record and m_rows, which
 * SaveItem hands to SaveCashFlowItem. UsesEntryGrid decides at each of these steps whether the
 * grid takes part.
 */
#include "cashflow/CshfModifyDlg.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CQoPrj.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/GovDifferPrg.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/GridEditors.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/TextPieces.h"
#include "shell/ModuleIds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------------
// The entry-account grid

CDifferPrgGrid::CDifferPrgGrid(QWidget* parent)
    : CMSFlexGrid(parent)
{
    // m_db is still null here; the dialog sets it right after construction, before any account is
    // looked up.
    CreateGrid();
}

CQoGridCol CDifferPrgGrid::GetDefaultColumnDesc(int, int col)
{
    // The widths of 400, 3000 and 3000 twips add up to the 6,400 on which the dialog bases the
    // grid's minimum width.
    CQoGridCol d;
    if (col == 0) {
        d.width = 400;
        d.alignment = 4;
        return d;
    }
    d.caption = col == 1 ? QStringLiteral("借方科目") : QStringLiteral("贷方科目");
    d.width = 3000;
    d.locked = 0;
    d.editorKind = 4;
    return d;
}

QString CDifferPrgGrid::accountText(const QString& code) const
{
    CQoPrj account;
    // The code comes first and the name after a blank, so CollectRows can take the code back as
    // the leading token. A code that is not found is shown unchanged and survives the same way.
    if (!code.isEmpty() && account.FindByTypeCode(m_db, QoAccountLedger, code, 0) > 0)
        return account.ExpandKeyTemplate(QStringLiteral("KNO NA"));
    return code;
}

void CDifferPrgGrid::FillRows()
{
    for (int c = 0; c < 3; ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    for (const CQords& row : std::as_const(m_rows)) {
        // The row count before the insertion is the index of the new last row, so entries keep the
        // order of m_rows.
        const int r = Rows();
        InsertRow(r);
        SetTextMatrix(r, 1, accountText(row.GetStr(CGovDifferPrg::ColDebit)));
        SetTextMatrix(r, 2, accountText(row.GetStr(CGovDifferPrg::ColCredit)));
    }
}

QString CDifferPrgGrid::GetCellValue(int row, int col)
{
    // The accounting module's accounts, with the chart dialog to pick from.
    if ((col == 1 || col == 2) && CodePicker() && !CodePicker()->IsAttached())
        CodePicker()->Attach(m_db, QoAccountLedger, CQoPrj(), new CCwPrjDlg(m_db, 1, QoModuleAccounting, this));
    return CMSFlexGrid::GetCellValue(row, col);
}

void CDifferPrgGrid::CollectRows()
{
    m_rows.clear();
    for (int r = FixedRows(); r < Rows(); ++r) {
        if (IsRowEmpty(r))
            continue;
        CGovDifferPrg row;
        // The cell may hold code and name, but only the code is kept. A row with one account
        // filled stays, with the other side empty.
        row.GetStr(CGovDifferPrg::ColDebit) = GetLeadingToken(TextMatrix(r, 1).trimmed());
        row.GetStr(CGovDifferPrg::ColCredit) = GetLeadingToken(TextMatrix(r, 2).trimmed());
        m_rows << row;
    }
}

// ---------------------------------------------------------------------------------------------
// The item dialog

CCshfModifyDlg::CCshfModifyDlg(QWidget* parent, CQodbs* db)
    : CQosetModifyDlg(kTemplateId, db, parent)
{
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    // New controls go in before the last entry of the base layout. With three entries at is 2:
    // radios, label and grid take 2, 3 and 4, and the old last entry moves to 5.
    const int at = box ? box->count() - 1 : 0;
    auto* radios = new QHBoxLayout;
    m_inflow = new QRadioButton(QStringLiteral("流入"), this);
    SetCtrlId(m_inflow, 1129);
    m_outflow = new QRadioButton(QStringLiteral("流出"), this);
    SetCtrlId(m_outflow, 1130);
    radios->addWidget(m_inflow);
    radios->addWidget(m_outflow);
    radios->addStretch(1);
    m_entryLabel = new QLabel(QStringLiteral("&F.分录："), this);
    SetCtrlId(m_entryLabel, 1170);
    m_grid = new CDifferPrgGrid(this);
    m_grid->m_db = db;
    SetCtrlId(m_grid, 1171);
    // Both account columns in sight (6,400 twips with the row numbers) without scrolling sideways.
    m_grid->setMinimumWidth(6400 / 15 + 32);
    m_entryLabel->setBuddy(m_grid);
    if (box) {
        box->insertLayout(at, radios);
        box->insertWidget(at + 1, m_entryLabel);
        box->insertWidget(at + 2, m_grid, 1);
    }
}

bool CCshfModifyDlg::UsesEntryGrid() const
{
    return TableType() != QoCashFlowItems && (Mode() == ModeAdd || SubItemCount() == 0);
}

int CCshfModifyDlg::LoadItem()
{
    if (!CQosetModifyDlg::LoadItem())
        return 0;
    const bool differences = TableType() != QoCashFlowItems;
    m_inflow->setText(differences ? QStringLiteral("调增") : QStringLiteral("流入"));
    m_outflow->setText(differences ? QStringLiteral("调减") : QStringLiteral("流出"));
    (Record().GetLong(CCashFlow::ColDirection) >= 1 ? m_inflow : m_outflow)->setChecked(true);
    const bool grid = UsesEntryGrid();
    m_entryLabel->setVisible(grid);
    m_grid->setVisible(grid);
    m_grid->setEnabled(grid);
    // The dialog serves one item after another, so rows left from the previous one must go, also
    // when the grid is hidden.
    m_grid->m_rows.clear();
    if (grid && Mode() == ModeModify) {
        CGovDifferPrg reader;
        // Searched by the unchanged code, under which the entries are stored, since the code
        // itself can be edited here.
        if (reader.SelectByItem(Db(), Unchanged().GetCode(), m_grid->m_rows) < 0)
            return 0;
    }
    // Comes after m_rows is filled, so that the grid is set up with this item's entries.
    m_grid->SetupColumns();
    if (!grid)
        adjustSize();
    return 1;
}

int CCshfModifyDlg::CheckAndAccept()
{
    // Stored as 1 or -1. A loaded direction of 0 checks the second radio and is therefore accepted
    // as -1.
    Record().GetLong(CCashFlow::ColDirection) = m_inflow->isChecked() ? 1 : -1;
    // Grid and direction are read back before the base class checks and accepts, so it works with
    // the current input.
    if (UsesEntryGrid())
        m_grid->CollectRows();
    return CQosetModifyDlg::CheckAndAccept();
}

int CCshfModifyDlg::SaveItem(CQoQuestion& question)
{
    // The item and its entry accounts together: a refused entry row keeps the item as it was.
    const int saved = SaveCashFlowItem(Db(), TableType(), Record(), Mode() == ModeAdd ? nullptr : &Unchanged(),
                                       UsesEntryGrid() ? &m_grid->m_rows : nullptr, question);
    return saved > 0 ? 1 : 0;
}
