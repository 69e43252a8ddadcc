#include "importers/AccessImporters.h"

#include "exchange/ImportChecks.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ConversionPackages.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"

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
    if (Connection == nullptr || !Connection->IsOpen())
        return;
    QStringList databases;
    if (Connection->GetDatabaseNames(databases) < 0)
        return;
    for (const QString& database : std::as_const(databases)) {
        if (IsKnownSourceFile(database))
            continue;
        CQodbs src;
        src.SetEngine(QoSqlEngine::SqlServer);
        src.SetShowErrors(Connection->GetShowErrors());
        if (!src.Open(database, Connection->GetConnInfo()))
            continue;
        src.SetShowErrors(false);
        if (src.TableOrColumnExists(QStringLiteral("cw_account;cw_users")) != 3) {
            src.Close();
            continue;
        }
        // Each account set is a book of its own: one found set per set, with its own years.
        QList<QVariantList> rows;
        ReadSourceRows(&src,
                       QStringLiteral("Select ID,AccountName,StartAccountDate,LastCarryDate From cw_account Order By ID"),
                       {}, rows);
        src.Close();
        for (const QVariantList& row : std::as_const(rows)) {
            CCwGrp set;
            set.SourceIndex = QoPackageNongyou;
            set.SourceName = QStringLiteral("农友");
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
            for (const int y : SourceYearRange(first, last, first)) {
                set.Years << y;
                set.Files << database;
            }
            set.MergeIntoList(FoundSets);
        }
    }
}

bool CCwChg::ConvertNongyou(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    const QString setId = UnitCode;
    // The set's own database is named by its number; only a plain name the server lists is read.
    const QString db = QStringLiteral("cwdb") + setId;
    const bool haveSetDb = IsPlainSqlName(db) && source->DatabaseExists(db);
    if (!haveSetDb)
        passedOver << QStringLiteral("账套数据库%1不存在，只转换公共科目").arg(db);

    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("Select AccountName From cw_account Where ID=?"), {setId}, rows, &passedOver);
    const QString unitName = rows.isEmpty() ? UnitName : nongyouText(rows.first().value(0));
    if (!WriteConvertedUnitName(target, unitName, source->GetDataFileName(true)))
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);

    // The year's vouchers are read first: makers and reviewers the user list lacks become
    // operators after the users, in the order they occur.
    QList<QVariantList> headers;
    if (haveSetDb)
        ReadSourceRows(source,
                       QStringLiteral("Select voucherno,voucherdate,dobill,assessor,addonscount,id from %1..cw_voucher "
                                      "where left(voucherdate, 4)=? Order By voucherdate,id")
                           .arg(db),
                       {QString::number(year)}, headers, &passedOver);
    ReadSourceRows(source, QStringLiteral("select RealName from cw_users Order By ID"), {}, rows, &passedOver);
    QStringList names;
    for (const QVariantList& row : std::as_const(rows))
        names << nongyouText(row.value(0));
    names.removeAll(QString());
    if (names.isEmpty())
        names << QStringLiteral("管理员");
    for (const QVariantList& h : std::as_const(headers)) {
        for (int c : {2, 3}) {
            const QString name = nongyouText(h.value(c));
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
    }
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);

    // The common chart, then the set's own accounts that the common chart does not have.
    QStringList codes;
    auto writeAccounts = [&](const QList<QVariantList>& accountRows) {
        for (const QVariantList& row : accountRows) {
            const QString code = nongyouText(row.value(0));
            if (code.isEmpty() || codes.contains(code))
                continue;
            codes << code;
            CQoPrj account;
            account.SetCode(code);
            const QString name = nongyouText(row.value(1));
            account.SetName(name.isEmpty() ? QStringLiteral("未命名") : name);
            account.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(account, target, QoAccountLedger) != 1)
                NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
        }
    };
    ReadSourceRows(source, QStringLiteral("select subjectno,subjectname,subjecttype From cw_subject Order By subjectno"),
                   {}, rows, &passedOver);
    writeAccounts(rows);
    QList<QVariantList> setAccounts;
    if (haveSetDb) {
        ReadSourceRows(source,
                       QStringLiteral("Select subjectno,subjectname,subjecttype,id From %1..cw_subject Order By subjectno")
                           .arg(db),
                       {}, setAccounts, &passedOver);
        writeAccounts(setAccounts);
    }

    // Opening balances: the leaves of the set's chart, from the first month of the year the
    // set has balances for.
    if (haveSetDb) {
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
            const QString code = codeOfId.value(nongyouText(row.value(0)));
            if (code.isEmpty() || !IsLeafCode(code, setCodes))
                continue;
            const double amount = SourceNumber(row.value(2));
            if (std::fabs(amount) <= 0.001)
                continue;
            if (InsertOpeningRow(target, 1, year, code, 1, QStringList(), amount, 0, 0) < 0)
                NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(code), passedOver);
        }
    }

    // Vouchers: the number is the last four characters of the source's; one the month holds
    // already gets the month's next free number.
    CCwChgVoucherNumbers numbers;
    auto numberOf = [](const QVariant& v) {
        const QString tail = nongyouText(v).right(4);
        bool ok = false;
        const qint64 n = tail.toLongLong(&ok);
        return ok ? n : 0;
    };
    for (const QVariantList& h : std::as_const(headers)) {
        const QString date = nongyouDate(h.value(1));
        numbers.Claim(date.left(6), QString(), numberOf(h.value(0)));
    }
    for (const QVariantList& h : std::as_const(headers)) {
        const QString date = nongyouDate(h.value(1));
        const QString month = date.left(6);
        const QString shown = nongyouText(h.value(0));
        if (!IsVoucherDateInYear(date, year, month, shown, passedOver))
            continue;
        QList<QVariantList> lineRows;
        ReadSourceRows(source,
                       QStringLiteral("select VSummary,SubjectNo,SumMoney from %1..cw_entry where VoucherID=? Order By ID")
                           .arg(db),
                       {h.value(5)}, lineRows, &passedOver);
        if (lineRows.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
            continue;
        }
        const QString sequence = numbers.Take(month, QString(), numberOf(h.value(0)), passedOver);
        if (sequence.isEmpty())
            continue;
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = date;
        header.GetStr(CCwBill::ColMonth) = month;
        header.SetVoucherNumber(QString(), sequence);
        header.GetStr(CCwBill::ColMaker) = operators.CodeOf(nongyouText(h.value(2)));
        header.GetStr(CCwBill::ColReviewer) = operators.CodeOf(nongyouText(h.value(3)));
        header.SetInt(CCwBill::ColAttachments, int(SourceNumber(h.value(4))));
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(lineRows)) {
            CCwBill line(header);
            line.GetStr(CCwBill::ColSummary) = nongyouText(l.value(0));
            line.GetStr(CCwBill::ColAccount) = nongyouText(l.value(1));
            const double money = SourceNumber(l.value(2));
            line.SetInt(CCwBill::ColDirection, money < -0.001 ? -1 : 1);
            line.GetDouble(CCwBill::ColAmount) = money < -0.001 ? -money : money;
            header.GetStr(CCwBill::ColSummary) = line.GetStr(CCwBill::ColSummary);
            lines << line;
        }
        WriteConvertedVoucher(target, header, lines, false, passedOver);
    }

    CQoPrj().RebuildParentCodes(target, QoAccountLedger);
    FindStandardAccounts(target, true);
    return true;
}
