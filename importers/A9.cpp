/*
 * Finds account sets in the Access files of a folder and converts one year of a set. The probe
 * takes a set's table prefix from a table name and lists the set with its years; the conversion
 * gets that prefix back through SetCode. It gathers everything in one book, in an order that
 * counts: currencies before accounts, accounts before openings, voucher classes before vouchers,
 * journals before their openings and rows, because later steps look up maps filled by earlier
 * ones. A failed statement is noted and leaves its part empty while the conversion goes on.
 */
#include "importers/SourceReaders.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"

#include <QFileInfo>

namespace {

// A table prefix of an A9 file: letters, digits and "_" only, since it is joined into every
// statement's table names.
bool isA9Prefix(const QString& prefix)
{
    // An empty prefix is refused too, which is how the probe passes over a file in which it found
    // no set.
    if (prefix.isEmpty() || prefix.size() > 64)
        return false;
    for (const QChar c : prefix) {
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

// The prefix is one of the file's sets: its information table is there.
bool isA9SetOf(CQodbs* source, const QString& prefix)
{
    // The form is checked before the table list is read, and both before the prefix reaches a
    // statement, since a table name cannot be bound as a value.
    if (!isA9Prefix(prefix))
        return false;
    QStringList tables;
    return source->GetTableNames(tables) > 0 && tables.contains(prefix + QStringLiteral("ZTSDXX"), Qt::CaseInsensitive);
}

QString a9Text(const QVariant& v)
{
    return v.toString().trimmed();
}

// The points between the levels go, so 1001.01 becomes 100101. Accounts, openings and voucher
// lines must all pass through here to find each other.
QString a9Code(const QVariant& v)
{
    QString code = a9Text(v);
    code.remove(u'.');
    return code;
}

// A date stored as year.month.day (or as a date) as "yyyymmdd".
QString a9Date(const QVariant& v)
{
    // 2003.01.05 becomes 20030105. A date value turns into text as 2003-01-05 followed by the
    // time, so the dashes go as well and the first eight characters drop the time.
    QString date = a9Text(v);
    date.remove(u'.');
    date.remove(u'-');
    return date.left(8);
}

// Makes journal ids comparable between tables: 007 as text and 7 as a number both give "7". An id
// that is no whole number is compared as trimmed text.
QString a9Key(const QVariant& v)
{
    bool ok = false;
    const qlonglong n = a9Text(v).toLongLong(&ok);
    return ok ? QString::number(n) : a9Text(v);
}

} // namespace

void CCwChg::ProbeA9(const QString& folder)
{
    WalkFolder(folder, [this](const QString& path) {
        CQodbs src;
        // A file that does not open is passed over and the walk goes on with the next one.
        if (!OpenAccessSource(src, path, Connection))
            return;
        QStringList tables;
        if (src.GetTableNames(tables) <= 0)
            return;
        QString prefix;
        for (const QString& table : std::as_const(tables)) {
            if (table.endsWith(QStringLiteral("_ZTSDXX"), Qt::CaseInsensitive)) {
                // The cut is 6 characters although 7 were tested, so the underscore stays in the
                // prefix: AB_ZTSDXX gives "AB_", and the statements add the table's name directly
                // behind it.
                prefix = table.left(table.size() - 6);
                break;
            }
        }
        if (!isA9Prefix(prefix))
            return;
        // The maximum folds repeated keys into one value. A missing key or a failed statement
        // gives an empty text, which the unit name replaces by the file's name and the years turn
        // into 0.
        auto value = [&src, &prefix](const char* key) {
            QList<QVariantList> rows;
            ReadSourceRows(&src, QStringLiteral("Select max(XXZ) From %1ZTSDXX Where XXDM=?").arg(prefix),
                           {QString::fromLatin1(key)}, rows);
            return rows.isEmpty() ? QString() : a9Text(rows.first().value(0));
        };
        CCwGrp set = NewFoundSet();
        set.SetCode = prefix;
        set.UnitName = value("DWMC");
        if (set.UnitName.isEmpty())
            set.UnitName = QFileInfo(path).completeBaseName();
        const int first = value("QYKJN").toInt();
        const int last = value("DQKJN").toInt();
        // The lambda above reads through this connection, so the values must be fetched before it
        // closes.
        src.Close();
        AddSourceYears(set, path, first, last);
        set.MergeIntoList(FoundSets);
    });
}

bool CCwChg::ConvertA9(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(source, target, year);
    if (!sourceYear.IsReady())
        return false;
    // A reference into sourceYear, which therefore has to live until the book is written.
    CQoConvertedBook& book = sourceYear.book;
    const QString p = SetCode;
    // SetCode is joined into every statement below, so it is tested against this source's own
    // tables first.
    if (!isA9SetOf(source, p)) {
        target->SetErrorText(QStringLiteral("“%1”不是这个文件中的账套！").arg(p));
        return false;
    }
    QList<QVariantList> rows;

    // The data file's identity from the set information.
    ReadSourceRows(source, QStringLiteral("Select XXZ,XXDM From %1ZTSDXX").arg(p), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString value = a9Text(row.value(0));
        const QString key = a9Text(row.value(1)).toUpper();
        if (value.isEmpty())
            continue;
        // The keys are compared in upper case, and blank values were skipped above, so an empty
        // repeat cannot wipe out a name already found.
        if (key == u"DWMC")
            book.unitName = value;
        else if (key == u"FRDB")
            book.representative = value;
        else if (key == u"LXR")
            book.head = value;
    }

    // Operators, by name; a maker or reviewer the set does not list is the administrator.
    ReadSourceRows(source, QStringLiteral("Select GH,XM From %1YHXX Order By GH DESC").arg(p), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        book.operators << a9Text(row.value(1));
    book.unlistedOperatorsAdministrator = true;

    // Currencies, found again by name; the unit of value must not be empty, the name serves.
    ReadSourceRows(source, QStringLiteral("Select BM,MC From %1BB").arg(p), {}, rows, &passedOver);
    QHash<QString, QString> currencyOf;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = a9Code(row.value(0));
        const QString name = a9Text(row.value(1));
        if (code.isEmpty())
            continue;
        book.currencies << CQoBookCurrency {code, name, name.isEmpty() ? code : name};
        // Accounts quote a currency by name, so the map leads from name to code; of two currencies
        // with one name the first is used.
        if (!currencyOf.contains(name))
            currencyOf.insert(name, code);
    }

    // Chart of accounts.
    ReadSourceRows(source, QStringLiteral("Select KMDM,KMMC,YEFX,SLDW,WBDW From %1KMDM").arg(p), {}, rows, &passedOver);
    QHash<QString, int> directionOf;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = a9Code(row.value(0));
        if (account.code.isEmpty())
            continue;
        account.name = a9Text(row.value(1));
        if (account.name.isEmpty())
            account.name = QStringLiteral("未命名");
        // A zero or missing mark gives 1, the debit side, and another number gives -1, the credit
        // side.
        account.direction = SourceNumber(row.value(2)) == 0 ? 1 : -1;
        account.quantityUnit = a9Text(row.value(3));
        // The source is asked for no separate flag: an account keeps quantities exactly when it
        // has a unit for them.
        account.quantities = !account.quantityUnit.isEmpty();
        // A currency name that is not in the list leaves the account without a currency.
        account.currency = currencyOf.value(a9Text(row.value(4)));
        // A repeated code still goes into the chart list, but the first one decides the side on
        // which openings are booked.
        if (!directionOf.contains(account.code))
            directionOf.insert(account.code, account.direction);
        book.chart << account;
    }

    // Opening balances of the year's first month, booked on the account's own side.
    ReadSourceRows(source, QStringLiteral("Select KMDM,NC_J,NC_S,NC_W From %1KMYE Where KJY=1 And KJN=?").arg(p), {year},
                   rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening opening;
        opening.account = a9Code(row.value(0));
        // An opening whose account is not in the chart counts as debit.
        opening.side = directionOf.value(opening.account, 1);
        // The source gives the amount on the account's own side, the book wants credit amounts
        // negative: 500 on a credit account becomes -500. Quantity and foreign amount are passed
        // on as read.
        opening.amount = SourceNumber(row.value(1)) * opening.side;
        opening.quantity = SourceNumber(row.value(2));
        opening.foreign = SourceNumber(row.value(3));
        if (IsOpeningWorthWriting(opening.amount, opening.quantity, opening.foreign))
            book.openings << opening;
    }

    // Voucher classes: the type's name is its letters too.
    ReadSourceRows(source, QStringLiteral("Select BM,MC From %1PZLB").arg(p), {}, rows, &passedOver);
    QHash<QString, QString> lettersOf;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString name = a9Text(row.value(1));
        book.classLetters << name.toUpper();
        book.classNames << name;
        // Vouchers and journal rows name their class by this code, so the letters are looked up by
        // it and not by the class name.
        lettersOf.insert(a9Text(row.value(0)), name.toUpper());
    }

