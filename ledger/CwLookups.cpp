/*
 * Reads vouchers into list rows for the accounting views, and completes, checks and picks the
 * unit, summary, account and auxiliary cells of a ledger grid. While the operator types,
 * GetValueList fills the list box, for an account one part at a time, and m_completionPrefix keeps
 * the parts already settled. NormalizeInput puts that prefix before the picked code and may add
 * the letter of the next auxiliary group, from which the next listing goes on. LookupCellValue
 * lets settled cells pass, while SelectCellValue and PickAccountForCell open dialogs whose
 * accepted text goes through PutPickedText.
 */
#include "ledger/CwLookups.h"
#include "ledger/LedgerSelection.h"

#include "accounts/AccountLookup.h"
#include "accounts/AccountingParameters.h"
#include "accounts/CCwPrjDlg.h"
#include "accounts/CMryLib.h"
#include "accounts/CMryLibDlg.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQoDwDlg.h"
#include "codetables/CQodw.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CCwBill.h"
#include "ledger/CwDoc.h"
#include "ledger/CwEditorHooks.h"
#include "ledger/CwView.h"
#include "shell/ModuleIds.h"
#include "views/FormAreas.h"
#include "views/ViewDialogs.h"
#include "views/ViewListBox.h"

#include <QSqlQuery>

