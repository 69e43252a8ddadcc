#include "importers/SourceReaders.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/NumberText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

void CCwChg::ProbeZhengdong()
{
    ForEachServerDatabase(*this, QStringLiteral("zd_account;zd_gl_accvouch"), [this](CQodbs& source, const QString& database) {
        QList<QVariantList> rows;
        if (ReadSourceRows(&source, QStringLiteral("Select min(years),max(years) From zd_gl_accvouch"), {}, rows) <= 0)
            return;
        const int first = int(SourceNumber(rows.first().value(0)));
        const int last = int(SourceNumber(rows.first().value(1)));
        CCwGrp set = NewFoundSet();
        set.SetCode = database;
        // The database's own name stands in when the set lists no name for it.
        if (ReadSourceRows(&source, QStringLiteral("Select rtrim(accInfoName) From zd_account Where dataTable=?"), {database},
                           rows) > 0)
            set.UnitName = rows.first().value(0).toString().trimmed();
        if (set.UnitName.isEmpty())
            set.UnitName = database;
        AddSourceYears(set, database, first, last);
        set.MergeIntoList(FoundSets);
    });
}

namespace {

// The cooperative's five kinds of items, each on the group of its position.
struct ZdItemGroup {
    const char* table;
    const char* code;
    const char* name;
};

const ZdItemGroup kZdItemGroups[5] = {
    {"zd_department", "departmentCode", "departmentName"}, {"zd_person", "personCode", "personName"},
    {"zd_vendor", "vendorCode", "vendorName"},             {"zd_customer", "customerCode", "customerName"},
    {"zd_itemClass", "itemClassCode", "itemClassName"},
};

// An account code of the source as the chart keeps it: without its dots.
QString zdAccountCode(const QVariant& value)
{
    return value.toString().trimmed().remove(u'.');
}

// The item columns of a row read as department, person, customer, vendor, goods class and
// goods, in the order of the groups.
QStringList zdItems(const QVariantList& row, int from)
{
    auto text = [&](int n) { return row.value(from + n).toString().trimmed(); };
    const QString goods = text(5).isEmpty() ? QString() : text(4) + text(5);
    return {text(0), text(1), text(3), text(2), goods};
}

// Item codes of mixed length take codes of one length, numbered in code order: the width of the
// longest code, or of the count where that is wider. Codes here stand for a tree by their
// prefixes, which codes of one length no longer give. The code each source code becomes, none
// where the class's codes are of one length already.
QHash<QString, QString> zdCodesOfOneLength(const QStringList& codes)
{
    QHash<QString, QString> renumbered;
    if (codes.isEmpty()
        || std::all_of(codes.cbegin(), codes.cend(), [&codes](const QString& code) { return code.size() == codes.first().size(); }))
        return renumbered;
    QStringList ordered = codes;
    ordered.sort();
    int width = int(QString::number(ordered.size()).size());
    for (const QString& code : std::as_const(ordered))
        width = qMax(width, int(code.size()));
    for (int n = 0; n < ordered.size(); ++n)
        renumbered.insert(ordered.at(n), ZeroPadInt(n + 1, width));
    return renumbered;
}

// The items of group of a row (by group, as on a line or opening) under their new codes; an item
// the class does not list keeps its code.
void zdRenumberedItems(QStringList& items, int group, const QHash<QString, QString>& renumbered)
{
    if (group < items.size())
        items[group] = renumbered.value(items.at(group), items.at(group));
}

} // namespace

