#include "importers/SourceReaders.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// A piece of a Where clause with the values its markers take, in order: whatever the source
// holds (unit codes, set numbers, voucher numbers) travels bound, never pasted into the text.
struct R9Condition {
    QString sql;
    QVariantList values;
};

R9Condition r9Join(const R9Condition& a, const QString& glue, const R9Condition& b)
{
    if (a.sql.isEmpty())
        return b;
    if (b.sql.isEmpty())
        return a;
    return {a.sql + glue + b.sql, a.values + b.values};
}

QString r9Text(const QVariant& value)
{
    QString text = value.toString();
    // Texts of the source come padded on the right; a leading blank is part of the value.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

bool r9HasTable(CQodbs* source, const QString& table)
{
    return source->TableOrColumnExists(table) == 1;
}

bool r9HasColumn(CQodbs* source, const QString& table, const QString& column)
{
    return source->GetColumnInfo(table, column, nullptr, nullptr, nullptr);
}

// The class letters and the number of a source voucher number: the digits at its end are the
// number, what stands before them the letters ("记0012" gives 记 and 12, "12" none and 12).
void r9SplitVoucherNumber(const QString& raw, QString& letters, qint64& number)
{
    QString text = raw;
    text.remove(u' ').remove(u'\n').remove(u'\t').remove(u'\r');
    int at = int(text.size());
    while (at > 0 && text.at(at - 1) >= u'0' && text.at(at - 1) <= u'9')
        --at;
    letters = text.left(at).toUpper();
    const QString digits = text.mid(at);
    bool ok = false;
    number = digits.size() <= 18 ? digits.toLongLong(&ok) : 0;
    if (!ok)
        number = 0;
}

// What the steps of one converted year share.
struct R9Run {
    CQodbs* source = nullptr;
    QString yearText;
    bool setHasUnit = false;
    R9Condition unit;     // rows of the unit, and rows of no unit
    R9Condition andUnit;  // " And " and the unit condition
    R9Condition setCond;  // the account set, empty when the set names none
    QStringList* passedOver = nullptr;

    int read(const QString& sql, const QVariantList& values, QList<QVariantList>& rows) const
    {
        return ReadSourceRows(source, sql, values, rows, passedOver);
    }
    int readWhere(const QString& head, const R9Condition& where, QList<QVariantList>& rows) const
    {
        return read(head + where.sql, where.values, rows);
    }

    // The unit condition for a table; a table without a unit column holds the one unit's rows
    // only, and a condition on the missing column would lose them all.
    bool hasUnitColumn(const QString& table) const
    {
        auto found = unitColumns.constFind(table);
        if (found == unitColumns.cend())
            found = unitColumns.insert(table, r9HasColumn(source, table, QStringLiteral("gsdm")));
        return *found;
    }
    R9Condition unitOf(const QString& table) const
    {
        return hasUnitColumn(table) ? unit : R9Condition{QStringLiteral("1=1"), {}};
    }
    R9Condition andUnitOf(const QString& table) const
    {
        const R9Condition u = unitOf(table);
        return {QStringLiteral(" And ") + u.sql, u.values};
    }
    mutable QHash<QString, bool> unitColumns;
};

// The rows of a head for the year; a year that gives none falls back to the rows kept
// without a year.
void r9ReadForYear(const R9Run& run, const QString& head, const R9Condition& yearPart, QList<QVariantList>& rows)
{
    run.readWhere(head, r9Join(yearPart, QString(), R9Condition{QStringLiteral("?"), {run.yearText}}), rows);
    if (rows.isEmpty())
        run.readWhere(head, r9Join(yearPart, QString(), R9Condition{QStringLiteral("''"), {}}), rows);
}

R9Condition r9YearPart(const R9Run& run, const QString& table, bool accounts, bool kmxxHasYear)
{
    if (run.setHasUnit) {
        R9Condition part = run.unitOf(table);
        if (accounts)
            part = r9Join(part, QStringLiteral(" And "), run.setCond);
        part.sql += QStringLiteral(" And kjnd=");
        return part;
    }
    if (kmxxHasYear) {
        R9Condition part = run.unitOf(table);
        part.sql += QStringLiteral(" And kjnd=");
        return part;
    }
    // Without a unit column the year finds nothing and the fallback reads every row.
    return {run.hasUnitColumn(table) ? QStringLiteral("gsdm=") : QStringLiteral("1=1 And ''="), {}};
}

// The group of this system an item column or class number of the source lands on: departments
// 0, projects 14 (named 项目), persons 1, partner units 3, the further classes their own number.
int r9Group(int sourceGroup)
{
    switch (sourceGroup) {
    case 1: return 14;
    case 2: return 1;
    default: return sourceGroup;
    }
}

// The item class of the group, made when the book has none yet.
CQoBookItemClass& r9Class(CQoConvertedBook& book, int group)
{
    for (CQoBookItemClass& itemClass : book.itemClasses) {
        if (itemClass.group == group)
            return itemClass;
    }
    CQoBookItemClass itemClass;
    itemClass.group = group;
    if (group == 14)
        itemClass.name = QStringLiteral("项目");
    book.itemClasses << itemClass;
    return book.itemClasses.last();
}

// The source's item columns of a row, from column first on, by the groups they land on.
QStringList r9Items(const QVariantList& row, int first, int count)
{
    QStringList items(kQoAuxGroups);
    for (int k = 0; k < count; ++k)
        items[r9Group(k)] = r9Text(row.value(first + k)).trimmed();
    return items;
}

bool r9NamesNoItem(const QStringList& items)
{
    return std::all_of(items.cbegin(), items.cend(), [](const QString& item) { return item.isEmpty(); });
}

// The users in the order of their IDs, numbered from 101; by ID, the name of each.
void r9ReadOperators(const R9Run& run, CQoConvertedBook& book, QHash<QString, QString>& nameOfId)
{
    QList<QVariantList> rows;
    QString sql = QStringLiteral("Select Cast(ID As \aChar\b(10)),'',Name From GL_Czy");
    QVariantList values;
    if (run.setHasUnit) {
        const R9Condition unit = run.unitOf(QStringLiteral("GL_Czy"));
        sql += QStringLiteral(" Where ") + unit.sql;
        values = unit.values;
    }
    run.read(sql + QStringLiteral(" Order By ID"), values, rows);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString id = r9Text(row.value(0)).trimmed();
        const QString name = r9Text(row.value(2));
        if (!nameOfId.contains(id))
            nameOfId.insert(id, name);
        if (!name.trimmed().isEmpty())
            book.operators << name;
    }
    // A set without users keeps the administrator alone.
    if (book.operators.isEmpty())
        book.operators << QStringLiteral("管理员");
}

