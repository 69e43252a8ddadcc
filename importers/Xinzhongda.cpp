#include "importers/Xinzhongda.h"

#include "importers/AccessImporters.h"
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

#include <cmath>

namespace {

QString xzdText(const QVariant& v)
{
    return v.toString().trimmed();
}

// The classes of 新中大: group, name, table, code column, name column.
struct XzdClass {
    int group;
    const char* name;
    const char* table;
    const char* code;
    const char* itemName;
};

const XzdClass kXzdClasses[4] = {
    {0, "部门", "Z_bmry", "dm", "xm"},
    {1, "个人", "Z_gr", "dm", "xm"},
    {2, "单位", "Dwtx", "dwdm", "dwmc"},
    {4, "项目", "z_items", "dm", "mc"},
};

} // namespace

int XzdYearOfDatabase(const QString& database)
{
    return YearOfFolderName(database.right(4));
}

void XzdProbeYearDatabases(CCwChg& run, const QString& tables, int sourceIndex, const QString& sourceName)
{
    CQodbs* server = run.Connection;
    if (server == nullptr || !server->IsOpen())
        return;
    QStringList databases;
    if (server->GetDatabaseNames(databases) < 0)
        return;
    for (const QString& database : std::as_const(databases)) {
        if (run.IsKnownSourceFile(database))
            continue;
        // The year's four digits end the name; a database named otherwise is no yearly book, and
        // a year of 0 would make a data file no one can use.
        const int year = XzdYearOfDatabase(database);
        if (year == 0 || database.size() <= 4)
            continue;
        CQodbs src;
        src.SetEngine(QoSqlEngine::SqlServer);
        src.SetShowErrors(server->GetShowErrors());
        if (!src.Open(database, server->GetConnInfo()))
            continue;
        src.SetShowErrors(false);
        const bool known = src.TableOrColumnExists(tables) == 3;
        src.Close();
        if (!known)
            continue;
        CCwGrp set;
        set.SourceIndex = sourceIndex;
        set.SourceName = sourceName;
        set.SetCode = database;
        set.UnitName = database.left(database.size() - 4);
        set.Years << year;
        set.Files << database;
        set.MergeIntoList(run.FoundSets);
    }
}

void XzdWriteOperators(CQodbs* source, CQodbs* target, CCwChgOperators& operators, QStringList& passedOver)
{
    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("select XM from b_qx"), {}, rows, &passedOver);
    QStringList names;
    for (const QVariantList& row : std::as_const(rows))
        names << xzdText(row.value(0));
    const QString chief = QStringLiteral("系统主管");
    if (names.removeAll(chief) > 0)
        names.prepend(chief);
    names.removeAll(QString());
    if (names.isEmpty())
        names << QStringLiteral("管理员");
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);
}

void XzdWriteAuxiliaryClasses(CQodbs* source, CQodbs* target, const QString& unitCode, const QString& itemWhere,
                              QStringList& passedOver)
{
    CQoPrj groups;
    for (const XzdClass& c : kXzdClasses) {
        const QString name = QString::fromUtf8(c.name);
        QString code = QString::fromLatin1(c.code);
        if (c.group == 2 && !unitCode.isEmpty())
            code = unitCode;
        const QString where = c.group == 4 ? itemWhere : QString();
        QList<QVariantList> rows;
        ReadSourceRows(source,
                       QStringLiteral("select %1,%2 from %3%4 order by %1")
                           .arg(code, QString::fromLatin1(c.itemName), QString::fromLatin1(c.table), where),
                       {}, rows, &passedOver);
        // The fixed groups 0 to 3 have their rows in a new file; 项目 gets its own.
        CQoPrj found;
        if (found.FindByTypeCode(target, QoAccountGroups, ZeroPadInt(c.group, 2), 0) == 0) {
            CQoPrj group;
            group.SetCode(ZeroPadInt(c.group, 2));
            group.SetName(name);
            group.SetInt(CQoPrj::ColDirection, 1);
            group.SetAttribute(1, c.group < 4 ? c.group : 9);
            if (CQordsSql::Insert(group, target, QoAccountGroups) != 1)
                NoteFailedStatement(target, QStringLiteral("辅助项目组“%1”").arg(name), passedOver);
        }
        QStringList codes;
        QStringList names;
        for (const QVariantList& row : std::as_const(rows)) {
            const QString itemCode = xzdText(row.value(0));
            if (itemCode.isEmpty() || codes.contains(itemCode))
                continue;
            codes << itemCode;
            names << xzdText(row.value(1));
        }
        if (!codes.isEmpty() && !WriteAuxiliaryClass(target, c.group, name, false, codes, names))
            NoteFailedStatement(target, QStringLiteral("辅助项目“%1”").arg(name), passedOver);
    }
    groups.RebuildParentCodes(target, QoAccountGroups);
}

