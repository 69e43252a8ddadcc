/*
 * Decides whether the rows of a distributing document are covered by the balances they draw on.
 * Both sides are reduced to one row per combination of the auxiliary groups in use, and each
 * requested amount is then taken from the available one. What is available comes from a source
 * document less its distributions, or from a query over the reserve accounts. The same modes text
 * has to go through all the steps of a check, since it decides which codes are compared. A
 * document saved before must not count against itself: the source check gives its amounts back,
 * the reserve query leaves it out.
 */
#include "budget/IndicatorBalances.h"

#include "accounts/CQoPrj.h"
#include "budget/CYsZb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

#include <algorithm>
#include <cmath>

namespace {

// Groups 4 to 14 serve as item groups; 0 to 3 keep the row's own codes.
constexpr int kFirstItemGroup = 4;

bool inUse(const QString& modes, int group)
{
    return GetAuxiliaryMode(group, modes) != 0;
}

// K := D for the groups from first on.
void takeSourceCodes(CQords& row, int first)
{
    for (int g = first; g < kQoAuxGroups; ++g)
        row.GetStr(CCwBill::ColAux0 + g) = row.GetStr(CYsZb::ColSourceAux0 + g);
}

// Works on a copy, because the caller's rows must keep the codes they distribute to.
QList<CQords> withSourceCodes(const QList<CQords>& rows, int first)
{
    QList<CQords> out = rows;
    for (CQords& row : out)
        takeSourceCodes(row, first);
    return out;
}

// Groups out of use are skipped, so rows that differ only there count as the same combination.
bool sameCombination(const CQords& a, const CQords& b, const QString& modes)
{
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (inUse(modes, g) && a.GetStr(CCwBill::ColAux0 + g) != b.GetStr(CCwBill::ColAux0 + g))
            return false;
    }
    return true;
}

// The auxiliary codes of the row alone, for a message; a balance held by no group is named by
// the source item the row draws on.
QString combinationText(const CQords& row)
{
    // The account is cleared in a copy to leave the auxiliary codes alone in the key, and is read
    // beforehand for the fallback below.
    CYsZb key(row);
    const QString item = key.GetStr(CCwBill::ColAccount).trimmed();
    key.GetStr(CCwBill::ColAccount).clear();
    const QString codes = key.AccountKey();
    if (!codes.isEmpty() || item.isEmpty())
        return codes;
    // The source item differs in its first digit only: a row on "3201" is named by "2201".
    return u'2' + item.mid(1);
}

QString checkMessage(int result, const QString& code, bool source)
{
    QString text = QStringLiteral("预算项目");
    // The second digit of the code chooses the wording: "2201" is named as this level's reserve,
    // "2301" as an upper-level item.
    if (source)
        text += QStringLiteral("对应的%1指标项目“%2”")
                    .arg(code.mid(1, 1) == QLatin1String("2") ? QStringLiteral("本级预留") : QStringLiteral("上级"), code);
    return text + (result == 0 ? QStringLiteral("不存在") : QStringLiteral("不是末级项目"));
}

} // namespace

int CheckIndicatorItem(CQodbs* db, CQoPrj& item, const QString& unit, const QString& code, CQoPrj& sourceItem,
                       const QList<CQords>& groups, QString& modes)
{
    modes.clear();
    // A result below 0 adds no message here, since the query itself failed. A 0 is reported as a
    // missing item, and any other result but 1 as an item that is no leaf.
    const auto check = [&](CQoPrj& record, const QString& itemCode, bool source) {
        const int result = record.CheckCode(db, QoAccountProject, unit, itemCode);
        if (result < 0)
            return false;
        if (result != 1) {
            db->ReportError(checkMessage(result, itemCode, source));
            return false;
        }
        return true;
    };
    if (!check(item, code, false))
        return 0;
    const QString kind = code.left(2);
    if (kind != QLatin1String("32") && kind != QLatin1String("33"))
        return 1;
    // The item "3305" is checked against "2305" here, and a refusal leaves modes empty.
    if (!check(sourceItem, u'2' + code.mid(1), true))
        return 0;
    CQoPrj common(sourceItem);
    common.KeepCommonAuxiliaryModes({item});
    // The position in the list is the group number, and entries past the last auxiliary group are
    // ignored. A group of kind 5 is switched on even where the two items do not share it.
    for (int g = 0; g < groups.size() && g < kQoAuxGroups; ++g) {
        const CQoPrj group(groups.at(g));
        if (!group.GetCode().isEmpty() && group.GetAttribute(1) == 5)
            common.SetAuxiliaryMode(g, 1);
    }
    modes = common.GetStr(CQoPrj::ColAuxModes);
    return 1;
}