void r9ReadPeriods(const R9Run& run, CQoConvertedBook& book)
{
    if (!r9HasTable(run.source, QStringLiteral("kjqj")))
        return;
    for (int m = 1; m <= 12; ++m) {
        QList<QVariantList> rows;
        run.read(QStringLiteral("Select rtrim(qsrq),rtrim(zzrq) From kjqj Where kjnd=? And kjqj=?"), {run.yearText, m},
                 rows);
        if (rows.isEmpty())
            continue;
        QString first = r9Text(rows.first().value(0)).trimmed();
        QString last = r9Text(rows.first().value(1)).trimmed();
        if (first.size() != 8 || ValidateDateText(first) != 0)
            first.clear();
        if (last.size() != 8 || ValidateDateText(last) != 0)
            last.clear();
        book.periods << CQoBookPeriod{run.yearText, m, first, last};
    }
}

void r9ReadChart(const R9Run& run, CQoConvertedBook& book, bool kmxxHasYear)
{
    QList<QVariantList> rows;
    r9ReadForYear(run, QStringLiteral("Select kmdm,kmmc,kmxz,yefx,fzsm,fzhs,kmdw,kmbz From GL_Kmxx Where "),
                  r9YearPart(run, QStringLiteral("GL_Kmxx"), true, kmxxHasYear), rows);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = r9Text(row.value(0));
        account.name = r9Text(row.value(1));
        account.accountClass = StrToInt(r9Text(row.value(2)));
        account.direction = r9Text(row.value(3)).compare(QStringLiteral("D"), Qt::CaseInsensitive) == 0 ? -1 : 1;
        const QString flags = r9Text(row.value(5));
        account.quantities = flags.contains(u'S');
        account.foreignAmounts = flags.contains(u'W') ? 1 : 0;
        account.quantityUnit = r9Text(row.value(6));
        account.currency = r9Text(row.value(7));
        for (QString field : flags.split(u',')) {
            field.remove(u' ').remove(u'\n').remove(u'\t').remove(u'\r');
            const int group = field.size() == 1 && IsAllDigits(field) ? r9Group(field.toInt()) : -1;
            if (group >= 0 && !account.groups.contains(group))
                account.groups << group;
        }
        book.chart << account;
    }
}

