/*
 * Keeps an accounting grid's rows consistent while they are edited, and decides which cells and
 * commands are open. An edit enters through CommitCellText, which stores the text in the document
 * and hands it to OnCellTextChanged; the column's kind then selects the unit, account, amount or
 * subject handler. Texts, fault marks and hidden values live in CCwDoc, and the flags and category
 * that ApplyAccountToRow hides there are what IsCellEditable later reads. When an account changes
 * the set of columns, RebuildGrid carries the rows over as records. Commands that write cells use
 * the same pair of SetCellText followed by OnCellTextChanged, so the same checks and sums run.
 */
#include "ledger/CwView.h"

#include "accounts/CQoPrj.h"
#include "accounts/Wbr.h"
#include "codetables/CQodw.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/QoTreeCtrl.h"
#include "documents/DocTemplate.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CwDoc.h"
#include "ledger/CwEditorHooks.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"
#include "views/FormAreas.h"
#include "views/ViewCommandIds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

// The tolerance lets a tiny floating-point remainder count as zero, so it neither clears the
// opposite amount nor serves as a divisor.
bool isNonZero(double v)
{
    return qAbs(v) > 0.0000001;
}

// Text that IsNumberText rejects counts as 0.0, so a malformed cell enters the row's arithmetic as
// zero.
double checkedNumberOf(const QString& text)
{
    return IsNumberText(text.trimmed(), -1, -1) ? StrToDouble(text.trimmed()) : 0.0;
}

QString plainAmountText(double v)
{
    return FormatNumberPrefixed(0, 0, 2, false, QString(), v).remove(u',');
}

} // namespace

CCwView::CCwView(CCwDoc* doc, QWidget* parent) : CForthView(doc, parent)
{
    setObjectName(QStringLiteral("CCwView"));
}

CCwDoc* CCwView::CwDoc() const
{
    return qobject_cast<CCwDoc*>(Document());
}

// Only the column span is tested, however many rows are selected; without a selection the answer
// is false. ApplyAccountToRow uses this to skip its refusal of accounts that have attribute 0 set.
bool CCwView::WholeRowsSelected()
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!GetSelectionRect(c1, r1, c2, r2))
        return false;
    CCwDoc* doc = CwDoc();
    return doc && c1 == 0 && c2 >= doc->ShownCount() - 1;
}

// Works from the general to the particular: area, read-only state, column kind, and in the
// accounting module the hidden category and flags of the row's account. The order matters, since
// each return settles the answer before the later rules are reached.
int CCwView::IsCellEditable(int row, int column, const QString& area)
{
    if (NormalizeAreaName(area) != kText)
        return 1;
    CCwDoc* doc = CwDoc();
    if (!doc || doc->ReadOnlyFlag())
        return 0;
    const int half = doc->IsSecondHalfColumn(column);
    // Second-half kinds are the first-half kinds plus HalfOffset; taking the offset away lets one
    // set of rules serve both halves.
    int k = doc->KindOf(column) - CCwDoc::HalfOffset * half;
    // A unit cell follows the account rule, because changing the unit makes the account be checked
    // again.
    if (k == CCwDoc::KindUnit)
        k = CCwDoc::KindAccount;
    if (k == CCwDoc::KindSummary)
        return 1;
    if (k >= 3 && k <= 9)
        return IsDeletingRows() ? 1 : 0;
    // The category and flag rules below bind the accounting module alone; in other modules the
    // remaining cells are open.
    if (doc->ModuleNumber() != QoModuleAccounting)
        return 1;
    const int category = StrToInt(doc->Hidden(row, half, CCwDoc::HidCategory));
    // The whole "or" is evaluated before the "?:". An account with category 1 can therefore be
    // replaced only while its half holds no amounts, while category 0 leaves the cell open.
    if (k == CCwDoc::KindAccount)
        return category == 0 || !doc->HalfHasAmounts(half, row) ? 1 : 0;
    if (category != 0)
        return 0;
    // Bit 1 opens quantity and price, bit 2 opens foreign amount and rate. With flags 2 the rate
    // can be typed but the price cannot; with 3 both can.
    const int flags = StrToInt(doc->Hidden(row, half, CCwDoc::HidFlags));
    if (k == CCwDoc::KindQuantity || k == CCwDoc::KindPrice)
        return (flags & 1) ? 1 : 0;
    if (k == CCwDoc::KindForeign || k == CCwDoc::KindRate)
        return (flags & 2) ? 1 : 0;
    return 1;
}

// The text must be in the row before the handlers run: a new account may trigger RebuildGrid,
// which makes the grid anew from the stored rows.
void CCwView::CommitCellText(int row, int column, const QString& area, const QString& text)
{
    CCwDoc* doc = CwDoc();
    if (!doc || NormalizeAreaName(area) != kText)
        return;
    doc->SetCellText(row, column, kText, text);
    OnCellTextChanged(text, row, column, kText);
}

