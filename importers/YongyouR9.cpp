#include "importers/AccessImporters.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ConversionPackages.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "shell/Opr.h"

#include <QHash>
#include <QSet>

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

struct R9CashierColumn {
    QString column;
    int group = 0;
    QString defaultItem;
};

// What the steps of one converted year share.
struct R9Run {
    CQodbs* source = nullptr;
    CQodbs* target = nullptr;
    int year = 0;
    QString yearText;
    bool setHasUnit = false;
    R9Condition unit;     // rows of the unit, and rows of no unit
    R9Condition andUnit;  // " And " and the unit condition
    R9Condition setCond;  // the account set, empty when the set names none
    QStringList userIds;
    QStringList operatorCodes;
    QStringList operatorNames;
    QStringList* passedOver = nullptr;

    int read(const QString& sql, const QVariantList& values, QList<QVariantList>& rows) const
    {
        return ReadSourceRows(source, sql, values, rows, passedOver);
    }
    int readWhere(const QString& head, const R9Condition& where, QList<QVariantList>& rows) const
    {
        return read(head + where.sql, where.values, rows);
    }
    void failed(const QString& what) const { NoteFailedStatement(target, what, *passedOver); }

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

bool r9InsertItem(const R9Run& run, int group, const QString& code, const QString& name)
{
    CQoPrj item;
    item.SetCode(code);
    item.SetName(name);
    item.SetInt(CQoPrj::ColDirection, 1);
    if (CQordsSql::Insert(item, run.target, QoAccountSubjects + group) == 1)
        return true;
    run.failed(QStringLiteral("辅助项目%1“%2”").arg(code, name));
    return false;
}

void r9ConvertOperators(R9Run& run)
{
    const QString table = COpr().GetTableName(0);
    if (!run.target->Execute(QStringLiteral("Delete From ") + table))
        run.failed(QStringLiteral("操作员"));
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
        run.userIds << r9Text(row.value(0)).trimmed();
        run.operatorCodes << QString::number(101 + run.operatorCodes.size());
        run.operatorNames << r9Text(row.value(2));
    }
    if (run.operatorCodes.isEmpty())
        return;
    if (run.target->RunCommandRows(QStringLiteral("Insert Into %1 (OPNO,NA,PSD) Values (?,?,?)").arg(table),
                                   int(run.operatorCodes.size()), [&run](int n, QVariantList& row) {
                                       row << run.operatorCodes.at(n) << run.operatorNames.at(n) << kOprNoPasswordYet;
                                   }) != 1)
        run.failed(QStringLiteral("操作员"));
}

void r9ConvertAccounts(const R9Run& run, bool kmxxHasYear)
{
    QList<QVariantList> rows;
    r9ReadForYear(run, QStringLiteral("Select kmdm,kmmc,kmxz,yefx,fzsm,fzhs,kmdw,kmbz From GL_Kmxx Where "),
                  r9YearPart(run, QStringLiteral("GL_Kmxx"), true, kmxxHasYear), rows);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoPrj account;
        const QString code = r9Text(row.value(0));
        account.SetCode(code);
        account.SetName(r9Text(row.value(1)));
        account.SetAttribute(1, StrToInt(r9Text(row.value(2))));
        account.SetInt(CQoPrj::ColDirection,
                       r9Text(row.value(3)).compare(QStringLiteral("D"), Qt::CaseInsensitive) == 0 ? -1 : 1);
        const QString flags = r9Text(row.value(5));
        if (flags.contains(u'S'))
            account.SetAttribute(6, 1);
        if (flags.contains(u'W'))
            account.SetAttribute(7, 1);
        account.GetStr(CQoPrj::ColQuantityUnit) = r9Text(row.value(6));
        account.GetStr(CQoPrj::ColCurrency) = r9Text(row.value(7));
        for (QString field : flags.split(u',')) {
            field.remove(u' ').remove(u'\n').remove(u'\t').remove(u'\r');
            if (field.size() == 1 && IsAllDigits(field))
                account.SetAuxiliaryMode(field.toInt(), 1);
        }
        if (CQordsSql::Insert(account, run.target, QoAccountLedger) != 1)
            run.failed(QStringLiteral("科目%1").arg(code));
    }
    CQoPrj().RebuildParentCodes(run.target, QoAccountLedger);
    FindStandardAccounts(run.target, false);
}