void XzdWriteVouchers(CQodbs* source, CQodbs* target, int year, const QString& lineColumns, bool typed,
                      const QStringList& typeLetters, const CCwChgOperators& operators, QList<QStringList>& used,
                      QStringList& passedOver)
{
    QStringList tables;
    source->GetTableNames(tables);
    for (int m = 1; m <= 12; ++m) {
        // The month's table name is made of the month's own digits, never of source data.
        const QString table = QStringLiteral("z_pz") + ZeroPadInt(m, 2);
        const QString month = QString::number(year * 100 + m);
        if (!tables.contains(table, Qt::CaseInsensitive)) {
            passedOver << QStringLiteral("%1年%2月：没有凭证表%3，本月凭证未转换").arg(year).arg(m).arg(table);
            continue;
        }
        QList<QVariantList> headers;
        ReadSourceRows(source,
                       QStringLiteral("Select %1pzh,max(CONVERT(varchar(100), pzrq, 112)),max(zy),max(zdy),max(shy),"
                                      "max(fj) from %2 group by %3pzh order by %3pzh")
                           .arg(typed ? QStringLiteral("pzlx,") : QStringLiteral("0,"), table,
                                typed ? QStringLiteral("pzlx,") : QString()),
                       {}, headers, &passedOver);
        auto lettersOf = [&](const QVariant& type) {
            bool ok = false;
            const int n = xzdText(type).toInt(&ok);
            return ok && n >= 1 && n <= typeLetters.size() ? typeLetters.at(n - 1) : QString();
        };
        // Every number of the month is claimed first, so a number that must change takes one
        // no other voucher of the month and class has.
        CCwChgVoucherNumbers numbers;
        for (const QVariantList& h : std::as_const(headers))
            numbers.Claim(month, lettersOf(h.value(0)), xzdText(h.value(1)).toLongLong());
        const QString linesSql =
            QStringLiteral("select j,d,wbje,sl,kmdm,%1,zy from %2 Where pzh=?%3 Order By zkpzfl")
                .arg(lineColumns, table, typed ? QStringLiteral(" And pzlx=?") : QString());
        for (const QVariantList& h : std::as_const(headers)) {
            const QString letters = lettersOf(h.value(0));
            const QString shown = letters + xzdText(h.value(1));
            QString date = xzdText(h.value(2));
            date.remove(u' ');
            QVariantList bound{h.value(1)};
            if (typed)
                bound << h.value(0);
            QList<QVariantList> lineRows;
            ReadSourceRows(source, linesSql, bound, lineRows, &passedOver);
            if (lineRows.isEmpty()) {
                passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
                continue;
            }
            const QString sequence = numbers.Take(month, letters, xzdText(h.value(1)).toLongLong(), passedOver);
            if (sequence.isEmpty())
                continue;
            CCwBill header;
            header.GetStr(CCwBill::ColDate) = date;
            header.GetStr(CCwBill::ColMonth) = month;
            header.SetVoucherNumber(letters, sequence);
            header.GetStr(CCwBill::ColSummary) = xzdText(h.value(3));
            header.GetStr(CCwBill::ColMaker) = operators.CodeOf(xzdText(h.value(4)));
            header.GetStr(CCwBill::ColReviewer) = operators.CodeOf(xzdText(h.value(5)));
            header.SetInt(CCwBill::ColAttachments, int(SourceNumber(h.value(6))));
            QList<CQords> lines;
            for (const QVariantList& l : std::as_const(lineRows)) {
                CCwBill line(header);
                const QString account = xzdText(l.value(4));
                line.GetStr(CCwBill::ColAccount) = account;
                for (int k = 0; k < 5; ++k) {
                    const QString item = xzdText(l.value(5 + k));
                    line.GetStr(CCwBill::ColAux0 + k) = FindConvertedItem(target, k, item);
                    if (!item.isEmpty() && !used[k].contains(account))
                        used[k] << account;
                }
                const QString summary = xzdText(l.value(10));
                line.GetStr(CCwBill::ColSummary) = summary;
                if (!summary.isEmpty())
                    header.GetStr(CCwBill::ColSummary) = summary;
                int direction = 1;
                double amount = 0;
                ConvertLineAmount(SourceNumber(l.value(0)), SourceNumber(l.value(1)), direction, amount);
                line.SetInt(CCwBill::ColDirection, direction);
                line.GetDouble(CCwBill::ColAmount) = amount;
                line.GetDouble(CCwBill::ColForeign) = SourceNumber(l.value(2));
                line.GetDouble(CCwBill::ColQuantity) = SourceNumber(l.value(3));
                lines << line;
            }
            WriteConvertedVoucher(target, header, lines, false, passedOver);
        }
    }
}