void CCwView::OnCellTextChanged(const QString& text, int row, int column, const QString& area)
{
    CCwDoc* doc = CwDoc();
    if (!doc || NormalizeAreaName(area) != kText)
        return;
    const int h = doc->IsSecondHalfColumn(column);
    const int k = doc->KindOf(column);
    const int b = CCwDoc::HalfOffset * h;
    if (k == b + CCwDoc::KindUnit) {
        ApplyUnitToRow(h, text, row, column);
    } else if (k == b + CCwDoc::KindAccount) {
        ApplyAccountToRow(h, text, row, column);
    } else if (k >= b + 10 && k < b + 30) {
        // The totals are redrawn after the recalculation, since that may have changed a debit or
        // credit cell other than the one edited.
        RecalculateRow(h, text, row, column);
        RedrawTotals();
    } else if (k >= b + CCwDoc::KindAuxiliary && k < b + CCwDoc::KindAuxiliary + kQoAuxGroups
               && !doc->IsVoucherDocument()) {
        ApplySubjectToCell(k - b - CCwDoc::KindAuxiliary, text, row, column);
    }
    viewport()->update();
}

void CCwView::ApplySubjectToCell(int group, const QString& text, int row, int column)
{
    // An auxiliary cell shows its companion (code and name) once the editor has left it; a code
    // typed or picked fills it, or the cell would show nothing until the rows are read again.
    CCwDoc* doc = CwDoc();
    const int companion = doc->GetCompanionCell(column);
    if (companion < 0)
        return;
    // The cell may hold a code followed by a name, so only its first word is looked up.
    const QString code = GetFirstWord(text.trimmed());
    // The bare code is the fallback: it stays in the companion when the subject is not found, and
    // an empty code empties the companion.
    QString shown = code;
    if (!code.isEmpty()) {
        const QString unit = doc->GetCellValue(row, column, true);
        CQoPrj subject;
        if (subject.CheckAccount(doc->Db(), QoAccountSubjects + group, &code, &unit, 0) > 0)
            shown = QStringLiteral("%1 %2").arg(code, subject.GetName());
    }
    doc->SetHidden(row, 0, companion, shown);
}

// Resets the unit's name and mark, checks the new code, then runs the row's account through its
// own check again. A faulty code stays in the cell; it is marked and a beep sounds, but nothing is
// refused.
void CCwView::ApplyUnitToRow(int half, const QString& text, int row, int column)
{
    CCwDoc* doc = CwDoc();
    doc->SetHidden(row, half, CCwDoc::HidUnitName, QString());
    // The mark string holds one character per column, '1' for a fault and '0' for none. It may be
    // shorter than the row, hence the size tests before each write.
    QString& mark = doc->RowFlags()[row];
    if (column < mark.size())
        mark[column] = u'0';
    const QString code = text.trimmed();
    if (!code.isEmpty()) {
        CQodw unit;
        const int answer = unit.CheckCode(doc->Db(), 0, QString(), code);
        if (answer >= 1)
            doc->SetHidden(row, half, CCwDoc::HidUnitName, unit.GetName());
        // An answer above 1 still supplies a name but is a fault, as is a unit outside the root.
        // With root "12", "1203" passes the prefix test and "1301" is marked.
        if (answer != 1 || (!doc->RootUnit().isEmpty() && !code.startsWith(doc->RootUnit()))) {
            if (column < mark.size())
                mark[column] = u'1';
            QApplication::beep();
        }
    }
    // The account is looked up under the row's unit, so its name, flags and mark may no longer
    // hold once the unit changes.
    const int ac = doc->ColumnOf(CCwDoc::KindAccount, half);
    if (ac >= 0)
        ApplyAccountToRow(half, doc->Rows()[row].value(ac), row, ac);
}