    // Vouchers: the lines as they are under the last line's summary, each voucher found again
    // by its own values, bound; a number taken or out of range gets the next of its class.
    book.linesAsRead = true;
    book.vouchersRenumbered = true;
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select KJN,KJY,PZLBBM,PZH,PZRQ,YSPZZS,ZZR,SHR From %1PZGL_M Where KJN=?").arg(p),
                   {year}, headers, &passedOver);
    // The line order matters beyond display: the voucher takes its summary from the last line
    // read.
    const QString linesSql =
        QStringLiteral("Select KMDM,ZY,JDBZ,JE,SL,WBJE From %1PZGL_D Where KJN=? And KJY=? And PZLBBM=? And PZH=? "
                       "Order By XH")
            .arg(p);
    // The headers have a list of their own because the loop refills rows for each voucher, which
    // would destroy the list being walked.
    for (const QVariantList& h : std::as_const(headers)) {
        CQoBookVoucher voucher;
        voucher.period = h.value(1).toInt();
        voucher.letters = lettersOf.value(a9Text(h.value(2)));
        voucher.number = h.value(3).toLongLong();
        voucher.date = a9Date(h.value(4));
        voucher.attachments = h.value(5).toInt();
        voucher.maker = a9Text(h.value(6));
        voucher.reviewer = a9Text(h.value(7));
        // The set keeps no cashier's signature: the column stays empty.
        voucher.cashierKept = true;
        // The header's values are bound untouched, not the trimmed or converted ones, so they
        // compare equal to what the source stores.
        ReadSourceRows(source, linesSql, {h.value(0), h.value(1), h.value(2), h.value(3)}, rows, &passedOver);
        for (const QVariantList& l : std::as_const(rows)) {
            // A zero or missing side mark puts the amount in debit, another number puts it in
            // credit.
            CQoBookLine line;
            line.account = a9Code(l.value(0));
            line.summary = a9Text(l.value(1));
            (SourceNumber(l.value(2)) == 0 ? line.debit : line.credit) = SourceNumber(l.value(3));
            line.quantity = SourceNumber(l.value(4));
            line.foreign = SourceNumber(l.value(5));
            // Overwritten by each line, so the last one's summary remains.
            voucher.summary = line.summary;
            voucher.lines << line;
        }
        book.vouchers << voucher;
    }

    // The cashier's journals are the cashier's own accounts, numbered 1 up in the width of
    // their count.
    ReadSourceRows(source, QStringLiteral("Select RJZID,RJZMC From %1RJZ").arg(p), {}, rows, &passedOver);
    QHash<QString, QString> journalOf;
    // The width is the number of digits in the count: 9 journals are numbered 1 to 9, 12 journals
    // 01 to 12. Equal widths keep one code from being the beginning of another.
    const int width = int(QString::number(rows.size()).size());
    for (int n = 0; n < rows.size(); ++n) {
        CQoBookAccount account;
        account.book = 2;
        account.code = ZeroPadInt(n + 1, width);
        account.name = a9Text(rows.at(n).value(1));
        if (account.name.isEmpty())
            account.name = QStringLiteral("未命名");
        book.chart << account;
        // From here on openings and rows find their journal by the source's id; the new code
        // exists only in this conversion.
        journalOf.insert(a9Key(rows.at(n).value(0)), account.code);
    }

    ReadSourceRows(source, QStringLiteral("Select RJZID,YC_J From %1RJZYE Where KJY=1 And KJN=?").arg(p), {year}, rows,
                   &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening opening;
        opening.book = 2;
        opening.account = journalOf.value(a9Key(row.value(0)));
        opening.amount = SourceNumber(row.value(1));
        // Tested before the journal is looked up, so an opening not worth writing is dropped
        // without a note even when its journal is unknown.
        if (!IsOpeningWorthWriting(opening.amount, 0, 0))
            continue;
        if (opening.account.isEmpty()) {
            passedOver << QStringLiteral("日记账年初余额：日记账（%1）不存在，未转换").arg(a9Key(row.value(0)));
            continue;
        }
        book.openings << opening;
    }

    // The journals' rows, each with its own number, quoting its voucher where the type is
    // known and the number fits.
    book.cashierJournal = true;
    ReadSourceRows(source,
                   QStringLiteral("Select KJN,KJY,RQ,LSH,PZLBBM,PZH,RJZID,ZY,JDBZ,JE From %1RJZZB Where KJN=?").arg(p),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = journalOf.value(a9Key(row.value(6)));
        const double amount = SourceNumber(row.value(9));
        // Year and month for the notes, 2003 and 1 giving 200301.
        const QString month = QString::number(row.value(0).toInt() * 100 + row.value(1).toInt());
        // Here the unknown journal comes first, so such a row is noted whatever its amount.
        if (code.isEmpty()) {
            passedOver << QStringLiteral("日记账 %1 第%2行：日记账（%3）不存在，未转换")
                              .arg(month, a9Text(row.value(3)), a9Key(row.value(6)));
            continue;
        }
        if (!IsOpeningWorthWriting(amount, 0, 0))
            continue;
        CQoBookVoucher voucher;
        voucher.book = 2;
        voucher.period = row.value(1).toInt();
        voucher.date = a9Date(row.value(2));
        voucher.quotedKept = true;
        const QString type = a9Text(row.value(4));
        const qint64 number = row.value(5).toLongLong();
        // A quoted number has four digits, so 12 is written as 0012 and 9999 is the limit. A
        // larger number is noted and the row is still converted without a quote; a missing class
        // or number leaves the quote empty without a note.
        if (!type.isEmpty() && number > 0 && number <= 9999) {
            CCwBill quoting;
            // CCwBill puts letters and number together, so the quote has the form that class gives
            // a voucher number.
            quoting.SetVoucherNumber(lettersOf.value(type), ZeroPadInt(int(number), 4));
            voucher.quoted = quoting.GetStr(CCwBill::ColNumber);
        } else if (number > 9999) {
            passedOver << QStringLiteral("日记账 %1 第%2行：凭证号%3不能用，未写入凭证号").arg(month, a9Text(row.value(3))).arg(number);
        }
        CQoBookLine line;
        line.account = code;
        line.summary = a9Text(row.value(7));
        (SourceNumber(row.value(8)) == 0 ? line.debit : line.credit) = amount;
        // The journal row keeps the source's serial number, and each row becomes a voucher with a
        // single line.
        line.number = row.value(3).toInt();
        voucher.lines << line;
        book.vouchers << voucher;
    }
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