// The fixed classes (departments, projects, persons, partner units), then the further classes
// the source numbers with one digit, each on the group it lands on; the projects' class where
// it has items or an account is kept by it.
void r9ReadItemClasses(const R9Run& run, CQoConvertedBook& book, bool kmxxHasYear)
{
    struct Fixed {
        const char* prefix;
        const char* name;
        const char* table;
    };
    static const Fixed kR9Fixed[4] = {
        {"bm", "bmmc", "PubBmxx"}, {"xm", "xmmc", "GL_Xmzl"}, {"zy", "zyxm", "Pubzyxx"}, {"dw", "dwmc", "PubKszl"}};
    const auto add = [&book](int group, const QString& code, const QString& name) {
        CQoBookItemClass& itemClass = r9Class(book, group);
        itemClass.codes << code;
        itemClass.names << name;
    };
    QList<QVariantList> rows;
    for (int g = 0; g < 4; ++g) {
        const Fixed& f = kR9Fixed[g];
        const QString table = QString::fromLatin1(f.table);
        r9ReadForYear(run,
                      QStringLiteral("Select %1dm,'',%2 From %3 Where ")
                          .arg(QString::fromLatin1(f.prefix), QString::fromLatin1(f.name), table),
                      r9YearPart(run, table, false, kmxxHasYear), rows);
        for (const QVariantList& row : std::as_const(rows))
            add(r9Group(g), r9Text(row.value(0)), r9Text(row.value(2)));
    }
    const auto digitOf = [](const QString& text) { return text.size() == 1 && IsAllDigits(text) ? text.toInt() : -1; };
    // The fixed groups keep their own names.
    r9ReadForYear(run,
                  QStringLiteral("Select lbdm,' ',lbmc From GL_Fzxlb Where lbdm In "
                                 "(Select lbdm From GL_Fzxzl Where gsdm=GL_Fzxlb.gsdm) And "),
                  r9YearPart(run, QStringLiteral("GL_Fzxlb"), false, kmxxHasYear), rows);
    for (const QVariantList& row : std::as_const(rows)) {
        const int n = digitOf(r9Text(row.value(0)));
        if (n >= 4)
            r9Class(book, n).name = r9Text(row.value(2));
    }
    r9ReadForYear(run, QStringLiteral("Select lbdm,fzdm,fzmc From GL_Fzxzl Where "),
                  r9YearPart(run, QStringLiteral("GL_Fzxzl"), false, kmxxHasYear), rows);
    for (const QVariantList& row : std::as_const(rows)) {
        const int n = digitOf(r9Text(row.value(0)));
        if (n >= 0)
            add(r9Group(n), r9Text(row.value(1)), r9Text(row.value(2)));
    }
    if (std::any_of(book.chart.cbegin(), book.chart.cend(),
                    [](const CQoBookAccount& account) { return account.groups.contains(14); }))
        r9Class(book, 14);
}

void r9ReadCurrencies(const R9Run& run, CQoConvertedBook& book)
{
    QList<QVariantList> rows;
    run.readWhere(QStringLiteral("Select wbdm,wbmc,wbdw From PubBizh Where "), run.unitOf(QStringLiteral("PubBizh")), rows);
    for (const QVariantList& row : std::as_const(rows))
        book.currencies << CQoBookCurrency{r9Text(row.value(0)), r9Text(row.value(1)), r9Text(row.value(2))};
}

