#include "importers/SourceReaders.h"

#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace {

QString nongyouText(const QVariant& v)
{
    return v.toString().trimmed();
}

// A date of the source as "yyyymmdd", whether it comes as a date or as text.
QString nongyouDate(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyyMMdd"));
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    QString digits;
    for (const QChar c : v.toString()) {
        if (c.isDigit())
            digits += c;
    }
    return digits.left(8);
}

// The year a date of the source begins with; 0 when it does not begin with one.
int nongyouYear(const QVariant& v)
{
    return YearOfFolderName(nongyouDate(v).left(4));
}

} // namespace

void CCwChg::ProbeNongyou()
{
    CQoServerDatabases which;
    which.tables = QStringLiteral("cw_account;cw_users");
    which.listingErrorsShown = true;
    which.openingErrorsShown = true;
    ForEachServerDatabase(*this, which, [this](CQodbs& src, const QString& database) {
        // Each account set is a book of its own: one found set per set, with its own years.
        QList<QVariantList> rows;
        ReadSourceRows(&src,
                       QStringLiteral("Select ID,AccountName,StartAccountDate,LastCarryDate From cw_account Order By ID"),
                       {}, rows);
        for (const QVariantList& row : std::as_const(rows)) {
            CCwGrp set = NewFoundSet();
            set.SetCode = database;
            set.UnitCode = nongyouText(row.value(0));
            set.UnitName = nongyouText(row.value(1));
            if (set.UnitName.isEmpty())
                set.UnitName = database + u'_' + set.UnitCode;
            // Two sets of one name stay apart: the second is named after its number too.
            for (const CCwGrp& other : std::as_const(FoundSets)) {
                if (other.UnitName.compare(CleanUnitName(set.UnitName), Qt::CaseInsensitive) == 0) {
                    set.UnitName += u'_' + set.UnitCode;
                    break;
                }
            }
            const int first = nongyouYear(row.value(2));
            const int last = nongyouYear(row.value(3));
            if (first == 0 || last == 0 || set.UnitCode.isEmpty())
                continue;
            AddSourceYears(set, database, first, last);
            set.MergeIntoList(FoundSets);
        }
    });
}

bool CCwChg::ConvertNongyou(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    const QString setId = UnitCode;
    // The set's own database is named by its number; only a plain name the server lists is read.
    const QString db = QStringLiteral("cwdb") + setId;
    const bool haveSetDb = IsPlainSqlName(db) && source->DatabaseExists(db);
    if (!haveSetDb)
        passedOver << QStringLiteral("账套数据库%1不存在，只转换公共科目").arg(db);
    book.sourceFile = source->GetDataFileName(true);
    // The forms of a set: its own voucher numbers kept where this system takes them, makers and
    // reviewers the user list lacks added after the users, lines as the voucher window stores
    // them, and accounts without sides of their own.
    book.vouchersRenumbered = true;
    book.operatorsAddedFromVouchers = true;
    book.linesUnderMainLines = true;
    book.accountDirectionsFound = true;

    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("Select AccountName From cw_account Where ID=?"), {setId}, rows, &passedOver);
    book.unitName = rows.isEmpty() ? UnitName : nongyouText(rows.first().value(0));

    book.operators = ReadSourceOperators(source, QStringLiteral("select RealName from cw_users Order By ID"), passedOver);

    // The common chart, then the set's own accounts that the common chart does not have.
    QStringList codes;
    auto readAccounts = [&](const QList<QVariantList>& accountRows) {
        for (const QVariantList& row : accountRows) {
            const QString code = nongyouText(row.value(0));
            if (code.isEmpty() || codes.contains(code))
                continue;
            codes << code;
            CQoBookAccount account;
            account.code = code;
            account.name = nongyouText(row.value(1));
            if (account.name.isEmpty())
                account.name = QStringLiteral("未命名");
            book.chart << account;
        }
    };
    ReadSourceRows(source, QStringLiteral("select subjectno,subjectname,subjecttype From cw_subject Order By subjectno"),
                   {}, rows, &passedOver);
    readAccounts(rows);
    if (!haveSetDb)
        return CheckAndWriteConvertedBook(target, book, passedOver);

    QList<QVariantList> setAccounts;
    ReadSourceRows(source,
                   QStringLiteral("Select subjectno,subjectname,subjecttype,id From %1..cw_subject Order By subjectno").arg(db),
                   {}, setAccounts, &passedOver);
    readAccounts(setAccounts);

    // Opening balances: the leaves of the set's chart, from the first month of the year the
    // set has balances for.
    QStringList setCodes;
    QHash<QString, QString> codeOfId;
    for (const QVariantList& row : std::as_const(setAccounts)) {
        setCodes << nongyouText(row.value(0));
        codeOfId.insert(nongyouText(row.value(3)), nongyouText(row.value(0)));
    }
    ReadSourceRows(source,
                   QStringLiteral("select subjectid,yearmonth,beginbalance from %1..cw_subjectsum "
                                  "where left(yearmonth,4)=? Order By subjectid")
                       .arg(db),
                   {QString::number(year)}, rows, &passedOver);
    QString firstMonth;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString month = nongyouText(row.value(1));
        if (firstMonth.isEmpty() || month < firstMonth)
            firstMonth = month;
    }
    for (const QVariantList& row : std::as_const(rows)) {
        if (nongyouText(row.value(1)) != firstMonth)
            continue;
        CQoBookOpening opening;
        opening.account = codeOfId.value(nongyouText(row.value(0)));
        if (opening.account.isEmpty() || !IsLeafCode(opening.account, setCodes))
            continue;
        opening.amount = SourceNumber(row.value(2));
        if (std::fabs(opening.amount) <= 0.001)
            continue;
        book.openings << opening;
    }

    // Vouchers: the number is the last four characters of the source's.
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select voucherno,voucherdate,dobill,assessor,addonscount,id from %1..cw_voucher "
                                  "where left(voucherdate, 4)=? Order By voucherdate,id")
                       .arg(db),
                   {QString::number(year)}, headers, &passedOver);
    for (const QVariantList& h : std::as_const(headers)) {
        CQoBookVoucher voucher;
        voucher.date = nongyouDate(h.value(1));
        const QString month = voucher.date.left(6);
        const QString shown = nongyouText(h.value(0));
        if (!IsVoucherDateInYear(voucher.date, year, month, shown, passedOver))
            continue;
        QList<QVariantList> lineRows;
        if (!ReadVoucherLineRows(source,
                                 QStringLiteral("select VSummary,SubjectNo,SumMoney from %1..cw_entry where VoucherID=? "
                                                "Order By ID")
                                     .arg(db),
                                 {h.value(5)}, month, shown, lineRows, passedOver))
            continue;
        voucher.period = month.mid(4, 2).toInt();
        voucher.number = shown.right(4).toLongLong();
        voucher.maker = nongyouText(h.value(2));
        voucher.reviewer = nongyouText(h.value(3));
        voucher.attachments = int(SourceNumber(h.value(4)));
        // The set keeps no cashier's signature: the column stays empty.
        voucher.cashierKept = true;
        for (const QVariantList& l : std::as_const(lineRows)) {
            CQoBookLine line;
            line.summary = nongyouText(l.value(0));
            line.account = nongyouText(l.value(1));
            const double money = SourceNumber(l.value(2));
            (money < -0.001 ? line.credit : line.debit) = money < -0.001 ? -money : money;
            voucher.lines << line;
        }
        book.vouchers << voucher;
    }

    return CheckAndWriteConvertedBook(target, book, passedOver);
}