// The fixed classes (departments, projects, persons, partner units) as groups 0 to 3, then
// the further classes as the groups their one-digit numbers name.
void r9ConvertAuxiliaries(const R9Run& run, bool kmxxHasYear)
{
    struct Fixed {
        const char* prefix;
        const char* name;
        const char* table;
    };
    static const Fixed kR9Fixed[4] = {
        {"bm", "bmmc", "PubBmxx"}, {"xm", "xmmc", "GL_Xmzl"}, {"zy", "zyxm", "Pubzyxx"}, {"dw", "dwmc", "PubKszl"}};
    QList<QVariantList> rows;
    for (int g = 0; g < 4; ++g) {
        const Fixed& f = kR9Fixed[g];
        const QString table = QString::fromLatin1(f.table);
        r9ReadForYear(run,
                      QStringLiteral("Select %1dm,'',%2 From %3 Where ")
                          .arg(QString::fromLatin1(f.prefix), QString::fromLatin1(f.name), table),
                      r9YearPart(run, table, false, kmxxHasYear), rows);
        for (const QVariantList& row : std::as_const(rows))
            r9InsertItem(run, g, r9Text(row.value(0)), r9Text(row.value(2)));
    }
    const auto digitOf = [](const QString& text) { return text.size() == 1 && IsAllDigits(text) ? text.toInt() : -1; };
    r9ReadForYear(run,
                  QStringLiteral("Select lbdm,' ',lbmc From GL_Fzxlb Where lbdm In "
                                 "(Select lbdm From GL_Fzxzl Where gsdm=GL_Fzxlb.gsdm) And "),
                  r9YearPart(run, QStringLiteral("GL_Fzxlb"), false, kmxxHasYear), rows);
    for (const QVariantList& row : std::as_const(rows)) {
        const int n = digitOf(r9Text(row.value(0)));
        if (n < 0)
            continue;
        CQoPrj group;
        group.SetCode(ZeroPadInt(n, 2));
        group.SetName(r9Text(row.value(2)));
        group.SetInt(CQoPrj::ColDirection, 1);
        if (CQordsSql::Insert(group, run.target, QoAccountGroups) != 1)
            run.failed(QStringLiteral("辅助项目组“%1”").arg(group.GetName()));
    }
    r9ReadForYear(run, QStringLiteral("Select lbdm,fzdm,fzmc From GL_Fzxzl Where "),
                  r9YearPart(run, QStringLiteral("GL_Fzxzl"), false, kmxxHasYear), rows);
    for (const QVariantList& row : std::as_const(rows)) {
        const int n = digitOf(r9Text(row.value(0)));
        if (n >= 0)
            r9InsertItem(run, n, r9Text(row.value(1)), r9Text(row.value(2)));
    }
    CQoPrj table;
    table.RebuildParentCodes(run.target, QoAccountGroups);
    for (int g = 0; g <= 9; ++g)
        table.RebuildParentCodes(run.target, QoAccountSubjects + g);
}

void r9ConvertCurrencies(const R9Run& run)
{
    QList<QVariantList> rows;
    run.readWhere(QStringLiteral("Select wbdm,wbmc,wbdw From PubBizh Where "), run.unitOf(QStringLiteral("PubBizh")), rows);
    for (const QVariantList& row : std::as_const(rows)) {
        CWbt currency;
        currency.GetStr(CWbt::ColCode) = r9Text(row.value(0));
        currency.GetStr(CWbt::ColName) = r9Text(row.value(1));
        currency.GetStr(CWbt::ColUnit) = r9Text(row.value(2));
        if (CQordsSql::Insert(currency, run.target, 0) != 1)
            run.failed(QStringLiteral("币种%1").arg(r9Text(row.value(0))));
    }
}

