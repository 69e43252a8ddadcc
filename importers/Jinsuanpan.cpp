#include "importers/AccessImporters.h"

#include "exchange/ImportChecks.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ConversionPackages.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "shell/Opr.h"

#include <QFileInfo>

void CCwChg::ProbeJinsuanpan(const QString& folder)
{
    WalkFolder(folder, [this](const QString& path) {
        CQodbs src;
        if (!OpenAccessSource(src, path, Connection))
            return;
        if (src.TableOrColumnExists(QStringLiteral("Business;Voucher")) != 3 ||
            src.TableOrColumnExists(QStringLiteral("Business:strStartDate;Voucher:intYear")) != 3)
            return;
        CCwGrp set;
        set.SourceIndex = QoPackageJinsuanpan;
        set.SourceName = QStringLiteral("金算盘");
        set.UnitName = src.GetText(QStringLiteral("max(strUserName) From Business")).trimmed();
        if (set.UnitName.isEmpty())
            set.UnitName = QFileInfo(path).completeBaseName();
        const int start = src.GetText(QStringLiteral("max(Left(strStartDate,4)) From Business")).trimmed().toInt();
        if (start < 1900 || start > 9999)
            return;
        QList<QVariantList> rows;
        ReadSourceRows(&src,
                       QStringLiteral("Select CStr(intYear) From Voucher Where intYear is not null Group By intYear "
                                      "Order By intYear"),
                       {}, rows);
        QList<int> years;
        for (const QVariantList& row : std::as_const(rows)) {
            const int year = row.value(0).toString().trimmed().toInt();
            // A year the set-up cannot reach is a stray value of a damaged row, not a year.
            if (CheckSourceYear(year, start) && !years.contains(year))
                years << year;
        }
        if (!years.contains(start))
            years.prepend(start);
        for (int year : std::as_const(years)) {
            set.Years << year;
            set.Files << path;
        }
        src.Close();
        set.MergeIntoList(FoundSets);
    });
}

namespace {

struct JspGroup {
    const char* table;
    const char* infix;
    const char* key;  // the item key column of the balances and lines
    int position;
};

const JspGroup kJspGroups[5] = {
    {"Department", "Department", "lngDepartmentID", 0},
    {"Employee", "Employee", "lngEmployeeID", 1},
    {"Customer", "Customer", "lngCustomerID", 3},
    {"Class1", "Class", "lngClassID1", 4},
    {"Class2", "Class", "lngClassID2", 5},
};

QString jspText(const QVariant& v)
{
    return v.toString().trimmed();
}

// A key of the source as the text the lists keep it by ("" for none).
QString jspKey(const QVariant& v)
{
    if (v.isNull())
        return QString();
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : v.toString().trimmed();
}

QString jspCode(const QVariant& v)
{
    QString code = jspText(v);
    code.remove(u'-');
    return code;
}

// The item columns of a balance or a line from its five keys.
QStringList jspItems(const QHash<QString, QString> (&items)[5], const QVariantList& row)
{
    QStringList out(kQoAuxGroups);
    for (int n = 0; n < 5; ++n)
        out[kJspGroups[n].position] = items[n].value(jspKey(row.value(n)));
    return out;
}

QString jspItemKeyColumns()
{
    QString columns;
    for (const JspGroup& g : kJspGroups)
        columns += QString::fromLatin1(g.key) + u',';
    return columns;
}

} // namespace