// Returns the number of rows put in out, or -1 when the statement cannot be prepared or run; out
// is emptied first either way. Without perLine it reads one row per voucher record and ignores
// sideFilter; with it the movement lines are joined to their accounts and grouped back into
// vouchers. Both statements must yield the same 13 columns in the same order, because one loop
// reads them by position.
int QueryVoucherList(CQodbs* db, bool perLine, int sideFilter, const LedgerSelection& vouchers,
                     QList<QoVoucherListRow>& out)
{
    out.clear();
    const bool unitKey = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
    // Without the parameter a constant takes the unit's place, which keeps the column positions,
    // and the unit drops out of grouping and ordering: lines of different units with the same TT
    // and CER then form one voucher.
    const QString keys = unitKey ? QStringLiteral("HDO,TT,CER") : QStringLiteral("'',TT,CER");
    const QString groups = unitKey ? QStringLiteral("HDO,TT,CER") : QStringLiteral("TT,CER");
    // The values of the statement's conditions, in the order their placeholders stand in it.
    QStringList values;
    // Appends the values as a side effect of handing out the SQL text. Each condition must
    // therefore be built once, in a statement of its own, and in the order its text stands in the
    // final SQL; two calls within one argument list would run in no fixed order.
    const auto condition = [&values](const LedgerWhere& where) {
        values += where.values;
        return where.sql;
    };
    QString sql;
    if (!perLine) {
        const LedgerWhere where = BuildLedgerWhere(vouchers);
        // Here a voucher counts as 1 financial and 0 budget lines and its summary is read twice,
        // which fills the places that the grouped statement gives to the first summary and the two
        // counts.
        sql = QStringLiteral("Select %1,T,PN,BZ,MRY,MRY,1,0,OPR0,OPR1,OPR2 From %2")
                  .arg(keys, CCwBill::GetBookTableName(true, 1, 0));
        if (!where.IsEmpty())
            sql += QStringLiteral(" Where ") + condition(where);
    } else {
        // The voucher's movement lines.
        LedgerSelection lines;
        lines.rows = LedgerSelection::Movements;
        lines.allOf = {vouchers};
        const LedgerWhere linesWhere = BuildLedgerWhere(lines);
        // The class digit of the line's account (NULL where none is found), which puts the
        // line in its half of the voucher.
        const QString side = QStringLiteral("\aMid\b(B.LB,2,1) As LB");
        LedgerSelection halves[2];
        halves[0].half = 0;
        halves[1].half = 1;
        // An account of a unit serves the lines of its sub-units: the unit codes are prefixes,
        // compared as they stand.
        LedgerSelection ofAccount;
        ofAccount.alias = QStringLiteral("A");
        ofAccount.sameAs.account = QStringLiteral("B.KNO");
        ofAccount.sameAs.unitPrefix = QStringLiteral("B.HDO");
        // The voucher's summary is its first line's.
        LedgerSelection firstLine;
        firstLine.line = 0;
        // The parts in the order they stand in the statement, so that their values follow.
        const QString summary =
            condition(BuildLedgerSum(firstLine, {QStringLiteral("MRY"), {}}, QStringLiteral("''"), QStringLiteral("max")));
        // The lines of a half count 1 each.
        const auto linesOf = [&](const LedgerSelection& half) {
            return condition(BuildLedgerSum(half, {QStringLiteral("1"), {}}, QStringLiteral("0"), QStringLiteral("sum")));
        };
        const QString financial = linesOf(halves[0]);
        const QString budget = linesOf(halves[1]);
        const QString inner = QStringLiteral("Select * From %1 Where %2")
                                  .arg(CCwBill::GetBookTableName(false, 1, 0), condition(linesWhere));
        // A left join keeps a line whose account is not found, so its voucher stays in the list.
        const QString joined = QStringLiteral("Select A.*,%1 From (%2) As A Left Join %3 As B On (%4)")
                                   .arg(side, inner, CQoPrj().GetTableName(QoAccountLedger),
                                        condition(BuildLedgerWhere(ofAccount)));
        // The arg call with several texts replaces all markers in one pass, so a percent sign
        // inside an inserted part is not taken for a marker. In the statement %6, %4 and %5 come
        // before %2, which is the order in which their values were collected above.
        sql = QStringLiteral("Select %1,max(T),max(PN),max(BZ),max(MRY),%6,%4,%5,max(OPR0),max(OPR1),max(OPR2) From (%2) As C"
                             " Group By %3")
                  .arg(keys, joined, groups, financial, budget, summary);
        // The vouchers of the financial half alone (1), of the budget half alone (2) or of both (3).
        LedgerGroupSelection groupsKept;
        // The wanted half is halves[sideFilter - 1] and the other one halves[2 - sideFilter]: 1
        // keeps halves[0] without halves[1], 2 keeps halves[1] without halves[0]. A value outside
        // 1 to 3 sets no half condition.
        if (sideFilter == 1 || sideFilter == 2) {
            groupsKept.withRowsOf = {halves[sideFilter - 1]};
            groupsKept.withoutRowsOf = {halves[2 - sideFilter]};
        } else if (sideFilter == 3) {
            groupsKept.withRowsOf = {halves[0], halves[1]};
        }
        // Built last, since its placeholders stand behind all the others.
        const LedgerWhere having = BuildLedgerHaving(groupsKept);
        if (!having.IsEmpty())
            sql += QStringLiteral(" Having ") + condition(having);
    }
    sql += QStringLiteral(" Order By ") + groups;
    QSqlQuery q;
    if (!db->PrepareCommand(q, sql))
        return -1;
    for (const QString& value : std::as_const(values))
        q.addBindValue(value);
    if (!db->RunCommand(q))
        return -1;
    int n = 0;
    while (q.next()) {
        const auto text = [&q](int i) { return q.value(i).toString(); };
        QoVoucherListRow r;
        r.unit = text(0).trimmed();
        r.month = text(1).trimmed();
        r.number = text(2).trimmed();
        r.date = text(3).trimmed();
        r.attachments = text(4).toDouble();
        r.flag = text(5).toDouble();
        r.summary = text(6);
        r.firstSummary = text(7);
        r.financialLines = text(8).toDouble();
        r.budgetLines = text(9).toDouble();
        r.maker = text(10).trimmed();
        r.reviewer = text(11).trimmed();
        r.cashier = text(12).trimmed();
        out << r;
        ++n;
    }
    return n;
}

// ----------------------------------------------------------------------------- the view's lookups

