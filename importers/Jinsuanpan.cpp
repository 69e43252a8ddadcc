/*
 * Finds Access data files of one bookkeeping source in a folder and converts a chosen year of such
 * a set into this system's book. Probing tests a file's tables, then derives the unit name and the
 * years it can offer. Conversion fills one in-memory book and hands it over for checking and
 * writing at the very end. Order matters there: operators, items, accounts and voucher classes are
 * read first, because each leaves a map from source key to code or name through which the later
 * balances and vouchers are resolved.
 */
#include "importers/SourceReaders.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"

#include <QFileInfo>

// Each return below leaves only the lambda, so it rejects the one file at hand and adds nothing to
// FoundSets.
void CCwChg::ProbeJinsuanpan(const QString& folder)
{
    WalkFolder(folder, [this](const QString& path) {
        CQodbs src;
        if (!OpenAccessSource(src, path, Connection))
            return;
        if (src.TableOrColumnExists(QStringLiteral("Business;Voucher")) != 3 ||
            src.TableOrColumnExists(QStringLiteral("Business:strStartDate;Voucher:intYear")) != 3)
            return;
        CCwGrp set = NewFoundSet();
        set.UnitName = src.GetText(QStringLiteral("max(strUserName) From Business")).trimmed();
        if (set.UnitName.isEmpty())
            set.UnitName = QFileInfo(path).completeBaseName();
        // An empty or non-numeric start gives 0 here and falls to the range test below, so a file
        // without a usable start year is not listed.
        const int start = src.GetText(QStringLiteral("max(Left(strStartDate,4)) From Business")).trimmed().toInt();
        if (start < 1900 || start > 9999)
            return;
        QList<QVariantList> rows;
        ReadSourceRows(&src,
                       QStringLiteral("Select CStr(intYear) From Voucher Where intYear is not null Group By intYear "
                                      "Order By intYear"),
                       {}, rows);
        QList<int> years;
        for (const QVariantList& row : std::as_const(rows)) {
            const int year = row.value(0).toString().trimmed().toInt();
            // A year the set-up cannot reach is a stray value of a damaged row, not a year.
            if (CheckSourceYear(year, start) && !years.contains(year))
                years << year;
        }
        // The start year is offered even when no voucher carries it; a set with no vouchers at all
        // is listed with that year alone.
        if (!years.contains(start))
            years.prepend(start);
        for (int year : std::as_const(years))
            set.AddYear(path, year);
        src.Close();
        set.MergeIntoList(FoundSets);
    });
}

namespace {

struct JspGroup {
    // Name used in the account flags, blnIs + table, and as the table the items are read from.
    const char* table;
    // Name inside the item table's own columns, as in strClassCode. It differs from the table name
    // for the two classes, which share column names but not tables.
    const char* infix;
    const char* key;  // the item key column of the balances and lines
    // Slot in the book's item columns and the group number of accounts and item classes.
    int position;
};

// The order is a contract: index n here is also column n of the balance, line and account queries
// and the index into the item maps. The position is separate from it, and none of these rows fills
// position 2.
const JspGroup kJspGroups[5] = {
    {"Department", "Department", "lngDepartmentID", 0},
    {"Employee", "Employee", "lngEmployeeID", 1},
    {"Customer", "Customer", "lngCustomerID", 3},
    {"Class1", "Class", "lngClassID1", 4},
    {"Class2", "Class", "lngClassID2", 5},
};

QString jspText(const QVariant& v)
{
    return v.toString().trimmed();
}

// A key of the source as the text the lists keep it by ("" for none).
QString jspKey(const QVariant& v)
{
    if (v.isNull())
        return QString();
    // Whole numbers are brought to one spelling so that keys from different tables meet: "007" and
    // 7 both become "7". Anything else, such as "A7", stays as trimmed text.
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : v.toString().trimmed();
}

// Hyphens are dropped, so "1001-01" becomes "100101".
QString jspCode(const QVariant& v)
{
    QString code = jspText(v);
    code.remove(u'-');
    return code;
}

// The item columns of a balance or a line from its five keys.
QStringList jspItems(const QHash<QString, QString> (&items)[5], const QVariantList& row)
{
    // The list starts with every slot blank. The positions go up to 5, so kQoAuxGroups must be at
    // least 6.
    QStringList out(kQoAuxGroups);
    // Expects the five keys as the first columns of the row. A null or unmapped key leaves its
    // slot blank: a row with only an lngClassID2 that is known fills slot 5 alone.
    for (int n = 0; n < 5; ++n)
        out[kJspGroups[n].position] = items[n].value(jspKey(row.value(n)));
    return out;
}

// The trailing comma is wanted, since callers append their own columns directly. The five keys
// take columns 0 to 4, which is why the account key is read from column 5 in both queries.
QString jspItemKeyColumns()
{
    QString columns;
    for (const JspGroup& g : kJspGroups)
        columns += QString::fromLatin1(g.key) + u',';
    return columns;
}

} // namespace