// First puts everything derived from the account back to neutral, then looks the code up and fills
// in what it finds. A blank, refused or unknown code thus leaves nothing of the former account
// behind. Cells the account does not use are cleared at the end, and the grid is rebuilt if its
// columns no longer fit.
void CCwView::ApplyAccountToRow(int half, const QString& text, int row, int column)
{
    CCwDoc* doc = CwDoc();
    const QString unit = doc->GetCellValue(row, column, true);
    const bool accounting = doc->ModuleNumber() == QoModuleAccounting;
    CCwPrj local;
    // In the accounting module the lookup fills the document's own account; elsewhere a local one
    // is used, so the account bound to the document is left alone.
    CCwPrj& account = accounting ? doc->Account() : local;
    account = CCwPrj();
    QStringList& cells = doc->Rows()[row];
    QString& marks = doc->RowFlags()[row];
    const int nameColumn = doc->ColumnOf(CCwDoc::KindName, half);
    if (nameColumn >= 0)
        cells[nameColumn].clear();
    doc->SetHidden(row, half, CCwDoc::HidName, QString());
    doc->SetHidden(row, half, CCwDoc::HidFlags, QStringLiteral("0"));
    doc->SetHidden(row, half, CCwDoc::HidCategory, QStringLiteral("0"));
    if (accounting) {
        doc->SetHidden(row, half, CCwDoc::HidDirection, QStringLiteral("1"));
        doc->SetHidden(row, half, CCwDoc::HidBudget, QStringLiteral("0"));
    }
    if (column < marks.size())
        marks[column] = u'0';
    QString code = text.trimmed();
    if (!code.isEmpty()) {
        const int valid = account.CheckAccountEntry(doc->Db(), qMax(1, doc->ModuleNumber()), doc->EntryMode() != 1,
                                                    true, doc->FullNames(), code, unit)
            ? 1
            : 0;
        if (accounting)
            doc->SetAccountFound(valid);
        // An account whose figures come from elsewhere may only go into a half without amounts.
        if (valid && !WholeRowsSelected() && account.GetAttribute(0) != 0
            && (!accounting || doc->HalfHasAmounts(half, row))) {
            // A refused account is wiped from the cell as well as from the lookup, so the row ends
            // as if the cell were blank, without mark or beep. In the accounting module this needs
            // amounts in the half; in other modules attribute 0 alone is enough.
            account = CCwPrj();
            cells[column].clear();
            code.clear();
        }
        if (!code.isEmpty()) {
            if (valid) {
                // Packs attribute 6 as bit 1 and attribute 7 as bit 2 for IsCellEditable and the
                // clearing below. Attributes of 1 and 1 give 3; 0 and 1 give 2. The sum works as
                // bits only while both are 0 or 1.
                doc->SetHidden(row, half, CCwDoc::HidFlags,
                               QString::number(account.GetAttribute(6) + 2 * account.GetAttribute(7)));
                if (accounting && account.GetAttribute(0) != 0)
                    doc->SetHidden(row, half, CCwDoc::HidCategory, QStringLiteral("1"));
            }
            doc->SetHidden(row, half, CCwDoc::HidName, account.GetName());
            if (nameColumn >= 0)
                cells[nameColumn] = account.GetName();
            if (accounting && account.GetLong(CQoPrj::ColDirection) < 0)
                doc->SetHidden(row, half, CCwDoc::HidDirection, QStringLiteral("-1"));
            const bool budget = account.GetAttribute(1) >= 7;
            bool fault = !valid;
            // In entry mode 2 budget accounts belong to half 1 and the others to half 0. A valid
            // account in the wrong half is marked like an unknown one, but its name and flags stay
            // in the row.
            if (accounting && doc->EntryMode() == 2 && valid && (budget ? 1 : 0) != half)
                fault = true;
            if (fault) {
                if (column < marks.size())
                    marks[column] = u'1';
                QApplication::beep();
            }
            if (accounting && doc->HiddenCount() >= 7)
                doc->SetHidden(row, half, CCwDoc::HidBudget, QString::number(budget ? 1 : 0));
        }
    }
    // Read back from the row, so a blank or refused code arrives here with the 0 set at the start
    // and loses its quantity and currency cells too.
    const int flags = StrToInt(doc->Hidden(row, half, CCwDoc::HidFlags));
    const auto clear = [&](int kind) {
        const int c = doc->ColumnOf(kind, half);
        if (c >= 0)
            cells[c].clear();
    };
    // Without the bit these cells can no longer be edited in the accounting module, so a leftover
    // figure could not be removed by hand and would still enter RecalculateRow.
    if (!(flags & 1)) {
        clear(CCwDoc::KindQuantity);
        clear(CCwDoc::KindPrice);
    }
    if (!(flags & 2)) {
        clear(CCwDoc::KindForeign);
        clear(CCwDoc::KindRate);
    }
    // RecomputeFlags has already switched the document to the new flags. The old ones are put back
    // because RebuildGrid must collect the rows under the columns they were written for; it
    // computes the new flags itself afterwards.
    const int old = doc->Flags();
    if (doc->RecomputeFlags()) {
        doc->SetFlags(old);
        // This clears Rows() and RowFlags(), so the references cells and marks, and the row's
        // former column positions, must not be used after the call.
        RebuildGrid();
    }
    viewport()->update();
}