namespace {

// The kind of the column in its half (kind k of half 1 is k + 60).
int kindInHalf(CCwDoc* doc, int column, int* half = nullptr)
{
    const int h = doc->IsSecondHalfColumn(column);
    if (half)
        *half = h;
    // In half 1 a shown kind of 62 gives 62 - 60 = 2, KindAccount, so callers compare with the
    // same constants in both halves.
    return doc->KindOf(column) - CCwDoc::HalfOffset * h;
}

bool isAuxiliaryKind(int kind)
{
    // Each auxiliary group has a kind of its own from 40 on, so the group is the kind less
    // KindAuxiliary: kind 42 is group 2.
    return kind >= CCwDoc::KindAuxiliary && kind < CCwDoc::KindAuxiliary + kQoAuxGroups;
}

// The blank after the code lets NormalizeInput take the code back as the first word of a picked
// line. A nameColumn of -1 uses the record's own name.
QString codeAndName(const CQords& record, int nameColumn = -1)
{
    const QString name = nameColumn >= 0 ? record.GetStr(nameColumn) : record.GetName();
    return QStringLiteral("%1 %2").arg(record.GetCode().trimmed(), name.trimmed());
}

} // namespace

// Returns 1 when the box has entries to show, else 0. The result argument is set only after a
// search that left the box empty; the early exits leave it as the caller passed it.
int CCwView::GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area)
{
    size = QSize(300, 200);
    CCwDoc* doc = CwDoc();
    if (mode == 0 || !doc || NormalizeAreaName(area) != kText || !IsCellEditable(row, column, area))
        return 0;
    int half = 0;
    const int kind = kindInHalf(doc, column, &half);
    const bool auxiliary = isAuxiliaryKind(kind) && !doc->IsVoucherDocument();
    if (kind != CCwDoc::KindSummary && kind != CCwDoc::KindAccount && kind != CCwDoc::KindUnit && !auxiliary)
        return 0;
    // listAccountCandidates only appends to the prefix, so it has to start empty for each listing.
    m_completionPrefix.clear();
    CViewListBox* box = ValueListBox();
    box->clear();
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(row, column, area, text, type, length, extra, 0);
    // Group letters are compared as capitals later on, so "1001\b05" has to become "1001\B05"
    // here.
    text = text.toUpper();
    const QString unit = doc->GetCellValue(row, column, true);
    CQodbs* db = doc->Db();
    bool unmatched = false;

    if (kind == CCwDoc::KindSummary) {
        QStringList phrases;
        if (ListSummaryPhrases(db, text, phrases) > 0)
            box->addItems(phrases);
    } else if (kind == CCwDoc::KindUnit) {
        QList<CQords> units;
        CQodw().Search(db, 0, QString(), text, units);
        for (const CQords& u : std::as_const(units)) {
            // The cashier keeps the books of the root unit and its sub-units only.
            if (doc->ModuleNumber() == QoModuleCashier && !u.GetCode().startsWith(doc->RootUnit()))
                continue;
            box->addItem(codeAndName(u, CQodw::ColShortName));
        }
    } else if (auxiliary) {
        QList<CQords> subjects;
        // The tables of the groups follow each other from QoAccountSubjects: kind 42 searches
        // QoAccountSubjects + 2, the group written with the letter C in an account entry.
        CQoPrj().Search(db, QoAccountSubjects + kind - CCwDoc::KindAuxiliary, unit, text, subjects);
        for (const CQords& s : std::as_const(subjects))
            box->addItem(codeAndName(s));
    } else {
        unmatched = listAccountCandidates(doc, half, unit, text);
    }
    if (box->count() > 0)
        return 1;
    // Nothing matches: the text stays as typed and is judged when it is stored. An account
    // entry that matches nothing keeps Enter in its cell (a staff code still missing behind
    // "\B", say), so that the line does not go on to its amount unfinished.
    result = unmatched ? 1 : 0;
    HideValueList(true);
    return 0;
}