// The year's balances by account and items; one that names no item stays on its account.
void r9ReadOpenings(const R9Run& run, CQoConvertedBook& book)
{
    const bool yeb = r9HasTable(run.source, QStringLiteral("GL_YEB"));
    QString list = QStringLiteral("kmdm");
    for (int k = 0; k <= 9; ++k)
        list += yeb ? QStringLiteral(",fzdm%1").arg(k) : QStringLiteral(",' '");
    QString sql = QStringLiteral("Select ");
    for (const char kind : {'S', 'W', 'B'})
        sql += yeb ? QStringLiteral("sum(case when yeblx='%1' then ncj-ncd else 0 end),").arg(QLatin1Char(kind))
                   : QStringLiteral("sum(case when yeblx='%1' then kmncj-kmncd else 0 end),").arg(QLatin1Char(kind));
    sql += list + (yeb ? QStringLiteral(" From GL_YEB") : QStringLiteral(" From GL_Kmye"));
    R9Condition where{QStringLiteral(" Where kjnd=?"), {run.yearText}};
    where = r9Join(where, QString(), run.andUnitOf(yeb ? QStringLiteral("GL_YEB") : QStringLiteral("GL_Kmye")));
    if (run.setHasUnit && !run.setCond.sql.isEmpty())
        where = r9Join(where, QStringLiteral(" And "), run.setCond);
    QList<QVariantList> rows;
    run.read(sql + where.sql + QStringLiteral(" Group By ") + (yeb ? list : QStringLiteral("kmdm")), where.values, rows);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening opening;
        opening.quantity = SourceNumber(row.value(0));
        opening.foreign = SourceNumber(row.value(1));
        opening.amount = SourceNumber(row.value(2));
        opening.account = r9Text(row.value(3));
        if (!IsOpeningWorthWriting(opening.amount, opening.quantity, opening.foreign))
            continue;
        opening.items = r9Items(row, 4, 10);
        opening.withoutItems = r9NamesNoItem(opening.items);
        book.openings << opening;
    }
}

void r9ReadVoucherClasses(const R9Run& run, CQoConvertedBook& book)
{
    R9Condition where = run.unitOf(QStringLiteral("GL_Pzlx"));
    if (run.setHasUnit)
        where = r9Join(where, QStringLiteral(" And "), run.setCond);
    QList<QVariantList> rows;
    run.readWhere(QStringLiteral("Select distinct pzlxdm,pzlxmc,pzlxjc From GL_Pzlx Where "), where, rows);
    for (const QVariantList& row : std::as_const(rows)) {
        book.classLetters << r9Text(row.value(0));
        book.classNames << r9Text(row.value(1));
    }
}

QString r9NameOfId(const QHash<QString, QString>& nameOfId, const QVariant& id)
{
    return nameOfId.value(QString::number(qint64(std::llround(SourceNumber(id)))));
}