void r9ConvertOpenings(const R9Run& run)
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
    CQoPrj chart;
    for (const QVariantList& row : std::as_const(rows)) {
        const double quantity = SourceNumber(row.value(0));
        const double foreign = SourceNumber(row.value(1));
        const double amount = SourceNumber(row.value(2));
        const QString account = r9Text(row.value(3));
        if (!IsOpeningWorthWriting(amount, quantity, foreign))
            continue;
        const int check = chart.CheckCode(run.target, QoAccountLedger, QString(), account);
        if (check != 1) {
            *run.passedOver << QStringLiteral("年初余额：科目%1%2，未转换")
                                   .arg(account, check == 2 ? QStringLiteral("不是末级科目") : QStringLiteral("不存在"));
            continue;
        }
        QStringList items;
        for (int k = 0; k <= 9; ++k)
            items << r9Text(row.value(4 + k)).trimmed();
        if (InsertOpeningRow(run.target, 1, run.year, account, 1, items, amount, quantity, foreign) < 0)
            run.failed(QStringLiteral("科目%1的年初余额").arg(account));
    }
}

void r9ConvertVoucherClasses(const R9Run& run)
{
    R9Condition where = run.unitOf(QStringLiteral("GL_Pzlx"));
    if (run.setHasUnit)
        where = r9Join(where, QStringLiteral(" And "), run.setCond);
    QList<QVariantList> rows;
    run.readWhere(QStringLiteral("Select distinct pzlxdm,pzlxmc,pzlxjc From GL_Pzlx Where "), where, rows);
    QStringList letters;
    QStringList names;
    for (const QVariantList& row : std::as_const(rows)) {
        letters << r9Text(row.value(0));
        names << r9Text(row.value(1));
    }
    if (!WriteVoucherClasses(run.target, letters, names))
        run.failed(QStringLiteral("凭证类别"));
}

QString r9OperatorOfId(const R9Run& run, const QVariant& id)
{
    const QString text = QString::number(qint64(std::llround(SourceNumber(id))));
    const int at = int(run.userIds.indexOf(text));
    return at < 0 ? QString() : run.operatorCodes.at(at);
}

void r9ConvertVouchers(const R9Run& run)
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
    // Every number is claimed before any is given, so that a renumbered voucher takes a
    // number no other voucher of its month and class holds.
    CCwChgVoucherNumbers numbers;
    for (const QVariantList& h : std::as_const(headers)) {
        QString letters;
        qint64 number = 0;
        r9SplitVoucherNumber(r9Text(h.value(5)), letters, number);
        numbers.Claim(r9Text(h.value(4)).trimmed(), letters, number);
    }
    const QString linesSql = QStringLiteral("Select flh,sl,wbje,je,kmdm,bmdm,xmdm,") + person + QStringLiteral(",wldm,") +
                             extra + QStringLiteral("jdbz,zy From GL_Pznr Where kjqj=? And pzh=?") + tail.sql +
                             QStringLiteral(" Order by flh");
    QSet<QString> converted;
    for (const QVariantList& h : std::as_const(headers)) {
        const QString month = r9Text(h.value(4)).trimmed();
        const QString sourceNumber = r9Text(h.value(5));
        QString letters;
        qint64 number = 0;
        r9SplitVoucherNumber(sourceNumber, letters, number);
        // The lines are found by month and number only: a second header of the same pair
        // would take the first one's lines again.
        if (converted.contains(month + u'|' + sourceNumber)) {
            *run.passedOver << QStringLiteral("凭证 %1 %2：凭证重复，未转换").arg(month, sourceNumber);
            continue;
        }
        converted.insert(month + u'|' + sourceNumber);
        QList<QVariantList> lineRows;
        run.read(linesSql, QVariantList{month, sourceNumber} + tail.values, lineRows);
        if (lineRows.isEmpty()) {
            *run.passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, sourceNumber);
            continue;
        }
        const QString sequence = numbers.Take(month, letters, number, *run.passedOver);
        if (sequence.isEmpty())
            continue;
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = r9Text(h.value(3)).trimmed();
        header.GetStr(CCwBill::ColMonth) = month;
        header.SetVoucherNumber(letters, sequence);
        header.GetStr(CCwBill::ColMaker) = r9OperatorOfId(run, h.value(0));
        header.GetStr(CCwBill::ColReviewer) = r9OperatorOfId(run, h.value(1));
        header.SetInt(CCwBill::ColAttachments, int(SourceNumber(h.value(2))));
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(lineRows)) {
            CCwBill line(header);
            line.GetStr(CCwBill::ColSummary) = r9Text(l.value(16));
            line.SetInt(CCwBill::ColDirection, r9Text(l.value(15)) == u"借" ? 1 : -1);
            line.GetDouble(CCwBill::ColQuantity) = SourceNumber(l.value(1));
            line.GetDouble(CCwBill::ColForeign) = SourceNumber(l.value(2));
            line.GetDouble(CCwBill::ColAmount) = SourceNumber(l.value(3));
            line.GetStr(CCwBill::ColAccount) = r9Text(l.value(4));
            // bmdm, xmdm, the person, wldm, then fzdm4 to fzdm9: K0 to K9.
            for (int k = 0; k <= 9; ++k)
                line.GetStr(CCwBill::ColAux0 + k) = r9Text(l.value(5 + k)).trimmed();
            lines << line;
        }
        WriteConvertedVoucher(run.target, header, lines, true, *run.passedOver);
    }
}

