/*
 * Lists the account sets on a database server and converts one year of a set into a book that is
 * written in one go. Units, currencies, items and voucher types are read first into maps by source
 * id, because accounts, openings and voucher lines refer to them by id. Openings and voucher lines
 * come from the same joined tables, told apart by whether a row has a line number. The cashier's
 * accounts form a second chart with openings and journal rows of their own. Failed statements are
 * noted and leave their part empty.
 */
#include "importers/SourceReaders.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/NumberText.h"

#include <QHash>
#include <QSet>

#include <array>
#include <cmath>

namespace {

QString tplusText(const QVariant& v)
{
    return v.toString().trimmed();
}

qint64 tplusId(const QVariant& v)
{
    // A bit column arrives as a bool, whose text "true" is no number; without this branch each
    // flag that is set would read as 0.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // Null and text that is no number give 0, which the callers treat as no reference.
    return qint64(std::llround(SourceNumber(v)));
}

// The account codes of the source have a point between the levels; this system's have none.
QString tplusCode(const QVariant& v)
{
    return tplusText(v).remove(u'.');
}

// A whole number the source gives for a query, 0 when it gives none.
int tplusInt(CQodbs* source, const QString& sql, const QVariantList& bound = {})
{
    QList<QVariantList> rows;
    // Covers a failed statement as well as an empty result. A minimum or maximum over an empty
    // table still returns one row, with a null that becomes 0.
    if (ReadSourceRows(source, sql, bound, rows) <= 0)
        return 0;
    return int(tplusId(rows.first().value(0)));
}

// The maximum gives one value even if a name is stored twice; a failure or a missing name gives an
// empty text.
QString tplusInformation(CQodbs* source, const char* name)
{
    QList<QVariantList> rows;
    if (ReadSourceRows(source, QStringLiteral("Select max(Value) From EAP_AccInformation Where Name=?"),
                       {QString::fromLatin1(name)}, rows) <= 0)
        return QString();
    return tplusText(rows.first().value(0));
}

// The six auxiliary classes of the source, by the group they fill.
const char* const kTplusClassTables[6] = {"AA_Department", "AA_Person",  "AA_Partner",
                                          "AA_Partner",    "AA_Project", "AA_Inventory"};
// The index is the group, shared with the class tables above and with the six flags in the chart's
// statement, so the three orders must change together. Suppliers and customers are both partners,
// hence the repeated table.
const char* const kTplusAuxColumns[6] = {"idauxAccDepartment", "idauxAccPerson",  "idauxAccSupplier",
                                         "idauxAccCustomer",   "idauxAccProject", "idauxAccInventory"};

// The six item columns of a book row, a missing item read as 0.
QString tplusAuxSelect()
{
    // Each column ends in a comma, so the caller must add columns of its own, and those start at
    // index 6.
    QString sql;
    for (const char* column : kTplusAuxColumns)
        sql += QStringLiteral("case when %1 is null then 0 else %1 end,").arg(QString::fromLatin1(column));
    return sql;
}

using TplusItems = std::array<QHash<qint64, QString>, 6>;

// The item codes of the six columns from the first of a row, K0 to K5.
QStringList tplusRowItems(const TplusItems& items, const QVariantList& row)
{
    // The list has a place for each group from the start, so a code is set by group index and
    // groups without an item stay empty.
    QStringList codes(kQoAuxGroups);
    for (int j = 0; j < 6; ++j) {
        const qint64 id = tplusId(row.value(j));
        // An id that was not read with the classes also leaves the place empty.
        if (id > 0)
            codes[j] = items[j].value(id);
    }
    return codes;
}

QString tplusDate(const QVariant& v)
{
    // Blanks and line ends are removed wherever they stand, leaving the bare digits the statements
    // ask for with style 112, such as 20140315.
    QString date = v.toString();
    for (const QChar c : {u' ', u'\n', u'\t', u'\r'})
        date.remove(c);
    return date;
}

} // namespace

void CCwChg::ProbeChangjieTplus()
{
    ForEachServerDatabase(*this, QStringLiteral("EAP_AccInformation;AA_Account"), [this](CQodbs& source, const QString& database) {
        CQodbs* src = &source;
        CCwGrp set = NewFoundSet();
        set.UnitName = tplusInformation(src, "CompanyName");
        int first = tplusInt(src, QStringLiteral("Select min(accountingyear) From AA_Account"));
        int last = tplusInt(src, QStringLiteral("Select max(accountingyear) From AA_Account"));
        // The cashier's book may reach further than the accounts. Without cashier rows this
        // minimum is 0, so first becomes 0 and the enabling year takes over below, while the
        // maximum leaves last as it was: accounts for 2012 to 2014 keep 2014.
        first = qMin(first, tplusInt(src, QStringLiteral("Select min(year) From CS_CashAccountDaily")));
        last = qMax(last, tplusInt(src, QStringLiteral("Select max(year) From CS_CashAccountDaily")));
        // Catches an empty chart as well, whose years come back as 0.
        if (first < 1900 || first > 9999)
            first = StrToInt(tplusInformation(src, "EnableYear"));
        if (last < 1900 || last > 9999)
            last = first;
        // A first year that is no year lists none.
        AddSourceYears(set, database, first, last);
        AddServerSet(set);
    });
}