// The vouchers of the year that are not void, found again by month and number.
void r9ReadVouchers(const R9Run& run, CQoConvertedBook& book, const QHash<QString, QString>& nameOfId)
{
    QString extra;
    for (int k = 4; k <= 9; ++k) {
        const QString column = QStringLiteral("fzdm%1").arg(k);
        extra += r9HasColumn(run.source, QStringLiteral("GL_Pznr"), column) ? column + u',' : QStringLiteral("' ',");
    }
    const QString person =
        r9HasColumn(run.source, QStringLiteral("GL_Pznr"), QStringLiteral("zydm")) ? QStringLiteral("zydm") : QStringLiteral("''");
    R9Condition tail = run.andUnitOf(QStringLiteral("GL_Pzml"));
    if (run.setHasUnit)
        tail = r9Join(tail, QStringLiteral(" And "), run.setCond);
    QList<QVariantList> headers;
    run.read(QStringLiteral("Select srID,shID,fjzs,Pzrq,kjqj,pzh,pzzy From GL_Pzml Where ZT<>'0' And Left(kjqj,4)=?") +
                 tail.sql,
             QVariantList{run.yearText} + tail.values, headers);
    tail = run.andUnitOf(QStringLiteral("GL_Pznr"));
    if (run.setHasUnit)
        tail = r9Join(tail, QStringLiteral(" And "), run.setCond);
    const QString linesSql = QStringLiteral("Select flh,sl,wbje,je,kmdm,bmdm,xmdm,") + person + QStringLiteral(",wldm,") +
                             extra + QStringLiteral("jdbz,zy From GL_Pznr Where kjqj=? And pzh=?") + tail.sql +
                             QStringLiteral(" Order by flh");
    QSet<QString> read;
    for (const QVariantList& h : std::as_const(headers)) {
        const QString month = r9Text(h.value(4)).trimmed();
        const QString sourceNumber = r9Text(h.value(5));
        // The lines are found by month and number only: a second header of the same pair
        // would take the first one's lines again.
        if (read.contains(month + u'|' + sourceNumber)) {
            *run.passedOver << QStringLiteral("凭证 %1 %2：凭证重复，未转换").arg(month, sourceNumber);
            continue;
        }
        read.insert(month + u'|' + sourceNumber);
        QList<QVariantList> lineRows;
        run.read(linesSql, QVariantList{month, sourceNumber} + tail.values, lineRows);
        if (lineRows.isEmpty()) {
            *run.passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, sourceNumber);
            continue;
        }
        CQoBookVoucher voucher;
        r9SplitVoucherNumber(sourceNumber, voucher.letters, voucher.number);
        voucher.period = month.mid(4).toInt();
        voucher.date = r9Text(h.value(3)).trimmed();
        voucher.maker = r9NameOfId(nameOfId, h.value(0));
        voucher.reviewer = r9NameOfId(nameOfId, h.value(1));
        // The set keeps no cashier's signature: the column stays empty.
        voucher.cashierKept = true;
        voucher.attachments = int(SourceNumber(h.value(2)));
        for (const QVariantList& l : std::as_const(lineRows)) {
            CQoBookLine line;
            line.summary = r9Text(l.value(16));
            const double amount = SourceNumber(l.value(3));
            (r9Text(l.value(15)) == u"借" ? line.debit : line.credit) = amount;
            line.quantity = SourceNumber(l.value(1));
            line.foreign = SourceNumber(l.value(2));
            line.account = r9Text(l.value(4));
            // bmdm, xmdm, the person, wldm, then fzdm4 to fzdm9.
            line.items = r9Items(l, 5, 10);
            voucher.lines << line;
        }
        book.vouchers << voucher;
    }
}

// ---- The cashier's books ----

// A column of the cashier's entries that names items of a group.
struct R9CashierColumn {
    QString column;
    int group = 0;
};

// The catch-all item of a group as the book's rows name it: no code of the source begins with
// a control character.
const QString kR9CatchAll = QStringLiteral("\x01其他");

CQoBookAccount* r9CashierAccount(CQoConvertedBook& book, const QString& code)
{
    if (code.isEmpty())
        return nullptr;
    for (CQoBookAccount& account : book.chart) {
        if (account.book == 2 && account.code == code)
            return &account;
    }
    return nullptr;
}