// Projects go to group 14 and persons take group 1, as this system numbers its groups; the
// fixed groups get their own names back.
void r9RenumberGroups(const R9Run& run)
{
    const int projects =
        run.target->GetInt(QStringLiteral("Count(*) From %1").arg(CQoPrj().GetTableName(QoAccountSubjects + 1)));
    if (projects > 0 && !MoveAuxiliaryGroup(run.target, 1, 14, QStringLiteral("项目")))
        run.failed(QStringLiteral("辅助核算类别1改为14"));
    if (!MoveAuxiliaryGroup(run.target, 2, 1, QString()))
        run.failed(QStringLiteral("辅助核算类别2改为1"));
    if (!CQoPrj().InstallFixedGroups(run.target, true))
        run.failed(QStringLiteral("固定辅助核算类别"));
}

// ---- The cashier's books ----

bool r9FindCashierAccount(const R9Run& run, const QString& code, CQoPrj& account)
{
    return !code.isEmpty() && account.FindByTypeCode(run.target, QoAccountCashier, code, 0) == 1;
}

void r9ConvertCashier(const R9Run& run)
{
    CQodbs* source = run.source;
    CQodbs* target = run.target;
    const QString cashierTable = CQoPrj().GetTableName(QoAccountCashier);
    QList<R9CashierColumn> columns;
    const auto offer = [&](const QString& column, int group) {
        if (r9HasColumn(source, QStringLiteral("CM_SFPD"), column))
            columns << R9CashierColumn{column, group, QString()};
    };
    offer(QStringLiteral("BMDM"), 0);
    offer(QStringLiteral("KHDM"), 3);
    offer(QStringLiteral("XMDM"), 14);
    for (int k = 4; k <= 9; ++k)
        offer(QStringLiteral("FZDM%1").arg(k), k);

    // Step 10: the cashier's chart, its own in older databases, else the converted chart.
    QString leafTable;
    QList<QVariantList> rows;
    if (r9HasTable(source, QStringLiteral("kmk"))) {
        run.read(QStringLiteral("Select kmdm,kmmc,'' From kmk Order By Kmdm"), {}, rows);
        for (const QVariantList& row : std::as_const(rows)) {
            CQoPrj account;
            account.SetCode(r9Text(row.value(0)));
            account.SetName(r9Text(row.value(1)));
            account.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(account, target, QoAccountCashier) != 1)
                run.failed(QStringLiteral("出纳科目%1").arg(account.GetCode()));
        }
        leafTable = QStringLiteral("kmk");
    } else if (source->TableOrColumnExists(QStringLiteral("cm_kmye;CM_SFPD")) == 3) {
        if (!CopyAccountsToCashier(target) || !target->Execute(QStringLiteral("Update %1 Set CK=''").arg(cashierTable)))
            run.failed(QStringLiteral("出纳科目"));
        leafTable = QStringLiteral("GL_Kmxx");
    } else {
        return;
    }
    CQoPrj().RebuildParentCodes(target, QoAccountCashier);

    const bool entriesHaveUnit = r9HasColumn(source, QStringLiteral("CM_SFPD"), QStringLiteral("gsdm"));
    R9Condition within{QStringLiteral(" Where Left(ndqj,4)=?"), {run.yearText}};
    if (entriesHaveUnit)
        within = r9Join(within, QString(), run.andUnit);

    // The groups of the cashier's accounts, from the codes their entries carry, and one
    // catch-all item per group for the amounts without a code.
    for (R9CashierColumn& c : columns) {
        run.readWhere(QStringLiteral("select Distinct case when JFKM = '' then DFKM else JFKM end From CM_SFPD"),
                 r9Join(within, QString(), R9Condition{QStringLiteral(" And %1<>''").arg(c.column), {}}), rows);
        if (rows.isEmpty())
            continue;
        for (const QVariantList& row : std::as_const(rows)) {
            CQoPrj account;
            const QString code = r9Text(row.value(0));
            if (!r9FindCashierAccount(run, code, account))
                continue;
            account.SetAuxiliaryMode(c.group, 1);
            const QString modes = account.GetStr(CQoPrj::ColAuxModes);
            if (target->RunCommandRows(QStringLiteral("Update %1 Set CK=? Where KNO=?").arg(cashierTable), 1,
                                       [&](int, QVariantList& values) { values << modes << code; }) != 1)
                run.failed(QStringLiteral("出纳科目%1的辅助核算").arg(code));
        }
        CQoPrj item;
        QString code;
        item.ProposeNextCode(target, QoAccountSubjects + c.group, QString(), QString(), code);
        item.SetCode(code);
        item.SetName(QStringLiteral("其他") + item.GetCaption(QoAccountSubjects + c.group));
        item.SetInt(CQoPrj::ColDirection, 1);
        if (code.isEmpty() || CQordsSql::Insert(item, target, QoAccountSubjects + c.group) != 1) {
            run.failed(QStringLiteral("辅助项目“%1”").arg(item.GetName()));
            continue;
        }
        c.defaultItem = code;
    }

    // Step 11a: the openings of the leaf cashier accounts, split by item where the account
    // carries one group.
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
        double amount = SourceNumber(row.value(0));
        QStringList items(kQoAuxGroups);
        CQoPrj account;
        int at = -1;
        if (r9FindCashierAccount(run, code, account)) {
            for (int i = 0; i < columns.size() && at < 0; ++i) {
                if (account.GetAuxiliaryModeAt(columns.at(i).group) != 0)
                    at = i;
            }
        }
        if (at >= 0 && account.CountAuxiliaryGroups() == 1) {
            const int group = columns.at(at).group;
            QList<QVariantList> split;
            run.readWhere(QStringLiteral("select ncj-ncd,fzdm1 from CM_Fzye"),
                     r9Join(splitWhere, QString(), R9Condition{QStringLiteral(" And kmdm=?"), {code}}), split);
            for (const QVariantList& part : std::as_const(split)) {
                const double share = SourceNumber(part.value(0));
                if (std::fabs(share) < .001)
                    continue;
                QStringList partItems(kQoAuxGroups);
                partItems[group] = r9Text(part.value(1)).trimmed();
                if (InsertOpeningRow(target, 2, run.year, code, 1, partItems, share, 0, 0) < 0) {
                    run.failed(QStringLiteral("出纳科目%1的年初余额").arg(code));
                    continue;
                }
                amount -= share;
            }
            items[group] = columns.at(at).defaultItem;
        }
        if (std::fabs(amount) > .001 && InsertOpeningRow(target, 2, run.year, code, 1, items, amount, 0, 0) < 0)
            run.failed(QStringLiteral("出纳科目%1的年初余额").arg(code));
    }

    // Step 11b: the journal, a row for each side of an entry that names an account.
    QString sql = QStringLiteral("Select JE,JFKM,DFKM,ndqj,SFRQ,ZY,ZDR,SGPZ");
    for (const R9CashierColumn& c : std::as_const(columns))
        sql += u',' + c.column;
    run.readWhere(sql + QStringLiteral(" From CM_SFPD "),
             r9Join(within, QString(), R9Condition{QStringLiteral(" And Zt<>'0'"), {}}), rows);
    int sequence = 0;
    QHash<QString, CQoPrj> accounts;
    for (const QVariantList& row : std::as_const(rows)) {
        for (int side = 0; side < 2; ++side) {
            const QString code = r9Text(row.value(1 + side));
            if (code.isEmpty())
                continue;
            CCwBill line;
            line.GetStr(CCwBill::ColMonth) = r9Text(row.value(3)).trimmed();
            line.GetStr(CCwBill::ColDate) = r9Text(row.value(4)).trimmed();
            line.GetStr(CCwBill::ColSummary) = r9Text(row.value(5));
            SetRecordOperators(kOprAdministrator, line);
            const int maker = int(run.operatorNames.indexOf(r9Text(row.value(6))));
            if (maker >= 0)
                line.GetStr(CCwBill::ColMaker) = run.operatorCodes.at(maker);
            line.GetDouble(CCwBill::ColAmount) = SourceNumber(row.value(0));
            line.SetInt(CCwBill::ColReconcile, 3);
            line.GetStr(CCwBill::ColDocument) = r9Text(row.value(7));
            line.GetStr(CCwBill::ColAccount) = code;
            line.SetInt(CCwBill::ColDirection, side == 0 ? 1 : -1);
            auto found = accounts.find(code);
            if (found == accounts.end()) {
                CQoPrj account;
                if (!r9FindCashierAccount(run, code, account))
                    account = CQoPrj();
                found = accounts.insert(code, account);
            }
            for (int i = 0; i < columns.size(); ++i) {
                const int group = columns.at(i).group;
                QString value = r9Text(row.value(8 + i)).trimmed();
                if (value.isEmpty() && found->GetAuxiliaryModeAt(group) != 0)
                    value = columns.at(i).defaultItem;
                line.GetStr(CCwBill::ColAux0 + group) = value;
            }
            if (std::fabs(line.GetDouble(CCwBill::ColAmount)) <= .001)
                continue;
            line.SetInt(CCwBill::ColLine, sequence++);
            line.SetInt(CCwBill::ColBalance, 1);
            line.SetInt(CCwBill::ColInternal, 0);
            if (CQordsSql::Insert(line, target, 2) != 1)
                run.failed(QStringLiteral("出纳日记账 %1 %2").arg(line.GetStr(CCwBill::ColMonth), code));
        }
    }
}

} // namespace

