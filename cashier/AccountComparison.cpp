/*
 * Sets the accounting book against the cashier book, for one account line by line or for all
 * linked accounts by balance. The detailed comparison loads the lines of both books, merges them
 * by voucher number into heading and detail rows, drops agreeing vouchers on request and finally
 * puts the balance rows around the rest. The balance list starts from the links kept in the
 * cashier accounts and adds up the balances of the accounts behind each link. Index 0 stands for
 * the accounting book and 1 for the cashier book in the merge, while in balance pairs 0 is opening
 * and 1 closing.
 */
#include "cashier/AccountComparison.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "ledger/PeriodChecks.h"
#include "ledger/ReconciliationSums.h"

#include <cmath>

namespace {

// An amount as the statement shows it: its magnitude to the cent, no separators, "" for zero.
QString magnitudeText(double value)
{
    return DoubleToText(RoundDecimal(2, std::fabs(value)));
}

// Positive is debit, negative credit. The tolerance keeps binary residue from showing a direction:
// 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which counts as level.
QString directionText(double value)
{
    if (value > 0.000001)
        return QStringLiteral("借");
    if (value < -0.000001)
        return QStringLiteral("贷");
    return QStringLiteral("平");
}

} // namespace

// Rows are gathered in a local list and handed to out at the very end, so a failed read leaves out
// empty. No lines in a book is not a failure; only a negative result is.
bool BuildAccountComparison(CQodbs* db, const QString& period, const QString& unit, const QString& account,
                            bool differencesOnly, QList<QoComparisonRow>& out)
{
    out.clear();
    QList<CQords> lines[2];
    if (LoadAccountDetailLines(db, QoLedgerBook1, period, unit, account, lines[0]) < 0
        || LoadAccountDetailLines(db, QoLedgerBook2, period, unit, account, lines[1]) < 0)
        return false;
    const auto cerOf = [&](int book, int i) { return lines[book].at(i).GetStr(CCwBill::ColNumber).trimmed(); };

    QList<QoComparisonRow> rows;
    int cursor[2] = {0, 0};
    const auto has = [&](int book) { return cursor[book] < lines[book].size(); };
    while (has(0) || has(1)) {
        QString cer;
        // The smaller number goes first: with 0003 and 0005 at the cursors, 0003 gets a row whose
        // other side stays blank. This needs both lists ordered by number as QString compares
        // them, or one voucher could end up under two headings. Since the number comes from one of
        // the cursors, each round consumes at least one line.
        if (has(0) && has(1))
            cer = qMin(cerOf(0, cursor[0]), cerOf(1, cursor[1]));
        else
            cer = has(0) ? cerOf(0, cursor[0]) : cerOf(1, cursor[1]);
        QoComparisonRow header;
        header.number = cer;
        int count[2] = {0, 0};
        double net[2] = {0, 0};
        QList<QoComparisonRow> details;
        // Lines are paired by position within the voucher, not by amount: three accounting lines
        // against one cashier line give three details, the last two with a blank cashier side.
        while ((has(0) && cerOf(0, cursor[0]) == cer) || (has(1) && cerOf(1, cursor[1]) == cer)) {
            QoComparisonRow detail;
            for (int book = 0; book < 2; ++book) {
                if (!has(book) || cerOf(book, cursor[book]) != cer)
                    continue;
                const CQords& line = lines[book].at(cursor[book]);
                const int f = int(line.GetLong(CCwBill::ColDirection));
                const double amount = line.GetDouble(CCwBill::ColAmount);
                if (book == 1) {
                    const QString date = line.GetStr(CCwBill::ColDate).trimmed();
                    const QString code = line.GetStr(CCwBill::ColAccount).trimmed();
                    // Only cashier lines carry these fields. mid(6) drops the first six
                    // characters, so 20240115 gives 15.
                    for (QoComparisonRow* row : {&header, &detail}) {
                        row->cashierDate = date;
                        row->cashierAccount = code;
                        row->day = date.mid(6);
                    }
                }
                const QString summary = line.GetStr(CCwBill::ColSummary);
                header.side[book].text = summary;
                detail.side[book].text = summary;
                // The direction serves as the sign: a debit of 100 and a credit of 30 net to 100,
                // then 70, shown as a debit. Rounding at each step keeps residue from building up
                // over many lines.
                net[book] = RoundDecimal(2, net[book] + f * amount);
                header.side[book].direction = directionText(net[book]);
                header.side[book].amount = magnitudeText(net[book]);
                detail.side[book].direction =
                    f >= 1 ? QStringLiteral("借") : (f <= -1 ? QStringLiteral("贷") : QStringLiteral("平"));
                detail.side[book].amount = magnitudeText(amount);
                ++cursor[book];
                ++count[book];
            }
            details << detail;
        }
        // Each line overwrote the heading's summary, so with several lines it holds the last one's
        // and is replaced by the count.
        for (int book = 0; book < 2; ++book)
            if (count[book] > 1)
                header.side[book].text = QStringLiteral("共%1条记录").arg(count[book]);
        // With several cashier lines the heading has no single date or account to point to; the
        // details keep theirs.
        if (count[1] > 1) {
            header.day.clear();
            header.cashierDate.clear();
            header.cashierAccount.clear();
        }
        if (count[0] <= 1 && count[1] <= 1) {
            // The header shows both lines already.
            details.clear();
        } else {
            // A side of one line shows it in the header alone.
            for (int book = 0; book < 2; ++book) {
                if (count[book] != 1)
                    continue;
                // With one accounting line and two cashier lines, the heading shows the accounting
                // line and the details only the cashier ones. Pairing starts at the first line of
                // each side, so a single line is always in details[0].
                details[0].side[book] = QoComparisonSide();
                if (book == 1)
                    details[0].day.clear();
            }
        }
        rows << header;
        rows << details;
    }

    if (differencesOnly) {
        const auto same = [](const QoComparisonRow& row) {
            return row.side[0].direction == row.side[1].direction && row.side[0].amount == row.side[1].amount;
        };
        QList<QoComparisonRow> kept;
        bool dropping = false;
        for (const QoComparisonRow& row : std::as_const(rows)) {
            // Only heading rows have a number, so the decision made there holds for the details
            // after it. One line of 100 against 60 and 40 nets the same and the whole voucher
            // goes; a voucher found in one book only stays, as its other side has no direction
            // text.
            if (!row.number.isEmpty())
                dropping = same(row);
            if (!dropping)
                kept << row;
        }
        rows = kept;
    }

    // Added after the filter, so balance rows stay even when both books agree.
    for (int side = 0; side < 2; ++side) {
        QoComparisonRow row;
        const QString caption = QStringLiteral("  期%1余额").arg(side ? QStringLiteral("末") : QStringLiteral("初"));
        for (int book = 0; book < 2; ++book) {
            row.side[book].text = caption;
            // The account is an accounting code for both books, hence QoLedgerBook1 as the fifth
            // argument each time; the list below passes QoLedgerBook2 along with cashier codes.
            const double balance = QueryAccountBalance(db, book + 1, side == 1, period, QoLedgerBook1, unit, account);
            row.side[book].direction = directionText(balance);
            row.side[book].amount = magnitudeText(balance);
        }
        if (side == 0)
            rows.prepend(row);
        else
            rows << row;
    }
    out = rows;
    return true;
}