void r9ReadCashier(const R9Run& run, CQoConvertedBook& book)
{
    CQodbs* source = run.source;
    QList<R9CashierColumn> columns;
    const auto offer = [&](const QString& column, int group) {
        if (r9HasColumn(source, QStringLiteral("CM_SFPD"), column))
            columns << R9CashierColumn{column, group};
    };
    offer(QStringLiteral("BMDM"), 0);
    offer(QStringLiteral("KHDM"), 3);
    offer(QStringLiteral("XMDM"), 14);
    for (int k = 4; k <= 9; ++k)
        offer(QStringLiteral("FZDM%1").arg(k), k);

    // The cashier's chart: its own in older databases, else the ledger's as written, in
    // either case kept by the groups the cashier's entries name, not the ledger's.
    QString leafTable;
    QList<QVariantList> rows;
    if (r9HasTable(source, QStringLiteral("kmk"))) {
        run.read(QStringLiteral("Select kmdm,kmmc,'' From kmk Order By Kmdm"), {}, rows);
        for (const QVariantList& row : std::as_const(rows)) {
            CQoBookAccount account;
            account.book = 2;
            account.code = r9Text(row.value(0));
            account.name = r9Text(row.value(1));
            book.chart << account;
        }
        leafTable = QStringLiteral("kmk");
    } else if (source->TableOrColumnExists(QStringLiteral("cm_kmye;CM_SFPD")) == 3) {
        const QList<CQoBookAccount> ledger = book.chart;
        for (CQoBookAccount account : ledger) {
            account.book = 2;
            account.groups.clear();
            account.ledgerClass = true;
            book.chart << account;
        }
        leafTable = QStringLiteral("GL_Kmxx");
    } else {
        return;
    }

    const bool entriesHaveUnit = r9HasColumn(source, QStringLiteral("CM_SFPD"), QStringLiteral("gsdm"));
    R9Condition within{QStringLiteral(" Where Left(ndqj,4)=?"), {run.yearText}};
    if (entriesHaveUnit)
        within = r9Join(within, QString(), run.andUnit);

    // The groups of the cashier's accounts, from the codes their entries carry, and one
    // catch-all item per group for the amounts without a code.
    for (const R9CashierColumn& c : std::as_const(columns)) {
        run.readWhere(QStringLiteral("select Distinct case when JFKM = '' then DFKM else JFKM end From CM_SFPD"),
                      r9Join(within, QString(), R9Condition{QStringLiteral(" And %1<>''").arg(c.column), {}}), rows);
        if (rows.isEmpty())
            continue;
        for (const QVariantList& row : std::as_const(rows)) {
            CQoBookAccount* account = r9CashierAccount(book, r9Text(row.value(0)));
            if (account && !account->groups.contains(c.group))
                account->groups << c.group;
        }
        CQoBookItemClass& itemClass = r9Class(book, c.group);
        itemClass.catchAllItem = kR9CatchAll;
        itemClass.catchAllName = QStringLiteral("其他") + CQoPrj().GetCaption(QoAccountSubjects + c.group);
    }
    // The first column whose group the account is kept by, -1 for none.
    const auto columnOf = [&columns](const CQoBookAccount* account) {
        for (int i = 0; account && i < columns.size(); ++i) {
            if (account->groups.contains(columns.at(i).group))
                return i;
        }
        return -1;
    };

    // The openings of the leaf cashier accounts, split by item where the account is kept by
    // one group, the rest on its catch-all item.
    QStringList chartCodes;
    run.read(QStringLiteral("Select kmdm From ") + leafTable, {}, rows);
    for (const QVariantList& row : std::as_const(rows))
        chartCodes << r9Text(row.value(0));
    R9Condition openingWhere{QStringLiteral(" where kjnd=? And yeblx='B'"), {run.yearText}};
    if (r9HasColumn(source, QStringLiteral("cm_kmye"), QStringLiteral("gsdm")))
        openingWhere = r9Join(openingWhere, QString(), run.andUnit);
    run.readWhere(QStringLiteral("Select kmncj-kmncd,kmdm From cm_kmye"), openingWhere, rows);
    R9Condition splitWhere = within;
    splitWhere.sql.replace(QStringLiteral("ndqj"), QStringLiteral("kjnd"));
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = r9Text(row.value(1));
        if (!IsLeafCode(code, chartCodes))
            continue;
        CQoBookOpening opening;
        opening.book = 2;
        opening.account = code;
        opening.amount = SourceNumber(row.value(0));
        opening.items = QStringList(kQoAuxGroups);
        const CQoBookAccount* account = r9CashierAccount(book, code);
        const int at = columnOf(account);
        if (at >= 0 && account->groups.size() == 1) {
            const int group = columns.at(at).group;
            QList<QVariantList> split;
            run.readWhere(QStringLiteral("select ncj-ncd,fzdm1 from CM_Fzye"),
                          r9Join(splitWhere, QString(), R9Condition{QStringLiteral(" And kmdm=?"), {code}}), split);
            for (const QVariantList& part : std::as_const(split)) {
                CQoBookOpening share = opening;
                share.amount = SourceNumber(part.value(0));
                if (std::fabs(share.amount) < .001)
                    continue;
                share.items[group] = r9Text(part.value(1)).trimmed();
                if (IsOpeningWorthWriting(share.amount, 0, 0))
                    book.openings << share;
                opening.amount -= share.amount;
            }
            opening.items[group] = kR9CatchAll;
        }
        opening.withoutItems = r9NamesNoItem(opening.items);
        if (std::fabs(opening.amount) > .001)
            book.openings << opening;
    }

    // The journal: a row for each side of an entry that names an account, numbered from 0
    // through the book.
    QString sql = QStringLiteral("Select JE,JFKM,DFKM,ndqj,SFRQ,ZY,ZDR,SGPZ");
    for (const R9CashierColumn& c : std::as_const(columns))
        sql += u',' + c.column;
    run.readWhere(sql + QStringLiteral(" From CM_SFPD "),
                  r9Join(within, QString(), R9Condition{QStringLiteral(" And Zt<>'0'"), {}}), rows);
    int sequence = 0;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookVoucher voucher;
        voucher.book = 2;
        voucher.period = r9Text(row.value(3)).trimmed().mid(4).toInt();
        voucher.date = r9Text(row.value(4)).trimmed();
        voucher.maker = r9Text(row.value(6));
        voucher.quotedKept = true;
        const double amount = SourceNumber(row.value(0));
        for (int side = 0; side < 2; ++side) {
            const QString code = r9Text(row.value(1 + side));
            if (code.isEmpty() || std::fabs(amount) <= .001)
                continue;
            CQoBookLine line;
            line.account = code;
            line.summary = r9Text(row.value(5));
            line.document = r9Text(row.value(7));
            (side == 0 ? line.debit : line.credit) = amount;
            line.items = QStringList(kQoAuxGroups);
            const CQoBookAccount* account = r9CashierAccount(book, code);
            for (int i = 0; i < columns.size(); ++i) {
                const int group = columns.at(i).group;
                QString value = r9Text(row.value(8 + i)).trimmed();
                if (value.isEmpty() && account && account->groups.contains(group))
                    value = kR9CatchAll;
                line.items[group] = value;
            }
            line.number = sequence++;
            voucher.lines << line;
        }
        if (!voucher.lines.isEmpty())
            book.vouchers << voucher;
    }
}

} // namespace

