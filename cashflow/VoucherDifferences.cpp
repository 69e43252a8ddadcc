/*
 * Derives the adjustment rows between the budget surplus and the current surplus from a voucher's
 * lines. LoadDifferenceSetup gathers the cash accounts, the catch-all item and the entries.
 * BuildDifferencesByUnit splits the lines by unit where needed and hands each group to
 * BuildGroupDifferences, which pairs debits with credits in each half, drops the pairs that move
 * no surplus, offsets the halves against each other and finds an item for what is left. Amounts
 * may be negative (red) all the way through, so the sign and the side of an amount must be read
 * together.
 */
#include "cashflow/VoucherDifferences.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "calculator/FormulaTexts.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "cashflow/GovDifferPrg.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/WildcardPatterns.h"
#include "ledger/CCwBill.h"

#include <algorithm>
#include <cmath>

namespace {

bool isIncomeOrExpense(int cls)
{
    return cls == 5 || cls == 6;
}

bool isBudgetFlow(int cls)
{
    // Class 9 belongs to the budget half as well, but it holds the funds: it is what a budget flow
    // is paired against, not a flow.
    return cls == 7 || cls == 8;
}

bool isBalanceClass(int cls)
{
    return cls == 0 || cls == 1 || cls == 3;
}

bool isCash(const QString& account, const QString& cashList)
{
    // An empty list would admit every account.
    return !cashList.isEmpty() && MatchAnyPattern(account, cashList, 0);
}

int signOf(double x)
{
    // Gives 0 inside a narrow band around zero, so that rounding noise of doubles does not decide
    // a direction.
    return x > 1e-7 ? 1 : (x < -1e-7 ? -1 : 0);
}

double amountOf(const CQords& line)
{
    return line.GetDouble(CCwBill::ColAmount);
}

// One side of a pair: its account, its class, and the other side's.
struct Side {
    QString account;
    int cls;
    QString otherAccount;
    int otherClass;
};

Side debitSide(const CCwFl& p)
{
    // Together with creditSide this lets a rule be written once for "this side against the other"
    // and tried from both ends of the pair.
    return {p.debitAccount, p.debitClass, p.creditAccount, p.creditClass};
}

Side creditSide(const CCwFl& p)
{
    return {p.creditAccount, p.creditClass, p.debitAccount, p.debitClass};
}

// Income or expense on this side against cash on the other.
bool isCashIncome(const Side& s, const QString& cashList)
{
    return isIncomeOrExpense(s.cls) && isCash(s.otherAccount, cashList);
}

// A balance account on this side against income, expense or cash on the other.
bool isBalanceAgainstFlow(const Side& s, const QString& cashList)
{
    return isBalanceClass(s.cls) && (isIncomeOrExpense(s.otherClass) || isCash(s.otherAccount, cashList));
}

QString entryText(const CQords& entry, int column)
{
    return entry.GetStr(column).trimmed();
}

CCwFl makePair(const CQords& debit, const CQords& credit, const CQords& smaller)
{
    CCwFl pair;
    // The keys include the auxiliary codes of the line, because the cash list and the entries are
    // matched against this composite text.
    pair.debitAccount = CCwBill(debit).AccountKey();
    pair.creditAccount = CCwBill(credit).AccountKey();
    pair.debitClass = debit.GetLong(CCwBill::ColClass);
    pair.creditClass = credit.GetLong(CCwBill::ColClass);
    pair.summary = smaller.GetStr(CCwBill::ColSummary);
    // The amount is copied now; PairEntries reduces the larger line only after the pair is made.
    pair.amount = amountOf(smaller);
    return pair;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pairs

int PairEntries(const QList<CQords>& lines, QList<CCwFl>& pairs)
{
    // Greedy pairing: each debit first looks for a credit of the same amount, and failing that is
    // split against the credits in their order. The lines are copied into two lists because their
    // amounts are reduced on the way. The answer 0 leaves the pairs made so far in the caller's
    // list.
    QList<CQords> debits, credits;
    for (const CQords& line : lines) {
        if (std::fabs(amountOf(line)) < 0.001)
            continue;
        (line.GetLong(CCwBill::ColDirection) > 0 ? debits : credits) << line;
    }
    // A half without amounts balances by itself, while a single line can have no counterpart.
    if (debits.size() + credits.size() < 2)
        return debits.isEmpty() && credits.isEmpty() ? 1 : 0;

    qsizetype d = 0;
    bool creditsRanOut = false;
    // Index d does not move: a finished debit is removed, which brings the next one to its place.
    while (d < debits.size() && !credits.isEmpty() && !creditsRanOut) {
        CQords& debit = debits[d];
        const double debitAmount = amountOf(debit);
        // Signed amounts are compared, so a red debit of -50 matches a red credit of -50 but not a
        // credit of 50.
        const auto exact = std::find_if(credits.begin(), credits.end(), [&](const CQords& c) {
            return std::fabs(amountOf(c) - debitAmount) <= 0.001;
        });
        if (exact != credits.end()) {
            pairs << makePair(debit, *exact, debit);
            credits.erase(exact);
            debits.removeAt(d);
            continue;
        }
        qsizetype c = 0;
        for (;;) {
            if (c >= credits.size()) {
                creditsRanOut = true;
                break;
            }
            CQords& credit = credits[c];
            bool creditSmaller;
            if (credits.size() == 1) {
                // The last credit has to take every debit that is left, even a bigger one. With
                // debits 60 and -10 against a credit of 50, the first pair is 60, the credit
                // becomes -10, and the second debit then matches it exactly.
                creditSmaller = false;
            } else if (debits.size() == 1) {
                // Likewise the last debit takes each credit whole: 100 against 120 and -20 gives a
                // pair of 120, leaves -20, and the last credit closes it.
                creditSmaller = true;
            } else if (amountOf(credit) * amountOf(debit) < -1e-5) {
                // Amounts of opposite sign are passed over, since subtracting a red 20 from 100
                // would raise the rest to 120. If no credit of the same sign is found, the search
                // ends and the leftovers are handled below.
                ++c;
                continue;
            } else {
                creditSmaller = std::fabs(amountOf(debit)) - std::fabs(amountOf(credit)) >= -0.001;
            }
            CQords& smaller = creditSmaller ? credit : debit;
            CQords& larger = creditSmaller ? debit : credit;
            pairs << makePair(debit, credit, smaller);
            larger.GetDouble(CCwBill::ColAmount) -= amountOf(smaller);
            // Worked out before the removals, because smaller and larger are references into the
            // two lists.
            const bool largerGone = std::fabs(amountOf(larger)) < 0.001;
            if (creditSmaller) {
                credits.removeAt(c);
                if (!largerGone)
                    continue; // the same debit with the next credit
                debits.removeAt(d);
            } else {
                debits.removeAt(d);
                if (largerGone)
                    credits.removeAt(c);
            }
            break; // the next debit
        }
    }
    if (debits.isEmpty() && credits.isEmpty())
        return 1;
    QList<CQords> leftovers = debits + credits;
    // Leftovers without a red amount are a real imbalance. With one, the half may still balance
    // once the red lines change sides.
    const bool red = std::any_of(leftovers.cbegin(), leftovers.cend(),
                                 [](const CQords& l) { return amountOf(l) < -0.001; });
    if (!red)
        return 0;
    // A red amount is an amount on the other side: turned round, the leftovers pair again.
    for (CQords& l : leftovers) {
        // A credit of -10 has the signed amount 10 and so becomes a debit of 10; lines that were
        // not red keep their side and amount.
        const double signedAmount = l.GetLong(CCwBill::ColDirection) * amountOf(l);
        l.GetLong(CCwBill::ColDirection) = signOf(signedAmount);
        l.GetDouble(CCwBill::ColAmount) = std::fabs(amountOf(l));
    }
    return PairEntries(leftovers, pairs);
}

bool IsDifferencePair(const CCwFl& pair, const QString& cashList)
{
    for (const Side& s : {debitSide(pair), creditSide(pair)}) {
        // The pair is tried from both ends, as either the debit or the credit may be the flow.
        const bool otherCash = isCash(s.otherAccount, cashList);
        if ((isBudgetFlow(s.cls) || isIncomeOrExpense(s.cls)) && otherCash)
            return true;
        // The account itself must not be cash: a transfer between two cash accounts has a balance
        // account against cash, yet changes no surplus.
        if (isBalanceAgainstFlow(s, cashList) && !isCash(s.account, cashList))
            return true;
    }
    return false;
}

int GetPairOrientation(const CCwFl& pair, const QString& cashList)
{
    // The first rule that fits decides. Equipment debited against the bank gives 1, since the
    // budget has spent what the financial half keeps as an asset; the bank debited against a loan
    // gives -1.
    if (isCashIncome(creditSide(pair), cashList))
        return 1;
    if (isCashIncome(debitSide(pair), cashList))
        return -1;
    if (isBalanceAgainstFlow(debitSide(pair), cashList))
        return 1;
    if (isBalanceAgainstFlow(creditSide(pair), cashList))
        return -1;
    if (isBudgetFlow(pair.creditClass))
        return 1;
    if (isBudgetFlow(pair.debitClass))
        return -1;
    return 1;
}

int OffsetPairs(CCwFl& a, CCwFl& b, const QString& cashList)
{
    // s is the side of a that holds the income or expense and t the side of b that holds the
    // budget flow, 0 for debit and 1 for credit. On equal sides the pairs mirror each other; on
    // unequal sides b counts with the opposite sign.
    int s;
    if (isCashIncome(debitSide(a), cashList))
        s = 0;
    else if (isCashIncome(creditSide(a), cashList))
        s = 1;
    else
        return -1;
    const int t = isBudgetFlow(b.debitClass) ? 0 : 1;
    const int sgn = s == t ? 1 : -1;
    double x = sgn * b.amount;
    double y = a.amount;
    // Same sign: the smaller amount is taken from both. An expense of 100 against a budget
    // expenditure of 60 leaves 40 in a and nothing in b, so the answer is 1.
    if (x * y > -1e-6) {
        const double d = signOf(x + y) * std::min(std::fabs(x), std::fabs(y));
        x -= d;
        y -= d;
    } else {
        // Opposite sign: nothing cancels, so a is moved whole into b. With a at 100 and b at 60 on
        // the other side, x goes from -60 to -160 and b ends at 160, which keeps the difference y
        // - x at 160.
        x -= y;
        y = 0;
    }
    a.amount = y;
    b.amount = sgn * x;
    const bool aGone = std::fabs(a.amount) < 0.001;
    const bool bGone = std::fabs(b.amount) < 0.001;
    return aGone && bGone ? 2 : (aGone ? 0 : 1);
}

// ---------------------------------------------------------------------------------------------
// Records

int BuildGroupDifferences(const QList<CQords>& lines, const QList<CQords>& entries, const QString& cashList,
                          const QString& otherItem, QList<CQords>& out, QString& err)
{
    out.clear();
    err.clear();
    QList<CQords> financialLines, budgetLines;
    for (const CQords& line : lines) {
        // One line with this flag is enough to leave the whole group without records, even when
        // other lines came first.
        if (line.GetStr(CCwBill::ColFlag).trimmed() == QLatin1String("1"))
            return 0;
        if (std::fabs(line.GetLong(CCwBill::ColDirection) * amountOf(line)) < 0.001)
            continue;
        (line.GetLong(CCwBill::ColClass) >= 7 ? budgetLines : financialLines) << line;
    }
    QList<CCwFl> financial, budget;
    // The halves are paired separately, so each has to balance on its own and gets its own
    // message.
    if (!PairEntries(financialLines, financial)) {
        err = QStringLiteral("财务分录借贷不平");
        return -1;
    }
    if (!PairEntries(budgetLines, budget)) {
        err = QStringLiteral("预算分录借贷不平");
        return -1;
    }
    const auto notDifference = [&](const CCwFl& p) { return !IsDifferencePair(p, cashList); };
    financial.removeIf(notDifference);
    budget.removeIf(notDifference);

    // Income and expense that no cash pays stand as they are.
    QList<CCwFl> differences;
    // Depreciation is such a pair: an expense against a balance account, with nothing in the
    // budget half to cancel. Once these are taken out, the financial list holds cash against
    // income or expense, and balance accounts against cash.
    financial.removeIf([&](const CCwFl& p) {
        const bool nonCash = (isIncomeOrExpense(p.debitClass) && !isCash(p.creditAccount, cashList))
            || (isIncomeOrExpense(p.creditClass) && !isCash(p.debitAccount, cashList));
        if (nonCash)
            differences << p;
        return nonCash;
    });

    // Cash income and expense cancel the budget entries that mirror them.
    for (qsizetype i = 0; i < financial.size();) {
        bool financialGone = false;
        for (qsizetype j = 0; j < budget.size();) {
            // Whichever pair is used up is removed without stepping its index, as the next one
            // moves into its place. A financial pair goes on to the next budget pair until it is
            // gone or the budget pairs are.
            const int r = OffsetPairs(financial[i], budget[j], cashList);
            if (r == -1) {
                ++j;
                continue;
            }
            if (r == 1 || r == 2)
                budget.removeAt(j);
            if (r == 0 || r == 2) {
                financial.removeAt(i);
                financialGone = true;
                break;
            }
        }
        if (!financialGone)
            ++i;
    }

    // Cash income or expense outlasts the loop above only if the budget pairs ran out, so none is
    // missed when budget still has entries. Balance accounts against cash are not turned into
    // differences here.
    if (budget.isEmpty()) {
        financial.removeIf([&](const CCwFl& p) {
            const bool cashFlow = isCashIncome(debitSide(p), cashList) || isCashIncome(creditSide(p), cashList);
            if (cashFlow)
                differences << p;
            return cashFlow;
        });
    }

    // What the budget half moves beyond the financial half is absorbed by the financial pairs
    // that move the other way.
    double remainder = 0;
    for (const CCwFl& b : std::as_const(budget))
        remainder += GetPairOrientation(b, cashList) * b.amount;
    for (qsizetype i = 0; i < financial.size() && std::fabs(remainder) >= 0.001;) {
        CCwFl& a = financial[i];
        // Equipment of 100 paid from the bank has orientation 1, so o is -1 and x is -100. Against
        // a remainder of -100 that gives d = -100 and a part of 100, recorded with direction 1,
        // and the remainder becomes 0.
        const int o = -GetPairOrientation(a, cashList);
        const double x = a.amount * o;
        // A pair that would push the remainder further from zero is left out.
        if (x * remainder < -1e-5) {
            ++i;
            continue;
        }
        const double d = signOf(remainder) * std::min(std::fabs(x), std::fabs(remainder));
        // Just the absorbed part becomes a difference; a pair bigger than the remainder gives a
        // share of its amount.
        CCwFl part = a;
        part.amount = o * d;
        differences << part;
        a.amount -= o * d;
        remainder -= d;
        if (std::fabs(a.amount) < 0.001)
            financial.removeAt(i);
        else
            ++i;
    }

    // The first line is the pattern for every record, so unit, voucher fields and summary come
    // from it. Its auxiliary codes and amounts belong to that line alone and are cleared.
    CCwBill base(lines.isEmpty() ? CQords(CCwBill()) : lines.first());
    for (int g = 0; g < 15; ++g)
        base.GetStr(CCwBill::ColAux0 + g).clear();
    for (const int c : {CCwBill::ColAmount, CCwBill::ColQuantity, CCwBill::ColForeign})
        base.GetDouble(c) = 0;
    const auto record = [&](const QString& item, int f, double amount) {
        CCwBill row = base;
        row.GetStr(CCwBill::ColAccount) = item;
        row.GetLong(CCwBill::ColDirection) = f;
        row.GetDouble(CCwBill::ColAmount) = amount;
        out << row;
    };
    for (const CCwFl& p : std::as_const(differences)) {
        // The first entry that fits wins, so the order of the entries matters. Both texts are
        // compared as prefixes, and an entry with an empty side admits any account there.
        const auto findItem = [&](const QString& debit, const QString& credit) {
            for (const CQords& e : entries) {
                if (debit.startsWith(entryText(e, CGovDifferPrg::ColDebit))
                    && credit.startsWith(entryText(e, CGovDifferPrg::ColCredit)))
                    return entryText(e, CGovDifferPrg::ColItem);
            }
            return QString();
        };
        // An entry also serves the reverse booking. The direction then comes from the pair's
        // orientation, not from the order in which the entry matched.
        QString item = findItem(p.debitAccount, p.creditAccount);
        if (item.isEmpty())
            item = findItem(p.creditAccount, p.debitAccount);
        const int f = GetPairOrientation(p, cashList);
        // Under the catch-all item the sign moves into the direction: -50 with orientation 1 is
        // recorded as direction -1 and 50. A matched item keeps its direction and the red amount.
        if (item.isEmpty())
            record(otherItem, f * signOf(p.amount), std::fabs(p.amount));
        else
            record(item, f, p.amount);
    }
    // What no financial pair absorbed still has to be explained. A remainder of -100 from a budget
    // expenditure becomes a record of 100 with direction 1, which brings the budget surplus back
    // up.
    if (!budget.isEmpty() && std::fabs(remainder) > 0.001)
        record(otherItem, -signOf(remainder), std::fabs(remainder));
    return int(out.size());
}

int BuildDifferencesByUnit(const QList<CQords>& lines, const QList<CQords>& entries, const QString& cashList,
                           const QString& otherItem, bool oneUnitPerVoucher, QList<CQords>& out, QString& err)
{
    // Without this setting a voucher may mix units, and each unit's lines must then balance by
    // themselves. If one unit fails, out may already hold the rows of the units before it.
    if (oneUnitPerVoucher || lines.isEmpty())
        return BuildGroupDifferences(lines, entries, cashList, otherItem, out, err);
    out.clear();
    QList<QList<CQords>> groups;
    GroupLinesByUnit(lines, groups);
    for (const QList<CQords>& group : std::as_const(groups)) {
        QList<CQords> rows;
        if (BuildGroupDifferences(group, entries, cashList, otherItem, rows, err) < 0) {
            err = QStringLiteral("内部单位（%1）：\n").arg(group.first().GetUnit()) + err;
            return -1;
        }
        out += rows;
    }
    return int(out.size());
}

// ---------------------------------------------------------------------------------------------
// Setup and the voucher

namespace {

// The smallest code among the leaf items that no entry row names, itself or below: the item
// that takes the differences no entry explains. Compared here rather than in SQL, so that an
// item code is only ever a literal prefix.
QString findOtherDifferenceItem(const QStringList& items, const QList<CQords>& entries)
{
    QString other;
    for (const QString& code : items) {
        // An empty code is skipped since it would be a prefix of everything. With items 01, 0101,
        // 0102 and 02 and an entry for 0101, item 01 is a parent and 0101 is explained, so 0102 is
        // chosen and 02 is no longer looked at.
        if (code.isEmpty() || (!other.isEmpty() && code >= other))
            continue;
        const bool parent = std::any_of(items.cbegin(), items.cend(),
                                        [&](const QString& c) { return c != code && c.startsWith(code); });
        const bool explained = std::any_of(entries.cbegin(), entries.cend(), [&](const CQords& e) {
            return entryText(e, CGovDifferPrg::ColItem).startsWith(code);
        });
        if (!parent && !explained)
            other = code;
    }
    return other;
}

// The class-0 links as keys joined by ";" into cashList; bit 1 for a cash account of class 0,
// bit 2 for one of class 9; -1 when they cannot be read.
int loadCashEquivalentAccounts(CQodbs* db, QString& cashList)
{
    cashList.clear();
    // The left join keeps a linked account that the account table does not have; it still enters
    // the cash list but sets no bit.
    const QString sql = QStringLiteral("Select %1,B.LB From (Select * From %2 Where Prg='0') As A Left Join %3 As B"
                                       " On (A.PNO=B.KNO And B.HDO='')")
                            .arg(BuildAccountColumnList(false, QStringLiteral("A.P"), false), CCashFlowPrg().GetTableName(),
                                 CQoPrj().GetTableName(QoAccountLedger));
    // Column 0 is the account, 1 to 15 are its auxiliary codes and 16 is the class text.
    QStringList cols[17];
    const int n = db->QueryColumns(sql, cols, 17);
    if (n < 0)
        return -1;
    int flags = 0;
    QStringList keys;
    for (int r = 0; r < n; ++r) {
        QStringList parts;
        for (int g = 0; g < 15; ++g)
            parts << cols[1 + g].at(r).trimmed();
        keys << JoinTaggedText(cols[0].at(r).trimmed(), parts, 15);
        // The class is read from the second character of the text, so a shorter text sets no bit.
        const QString lb = cols[16].at(r);
        if (lb.size() > 1 && lb.at(1) == u'0')
            flags |= 1;
        else if (lb.size() > 1 && lb.at(1) == u'9')
            flags |= 2;
    }
    cashList = keys.join(u';');
    if (!(flags & 1))
        db->SetErrorText(QStringLiteral("没有在“现金流量项目”处设置“现金和现金等价物”科目"));
    else if (!(flags & 2))
        db->SetErrorText(QStringLiteral("没有在“现金流量项目”处把“资金结存”科目指定成“现金和现金等价物”"));
    return flags;
}

} // namespace

int LoadDifferenceSetup(CQodbs* db, QString& cashList, QString& otherItem, QList<CQords>& entries)
{
    otherItem.clear();
    entries.clear();
    QStringList items;
    if (db->QueryColumns(QStringLiteral("Select KNO From %1").arg(CCashFlow::GetTableName(QoDifferenceItems)), &items, 1)
        < 0)
        return -1;
    for (QString& code : items)
        code = code.trimmed();
    if (CGovDifferPrg().SelectAll(db, entries) < 0)
        return -1;
    otherItem = findOtherDifferenceItem(items, entries);
    // A gap in the setup does not end the load. The answer still tells about the cash accounts,
    // and IsDifferenceSetupComplete judges all the parts together.
    if (otherItem.isEmpty())
        db->SetErrorText(QStringLiteral("没有设置“其他差异”项目。“其他差异”项目是指没有指定分录的末级差异项目"));
    if (entries.isEmpty())
        db->SetErrorText(QStringLiteral("没有设置差异项目或者没有为差异项目设置分录"));
    return loadCashEquivalentAccounts(db, cashList);
}

bool IsDifferenceSetupComplete(int flags, const QString& otherItem, const QList<CQords>& entries)
{
    // 3 means both bits: cash of class 0 and funds of class 9.
    return flags == 3 && !otherItem.isEmpty() && !entries.isEmpty();
}

int BuildVoucherDifferences(CQodbs* db, bool quiet, const QList<CQords>& lines, QList<CQords>& out)
{
    out.clear();
    QString cashList, otherItem;
    QList<CQords> entries;
    const int flags = LoadDifferenceSetup(db, cashList, otherItem, entries);
    if (flags < 0)
        return -1;
    // In quiet mode a unit that has not set up differences can go on without records.
    if (!IsDifferenceSetupComplete(flags, otherItem, entries))
        return quiet ? 0 : -1;
    const bool oneUnit = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
    QString err;
    const int n = BuildDifferencesByUnit(lines, entries, cashList, otherItem, oneUnit, out, err);
    // The builders know no connection and report through err, so the text is handed on here for
    // callers that show the last error.
    if (n < 0)
        db->SetErrorText(err);
    return n;
}

int CheckVoucherDifferences(CQodbs* db, bool quiet, const QString& unit, const QString& month, const QString& number,
                            QList<CQords>& out)
{
    out.clear();
    CCwBill reader;
    QList<CQords> lines;
    const int n = reader.SelectVoucherLinesWithClass(db, unit, month, number, lines);
    if (n < 0)
        return -1;
    if (n == 0)
        return 1;
    QList<CQords> built;
    if (BuildVoucherDifferences(db, quiet, lines, built) < 0)
        return -1;
    // The stored records, not the new build, go into out, whether the answer is 1 or 2; the build
    // serves for the comparison alone.
    if (reader.SelectVoucherLines(db, 1, 2, unit, month, number, out) < 0)
        return -1;
    return SameVoucherLines(built, out) ? 1 : 2;
}
