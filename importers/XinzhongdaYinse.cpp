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
#include "ledger/CCwBill.h"

#include <QHash>

namespace {

// A unit's code in the books: region code followed by the unit's own, joined on the server.
const QString kYinseUnitCode = QStringLiteral("\a+(\bdqh\a+\bdwdm\a+)\b");

QString yinseText(const QVariant& v)
{
    return v.toString().trimmed();
}

// The unit's name, legal representative and person in charge from the common database
// "PUBDATA"; false when it cannot be read or does not know the unit.
bool yinseUnitFromPubdata(CQodbs* source, const QString& unitCode, QStringList& values, QStringList& passedOver)
{
    CQodbs pub;
    pub.SetEngine(QoSqlEngine::SqlServer);
    pub.SetShowErrors(true);
    if (!pub.Open(QStringLiteral("PUBDATA"), source->GetConnInfo())) {
        passedOver << QStringLiteral("不能打开PUBDATA：%1，单位名称取自数据库名").arg(pub.GetLastError());
        return false;
    }
    pub.SetShowErrors(false);
    QList<QVariantList> rows;
    ReadSourceRows(&pub, QStringLiteral("Select dwmc,frdb,zg From unit Where dwdm = ?"), {unitCode}, rows, &passedOver);
    pub.Close();
    if (rows.isEmpty())
        return false;
    values = {yinseText(rows.first().value(0)), yinseText(rows.first().value(1)), yinseText(rows.first().value(2))};
    return true;
}

} // namespace

void CCwChg::ProbeXinzhongdaYinse()
{
    XzdProbeYearDatabases(*this, QStringLiteral("km;z_dwwl"), QoPackageXinzhongdaYinse, QStringLiteral("新中大银色快车"));
}

