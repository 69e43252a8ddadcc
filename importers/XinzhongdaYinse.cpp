/*
 * Finds the databases of the 银色快车 package and converts one year of such a database into a
 * converted book, which is handed over for checking and writing only in the last call. Steps
 * common to both 新中大 packages go through the Xzd functions; the unit, chart and opening balances
 * are read here. The chart must be read before the openings, because the nature it records for
 * each account decides which detail table supplies that account's opening. Rows that cannot be
 * converted are reported in passedOver, and the run goes on.
 */
#include "importers/Xinzhongda.h"

#include "importers/SourceReaders.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"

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
    // A second connection is opened with the source's own connection data, so the year's database
    // stays open beside it. Errors are shown only while opening; a failed read afterwards goes to
    // passedOver.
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
    // The caller takes these by position: name, representative, head.
    values = {yinseText(rows.first().value(0)), yinseText(rows.first().value(1)), yinseText(rows.first().value(2))};
    return true;
}

} // namespace

void CCwChg::ProbeXinzhongdaYinse()
{
    // Both tables are needed by the conversion: "km" is the chart, "z_dwwl" holds the openings of
    // the unit current accounts.
    XzdProbeYearDatabases(*this, QStringLiteral("km;z_dwwl"));
}

bool CCwChg::ConvertXinzhongdaYinse(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    // The forms of a 银色快车 year: as 新中大's, with the five voucher types as classes.
    const QString database = XzdYearBookForms(source, book);

    // Unit: the code stands between a four-character prefix and the year.
    const QString unitCode = database.size() > 8 ? database.mid(4, database.size() - 8) : QString();
    // A name of 11 characters gives the 3 after the prefix as the unit code; one of 8 or fewer
    // gives none, and PUBDATA is not asked.
    QStringList unit;
    if (!unitCode.isEmpty() && yinseUnitFromPubdata(source, unitCode, unit, passedOver)) {
        book.unitName = unit.at(0);
        book.representative = unit.at(1);
        book.head = unit.at(2);
    } else {
        // Without an entry in PUBDATA the database's name minus its year serves. The qMax matters
        // because left() with a negative length would return the whole text.
        book.unitName = database.left(qMax(0, int(database.size()) - 4));
    }

    XzdReadOperators(source, book, passedOver);
    // The unit code expression must be the one used for openings and voucher lines below, or their
    // items would not match the class's codes.
    XzdReadAuxiliaryClasses(source, book, kYinseUnitCode, QStringLiteral(" where td1 <> 1"), passedOver);

    // The accounts' nature: 5 unit current accounts, 6 personal ones.
    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("Select 3-2*yefx,kmdm,kmmc,kmxz,bm From km Order By kmdm"), {}, rows,
                   &passedOver);
    // Account code to nature. It also serves to drop repeated codes: the first row of a code wins.
    QHash<QString, int> nature;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = yinseText(row.value(1));
        if (account.code.isEmpty() || nature.contains(account.code))
            continue;
        const int kind = int(SourceNumber(row.value(3)));
        nature.insert(account.code, kind);
        account.name = yinseText(row.value(2));
        if (account.name.isEmpty())
            account.name = QStringLiteral("未命名");
        // The query turns yefx 1 into 1 and yefx 2 into -1.
        account.direction = SourceNumber(row.value(0)) < 0 ? -1 : 1;
        // The groups come from the accounts' own marks.
        if (int(SourceNumber(row.value(4))) == 1)
            account.groups << 0;
        if (kind == 6)
            account.groups << 1;
        else if (kind == 5)
            account.groups << 2;
        book.chart << account;
    }

    // The departments' openings: a current account's opening without a department takes the
    // first department whose amount it carries.
    struct DepartmentOpening {
        QString department;
        QString account;
        double amount = 0;
    };
    // Copied out of rows, which the next query fills again; the amounts are signed by jhd, as
    // those passed to opening() are.
    QList<DepartmentOpening> departments;
    ReadSourceRows(source, QStringLiteral("Select dm,kmdm,ncye,3-2*jhd From bmhz"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        departments << DepartmentOpening {yinseText(row.value(0)), yinseText(row.value(1)),
                                          SourceNumber(row.value(3)) * SourceNumber(row.value(2))};
    // Adds one opening with a signed amount, debit positive; group -1 means no item. If the
    // department slot is still empty, it is filled from a department row of the same account
    // within 0.001: 500.00 matches 500.0004 but not 500.01.
    auto opening = [&](const QString& account, int group, const QString& item, double amount) {
        CQoBookOpening row;
        row.account = account;
        row.amount = amount;
        row.items = QStringList(kQoAuxGroups);
        if (group >= 0)
            row.items[group] = item;
        if (row.items.at(0).isEmpty()) {
            for (const DepartmentOpening& d : std::as_const(departments)) {
                if (d.account == account && amount > d.amount - 0.001 && amount < d.amount + 0.001) {
                    row.items[0] = d.department;
                    break;
                }
            }
        }
        book.openings << row;
    };

    // Opening balances of the leaf accounts of the summary table.
    ReadSourceRows(source, QStringLiteral("Select ncye,3-2*yefx,kmdm from hz"), {}, rows, &passedOver);
    // All codes are gathered first, since whether an account is a leaf is judged against the whole
    // list.
    QStringList summaryCodes;
    for (const QVariantList& row : std::as_const(rows))
        summaryCodes << yinseText(row.value(2));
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
        // A list of its own, as rows is still being walked.
        QList<QVariantList> detail;
        // The nature picks the source of the detail: 5 reads by unit, 6 by person, anything else
        // by department. In the first two the amount is j minus d, so j 300 and d 1000 give -700.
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
            // No department rows: the summary balance itself is the opening, signed by yefx, so
            // 200 with yefx 2 becomes -200.
            if (detail.isEmpty())
                opening(account, -1, QString(), SourceNumber(row.value(1)) * balance);
            for (const QVariantList& d : std::as_const(detail))
                opening(account, 0, yinseText(d.value(0)), SourceNumber(d.value(2)) * SourceNumber(d.value(1)));
        }
    }

    // The order is the meaning: pzlx 1 gives 现收 and 5 gives 转账. The same list names the book's
    // classes, so each voucher's letters match one of them.
    const QStringList types{QStringLiteral("现收"), QStringLiteral("现付"), QStringLiteral("银收"),
                            QStringLiteral("银付"), QStringLiteral("转账")};
    book.classLetters = types;
    book.classNames = types;
    QList<QStringList> used{{}, {}, {}, {}, {}};
    // The five columns stand for groups 0 to 4 by position, so the empty literals must stay: bmry
    // is the department, the third column the unit.
    XzdReadVouchers(source, book, QStringLiteral("bmry,'',%1,'',''").arg(kYinseUnitCode), true, types, used, passedOver);
    return CheckAndWriteConvertedBook(target, book, passedOver);
}