void CCwChg::ProbeYongyouR9()
{
    ForEachServerDatabase(*this, CQoServerDatabases(), [this](CQodbs& source, const QString& database) {
        CQodbs* src = &source;
        const CCwGrp set = NewFoundSet();
        QList<QVariantList> rows;
        bool catalogue = false;
        if (r9HasTable(src, QStringLiteral("GL_Ztcs")) && r9HasColumn(src, QStringLiteral("GL_Ztcs"), QStringLiteral("hsdwdm")) &&
            r9HasColumn(src, QStringLiteral("GL_Ztcs"), QStringLiteral("ztbh")) &&
            r9HasColumn(src, QStringLiteral("GL_Ztcs"), QStringLiteral("kjnd"))) {
            ReadSourceRows(src,
                           QStringLiteral("Select rtrim(hsdwdm),max(hsdwmc),rtrim(ztbh),max(ztmc) From GL_Ztcs"
                                          " Group by hsdwdm,ztbh Order By hsdwdm,ztbh"),
                           {}, rows);
            catalogue = !rows.isEmpty();
        }
        if (catalogue) {
            for (const QVariantList& row : std::as_const(rows)) {
                CCwGrp found = set;
                found.UnitCode = r9Text(row.value(0));
                found.SetCode = r9Text(row.value(2));
                found.UnitName = QStringLiteral("%1(%2)").arg(r9Text(row.value(1)).trimmed(), r9Text(row.value(3)).trimmed());
                QList<QVariantList> years;
                ReadSourceRows(src,
                               QStringLiteral("Select rtrim(kjnd) From GL_Ztcs Where hsdwdm=? And ztbh=? Order By kjnd"),
                               {found.UnitCode, found.SetCode}, years);
                for (const QVariantList& y : std::as_const(years))
                    found.AddYear(database, StrToInt(r9Text(y.value(0)).trimmed()));
                AddServerSet(found);
            }
        } else if (r9HasTable(src, QStringLiteral("PubHsdw"))) {
            CCwGrp found = set;
            ReadSourceRows(src, QStringLiteral("Select max(dwmc) From PubHsdw"), {}, rows);
            found.UnitName = rows.isEmpty() ? QString() : r9Text(rows.first().value(0)).trimmed();
            QStringList years;
            const auto collect = [&](const QString& sql) {
                QList<QVariantList> read;
                ReadSourceRows(src, sql, {}, read);
                for (const QVariantList& y : std::as_const(read)) {
                    const QString year = r9Text(y.value(0)).trimmed();
                    if (!years.contains(year))
                        years << year;
                }
            };
            if (r9HasTable(src, QStringLiteral("GL_YEB")))
                collect(QStringLiteral("Select kjnd From GL_YEB Group By kjnd Order By kjnd"));
            else if (r9HasTable(src, QStringLiteral("GL_Pzml")))
                collect(QStringLiteral("Select Left(kjqj,4) From GL_Pzml Group By Left(kjqj,4) Order By Left(kjqj,4)"));
            for (const QString& table : {QStringLiteral("cm_kmye"), QStringLiteral("kjqj")}) {
                if (r9HasTable(src, table))
                    collect(QStringLiteral("Select kjnd From %1 Group By kjnd Order By kjnd").arg(table));
            }
            for (const QString& year : std::as_const(years))
                found.AddYear(database, StrToInt(year));
            AddServerSet(found);
        }
    });
}

