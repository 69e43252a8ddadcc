/*
 * Replaces the rows of chosen accounts by the lines that stand against them in their vouchers.
 * BuildCounterAccountRows loads the vouchers behind the rows, and PairCounterAccountLines breaks
 * up each into pairs of opposite lines, splitting larger amounts where needed. A line left without
 * a partner is reported as it stands if its account matches.
 */
#include "books/pages/BookPages.h"

#include "foundation/util/WildcardPatterns.h"

#include <cmath>
#include <utility>

void PairCounterAccountLines(const QString& patterns, QList<CQords> lines, QList<CQords>& out)
{
    auto matches = [&](const CQords& line) {
        return MatchAnyPattern(line.GetStr(CCwBill::ColAccount), patterns, 0);
    };
    auto signedAmount = [](const CQords& line) {
        return line.GetLong(CCwBill::ColDirection) * line.GetDouble(CCwBill::ColAmount);
    };
    int i = 0;
    // The partner is the first later line whose signed amount is opposite or zero. A round either
    // moves i on or takes two lines out after adding at most one, so the loop ends.
    while (i < lines.size()) {
        int j = -1;
        for (int k = i + 1; k < lines.size(); ++k) {
            if (signedAmount(lines.at(i)) * signedAmount(lines.at(k)) <= kCwZero) {
                j = k;
                break;
            }
        }
        if (j < 0) {
            ++i;
            continue;
        }
        const double ai = std::fabs(lines.at(i).GetDouble(CCwBill::ColAmount));
        const double aj = std::fabs(lines.at(j).GetDouble(CCwBill::ColAmount));
        // Amounts within a thousandth pair as they are (the margin absorbs binary rounding).
        if (std::fabs(ai - aj) > 0.001 + 1e-9) {
            const bool iLarger = ai - aj > -0.001;
            const int larger = iLarger ? i : j;
            const int smaller = iLarger ? j : i;
            // Debit 100 against credit 60 becomes a debit of 60, which pairs now, and a remainder
            // of 40 for a later round. The product of the directions gives the copy the larger
            // line's sign, also when the opposite is a negative amount on the same side.
            CQords copy(lines.at(larger));
            copy.GetDouble(CCwBill::ColAmount) = -(lines.at(larger).GetLong(CCwBill::ColDirection)
                                                   * lines.at(smaller).GetLong(CCwBill::ColDirection))
                * lines.at(smaller).GetDouble(CCwBill::ColAmount);
            lines[larger].GetDouble(CCwBill::ColAmount) -= copy.GetDouble(CCwBill::ColAmount);
            lines.insert(larger, copy);
            // The copy now stands at the larger line's place and pairs with the smaller one.
            if (iLarger)
                ++j;
        }
        for (const auto& [matched, other] : {std::pair{i, j}, std::pair{j, i}}) {
            if (!matches(lines.at(matched)))
                continue;
            CQords row(lines.at(other));
            row.GetLong(CCwBill::ColDirection) = lines.at(matched).GetLong(CCwBill::ColDirection);
            row.GetDouble(CCwBill::ColAmount) = lines.at(matched).GetDouble(CCwBill::ColAmount);
            out << row;
        }
        // j lies behind i, so it goes first; removing i would shift it.
        lines.removeAt(j);
        lines.removeAt(i);
    }
    for (const CQords& line : std::as_const(lines)) {
        if (matches(line))
            out << line;
    }
}

void BuildCounterAccountRows(CQodbs* db, CCwBill patterns, QList<CQords>& rows)
{
    const QList<CQords> input = rows;
    rows.clear();
    const QString patternText = patterns.GetStr(CCwBill::ColAccount);
    for (int r = 0; r < input.size(); ++r) {
        const CQords& row = input.at(r);
        // Rows of one voucher have to be adjacent: comparing with the previous row loads the
        // voucher once, and a repeat further on would report its lines again.
        if (r > 0) {
            const CQords& before = input.at(r - 1);
            if (row.GetUnit() == before.GetUnit() && row.GetStr(CCwBill::ColMonth) == before.GetStr(CCwBill::ColMonth)
                && row.GetStr(CCwBill::ColNumber) == before.GetStr(CCwBill::ColNumber))
                continue;
        }
        QList<CQords> lines;
        CCwBill reader;
        if (reader.SelectVoucherLines(db, 1, 0, row.GetUnit(), row.GetStr(CCwBill::ColMonth),
                                      row.GetStr(CCwBill::ColNumber), lines) < 0)
            continue;
        PairCounterAccountLines(patternText, lines, rows);
    }
}
