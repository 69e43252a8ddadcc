#include "importers/AccessImporters.h"

#include "exchange/ImportChecks.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ConversionPackages.h"
#include "importers/ServerSourceSteps.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "shell/Opr.h"

#include <QHash>
#include <QSet>

#include <array>
#include <cmath>

namespace {

QString tplusText(const QVariant& v)
{
    return v.toString().trimmed();
}

qint64 tplusId(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return qint64(std::llround(SourceNumber(v)));
}

// The account codes of the source have a point between the levels; this system's have none.
QString tplusCode(const QVariant& v)
{
    return tplusText(v).remove(u'.');
}

// A whole number the source gives for a query, 0 when it gives none.
int tplusInt(CQodbs* source, const QString& sql, const QVariantList& bound = {})
{
    QList<QVariantList> rows;
    if (ReadSourceRows(source, sql, bound, rows) <= 0)
        return 0;
    return int(tplusId(rows.first().value(0)));
}

QString tplusInformation(CQodbs* source, const char* name)
{
    QList<QVariantList> rows;
    if (ReadSourceRows(source, QStringLiteral("Select max(Value) From EAP_AccInformation Where Name=?"),
                       {QString::fromLatin1(name)}, rows) <= 0)
        return QString();
    return tplusText(rows.first().value(0));
}

// The six auxiliary classes of the source, by the group they fill.
const char* const kTplusClassTables[6] = {"AA_Department", "AA_Person",  "AA_Partner",
                                          "AA_Partner",    "AA_Project", "AA_Inventory"};
const char* const kTplusAuxColumns[6] = {"idauxAccDepartment", "idauxAccPerson",  "idauxAccSupplier",
                                         "idauxAccCustomer",   "idauxAccProject", "idauxAccInventory"};

// The six item columns of a book row, a missing item read as 0.
QString tplusAuxSelect()
{
    QString sql;
    for (const char* column : kTplusAuxColumns)
        sql += QStringLiteral("case when %1 is null then 0 else %1 end,").arg(QString::fromLatin1(column));
    return sql;
}

using TplusItems = std::array<QHash<qint64, QString>, 6>;

// The item codes of the six columns from the first of a row, K0 to K5.
QStringList tplusRowItems(const TplusItems& items, const QVariantList& row)
{
    QStringList codes(kQoAuxGroups);
    for (int j = 0; j < 6; ++j) {
        const qint64 id = tplusId(row.value(j));
        if (id > 0)
            codes[j] = items[j].value(id);
    }
    return codes;
}

QString tplusDate(const QVariant& v)
{
    QString date = v.toString();
    for (const QChar c : {u' ', u'\n', u'\t', u'\r'})
        date.remove(c);
    return date;
}

} // namespace

void CCwChg::ProbeChangjieTplus()
{
    ForEachServerDatabase(*this, QStringLiteral("EAP_AccInformation;AA_Account"), [this](CQodbs& source, const QString& database) {
        CQodbs* src = &source;
        CCwGrp set;
        set.SourceIndex = QoPackageChangjieTplus;
        set.SourceName = QStringLiteral("用友畅捷T+");
        set.UnitName = tplusInformation(src, "CompanyName");
        int first = tplusInt(src, QStringLiteral("Select min(accountingyear) From AA_Account"));
        int last = tplusInt(src, QStringLiteral("Select max(accountingyear) From AA_Account"));
        first = qMin(first, tplusInt(src, QStringLiteral("Select min(year) From CS_CashAccountDaily")));
        last = qMax(last, tplusInt(src, QStringLiteral("Select max(year) From CS_CashAccountDaily")));
        if (first < 1900 || first > 9999)
            first = StrToInt(tplusInformation(src, "EnableYear"));
        if (last < 1900 || last > 9999)
            last = first;
        // A first year that is no year lists none, rather than every year from 0 on.
        if (first >= 1900 && first <= 9999) {
            for (const int year : SourceYearRange(first, last, first)) {
                set.Files << database;
                set.Years << year;
            }
        }
        set.UnitName = UniqueSetName(FoundSets, set.UnitName);
        FoundSets.append(set);
    });
}