// Walks the typed text part by part: v is -1 for the main account, then the index of a group. With
// "1001\B05" and an account carrying group 1 but not group 0, "1001" settles first, the prefix
// grows to "1001\B", and the subjects of group 1 matching "05" are listed. Returns true only when
// a text that is not blank leaves no candidate; a failed search or a wrong letter returns false.
bool CCwView::listAccountCandidates(CCwDoc* doc, int half, const QString& unit, const QString& text)
{
    CViewListBox* box = ValueListBox();
    const bool accounting = doc->ModuleNumber() == QoModuleAccounting;
    const int accountType = qMax(1, doc->ModuleNumber());
    const auto& rules = CwEditorHooks().matchEntryRules;
    QString rest = text;
    CQoPrj main;
    QList<CQords> listed;
    for (int v = -1;;) {
        if (v >= 0) {
            // Separators are optional and may be slashes, so "1001B05" is read like "1001\B05";
            // the prefix is written with a backslash in each case.
            while (rest.startsWith(u'/') || rest.startsWith(u'\\'))
                rest.remove(0, 1);
            while (v < kQoAuxGroups && main.GetAuxiliaryModeAt(v) == 0)
                ++v;
            // All carried groups are settled although text is left over, so nothing is listed.
            if (v >= kQoAuxGroups)
                break;
            const QChar letter(u'A' + v);
            // A letter that is not the next carried group's ends the completion without a list.
            if (!rest.startsWith(letter))
                return false;
            rest.remove(0, 1);
            m_completionPrefix += u'\\';
            m_completionPrefix += letter;
        }
        QString key = GetLeadingDigits(rest);
        if (key.isEmpty()) {
            // A name or mnemonic is searched as a whole.
            key = rest;
            rest.clear();
        } else {
            rest.remove(0, key.size());
        }
        QString condition;
        // In double entry the half limits the main accounts by their class digit: below 7 for half
        // 0, from 7 up for half 1. Group subjects are searched without this limit.
        if (v < 0 && accounting && doc->EntryMode() == 2)
            condition = QStringLiteral("\aMid\b(LB,2,1)%1'%2'").arg(half ? QStringLiteral(">=") : QStringLiteral("<")).arg(7);
        QList<CQords> candidates;
        if (CQoPrj().SearchByText(doc->Db(), v < 0 ? accountType : QoAccountSubjects + v, unit, key, condition,
                                  candidates)
            < 0)
            return false;
        if (accounting && rules) {
            // The line as typed so far: the main account and the groups before this one.
            CCwBill line;
            line.SetUnit(unit);
            // The prefix already ends in the letter of the group being listed, so its last two
            // characters are cut off: "1001\A01\B" becomes "1001\A01".
            line.SetAccountCodes(v < 0 ? QString() : m_completionPrefix.chopped(2));
            rules(doc, line, v, candidates);
        }
        // Tested after the entry rules, so a text whose matches they all removed counts as
        // unmatched too.
        if (candidates.isEmpty())
            return !text.trimmed().isEmpty();
        // A part is settled only by a single candidate whose code equals the key. If "10" finds
        // just "1001", that account is still offered, not taken over silently.
        if (candidates.size() > 1 || candidates.first().GetCode().trimmed() != key) {
            listed = candidates;
            break;
        }
        if (v < 0) {
            main = CQoPrj(candidates.first());
            // In entry mode 1, or for an account without groups, the entry ends with the main
            // code, and whatever follows it is not looked at.
            if (doc->EntryMode() == 1 || main.CountAuxiliaryGroups() == 0) {
                listed = candidates;
                break;
            }
        }
        // The last part typed is listed even when it matches exactly, and is not yet added to the
        // prefix; otherwise picking it would put its code into the cell twice.
        if (rest.isEmpty()) {
            listed = candidates;
            break;
        }
        m_completionPrefix += key;
        ++v;
    }
    for (const CQords& c : std::as_const(listed))
        box->addItem(codeAndName(c));
    return false;
}