bool CCwChg::ConvertZhengdong(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    QList<QVariantList> rows;
    // The forms of a cooperative: its own voucher numbers kept where this system takes them,
    // makers, reviewers and cashiers the user list lacks added after the users, item codes as
    // they are and the lines as read.
    book.vouchersRenumbered = true;
    book.operatorsAddedFromVouchers = true;
    book.itemCodesKept = true;
    book.linesAsRead = true;

    book.operators = ReadSourceOperators(source, QStringLiteral("Select rtrim(realName) From zd_user"), passedOver);

    // Items: the first four kinds on the fixed groups, goods classes with their goods on group 4.
    for (int p = 0; p < 5; ++p) {
        const ZdItemGroup& g = kZdItemGroups[p];
        CQoBookItemClass itemClass;
        itemClass.group = p;
        if (p == 4)
            itemClass.name = QStringLiteral("商品");
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(%1),rtrim(%2) From %3 Order By %1")
                           .arg(QString::fromLatin1(g.code), QString::fromLatin1(g.name), QString::fromLatin1(g.table)),
                       {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const QString code = row.value(0).toString().trimmed();
            if (code.isEmpty() || itemClass.codes.contains(code))
                continue;
            itemClass.codes << code;
            itemClass.names << row.value(1).toString().trimmed().left(60);
            if (p < 4)
                continue;
            // A class's goods stand under it, coded by the class's code and their own.
            QList<QVariantList> goods;
            ReadSourceRows(source,
                           QStringLiteral("Select rtrim(itemCode),rtrim(itemName) From zd_item Where itemClasscode=? "
                                          "Order By itemCode"),
                           {row.value(0)}, goods, &passedOver);
            for (const QVariantList& good : std::as_const(goods)) {
                const QString goodCode = code + good.value(0).toString().trimmed();
                if (good.value(0).toString().trimmed().isEmpty() || itemClass.codes.contains(goodCode))
                    continue;
                itemClass.codes << goodCode;
                itemClass.names << good.value(1).toString().trimmed();
            }
        }
        if (p == 4 || !itemClass.codes.isEmpty())
            book.itemClasses << itemClass;
    }

    // Chart of accounts.
    CQoSourceChart chart(book);
    ReadSourceRows(source,
                   QStringLiteral("Select case when bd='0' then 1 else -1 end,rtrim(codeCode),rtrim(codeFullName),isDepartment,"
                                  "isPerson,isSuppliers,isCustomer,isitem From zd_code Order By codeCode"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = zdAccountCode(row.value(1));
        account.name = row.value(2).toString().trimmed();
        account.direction = int(SourceNumber(row.value(0))) < 0 ? -1 : 1;
        for (int p = 0; p < 5; ++p) {
            if (row.value(3 + p).toString().trimmed() == u"1")
                account.groups << p;
        }
        chart.Add(account, &passedOver);
    }

    // Start balances of the leaf accounts, by auxiliary item where the source keeps them so.
    ReadSourceRows(source,
                   QStringLiteral("Select rtrim(codeCode),case when mbd=0 then 1 when mbd=1 then -1 end,mb From zd_gl_accsum "
                                  "Where period=1 And (mbd=0 Or mbd=1) And years=? And codeCode in (Select codeCode From "
                                  "zd_code Where isLeaf=1) Order By codeCode"),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookOpening opening;
        opening.account = zdAccountCode(row.value(0));
        opening.amount = SourceNumber(row.value(1)) * SourceNumber(row.value(2));
        if (!chart.Contains(opening.account)) {
            if (IsOpeningWorthWriting(opening.amount, 0, 0))
                NoteOpeningOffChart(opening.account, passedOver);
            continue;
        }
        QList<QVariantList> totals;
        const int found = ReadSourceRows(source,
                                         QStringLiteral("Select mb,case when mbd=0 then 1 when mbd=1 then -1 end,"
                                                        "rtrim(departmentCode),rtrim(personCode),rtrim(customerCode),"
                                                        "rtrim(vendorCode),rtrim(itemClassCode),rtrim(itemCode) From "
                                                        "zd_gl_accass Where years=? And period=1 And codeCode=?"),
                                         {year, row.value(0).toString().trimmed()}, totals, &passedOver);
        if (found <= 0) {
            if (IsOpeningWorthWriting(opening.amount, 0, 0))
                book.openings << opening;
            continue;
        }
        for (const QVariantList& total : std::as_const(totals)) {
            CQoBookOpening part = opening;
            part.amount = SourceNumber(total.value(1)) * SourceNumber(total.value(0));
            part.items = zdItems(total, 2);
            if (IsOpeningWorthWriting(part.amount, 0, 0))
                book.openings << part;
        }
    }

    // Voucher types, when the vouchers name theirs.
    QHash<int, QString> signs;
    ReadSourceRows(source, QStringLiteral("Select Count(*) From zd_gl_accvouch Where signName<>''"), {}, rows, &passedOver);
    if (!rows.isEmpty() && SourceNumber(rows.first().value(0)) > 0) {
        ReadSourceRows(source, QStringLiteral("Select signCode,rtrim(signWord),rtrim(signName) From zd_signs"), {}, rows,
                       &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const QString name = row.value(2).toString().trimmed();
            signs.insert(int(SourceNumber(row.value(0))), name.toUpper());
            book.classLetters << name;
            book.classNames << row.value(1).toString().trimmed();
        }
    }

    // Vouchers of the year, their people and day those of their first lines.
    QList<QVariantList> keys;
    ReadSourceRows(source,
                   QStringLiteral("Select years,period,signCode,accvouchCode From zd_gl_accvouch Where years=? Group By "
                                  "years,period,signCode,accvouchCode Order By period,signCode,accvouchCode"),
                   {year}, keys, &passedOver);
    for (const QVariantList& key : std::as_const(keys)) {
        QList<QVariantList> lineRows;
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(digestName),doc,billDate,rtrim(billName),rtrim(checkName),rtrim(bookName),"
                                      "md,mc,rtrim(codeCode),rtrim(departmentCode),rtrim(personCode),rtrim(customerCode),"
                                      "rtrim(vendorCode),rtrim(itemClassCode),rtrim(itemCode) From zd_gl_accvouch Where "
                                      "years=? And period=? And signCode=? And accvouchCode=?"),
                       {key.value(0), key.value(1), key.value(2), key.value(3)}, lineRows, &passedOver);
        if (lineRows.isEmpty())
            continue;
        const QVariantList& first = lineRows.first();
        CQoBookVoucher voucher;
        voucher.date = SourceDateDigits(first.value(2));
        voucher.letters = signs.value(int(SourceNumber(key.value(2))));
        voucher.number = qint64(SourceNumber(key.value(3)));
        const QString shown = voucher.letters + QString::number(voucher.number);
        if (!IsVoucherDateInYear(voucher.date, year, voucher.date.left(6), shown, passedOver))
            continue;
        voucher.period = voucher.date.mid(4, 2).toInt();
        voucher.maker = first.value(3).toString().trimmed();
        voucher.reviewer = first.value(4).toString().trimmed();
        voucher.cashier = first.value(5).toString().trimmed();
        voucher.cashierKept = true;
        voucher.attachments = int(SourceNumber(first.value(1)));
        for (const QVariantList& l : std::as_const(lineRows)) {
            CQoBookLine line;
            line.summary = l.value(0).toString().trimmed();
            line.account = zdAccountCode(l.value(8));
            line.items = zdItems(l, 9);
            // A line stands on the debit side when it carries a debit, else on the credit side.
            const double md = SourceNumber(l.value(6));
            const double mc = SourceNumber(l.value(7));
            (md > .001 ? line.debit : line.credit) = md > .001 ? md - mc : mc - md;
            voucher.lines << line;
        }
        book.vouchers << voucher;
    }
    // The departments, persons, vendors and customers whose codes differ in length take codes
    // of one length, every line and opening following its item; goods keep theirs.
    for (CQoBookItemClass& itemClass : book.itemClasses) {
        if (itemClass.group >= 4)
            continue;
        const QHash<QString, QString> renumbered = zdCodesOfOneLength(itemClass.codes);
        if (renumbered.isEmpty())
            continue;
        for (QString& code : itemClass.codes)
            code = renumbered.value(code);
        for (CQoBookOpening& opening : book.openings)
            zdRenumberedItems(opening.items, itemClass.group, renumbered);
        for (CQoBookVoucher& voucher : book.vouchers) {
            for (CQoBookLine& line : voucher.lines)
                zdRenumberedItems(line.items, itemClass.group, renumbered);
        }
    }
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