bool ListLinkedAccountBalances(CQodbs* db, const QString& unit, const QString& period,
                               QList<QoLinkedAccountBalances>& out)
{
    out.clear();
    CQoPrj cashier;
    const QString table = cashier.GetTableName(QoAccountCashier);
    const QString unitCondition = CQordsSql::GetUnitWhereExact(cashier, QoAccountCashier, 2, &unit);
    QStringList links;
    // Grouping gives each linked account once, however many cashier accounts point to it. The unit
    // condition follows another condition directly in both statements, so it must bring its own
    // And or be empty.
    if (db->QueryColumns(QStringLiteral("Select TEL From %1 Where TEL<>''%2 Group By TEL Order By TEL").arg(table, unitCondition),
                         &links, 1)
        < 0)
        return false;
    for (const QString& link : std::as_const(links)) {
        QoLinkedAccountBalances entry;
        entry.ledgerAccount = link.trimmed();
        QStringList codes;
        if (db->QueryColumns(QStringLiteral("Select KNO From %1 Where TEL=%2%3 Order By KNO")
                                 .arg(table, QuoteText(entry.ledgerAccount), unitCondition),
                             &codes, 1)
            < 0)
            return false;
        for (const QString& code : std::as_const(codes)) {
            entry.cashierAccounts << code.trimmed();
            for (int side = 0; side < 2; ++side) {
                const double b =
                    QueryAccountBalance(db, QoLedgerBook2, side == 1, period, QoLedgerBook2, unit, code.trimmed());
                // Appended in step with cashierAccounts: account i has its opening balance at 2i
                // and its closing one at 2i + 1.
                entry.cashier << b;
                entry.cashierSum[side] += b;
            }
        }
        for (int side = 0; side < 2; ++side)
            entry.ledger[side] =
                QueryAccountBalance(db, QoLedgerBook1, side == 1, period, QoLedgerBook1, unit, entry.ledgerAccount);
        out << entry;
    }
    return true;
}

QString ComparisonAgreementMark(double ledger, double cashier)
{
    // The limit lies below one cent, so a difference of 0.01 gives × while the residue of summed
    // doubles still counts as agreement.
    return std::fabs(ledger - cashier) < 0.001 ? QStringLiteral("√") : QStringLiteral("×");
}
