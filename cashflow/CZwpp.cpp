/*
 * Keeps the pairings of a budget account with a financial account, saves, deletes and lists them,
 * and proposes new ones from vouchers already entered. A pairing is one row of two equal blocks, a
 * main account followed by its auxiliary groups; the first column of a block addresses the side,
 * so the same loops serve both. Saving and deleting run in a transaction with their log entry, and
 * leaving before the commit takes everything back. Collecting fills in the account classes, splits
 * each voucher by unit, makes amounts positive and matches financial against budget lines by
 * amount, then adds variants without auxiliaries. The matching steps depend on the classes being
 * filled first.
 */
#include "cashflow/CZwpp.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/LineSides.h"

#include <algorithm>

namespace {

// A first column other than BudgetSide gives "P", so callers must pass one of the two side
// constants.
QChar pairingSideLetter(int firstColumn)
{
    return firstColumn == CZwpp::BudgetSide ? u'K' : u'P';
}

// Returns false so that a caller can refuse in one statement; the transaction it leaves open is
// then not committed.
bool refusePairing(CQodbs* db, const QString& message)
{
    db->SetErrorText(message);
    return false;
}

// Reads the class from the line itself, so FillLineAccountClasses must have run on the lines
// before.
bool isBudgetEntry(const CQords& line)
{
    return line.GetLong(CCwBill::ColClass) >= 7;
}

// The side's account must pass the chart's entry check and be of its kind: class 7 and above
// for the budget side, below 7 for the financial side. A refusal names the side ("K" or "P")
// in the error field, so that the pairing dialog can focus it.
bool checkPairingSide(CQodbs* db, const QString& text, int half)
{
    const QString label = GetHalfCaption(half);
    // An empty message leaves the connection's error text as it is; the failed entry check below
    // relies on this to pass its own reason on.
    const auto refuse = [&](const QString& message) {
        if (!message.isEmpty())
            db->SetErrorText(message);
        db->SetErrorField(half == 1 ? QStringLiteral("K") : QStringLiteral("P"));
        return false;
    };
    if (text.isEmpty())
        return refuse(label + QStringLiteral("科目不能为空！"));
    CQoPrj account;
    if (!account.CheckAccountEntry(db, QoAccountLedger, true, false, 0, text, QString()))
        return refuse(QString());
    // Both sides of the comparison are truth values, so one test covers both halves: class 5
    // offered for half 1 gives false against true and is refused, and so is class 7 offered for
    // half 0.
    if ((account.GetAttribute(1) >= 7) != (half == 1))
        return refuse(text + QStringLiteral("不是") + label + QStringLiteral("科目！"));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class answers

int CZwppTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    struct Side {
        const char* letter;
        const char* mainCaption;
        const char* auxCaption;
        int first;
    };
    static const Side sides[] = {{"K", "预算科目代码", "预算辅助科目", CZwpp::BudgetSide},
                                 {"P", "财务科目代码", "财务辅助科目", CZwpp::FinancialSide}};
    // The positions must agree with what SetSide and MakeBillFromPairing compute: the main account
    // at the side's first column, group g at first + 1 + g. Group 2 of the financial side thus
    // stands at 16 + 1 + 2 = 19 as "P2", with the caption letter C.
    for (const Side& side : sides) {
        const QString letter = QString::fromLatin1(side.letter);
        columns << Col::Text(letter + QStringLiteral("NO"), QString::fromUtf8(side.mainCaption), 30)
                       .Key()
                       .ListWidth(150)
                       .Pos(side.first);
        for (int g = 0; g < kQoAuxGroups; ++g)
            columns << Col::Text(letter + QString::number(g), QString::fromUtf8(side.auxCaption) + QChar(u'A' + g), 30)
                           .Pos(side.first + 1 + g);
    }
    return int(columns.size());
}

QString CZwppTable::GetCaption(int) const
{
    return QStringLiteral("预算、财务科目关联");
}

QString CZwppTable::GetOrderBy(int nTab) const
{
    const QString budget = BuildAccountColumnList(false, QStringLiteral("K"), false);
    const QString financial = BuildAccountColumnList(false, QStringLiteral("P"), false);
    return QStringLiteral(" Order By ") + (nTab == 0 ? budget + u',' + financial : financial + u',' + budget);
}

int CZwppTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    relations.clear();
    const CQoPrj accounts;
    for (const QChar letter : {u'K', u'P'}) {
        relations << CFieldRalate(accounts.GetTableName(QoAccountLedger), letter + QStringLiteral("NO"));
        // Group g refers to the subject table numbered QoAccountSubjects + g. The condition leaves
        // out rows where the group is blank, since a blank code refers to no subject.
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const QString field = letter + QString::number(g);
            relations << CFieldRalate(accounts.GetTableName(QoAccountSubjects + g), field, field + QStringLiteral("<>''"));
        }
    }
    // The base class gets a list of its own, so the relations gathered above remain whatever it
    // does with its argument.
    QList<CFieldRalate> own;
    CQoList::GetFieldRelations(db, nTab, own);
    relations += own;
    return int(relations.size());
}