int MergeByAuxiliaryModes(QList<CQords>& rows, const QString& modes)
{
    // Cleared before the comparison, so that a merged row does not show a code that holds for only
    // some of the rows in it.
    for (CQords& row : rows) {
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (!inUse(modes, g))
                row.GetStr(CCwBill::ColAux0 + g).clear();
        }
    }
    for (int a = 0; a < rows.size(); ++a) {
        // b moves on only when nothing was removed, because removeAt brings the next row to the
        // same place. Amounts 10, 5 and 7 on codes A, B and A leave 17 on A and 5 on B; the other
        // columns stay those of the first row.
        for (int b = a + 1; b < rows.size();) {
            if (sameCombination(rows.at(a), rows.at(b), modes)) {
                rows[a].GetDouble(CCwBill::ColAmount) += rows.at(b).GetDouble(CCwBill::ColAmount);
                rows.removeAt(b);
            } else {
                ++b;
            }
        }
    }
    return int(rows.size());
}

int CheckBalancesCover(QList<CQords>& available, QList<CQords> requested, const QString& modes, QString* message)
{
    // The search below stops at the first match, so without this merge two available rows of 50
    // would refuse a request of 80. The caller's list is changed and ends up holding the
    // remainders, while requested is a copy.
    MergeByAuxiliaryModes(available, modes);
    MergeByAuxiliaryModes(requested, modes);
    int result = 1;
    QString lines;
    for (const CQords& wanted : std::as_const(requested)) {
        const auto match = std::find_if(available.begin(), available.end(),
                                        [&](const CQords& row) { return sameCombination(row, wanted, modes); });
        const double amount = wanted.GetDouble(CCwBill::ColAmount);
        // A combination that is missing from the available rows is refused whatever its amount,
        // even 0.
        if (match == available.end()) {
            lines += QStringLiteral("“%1”无指标余额\n").arg(combinationText(wanted));
            result = 0;
        } else {
            // With 100 available, a request of 100 passes and leaves 0; a request of 120 is
            // refused and leaves -20.
            if (amount > match->GetDouble(CCwBill::ColAmount) + 1e-7) {
                lines += QStringLiteral("“%1”的指标余额不足\n").arg(combinationText(wanted));
                result = 0;
            }
            // An overdrawn combination is left below zero, so that what remains of a source
            // shows it and a further distribution from it is refused.
            match->GetDouble(CCwBill::ColAmount) -= amount;
        }
    }
    if (result == 0 && message)
        *message = lines;
    return result;
}

int CheckSourceDocumentBalance(CQodbs* db, const QString& unit, const QString& month, const QString& source,
                               const QString& modes, QList<CQords>& available)
{
    CYsZb reader;
    QList<CQords> distributed;
    // The rows that distributed the source already: they name it within its unit and year.
    LedgerSelection distributions = CYsZb::DocumentSelection(unit, month, QString(), true);
    distributions.sourceDocument = source;
    const QString where = QStringLiteral("Where ") + BuildLedgerWhere(distributions).Inline()
        + reader.GetOrderBy(QoLedgerBook4) + QStringLiteral(",RN");
    // A failed query ends here, as going on would treat the source as not distributed at all.
    if (CQordsSql::Select(reader, db, QoLedgerBook4, where, &distributed) < 0)
        return 0;
    // A distributing row may give to other codes than it takes from. It reduces the source on the
    // codes it took from, in every group.
    for (CQords& row : distributed)
        takeSourceCodes(row, 0);
    const int n = reader.LoadDocumentRows(db, available, unit, month, source);
    if (n < 0)
        return 0;
    if (n == 0) {
        db->ReportError(CYsZb(unit, month, source).GetIdentityText() + QStringLiteral("不存在"));
        return 0;
    }
    QString message;
    const int covered = CheckBalancesCover(available, distributed, modes, &message);
    // An overdraft does not stop the work: the remainders are still completed below, and the
    // result 2 tells the caller about it.
    if (!covered)
        db->SetErrorText(message);
    // From group 4 on a remainder names its own codes as its source codes, so taking the source
    // codes of such a row changes nothing there.
    for (CQords& row : available) {
        for (int g = kFirstItemGroup; g < kQoAuxGroups; ++g)
            row.GetStr(CYsZb::ColSourceAux0 + g) = row.GetStr(CCwBill::ColAux0 + g);
    }
    return covered ? 1 : 2;
}