bool CCwChg::ConvertJinsuanpan(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    QList<QVariantList> rows;

    // The data file's identity from the company record.
    ReadSourceRows(source, QStringLiteral("Select max(strUserName),max(strLayer),max(strManager) From Business"), {},
                   rows, &passedOver);
    if (!rows.isEmpty()) {
        const QVariantList company = rows.first();
        if (target->RunCommandRows(QStringLiteral("Update SysTab Set NA=?,T1=?,KJ=?"), 1, [&company](int, QVariantList& row) {
                row << jspText(company.value(0)) << jspText(company.value(1)) << jspText(company.value(2));
            }) != 1)
            NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);
    }

    // Operators, found again by the source's keys.
    ReadSourceRows(source, QStringLiteral("Select lngOperatorID,strOperatorName From Operator"), {}, rows, &passedOver);
    QStringList names;
    for (const QVariantList& row : std::as_const(rows))
        names << jspText(row.value(1));
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);
    QHash<QString, QString> operatorOf;
    for (const QVariantList& row : std::as_const(rows))
        operatorOf.insert(jspKey(row.value(0)), operators.CodeOf(jspText(row.value(1))));

    // Currencies other than RMB.
    ReadSourceRows(source,
                   QStringLiteral("Select strCurrencyCode,strCurrencyName,lngCurrencyID From Currencys Where "
                                  "strCurrencyCode<>'RMB'"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = jspCode(row.value(0));
        if (code.isEmpty())
            continue;
        CWbt currency;
        currency.GetStr(CWbt::ColCode) = code;
        currency.GetStr(CWbt::ColName) = jspText(row.value(1));
        // The unit of value must not be empty; the source has none, the name serves.
        currency.GetStr(CWbt::ColUnit) = currency.GetStr(CWbt::ColName).isEmpty() ? code : currency.GetStr(CWbt::ColName);
        if (CQordsSql::Insert(currency, target, 0) != 1)
            NoteFailedStatement(target, QStringLiteral("币种%1").arg(code), passedOver);
    }

    // Auxiliary items; the two classes get group rows of their own.
    QHash<QString, QString> itemOf[5];
    CQoPrj table;
    for (int n = 0; n < 5; ++n) {
        const JspGroup& group = kJspGroups[n];
        const QString infix = QString::fromLatin1(group.infix);
        ReadSourceRows(source,
                       QStringLiteral("Select str%1Code,str%1Name,lng%1ID From %2").arg(infix, QString::fromLatin1(group.table)),
                       {}, rows, &passedOver);
        if (rows.isEmpty())
            continue;
        const int type = QoAccountSubjects + group.position;
        for (const QVariantList& row : std::as_const(rows)) {
            const QString code = jspCode(row.value(0));
            if (code.isEmpty())
                continue;
            CQoPrj item;
            item.SetCode(code);
            const QString name = jspText(row.value(1));
            item.SetName(name.isEmpty() ? QStringLiteral("未命名") : name);
            item.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(item, target, type) != 1) {
                NoteFailedStatement(target, QStringLiteral("辅助项目%1").arg(code), passedOver);
                continue;
            }
            itemOf[n].insert(jspKey(row.value(2)), code);
        }
        table.RebuildParentCodes(target, type);
        if (group.position >= 4) {
            CQoPrj row;
            row.SetCode(ZeroPadInt(group.position, 2));
            row.SetName(CQoPrj().GetCaption(type));
            row.SetInt(CQoPrj::ColDirection, 1);
            row.SetAttribute(1, 9);
            if (CQordsSql::Insert(row, target, QoAccountGroups) != 1)
                NoteFailedStatement(target, QStringLiteral("辅助项目组%1").arg(row.GetCode()), passedOver);
        }
    }
    table.RebuildParentCodes(target, QoAccountGroups);

    // Chart of accounts: direction 1 is debit, any other credit; a quantity flag of any
    // non-zero value (true is -1 there) means quantities are kept.
    QString accountsSql = QStringLiteral("Select ");
    for (const JspGroup& g : kJspGroups)
        accountsSql += QStringLiteral("blnIs%1,").arg(QString::fromLatin1(g.table));
    accountsSql += QStringLiteral("strAccountCode,strAccountName,lngAccountID,intDirection,blnIsQuantity,strQuantityUnit "
                                  "From Account");
    ReadSourceRows(source, accountsSql, {}, rows, &passedOver);
    QHash<QString, QString> accountOf;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = jspCode(row.value(5));
        if (code.isEmpty())
            continue;
        CQoPrj account;
        for (int n = 0; n < 5; ++n)
            account.SetAuxiliaryMode(kJspGroups[n].position, SourceNumber(row.value(n)) != 0 ? 1 : 0);
        account.SetCode(code);
        const QString name = jspText(row.value(6));
        account.SetName(name.isEmpty() ? QStringLiteral("未命名") : name);
        account.SetInt(CQoPrj::ColDirection, SourceNumber(row.value(8)) == 1 ? 1 : -1);
        account.SetAttribute(6, SourceNumber(row.value(9)) != 0 ? 1 : 0);
        account.GetStr(CQoPrj::ColQuantityUnit) = jspText(row.value(10));
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1) {
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
            continue;
        }
        accountOf.insert(jspKey(row.value(7)), code);
    }
    table.RebuildParentCodes(target, QoAccountLedger);
    FindStandardAccounts(target, false);

    // Every daily row before the year is an opening row of its own.
    ReadSourceRows(source,
                   QStringLiteral("Select ") + jspItemKeyColumns() +
                       QStringLiteral("lngAccountID,dblPostedDebit,dblPostedCredit,dblQuantityUnVoucherDebit,"
                                      "dblQuantityPostedCredit,dblCurrencyPostedDebit,dblCurrencyPostedCredit From "
                                      "AccountDaily Where Left(strDate,4)<?"),
                   {QString::number(year)}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = accountOf.value(jspKey(row.value(5)));
        const double amount = SourceNumber(row.value(6)) - SourceNumber(row.value(7));
        const double quantity = SourceNumber(row.value(8)) - SourceNumber(row.value(9));
        const double foreign = SourceNumber(row.value(10)) - SourceNumber(row.value(11));
        if (code.isEmpty()) {
            if (IsOpeningWorthWriting(amount, quantity, foreign))
                passedOver << QStringLiteral("年初余额：科目（%1）不存在，未转换").arg(jspKey(row.value(5)));
            continue;
        }
        if (InsertOpeningRow(target, 1, year, code, 1, jspItems(itemOf, row), amount, quantity, foreign) < 0)
            NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(code), passedOver);
    }

    // Voucher classes.
    ReadSourceRows(source, QStringLiteral("Select strVoucherTypeCode,strVoucherTypeName,lngVoucherTypeID From VoucherType"),
                   {}, rows, &passedOver);
    QStringList letters;
    QStringList classTexts;
    QHash<QString, QString> lettersOf;
    for (const QVariantList& row : std::as_const(rows)) {
        letters << jspText(row.value(0)).toUpper();
        classTexts << jspText(row.value(1));
        lettersOf.insert(jspKey(row.value(2)), jspText(row.value(0)).toUpper());
    }
    if (!WriteVoucherClasses(target, letters, classTexts))
        NoteFailedStatement(target, QStringLiteral("凭证类别"), passedOver);

    // Vouchers: the period is the date's, the lines are written as they are.
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select lngVoucherID,lngVoucherTypeID,intVoucherNO,intYear,bytPeriod,strDate,"
                                  "intNumber,lngOperatorID,lngCheckerID From Voucher Where intYear=?"),
                   {year}, headers, &passedOver);
    auto dateOf = [](const QVariant& v) {
        QString date = v.toString().trimmed();
        date.remove(u'-');
        return date.left(8);
    };
    CCwChgVoucherNumbers numbers;
    for (const QVariantList& h : std::as_const(headers))
        numbers.Claim(dateOf(h.value(5)).left(6), lettersOf.value(jspKey(h.value(1))), h.value(2).toLongLong());
    const QString linesSql = QStringLiteral("Select ") + jspItemKeyColumns() +
                             QStringLiteral("lngAccountID,strRemark,intDirection,dblAmount,dblQuantity,"
                                            "dblCurrencyAmount From VoucherDetail Where lngVoucherID=? Order By lngRowID");
    for (const QVariantList& h : std::as_const(headers)) {
        const QString date = dateOf(h.value(5));
        const QString month = date.left(6);
        const QString sign = lettersOf.value(jspKey(h.value(1)));
        const qint64 sourceNumber = h.value(2).toLongLong();
        const QString shown = sign + QString::number(sourceNumber);
        if (!IsVoucherDateInYear(date, year, month, shown, passedOver))
            continue;
        ReadSourceRows(source, linesSql, {h.value(0)}, rows, &passedOver);
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = date;
        header.GetStr(CCwBill::ColMonth) = month;
        const QString maker = operatorOf.value(jspKey(h.value(7)));
        const QString reviewer = operatorOf.value(jspKey(h.value(8)));
        header.GetStr(CCwBill::ColMaker) = maker.isEmpty() ? kOprAdministrator : maker;
        header.GetStr(CCwBill::ColReviewer) = reviewer.isEmpty() ? kOprAdministrator : reviewer;
        header.SetInt(CCwBill::ColAttachments, h.value(6).toInt());
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(rows)) {
            const QString account = accountOf.value(jspKey(l.value(5)));
            if (account.isEmpty()) {
                passedOver << QStringLiteral("凭证 %1 %2：科目（%3）不存在，该分录未转换").arg(month, shown, jspKey(l.value(5)));
                continue;
            }
            CCwBill line(header);
            line.SetAccountCodes(QString());
            line.GetStr(CCwBill::ColAccount) = account;
            const QStringList items = jspItems(itemOf, l);
            for (int g = 0; g < kQoAuxGroups; ++g)
                line.GetStr(CCwBill::ColAux0 + g) = items.at(g);
            line.GetStr(CCwBill::ColSummary) = jspText(l.value(6));
            line.SetInt(CCwBill::ColDirection, SourceNumber(l.value(7)) == 1 ? 1 : -1);
            line.GetDouble(CCwBill::ColAmount) = SourceNumber(l.value(8));
            line.GetDouble(CCwBill::ColQuantity) = SourceNumber(l.value(9));
            line.GetDouble(CCwBill::ColForeign) = SourceNumber(l.value(10));
            header.GetStr(CCwBill::ColSummary) = line.GetStr(CCwBill::ColSummary);
            lines << line;
        }
        if (lines.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
            continue;
        }
        const QString sequence = numbers.Take(month, sign, sourceNumber, passedOver);
        if (sequence.isEmpty())
            continue;
        header.SetVoucherNumber(sign, sequence);
        for (CQords& line : lines)
            line.GetStr(CCwBill::ColNumber) = header.GetStr(CCwBill::ColNumber);
        WriteConvertedVoucher(target, header, lines, false, passedOver);
    }
    return true;
}