void CCwChg::ProbeYongyouR9()
{
    if (Connection == nullptr || !Connection->IsOpen())
        return;
    QStringList databases;
    {
        CQoShowErrors quiet(Connection, false);
        if (Connection->GetDatabaseNames(databases) < 0)
            return;
    }
    for (const QString& database : std::as_const(databases)) {
        if (IsKnownSourceFile(database))
            continue;
        CQodbs src;
        src.SetEngine(QoSqlEngine::SqlServer);
        src.SetShowErrors(false);
        if (!src.Open(database, Connection->GetConnInfo()))
            continue;
        CCwGrp set;
        set.SourceIndex = QoPackageYongyouR9;
        set.SourceName = QStringLiteral("用友R9");
        QList<QVariantList> rows;
        bool catalogue = false;
        if (r9HasTable(&src, QStringLiteral("GL_Ztcs")) && r9HasColumn(&src, QStringLiteral("GL_Ztcs"), QStringLiteral("hsdwdm")) &&
            r9HasColumn(&src, QStringLiteral("GL_Ztcs"), QStringLiteral("ztbh")) &&
            r9HasColumn(&src, QStringLiteral("GL_Ztcs"), QStringLiteral("kjnd"))) {
            ReadSourceRows(&src,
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
                found.UnitName = UniqueSetName(
                    FoundSets, QStringLiteral("%1(%2)").arg(r9Text(row.value(1)).trimmed(), r9Text(row.value(3)).trimmed()));
                QList<QVariantList> years;
                ReadSourceRows(&src,
                               QStringLiteral("Select rtrim(kjnd) From GL_Ztcs Where hsdwdm=? And ztbh=? Order By kjnd"),
                               {found.UnitCode, found.SetCode}, years);
                for (const QVariantList& y : std::as_const(years)) {
                    found.Files << database;
                    found.Years << StrToInt(r9Text(y.value(0)).trimmed());
                }
                FoundSets.append(found);
            }
        } else if (r9HasTable(&src, QStringLiteral("PubHsdw"))) {
            ReadSourceRows(&src, QStringLiteral("Select max(dwmc) From PubHsdw"), {}, rows);
            set.UnitName = rows.isEmpty() ? QString() : r9Text(rows.first().value(0)).trimmed();
            QStringList years;
            const auto collect = [&](const QString& sql) {
                QList<QVariantList> found;
                ReadSourceRows(&src, sql, {}, found);
                for (const QVariantList& y : std::as_const(found)) {
                    const QString year = r9Text(y.value(0)).trimmed();
                    if (!years.contains(year))
                        years << year;
                }
            };
            if (r9HasTable(&src, QStringLiteral("GL_YEB")))
                collect(QStringLiteral("Select kjnd From GL_YEB Group By kjnd Order By kjnd"));
            else if (r9HasTable(&src, QStringLiteral("GL_Pzml")))
                collect(QStringLiteral("Select Left(kjqj,4) From GL_Pzml Group By Left(kjqj,4) Order By Left(kjqj,4)"));
            for (const QString& table : {QStringLiteral("cm_kmye"), QStringLiteral("kjqj")}) {
                if (r9HasTable(&src, table))
                    collect(QStringLiteral("Select kjnd From %1 Group By kjnd Order By kjnd").arg(table));
            }
            for (const QString& year : std::as_const(years)) {
                set.Files << database;
                set.Years << StrToInt(year);
            }
            set.UnitName = UniqueSetName(FoundSets, set.UnitName);
            FoundSets.append(set);
        }
        src.Close();
    }
}