// Turns the accepted text into what the cell stores. For an account it may also append a backslash
// and the letter of the group to be asked next; when a check on the way fails, the joined text is
// kept as it is.
int CCwView::NormalizeInput(QString& text)
{
    CCwDoc* doc = CwDoc();
    if (!doc || NormalizeAreaName(m_cursorArea) != kText)
        return CQoFormView::NormalizeInput(text);
    int half = 0;
    const int kind = kindInHalf(doc, m_cursorColumn, &half);
    if (kind == CCwDoc::KindSummary) {
        // The phrase stays whole, unlike the other cells handled here, which are cut to their
        // first word.
        IncrementSummaryUseCount(doc->Db(), text);
        return 1;
    }
    if (kind == CCwDoc::KindUnit || (isAuxiliaryKind(kind) && !doc->IsVoucherDocument())) {
        // The lists of these cells show code and name; the cell keeps the code it is saved with.
        CQoFormView::NormalizeInput(text);
        text = GetFirstWord(text);
        return 1;
    }
    if (kind != CCwDoc::KindAccount)
        return CQoFormView::NormalizeInput(text);
    // A picked line of code and name leaves only its code behind the settled prefix.
    text = m_completionPrefix + GetFirstWord(text);
    if (doc->EntryMode() == 1)
        return 1;
    QString mainCode = text;
    QStringList codes;
    if (!SplitAccountCodes(mainCode, codes))
        return 1;
    // Only reads the unit; unlike the lookups, this does not make it the document's unit.
    const QString unit = doc->GetCellValue(m_cursorRow, m_cursorColumn, false);
    CQoPrj account;
    if (account.CheckCode(doc->Db(), qMax(1, doc->ModuleNumber()), unit, mainCode) != 1
        || account.CountAuxiliaryGroups() == 0)
        return 1;
    // The last carried group without a code before the highest group with one asks next.
    int missing = -1;
    int coded = -1;
    // Runs down from the highest group and stops at the first one with a code, so missing ends as
    // the lowest empty carried group above it. With groups 1, 4 and 6 carried and only 1 coded,
    // missing goes from 6 to 4 and "\E" is appended. An empty group below the coded one is not
    // asked for here.
    for (int g = kQoAuxGroups - 1; g >= 0; --g) {
        if (account.GetAuxiliaryModeAt(g) == 0)
            continue;
        if (!codes.value(g).isEmpty()) {
            coded = g;
            break;
        }
        missing = g;
    }
    if (missing < 0)
        return 1;
    // The next group is asked for only once the highest code typed so far checks out; with no
    // group coded yet, the main account's check above is enough.
    if (coded >= 0 && CQoPrj().CheckCode(doc->Db(), QoAccountSubjects + coded, unit, codes.value(coded)) != 1)
        return 1;
    text += u'\\';
    text += QChar(u'A' + missing);
    return 1;
}

// Returns 0 for a cell that is already settled or has nothing to look up, and otherwise leaves the
// answer to the view base. An empty cell never counts as settled.
int CCwView::LookupCellValue()
{
    CCwDoc* doc = CwDoc();
    const QString area = NormalizeAreaName(m_cursorArea);
    if (!doc || area != kText)
        return CForthView::LookupCellValue();
    const int row = m_cursorRow;
    const int column = m_cursorColumn;
    const QString unit = doc->GetCellValue(row, column, true);
    int half = 0;
    const int kind = kindInHalf(doc, column, &half);
    if (kind == 80)
        return CQoFormView::LookupCellValue();
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(row, column, area, text, type, length, extra, 0);
    text = text.trimmed();
    CQodbs* db = doc->Db();
    bool settled = false;
    if (kind == CCwDoc::KindUnit) {
        settled = !text.isEmpty() && CQodw().CheckCode(db, 0, QString(), text) == 1;
    } else if (kind == CCwDoc::KindSummary) {
        // Summaries are free text, so any entry will do without a search.
        settled = !text.isEmpty();
    } else if (kind == CCwDoc::KindAccount) {
        CCwPrj account;
        settled = !text.isEmpty()
                  && account.CheckAccountEntry(db, qMax(1, doc->ModuleNumber()), doc->EntryMode() != 1, true,
                                               doc->FullNames(), text, unit);
    } else if (isAuxiliaryKind(kind) && !doc->IsVoucherDocument()) {
        const int table = QoAccountSubjects + kind - CCwDoc::KindAuxiliary;
        const QString code = GetFirstWord(text);
        CQoPrj subject;
        // It is not enough that the subject is found: CountByCode must also give 0 for the same
        // code.
        settled = !code.isEmpty() && subject.FindByUnitCode(db, table, unit, code, 0) > 0
                  && subject.CountByCode(db, table, unit, code, 3) == 0;
    } else {
        return 0;
    }
    if (settled)
        return 0;
    return CQoFormView::LookupCellValue();
}