int CZwppTable::GetRightNo(int, int op) const
{
    if (op == 21)
        return 597;
    return QoListClassOf(CQoPrj()).GetRightNo(QoAccountLedger, op);
}

// ---------------------------------------------------------------------------------------------
// Record

CZwpp::CZwpp()
    : CQords(QoTableClassOf<CZwppTable>())
{
    InitSchema();
}

CZwpp::CZwpp(const CQords& record)
    : CZwpp()
{
    Copy(record);
}

CZwpp::CZwpp(const QString& budget, const QString& financial)
    : CZwpp()
{
    // One bill serves both sides in turn, so the budget codes must be copied out by SetSide before
    // the financial text is put in.
    CCwBill bill;
    bill.SetAccountCodes(budget);
    SetSide(bill, BudgetSide);
    bill.SetAccountCodes(financial);
    SetSide(bill, FinancialSide);
}

CCwBill MakeBillFromPairing(const CQords& pairing, int firstColumn)
{
    CCwBill bill;
    // The bound is inclusive: step 0 is the main account and steps 1 to kQoAuxGroups are the
    // groups. This needs the ledger record to keep its groups directly behind ColAccount, in the
    // same order as the pairing.
    for (int i = 0; i <= kQoAuxGroups; ++i)
        bill.GetStr(CCwBill::ColAccount + i) = pairing.GetStr(firstColumn + i).trimmed();
    return bill;
}

CCwBill CZwpp::GetSideBill(int firstColumn) const
{
    return MakeBillFromPairing(*this, firstColumn);
}

void CZwpp::SetSide(const CQords& bill, int firstColumn)
{
    // Writes every column of the side, blank ones too, so codes of an earlier account do not
    // linger. PairMatchingLines counts on this when it reuses one pairing for several lines.
    for (int i = 0; i <= kQoAuxGroups; ++i)
        GetStr(firstColumn + i) = bill.GetStr(CCwBill::ColAccount + i).trimmed();
}

QString CZwpp::GetSideWhere(int firstColumn) const
{
    const QChar letter = pairingSideLetter(firstColumn);
    QString where = QStringLiteral("Where %1NO=%2").arg(letter).arg(QuoteText(GetStr(firstColumn).trimmed()));
    // Blank groups are compared as well, so a plain 5001 does not select the row of 5001 with A01.
    // The quoted code is the last argument put in, so a "%1" inside a code is not taken for a
    // place marker.
    for (int g = 0; g < kQoAuxGroups; ++g)
        where += QStringLiteral(" And %1%2=%3").arg(letter).arg(g).arg(QuoteText(GetStr(firstColumn + 1 + g).trimmed()));
    return where;
}

QString CZwpp::GetKeyWhere() const
{
    return CombineConditions(1, GetSideWhere(BudgetSide), GetSideWhere(FinancialSide), 2);
}