bool CCwChg::ConvertChangjieTplus(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    QList<QVariantList> rows;

    // 1: the unit's name.
    const int at = int(Years.indexOf(year));
    if (!WriteConvertedUnitName(target, UnitName, Files.value(at)))
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);

    // 2: the people named on the vouchers, makers first.
    QStringList names;
    for (const char* column : {"maker", "auditor", "reviser", "bookkeepername"}) {
        ReadSourceRows(source,
                       QStringLiteral("Select Distinct %1 From GL_DOC Where %1<>'' And %1 Is Not NULL")
                           .arg(QString::fromLatin1(column)),
                       {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const QString name = tplusText(row.value(0));
            if (!names.contains(name))
                names << name;
        }
    }
    if (names.isEmpty())
        names << QStringLiteral("管理员");
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);

    QHash<qint64, QString> unitOf;
    ReadSourceRows(source, QStringLiteral("Select Distinct id,Code From AA_Unit"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        unitOf.insert(tplusId(row.value(0)), tplusText(row.value(1)));

    ReadSourceRows(source, QStringLiteral("Select Distinct id,Name From AA_Currency Where isNative=0"), {}, rows,
                   &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        CWbt currency;
        currency.GetStr(CWbt::ColCode) = ZeroPadInt(int(tplusId(row.value(0))), 2);
        currency.GetStr(CWbt::ColName) = tplusText(row.value(1));
        currency.GetStr(CWbt::ColUnit) = QStringLiteral("元");
        if (CQordsSql::Insert(currency, target, 0) != 1)
            NoteFailedStatement(target, QStringLiteral("币种%1").arg(currency.GetStr(CWbt::ColCode)), passedOver);
    }

    // 3: the six classes and their items; an item is found again by its source id.
    TplusItems items;
    CQoPrj table;
    for (int n = 0; n < 6; ++n) {
        ReadSourceRows(source,
                       QStringLiteral("Select id,code,name From ") + QString::fromLatin1(kTplusClassTables[n]), {}, rows,
                       &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            CQoPrj item;
            item.SetCode(tplusText(row.value(1)));
            item.SetName(tplusText(row.value(2)));
            item.GetStr(CQoPrj::ColNote) = QString::number(tplusId(row.value(0)));
            item.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(item, target, QoAccountSubjects + n) != 1) {
                NoteFailedStatement(target, QStringLiteral("辅助项目%1“%2”").arg(item.GetCode(), item.GetName()),
                                    passedOver);
                continue;
            }
            items[n].insert(tplusId(row.value(0)), item.GetCode());
        }
        table.RebuildParentCodes(target, QoAccountSubjects + n);
        if (n >= 4 && !rows.isEmpty()) {
            CQoPrj group;
            group.SetCode(ZeroPadInt(n, 2));
            group.SetName(n == 4 ? QStringLiteral("项目") : QStringLiteral("存货"));
            group.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(group, target, QoAccountGroups) != 1)
                NoteFailedStatement(target, QStringLiteral("辅助核算类别%1").arg(group.GetCode()), passedOver);
        }
    }
    table.RebuildParentCodes(target, QoAccountGroups);

    // 4: the chart of the year.
    ReadSourceRows(source,
                   QStringLiteral("Select id,isquantity,idUnit,dcdirection,iddefaultcurrencyDTO,isauxaccdepartment,"
                                  "isauxaccperson,isauxaccsupplier,isauxacccustomer,isauxaccproject,isauxaccinventory,"
                                  "code,name From AA_Account Where accountingyear=?"),
                   {year}, rows, &passedOver);
    QSet<QString> accountCodes;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoPrj account;
        const QString code = tplusCode(row.value(11));
        account.SetCode(code);
        account.GetStr(CQoPrj::ColNote) = QString::number(tplusId(row.value(0)));
        account.SetName(tplusText(row.value(12)));
        if (tplusId(row.value(1)) != 0) {
            account.SetAttribute(6, 1);
            account.GetStr(CQoPrj::ColQuantityUnit) = unitOf.value(tplusId(row.value(2)));
        }
        account.SetInt(CQoPrj::ColDirection, tplusId(row.value(3)) == 653 ? -1 : 1);
        const qint64 currency = tplusId(row.value(4));
        if (currency > 0) {
            account.SetAttribute(7, 1);
            account.GetStr(CQoPrj::ColCurrency) = ZeroPadInt(int(currency), 2);
        }
        for (int j = 0; j < 6; ++j)
            account.SetAuxiliaryMode(j, tplusId(row.value(5 + j)) != 0 ? 1 : 0);
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1) {
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
            continue;
        }
        accountCodes.insert(code);
    }
    if (CQoPrj().RebuildParentCodes(target, QoAccountLedger) == 0)
        NoteFailedStatement(target, QStringLiteral("科目的上级代码"), passedOver);
    if (FindStandardAccounts(target, false) == 0)
        NoteFailedStatement(target, QStringLiteral("一级科目的类别"), passedOver);

    // 5, 6: the openings are the book rows without a line number. The source keeps no opening
    // foreign amounts where they can be read, so the openings carry none.
    const QString joined = QStringLiteral(" From GL_Journal, AA_Account Where rowno is %1 null"
                                          " And GL_Journal.year=AA_Account.accountingyear"
                                          " And GL_Journal.idaccount=AA_Account.ID And year=?");
    ReadSourceRows(source,
                   QStringLiteral("Select ") + tplusAuxSelect() +
                       QStringLiteral("periodBeginAmountDr,periodBeginAmountCr,periodBeginQuantityDr,"
                                      "periodBeginQuantityCr,AA_Account.code") +
                       joined.arg(QString()),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = tplusCode(row.value(10));
        const double amount = SourceNumber(row.value(6)) - SourceNumber(row.value(7));
        const double quantity = SourceNumber(row.value(8)) - SourceNumber(row.value(9));
        if (!accountCodes.contains(code)) {
            if (IsOpeningWorthWriting(amount, quantity, 0))
                passedOver << QStringLiteral("年初余额 科目%1 %2：科目不存在，未转换").arg(code).arg(amount, 0, 'f', 2);
            continue;
        }
        if (InsertOpeningRow(target, 1, year, code, 1, tplusRowItems(items, row), amount, quantity, 0) < 0)
            NoteFailedStatement(target, QStringLiteral("年初余额 科目%1").arg(code), passedOver);
    }

    // 7: the voucher types.
    ReadSourceRows(source, QStringLiteral("Select Distinct id,Code,Name From AA_DocType"), {}, rows, &passedOver);
    QHash<qint64, QString> letterOf;
    QStringList letters;
    QStringList typeNames;
    for (const QVariantList& row : std::as_const(rows)) {
        letterOf.insert(tplusId(row.value(0)), tplusText(row.value(1)).toUpper());
        letters << tplusText(row.value(1));
        typeNames << tplusText(row.value(2));
    }
    if (!WriteVoucherClasses(target, letters, typeNames))
        NoteFailedStatement(target, QStringLiteral("凭证类别"), passedOver);

    // 8: the vouchers, every header read before any is written so that a number that must
    // change takes one no other voucher of its month and type claims.
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select accountingperiod,attachedvouchernum,iddoctype,code,maker,auditor,"
                                  "CONVERT(varchar(100), madedate, 112) From GL_Doc Where accountingyear=?"
                                  " Order By accountingperiod,iddoctype,code"),
                   {year}, headers, &passedOver);
    CCwChgVoucherNumbers numbers;
    for (const QVariantList& h : std::as_const(headers)) {
        const auto letter = letterOf.constFind(tplusId(h.value(2)));
        if (letter != letterOf.cend())
            numbers.Claim(QString::number(year * 100 + int(tplusId(h.value(0)))), *letter, tplusId(h.value(3)));
    }
    const QString linesSql = QStringLiteral("Select ") + tplusAuxSelect() +
                             QStringLiteral("amountDr,amountCr,quantityDr,quantityCr,OrigAmountDr,OrigAmountCr,"
                                            "AA_Account.code,summary") +
                             joined.arg(QStringLiteral("not")) +
                             QStringLiteral(" And currentperiod=? And idDocType=? And docno=? Order By rowno");
    for (const QVariantList& h : std::as_const(headers)) {
        const int period = int(tplusId(h.value(0)));
        const QString month = QString::number(year * 100 + period);
        const QString docNumber = tplusText(h.value(3));
        const auto letter = letterOf.constFind(tplusId(h.value(2)));
        if (letter == letterOf.cend()) {
            passedOver << QStringLiteral("凭证 %1 %2：凭证类别%3不存在，未转换").arg(month, docNumber).arg(tplusId(h.value(2)));
            continue;
        }
        QList<QVariantList> lineRows;
        if (ReadSourceRows(source, linesSql, {year, period, tplusId(h.value(2)), h.value(3).toString()}, lineRows,
                           &passedOver) < 0)
            continue;
        const QString sequence = numbers.Take(month, *letter, tplusId(h.value(3)), passedOver);
        if (sequence.isEmpty())
            continue;
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = tplusDate(h.value(6));
        header.GetStr(CCwBill::ColMonth) = month;
        header.SetVoucherNumber(*letter, sequence);
        header.GetStr(CCwBill::ColMaker) = operators.CodeOf(tplusText(h.value(4)));
        header.GetStr(CCwBill::ColReviewer) = operators.CodeOf(tplusText(h.value(5)));
        header.SetInt(CCwBill::ColAttachments, int(tplusId(h.value(1))));
        QString summary;
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(lineRows)) {
            const QString code = tplusCode(l.value(12));
            if (!accountCodes.contains(code)) {
                passedOver << QStringLiteral("凭证 %1 %2%3：分录的科目%4不存在，未转换").arg(month, *letter, sequence, code);
                continue;
            }
            CCwBill line(header);
            line.GetStr(CCwBill::ColAccount) = code;
            const QStringList codes = tplusRowItems(items, l);
            for (int g = 0; g < kQoAuxGroups; ++g)
                line.GetStr(CCwBill::ColAux0 + g) = codes.at(g);
            line.GetStr(CCwBill::ColSummary) = tplusText(l.value(13));
            if (summary.isEmpty())
                summary = line.GetStr(CCwBill::ColSummary);
            const double debit = SourceNumber(l.value(6));
            const int direction = std::fabs(debit) < 0.001 ? -1 : 1;
            line.SetInt(CCwBill::ColDirection, direction);
            line.GetDouble(CCwBill::ColAmount) = direction > 0 ? debit : SourceNumber(l.value(7));
            line.GetDouble(CCwBill::ColQuantity) = direction * (SourceNumber(l.value(8)) - SourceNumber(l.value(9)));
            line.GetDouble(CCwBill::ColForeign) = direction * (SourceNumber(l.value(10)) - SourceNumber(l.value(11)));
            lines << line;
        }
        if (lines.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2%3：没有分录，未转换").arg(month, *letter, sequence);
            continue;
        }
        header.GetStr(CCwBill::ColSummary) = summary;
        WriteConvertedVoucher(target, header, lines, true, passedOver);
    }

    // 10: the bank and cash accounts of the cashier, by their ids.
    ReadSourceRows(source, QStringLiteral("Select bankNoType,id,name From AA_BankAccount"), {}, rows, &passedOver);
    QSet<QString> cashierCodes;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoPrj account;
        const QString code = QString::number(tplusId(row.value(1)));
        account.SetCode(code);
        account.SetName(tplusText(row.value(2)));
        account.SetInt(CQoPrj::ColDirection, 1);
        if (CQordsSql::Insert(account, target, QoAccountCashier) != 1) {
            NoteFailedStatement(target, QStringLiteral("出纳科目%1").arg(code), passedOver);
            continue;
        }
        cashierCodes.insert(code);
    }
    if (CQoPrj().RebuildParentCodes(target, QoAccountCashier) == 0)
        NoteFailedStatement(target, QStringLiteral("出纳科目的上级代码"), passedOver);

    // 11: each account's opening: its own, with the movement of the years before.
    ReadSourceRows(source,
                   QStringLiteral("Select a.id,b.amount From AA_BankAccount a "
                                  "Left Join CS_CashAccountPeriodBeginning_b b On a.id = b.idbankaccount"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const qint64 id = tplusId(row.value(0));
        const QString code = QString::number(id);
        double amount = SourceNumber(row.value(1));
        QList<QVariantList> earlier;
        ReadSourceRows(source,
                       QStringLiteral("Select sum(amountDr)-sum(amountCr) From CS_CashAccountDaily "
                                      "Where idbankaccount=? And year<? Group By idbankaccount"),
                       {id, year}, earlier, &passedOver);
        for (const QVariantList& e : std::as_const(earlier))
            amount += SourceNumber(e.value(0));
        if (std::fabs(amount) <= 0.001)
            continue;
        if (!cashierCodes.contains(code)) {
            passedOver << QStringLiteral("出纳年初余额 账户%1 %2：账户不存在，未转换").arg(code).arg(amount, 0, 'f', 2);
            continue;
        }
        if (InsertOpeningRow(target, 2, year, code, 1, QStringList(), amount, 0, 0) < 0)
            NoteFailedStatement(target, QStringLiteral("出纳年初余额 %1").arg(code), passedOver);
    }

    ReadSourceRows(source,
                   QStringLiteral("Select idbankaccount,summary,right(RTRIM(code),4),amountDr,amountCr,maker,"
                                  "CONVERT(varchar(100), voucherdate, 112) From CS_CashAccountDaily Where year=?"),
                   {year}, rows, &passedOver);
    int counter = 0;
    const QString operatorTable = COpr().GetTableName(0);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString date = tplusDate(row.value(6));
        const double debit = SourceNumber(row.value(3));
        const int direction = std::fabs(debit) < 0.001 ? -1 : 1;
        const double amount = direction > 0 ? debit : SourceNumber(row.value(4));
        if (std::fabs(amount) <= 0.001)
            continue;
        const QString code = QString::number(tplusId(row.value(0)));
        const QString shown = QStringLiteral("出纳日记账 %1 账户%2 %3").arg(date, code).arg(amount, 0, 'f', 2);
        if (!date.startsWith(QString::number(year))) {
            passedOver << shown + QStringLiteral("：日期不在%1年度，未转换").arg(year);
            continue;
        }
        if (!cashierCodes.contains(code)) {
            passedOver << shown + QStringLiteral("：账户不存在，未转换");
            continue;
        }
        // A maker who wrote no voucher becomes an operator of his own.
        const QString maker = tplusText(row.value(5));
        QString handler = operators.CodeOf(maker);
        if (handler.isEmpty() && !maker.isEmpty()) {
            handler = QString::number(101 + operators.codes.size());
            if (target->RunCommandRows(QStringLiteral("Insert Into %1 (OPNO,NA,PSD) Values (?,?,?)").arg(operatorTable), 1,
                                       [&](int, QVariantList& values) {
                                           values << handler << maker << kOprNoPasswordYet;
                                       }) == 1) {
                operators.names << maker;
                operators.codes << handler;
            } else {
                NoteFailedStatement(target, QStringLiteral("操作员“%1”").arg(maker), passedOver);
                handler.clear();
            }
        }
        CCwBill line;
        line.GetStr(CCwBill::ColDate) = date;
        line.GetStr(CCwBill::ColMonth) = date.left(6);
        line.GetStr(CCwBill::ColSummary) = tplusText(row.value(1));
        line.GetStr(CCwBill::ColAccount) = code;
        line.GetStr(CCwBill::ColNumber) = tplusText(row.value(2));
        SetRecordOperators(handler.isEmpty() ? kOprAdministrator : handler, line);
        line.SetInt(CCwBill::ColDirection, direction);
        line.GetDouble(CCwBill::ColAmount) = amount;
        line.SetInt(CCwBill::ColReconcile, 3);
        line.SetInt(CCwBill::ColLine, ++counter);
        line.SetInt(CCwBill::ColBalance, 1);
        line.SetInt(CCwBill::ColInternal, 0);
        if (CQordsSql::Insert(line, target, 2) != 1)
            NoteFailedStatement(target, shown, passedOver);
    }
    return true;
}