bool CCwChg::ConvertYongyouR9(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    R9Run run;
    run.source = source;
    run.target = target;
    run.year = year;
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

    // 1: the unit's name.
    const int at = int(Years.indexOf(year));
    if (!WriteConvertedUnitName(target, UnitName, at >= 0 ? Files.value(at) : SetCode))
        run.failed(QStringLiteral("单位名称"));

    // 5: the business months the source keeps for the year.
    if (r9HasTable(source, QStringLiteral("kjqj"))) {
        CVrlMonth months(target, 1);
        for (int m = 1; m <= 12; ++m) {
            QList<QVariantList> rows;
            run.read(QStringLiteral("Select rtrim(qsrq),rtrim(zzrq) From kjqj Where kjnd=? And kjqj=?"),
                     {run.yearText, m}, rows);
            if (rows.isEmpty())
                continue;
            QString first = r9Text(rows.first().value(0)).trimmed();
            QString last = r9Text(rows.first().value(1)).trimmed();
            if (first.size() != 8 || ValidateDateText(first) != 0)
                first.clear();
            if (last.size() != 8 || ValidateDateText(last) != 0)
                last.clear();
            if (!months.AddMonth(run.yearText, ZeroPadInt(m, 2), first, last))
                run.failed(QStringLiteral("会计期间%1").arg(ZeroPadInt(m, 2)));
        }
    }

    // 2: the users, numbered from 101 in the order of their IDs.
    r9ConvertOperators(run);

    // This product keeps no group accounting, so departments stay items of group 0 and the
    // question whether to turn them into units is never asked.

    // 4 and 3: the chart, then the auxiliary classes and their items.
    const bool kmxxHasYear = r9HasColumn(source, QStringLiteral("GL_Kmxx"), QStringLiteral("kjnd"));
    r9ConvertAccounts(run, kmxxHasYear);
    r9ConvertAuxiliaries(run, kmxxHasYear);
    r9ConvertCurrencies(run);

    // 6 to 8: openings, voucher classes, vouchers.
    r9ConvertOpenings(run);
    r9ConvertVoucherClasses(run);
    r9ConvertVouchers(run);

    // 9, then 10 and 11: the cashier's chart, openings and journal.
    r9RenumberGroups(run);
    r9ConvertCashier(run);
    return true;
}