bool CCwChg::ConvertYongyouR9(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    R9Run run;
    run.source = source;
    run.yearText = QString::number(year);
    run.passedOver = &passedOver;
    run.setHasUnit = !UnitCode.isEmpty();

    // The unit: the set's own, else the first unit code the books use.
    QString unitCode = UnitCode;
    if (unitCode.isEmpty()) {
        for (const char* table : {"GL_Kmxx", "GL_YEB", "GL_Pzml", "cm_kmye"}) {
            const QString name = QString::fromLatin1(table);
            if (!r9HasColumn(source, name, QStringLiteral("gsdm")))
                continue;
            QList<QVariantList> rows;
            ReadSourceRows(source, QStringLiteral("Select min(gsdm) From ") + name, {}, rows);
            unitCode = rows.isEmpty() ? QString() : r9Text(rows.first().value(0));
            if (!unitCode.isEmpty())
                break;
        }
    }
    const QString noUnit = QStringLiteral("(gsdm='' Or gsdm is null)");
    run.unit = unitCode.isEmpty() ? R9Condition{noUnit, {}}
                                  : R9Condition{QStringLiteral("(gsdm=? Or %1)").arg(noUnit), {unitCode}};
    run.andUnit = R9Condition{QStringLiteral(" And ") + run.unit.sql, run.unit.values};
    if (!SetCode.isEmpty())
        run.setCond = R9Condition{QStringLiteral("ZTH=?"), {SetCode}};
    // The forms of an R9 set: its own voucher numbers kept where this system takes them, item
    // lines under their main line, item codes as the set gives them, and a cashier's journal of
    // one row per side of an entry, signed by its maker.
    book.vouchersRenumbered = true;
    book.linesUnderMainLines = true;
    book.itemCodesKept = true;
    book.cashierJournal = true;
    book.cashierJournalMakerOnly = true;

    QHash<QString, QString> nameOfId;
    r9ReadPeriods(run, book);
    r9ReadOperators(run, book, nameOfId);
    // This product keeps no group accounting, so departments stay items of group 0 and the
    // question whether to turn them into units is never asked.
    const bool kmxxHasYear = r9HasColumn(source, QStringLiteral("GL_Kmxx"), QStringLiteral("kjnd"));
    r9ReadChart(run, book, kmxxHasYear);
    r9ReadItemClasses(run, book, kmxxHasYear);
    r9ReadCurrencies(run, book);
    r9ReadOpenings(run, book);
    r9ReadVoucherClasses(run, book);
    r9ReadVouchers(run, book, nameOfId);
    r9ReadCashier(run, book);
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