bool CCwChg::ConvertJinsuanpan(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(source, target, year);
    if (!sourceYear.IsReady())
        return false;
    // A reference into sourceYear, which must therefore outlive every use of book.
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;
    book.sourceFile = source->GetDataFileName(true);
    // The forms of a set: its own voucher numbers kept where this system takes them, item codes
    // as they are and the lines as read.
    book.vouchersRenumbered = true;
    book.itemCodesKept = true;
    book.linesAsRead = true;

    // The unit and its people from the company record.
    ReadSourceRows(source, QStringLiteral("Select max(strUserName),max(strLayer),max(strManager) From Business"), {},
                   rows, &passedOver);
    if (!rows.isEmpty()) {
        book.unitName = jspText(rows.first().value(0));
        book.representative = jspText(rows.first().value(1));
        book.head = jspText(rows.first().value(2));
    }

    // Operators, found again by the source's keys; a key no operator has is the administrator's.
    ReadSourceRows(source, QStringLiteral("Select lngOperatorID,strOperatorName From Operator"), {}, rows, &passedOver);
    QHash<QString, QString> operatorOf;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString name = jspText(row.value(1));
        if (!name.isEmpty() && !book.operators.contains(name))
            book.operators << name;
        // Keys are mapped even when the name is blank or already listed, so two keys with one name
        // both resolve to it.
        operatorOf.insert(jspKey(row.value(0)), name);
    }
    if (book.operators.isEmpty())
        book.operators << QStringLiteral("管理员");
    // Falls back to the first listed operator for a null, unknown or unnamed key. It may be called
    // only once the list has an entry, which the default name above ensures.
    const auto operatorNamed = [&operatorOf, &book](const QVariant& key) {
        const QString name = operatorOf.value(jspKey(key));
        return name.isEmpty() ? book.operators.first() : name;
    };

    // Currencies other than RMB; the source has no unit of value, the name serves.
    ReadSourceRows(source,
                   QStringLiteral("Select strCurrencyCode,strCurrencyName,lngCurrencyID From Currencys Where "
                                  "strCurrencyCode<>'RMB'"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookCurrency currency;
        currency.code = jspCode(row.value(0));
        if (currency.code.isEmpty())
            continue;
        currency.name = jspText(row.value(1));
        currency.unit = currency.name.isEmpty() ? currency.code : currency.name;
        book.currencies << currency;
    }

    // Auxiliary items; the two classes get group rows of their own.
    QHash<QString, QString> itemOf[5];
    for (int n = 0; n < 5; ++n) {
        const JspGroup& group = kJspGroups[n];
        const QString infix = QString::fromLatin1(group.infix);
        ReadSourceRows(source,
                       QStringLiteral("Select str%1Code,str%1Name,lng%1ID From %2").arg(infix, QString::fromLatin1(group.table)),
                       {}, rows, &passedOver);
        CQoBookItemClass itemClass;
        itemClass.group = group.position;
        if (group.position >= 4) {
            // Only positions 4 and 5 come here; their caption is looked up by the same position
            // number.
            itemClass.name = CQoPrj().GetCaption(QoAccountSubjects + group.position);
            itemClass.kind = 9;
        }
        for (const QVariantList& row : std::as_const(rows)) {
            const QString code = jspCode(row.value(0));
            if (code.isEmpty())
                continue;
            // Codes are compared after the hyphens are gone, so "01-1" and "011" count as the
            // same. The first one read wins, and the later one is reported and gets no key
            // mapping.
            if (itemClass.codes.contains(code)) {
                passedOver << QStringLiteral("辅助项目%1重复，未转换").arg(code);
                continue;
            }
            const QString name = jspText(row.value(1));
            itemClass.codes << code;
            itemClass.names << (name.isEmpty() ? QStringLiteral("未命名") : name);
            itemOf[n].insert(jspKey(row.value(2)), code);
        }
        if (!itemClass.codes.isEmpty())
            book.itemClasses << itemClass;
    }

    // Chart of accounts: direction 1 is debit, any other credit; a quantity flag of any
    // non-zero value (true is -1 there) means quantities are kept.
    QString accountsSql = QStringLiteral("Select ");
    // The flags go first, so flag n sits in column n and the account's own columns begin at 5.
    for (const JspGroup& g : kJspGroups)
        accountsSql += QStringLiteral("blnIs%1,").arg(QString::fromLatin1(g.table));
    accountsSql += QStringLiteral("strAccountCode,strAccountName,lngAccountID,intDirection,blnIsQuantity,strQuantityUnit "
                                  "From Account");
    ReadSourceRows(source, accountsSql, {}, rows, &passedOver);
    QHash<QString, QString> accountOf;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = jspCode(row.value(5));
        if (account.code.isEmpty())
            continue;
        for (int n = 0; n < 5; ++n) {
            // Flags of 0, -1, 0, 0, -1 give the groups 1 and 5: the positions are stored, not the
            // indexes.
            if (SourceNumber(row.value(n)) != 0)
                account.groups << kJspGroups[n].position;
        }
        account.name = jspText(row.value(6));
        if (account.name.isEmpty())
            account.name = QStringLiteral("未命名");
        account.direction = SourceNumber(row.value(8)) == 1 ? 1 : -1;
        account.quantities = SourceNumber(row.value(9)) != 0;
        account.quantityUnit = jspText(row.value(10));
        book.chart << account;
        // An account skipped for its blank code is not mapped, so openings and voucher lines that
        // use it find no account.
        accountOf.insert(jspKey(row.value(7)), account.code);
    }

    // Every daily row before the year is an opening row of its own.
    ReadSourceRows(source,
                   QStringLiteral("Select ") + jspItemKeyColumns() +
                       QStringLiteral("lngAccountID,dblPostedDebit,dblPostedCredit,dblQuantityUnVoucherDebit,"
                                      "dblQuantityPostedCredit,dblCurrencyPostedDebit,dblCurrencyPostedCredit From "
                                      "AccountDaily Where Left(strDate,4)<?"),
                   {QString::number(year)}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening opening;
        opening.account = accountOf.value(jspKey(row.value(5)));
        // Signed as debit less credit whatever the account's direction: 500 debit against 800
        // credit gives -300.
        opening.amount = SourceNumber(row.value(6)) - SourceNumber(row.value(7));
        opening.quantity = SourceNumber(row.value(8)) - SourceNumber(row.value(9));
        opening.foreign = SourceNumber(row.value(10)) - SourceNumber(row.value(11));
        // Tested before the account, so a row with nothing worth writing leaves no note even if
        // its account is unknown.
        if (!IsOpeningWorthWriting(opening.amount, opening.quantity, opening.foreign))
            continue;
        if (opening.account.isEmpty()) {
            NoteOpeningOffChart(QStringLiteral("（%1）").arg(jspKey(row.value(5))), passedOver);
            continue;
        }
        opening.items = jspItems(itemOf, row);
        book.openings << opening;
    }

    // Voucher classes.
    ReadSourceRows(source, QStringLiteral("Select strVoucherTypeCode,strVoucherTypeName,lngVoucherTypeID From VoucherType"),
                   {}, rows, &passedOver);
    QHash<QString, QString> lettersOf;
    for (const QVariantList& row : std::as_const(rows)) {
        book.classLetters << jspText(row.value(0)).toUpper();
        book.classNames << jspText(row.value(1));
        // Upper-cased just like the class list, so that a voucher's letters match an entry there.
        lettersOf.insert(jspKey(row.value(2)), jspText(row.value(0)).toUpper());
    }

    // Vouchers: the period is the date's, the lines are written as they are.
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select lngVoucherID,lngVoucherTypeID,intVoucherNO,intYear,bytPeriod,strDate,"
                                  "intNumber,lngOperatorID,lngCheckerID From Voucher Where intYear=?"),
                   {year}, headers, &passedOver);
    // "2023-01-15 00:00:00" becomes "20230115": the hyphens go first, then the cut to eight
    // characters drops any time.
    auto dateOf = [](const QVariant& v) {
        QString date = v.toString().trimmed();
        date.remove(u'-');
        return date.left(8);
    };
    const QString linesSql = QStringLiteral("Select ") + jspItemKeyColumns() +
                             QStringLiteral("lngAccountID,strRemark,intDirection,dblAmount,dblQuantity,"
                                            "dblCurrencyAmount From VoucherDetail Where lngVoucherID=? Order By lngRowID");
    // Headers sit in a list of their own because rows is reused for the lines of each voucher
    // while this loop is still running.
    for (const QVariantList& h : std::as_const(headers)) {
        CQoBookVoucher voucher;
        voucher.date = dateOf(h.value(5));
        const QString month = voucher.date.left(6);
        voucher.letters = lettersOf.value(jspKey(h.value(1)));
        voucher.number = h.value(2).toLongLong();
        const QString shown = voucher.letters + QString::number(voucher.number);
        // Checked before the period is cut from the date and before the lines are read, so a
        // rejected voucher costs no further query.
        if (!IsVoucherDateInYear(voucher.date, year, month, shown, passedOver))
            continue;
        // "202301" gives period 1; the source's own period column is not used.
        voucher.period = month.mid(4, 2).toInt();
        voucher.maker = operatorNamed(h.value(7));
        voucher.reviewer = operatorNamed(h.value(8));
        voucher.attachments = h.value(6).toInt();
        // The set keeps no cashier's signature: the column stays empty.
        voucher.cashierKept = true;
        ReadSourceRows(source, linesSql, {h.value(0)}, rows, &passedOver);
        // A line on an account the set lacks keeps the whole voucher out: without it the
        // voucher would no longer say what the set says.
        QString missing;
        // Direction 1 puts the amount in debit and any other value in credit, so direction 1 with
        // 250 is a debit of 250. The amount's sign is left alone.
        for (const QVariantList& l : std::as_const(rows)) {
            CQoBookLine line;
            line.account = accountOf.value(jspKey(l.value(5)));
            if (line.account.isEmpty()) {
                missing = jspKey(l.value(5));
                break;
            }
            line.items = jspItems(itemOf, l);
            line.summary = jspText(l.value(6));
            (SourceNumber(l.value(7)) == 1 ? line.debit : line.credit) = SourceNumber(l.value(8));
            line.quantity = SourceNumber(l.value(9));
            line.foreign = SourceNumber(l.value(10));
            // The directory row has the last line's summary.
            voucher.summary = line.summary;
            voucher.lines << line;
        }
        // Decided after the loop because the break above leaves only the lines; the voucher itself
        // has to be skipped here, before it is added to the book.
        if (!missing.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：科目（%3）不存在，未转换").arg(month, shown, missing);
            continue;
        }
        AddSourceVoucher(book, voucher, month, shown, passedOver);
    }
    // Nothing is written by the steps above; the result of this call is the result of the
    // conversion. Rows reported in passedOver do not by themselves end the run before this point.
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