// Which way the sums run depends on the edited column: an amount yields the price and rate, while
// a quantity, price, foreign amount or rate yields the amount. The results go straight into the
// cells, not through OnCellTextChanged, so they do not set off another round.
void CCwView::RecalculateRow(int half, const QString& text, int row, int column)
{
    CCwDoc* doc = CwDoc();
    QStringList& cells = doc->Rows()[row];
    const int cq = doc->ColumnOf(CCwDoc::KindQuantity, half);
    const int cw = doc->ColumnOf(CCwDoc::KindForeign, half);
    const int cp = doc->ColumnOf(CCwDoc::KindPrice, half);
    const int cx = doc->ColumnOf(CCwDoc::KindRate, half);
    const int cd = doc->ColumnOf(CCwDoc::KindDebit, half);
    const int cc = doc->ColumnOf(CCwDoc::KindCredit, half);
    // The edited column is read from the text passed in, the others from the row. A column the
    // grid lacks has index -1 and counts as 0.
    const auto value = [&](int c) { return c < 0 ? 0.0 : (c == column ? checkedNumberOf(text) : checkedNumberOf(cells[c])); };
    double q = value(cq), w = value(cw), p = value(cp), x = value(cx), d = value(cd), c = value(cc);
    // A price or rate is kept positive; the sign belongs to the quantity or foreign amount. A
    // price typed as -5 becomes 5, and with quantity -2 the amount is -10.
    if (cp >= 0 && p < 0) {
        p = -p;
        cells[cp] = DoubleToText(p);
    }
    if (cx >= 0 && x < 0) {
        x = -x;
        cells[cx] = DoubleToText(x);
    }
    // A line carries either a debit or a credit, so a non-zero entry on one side empties the
    // other. Typing zero leaves the other side as it is.
    if (column == cd && isNonZero(d) && cc >= 0) {
        c = 0;
        cells[cc].clear();
    } else if (column == cc && isNonZero(c) && cd >= 0) {
        d = 0;
        cells[cd].clear();
    }
    // The test for column >= 0 is needed because absent columns are -1 too, and a column of -1
    // would otherwise match them.
    if (column >= 0 && (column == cd || column == cc)) {
        // Debit 100 with quantity 4 gives price 25. A zero quantity is skipped to avoid the
        // division, and a quotient below zero, as from 100 and -4, is stored as 0.
        const double a = isNonZero(d) ? d : c;
        if (cp >= 0 && isNonZero(q))
            cells[cp] = DoubleToText(qMax(0.0, a / q));
        if (cx >= 0 && isNonZero(w))
            cells[cx] = DoubleToText(qMax(0.0, a / w));
    }
    // The product replaces the amount on the side already in use: the credit cell when the credit
    // is non-zero, otherwise the debit. Quantity 3 at price 2.5 on a credit line writes 7.5 to the
    // credit.
    const auto putAmount = [&](double amount) {
        if (cd < 0)
            return;
        const int target = cc >= 0 && isNonZero(c) ? cc : cd;
        cells[target] = plainAmountText(RoundDecimal(2, amount));
    };
    if (column >= 0 && (column == cq || column == cp))
        putAmount(p * q);
    if (column >= 0 && (column == cw || column == cx))
        putAmount(x * w);
    viewport()->update();
}

// Copies the amount to the other side and lets RecalculateRow empty the source, which it does for
// a non-zero amount. A debit of 50 becomes a credit of 50 with the debit blank.
void CCwView::ChangeAmountDirection(int toCredit)
{
    CCwDoc* doc = CwDoc();
    // Adding toCredit to 43026 yields CmdChangeToDebit or CmdChangeToCredit, so the argument must
    // be exactly 0 or 1.
    if (!doc || !CanEditCommand(43026 + toCredit))
        return;
    const int half = doc->IsSecondHalfColumn(m_cursorColumn);
    const int source = doc->ColumnOf(toCredit ? CCwDoc::KindDebit : CCwDoc::KindCredit, half);
    const int target = doc->ColumnOf(toCredit ? CCwDoc::KindCredit : CCwDoc::KindDebit, half);
    if (source < 0 || target < 0)
        return;
    const QString text = doc->Rows()[m_cursorRow].value(source);
    doc->SetCellText(m_cursorRow, target, kText, text);
    OnCellTextChanged(text, m_cursorRow, target, kText);
    SetCurrentCell(m_cursorRow, target, 0, kText);
}

void CCwView::OnCellEntered()
{
    CCwDoc* doc = CwDoc();
    const bool body = doc && NormalizeAreaName(m_cursorArea) == kText;
    // Called for its effect on the document, the result being dropped. It is repeated after
    // OnEnterCell because an override may have looked at other cells meanwhile.
    if (body)
        doc->GetCellValue(m_cursorRow, m_cursorColumn, true);
    OnEnterCell(m_cursorRow, m_cursorColumn, m_cursorArea);
    if (body)
        doc->GetCellValue(m_cursorRow, m_cursorColumn, true);
}

