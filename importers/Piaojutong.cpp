/*
 * Finds the databases of a server that hold the cashier tables CN_AcctInfo and CN_AcctBook, and
 * converts one year of such a database into the book model. The probe offers each database with
 * the years its journal has. The conversion fills one book step by step: cashiers, accounts,
 * openings, then journal rows. The accounts must come before the last two, because the code width
 * and the list of ids taken from them are used again there. A statement that fails is noted in
 * passedOver and the reading goes on with no rows from it.
 */
#include "importers/SourceReaders.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/NumberText.h"

#include <cmath>

namespace {

QString pjtText(const QVariant& value)
{
    return value.toString().trimmed();
}

qint64 pjtId(const QVariant& value)
{
    // Rounds, since the number arrives as a double; a blank or a text that is no number gives id
    // 0.
    return qint64(std::llround(SourceNumber(value)));
}

// An account number as a code of the width the largest number takes.
QString pjtCode(qint64 id, int width)
{
    // Pads but never cuts: 7 at width 3 gives "007", while 1234 at width 3 stays "1234".
    return QString::number(id).rightJustified(width, u'0');
}

} // namespace

void CCwChg::ProbePiaojutong()
{
    ForEachServerDatabase(*this, QStringLiteral("CN_AcctInfo;CN_AcctBook"), [this](CQodbs& source, const QString& database) {
        CQodbs* src = &source;
        CCwGrp set = NewFoundSet();
        set.SetCode = database;
        set.UnitName = database;
        QList<QVariantList> rows;
        // MAX gives one row even when no unit matches, its value then null, so the empty test
        // below is what keeps the database's name as the unit name.
        if (ReadSourceRows(src, QStringLiteral("Select MAX(UnitName) from CN_Unit Where IsCancel=0"), {}, rows) > 0) {
            const QString unit = pjtText(rows.first().value(0));
            if (!unit.isEmpty())
                set.UnitName = unit;
        }
        const QString year = QStringLiteral("CAST(YEAR(AcctDate) As \aChar\b(4))");
        ReadSourceRows(src, QStringLiteral("Select Distinct %1 from CN_AcctBook Order By %1").arg(year), {}, rows);
        for (const QVariantList& row : std::as_const(rows))
            set.AddYear(database, StrToInt(pjtText(row.value(0))));
        set.MergeIntoList(FoundSets);
    });
}

// False when the connections are not ready, otherwise what the check and write of the book return.
bool CCwChg::ConvertPiaojutong(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    // Lives to the end of the method, so the final write to the target runs with errors kept quiet
    // too.
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;


    // 2: the cashiers named in the journal; with none the new file keeps only its administrator.
    ReadSourceRows(source, QStringLiteral("select Distinct Cashier from  CN_AcctBook"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        book.operators << pjtText(row.value(0));

    // 10: the accounts are the cashier's own chart, coded by their numbers at the width of the
    // largest.
    ReadSourceRows(source, QStringLiteral("select ID,AcctType,AcctName from CN_AcctInfo Order By ID DESC"), {}, rows,
                   &passedOver);
    // The descending order puts the largest id first: 125 makes the width 3, and account 7 becomes
    // "007". With no accounts the width is 1.
    const int width = rows.isEmpty() ? 1 : int(QString::number(qAbs(pjtId(rows.first().value(0)))).size());
    QList<qint64> ids;
    for (const QVariantList& row : std::as_const(rows)) {
        const qint64 id = pjtId(row.value(0));
        CQoBookAccount account;
        account.book = 2;
        account.code = pjtCode(id, width);
        account.name = pjtText(row.value(2));
        if (account.name.isEmpty())
            account.name = QStringLiteral("未命名");
        account.accountClass = int(std::llround(SourceNumber(row.value(1))));
        book.chart << account;
        // The chart takes every row, but an id is kept once here: the opening below sums all rows
        // of the id, so a second pass would count them twice.
        if (!ids.contains(id))
            ids << id;
    }

    // 11: each account's opening is its opening amount and its movement of the years before.
    for (const qint64 id : std::as_const(ids)) {
        // With an opening amount of 1000 and 500 debit and 200 credit in earlier years, the amount
        // is 1300, a debit balance being positive.
        double amount = 0;
        if (ReadSourceRows(source, QStringLiteral("Select SUM(FPreBalance) from CN_AcctInfo where ID=?"), {id}, rows,
                           &passedOver) > 0)
            amount += SourceNumber(rows.first().value(0));
        if (ReadSourceRows(source,
                           QStringLiteral("Select SUM(Debit)-SUM(Credit) from  CN_AcctBook where AcctID=? And YEAR(AcctDate)<?"),
                           {id, year}, rows, &passedOver) > 0)
            amount += SourceNumber(rows.first().value(0));
        // A balance this close to zero, of either sign, is what summing doubles may leave behind,
        // and gives no opening.
        if (std::fabs(amount) <= .001)
            continue;
        CQoBookOpening opening;
        opening.book = 2;
        opening.account = pjtCode(id, width);
        opening.amount = amount;
        book.openings << opening;
    }

    // The journal of the year; each row keeps its own number as its sequence and quotes no
    // voucher.
    book.cashierJournal = true;
    ReadSourceRows(source,
                   QStringLiteral("select AcctID,Period,ID,Debit,Credit,Summary,CONVERT(varchar(100), AcctDate, 112),"
                                  "Cashier from CN_AcctBook where year(AcctDate)=? order by AcctID,AcctDate,ID"),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const double debit = SourceNumber(row.value(3));
        // The size is tested, not the sign, so a debit of -50 stays a debit of -50 and is not
        // taken for a credit.
        const bool debitRow = std::fabs(debit) > .001;
        const double amount = debitRow ? debit : SourceNumber(row.value(4));
        // A row without an amount on either side is left out, with no note in passedOver.
        if (std::fabs(amount) <= .001)
            continue;
        CQoBookVoucher voucher;
        voucher.book = 2;
        voucher.date = pjtText(row.value(6));
        voucher.period = int(std::llround(SourceNumber(row.value(1))));
        voucher.maker = pjtText(row.value(7));
        voucher.quotedKept = true;
        CQoBookLine line;
        // Must use the width of the chart, or the line's code would not match its account's.
        line.account = pjtCode(pjtId(row.value(0)), width);
        line.summary = pjtText(row.value(5));
        (debitRow ? line.debit : line.credit) = amount;
        line.number = int(pjtId(row.value(2)));
        voucher.lines << line;
        // Each journal row becomes a voucher of its own with a single line, so these vouchers have
        // no opposite side to balance.
        book.vouchers << voucher;
    }
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
