/*
 * Reads one year of a 7x set through SQL into an in-memory CQoConvertedBook, then hands the book
 * to the shared check-and-write step. The rows of the source name departments, projects, persons
 * and units by number, so the item tables are read first and leave one number-to-code map per
 * table. The chart comes next, since the openings need its codes to tell leaf accounts; openings
 * and vouchers then turn their numbers into item codes through the maps. What a step leaves out is
 * reported through the passedOver list that all of them share.
 */
#include "importers/SourceReaders.h"
#include "importers/CwChg.h"

#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"

#include <QHash>

void CCwChg::ProbeYongyou7x(const QString& folder)
{
    // The two tables named here are the ones the conversion takes the chart (g_code) and the
    // voucher lines (g_pvouchs) from.
    ProbeYearFolderFiles(folder, QStringLiteral("zw"), QStringLiteral("g_code;g_pvouchs"));
}

namespace {

// The strings are pasted into the SQL as column and table names, so they must stay constants of
// the code and never come from the source. A number of "-1" is an SQL literal rather than a
// column: the table has no number to select, and readYy7xItems looks it up elsewhere.
struct Yy7xGroup {
    const char* number;
    const char* code;
    const char* name;
    const char* table;
    int group; // the group of this system the table's items land on
};

// The source's four item tables in the order its rows name them: departments on group 0,
// projects on group 4 (named 项目), persons on group 1, units on group 3.
const Yy7xGroup kYy7xGroups[4] = {
    {"idept_id", "cdept_id", "cname", "g_depart", 0},
    {"-1", "citem_id", "citem_name", "g_item", 4},
    {"iperson_id", "cperson_id", "cname", "g_person", 1},
    {"ienter_id", "center_id", "center_name", "g_enter", 3},
};

// Trims both ends, so codes compare equal whether they come from a padded column or from one
// already cut by rtrim.
QString yy7xText(const QVariant& v)
{
    return v.toString().trimmed();
}

// The source numbers of a row (-1 for none) as item codes by group.
QStringList yy7xItems(const QHash<QString, QString> (&byNumber)[4], const QVariantList& row, int first)
{
    // One empty text per group of this system; a group the row does not name stays empty. The list
    // is indexed by target group, while the row and the maps are indexed by position in
    // kYy7xGroups, so the second source column (projects) fills items[4].
    QStringList items(kQoAuxGroups);
    for (int g = 0; g < 4; ++g) {
        const QVariant v = row.value(first + g);
        // The null test has to come first: toInt() of a null gives 0, which would be looked up as
        // a real number.
        if (v.isNull() || v.toInt() < 0)
            continue;
        // The number is turned back into plain decimal text, the form the maps are keyed by. A
        // number without an item gives an empty code.
        items[kYy7xGroups[g].group] = byNumber[g].value(QString::number(v.toInt()));
    }
    return items;
}

// Items of the four tables, each keeping the source's number in its note; by table, the item
// code of each number.
void readYy7xItems(CQodbs* source, CQoConvertedBook& book, QHash<QString, QString> (&itemOfNumber)[4],
                   QStringList& passedOver)
{
    QList<QVariantList> rows;
    for (int g = 0; g < 4; ++g) {
        const Yy7xGroup& group = kYy7xGroups[g];
        // str() puts a blank before a positive number; trim takes it off, so 12 becomes the key
        // "12" that yy7xItems asks for.
        ReadSourceRows(source,
                       QStringLiteral("Select trim(str(%1)),rtrim(%2),rtrim(%3) From %4")
                           .arg(QString::fromLatin1(group.number), QString::fromLatin1(group.code),
                                QString::fromLatin1(group.name), QString::fromLatin1(group.table)),
                       {}, rows, &passedOver);
        CQoBookItemClass itemClass;
        itemClass.group = group.group;
        if (group.group == 4)
            itemClass.name = QStringLiteral("项目");
        for (int n = 0; n < rows.size(); ++n) {
            const QVariantList& row = rows.at(n);
            // An item without a code gets its row position within the table, padded to four
            // places: the seventh row is given 0007. Such a code goes through the same duplicate
            // test as the others.
            QString code = yy7xText(row.value(1));
            if (code.isEmpty())
                code = ZeroPadInt(n + 1, 4);
            if (itemClass.codes.contains(code)) {
                passedOver << QStringLiteral("辅助项目%1“%2”重复，未转换").arg(code, yy7xText(row.value(2)));
                continue;
            }
            QString number = yy7xText(row.value(0));
            if (group.group == 4) {
                // A project's number is its greatest column in the project list.
                QList<QVariantList> found;
                // The literal -1 selected for projects is dropped here, so a project missing from
                // the list ends with an empty number and no map entry instead of sharing "-1" with
                // others.
                number.clear();
                // max() over no rows still returns one row holding null, so a row count above zero
                // is not enough and the value itself is tested too.
                if (ReadSourceRows(source, QStringLiteral("Select max(icol) From g_itemss Where citem_id=?"), {code},
                                   found, &passedOver) > 0 &&
                    !found.first().value(0).isNull())
                    number = QString::number(found.first().value(0).toInt());
            }
            // Codes, names and notes are parallel lists: each item adds to all three, with an
            // empty note where it has no number.
            itemClass.codes << code;
            itemClass.names << yy7xText(row.value(2));
            itemClass.notes << number;
            // When two items carry the same number, the first one read keeps it.
            if (!number.isEmpty() && !itemOfNumber[g].contains(number))
                itemOfNumber[g].insert(number, code);
        }
        // The projects' group is made even when it has no items.
        if (!itemClass.codes.isEmpty() || group.group == 4)
            book.itemClasses << itemClass;
    }
}

// The chart: each account's groups are the columns its first line with a column left empty
// fills; its class is the one of this system its class's name names.
void readYy7xChart(CQodbs* source, CQoConvertedBook& book, QStringList& passedOver)
{
    QList<QVariantList> rows;
    ReadSourceRows(source,
                   QStringLiteral("Select distinct rtrim(ccode),iif(idept_id is NULL,0,1),iif(iitem_id is NULL,0,1),"
                                  "iif(iperson_id is NULL,0,1),iif(ienter_id is NULL,0,1) from g_pvouchs where "
                                  "idept_id is NULL Or iitem_id is NULL Or iperson_id is NULL Or ienter_id is NULL"),
                   {}, rows, &passedOver);
    // The whole row is kept under its account code, so the four flags stand at positions 1 to 4,
    // in the order of kYy7xGroups.
    QHash<QString, QVariantList> usage;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = yy7xText(row.value(0));
        if (!usage.contains(code))
            usage.insert(code, row);
    }
    QList<int> classCodes;
    QStringList classNames;
    // Fills two parallel lists; the position of a class name in one gives its code in the other.
    // An account whose class name is not found keeps the default class.
    ListAttributeValues(QoAccountLedger, 1, classCodes, classNames);
    ReadSourceRows(source,
                   QStringLiteral("select nproperty,rtrim(ccode),rtrim(ccode_name),rtrim(cclass) from g_code order by ccode"),
                   {}, rows, &passedOver);
    QStringList codes;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = yy7xText(row.value(1));
        // Accounts without a code and repeated codes are left out without a message; the first row
        // of a code counts.
        if (account.code.isEmpty() || codes.contains(account.code))
            continue;
        codes << account.code;
        account.name = yy7xText(row.value(2));
        // An nproperty of 0 means direction -1, anything else 1. The openings derive their side
        // from the same column by the same rule.
        account.direction = SourceNumber(row.value(0)) == 0 ? -1 : 1;
        const int at = int(classNames.indexOf(yy7xText(row.value(3))));
        if (at >= 0)
            account.accountClass = classCodes.value(at);
        const auto used = usage.constFind(account.code);
        if (used != usage.cend()) {
            // Flags 1,0,0,1, for instance, give the account groups 0 and 3.
            for (int g = 0; g < 4; ++g) {
                if (used->value(1 + g).toInt() != 0)
                    account.groups << kYy7xGroups[g].group;
            }
        }
        book.chart << account;
    }
}