int CCwView::FillRateFromTable(int row, int column, const QString& currency, const QString& date)
{
    CCwDoc* doc = CwDoc();
    if (!doc || currency.trimmed().isEmpty() || row < 0 || row >= doc->RowCount()
        || !doc->Rows().value(row).value(column).trimmed().isEmpty())
        return 0;
    QList<CQords> rates;
    if (CWbr::LoadRates(doc->Db(), currency.trimmed(), QString(), rates) <= 0)
        return 0;
    // Newest first: a rate holds from its day on, so the first one not after the date applies.
    for (const CQords& r : std::as_const(rates)) {
        // Comparing as text is right because yyyymmdd sorts by time: for the date 20240310 a
        // record of 20240315 is passed over and one of 20240301 is taken. An empty date takes the
        // first record.
        if (!date.isEmpty() && r.GetStr(CWbr::ColDate).trimmed() > date.trimmed())
            continue;
        const double buying = r.GetDouble(CWbr::ColBuying);
        const QString text = DoubleToText(isNonZero(buying) ? buying : r.GetDouble(CWbr::ColSelling));
        if (text.isEmpty())
            return 0;
        doc->SetCellText(row, column, kText, text);
        OnCellTextChanged(text, row, column, kText);
        // The cell being edited also has its text in m_editText; without this refresh the editor
        // would still hold the blank from before.
        if (row == m_cursorRow && column == m_cursorColumn) {
            QString type;
            int length = 0, extra = 0;
            GetCellEditInfo(row, column, kText, m_editText, type, length, extra, 0);
        }
        viewport()->update();
        return 1;
    }
    return 0;
}

// The order is essential: records are collected while the old columns still describe the rows,
// then the flags and columns are renewed, and only then are the rows cleared and filled again from
// the records.
void CCwView::RebuildGrid()
{
    CCwDoc* doc = CwDoc();
    doc->ForEachHeadFootCell(0);
    QList<CQords> first;
    QList<CQords> second;
    doc->CollectHalfRecords(0, first);
    const bool two = doc->ModuleNumber() == QoModuleAccounting && doc->EntryMode() == 2;
    if (two)
        doc->CollectHalfRecords(1, second);
    doc->RecomputeFlags();
    doc->LoadData();
    doc->ForEachHeadFootCell(1);
    doc->Rows().clear();
    doc->RowFlags().clear();
    // The halves are paired by index, record i of each going into row i, and the first half sets
    // the number of rows.
    for (int i = 0; i < first.size(); ++i) {
        QStringList row;
        QString marks;
        doc->NewBlankRow(row, marks);
        doc->OnAccountEntered(0, row, marks, CCwBill(first.at(i)));
        if (two && i < second.size())
            doc->OnAccountEntered(1, row, marks, CCwBill(second.at(i)));
        doc->Rows() << row;
        doc->RowFlags() << marks;
    }
    if (doc->Rows().isEmpty())
        doc->InitBlankBody();
    // Fewer columns may be shown than before; a cursor at column 9 with 8 columns left moves to 7.
    if (m_cursorColumn >= doc->ShownCount())
        m_cursorColumn = qMax(0, doc->ShownCount() - 1);
    doc->SetReadOnlyFlag(doc->IsReadOnly());
    SetEditMode(!doc->ReadOnlyFlag());
    LoadLayout();
    UpdateScrollSizes(true);
}

// ----------------------------------------------------------------------------- commands

