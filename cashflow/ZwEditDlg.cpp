/*
 * Lets the operator view and correct the cash-flow records (mode 0) or surplus-difference records
 * (mode 1) of a voucher, checked against those generated from its lines. RunVoucherFlowEditor must
 * set the grid's document, mode, lines and save flag before Run, because openEditor decides from
 * them whether to refuse, accept unseen or show the dialog. CollectAndCheck turns the grid back
 * into records and stores them in the document with a state: 1 as generated, 2 changed.
 * InstallVoucherFlowEditor connects all this to saving and to the voucher editor.
 */
#include "cashflow/ZwEditDlg.h"

#include "accounts/AccountingParameters.h"
#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CshfDlg.h"
#include "cashflow/VoucherDifferences.h"
#include "codetables/CQodw.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/GridEditors.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CwEditorHooks.h"
#include "vouchers/CwpzDoc.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The connection's reason, or "有错误" when it left none, as an error box.
void showError(CQodbs* db)
{
    const QString text = db ? db->GetLastError() : QString();
    QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
}

// An amount as the grid shows it: two decimals, blank for zero.
QString amountText(double value)
{
    return FormatNumberPrefixed(0, 2, 2, false, QString(), value);
}

// The amount of a cell rounded to cents; thousands separators and blanks are allowed.
double cellAmount(const QString& text)
{
    return RoundDecimal(2, StrToDouble(QString(text).remove(u',').trimmed()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The grid

CZwEditGrid::CZwEditGrid(QWidget* parent)
    : CMSFlexGrid(parent)
{
    SetComboStyleDropList(true);
    CreateGrid();
}

QList<CQords>& CZwEditGrid::GetRecords()
{
    // A reference to the document's own list: assigning to it changes the voucher at once.
    return m_doc->FlowRecords(m_mode);
}

int CZwEditGrid::GetState()
{
    return m_doc->FlowState(m_mode);
}

CQodbs* CZwEditGrid::Db() const
{
    // The grid is created before its document is set, hence the test for null here and in
    // IsReadOnlyVoucher.
    return m_doc ? m_doc->Db() : nullptr;
}

bool CZwEditGrid::IsReadOnlyVoucher() const
{
    return m_doc && m_doc->ReadOnlyFlag() != 0;
}

int CZwEditGrid::BuildRows(QList<CQords>& out, double* netCash) const
{
    CQodbs* db = Db();
    // Worked on as a copy, because the account classes are filled in and the cash-flow build turns
    // the same list into its records, while m_lines must stay the voucher's lines.
    QList<CQords> lines(m_lines);
    if (FillLineAccountClasses(db, QoLedgerBook1, lines) < 0)
        return 0;
    if (m_mode == 0) {
        const bool carryForward = m_doc->Header().GetStr(CCwBill::ColFlag).toInt() > 0;
        double cash = 0;
        if (!BuildVoucherCashFlow(db, m_fromSave, carryForward, lines, &cash))
            return 0;
        out = lines;
        // Set in mode 0 alone; in mode 1 the caller's value stays as it was.
        if (netCash)
            *netCash = cash;
        return 1;
    }
    // No records at all is a success here; a negative answer is the failure.
    return BuildVoucherDifferences(db, m_fromSave, lines, out) < 0 ? 0 : 1;
}

void CZwEditGrid::LayOut()
{
    CQodbs* db = Db();
    // The unit switch, the items and the units are loaded before the columns are set up, since
    // GetColumnCount and FillRows rely on them.
    m_unitShown = m_doc->HasUnitParameter();
    m_items.clear();
    m_units.clear();
    CCashFlow item;
    CQordsSql::Select(item, db, m_mode, QStringLiteral("Order By KNO"), &m_items);
    if (m_unitShown) {
        CQodw unit;
        CQordsSql::Select(unit, db, 0, QStringLiteral("Order By KNO"), &m_units);
    }
    SetupColumns();
}

const CQords* CZwEditGrid::findItem(const QString& code) const
{
    for (const CQords& item : m_items) {
        if (item.GetStr(CCashFlow::ColCode) == code)
            return &item;
    }
    return nullptr;
}

void CZwEditGrid::FillRows()
{
    for (int c = 0; c < Cols(); ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    const int itemCol = ItemColumn();
    for (const CQords& record : std::as_const(GetRecords())) {
        const int r = Rows();
        InsertRow(r);
        SetTextMatrix(r, 1, record.GetStr(CCwBill::ColSummary));
        if (m_unitShown) {
            const QString code = record.GetUnit();
            // A unit missing from the table is shown by its code alone.
            QString text = code;
            for (const CQords& unit : std::as_const(m_units)) {
                if (unit.GetStr(CQodw::ColCode) == code)
                    text = code + u' ' + unit.GetStr(CQodw::ColName);
            }
            SetTextMatrix(r, 2, text);
        }
        const QString code = record.GetStr(CCwBill::ColAccount);
        const CQords* item = findItem(code);
        SetTextMatrix(r, itemCol, item ? item->ExpandKeyTemplate(QStringLiteral("KNO NA")) : code);
        // A record whose item is gone shows its amount by its own direction.
        const int direction = item ? int(item->GetLong(CCashFlow::ColDirection)) : int(record.GetLong(CCwBill::ColDirection));
        // The item's direction picks the column and the sign follows from it: an outflow item with
        // a record of direction -1 and 50 shows 50 as outflow, while an inflow item with the same
        // record shows -50 as inflow.
        const double signedAmount = record.GetLong(CCwBill::ColDirection) * record.GetDouble(CCwBill::ColAmount);
        if (direction >= 1)
            SetTextMatrix(r, itemCol + 1, amountText(signedAmount));
        else
            SetTextMatrix(r, itemCol + 2, amountText(-signedAmount));
    }
}

void CZwEditGrid::OnCellChanged(int row, int col)
{
    const int first = FirstAmountColumn();
    // The total row is left out, and so is an emptied cell: clearing one amount does not touch the
    // other.
    if (row >= FixedRows() && row < Rows() - 1 && (col == first || col == first + 1)
        && std::fabs(cellAmount(TextMatrix(row, col))) >= 0.001) {
        // A row holds one amount.
        SetTextMatrix(row, col == first ? first + 1 : first, QString());
    }
    UpdateTotalRow();
}

QString CZwEditGrid::GetColumnTotal(int col)
{
    if (col >= FirstAmountColumn())
        return CMSFlexGrid::GetColumnTotal(col);
    return col == 2 ? QStringLiteral("    合计") : QString();
}

QString CZwEditGrid::GetCellValue(int row, int col)
{
    // The editors are prepared when the cell's value is asked for. The unit list is gathered anew
    // each time, whereas the item picker is attached once.
    if (m_unitShown && col == 2) {
        // The internal units of the voucher's lines, each once, in the order they occur.
        if (CQoGridComb* combo = ComboEditor()) {
            combo->clear();
            QStringList seen;
            for (const CQords& line : std::as_const(m_lines)) {
                const QString code = line.GetUnit();
                if (seen.contains(code))
                    continue;
                seen << code;
                for (const CQords& unit : std::as_const(m_units)) {
                    if (unit.GetStr(CQodw::ColCode) == code)
                        combo->addItem(code + u' ' + unit.GetStr(CQodw::ColName));
                }
            }
        }
    } else if (col == ItemColumn() && CodePicker() && !CodePicker()->IsAttached()) {
        // The items of the mode, with their dialog to pick a leaf from.
        CodePicker()->Attach(Db(), m_mode, CCashFlow(), new CCshfDlg(Db(), m_mode, 1, 0, QString(), this));
    }
    return CMSFlexGrid::GetCellValue(row, col);
}

int CZwEditGrid::GetColumnCount()
{
    // Row head, summary, item and two amounts, plus the unit column when units are shown.
    return m_unitShown ? 6 : 5;
}

int CZwEditGrid::AddsBlankRow()
{
    return IsReadOnlyVoucher() ? 0 : 1;
}

CQoGridCol CZwEditGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    d.locked = 0;
    d.alignment = 1;
    // All columns after the summary are placed relative to this one. A column between the summary
    // and the item exists only when units are shown, so the test for a smaller index needs no
    // further condition.
    const int itemCol = ItemColumn();
    if (col == 0) {
        d.width = 400;
        d.alignment = 4;
        d.locked = 1;
    } else if (col == 1) {
        d.caption = QStringLiteral("摘要");
        d.width = 3600;
    } else if (col < itemCol) {
        d.caption = QStringLiteral("单位");
        d.width = 2000;
        d.editorKind = 1;
    } else if (col == itemCol) {
        d.caption = CCashFlow::GetCaption(m_mode);
        d.width = 4000;
        d.editorKind = 4;
    } else {
        const bool first = col == itemCol + 1;
        d.caption = (m_mode == 0 ? (first ? QStringLiteral("流入") : QStringLiteral("流出"))
                                 : (first ? QStringLiteral("调增") : QStringLiteral("调减")))
            + QStringLiteral("金额");
        d.width = 1600;
        d.alignment = 7;
        d.inputFormat = QStringLiteral("NUMBER");
        d.maxLength = 16;
        d.minDecimals = 2;
        d.maxDecimals = 2;
    }
    return d;
}

int CZwEditGrid::IsCellLocked(int row, int col)
{
    // The last row holds the totals and is never typed into.
    if (row == Rows() - 1 || col < FixedCols() || row < FixedRows())
        return 1;
    return IsReadOnlyVoucher() ? 1 : 0;
}

int CZwEditGrid::IsCmdAllowed(int id)
{
    if (!IsReadOnlyVoucher())
        return 1;
    switch (id) {
    case QoCmd::Delete:
    case QoCmd::Cut:
    case QoCmd::Paste:
    case 43068: // rows inserted before, after, moved up and down, pasted, filled
    case 43069:
    case 43070:
    case 43071:
    case 43072:
    case 43073:
        return 0;
    default:
        return 1;
    }
}

bool CZwEditGrid::fail(int row, int col, const QString& message)
{
    CQodbs* db = Db();
    // With an empty message the connection's own text is shown, as left by the check that failed.
    if (!message.isEmpty())
        db->SetErrorText(message);
    // A negative row means that the fault concerns the list as a whole, and the cursor stays where
    // it is.
    if (row >= 0) {
        SetRow(row);
        SetCol(col);
    }
    showError(db);
    return false;
}

bool CZwEditGrid::CollectAndCheck()
{
    CQodbs* db = Db();
    // Every record starts as a copy of the voucher's header fields; the row adds summary, unit,
    // item, direction and amount.
    CCwBill voucher;
    CopyLedgerFields(voucher, m_doc->Header(), true, db);
    const int itemCol = ItemColumn();
    QList<CQords> entered;
    // The total row at the end is not a record, and blank rows are passed over without complaint.
    for (int r = FixedRows(); r < Rows() - 1; ++r) {
        if (IsRowEmpty(r))
            continue;
        CCwBill record(voucher);
        const QString summary = TextMatrix(r, 1).trimmed();
        if (summary.isEmpty())
            return fail(r, 1, QStringLiteral("摘要不能为空"));
        record.GetStr(CCwBill::ColSummary) = summary;
        // Cleared so that a code check that fails below does not show the text of an earlier
        // error.
        db->SetErrorText(QString());
        if (m_unitShown) {
            // The cell shows the code followed by the name, and just the code is stored: "01
            // Office" gives "01".
            const QString unit = GetLeadingToken(TextMatrix(r, 2).trimmed());
            if (CQodw().CheckCode(db, 0, QString(), unit) != 1)
                return fail(r, 2);
            record.SetUnit(unit);
        }
        const QString code = GetLeadingToken(TextMatrix(r, itemCol).trimmed());
        CCashFlow item;
        if (item.CheckCode(db, m_mode, QString(), code) != 1)
            return fail(r, itemCol);
        record.GetStr(CCwBill::ColAccount) = code;
        bool found = false;
        // The first column with an amount decides: inflow or increase gives direction 1, the other
        // -1. A negative amount keeps its sign.
        for (int k = 0; k < 2 && !found; ++k) {
            const double amount = cellAmount(TextMatrix(r, itemCol + 1 + k));
            if (std::fabs(amount) > 0.001) {
                record.GetDouble(CCwBill::ColAmount) = amount;
                record.GetLong(CCwBill::ColDirection) = k == 0 ? 1 : -1;
                found = true;
            }
        }
        // The cursor goes to the amount column that suits the item's direction.
        if (!found)
            return fail(r, item.GetLong(CCashFlow::ColDirection) > 0 ? itemCol + 1 : itemCol + 2,
                        QStringLiteral("金额不能为零"));
        entered << record;
    }

    QList<CQords> built;
    double netCash = 0;
    // Built anew from the voucher's lines, so the entries are measured against the lines and not
    // against an earlier list.
    if (!BuildRows(built, &netCash))
        return fail(-1, 0);
    // Only the sum has to agree, not its split over the items. Where 100 was generated under one
    // item, 60 and 40 under two items pass, but 60 and 30 are refused.
    const double enteredSum = SumLedgerRows(entered).GetDouble(CCwBill::ColAmount);
    if (m_mode == 0) {
        if (built.isEmpty() && !entered.isEmpty())
            return fail(-1, 0, QStringLiteral("当前凭证是不是收付款凭证，不能产生现金流量"));
        if (std::fabs(enteredSum - netCash) > 0.001)
            return fail(-1, 0,
                        QStringLiteral("现金净流量不正确，应该是：") + FormatNumberPrefixed(0, 2, 2, true, QString(), netCash));
    } else {
        if (built.isEmpty() && !entered.isEmpty())
            return fail(-1, 0, QStringLiteral("当前凭证是不会产生结余盈余差异，不需要调节"));
        const double builtSum = SumLedgerRows(built).GetDouble(CCwBill::ColAmount);
        if (std::fabs(enteredSum - builtSum) > 0.001)
            return fail(-1, 0,
                        QStringLiteral("差异额不正确，应该是：") + FormatNumberPrefixed(0, 2, 2, true, QString(), builtSum));
    }
    // State 1 lets a later opening replace the list with a new build; state 2 keeps what the
    // operator entered. Both assignments wait until the checks are passed, so a refusal leaves the
    // voucher's list and state alone.
    m_doc->SetFlowState(m_mode, SameVoucherLines(entered, built) ? 1 : 2);
    GetRecords() = entered;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The dialog

CZwEditDlg::CZwEditDlg(QString* unitCode, CQodbs* db, QWidget* parent)
    : CQoVrlDlg(kTemplateId, unitCode, db, parent)
{
    // The title for mode 0, as the mode is not known yet in the constructor; openEditor changes it
    // for mode 1.
    setWindowTitle(QStringLiteral("现金流量表"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new CZwEditGrid(this);
    SetCtrlId(m_grid, 1168);
    layout->addWidget(m_grid, 1);
    auto* row = new QHBoxLayout;
    // Kept for the layout of the form; nothing writes to it.
    auto* note = new QLineEdit(this);
    note->setReadOnly(true);
    SetCtrlId(note, 1163);
    row->addWidget(note, 1);
    auto* regenerate = new QPushButton(QStringLiteral("&R.重新生成"), this);
    SetCtrlId(regenerate, 1169);
    connect(regenerate, &QPushButton::clicked, this, &CZwEditDlg::OnRegenerate);
    row->addWidget(regenerate);
    m_ok = new QPushButton(QStringLiteral("&S.确认"), this);
    SetCtrlId(m_ok, 1);
    connect(m_ok, &QPushButton::clicked, this, &CZwEditDlg::accept);
    row->addWidget(m_ok);
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(cancel, 2);
    connect(cancel, &QPushButton::clicked, this, &CZwEditDlg::reject);
    row->addWidget(cancel);
    layout->addLayout(row);
    resize(800, 300);
}

void CZwEditDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // A read-only voucher can be looked at but not confirmed.
    m_ok->setEnabled(!m_grid->IsReadOnlyVoucher());
}

int CZwEditDlg::GetRectValueName(QString* out)
{
    QString base;
    if (!CQoVrlDlg::GetRectValueName(&base))
        return 0;
    // The mode is appended so that the two kinds of list do not share one name.
    if (out)
        *out = base + QStringLiteral("_%1").arg(m_grid->m_mode);
    return 1;
}

// Answers 0 to refuse, 1 to accept without showing anything and 2 to show the dialog.
int CZwEditDlg::openEditor()
{
    CZwEditGrid& g = *m_grid;
    CCwpzDoc* doc = g.m_doc;
    CQodbs* db = Db();
    const int mode = g.m_mode;
    if (mode == 1)
        setWindowTitle(QStringLiteral("预算结余到当期盈余差异调节表"));
    // For a voucher that keeps no such records, a save drops any list it has and goes on, while
    // opening the editor by hand is refused.
    if (!doc->KeepsFlowRecords(mode))
        return g.m_fromSave && CheckAndAccept() ? 1 : 0;
    if (mode == 0 && g.m_fromSave) {
        CQoCashFlowLinks links;
        db->SetErrorText(QString());
        const int loaded = LoadCashFlowLinks(db, links);
        // Links that cannot be read stop the save; links not set up yet mean no records.
        if (loaded < 0) {
            showError(db);
            return 0;
        }
        if (loaded == 0) {
            g.GetRecords().clear();
            return 1;
        }
    }
    int state = doc->FlowState(mode);
    // Below 1 the state is not known yet. A new voucher counts as generated; an existing one is
    // compared with a fresh build under its stored month and number. An answer below 1 leaves the
    // state at 1, and the list is built again further down.
    if (state < 1) {
        state = 1;
        if (doc->OpenMode() != 0) {
            const CCwBill& stored = doc->SecondHeader();
            const QString month = stored.GetStr(CCwBill::ColMonth);
            const QString number = stored.GetStr(CCwBill::ColNumber);
            QList<CQords> rows;
            const int answer = mode == 1 ? CheckVoucherDifferences(db, g.m_fromSave, doc->GetUnitCode(), month, number, rows)
                                         : CheckVoucherCashFlow(db, doc->GetUnitCode(), month, number, rows);
            if (answer >= 1)
                state = answer;
            g.GetRecords() = rows;
        }
        doc->SetFlowState(mode, state);
    }
    // An edited list opened by hand is shown as it is. At save it is built even then, because a
    // voucher that no longer yields any records has its list cleared and is accepted at once.
    if (state == 1 || g.m_fromSave) {
        db->SetErrorText(QString());
        QList<CQords> built;
        if (!g.BuildRows(built)) {
            showError(db);
            return 0;
        }
        if (g.m_fromSave && built.isEmpty()) {
            g.GetRecords().clear();
            return 1;
        }
        if (state == 1)
            g.GetRecords() = built;
    }
    // Must come before CheckAndAccept, which reads the records back from the grid.
    g.LayOut();
    // At save a list as generated is accepted unseen unless the parameter asks to show it; a
    // list that fails its check is shown with the fault.
    if (g.m_fromSave && state == 1
        && GetAccountingParameterInt(QoModuleAccounting, QoParamShowCashFlowEditor, db) == 0 && CheckAndAccept())
        return 1;
    return 2;
}

int CZwEditDlg::Run()
{
    const int opened = openEditor();
    if (opened != 2) {
        // The dialog was never run, so the result is set by hand and callers can treat both ways
        // alike.
        setResult(opened ? QDialog::Accepted : QDialog::Rejected);
        return result();
    }
    return exec();
}

int CZwEditDlg::CheckAndAccept()
{
    CZwEditGrid& g = *m_grid;
    if (!g.m_doc->KeepsFlowRecords(g.m_mode)) {
        g.GetRecords().clear();
        return 1;
    }
    // A grid without even a caption row has nothing to collect, and the voucher's list stays as it
    // is.
    if (g.m_fromSave && g.Rows() == 0)
        return 1;
    return g.CollectAndCheck() ? 1 : 0;
}

void CZwEditDlg::OnRegenerate()
{
    CZwEditGrid& g = *m_grid;
    CQodbs* db = Db();
    db->SetErrorText(QString());
    QList<CQords> built;
    if (!g.BuildRows(built)) {
        showError(db);
        return;
    }
    // The grid shows the built rows; the voucher keeps its list until the operator accepts.
    QList<CQords> kept = g.GetRecords();
    // The grid's rows are filled from GetRecords, so the built list has to stand there while the
    // grid is laid out.
    g.GetRecords() = built;
    g.LayOut();
    g.GetRecords() = kept;
}

bool RunVoucherFlowEditor(CCwpzDoc* doc, int mode, const QList<CQords>& lines, bool fromSave, QWidget* parent)
{
    // The dialog takes a pointer to this text, which is declared first and so outlives it.
    QString unit = doc->GetUnitCode();
    CZwEditDlg dlg(&unit, doc->Db(), parent);
    CZwEditGrid* grid = dlg.Grid();
    grid->m_doc = doc;
    grid->m_mode = mode;
    grid->m_lines = lines;
    grid->m_fromSave = fromSave;
    return dlg.Run() == QDialog::Accepted;
}

void InstallVoucherFlowEditor()
{
    CCwpzDoc::SetFlowSaveEditor([](CCwpzDoc& doc, int kind, const QList<CQords>& lines) {
        // The document knows no widget, so the active window becomes the parent; true marks the
        // call as part of a save.
        return RunVoucherFlowEditor(&doc, kind, lines, true, QApplication::activeWindow());
    });
    // The present hooks are read, one is replaced and all are put back, which keeps those set
    // elsewhere.
    QoCwEditorHooks hooks = CwEditorHooks();
    hooks.voucherFlowEditor = [](CCwDoc* doc, int kind, const QList<CQords>& lines, QWidget* parent) {
        // A document of another kind has no flow records to edit, and the answer is then false.
        auto* voucher = dynamic_cast<CCwpzDoc*>(doc);
        return voucher && RunVoucherFlowEditor(voucher, kind, lines, false, parent);
    };
    SetCwEditorHooks(hooks);
}
