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
#include "ledger/CCwBill.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

// The parent id of a branch directly under the root.
const QString kGjpRootParent = QStringLiteral("root");

// The operator name an employee is written with: the package's built-in "root" is the
// administrator.
QString gjpOperatorName(const QString& employee)
{
    return employee == kGjpRootParent ? QStringLiteral("管理员") : employee;
}

} // namespace

void CCwChg::ProbeGuanjiapo()
{
    ForEachServerDatabase(*this, QStringLiteral("Ac_Table;Ac_Voucher_Bill"), [this](CQodbs& source, const QString& database) {
        QList<QVariantList> rows;
        int first = 0;
        int last = 0;
        ReadSourceRows(&source, QStringLiteral("Select Fyear From Ac_Period"), {}, rows);
        for (const QVariantList& row : std::as_const(rows)) {
            const int year = row.value(0).toString().trimmed().left(4).toInt();
            if (year < 1900 || year > 9999)
                continue;
            first = first == 0 ? year : qMin(first, year);
            last = qMax(last, year);
        }
        if (first == 0)
            return;
        ReadSourceRows(&source, QStringLiteral("Select rtrim(TypeId),rtrim(FullName),rtrim(parid) From sType Order By TypeId"), {},
                       rows);
        // Each branch is a set of its own.
        for (const QVariantList& row : std::as_const(rows)) {
            const QString branch = row.value(0).toString().trimmed();
            if (branch.isEmpty() || branch == kGjpRootParent)
                continue;
            CCwGrp set;
            set.SourceIndex = QoPackageGuanjiapo;
            set.SourceName = QStringLiteral("管家婆");
            set.SetCode = database;
            set.UnitCode = branch;
            set.Qualifier = row.value(2).toString().trimmed();
            set.UnitName = row.value(1).toString().trimmed();
            if (set.UnitName.isEmpty())
                set.UnitName = database + u'_' + branch;
            for (const int year : SourceYearRange(first, last, first)) {
                set.Years << year;
                set.Files << database;
            }
            set.MergeIntoList(FoundSets);
        }
    });
}