// Opening balances of period 1: leaf accounts without item balances, then the item balances.
void readYy7xOpenings(CQodbs* source, CQoConvertedBook& book, const QHash<QString, QString> (&itemOfNumber)[4],
                      QStringList& passedOver)
{
    // Taken from book.chart, so the chart must have been read before; IsLeafCode judges each
    // account against this list.
    QStringList chart;
    for (const CQoBookAccount& account : std::as_const(book.chart))
        chart << account.code;
    QList<QVariantList> rows;
    QStringList itemAccounts;
    // Accounts listed here have balances by item. The first pass skips them, as the second brings
    // the same balances split by item and the account would otherwise be counted twice.
    ReadSourceRows(source, QStringLiteral("Select distinct rtrim(ccode) From g_accass"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        itemAccounts << yy7xText(row.value(0));
    for (int pass = 0; pass < 2; ++pass) {
        // Both queries deliver the same nine columns so that one loop can read them. The first
        // selects -1 for the four item numbers, which yy7xItems takes as no item.
        const QString sql =
            pass == 0
                ? QStringLiteral("Select iif(nproperty<>0,1,-1),-1,-1,-1,-1,nb_s,mb_f,mb,rtrim(g_accsum.ccode)"
                                 " From g_accsum,g_code As t1 Where iperiod=1 And g_accsum.ccode=t1.ccode")
                : QStringLiteral("Select iif(nproperty<>0,1,-1),idept_id,iitem_id,iperson_id,ienter_id,nb_s,mb_f,mb,"
                                 "rtrim(g_accass.ccode) From g_accass,g_code Where iperiod=1 And "
                                 "g_accass.ccode=g_code.ccode");
        ReadSourceRows(source, sql, {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            CQoBookOpening opening;
            opening.account = yy7xText(row.value(8));
            if (pass == 0 && (!IsLeafCode(opening.account, chart) || itemAccounts.contains(opening.account)))
                continue;
            // The balance stands on the account's side, as the source keeps it.
            opening.side = row.value(0).toInt() == -1 ? -1 : 1;
            // Side and balance are multiplied into one signed amount: 500 on an account of side -1
            // becomes -500, and -200 there becomes 200.
            opening.amount = SourceNumber(row.value(7)) * opening.side;
            opening.quantity = SourceNumber(row.value(5));
            opening.foreign = SourceNumber(row.value(6));
            opening.items = yy7xItems(itemOfNumber, row, 1);
            book.openings << opening;
        }
    }
}

// The vouchers with their lines; one dated outside the year, or without lines, is listed here.
void readYy7xVouchers(CQodbs* source, CQoConvertedBook& book, const QHash<QString, QString> (&itemOfNumber)[4],
                      const QHash<int, QString>& nameOfUser, QStringList& passedOver)
{
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select isid,iperiod,ino_id,ibill_id,icheck_id,ibook_id,idoc,rtrim(csign),"
                                  "Format(dbill_date,'yyyymmdd') From g_pvouch Where iperiod>0"),
                   {}, headers, &passedOver);
    QList<QVariantList> rows;
    for (const QVariantList& h : std::as_const(headers)) {
        CQoBookVoucher voucher;
        voucher.period = h.value(1).toInt();
        voucher.letters = yy7xText(h.value(7)).toUpper();
        voucher.number = h.value(2).toLongLong();
        voucher.date = h.value(8).toString().remove(u' ');
        // Year and period as one text, such as 200307 for period 7 of 2003; together with the
        // letters and number in shown it identifies the voucher in messages.
        const QString month = QString::number(book.year * 100 + voucher.period);
        const QString shown = voucher.letters + QString::number(voucher.number);
        // Tested before the lines are read, so a voucher refused for its date costs no second
        // query.
        if (!IsVoucherDateInYear(voucher.date, book.year, month, shown, passedOver))
            continue;
        // Lines are found by the header's isid, bound as a value, and ordered by snid so that they
        // keep their sequence in the voucher.
        if (!ReadVoucherLineRows(source,
                                 QStringLiteral("select iif(cd_c<>0,1,-1),idept_id,iitem_id,iperson_id,ienter_id,namount,"
                                                "mmoney_f,mmoney,rtrim(ccode),rtrim(cdigest) From g_pvouchs Where isid=? "
                                                "Order By snid"),
                                 {h.value(0)}, month, shown, rows, passedOver))
            continue;
        // Without the null test a missing user number would turn into 0 and could pick up the name
        // of a user numbered 0.
        voucher.maker = h.value(3).isNull() ? QString() : nameOfUser.value(h.value(3).toInt());
        voucher.reviewer = h.value(4).isNull() ? QString() : nameOfUser.value(h.value(4).toInt());
        voucher.attachments = h.value(6).toInt();
        // The set keeps no cashier's signature of its own: the column stays empty.
        voucher.cashierKept = true;
        for (const QVariantList& l : std::as_const(rows)) {
            // Positions 1 to 4 hold the item numbers in the order of kYy7xGroups, then come
            // quantity, foreign amount, amount, account and summary. A change to the select list
            // has to be followed here.
            CQoBookLine line;
            line.account = yy7xText(l.value(8));
            line.items = yy7xItems(itemOfNumber, l, 1);
            line.summary = yy7xText(l.value(9));
            // Column 0 is 1 where cd_c is not zero, which puts the amount on the debit side;
            // otherwise it goes to credit. The other side keeps its default.
            const double amount = SourceNumber(l.value(7));
            (l.value(0).toInt() == 1 ? line.debit : line.credit) = amount;
            line.quantity = SourceNumber(l.value(5));
            line.foreign = SourceNumber(l.value(6));
            voucher.lines << line;
        }
        book.vouchers << voucher;
    }
}

} // namespace

