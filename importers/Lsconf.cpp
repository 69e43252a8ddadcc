#include "importers/SourceReaders.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"

// 浪潮 keeps its books in tables owned by a login of the database (its version 10.0) or by dbo
// (its Sybase layout); a year may have tables of its own, named with the year as a suffix.

namespace {

QString lcText(const QVariant& value)
{
    return value.toString().trimmed();
}

// The first value of a statement as text, "" when it gives none or fails.
QString lcValue(CQodbs* source, const QString& sql, const QVariantList& bound, QStringList* passedOver = nullptr)
{
    QList<QVariantList> rows;
    if (ReadSourceRows(source, sql, bound, rows, passedOver) <= 0)
        return QString();
    return lcText(rows.first().value(0));
}

// The year a table name "ZWKMJE" + four digits carries, 0 for any other name.
int lcYearOfTable(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    if (upper.size() != 10 || !upper.startsWith(QStringLiteral("ZWKMJE")))
        return 0;
    return YearOfFolderName(upper.right(4));
}

// The login users of the database, in the order the server gives them.
QStringList lcLogins(CQodbs* source)
{
    QList<QVariantList> rows;
    QStringList users;
    ReadSourceRows(source, QStringLiteral("Select rtrim(name) From Sysusers Where islogin='1'"), {}, rows);
    for (const QVariantList& row : std::as_const(rows))
        users << lcText(row.value(0));
    return users;
}

// Whether the login owns a user table of that name. The login's name comes from the database
// and travels bound.
bool lcOwnsTable(CQodbs* source, const QString& login, const char* table)
{
    const QString sql = QStringLiteral("Select Count(*) From sysobjects Where xtype='U' And uid In ("
                                       "Select uid From Sysusers Where islogin='1' And name=?) And upper(name)='%1'")
                            .arg(QString::fromLatin1(table));
    return SourceNumber(QVariant(lcValue(source, sql, {login}))) > 0;
}

// The owner as a statement may carry it before a table name: a login of the database that is
// a plain name, "dbo" as none.
bool lcUsableOwner(const QString& owner, const QStringList& logins)
{
    return IsPlainSqlName(owner) && logins.contains(owner);
}

void lcAddYear(CCwGrp& set, const QString& database, int year)
{
    if (year < 1900 || year > 9999 || set.Years.contains(year))
        return;
    set.AddYear(database, year);
}

} // namespace

void CCwChg::ProbeLsconf()
{
    ForEachServerDatabase(*this, CQoServerDatabases(), [this](CQodbs& src, const QString& database) {
        const QStringList logins = lcLogins(&src);
        QString owner;
        bool found = false;
        for (const QString& login : logins) {
            if (lcOwnsTable(&src, login, "LSCONF")) {
                owner = login;
                found = true;
                break;
            }
        }
        // The owner's name goes in front of every table: only a plain name of a login will do.
        if (!found || !lcUsableOwner(owner, logins) || !lcOwnsTable(&src, owner, "ZWKMJE"))
            return;
        if (owner.compare(QStringLiteral("dbo"), Qt::CaseInsensitive) == 0)
            owner.clear();
        const QString p = owner.isEmpty() ? QString() : owner + u'.';
        CCwGrp set = NewFoundSet();
        set.Qualifier = owner;
        set.SourceName = owner.isEmpty() ? QStringLiteral("浪潮Sybase") : QStringLiteral("浪潮10.0");
        const QString parameter = QStringLiteral("Select max(F_VAL) From %1Lsconf Where F_VKEY=?").arg(p);
        set.SetCode = lcValue(&src, parameter, {QStringLiteral("CW_SYDWBH")});
        set.UnitName = lcValue(&src, parameter, {QStringLiteral("CW_SYDWMC")}) + database;
        QStringList tables;
        bool usable = true;
        if (!owner.isEmpty()) {
            QList<QVariantList> rows;
            ReadSourceRows(&src, QStringLiteral("Select min(ZWKMJE_KJND),max(ZWKMJE_KJND) From %1ZWKMJE").arg(p), {}, rows);
            const int first = rows.isEmpty() ? 0 : lcText(rows.first().value(0)).toInt();
            const int last = rows.isEmpty() ? 0 : lcText(rows.first().value(1)).toInt();
            if (first < 1900 || last > 9999 || first > last) {
                usable = false;
            } else {
                for (const int year : SourceYearRange(first, last, first))
                    lcAddYear(set, database, year);
                src.GetTableNames(tables);
                for (const QString& table : std::as_const(tables))
                    lcAddYear(set, database, lcYearOfTable(table));
            }
        } else {
            const QString current = lcValue(&src, parameter, {QStringLiteral("ZW_KJND")});
            usable = !current.isEmpty() && src.GetTableNames(tables) >= 0;
            if (usable) {
                for (const QString& table : std::as_const(tables)) {
                    if (table.trimmed().compare(QStringLiteral("ZWKMJE"), Qt::CaseInsensitive) == 0)
                        lcAddYear(set, database, current.toInt());
                    else
                        lcAddYear(set, database, lcYearOfTable(table));
                }
                QList<QVariantList> rows;
                ReadSourceRows(&src,
                               QStringLiteral("Select ZWKMJE_KJND From (select ZWKMJE_KJND from ZWKMJE Union "
                                              "select ZWPZK_KJND from ZWPZK) As A Group By ZWKMJE_KJND "
                                              "Order By ZWKMJE_KJND"),
                               {}, rows);
                for (const QVariantList& row : std::as_const(rows))
                    lcAddYear(set, database, lcText(row.value(0)).toInt());
            }
        }
        if (usable && !set.Years.isEmpty())
            FoundSets.append(set);
    });
}

