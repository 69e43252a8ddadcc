#include "importers/AccessImporters.h"

#include "exchange/ImportChecks.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ConversionPackages.h"
#include "importers/ServerSourceSteps.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QHash>
#include <QSet>

#include <cmath>

void CCwChg::ProbeZhengdong()
{
    ForEachServerDatabase(*this, QStringLiteral("zd_account;zd_gl_accvouch"), [this](CQodbs& source, const QString& database) {
        QList<QVariantList> rows;
        if (ReadSourceRows(&source, QStringLiteral("Select min(years),max(years) From zd_gl_accvouch"), {}, rows) <= 0)
            return;
        const int first = int(SourceNumber(rows.first().value(0)));
        const int last = int(SourceNumber(rows.first().value(1)));
        if (first < 1900 || last > 9999 || first > last)
            return;
        CCwGrp set;
        set.SourceIndex = QoPackageZhengdong;
        set.SourceName = QStringLiteral("征东农合社");
        set.SetCode = database;
        // The database's own name stands in when the set lists no name for it.
        if (ReadSourceRows(&source, QStringLiteral("Select rtrim(accInfoName) From zd_account Where dataTable=?"), {database},
                           rows) > 0)
            set.UnitName = rows.first().value(0).toString().trimmed();
        if (set.UnitName.isEmpty())
            set.UnitName = database;
        for (const int year : SourceYearRange(first, last, first)) {
            set.Years << year;
            set.Files << database;
        }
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

// Gives the items of a group codes of one length, numbered in code order, and every place
// that keeps the group's item codes (the modules' item columns) follows. Codes here stand for
// a tree by their prefixes, so 1 and 10 cannot be moved one by one without 10 going along
// with 1: the codes change together, through a mark no code carries.
bool zdRenumberItems(CQodbs* target, int group)
{
    const QString items = CQoPrj().GetTableName(QoAccountSubjects + group);
    QStringList codes;
    if (target->QueryColumns(QStringLiteral("Select KNO From %1 Order By KNO").arg(items), &codes, 1) < 0)
        return false;
    int width = int(QString::number(codes.size()).size());
    for (const QString& code : std::as_const(codes))
        width = qMax(width, int(code.trimmed().size()));
    QStringList wanted;
    for (int n = 1; n <= codes.size(); ++n)
        wanted << ZeroPadInt(n, width);
    QList<QPair<QString, QString>> places{{items, QStringLiteral("KNO")}};
    QString roles;
    if (CQoApp* app = GetQoApp())
        app->CallModulesTableStep(12, QString(), QVariant(), QString(), roles, QString());
    for (const QString& line : roles.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 2 || (fields.size() > 2 && fields.at(2).trimmed().toUpper() == u"N"))
            continue;
        const QString table = fields.at(0).trimmed();
        const QString column = fields.at(1).trimmed() + QString::number(group);
        if (IsPlainSqlName(table) && IsPlainSqlName(column) && (target->TableOrColumnExists(table + u':' + column) & 1))
            places << qMakePair(table, column);
    }
    const QString mark = QStringLiteral("~#");
    for (int phase = 0; phase < 2; ++phase) {
        for (const auto& place : std::as_const(places)) {
            const QString sql = QStringLiteral("Update %1 Set %2=? Where %2=?").arg(place.first, place.second);
            if (target->RunCommandRows(sql, int(codes.size()), [&](int n, QVariantList& row) {
                    if (phase == 0)
                        row << mark + wanted.at(n) << codes.at(n);
                    else
                        row << wanted.at(n) << mark + wanted.at(n);
                }) != 1)
                return false;
        }
    }
    return true;
}

} // namespace

bool CCwChg::ConvertZhengdong(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    QList<QVariantList> rows;

    if (!WriteConvertedUnitName(target, UnitName, SetCode))
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);

    QStringList names;
    ReadSourceRows(source, QStringLiteral("Select rtrim(realName) From zd_user"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        names << row.value(0).toString().trimmed();
    names.removeAll(QString());
    if (names.isEmpty())
        names << QStringLiteral("管理员");
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);

    // Items: the first four kinds on the fixed groups, goods classes with their goods on group 4.
    int shortest[4] = {0, 0, 0, 0};
    int longest[4] = {0, 0, 0, 0};
    for (int p = 0; p < 5; ++p) {
        const ZdItemGroup& g = kZdItemGroups[p];
        const QString table = QString::fromLatin1(g.table);
        if (p == 4) {
            CQoPrj group;
            group.SetCode(ZeroPadInt(4, 2));
            group.SetName(QStringLiteral("商品"));
            group.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(group, target, QoAccountGroups) != 1)
                NoteFailedStatement(target, QStringLiteral("辅助项目组“商品”"), passedOver);
        }
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(%1),rtrim(%2) From %3 Order By %1")
                           .arg(QString::fromLatin1(g.code), QString::fromLatin1(g.name), table),
                       {}, rows, &passedOver);
        QSet<QString> written;
        for (const QVariantList& row : std::as_const(rows)) {
            const QString code = row.value(0).toString().trimmed();
            if (code.isEmpty() || written.contains(code))
                continue;
            CQoPrj item;
            item.SetCode(code);
            item.SetName(row.value(1).toString().trimmed().left(60));
            item.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(item, target, QoAccountSubjects + p) != 1) {
                NoteFailedStatement(target, QStringLiteral("辅助项目%1").arg(code), passedOver);
                continue;
            }
            written.insert(code);
            if (p < 4) {
                const int length = int(code.size());
                shortest[p] = shortest[p] == 0 ? length : qMin(shortest[p], length);
                longest[p] = qMax(longest[p], length);
                continue;
            }
            QList<QVariantList> goods;
            ReadSourceRows(source,
                           QStringLiteral("Select rtrim(itemCode),rtrim(itemName) From zd_item Where itemClasscode=? "
                                          "Order By itemCode"),
                           {row.value(0)}, goods, &passedOver);
            for (const QVariantList& good : std::as_const(goods)) {
                const QString goodCode = code + good.value(0).toString().trimmed();
                if (good.value(0).toString().trimmed().isEmpty() || written.contains(goodCode))
                    continue;
                CQoPrj child;
                child.SetCode(goodCode);
                child.SetName(good.value(1).toString().trimmed());
                child.GetStr(CQoPrj::ColParent) = code;
                child.SetInt(CQoPrj::ColDirection, 1);
                if (CQordsSql::Insert(child, target, QoAccountSubjects + 4) != 1) {
                    NoteFailedStatement(target, QStringLiteral("商品%1").arg(goodCode), passedOver);
                    continue;
                }
                written.insert(goodCode);
            }
        }
    }

    // Chart of accounts.
    QSet<QString> accounts;
    ReadSourceRows(source,
                   QStringLiteral("Select case when bd='0' then 1 else -1 end,rtrim(codeCode),rtrim(codeFullName),isDepartment,"
                                  "isPerson,isSuppliers,isCustomer,isitem From zd_code Order By codeCode"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = zdAccountCode(row.value(1));
        if (code.isEmpty())
            continue;
        if (accounts.contains(code)) {
            passedOver << QStringLiteral("科目%1重复，未转换").arg(code);
            continue;
        }
        CQoPrj account;
        account.SetCode(code);
        account.SetName(row.value(2).toString().trimmed());
        account.SetInt(CQoPrj::ColDirection, int(SourceNumber(row.value(0))) < 0 ? -1 : 1);
        for (int p = 0; p < 5; ++p) {
            if (row.value(3 + p).toString().trimmed() == u"1")
                account.SetAuxiliaryMode(p, 1);
        }
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1) {
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
            continue;
        }
        accounts.insert(code);
    }
    CQoPrj().RebuildParentCodes(target, QoAccountLedger);
    FindStandardAccounts(target, false);

    // Start balances of the leaf accounts, by auxiliary item where the source keeps them so.
    ReadSourceRows(source,
                   QStringLiteral("Select rtrim(codeCode),case when mbd=0 then 1 when mbd=1 then -1 end,mb From zd_gl_accsum "
                                  "Where period=1 And (mbd=0 Or mbd=1) And years=? And codeCode in (Select codeCode From "
                                  "zd_code Where isLeaf=1) Order By codeCode"),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = zdAccountCode(row.value(0));
        const double amount = SourceNumber(row.value(1)) * SourceNumber(row.value(2));
        if (!accounts.contains(code)) {
            if (IsOpeningWorthWriting(amount, 0, 0))
                passedOver << QStringLiteral("年初余额：科目%1不存在，未转换").arg(code);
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
            if (InsertOpeningRow(target, 1, year, code, 1, {}, amount, 0, 0) < 0)
                NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(code), passedOver);
            continue;
        }
        for (const QVariantList& total : std::as_const(totals)) {
            const double part = SourceNumber(total.value(1)) * SourceNumber(total.value(0));
            if (InsertOpeningRow(target, 1, year, code, 1, zdItems(total, 2), part, 0, 0) < 0)
                NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(code), passedOver);
        }
    }

    // Voucher types, when the vouchers name theirs.
    QHash<int, QString> signs;
    ReadSourceRows(source, QStringLiteral("Select Count(*) From zd_gl_accvouch Where signName<>''"), {}, rows, &passedOver);
    if (!rows.isEmpty() && SourceNumber(rows.first().value(0)) > 0) {
        ReadSourceRows(source, QStringLiteral("Select signCode,rtrim(signWord),rtrim(signName) From zd_signs"), {}, rows,
                       &passedOver);
        QStringList letters;
        QStringList words;
        for (const QVariantList& row : std::as_const(rows)) {
            const QString name = row.value(2).toString().trimmed();
            signs.insert(int(SourceNumber(row.value(0))), name.toUpper());
            letters << name;
            words << row.value(1).toString().trimmed();
        }
        if (!WriteVoucherClasses(target, letters, words))
            NoteFailedStatement(target, QStringLiteral("凭证类别"), passedOver);
    }

    // Vouchers of the year: every voucher's lines first, so that a number that must change
    // takes one no other voucher of its month and class claims.
    QList<QVariantList> keys;
    ReadSourceRows(source,
                   QStringLiteral("Select years,period,signCode,accvouchCode From zd_gl_accvouch Where years=? Group By "
                                  "years,period,signCode,accvouchCode Order By period,signCode,accvouchCode"),
                   {year}, keys, &passedOver);
    struct ZdVoucher {
        QString date;
        QString letters;
        qint64 number = 0;
        QList<QVariantList> lines;
    };
    QList<ZdVoucher> vouchers;
    CCwChgVoucherNumbers numbers;
    for (const QVariantList& key : std::as_const(keys)) {
        ZdVoucher v;
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(digestName),doc,billDate,rtrim(billName),rtrim(checkName),rtrim(bookName),"
                                      "md,mc,rtrim(codeCode),rtrim(departmentCode),rtrim(personCode),rtrim(customerCode),"
                                      "rtrim(vendorCode),rtrim(itemClassCode),rtrim(itemCode) From zd_gl_accvouch Where "
                                      "years=? And period=? And signCode=? And accvouchCode=?"),
                       {key.value(0), key.value(1), key.value(2), key.value(3)}, v.lines, &passedOver);
        if (v.lines.isEmpty())
            continue;
        v.date = SourceDateDigits(v.lines.first().value(2));
        v.letters = signs.value(int(SourceNumber(key.value(2))));
        v.number = qint64(SourceNumber(key.value(3)));
        const QString shown = v.letters + QString::number(v.number);
        if (!IsVoucherDateInYear(v.date, year, v.date.left(6), shown, passedOver))
            continue;
        numbers.Claim(v.date.left(6), v.letters, v.number);
        vouchers << v;
    }
    for (const ZdVoucher& v : std::as_const(vouchers)) {
        const QString month = v.date.left(6);
        const QString sequence = numbers.Take(month, v.letters, v.number, passedOver);
        if (sequence.isEmpty())
            continue;
        const QVariantList& first = v.lines.first();
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = v.date;
        header.GetStr(CCwBill::ColMonth) = month;
        header.SetVoucherNumber(v.letters, sequence);
        header.GetStr(CCwBill::ColMaker) = VoucherOperatorCode(target, operators, first.value(3).toString(), passedOver);
        header.GetStr(CCwBill::ColReviewer) = VoucherOperatorCode(target, operators, first.value(4).toString(), passedOver);
        header.GetStr(CCwBill::ColCashier) = VoucherOperatorCode(target, operators, first.value(5).toString(), passedOver);
        header.SetInt(CCwBill::ColAttachments, int(SourceNumber(first.value(1))));
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(v.lines)) {
            CCwBill line(header);
            const double md = SourceNumber(l.value(6));
            const int direction = md > .001 ? 1 : -1;
            line.GetStr(CCwBill::ColSummary) = l.value(0).toString().trimmed();
            line.GetStr(CCwBill::ColAccount) = zdAccountCode(l.value(8));
            const QStringList items = zdItems(l, 9);
            for (int p = 0; p < 5; ++p)
                line.GetStr(CCwBill::ColAux0 + p) = items.at(p);
            line.SetInt(CCwBill::ColDirection, direction);
            line.GetDouble(CCwBill::ColAmount) = direction * (md - SourceNumber(l.value(7)));
            if (header.GetStr(CCwBill::ColSummary).isEmpty())
                header.GetStr(CCwBill::ColSummary) = line.GetStr(CCwBill::ColSummary);
            lines << line;
        }
        WriteConvertedVoucher(target, header, lines, false, passedOver);
    }

    // Item codes of mixed length get codes of one length; goods keep theirs.
    for (int p = 0; p < 4; ++p) {
        if (shortest[p] != longest[p] &&
            !zdRenumberItems(target, p))
            NoteFailedStatement(target, QStringLiteral("辅助项目“%1”的编码").arg(QString::fromLatin1(kZdItemGroups[p].table)),
                                passedOver);
    }
    return true;
}