bool CCwChg::ConvertXinzhongdaYinse(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    const QString database = source->GetDataFileName(true);

    // Unit: the code stands between a four-character prefix and the year.
    const QString unitCode = database.size() > 8 ? database.mid(4, database.size() - 8) : QString();
    QStringList unit;
    if (!unitCode.isEmpty() && yinseUnitFromPubdata(source, unitCode, unit, passedOver)) {
        unit[0] = unit[0].left(40);
        if (target->RunCommandRows(QStringLiteral("Update SysTab Set NA=?,T1=?,KJ=?"), 1,
                                   [&unit](int, QVariantList& row) { row << unit[0] << unit[1] << unit[2]; }) != 1)
            NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);
    } else if (!WriteConvertedUnitName(target, database.left(qMax(0, int(database.size()) - 4)), database)) {
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);
    }

    CCwChgOperators operators;
    XzdWriteOperators(source, target, operators, passedOver);
    XzdWriteAuxiliaryClasses(source, target, kYinseUnitCode, QStringLiteral(" where td1 <> 1"), passedOver);

    // The accounts' nature: 5 unit current accounts, 6 personal ones.
    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("Select 3-2*yefx,kmdm,kmmc,kmxz,bm From km Order By kmdm"), {}, rows,
                   &passedOver);
    const QList<QVariantList> chart = rows;
    QHash<QString, int> nature;
    for (const QVariantList& row : chart)
        nature.insert(yinseText(row.value(1)), int(SourceNumber(row.value(3))));

    // Opening balances of the leaf accounts of the summary table.
    ReadSourceRows(source, QStringLiteral("Select ncye,3-2*yefx,kmdm from hz"), {}, rows, &passedOver);
    QStringList summaryCodes;
    for (const QVariantList& row : std::as_const(rows))
        summaryCodes << yinseText(row.value(2));
    auto opening = [&](const QString& account, int group, const QString& item, double amount) {
        QStringList items(kQoAuxGroups);
        if (group >= 0)
            items[group] = FindConvertedItem(target, group, item);
        if (InsertOpeningRow(target, 1, year, account, 1, items, amount, 0, 0) < 0)
            NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(account), passedOver);
    };
    for (const QVariantList& row : std::as_const(rows)) {
        const QString account = yinseText(row.value(2));
        const double balance = SourceNumber(row.value(0));
        if (balance == 0 || !IsLeafCode(account, summaryCodes))
            continue;
        const auto found = nature.constFind(account);
        if (found == nature.cend()) {
            passedOver << QStringLiteral("年初余额：科目%1不在科目表中，未转换").arg(account);
            continue;
        }
        QList<QVariantList> detail;
        if (found.value() == 5) {
            ReadSourceRows(source,
                           QStringLiteral("Select kmdm,j,d,wbje,sl,%1 From z_dwwl Where mon = 0 And kmdm = ?").arg(kYinseUnitCode),
                           {account}, detail, &passedOver);
            for (const QVariantList& d : std::as_const(detail))
                opening(account, 2, yinseText(d.value(5)), SourceNumber(d.value(1)) - SourceNumber(d.value(2)));
        } else if (found.value() == 6) {
            ReadSourceRows(source, QStringLiteral("Select kmdm,j,d,wbje,sl,xm From z_grwl Where mon = 0 And kmdm = ?"),
                           {account}, detail, &passedOver);
            for (const QVariantList& d : std::as_const(detail))
                opening(account, 1, yinseText(d.value(5)), SourceNumber(d.value(1)) - SourceNumber(d.value(2)));
        } else {
            ReadSourceRows(source, QStringLiteral("Select dm,ncye,3-2*jhd From bmhz where kmdm = ?"), {account}, detail,
                           &passedOver);
            if (detail.isEmpty())
                opening(account, -1, QString(), SourceNumber(row.value(1)) * balance);
            for (const QVariantList& d : std::as_const(detail))
                opening(account, 0, yinseText(d.value(0)), SourceNumber(d.value(2)) * SourceNumber(d.value(1)));
        }
    }
    // A current account's opening row without a department takes the department whose amount
    // it carries.
    ReadSourceRows(source, QStringLiteral("Select dm,kmdm,ncye,3-2*jhd From bmhz"), {}, rows, &passedOver);
    const QString book = CCwBill::GetBookTableName(false, 1, 0);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString department = FindConvertedItem(target, 0, yinseText(row.value(0)));
        const QString account = yinseText(row.value(1));
        const double amount = SourceNumber(row.value(3)) * SourceNumber(row.value(2));
        if (target->RunCommandRows(QStringLiteral("Update %1 Set K0=? Where KNO=? And ye=0 And (K0='' Or K0 Is Null) "
                                                  "And MY>?-0.001 And MY<?+0.001")
                                       .arg(book),
                                   1, [&](int, QVariantList& values) {
                                       values << department << account << amount << amount;
                                   }) != 1)
            NoteFailedStatement(target, QStringLiteral("科目%1的部门").arg(account), passedOver);
    }

    const QStringList types{QStringLiteral("现收"), QStringLiteral("现付"), QStringLiteral("银收"),
                            QStringLiteral("银付"), QStringLiteral("转账")};
    if (!WriteVoucherClasses(target, types, types))
        NoteFailedStatement(target, QStringLiteral("凭证类别"), passedOver);

    QList<QStringList> used{{}, {}, {}, {}, {}};
    XzdWriteVouchers(source, target, year, QStringLiteral("bmry,'',%1,'',''").arg(kYinseUnitCode), true, types, operators, used,
                     passedOver);

    // The chart last; its auxiliary groups come from the accounts' own marks.
    QStringList written;
    for (const QVariantList& row : chart) {
        const QString code = yinseText(row.value(1));
        if (code.isEmpty() || written.contains(code))
            continue;
        written << code;
        CQoPrj account;
        account.SetCode(code);
        const QString name = yinseText(row.value(2));
        account.SetName(name.isEmpty() ? QStringLiteral("未命名") : name);
        account.SetInt(CQoPrj::ColDirection, SourceNumber(row.value(0)) < 0 ? -1 : 1);
        const int kind = int(SourceNumber(row.value(3)));
        if (kind == 5)
            account.SetAuxiliaryMode(2, 1);
        else if (kind == 6)
            account.SetAuxiliaryMode(1, 1);
        if (int(SourceNumber(row.value(4))) == 1)
            account.SetAuxiliaryMode(0, 1);
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1)
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
    }
    CQoPrj().RebuildParentCodes(target, QoAccountLedger);
    FindStandardAccounts(target, false);
    return true;
}