bool CCwChg::ConvertGuanjiapo(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("Select rtrim(TypeId),rtrim(parid) From sType"), {}, rows, &passedOver);
    const QString branch = UnitCode;
    bool known = false;
    QStringList topBranches;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString id = row.value(0).toString().trimmed();
        known = known || id == branch;
        if (row.value(1).toString().trimmed() == kGjpRootParent)
            topBranches << id;
    }
    if (!known || branch.isEmpty()) {
        target->SetErrorText(QStringLiteral("数据库“%1”中没有分支机构“%2”！").arg(SetCode, branch));
        return false;
    }

    if (!WriteConvertedUnitName(target, UnitName, SetCode))
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);

    QStringList names;
    ReadSourceRows(source, QStringLiteral("Select rtrim(FullName) From employee"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        names << gjpOperatorName(row.value(0).toString().trimmed());
    names.removeAll(QString());
    if (names.isEmpty())
        names << QStringLiteral("管理员");
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);

    // Voucher groups: their word is the class letters of their vouchers.
    QHash<int, QString> groups;
    QStringList words;
    ReadSourceRows(source, QStringLiteral("Select distinct vgid,rtrim(fullName) From Ac_Voucher_Group"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString word = row.value(1).toString().trimmed();
        groups.insert(int(SourceNumber(row.value(0))), word.toUpper());
        words << word;
    }
    if (!WriteVoucherClasses(target, words, words))
        NoteFailedStatement(target, QStringLiteral("凭证类别"), passedOver);

    // The chart: the accounts of the branches under the root, which every branch shares, and
    // the branch's own. Balances and lines name accounts by their id.
    QHash<QString, QString> codeOfId;
    QSet<QString> written;
    ReadSourceRows(source,
                   QStringLiteral("Select FDC,rtrim(TypeId),rtrim(usercode),rtrim(FullName),rtrim(StypeId) From Ac_Account "
                                  "Where usercode<>'' Order By usercode"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString owner = row.value(4).toString().trimmed();
        if (owner != branch && !topBranches.contains(owner))
            continue;
        const QString code = row.value(2).toString().trimmed();
        codeOfId.insert(row.value(1).toString().trimmed(), code);
        if (code.isEmpty() || written.contains(code))
            continue;
        CQoPrj account;
        account.SetCode(code);
        account.SetName(row.value(3).toString().trimmed());
        account.SetInt(CQoPrj::ColDirection, SourceNumber(row.value(0)) < 0 ? -1 : 1);
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1) {
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
            continue;
        }
        written.insert(code);
    }
    CQoPrj().RebuildParentCodes(target, QoAccountLedger);
    FindStandardAccounts(target, false);

    // Opening balances: the period of the month the account set was made in.
    ReadSourceRows(source, QStringLiteral("Select CreateDateTime From Ac_Table"), {}, rows, &passedOver);
    const int openingPeriod = rows.isEmpty() ? 0 : SourceDateDigits(rows.first().value(0)).mid(4, 2).toInt();
    if (openingPeriod < 1 || openingPeriod > 12) {
        passedOver << QStringLiteral("账套的建立日期不明，年初余额未转换");
    } else {
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(ATypeId),FBeginBalance From Ac_Balance Where FYear=? And StypeId=? And "
                                      "FPeriod=?"),
                       {year, branch, openingPeriod}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const double amount = SourceNumber(row.value(1));
            if (std::fabs(amount) <= .001)
                continue;
            const QString code = codeOfId.value(row.value(0).toString().trimmed());
            if (code.isEmpty() || !written.contains(code)) {
                passedOver << QStringLiteral("年初余额：科目（内码%1）不存在，未转换").arg(row.value(0).toString().trimmed());
                continue;
            }
            if (InsertOpeningRow(target, 1, year, code, 1, {}, amount, 0, 0) < 0)
                NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(code), passedOver);
        }
    }

    // Vouchers of the branch dated in the year; the source keeps every year together.
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select BillNumberId,BillDate,FlowNo,AttachFileCount,rtrim(ETypeId),rtrim(AuditId),vgid "
                                  "From Ac_Voucher Where stypeId=? Order By BillDate,BillNumberId"),
                   {branch}, headers, &passedOver);
    struct GjpVoucher {
        QVariant id;
        QString date;
        QString letters;
        qint64 number = 0;
        int attachments = 0;
        QString maker;
        QString reviewer;
    };
    QList<GjpVoucher> vouchers;
    CCwChgVoucherNumbers numbers;
    for (const QVariantList& h : std::as_const(headers)) {
        GjpVoucher v;
        v.id = h.value(0);
        v.date = SourceDateDigits(h.value(1));
        v.number = qint64(SourceNumber(h.value(2)));
        v.attachments = int(SourceNumber(h.value(3)));
        v.maker = h.value(4).toString().trimmed();
        v.reviewer = h.value(5).toString().trimmed();
        const int group = int(SourceNumber(h.value(6)));
        const QString shown = QString::number(v.number);
        if (!groups.contains(group)) {
            passedOver << QStringLiteral("凭证 %1 %2：凭证类别%3不存在，未转换").arg(v.date.left(6), shown).arg(group);
            continue;
        }
        v.letters = groups.value(group);
        if (!IsVoucherDateInYear(v.date, year, v.date.left(6), v.letters + shown, passedOver))
            continue;
        numbers.Claim(v.date.left(6), v.letters, v.number);
        vouchers << v;
    }
    QHash<QString, QString> employees;
    auto operatorOf = [&](const QString& id) {
        if (id.isEmpty())
            return QString();
        if (!employees.contains(id)) {
            QList<QVariantList> found;
            ReadSourceRows(source, QStringLiteral("Select rtrim(FullName) From employee Where typeId=?"), {id}, found,
                           &passedOver);
            employees.insert(id, found.isEmpty() ? QString() : gjpOperatorName(found.first().value(0).toString().trimmed()));
        }
        return operators.CodeOf(employees.value(id));
    };
    for (const GjpVoucher& v : std::as_const(vouchers)) {
        const QString month = v.date.left(6);
        const QString shown = v.letters + QString::number(v.number);
        QList<QVariantList> lineRows;
        // Every line as it stands: two equal lines of one voucher are two lines.
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(Summary),rtrim(ATypeId),FDebitTotal,FCreditTotal From Ac_Voucher_Bill "
                                      "Where BillNumberId=? And stypeId=?"),
                       {v.id, branch}, lineRows, &passedOver);
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = v.date;
        header.GetStr(CCwBill::ColMonth) = month;
        header.GetStr(CCwBill::ColMaker) = operatorOf(v.maker);
        header.GetStr(CCwBill::ColReviewer) = operatorOf(v.reviewer);
        header.SetInt(CCwBill::ColAttachments, v.attachments);
        QList<CQords> lines;
        QString missing;
        for (const QVariantList& l : std::as_const(lineRows)) {
            const QString code = codeOfId.value(l.value(1).toString().trimmed());
            if (code.isEmpty()) {
                missing = l.value(1).toString().trimmed();
                break;
            }
            CCwBill line(header);
            double amount = SourceNumber(l.value(2)) - SourceNumber(l.value(3));
            int direction = 1;
            if (amount < -.001) {
                direction = -1;
                amount = -amount;
            }
            line.GetStr(CCwBill::ColSummary) = l.value(0).toString().trimmed();
            line.GetStr(CCwBill::ColAccount) = code;
            line.SetInt(CCwBill::ColDirection, direction);
            line.GetDouble(CCwBill::ColAmount) = amount;
            if (header.GetStr(CCwBill::ColSummary).isEmpty())
                header.GetStr(CCwBill::ColSummary) = line.GetStr(CCwBill::ColSummary);
            lines << line;
        }
        if (!missing.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：科目（内码%3）不存在，未转换").arg(month, shown, missing);
            continue;
        }
        if (lines.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
            continue;
        }
        const QString sequence = numbers.Take(month, v.letters, v.number, passedOver);
        if (sequence.isEmpty())
            continue;
        header.SetVoucherNumber(v.letters, sequence);
        for (CQords& line : lines)
            line.GetStr(CCwBill::ColNumber) = header.GetStr(CCwBill::ColNumber);
        WriteConvertedVoucher(target, header, lines, false, passedOver);
    }
    return true;
}