int CheckDistributionAgainstSource(CQodbs* db, const QString& unit, const QString& month, const QString& source,
                                   const QString& modes, const QString& storedNumber, const QList<CQords>& rows)
{
    QList<CQords> available;
    // An overdrawn source, result 2, goes on, because giving back the stored rows can lift the
    // overdraft. With a source of 100, of which this document had taken 60 and others 50, the
    // remainder is -10, and 50 after the 60 are given back.
    if (CheckSourceDocumentBalance(db, unit, month, source, modes, available) == 0)
        return 0;
    if (!storedNumber.isEmpty()) {
        CYsZb stored;
        QList<CQords> storedRows;
        const int n = stored.LoadDocument(db, storedRows, unit, month, storedNumber);
        if (n < 0)
            return 0;
        if (n == 0) {
            db->SetErrorText(CYsZb(unit, month, storedNumber).GetIdentityText() + QStringLiteral("不存在"));
            return 0;
        }
        // What the stored document distributed from this source was counted as used above; it
        // is given back, its adjustment rows (which name no source) left out.
        if (stored.GetStr(CYsZb::ColSourceDocument) == source) {
            // Walking backwards while prepending keeps the stored rows in their order, ahead of
            // the remainders.
            for (auto row = storedRows.crbegin(); row != storedRows.crend(); ++row) {
                if (row->GetStr(CYsZb::ColSourceDocument) != source)
                    continue;
                CQords given = *row;
                // The requested rows are converted from the same group on, so the amounts given
                // back meet the requests on the same codes.
                takeSourceCodes(given, kFirstItemGroup);
                available.prepend(given);
            }
        }
    }
    MergeByAuxiliaryModes(available, modes);
    QString message;
    if (CheckBalancesCover(available, withSourceCodes(rows, kFirstItemGroup), modes, &message))
        return 1;
    db->SetErrorText(message);
    return 2;
}

int QueryReserveBalance(CQodbs* db, CQords& record, const QString& modes, const QString& excluded,
                        const QString& excludedUnit, const QString& excludedMonth)
{
    // The reserve accounts (the second digit 2) of ordinary documents, on the combination's
    // codes in the modes used, an empty code as no code.
    LedgerSelection reserve;
    reserve.book = QoLedgerBook4;
    reserve.voucherClass = 0;
    reserve.wildcards = true;
    reserve.include[LedgerSelection::KeyAccount] = QStringLiteral("?2");
    reserve.auxExact = true;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (!inUse(modes, g))
            continue;
        // An empty code needs a condition of its own. Skipping it, as an unused group is skipped,
        // would leave the group open and count rows of other codes in the balance.
        const QString& code = record.GetStr(CCwBill::ColAux0 + g);
        if (code.isEmpty())
            reserve.keysEmpty << g;
        else
            reserve.include[g] = code;
    }
    // Numbers run per unit and year: only the document itself is left out, not the documents
    // of the same number in other units and years.
    LedgerSelection document;
    if (excluded.isEmpty() || excludedMonth.isEmpty())
        document.document = excluded;
    else
        document = CYsZb::DocumentSelection(excludedUnit, excludedMonth, excluded, true);
    reserve.noneOf = {document};
    // The accounts of the first digit 2 add to the reserve, the others take from it.
    LedgerSelection adding;
    adding.book = QoLedgerBook4;
    adding.include[LedgerSelection::KeyAccount] = QStringLiteral("2");
    // Every row is summed with its sign: 500 on accounts beginning "22" and 200 on accounts
    // beginning "32" leave a reserve of 300.
    const QString sign = BuildLedgerCase(adding, {QStringLiteral("1"), {}}, QStringLiteral("-1")).Inline();
    const QString sql = QStringLiteral("sum(%1*MY) From %2 Where %3")
                            .arg(sign, CCwBill::GetBookTableName(false, QoLedgerBook4, 0), BuildLedgerWhere(reserve).Inline());
    double balance = 0;
    // After a failure the record keeps the amount it came with, so the count has to be tested
    // before the amount is used.
    const int n = db->QueryDouble(sql, balance);
    if (n >= 0)
        record.GetDouble(CCwBill::ColAmount) = balance;
    return n;
}