bool CZwpp::SaveAccountPairing(CQodbs* db, bool isNew, const CZwpp& old)
{
    // The row is written first and checked where it stands; a refusal takes it back.
    CQoTransaction trans(db);
    if (!trans)
        return false;
    CZwpp row(*this);
    // The update finds its row by the key of old, because the accounts in this record may already
    // be the new ones.
    const int written = isNew ? CQordsSql::Insert(row, db, 0) : CQordsSql::Update(row, db, 0, old.GetKeyWhere());
    if (written < 0)
        return false;
    const QString budget = GetSideText(BudgetSide);
    const QString financial = GetSideText(FinancialSide);
    if (!checkPairingSide(db, financial, 0) || !checkPairingSide(db, budget, 1))
        return false;
    // Both accounts have passed, so a later refusal must not point at one of the two sides.
    db->SetErrorField(QString());
    QString log = (isNew ? QStringLiteral("新增") : QStringLiteral("修改")) + QStringLiteral("预算、财务科目关联：");
    if (!isNew)
        log += QStringLiteral("%1～%2 --> ").arg(old.GetSideText(BudgetSide), old.GetSideText(FinancialSide));
    log += QStringLiteral("%1～%2").arg(budget, financial);
    // Counted after the write, by the full key of both sides, so the new row is included. One is
    // the right answer; two means that another row already held the same combination, and none
    // that the update met no row under the old key.
    const int count = db->CountRecords(QoListClassOf(*this).GetTableName(0), QString(), GetKeyWhere());
    if (count < 0)
        return false;
    if (count < 1)
        return refusePairing(db, log + QStringLiteral("失败！"));
    if (count > 1)
        return refusePairing(db, log + QStringLiteral("，预算科目重复！"));
    // A failed log entry also ends without a commit, so no change stays in the table unlogged.
    if (!QoListClassOf(*this).WriteLog(db, 0, u'W', log))
        return false;
    return trans.Commit();
}

bool CZwpp::DeleteAccountPairing(CQodbs* db)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // The row is found by the codes now held in this record, so they must still be those stored.
    // The log text below is built from the same codes.
    if (CQordsSql::Delete(*this, db, 0, GetKeyWhere()) < 0)
        return false;
    const QString log = QStringLiteral("删除预算、财务科目关联：%1～%2").arg(GetSideText(BudgetSide), GetSideText(FinancialSide));
    if (!QoListClassOf(*this).WriteLog(db, 0, u'W', log))
        return false;
    return trans.Commit();
}

int CZwpp::SelectPairings(CQodbs* db, int firstColumn, QList<CQords>& out)
{
    CZwpp scratch;
    // The table number passed here only selects the order: 0 sorts by the budget side first, 1 by
    // the financial side.
    return CQordsSql::Select(scratch, db, firstColumn == BudgetSide ? 0 : 1, QString(), &out);
}

// ---------------------------------------------------------------------------------------------
// Collecting from the vouchers

void NormalizeLineSigns(QList<CQords>& lines)
{
    // Turning the sign and the direction together keeps the meaning of the line: direction 1 with
    // -100 becomes direction -1 with 100. Quantity and foreign amount follow so that they agree
    // with the amount. Amounts between -0.001 and 0 count as zero and stay.
    for (CQords& line : lines) {
        if (line.GetDouble(CCwBill::ColAmount) >= -0.001)
            continue;
        line.GetLong(CCwBill::ColDirection) = -line.GetLong(CCwBill::ColDirection);
        for (int c : {CCwBill::ColAmount, CCwBill::ColQuantity, CCwBill::ColForeign})
            line.GetDouble(c) = -line.GetDouble(c);
    }
}

int CountLinesByKind(bool budget, const QList<CQords>& lines)
{
    return int(std::count_if(lines.begin(), lines.end(), [budget](const CQords& l) { return isBudgetEntry(l) == budget; }));
}

bool SelectLinesForAmount(const QList<CQords>& candidates, double target, QList<int>& chosen)
{
    chosen.clear();
    double sum = 0;
    // For a target of 100 and amounts 60, 50 and 40, 60 is taken, 50 is skipped because 110
    // overshoots, and 40 completes the sum, so chosen is 0 and 2. Skipping relies on amounts not
    // being negative, which NormalizeLineSigns sees to. The 0.001 absorbs the rounding of binary
    // fractions.
    for (int i = 0; i < candidates.size(); ++i) {
        const double amount = candidates.at(i).GetDouble(CCwBill::ColAmount);
        if (sum + amount > target + 0.001)
            continue;
        chosen << i;
        if (sum + amount >= target - 0.001)
            return true;
        sum += amount;
    }
    // Drops a partial choice, so a false result comes with an empty list.
    chosen.clear();
    return false;
}