bool CCwChg::ConvertChangjieTplus(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;


    // 2: the people named on the vouchers, makers first; a maker of the cashier's book who wrote
    // no voucher becomes an operator of his own.
    for (const char* column : {"maker", "auditor", "reviser", "bookkeepername"}) {
        // A column name cannot be bound as a value; it is joined in from the fixed list above.
        ReadSourceRows(source,
                       QStringLiteral("Select Distinct %1 From GL_DOC Where %1<>'' And %1 Is Not NULL")
                           .arg(QString::fromLatin1(column)),
                       {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const QString name = tplusText(row.value(0));
            // Someone who is maker on one voucher and auditor on another is listed once, at the
            // first place found.
            if (!book.operators.contains(name))
                book.operators << name;
        }
    }
    if (book.operators.isEmpty())
        book.operators << QStringLiteral("管理员");
    book.operatorsAddedFromVouchers = true;

    // Accounts refer to their unit by id while the book wants its code.
    QHash<qint64, QString> unitOf;
    ReadSourceRows(source, QStringLiteral("Select Distinct id,Code From AA_Unit"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        unitOf.insert(tplusId(row.value(0)), tplusText(row.value(1)));

    ReadSourceRows(source, QStringLiteral("Select Distinct id,Name From AA_Currency Where isNative=0"), {}, rows,
                   &passedOver);
    // The id padded to two digits is the currency's code, 3 giving 03. The chart below builds its
    // currency codes the same way, and both must agree for an account to find its currency.
    for (const QVariantList& row : std::as_const(rows))
        book.currencies << CQoBookCurrency {ZeroPadInt(int(tplusId(row.value(0))), 2), tplusText(row.value(1)),
                                            QStringLiteral("元")};

    // 3: the six classes and their items with their codes kept; an item is found again by its
    // source id, kept in its note.
    TplusItems items;
    book.itemCodesKept = true;
    for (int n = 0; n < 6; ++n) {
        ReadSourceRows(source,
                       QStringLiteral("Select id,code,name From ") + QString::fromLatin1(kTplusClassTables[n]), {}, rows,
                       &passedOver);
        // A class without items is left out of the book.
        if (rows.isEmpty())
            continue;
        CQoBookItemClass itemClass;
        itemClass.group = n;
        QSet<QString> seen;
        // Groups 0 to 3 go without a name of their own here; the two last ones are named.
        if (n >= 4)
            itemClass.name = n == 4 ? QStringLiteral("项目") : QStringLiteral("存货");
        for (const QVariantList& row : std::as_const(rows)) {
            const QString code = tplusText(row.value(1));
            itemClass.codes << code;
            itemClass.names << tplusText(row.value(2));
            // Codes, names and notes are parallel lists: each row adds one entry to all three,
            // repeats included.
            itemClass.notes << QString::number(tplusId(row.value(0)));
            // The check keeps the first item of a code; a repeat's id finds no item, as before.
            if (!seen.contains(code))
                items[n].insert(tplusId(row.value(0)), code);
            seen.insert(code);
        }
        book.itemClasses << itemClass;
    }

    // 4: the chart of the year.
    ReadSourceRows(source,
                   QStringLiteral("Select id,isquantity,idUnit,dcdirection,iddefaultcurrencyDTO,isauxaccdepartment,"
                                  "isauxaccperson,isauxaccsupplier,isauxacccustomer,isauxaccproject,isauxaccinventory,"
                                  "code,name From AA_Account Where accountingyear=?"),
                   {year}, rows, &passedOver);
    // Columns 5 to 10 are the six item flags in group order, followed by the code and the name.
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = tplusCode(row.value(11));
        account.note = QString::number(tplusId(row.value(0)));
        account.name = tplusText(row.value(12));
        // The unit is taken over for accounts that keep quantities; for others it is ignored even
        // if the source has one.
        if (tplusId(row.value(1)) != 0) {
            account.quantities = true;
            account.quantityUnit = unitOf.value(tplusId(row.value(2)));
        }
        // The value 653 gives -1, another or a missing one gives 1.
        account.direction = tplusId(row.value(3)) == 653 ? -1 : 1;
        const qint64 currency = tplusId(row.value(4));
        if (currency > 0)
            account.currency = ZeroPadInt(int(currency), 2);
        // An account may carry several groups at once; each flag that is set adds its index.
        for (int j = 0; j < 6; ++j) {
            if (tplusId(row.value(5 + j)) != 0)
                account.groups << j;
        }
        book.chart << account;
    }

    // 5, 6: the openings are the book rows without a line number. The source keeps no opening
    // foreign amounts where they can be read, so the openings carry none.
    const QString joined = QStringLiteral(" From GL_Journal, AA_Account Where rowno is %1 null"
                                          " And GL_Journal.year=AA_Account.accountingyear"
                                          " And GL_Journal.idaccount=AA_Account.ID And year=?");
    // With nothing put in for the placeholder the condition reads "rowno is null", which picks the
    // openings; the voucher lines further down put in "not". The item columns come first, so the
    // amounts start at 6 and the account code is at 10.
    ReadSourceRows(source,
                   QStringLiteral("Select ") + tplusAuxSelect() +
                       QStringLiteral("periodBeginAmountDr,periodBeginAmountCr,periodBeginQuantityDr,"
                                      "periodBeginQuantityCr,AA_Account.code") +
                       joined.arg(QString()),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening opening;
        opening.account = tplusCode(row.value(10));
        // Debit less credit, so a credit opening of 500 is booked as -500; the quantity follows
        // the same rule.
        opening.amount = SourceNumber(row.value(6)) - SourceNumber(row.value(7));
        opening.quantity = SourceNumber(row.value(8)) - SourceNumber(row.value(9));
        opening.items = tplusRowItems(items, row);
        if (IsOpeningWorthWriting(opening.amount, opening.quantity, 0))
            book.openings << opening;
    }

    // 7: the voucher types.
    ReadSourceRows(source, QStringLiteral("Select Distinct id,Code,Name From AA_DocType"), {}, rows, &passedOver);
    QHash<qint64, QString> letterOf;
    for (const QVariantList& row : std::as_const(rows)) {
        // Vouchers refer to their type by id, so the letters are kept by id, in upper case.
        letterOf.insert(tplusId(row.value(0)), tplusText(row.value(1)).toUpper());
        book.classLetters << tplusText(row.value(1));
        book.classNames << tplusText(row.value(2));
    }

    // 8: the vouchers with their own numbers kept where free, their lines of one account and
    // side under one main line.
    book.vouchersRenumbered = true;
    book.linesUnderMainLines = true;
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select accountingperiod,attachedvouchernum,iddoctype,code,maker,auditor,"
                                  "CONVERT(varchar(100), madedate, 112) From GL_Doc Where accountingyear=?"
                                  " Order By accountingperiod,iddoctype,code"),
                   {year}, headers, &passedOver);
    // The values are bound in the order the text asks for them: the year from the joined part,
    // then period, type and number. The lines have amounts at 6 and 7, quantities at 8 and 9,
    // foreign amounts at 10 and 11, then the account code and the summary.
    const QString linesSql = QStringLiteral("Select ") + tplusAuxSelect() +
                             QStringLiteral("amountDr,amountCr,quantityDr,quantityCr,OrigAmountDr,OrigAmountCr,"
                                            "AA_Account.code,summary") +
                             joined.arg(QStringLiteral("not")) +
                             QStringLiteral(" And currentperiod=? And idDocType=? And docno=? Order By rowno");
    for (const QVariantList& h : std::as_const(headers)) {
        const int period = int(tplusId(h.value(0)));
        const QString docNumber = tplusText(h.value(3));
        const auto letter = letterOf.constFind(tplusId(h.value(2)));
        // Without a known type the voucher has no letters to be numbered under, so it is left out
        // and noted with its month, such as 201403.
        if (letter == letterOf.cend()) {
            passedOver << QStringLiteral("凭证 %1 %2：凭证类别%3不存在，未转换")
                              .arg(QString::number(year * 100 + period), docNumber)
                              .arg(tplusId(h.value(2)));
            continue;
        }
        // A list of its own, since the statement empties the list it fills.
        QList<QVariantList> lineRows;
        // A voucher whose lines cannot be read is left out whole, so it does not arrive as a
        // header without lines. The failed statement has been noted by then. The number is bound
        // as stored, untrimmed, to compare equal in the source.
        if (ReadSourceRows(source, linesSql, {year, period, tplusId(h.value(2)), h.value(3).toString()}, lineRows,
                           &passedOver) < 0)
            continue;
        CQoBookVoucher voucher;
        voucher.period = period;
        voucher.date = tplusDate(h.value(6));
        voucher.letters = *letter;
        voucher.number = tplusId(h.value(3));
        voucher.maker = tplusText(h.value(4));
        voucher.reviewer = tplusText(h.value(5));
        voucher.attachments = int(tplusId(h.value(1)));
        // The set keeps no cashier's signature: the column stays empty.
        voucher.cashierKept = true;
        for (const QVariantList& l : std::as_const(lineRows)) {
            CQoBookLine line;
            line.account = tplusCode(l.value(12));
            line.items = tplusRowItems(items, l);
            line.summary = tplusText(l.value(13));
            const double debit = SourceNumber(l.value(6));
            // A line belongs to debit unless its debit amount is practically zero. The absolute
            // value is tested, so a negative debit of -50 stays in debit instead of moving to
            // credit.
            const int direction = std::fabs(debit) < 0.001 ? -1 : 1;
            (direction > 0 ? line.debit : line.credit) = direction > 0 ? debit : SourceNumber(l.value(7));
            // Turns the difference towards the line's own side: a credit line with quantity 5
            // gives -1 * (0 - 5) = 5, so quantity and foreign amount count in the same sense as
            // the amount beside them.
            line.quantity = direction * (SourceNumber(l.value(8)) - SourceNumber(l.value(9)));
            line.foreign = direction * (SourceNumber(l.value(10)) - SourceNumber(l.value(11)));
            voucher.lines << line;
        }
        book.vouchers << voucher;
    }

    // 10: the bank and cash accounts are the cashier's own chart, by their ids.
    ReadSourceRows(source, QStringLiteral("Select bankNoType,id,name From AA_BankAccount"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.book = 2;
        // The id as text is the account's code; the openings and journal rows below write it the
        // same way and find the account through it.
        account.code = QString::number(tplusId(row.value(1)));
        account.name = tplusText(row.value(2));
        book.chart << account;
    }

    // 11: each account's opening: its own, with the movement of the years before.
    ReadSourceRows(source,
                   QStringLiteral("Select a.id,b.amount From AA_BankAccount a "
                                  "Left Join CS_CashAccountPeriodBeginning_b b On a.id = b.idbankaccount"),
                   {}, rows, &passedOver);
    // The left join also returns accounts without an opening record, whose null reads as 0, so
    // that the movement of earlier years still counts for them.
    for (const QVariantList& row : std::as_const(rows)) {
        const qint64 id = tplusId(row.value(0));
        CQoBookOpening opening;
        opening.book = 2;
        opening.account = QString::number(id);
        opening.amount = SourceNumber(row.value(1));
        QList<QVariantList> earlier;
        // An own opening of 1000 with 300 received and 120 paid in earlier years gives 1180 for
        // this year. An account without earlier movement returns no row and keeps its own opening.
        ReadSourceRows(source,
                       QStringLiteral("Select sum(amountDr)-sum(amountCr) From CS_CashAccountDaily "
                                      "Where idbankaccount=? And year<? Group By idbankaccount"),
                       {id, year}, earlier, &passedOver);
        for (const QVariantList& e : std::as_const(earlier))
            opening.amount += SourceNumber(e.value(0));
        // Adding many amounts as doubles leaves tiny remainders, so a sum within 0.001 of zero
        // counts as no opening.
        if (std::fabs(opening.amount) > 0.001)
            book.openings << opening;
    }

    // The cashier's journal, numbered in the order read, each row quoting its voucher's number
    // as the source gives it.
    book.cashierJournal = true;
    ReadSourceRows(source,
                   QStringLiteral("Select idbankaccount,summary,right(RTRIM(code),4),amountDr,amountCr,maker,"
                                  "CONVERT(varchar(100), voucherdate, 112) From CS_CashAccountDaily Where year=?"),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const double debit = SourceNumber(row.value(3));
        // The same rule as for voucher lines: credit when the debit amount is practically zero.
        const int direction = std::fabs(debit) < 0.001 ? -1 : 1;
        const double amount = direction > 0 ? debit : SourceNumber(row.value(4));
        // A row with neither side filled moves nothing and is dropped without a note.
        if (std::fabs(amount) <= 0.001)
            continue;
        CQoBookVoucher voucher;
        voucher.book = 2;
        voucher.date = tplusDate(row.value(6));
        // The statement reads no period, so it comes from the date: 20140315 gives 03 and thus 3.
        // This relies on the form without separators.
        voucher.period = voucher.date.mid(4, 2).toInt();
        voucher.maker = tplusText(row.value(5));
        voucher.quotedKept = true;
        // The last four characters of the source's number, trimmed on the right before the cut so
        // that padding does not take their place.
        voucher.quoted = tplusText(row.value(2));
        CQoBookLine line;
        line.account = QString::number(tplusId(row.value(0)));
        line.summary = tplusText(row.value(1));
        (direction > 0 ? line.debit : line.credit) = amount;
        voucher.lines << line;
        book.vouchers << voucher;
    }
    // Hands over the whole book at once; its result is the result of the conversion.
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