int CheckReserveBalance(CQodbs* db, const QString& unit, const QString& modes, const QString& storedNumber,
                        const QList<CQords>& rows)
{
    // The first row stands for the whole document, as the month only gives the year in which the
    // stored document is left out. Without rows no query is made and the check passes.
    const QString month = rows.isEmpty() ? QString() : rows.first().GetStr(CCwBill::ColMonth);
    QList<CQords> requested = withSourceCodes(rows, kFirstItemGroup);
    MergeByAuxiliaryModes(requested, modes);
    // The available side starts as a copy of the merged requests, and the query then overwrites
    // each amount. Every request therefore finds its combination, and only a shortfall can refuse
    // it.
    QList<CQords> available = requested;
    for (CQords& row : available) {
        if (QueryReserveBalance(db, row, modes, storedNumber, unit, month) < 0)
            return 0;
    }
    QString message;
    if (CheckBalancesCover(available, requested, modes, &message))
        return 1;
    db->SetErrorText(message);
    return 2;
}

// Each pair moves an amount between codes without changing the total. A row of 80 on "3301" that
// takes from code A and gives to code B yields 80 on B and -80 on A, both on "2301".
void BuildAdjustmentRows(const QString& modes, const QList<CQords>& rows, QList<CQords>& out)
{
    QList<CQords> ins;
    QList<CQords> outs;
    for (const CQords& row : rows) {
        bool differs = false;
        // Stops at the first difference; a difference in a group out of use needs no adjustment,
        // as balances are not held by it.
        for (int g = 0; g < kQoAuxGroups && !differs; ++g)
            differs = inUse(modes, g) && row.GetStr(CYsZb::ColSourceAux0 + g) != row.GetStr(CCwBill::ColAux0 + g);
        if (!differs || std::fabs(row.GetDouble(CCwBill::ColAmount)) < 1e-4)
            continue;
        CQords copy = row;
        // Without a source document these rows are not selected as distributions of the source,
        // and are not given back when the document is checked again.
        copy.GetStr(CYsZb::ColSourceDocument).clear();
        copy.GetStr(CCwBill::ColAccount) = u'2' + row.GetStr(CCwBill::ColAccount).mid(1);
        copy.GetStr(CCwBill::ColFlag) = QStringLiteral("9");
        copy.GetStr(CCwBill::ColSummary) = QStringLiteral("分配时科目调剂调");
        CQords in = copy;
        CQords back = copy;
        // Has to come before the loop below, which clears the source codes in both rows.
        takeSourceCodes(back, 0);
        for (CQords* r : {&in, &back}) {
            for (int g = 0; g < kQoAuxGroups; ++g)
                r->GetStr(CYsZb::ColSourceAux0 + g).clear();
        }
        in.GetStr(CCwBill::ColSummary) += u'入';
        back.GetStr(CCwBill::ColSummary) += u'出';
        back.GetDouble(CCwBill::ColAmount) = -back.GetDouble(CCwBill::ColAmount);
        ins << in;
        outs << back;
    }
    // Merged apart, because one merge over both lists would add an in row and an out row of the
    // same codes together and lose the movement.
    MergeByAuxiliaryModes(ins, modes);
    MergeByAuxiliaryModes(outs, modes);
    out = ins + outs;
}
