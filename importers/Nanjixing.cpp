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

#include <QSet>

void CCwChg::ProbeNanjixing()
{
    ForEachServerDatabase(*this, QStringLiteral("UnitInfo;BaseAccountSubject"), [this](CQodbs& source, const QString& database) {
        QList<QVariantList> rows;
        if (ReadSourceRows(&source, QStringLiteral("Select min(TheFinancialYear),max(TheFinancialYear) From AccDataInfo"), {},
                           rows) <= 0)
            return;
        const int first = int(SourceNumber(rows.first().value(0)));
        const int last = int(SourceNumber(rows.first().value(1)));
        if (first < 1900 || last > 9999 || first > last)
            return;
        ReadSourceRows(&source, QStringLiteral("Select rtrim(UnitID),rtrim(UnitName),BuildAccTime From UnitInfo Order By UnitID"),
                       {}, rows);
        // Each unit is a set of its own, from the year its books were set up.
        for (const QVariantList& row : std::as_const(rows)) {
            const QString unit = row.value(0).toString().trimmed();
            if (unit.isEmpty())
                continue;
            CCwGrp set;
            set.SourceIndex = QoPackageNanjixing;
            set.SourceName = QStringLiteral("南极星");
            set.SetCode = database;
            set.UnitCode = unit;
            set.UnitName = row.value(1).toString().trimmed();
            if (set.UnitName.isEmpty())
                set.UnitName = database + u'_' + unit;
            // From the year the unit's books were set up, as far as a source's years may reach.
            const int setup = qMax(first, SourceDateYear(row.value(2)));
            for (const int year : SourceYearRange(setup, last, setup)) {
                set.Years << year;
                set.Files << database;
            }
            set.MergeIntoList(FoundSets);
        }
    });
}

namespace {

// One voucher header of a month's table.
struct NjxVoucher {
    QString linesTable;
    QVariant number;
    QString date;
    QString maker;
    QString checker;
    int attachments = 0;
};

// Writes one account of the chart unless its code is written already.
void njxWriteAccount(CQodbs* target, const QString& code, const QString& name, QSet<QString>& written,
                     QStringList& passedOver)
{
    if (code.isEmpty())
        return;
    if (written.contains(code)) {
        passedOver << QStringLiteral("科目%1重复，未转换").arg(code);
        return;
    }
    CQoPrj account;
    account.SetCode(code);
    account.SetName(name);
    account.SetInt(CQoPrj::ColDirection, 1);
    if (CQordsSql::Insert(account, target, QoAccountLedger) != 1) {
        NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
        return;
    }
    written.insert(code);
}

} // namespace