int CCwView::IsCommandEnabled(int commandId)
{
    CCwDoc* doc = CwDoc();
    if (!doc)
        return 1;
    const bool body = NormalizeAreaName(m_cursorArea) == kText;
    const int half = doc->IsSecondHalfColumn(m_cursorColumn);
    const bool accounting = doc->ModuleNumber() == QoModuleAccounting;
    // value() gives an empty list for a row that does not exist, and the const reference keeps
    // that temporary alive, so the cell reads below yield empty texts instead of going out of
    // range.
    const QStringList& cells = doc->Rows().value(m_cursorRow);
    switch (commandId) {
    case CmdChangeToDebit:
    case CmdChangeToCredit: {
        if (!body || doc->ReadOnlyFlag())
            return 0;
        const int summary = doc->ColumnOf(CCwDoc::KindSummary, half);
        if (summary < 0 || !IsCellEditable(m_cursorRow, summary, kText))
            return 0;
        const bool toCredit = commandId == CmdChangeToCredit;
        // "here" is the side the amount would leave, so the cursor has to stand on it: changing to
        // credit is offered from the debit cell only.
        const int here = doc->ColumnOf(toCredit ? CCwDoc::KindDebit : CCwDoc::KindCredit, half);
        const int other = doc->ColumnOf(toCredit ? CCwDoc::KindCredit : CCwDoc::KindDebit, half);
        if (here < 0 || here != m_cursorColumn || other < 0)
            return 0;
        // The absolute value is tested so that negative amounts can change sides too.
        return qAbs(checkedNumberOf(cells.value(here))) > 0.001 ? 1 : 0;
    }
    case CmdBudgetIndicator:
        // The indicator subsystem brings the dialog; until then, and without its module, none.
        return body && (doc->IsVoucherDocument() || doc->ModuleNumber() == 5) && FindDataType(5, true)
                       && CwEditorHooks().indicatorBalance
                   ? 1
                   : 0;
    case CmdPickAccount:
        return body ? 1 : 0;
    case CmdAccountBook: {
        CQoApp* app = GetQoApp();
        if (!body || !app || !app->CheckModuleRight(doc->ModuleNumber(), 30, 0))
            return 0;
        const int account = doc->ColumnOf(CCwDoc::KindAccount, half);
        // With an account column the line's own account must be filled in; without one, the
        // account bound to the document decides.
        if (account >= 0)
            return cells.value(account).trimmed().isEmpty() ? 0 : 1;
        return doc->Account().GetCode().trimmed().isEmpty() ? 0 : 1;
    }
    case CmdAuxiliaryFullNames: {
        if (doc->IsVoucherDocument() || doc->DocKind() != 0 || doc->GroupCount() <= 0)
            return 0;
        if (doc->ColumnOf(CCwDoc::KindAccount, half) >= 0)
            return 1;
        for (int g = 0; g < kQoAuxGroups; ++g)
            if (doc->ColumnOf(CCwDoc::KindAuxiliary + g, half) >= 0)
                return 1;
        return 0;
    }
    // This mode and double entry exclude each other: entry mode 2 disables this command and entry
    // mode 1 disables the next, so one has to be switched off before the other is offered.
    case CmdMainAndAttached:
        return doc->DocKind() == 0 && accounting && doc->GroupCount() > 0 && doc->EntryMode() != 2 ? 1 : 0;
    case CmdDoubleEntry:
        return doc->DocKind() == 0 && accounting && doc->EntryMode() != 1 ? 1 : 0;
    default:
        return 1;
    }
}

void CCwView::BuildContextMenu(QMenu* menu)
{
    CCwDoc* doc = CwDoc();
    if (!doc)
        return;
    // New items go in front of this one, in the order of the calls. Should the menu have no such
    // item, the null pointer makes QMenu append them at the end.
    QAction* cut = FindMenuCommand(menu, QoCmd::Cut);
    // A checked value of -1 makes a plain item, while 0 or 1 makes a checkable one showing that
    // state. With always set the enabling rule is not asked here, though RemoveUnusableItems may
    // still drop the item.
    const auto insert = [&](int commandId, const QString& text, bool always = false, int checked = -1) {
        if (!always && !IsCommandEnabled(commandId))
            return;
        QAction* action = MakeCommandAction(menu, commandId, text);
        if (checked >= 0) {
            action->setCheckable(true);
            action->setChecked(checked != 0);
        }
        menu->insertAction(cut, action);
    };
    insert(CmdPickAccount, QStringLiteral("科目(&S)...\tF2"));
    insert(CmdAccountBook, QStringLiteral("查账"));
    insert(CmdAuxiliaryFullNames, QStringLiteral("显示辅助科目全名"), false, doc->FullNames());
    insert(CmdShowMainCode, QStringLiteral("显示主科目代码"), true, doc->ShowMainCode());
    insert(CmdMainAndAttached, QStringLiteral("主附凭证模式"), false, doc->EntryMode() == 1);
    insert(CmdDoubleEntry, QStringLiteral("水平双分录"), false, doc->EntryMode() == 2);
    // Both directions share one caption, yet at most one appears, since each needs the cursor on
    // the opposite side.
    insert(CmdChangeToDebit, QStringLiteral("金额变向\tCtrl+←"));
    insert(CmdChangeToCredit, QStringLiteral("金额变向\tCtrl+→"));
    menu->insertSeparator(cut);
    insert(CmdBudgetIndicator, QStringLiteral("预算指标 ..."));
    // A voucher's lines are never filled a whole column at a time.
    if (doc->IsVoucherDocument()) {
        if (QAction* fill = FindMenuCommand(menu, QoViewCmd::ColumnValue)) {
            menu->removeAction(fill);
            delete fill;
        }
    }
    RemoveUnusableItems(menu);
}