// Unit cells get their dialog here; summary, auxiliary and the remaining cells go on to
// PickAccountForCell, which tells them apart itself.
void CCwView::SelectCellValue()
{
    CCwDoc* doc = CwDoc();
    // Header and footer fields keep the lists of the view base.
    if (!doc || NormalizeAreaName(m_cursorArea) != kText) {
        CForthView::SelectCellValue();
        return;
    }
    const int row = m_cursorRow;
    const int column = m_cursorColumn;
    const int kind = kindInHalf(doc, column);
    // Both the document and the cell must allow changes. Without that the unit dialog still opens
    // for viewing, but its choice is dropped.
    const bool editable = !doc->ReadOnlyFlag() && IsCellEditable(row, column, kText);
    if (kind == 80 && doc->ModuleNumber() != QoModuleAccounting) {
        if (editable)
            CQoFormView::SelectCellValue();
        return;
    }
    if (kind != CCwDoc::KindUnit) {
        PickAccountForCell();
        return;
    }
    CQoDwDlg dlg(doc->Db(), 0, true, doc->Rows().value(row).value(column).trimmed(), this);
    if (QoRunDialog(&dlg) != QDialog::Accepted || !editable)
        return;
    // The record's code can be a list of codes, of which the cell takes the first.
    PutPickedText(row, column, dlg.Record().GetCode().section(kCodeListSeparator, 0, 0));
}

// Opens the dialog that fits the cursor's cell: phrases for a summary, subjects for an auxiliary
// column, accounts for the rest. The dialogs open in a read-only document as well, but then
// nothing is written.
void CCwView::PickAccountForCell()
{
    CCwDoc* doc = CwDoc();
    if (!doc || NormalizeAreaName(m_cursorArea) != kText)
        return;
    const int row = m_cursorRow;
    const int column = m_cursorColumn;
    const QString unit = doc->GetCellValue(row, column, true);
    const bool editable = !doc->ReadOnlyFlag() && IsCellEditable(row, column, kText);
    int half = 0;
    const int kind = kindInHalf(doc, column, &half);
    const QString cell = doc->Rows().value(row).value(column).trimmed();
    CQodbs* db = doc->Db();
    if (kind == CCwDoc::KindSummary) {
        CMryLibDlg dlg(db, editable, cell, this);
        // An accepted but empty phrase does not wipe out the summary already in the cell.
        if (QoRunDialog(&dlg) == QDialog::Accepted && editable && !dlg.Phrase().isEmpty())
            PutPickedText(row, column, dlg.Phrase());
        return;
    }
    if (isAuxiliaryKind(kind) && !doc->IsVoucherDocument()) {
        CCwPrjDlg dlg(db, editable ? 1 : 0, QoAccountSubjects + kind - CCwDoc::KindAuxiliary, this,
                      GetFirstWord(cell));
        dlg.SetUnitCode(unit);
        if (QoRunDialog(&dlg) == QDialog::Accepted && editable)
            PutPickedText(row, column, dlg.Record().GetCode().section(kCodeListSeparator, 0, 0));
        return;
    }
    const bool accounting = doc->ModuleNumber() == QoModuleAccounting;
    const int accountColumn = doc->ColumnOf(CCwDoc::KindAccount, half);
    // The account comes from the same half of the row, whichever of its cells the cursor is in.
    // Outside accounting an empty one falls back to the document's account, which serves grids
    // without an account column.
    QString composite = accountColumn >= 0 ? doc->Rows().value(row).value(accountColumn).trimmed() : QString();
    if (composite.isEmpty() && !accounting)
        composite = doc->Account().GetCode().trimmed();
    // The side limits the choice only in double entry; -1 stands for no side.
    const int side = accounting && doc->EntryMode() == 2 ? half : -1;
    if (!PickAccount(unit, db, qMax(1, doc->ModuleNumber()), 1, doc->EntryMode() != 1, composite, side, this))
        return;
    // From another cell of the row, an amount for example, the dialog only shows the account; the
    // choice is written only when the cursor is in the account column itself.
    if (column == accountColumn && editable)
        PutPickedText(row, column, composite);
}