bool CCwChg::ConvertLsconf(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    // The owner was read from the database by the probe; it is asked again before it stands
    // in front of a table name.
    if (!Qualifier.isEmpty() && !lcUsableOwner(Qualifier, lcLogins(source))) {
        target->SetErrorText(QStringLiteral("“%1”不是该数据库的登录用户！").arg(Qualifier));
        return false;
    }
    QStringList tables;
    source->GetTableNames(tables);
    const QString yearText = QString::number(year);
    const auto listed = [&tables](const QString& name) { return tables.contains(name, Qt::CaseInsensitive); };
    const QString p = Qualifier.isEmpty() ? QString() : Qualifier + u'.';
    const QString s = listed(QStringLiteral("ZWKMJE") + yearText) ? yearText : QString();
    const auto tableOf = [&p, &s](const char* name) { return p + QString::fromLatin1(name) + s; };
    QList<QVariantList> rows;
    // The vouchers keep their numbers where this system takes them; lines of one account and
    // side are merged under their main line as the voucher window keeps them.
    book.vouchersRenumbered = true;
    book.linesUnderMainLines = true;

    // Unit name and head of finance; a set without a name keeps the new file's.
    const QString parameter = QStringLiteral("Select MAX(F_VAL) From %1 Where F_VKEY=?").arg(tableOf("LSCONF"));
    book.unitName = lcValue(source, parameter, {QStringLiteral("CW_SYDWMC")}, &passedOver);
    book.head = lcValue(source, parameter, {QStringLiteral("ZW_CWZG")}, &passedOver);

    // Operators: the people named on the vouchers, else the users.
    for (const char* column : {"ZWPZK_ZDR", "ZWPZK_FHR", "ZWPZK_CN"}) {
        const QString c = QString::fromLatin1(column);
        ReadSourceRows(source, QStringLiteral("Select distinct %1 From %2 Where %1<>''").arg(c, tableOf("ZWPZK")), {},
                       rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const QString name = lcText(row.value(0));
            if (!name.isEmpty() && !book.operators.contains(name))
                book.operators << name;
        }
    }
    // Taken from the vouchers, the operators are the people the year's written vouchers name.
    book.operatorsFromVouchers = !book.operators.isEmpty();
    if (book.operators.isEmpty()) {
        ReadSourceRows(source, QStringLiteral("Select F_NAME,min(F_ZGBH) From %1 Group By F_NAME Order By 2").arg(tableOf("LsPass")),
                       {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows))
            book.operators << lcText(row.value(0));
    }

    // Currencies but the local one, numbered from 01.
    QHash<QString, QString> currencyOf;
    ReadSourceRows(source,
                   QStringLiteral("Select LsWbZd_WBBH,LsWbZd_BM,LsWbZd_DBF From %1 Where LsWbZd_BWB<>1").arg(tableOf("LsWbZd")),
                   {}, rows, &passedOver);
    for (int n = 0; n < rows.size(); ++n) {
        const QVariantList& row = rows.at(n);
        const CQoBookCurrency currency {ZeroPadInt(n + 1, 2), lcText(row.value(1)), lcText(row.value(2))};
        book.currencies << currency;
        currencyOf.insert(lcText(row.value(0)), currency.code);
    }

    // Chart of accounts: the package's codes are this system's.
    ReadSourceRows(source,
                   QStringLiteral("Select ZWKMZD_KMBH,ZWKMZD_KMMC,ZWKMZD_HSSL,ZWKMZD_HSWB,ZWKMZD_WBBH,ZWKMZD_YEFX From %1")
                       .arg(tableOf("ZwKmZd")),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = lcText(row.value(0));
        account.name = lcText(row.value(1));
        if (account.name.isEmpty())
            account.name = QStringLiteral("未命名");
        account.quantities = SourceNumber(row.value(2)) != 0;
        if (SourceNumber(row.value(3)) != 0)
            account.currency = currencyOf.value(lcText(row.value(4)));
        account.direction = lcText(row.value(5)) == u"1" ? 1 : -1;
        book.chart << account;
    }

    // Opening balances of the year's first period, with quantities and foreign amounts where
    // their tables exist.
    const QString firstPeriod =
        lcValue(source, QStringLiteral("Select min(ZWKMJE_KJQJ) From %1 Where ZWKMJE_KJND=?").arg(tableOf("ZwKmJe")),
                {yearText}, &passedOver);
    ReadSourceRows(source,
                   QStringLiteral("Select ZWKMJE_NCYE,ZWKMJE_KMBH From %1 Where ZWKMJE_KJND=? And ZWKMJE_KJQJ=?")
                       .arg(tableOf("ZwKmJe")),
                   {yearText, firstPeriod}, rows, &passedOver);
    const QString quantitySql =
        QStringLiteral("Select sum(ZwKmSL_NCYE) From %1 Where ZWKMSL_KJND=? And ZWKMSL_KJQJ=? And ZwKmSL_KMBH=?");
    const bool quantities = listed(QStringLiteral("ZwKmSL") + s);
    const bool foreigns = listed(QStringLiteral("ZwKmWB") + s);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening opening;
        opening.account = lcText(row.value(1));
        opening.amount = SourceNumber(row.value(0));
        const QVariantList bound{yearText, firstPeriod, row.value(1)};
        if (quantities)
            opening.quantity = SourceNumber(QVariant(lcValue(source, quantitySql.arg(tableOf("ZwKmSL")), bound, &passedOver)));
        if (foreigns) {
            QString sql = quantitySql;
            sql.replace(QStringLiteral("SL"), QStringLiteral("WB"));
            opening.foreign = SourceNumber(QVariant(lcValue(source, sql.arg(tableOf("ZwKmWB")), bound, &passedOver)));
        }
        if (IsOpeningWorthWriting(opening.amount, opening.quantity, opening.foreign))
            book.openings << opening;
    }

    // Voucher types, where there are two or more.
    QHash<QString, QString> typeNames;
    ReadSourceRows(source, QStringLiteral("Select ZWPZLX_LXBH,ZWPZLX_LXMC From %1").arg(tableOf("ZWPZLX")), {}, rows,
                   &passedOver);
    if (rows.size() > 1) {
        for (const QVariantList& row : std::as_const(rows)) {
            typeNames.insert(lcText(row.value(0)), lcText(row.value(1)));
            book.classLetters << lcText(row.value(1));
        }
        book.classNames = book.classLetters;
    }

    // Vouchers of the year in their business months.
    ReadSourceRows(source,
                   QStringLiteral("Select ZWPZK_FJZS,ZWPZK_PZNM,ZWPZK_KJND,ZWPZK_KJQJ,ZWPZK_PZRQ,ZWPZK_LXBH,ZWPZK_PZBH,"
                                  "ZWPZK_ZDR,ZWPZK_FHR,ZWPZK_CN From %1 Where ZWPZK_KJND=?")
                       .arg(tableOf("ZWPZK")),
                   {yearText}, rows, &passedOver);
    const QString linesSql = QStringLiteral("Select ZWPZFL_JE,ZWPZFL_SL,ZWPZFL_WB,ZWPZFL_KMBH,ZWPZFL_JZFX,ZWPZFL_ZY "
                                            "From %1 Where ZWPZFL_PZNM=? Order By ZWPZFL_FLBH")
                                 .arg(tableOf("ZWPZFL"));
    for (const QVariantList& row : std::as_const(rows)) {
        QList<QVariantList> lineRows;
        if (ReadSourceRows(source, linesSql, {row.value(1)}, lineRows, &passedOver) < 0)
            continue;
        CQoBookVoucher voucher;
        voucher.attachments = int(SourceNumber(row.value(0)));
        voucher.period = lcText(row.value(3)).toInt();
        voucher.date = lcText(row.value(4));
        voucher.letters = typeNames.value(lcText(row.value(5)));
        voucher.letters.remove(u' ');
        voucher.number = lcText(row.value(6)).toLongLong();
        voucher.maker = lcText(row.value(7));
        voucher.reviewer = lcText(row.value(8));
        voucher.cashier = lcText(row.value(9));
        // The package keeps the cashier's signature: an unsigned voucher stays unsigned.
        voucher.cashierKept = true;
        // A line without a summary carries the one before it.
        QString carried;
        for (const QVariantList& l : std::as_const(lineRows)) {
            CQoBookLine line;
            line.account = lcText(l.value(3));
            line.summary = lcText(l.value(5));
            if (line.summary.isEmpty())
                line.summary = carried;
            carried = line.summary;
            (lcText(l.value(4)) == u"1" ? line.debit : line.credit) = SourceNumber(l.value(0));
            line.quantity = SourceNumber(l.value(1));
            line.foreign = SourceNumber(l.value(2));
            voucher.lines << line;
        }
        book.vouchers << voucher;
    }
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