void CCwView::RemoveUnusableItems(QMenu* menu)
{
    // actions() returns its own list, so removing entries from the menu does not disturb the loop.
    // Entries with command id 0 are passed over.
    for (QAction* action : menu->actions()) {
        const int id = CommandIdOf(action);
        if (id && !IsCmdAvailable(id)) {
            menu->removeAction(action);
            delete action;
        }
    }
    RemoveMenuSeparators(menu);
}

bool CCwView::IsCmdAvailable(int commandId)
{
    switch (commandId) {
    case CmdChangeToDebit:
    case CmdChangeToCredit:
    case CmdBudgetIndicator:
    case CmdPickAccount:
    case CmdAccountBook:
    case CmdAuxiliaryFullNames:
    case CmdShowMainCode:
        return CanEditCommand(commandId) != 0;
    // CmdMainAndAttached and CmdDoubleEntry have no case here or in RunCommand, so both go to the
    // base class unless a derived view takes them.
    default:
        return CForthView::IsCmdAvailable(commandId);
    }
}

bool CCwView::RunCommand(int commandId)
{
    switch (commandId) {
    case CmdChangeToDebit:
    case CmdChangeToCredit:
        ChangeAmountDirection(commandId == CmdChangeToCredit ? 1 : 0);
        return true;
    case CmdPickAccount:
        // The command counts as handled even when it is not allowed, so it does not go on to the
        // base class.
        if (CanEditCommand(commandId))
            PickAccountForCell();
        return true;
    case CmdAccountBook:
        ShowAccountBook();
        return true;
    case CmdAuxiliaryFullNames:
        if (CanEditCommand(commandId))
            ToggleAuxiliaryFullNames();
        return true;
    case CmdShowMainCode:
        OnShowMainAccountCode();
        return true;
    case CmdBudgetIndicator:
        OnBudgetIndicator();
        return true;
    default:
        return CForthView::RunCommand(commandId);
    }
}

void CCwView::ToggleAuxiliaryFullNames()
{
    CCwDoc* doc = CwDoc();
    if (!doc)
        return;
    // The switch is set before the rows make their round trip through records, so that LoadRows
    // writes the names in the new form.
    doc->SetFullNames(doc->FullNames() ? 0 : 1);
    QList<CQords> records;
    doc->RowsToRecords(records);
    doc->LoadRows(records);
    viewport()->update();
}

void CCwView::OnShowMainAccountCode()
{
    CCwDoc* doc = CwDoc();
    if (!doc || !CanEditCommand(CmdShowMainCode))
        return;
    doc->SetShowMainCode(doc->ShowMainCode() ? 0 : 1);
    viewport()->update();
}

QStringList CCwView::AccountBookConditions()
{
    CCwDoc* doc = CwDoc();
    if (!doc)
        return {};
    const int row = m_cursorRow;
    const int half = doc->IsSecondHalfColumn(m_cursorColumn);
    const QString unit = doc->GetCellValue(row, m_cursorColumn, true);
    const QStringList& cells = doc->Rows().value(row);
    const int accountColumn = doc->ColumnOf(CCwDoc::KindAccount, half);
    QString account;
    if (accountColumn >= 0) {
        account = cells.value(accountColumn).trimmed();
    } else if (!doc->IsVoucherDocument()) {
        // The bound account with the row's subjects of the groups it carries.
        QStringList codes;
        // Every group adds an entry, blank when the account does not carry it or the grid has no
        // column for it, so a code's position in the list still tells its group.
        const QString modes = doc->Account().GetStr(CQoPrj::ColAuxModes);
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const int column = doc->ColumnOf(CCwDoc::KindAuxiliary + g, half);
            codes << (GetAuxiliaryMode(g, modes) != 0 && column >= 0 ? GetFirstWord(cells.value(column).trimmed())
                                                                     : QString());
        }
        account = JoinAccountCodes(codes, doc->Account().GetCode().trimmed(), QString());
    }
    // The first four characters of the period are the year: 202403 gives the range 202401 to
    // 202412.
    const QString year = doc->GetRowPeriodText(row).left(4);
    return {unit, account, QStringLiteral("-3"), year + QStringLiteral("01"), year + QStringLiteral("12")};
}

void CCwView::ShowAccountBook()
{
    CCwDoc* doc = CwDoc();
    CQoApp* app = GetQoApp();
    // RunCommand calls this without asking IsCommandEnabled, so the right has to be checked here.
    if (!doc || !app || !app->CheckModuleRight(doc->ModuleNumber(), 30, 1))
        return;
    const int module = doc->ModuleNumber();
    OpenAccountBook(module == QoModuleAccounting ? 104 : (module == 5 ? 424 : 124), AccountBookConditions());
}

CVrlDoc* CCwView::OpenAccountBook(int form, const QStringList& conditions)
{
    return OpenDocumentForKey(form, QStringLiteral("标准账簿"), conditions);
}