int PairMatchingLines(QList<CQords>& financial, QList<CQords>& budget, QList<CQords>& pairs)
{
    int added = 0;
    // The financial lines look for budget lines first, then the budget lines left for the
    // financial lines left.
    const auto sweep = [&](QList<CQords>& sources, QList<CQords>& candidates, int sourceSide, int otherSide) {
        // The index advances only when nothing matched; after a match the source is removed and
        // the next one has moved into its place.
        for (int s = 0; s < sources.size();) {
            QList<int> chosen;
            if (!SelectLinesForAmount(candidates, sources.at(s).GetDouble(CCwBill::ColAmount), chosen)) {
                ++s;
                continue;
            }
            CZwpp pairing;
            pairing.SetSide(sources.at(s), sourceSide);
            sources.removeAt(s);
            // Runs from the highest index down, because removing a candidate shifts those behind
            // it. The source side stays in the pairing while the other side is overwritten for
            // each candidate.
            for (qsizetype k = chosen.size() - 1; k >= 0; --k) {
                pairing.SetSide(candidates.at(chosen.at(k)), otherSide);
                pairs << pairing;
                candidates.removeAt(chosen.at(k));
                ++added;
            }
        }
    };
    sweep(financial, budget, CZwpp::FinancialSide, CZwpp::BudgetSide);
    // Catches the reverse split: a budget line of 100 overshoots financial lines of 60 and 40 in
    // the first sweep, but here it takes both and gives two pairings with the same budget side.
    sweep(budget, financial, CZwpp::BudgetSide, CZwpp::FinancialSide);
    return added;
}

int CollectGroupPairings(QList<CQords>& lines, QList<CQords>& pairs)
{
    NormalizeLineSigns(lines);
    int added = 0;
    for (const int direction : {1, -1}) {
        QList<CQords> financial;
        QList<CQords> budget;
        for (const CQords& line : std::as_const(lines)) {
            // The product is positive only for lines of the current direction; a line with
            // direction 0 joins neither round.
            if (line.GetLong(CCwBill::ColDirection) * direction > 0)
                (isBudgetEntry(line) ? budget : financial) << line;
        }
        // Leaves the loop rather than this round: when the first direction lacks one of the kinds,
        // the second is not tried.
        if (financial.isEmpty() || budget.isEmpty())
            break;
        added += PairMatchingLines(financial, budget, pairs);
    }
    return added;
}

int CZwpp::CollectPairingsFromVouchers(CQodbs* db, QList<CQords>& out)
{
    CCwBill scratch;
    QList<CQords> headers;
    const int n = scratch.SelectRecords(db, true, QoLedgerBook1, 0, QString(), QString(), headers);
    if (n < 0)
        return -1;
    if (n == 0) {
        db->SetErrorText(QStringLiteral("当前会计账簿中没有记账凭证"));
        if (db->GetShowErrors())
            db->ShowLastError();
        return 0;
    }
    for (const CQords& header : std::as_const(headers)) {
        // A blank or non-numeric flag converts to 0, so such a voucher is used; one with another
        // number is passed over.
        if (header.GetStr(CCwBill::ColFlag).trimmed().toInt() != 0)
            continue;
        QList<CQords> lines;
        if (scratch.SelectVoucherLines(db, QoLedgerBook1, 0, header.GetStr(CCwBill::ColUnit),
                                       header.GetStr(CCwBill::ColMonth), header.GetStr(CCwBill::ColNumber), lines)
                < 0
            || FillLineAccountClasses(db, QoLedgerBook1, lines) < 0)
            return -1;
        // Matching stays within one unit, so equal amounts of different units do not suggest a
        // pairing.
        QList<QList<CQords>> groups;
        GroupLinesByUnit(lines, groups);
        for (QList<CQords>& group : groups)
            CollectGroupPairings(group, out);
    }
    // Each record with auxiliaries on a side also stands without them; the records added are
    // walked too, so both sides reduced come as well.
    for (qsizetype i = 0; i < out.size(); ++i) {
        for (const int side : {int(BudgetSide), int(FinancialSide)}) {
            // A copy, because appending to out below may move its elements. A pairing with
            // auxiliaries on both sides grows to five records: itself, one reduced on each side,
            // and the fully bare one twice, once from each of these. The walk ends because each
            // added record has one side fewer to reduce.
            const CZwpp record(out.at(i));
            const CCwBill bill = record.GetSideBill(side);
            if (!bill.HasAuxiliaryCodes())
                continue;
            CZwpp bare(record);
            // Holds the main account only, so SetSide blanks all groups of the side.
            CCwBill main;
            main.GetStr(CCwBill::ColAccount) = bill.GetStr(CCwBill::ColAccount);
            bare.SetSide(main, side);
            out << bare;
        }
    }
    // Counts the whole list, including records the caller had in it before the call; the loop
    // above walks those as well.
    return int(out.size());
}