bool CCwChg::ConvertNanjixing(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    QList<QVariantList> rows;
    ReadSourceRows(source, QStringLiteral("Select rtrim(UnitID),rtrim(UnitName) From UnitInfo"), {}, rows, &passedOver);
    // A set joined from another database of the same unit name finds its unit there by name.
    QString unit;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString id = row.value(0).toString().trimmed();
        if (id == UnitCode || (unit.isEmpty() && row.value(1).toString().trimmed() == UnitName))
            unit = id;
    }
    if (unit.isEmpty()) {
        target->SetErrorText(QStringLiteral("数据库中没有核算单位“%1”！").arg(UnitName));
        return false;
    }
    const QString y = QString::number(year);
    QStringList tables;
    source->GetTableNames(tables);

    if (!WriteConvertedUnitName(target, UnitName, SetCode))
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);

    QStringList names;
    ReadSourceRows(source, QStringLiteral("Select rtrim(UserName) From UserInfo"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        names << row.value(0).toString().trimmed();
    names.removeAll(QString());
    if (names.isEmpty())
        names << QStringLiteral("管理员");
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);

    // The chart: the accounts all units share, then the unit's own of the year.
    QSet<QString> accounts;
    ReadSourceRows(source, QStringLiteral("Select rtrim(subjectid),rtrim(SubjectName) From BaseAccountSubject Order By subjectid"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        njxWriteAccount(target, row.value(0).toString().trimmed(), row.value(1).toString().trimmed(), accounts, passedOver);
    const QString ownAccounts = QStringLiteral("AccountSubject") + unit + y;
    if (IsListedSourceTable(tables, ownAccounts)) {
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(subjectid),rtrim(SubjectName) From %1 Order By subjectid").arg(ownAccounts),
                       {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows))
            njxWriteAccount(target, row.value(0).toString().trimmed(), row.value(1).toString().trimmed(), accounts,
                            passedOver);
    } else {
        passedOver << QStringLiteral("没有%1年度本单位的科目表“%2”").arg(y, ownAccounts);
    }
    CQoPrj().RebuildParentCodes(target, QoAccountLedger);
    FindStandardAccounts(target, true);

    // Opening balances of the unit's leaf accounts.
    const QString balances = QStringLiteral("SubjectAndBalance") + unit + y + u'0';
    if (IsListedSourceTable(tables, balances)) {
        ReadSourceRows(source, QStringLiteral("Select rtrim(AccSubjectID),DebitSum,CreditSum,rtrim(deptid) From %1").arg(balances),
                       {}, rows, &passedOver);
        QStringList codes;
        for (const QVariantList& row : std::as_const(rows))
            codes << row.value(0).toString().trimmed();
        for (const QVariantList& row : std::as_const(rows)) {
            const QString code = row.value(0).toString().trimmed();
            if (row.value(3).toString().trimmed() != unit || code.isEmpty() || !IsLeafCode(code, codes))
                continue;
            const double amount = SourceNumber(row.value(1)) - SourceNumber(row.value(2));
            if (!accounts.contains(code)) {
                if (IsOpeningWorthWriting(amount, 0, 0))
                    passedOver << QStringLiteral("年初余额：科目%1不存在，未转换").arg(code);
                continue;
            }
            if (InsertOpeningRow(target, 1, year, code, 1, {}, amount, 0, 0) < 0)
                NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(code), passedOver);
        }
    } else {
        passedOver << QStringLiteral("没有%1年度本单位的余额表“%2”").arg(y, balances);
    }

    // Vouchers: every header of the year first, so that a number that must change takes one
    // no other voucher of its month claims.
    QList<NjxVoucher> vouchers;
    CCwChgVoucherNumbers numbers;
    for (int month = 1; month <= 12; ++month) {
        const QString headers = QStringLiteral("AccCredenceAdditionalInfo") + unit + y + QString::number(month);
        const QString lines = QStringLiteral("AccountCredence") + unit + y + QString::number(month);
        if (!IsListedSourceTable(tables, headers) || !IsListedSourceTable(tables, lines))
            continue;
        ReadSourceRows(source,
                       QStringLiteral("Select CredenceNo,CredenceTime,rtrim(filler),rtrim(checker),accessories From %1 "
                                      "Order By CredenceNo")
                           .arg(headers),
                       {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            NjxVoucher v;
            v.linesTable = lines;
            v.number = row.value(0);
            v.date = SourceDateDigits(row.value(1));
            v.maker = row.value(2).toString().trimmed();
            v.checker = row.value(3).toString().trimmed();
            v.attachments = int(SourceNumber(row.value(4)));
            if (!IsVoucherDateInYear(v.date, year, v.date.left(6), v.number.toString().trimmed(), passedOver))
                continue;
            numbers.Claim(v.date.left(6), QString(), v.number.toLongLong());
            vouchers << v;
        }
    }
    for (const NjxVoucher& v : std::as_const(vouchers)) {
        const QString month = v.date.left(6);
        const QString shown = v.number.toString().trimmed();
        QList<QVariantList> lineRows;
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(Summary),rtrim(accsubjectid),DebitSum,CreditSum From %1 Where CredenceNo=? "
                                      "Order By ID")
                           .arg(v.linesTable),
                       {v.number}, lineRows, &passedOver);
        if (lineRows.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
            continue;
        }
        const QString sequence = numbers.Take(month, QString(), v.number.toLongLong(), passedOver);
        if (sequence.isEmpty())
            continue;
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = v.date;
        header.GetStr(CCwBill::ColMonth) = month;
        header.SetVoucherNumber(QString(), sequence);
        header.GetStr(CCwBill::ColMaker) = VoucherOperatorCode(target, operators, v.maker, passedOver);
        header.GetStr(CCwBill::ColReviewer) = VoucherOperatorCode(target, operators, v.checker, passedOver);
        header.SetInt(CCwBill::ColAttachments, v.attachments);
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(lineRows)) {
            CCwBill line(header);
            int direction = 1;
            double amount = 0;
            ConvertLineAmount(SourceNumber(l.value(2)), SourceNumber(l.value(3)), direction, amount);
            line.GetStr(CCwBill::ColSummary) = l.value(0).toString().trimmed();
            line.GetStr(CCwBill::ColAccount) = l.value(1).toString().trimmed();
            line.SetInt(CCwBill::ColDirection, direction);
            line.GetDouble(CCwBill::ColAmount) = amount;
            if (header.GetStr(CCwBill::ColSummary).isEmpty())
                header.GetStr(CCwBill::ColSummary) = line.GetStr(CCwBill::ColSummary);
            lines << line;
        }
        WriteConvertedVoucher(target, header, lines, false, passedOver);
    }
    return true;
}