bool CCwChg::ConvertYongyou7x(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(source, target, year);
    if (!sourceYear.IsReady())
        return false;
    // A reference into sourceYear, which must therefore live until the book has been written.
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;
    // The forms of a 7x set: its own voucher numbers kept where this system takes them, item
    // lines under their main line, item codes and account classes as the set gives them.
    book.vouchersRenumbered = true;
    book.linesUnderMainLines = true;
    book.itemCodesKept = true;
    book.accountClassesKept = true;

    // Operators, found again by the source's user numbers.
    ReadSourceRows(source, QStringLiteral("Select trim(str(iuser_id)),rtrim(cuser_name) From g_user"), {}, rows,
                   &passedOver);
    // Keyed by integer, since the voucher headers give maker and reviewer as numbers. Users
    // without a name get no entry, and looking them up yields an empty text.
    QHash<int, QString> nameOfUser;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString name = yy7xText(row.value(1));
        book.operators << name;
        if (!name.isEmpty())
            nameOfUser.insert(yy7xText(row.value(0)).toInt(), name);
    }

    // One map per entry of kYy7xGroups, by position and not by group number. readYy7xItems fills
    // them, so it has to run before the openings and vouchers that look codes up in them.
    QHash<QString, QString> itemOfNumber[4];
    readYy7xItems(source, book, itemOfNumber, passedOver);
    readYy7xChart(source, book, passedOver);
    readYy7xOpenings(source, book, itemOfNumber, passedOver);

    ReadSourceRows(source, QStringLiteral("Select distinct rtrim(csign),rtrim(ctext),'' From g_sign"), {}, rows,
                   &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        // Letters and names are parallel lists, so both are added for each row even when one is
        // empty.
        book.classLetters << yy7xText(row.value(0));
        book.classNames << yy7xText(row.value(1));
    }
    readYy7xVouchers(source, book, itemOfNumber, nameOfUser, passedOver);

    // The reading steps above only fill the book and are never given the target; its result is the
    // result of the conversion.
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