void CCwChg::ProbeXinzhongda()
{
    XzdProbeYearDatabases(*this, QStringLiteral("km;z_pz00"), QoPackageXinzhongda, QStringLiteral("新中大"));
}

bool CCwChg::ConvertXinzhongda(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    const QString database = source->GetDataFileName(true);

    // Unit name: the database's name without the year.
    if (!WriteConvertedUnitName(target, database.left(qMax(0, int(database.size()) - 4)), database))
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);

    CCwChgOperators operators;
    XzdWriteOperators(source, target, operators, passedOver);
    XzdWriteAuxiliaryClasses(source, target, QString(), QString(), passedOver);

    // Opening balances; the accounts each group's items stand on are gathered for the chart.
    QList<QStringList> used{{}, {}, {}, {}, {}};
    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("select j,d,wbje,sl,kmdm,bmry,'',dwdm,'',proj from z_pz00"), {}, rows,
                   &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString account = xzdText(row.value(4));
        QStringList items(kQoAuxGroups);
        for (int k = 0; k < 5; ++k) {
            const QString item = xzdText(row.value(5 + k));
            items[k] = FindConvertedItem(target, k, item);
            if (!item.isEmpty() && !used[k].contains(account))
                used[k] << account;
        }
        const double amount = SourceNumber(row.value(0)) - SourceNumber(row.value(1));
        if (InsertOpeningRow(target, 1, year, account, 1, items, amount, SourceNumber(row.value(3)),
                             SourceNumber(row.value(2))) < 0)
            NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(account), passedOver);
    }

    XzdWriteVouchers(source, target, year, QStringLiteral("bmry,'',dwdm,'',proj"), false, {}, operators, used,
                     passedOver);

    // The chart comes last: an account's auxiliary groups are those its rows carried items of.
    ReadSourceRows(source, QStringLiteral("Select 3-2*yefx,kmdm,kmmc From km Order By kmdm"), {}, rows, &passedOver);
    QStringList written;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = xzdText(row.value(1));
        if (code.isEmpty() || written.contains(code))
            continue;
        written << code;
        CQoPrj account;
        account.SetCode(code);
        const QString name = xzdText(row.value(2));
        account.SetName(name.isEmpty() ? QStringLiteral("未命名") : name);
        account.SetInt(CQoPrj::ColDirection, SourceNumber(row.value(0)) < 0 ? -1 : 1);
        for (int k = 0; k < 5; ++k) {
            if (used[k].contains(code))
                account.SetAuxiliaryMode(k, 1);
        }
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1)
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
    }
    CQoPrj().RebuildParentCodes(target, QoAccountLedger);
    FindStandardAccounts(target, false);
    return true;
}