void CCwView::OnBudgetIndicator()
{
    CCwDoc* doc = CwDoc();
    const auto& pickIndicator = CwEditorHooks().indicatorBalance;
    if (!doc || !pickIndicator || !CanEditCommand(CmdBudgetIndicator))
        return;
    // The position is kept in locals because the dialog and a grid rebuild may move the cursor;
    // the codes and the final SetCurrentCell must use the cell the command started from.
    const int row = m_cursorRow;
    const int column = m_cursorColumn;
    const int half = doc->IsSecondHalfColumn(column);
    const bool editable = !doc->ReadOnlyFlag() && IsCellEditable(row, column, kText);
    const bool voucher = doc->IsVoucherDocument();
    const QStringList cells = doc->Rows().value(row);
    const int accountColumn = doc->ColumnOf(CCwDoc::KindAccount, half);
    QString account = accountColumn >= 0 ? cells.value(accountColumn).trimmed() : QString();
    if (account.isEmpty() && doc->ModuleNumber() != QoModuleAccounting)
        account = doc->Account().GetCode().trimmed();

    CCwBill line;
    if (CCwBill* header = doc->GetHeaderRecord())
        line = *header;
    line.SetUnit(doc->GetCellValue(row, column, true));
    line.SetAccountCodes(account);
    if (!voucher) {
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const int c = doc->ColumnOf(CCwDoc::KindAuxiliary + g, half);
            if (c >= 0)
                line.GetStr(CCwBill::ColAux0 + g) = GetFirstWord(cells.value(c).trimmed());
        }
    }
    // A voucher's header has to pass its check before the dialog opens. The reason is shown here
    // only if the connection is set to show errors.
    if (voucher && !doc->CheckHeader()) {
        CQodbs* db = doc->Db();
        if (db && db->GetShowErrors()) {
            const QString error = db->GetLastError();
            QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
        }
        return;
    }
    CCwBill chosen;
    // In a cell that cannot be edited the dialog still opens to show the balance, but whatever is
    // chosen there is not written.
    if (!pickIndicator(doc, editable, line, chosen, this) || !editable)
        return;
    // The line keeps its own main account; the choice contributes the auxiliary codes.
    chosen.GetStr(CCwBill::ColAccount) = line.GetStr(CCwBill::ColAccount);
    if (column == accountColumn) {
        const QString key = chosen.AccountKey();
        doc->SetCellText(row, column, kText, key);
        OnCellTextChanged(key, row, column, kText);
    } else if (!voucher) {
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const int c = doc->ColumnOf(CCwDoc::KindAuxiliary + g, half);
            const QString code = chosen.GetStr(CCwBill::ColAux0 + g).trimmed();
            // A cell that already begins with the code is left alone, name included. An empty code
            // is a prefix of any filled cell, so a group the choice leaves blank does not erase
            // what is there.
            if (c < 0 || doc->Rows().value(row).value(c).startsWith(code))
                continue;
            doc->SetCellText(row, c, kText, code);
            OnCellTextChanged(code, row, c, kText);
        }
    }
    MarkModified();
    SetCurrentCell(row, column, 0, kText);
    viewport()->update();
}

// ----------------------------------------------------------------------------- mouse and keys

void CCwView::mouseDoubleClickEvent(QMouseEvent* event)
{
    CCwDoc* doc = CwDoc();
    // The cell tested is the cursor's, not one worked out from the event's position. Outside edit
    // mode, or on a cell of another kind, the base class handles the double-click.
    if (doc && event->button() == Qt::LeftButton && NormalizeAreaName(m_cursorArea) == kText
        && doc->KindOf(m_cursorColumn) - CCwDoc::HalfOffset * doc->IsSecondHalfColumn(m_cursorColumn)
               == CCwDoc::KindSummary
        && IsEditMode() && IsCellEditable(m_cursorRow, m_cursorColumn, kText)) {
        event->accept();
        FillFromNearestRow();
        return;
    }
    CForthView::mouseDoubleClickEvent(event);
}

void CCwView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The modifiers must equal Ctrl exactly, so Ctrl+Shift+Left goes to the base class, as do both
    // keys while a value list is open.
    if (event->modifiers() == Qt::ControlModifier && (key == Qt::Key_Left || key == Qt::Key_Right)
        && !IsValueListVisible()) {
        const int commandId = key == Qt::Key_Left ? CmdChangeToDebit : CmdChangeToCredit;
        if (IsCmdAvailable(commandId))
            RunCommand(commandId);
        // Accepted even when the amount cannot be moved, so the combination does nothing else in
        // the grid.
        event->accept();
        return;
    }
    CForthView::keyPressEvent(event);
}
