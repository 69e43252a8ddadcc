#include "importers/Xinzhongda.h"

#include "importers/SourceReaders.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"

#include <QSet>

namespace {

QString xzdText(const QVariant& v)
{
    return v.toString().trimmed();
}

// The items of the groups 0 to 4 a line or an opening names in its columns 5 to 9, by group;
// each group notes the account among those its items were seen with, for the chart.
QStringList xzdItems(const QVariantList& row, const QString& account, QList<QStringList>& used)
{
    QStringList items(kQoAuxGroups);
    for (int k = 0; k < 5; ++k) {
        const QString item = xzdText(row.value(5 + k));
        items[k] = item;
        if (!item.isEmpty() && !used[k].contains(account))
            used[k] << account;
    }
    return items;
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

void XzdProbeYearDatabases(CCwChg& run, const QString& tables)
{
    CQoServerDatabases which;
    which.tables = tables;
    // The year's four digits end the name; a database named otherwise is no yearly book, and
    // a year of 0 would make a data file no one can use.
    which.named = [](const QString& database) { return XzdYearOfDatabase(database) != 0 && database.size() > 4; };
    which.listingErrorsShown = true;
    which.openingErrorsShown = true;
    ForEachServerDatabase(run, which, [&run](CQodbs&, const QString& database) {
        CCwGrp set = run.NewFoundSet();
        set.SetCode = database;
        set.UnitName = database.left(database.size() - 4);
        set.AddYear(database, XzdYearOfDatabase(database));
        set.MergeIntoList(run.FoundSets);
    });
}

QString XzdYearBookForms(CQodbs* source, CQoConvertedBook& book)
{
    book.vouchersRenumbered = true;
    book.linesAsRead = true;
    book.sourceFile = source->GetDataFileName(true);
    return book.sourceFile;
}

void XzdReadOperators(CQodbs* source, CQoConvertedBook& book, QStringList& passedOver)
{
    QStringList names = ReadSourceOperators(source, QStringLiteral("select XM from b_qx"), passedOver);
    const QString chief = QStringLiteral("系统主管");
    if (names.removeAll(chief) > 0)
        names.prepend(chief);
    book.operators = names;
}

void XzdReadAuxiliaryClasses(CQodbs* source, CQoConvertedBook& book, const QString& unitCode, const QString& itemWhere,
                             QStringList& passedOver)
{
    for (const XzdClass& c : kXzdClasses) {
        QString code = QString::fromLatin1(c.code);
        if (c.group == 2 && !unitCode.isEmpty())
            code = unitCode;
        const QString where = c.group == 4 ? itemWhere : QString();
        QList<QVariantList> rows;
        ReadSourceRows(source,
                       QStringLiteral("select %1,%2 from %3%4 order by %1")
                           .arg(code, QString::fromLatin1(c.itemName), QString::fromLatin1(c.table), where),
                       {}, rows, &passedOver);
        CQoBookItemClass itemClass;
        itemClass.group = c.group;
        // The fixed groups keep the file's rows and names; 项目 gets its own row, of the kind 9.
        if (c.group >= 4) {
            itemClass.name = QString::fromUtf8(c.name);
            itemClass.kind = 9;
        }
        for (const QVariantList& row : std::as_const(rows)) {
            const QString itemCode = xzdText(row.value(0));
            if (itemCode.isEmpty() || itemClass.codes.contains(itemCode))
                continue;
            itemClass.codes << itemCode;
            itemClass.names << xzdText(row.value(1));
        }
        if (!itemClass.codes.isEmpty() || c.group >= 4)
            book.itemClasses << itemClass;
    }
}

void XzdReadVouchers(CQodbs* source, CQoConvertedBook& book, const QString& lineColumns, bool typed,
                     const QStringList& typeLetters, QList<QStringList>& used, QStringList& passedOver)
{
    QStringList tables;
    source->GetTableNames(tables);
    for (int m = 1; m <= 12; ++m) {
        // The month's table name is made of the month's own digits, never of source data.
        const QString table = QStringLiteral("z_pz") + ZeroPadInt(m, 2);
        const QString month = QString::number(book.year * 100 + m);
        if (!tables.contains(table, Qt::CaseInsensitive)) {
            passedOver << QStringLiteral("%1年%2月：没有凭证表%3，本月凭证未转换").arg(book.year).arg(m).arg(table);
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
        const QString linesSql =
            QStringLiteral("select j,d,wbje,sl,kmdm,%1,zy from %2 Where pzh=?%3 Order By zkpzfl")
                .arg(lineColumns, table, typed ? QStringLiteral(" And pzlx=?") : QString());
        for (const QVariantList& h : std::as_const(headers)) {
            CQoBookVoucher voucher;
            voucher.period = m;
            voucher.letters = lettersOf(h.value(0));
            voucher.number = xzdText(h.value(1)).toLongLong();
            voucher.date = xzdText(h.value(2)).remove(u' ');
            voucher.summary = xzdText(h.value(3));
            voucher.maker = xzdText(h.value(4));
            voucher.reviewer = xzdText(h.value(5));
            voucher.attachments = int(SourceNumber(h.value(6)));
            // The set keeps no cashier's signature of its own: the column stays empty.
            voucher.cashierKept = true;
            QVariantList bound{h.value(1)};
            if (typed)
                bound << h.value(0);
            QList<QVariantList> lineRows;
            if (!ReadVoucherLineRows(source, linesSql, bound, month, voucher.letters + xzdText(h.value(1)), lineRows,
                                     passedOver))
                continue;
            for (const QVariantList& l : std::as_const(lineRows)) {
                CQoBookLine line;
                line.account = xzdText(l.value(4));
                line.items = xzdItems(l, line.account, used);
                line.summary = xzdText(l.value(10));
                // The directory row has the summary of the last line that gives one.
                if (!line.summary.isEmpty())
                    voucher.summary = line.summary;
                line.debit = SourceNumber(l.value(0));
                line.credit = SourceNumber(l.value(1));
                line.foreign = SourceNumber(l.value(2));
                line.quantity = SourceNumber(l.value(3));
                voucher.lines << line;
            }
            book.vouchers << voucher;
        }
    }
}

void CCwChg::ProbeXinzhongda()
{
    XzdProbeYearDatabases(*this, QStringLiteral("km;z_pz00"));
}

bool CCwChg::ConvertXinzhongda(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    const QString database = XzdYearBookForms(source, book);
    // Unit name: the database's name without the year.
    book.unitName = database.left(qMax(0, int(database.size()) - 4));

    XzdReadOperators(source, book, passedOver);
    XzdReadAuxiliaryClasses(source, book, QString(), QString(), passedOver);

    // Opening balances, each on the debit side; the accounts each group's items stand on are
    // gathered for the chart.
    QList<QStringList> used{{}, {}, {}, {}, {}};
    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("select j,d,wbje,sl,kmdm,bmry,'',dwdm,'',proj from z_pz00"), {}, rows,
                   &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening opening;
        opening.account = xzdText(row.value(4));
        opening.items = xzdItems(row, opening.account, used);
        opening.amount = SourceNumber(row.value(0)) - SourceNumber(row.value(1));
        opening.quantity = SourceNumber(row.value(3));
        opening.foreign = SourceNumber(row.value(2));
        book.openings << opening;
    }

    XzdReadVouchers(source, book, QStringLiteral("bmry,'',dwdm,'',proj"), false, {}, used, passedOver);

    // The chart: an account's auxiliary groups are those its rows carried items of.
    ReadSourceRows(source, QStringLiteral("Select 3-2*yefx,kmdm,kmmc From km Order By kmdm"), {}, rows, &passedOver);
    QSet<QString> written;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = xzdText(row.value(1));
        if (account.code.isEmpty() || written.contains(account.code))
            continue;
        written.insert(account.code);
        account.name = xzdText(row.value(2));
        if (account.name.isEmpty())
            account.name = QStringLiteral("未命名");
        account.direction = SourceNumber(row.value(0)) < 0 ? -1 : 1;
        for (int k = 0; k < 5; ++k) {
            if (used[k].contains(account.code))
                account.groups << k;
        }
        book.chart << account;
    }
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