// Asks for the auxiliary code an account entry still lacks and stores the completed entry. Returns
// 1 only when a code was picked and stored; a cancelled dialog, an entry that cannot be split or
// an unknown main account gives 0 and leaves the cell's text alone.
int CCwView::PickMissingAuxiliary(int row, int column)
{
    CCwDoc* doc = CwDoc();
    if (!doc || doc->ReadOnlyFlag() || doc->EntryMode() == 1 || !IsCellEditable(row, column, kText)
        || kindInHalf(doc, column) != CCwDoc::KindAccount)
        return 0;
    QString mainCode = doc->Rows().value(row).value(column).trimmed();
    QStringList codes;
    QString typedUnit;
    if (!SplitAccountCodes(mainCode, codes, &typedUnit))
        return 0;
    // Pads the list so that codes.at(g) and codes[missing] are valid for each group, even if the
    // entry named only the first few.
    while (codes.size() < kQoAuxGroups)
        codes << QString();
    CQodbs* db = doc->Db();
    const QString unit = doc->GetCellValue(row, column, true);
    CQoPrj account;
    if (account.CheckCode(db, qMax(1, doc->ModuleNumber()), unit, mainCode) != 1)
        return 0;
    // The group the refusal named: the first carried one without a code. A wrong code of an
    // earlier group was named instead, and its own fix comes first.
    int missing = -1;
    // Runs upward, unlike the search in NormalizeInput, so it does find a gap before a coded
    // group. With groups 1 and 4 carried and only 4 coded, missing is 1, and the code of group 4
    // is not checked.
    for (int g = 0; g < kQoAuxGroups && missing < 0; ++g) {
        if (account.GetAuxiliaryModeAt(g) == 0)
            continue;
        if (codes.at(g).isEmpty())
            missing = g;
        else if (CQoPrj().CheckCode(db, QoAccountSubjects + g, unit, codes.at(g)) != 1)
            return 0;
    }
    if (missing < 0)
        return 0;
    // Moves the cursor to the cell before the dialog opens, as the caller may pass a cell other
    // than the current one.
    SetCurrentCell(row, column, 0, kText);
    CCwPrjDlg dlg(db, 1, QoAccountSubjects + missing, this);
    dlg.SetUnitCode(unit);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    const QString code = dlg.Record().GetCode().section(kCodeListSeparator, 0, 0).trimmed();
    if (code.isEmpty())
        return 0;
    codes[missing] = code;
    // Rebuilds the entry from all its parts, so the unit typed with it and the other groups' codes
    // are passed on with the new one.
    PutPickedText(row, column, JoinAccountCodes(codes, mainCode, typedUnit));
    return 1;
}

// The common last step of the pickers. It does not test whether the cell may be changed, so
// callers must do that first. The text is set and committed before the cursor goes behind its last
// character.
void CCwView::PutPickedText(int row, int column, const QString& text)
{
    SetCellText(row, column, kText, text);
    CommitCellText(row, column, kText, text);
    MarkModified();
    SetCurrentCell(row, column, int(text.size()), kText);
    viewport()->update();
}
