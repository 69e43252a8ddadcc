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

namespace {

// A table prefix of an A9 file: letters, digits and "_" only, since it is joined into every
// statement's table names.
bool isA9Prefix(const QString& prefix)
{
    if (prefix.isEmpty() || prefix.size() > 64)
        return false;
    for (const QChar c : prefix) {
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

// The prefix is one of the file's sets: its information table is there.
bool isA9SetOf(CQodbs* source, const QString& prefix)
{
    if (!isA9Prefix(prefix))
        return false;
    QStringList tables;
    return source->GetTableNames(tables) > 0 && tables.contains(prefix + QStringLiteral("ZTSDXX"), Qt::CaseInsensitive);
}

QString a9Text(const QVariant& v)
{
    return v.toString().trimmed();
}

QString a9Code(const QVariant& v)
{
    QString code = a9Text(v);
    code.remove(u'.');
    return code;
}

// A date stored as year.month.day (or as a date) as "yyyymmdd".
QString a9Date(const QVariant& v)
{
    QString date = a9Text(v);
    date.remove(u'.');
    date.remove(u'-');
    return date.left(8);
}

QString a9Key(const QVariant& v)
{
    bool ok = false;
    const qlonglong n = a9Text(v).toLongLong(&ok);
    return ok ? QString::number(n) : a9Text(v);
}

} // namespace

void CCwChg::ProbeA9(const QString& folder)
{
    WalkFolder(folder, [this](const QString& path) {
        CQodbs src;
        if (!OpenAccessSource(src, path, Connection))
            return;
        QStringList tables;
        if (src.GetTableNames(tables) <= 0)
            return;
        QString prefix;
        for (const QString& table : std::as_const(tables)) {
            if (table.endsWith(QStringLiteral("_ZTSDXX"), Qt::CaseInsensitive)) {
                prefix = table.left(table.size() - 6);
                break;
            }
        }
        if (!isA9Prefix(prefix))
            return;
        auto value = [&src, &prefix](const char* key) {
            QList<QVariantList> rows;
            ReadSourceRows(&src, QStringLiteral("Select max(XXZ) From %1ZTSDXX Where XXDM=?").arg(prefix),
                           {QString::fromLatin1(key)}, rows);
            return rows.isEmpty() ? QString() : a9Text(rows.first().value(0));
        };
        CCwGrp set;
        set.SourceIndex = QoPackageA9;
        set.SourceName = QStringLiteral("A9");
        set.SetCode = prefix;
        set.UnitName = value("DWMC");
        if (set.UnitName.isEmpty())
            set.UnitName = QFileInfo(path).completeBaseName();
        const int first = value("QYKJN").toInt();
        const int last = value("DQKJN").toInt();
        src.Close();
        if (first < 1900 || first > 9999 || last < first || last > 9999)
            return;
        for (const int year : SourceYearRange(first, last, first)) {
            set.Years << year;
            set.Files << path;
        }
        set.MergeIntoList(FoundSets);
    });
}

bool CCwChg::ConvertA9(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    const QString p = SetCode;
    if (!isA9SetOf(source, p)) {
        target->SetErrorText(QStringLiteral("“%1”不是这个文件中的账套！").arg(p));
        return false;
    }
    QList<QVariantList> rows;

    // The data file's identity from the set information.
    ReadSourceRows(source, QStringLiteral("Select XXZ,XXDM From %1ZTSDXX").arg(p), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString value = a9Text(row.value(0));
        const QString key = a9Text(row.value(1)).toUpper();
        const char* column = key == u"DWMC" ? "NA" : key == u"FRDB" ? "T1" : key == u"LXR" ? "KJ" : nullptr;
        if (value.isEmpty() || column == nullptr)
            continue;
        if (target->RunCommandRows(QStringLiteral("Update SysTab Set %1=?").arg(QString::fromLatin1(column)), 1,
                                   [&value](int, QVariantList& bound) { bound << value; }) != 1)
            NoteFailedStatement(target, QStringLiteral("单位信息"), passedOver);
    }

    // Operators, by name.
    ReadSourceRows(source, QStringLiteral("Select GH,XM From %1YHXX Order By GH DESC").arg(p), {}, rows, &passedOver);
    QStringList names;
    for (const QVariantList& row : std::as_const(rows))
        names << a9Text(row.value(1));
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);
    auto operatorOf = [&operators](const QVariant& name) {
        const QString code = operators.CodeOf(a9Text(name));
        return code.isEmpty() ? kOprAdministrator : code;
    };

    // Currencies, found again by name.
    ReadSourceRows(source, QStringLiteral("Select BM,MC From %1BB").arg(p), {}, rows, &passedOver);
    QHash<QString, QString> currencyOf;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = a9Code(row.value(0));
        const QString name = a9Text(row.value(1));
        if (code.isEmpty())
            continue;
        CWbt currency;
        currency.GetStr(CWbt::ColCode) = code;
        currency.GetStr(CWbt::ColName) = name;
        // The unit of value must not be empty; the source has none, the name serves.
        currency.GetStr(CWbt::ColUnit) = name.isEmpty() ? code : name;
        if (CQordsSql::Insert(currency, target, 0) != 1) {
            NoteFailedStatement(target, QStringLiteral("币种%1").arg(code), passedOver);
            continue;
        }
        if (!currencyOf.contains(name))
            currencyOf.insert(name, code);
    }

    // Chart of accounts.
    ReadSourceRows(source, QStringLiteral("Select KMDM,KMMC,YEFX,SLDW,WBDW From %1KMDM").arg(p), {}, rows, &passedOver);
    CQoPrj table;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = a9Code(row.value(0));
        if (code.isEmpty())
            continue;
        CQoPrj account;
        account.SetCode(code);
        const QString name = a9Text(row.value(1));
        account.SetName(name.isEmpty() ? QStringLiteral("未命名") : name);
        account.SetInt(CQoPrj::ColDirection, SourceNumber(row.value(2)) == 0 ? 1 : -1);
        const QString unit = a9Text(row.value(3));
        account.GetStr(CQoPrj::ColQuantityUnit) = unit;
        account.SetAttribute(6, unit.isEmpty() ? 0 : 1);
        const QString currencyName = a9Text(row.value(4));
        if (!currencyName.isEmpty() && currencyOf.contains(currencyName)) {
            account.GetStr(CQoPrj::ColCurrency) = currencyOf.value(currencyName);
            account.SetAttribute(7, 1);
        }
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1)
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
    }
    table.RebuildParentCodes(target, QoAccountLedger);
    FindStandardAccounts(target, false);

    // Opening balances of the year's first month, on leaf accounts in their own direction.
    ReadSourceRows(source, QStringLiteral("Select KMDM,NC_J,NC_S,NC_W From %1KMYE Where KJY=1 And KJN=?").arg(p), {year},
                   rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = a9Code(row.value(0));
        const double amount = SourceNumber(row.value(1));
        const double quantity = SourceNumber(row.value(2));
        const double foreign = SourceNumber(row.value(3));
        CQoPrj account;
        if (account.CheckCode(target, QoAccountLedger, QString(), code) != 1 ||
            account.FindByTypeCode(target, QoAccountLedger, code, 0) != 1) {
            if (IsOpeningWorthWriting(amount, quantity, foreign))
                passedOver << QStringLiteral("年初余额：科目%1不是末级科目，未转换").arg(code);
            continue;
        }
        if (InsertOpeningRow(target, 1, year, code, account.GetLong(CQoPrj::ColDirection), QStringList(), amount,
                             quantity, foreign) < 0)
            NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(code), passedOver);
    }

    // Voucher classes: the type's name is its letters too.
    ReadSourceRows(source, QStringLiteral("Select BM,MC From %1PZLB").arg(p), {}, rows, &passedOver);
    QStringList letters;
    QStringList classTexts;
    QHash<QString, QString> lettersOf;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString name = a9Text(row.value(1));
        letters << name.toUpper();
        classTexts << name;
        lettersOf.insert(a9Text(row.value(0)), name.toUpper());
    }
    if (!WriteVoucherClasses(target, letters, classTexts))
        NoteFailedStatement(target, QStringLiteral("凭证类别"), passedOver);

    // Vouchers: the lines as they are, each voucher found again by its own values, bound.
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select KJN,KJY,PZLBBM,PZH,PZRQ,YSPZZS,ZZR,SHR From %1PZGL_M Where KJN=?").arg(p),
                   {year}, headers, &passedOver);
    CCwChgVoucherNumbers numbers;
    auto monthOf = [](const QVariantList& h) { return QString::number(h.value(0).toInt() * 100 + h.value(1).toInt()); };
    for (const QVariantList& h : std::as_const(headers))
        numbers.Claim(monthOf(h), lettersOf.value(a9Text(h.value(2))), h.value(3).toLongLong());
    const QString linesSql =
        QStringLiteral("Select KMDM,ZY,JDBZ,JE,SL,WBJE From %1PZGL_D Where KJN=? And KJY=? And PZLBBM=? And PZH=? "
                       "Order By XH")
            .arg(p);
    for (const QVariantList& h : std::as_const(headers)) {
        const QString month = monthOf(h);
        const QString sign = lettersOf.value(a9Text(h.value(2)));
        const qint64 sourceNumber = h.value(3).toLongLong();
        const QString date = a9Date(h.value(4));
        const QString shown = sign + QString::number(sourceNumber);
        if (!IsVoucherDateInYear(date, year, month, shown, passedOver))
            continue;
        ReadSourceRows(source, linesSql, {h.value(0), h.value(1), h.value(2), h.value(3)}, rows, &passedOver);
        if (rows.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
            continue;
        }
        const QString sequence = numbers.Take(month, sign, sourceNumber, passedOver);
        if (sequence.isEmpty())
            continue;
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = date;
        header.GetStr(CCwBill::ColMonth) = month;
        header.SetVoucherNumber(sign, sequence);
        header.GetStr(CCwBill::ColMaker) = operatorOf(h.value(6));
        header.GetStr(CCwBill::ColReviewer) = operatorOf(h.value(7));
        header.SetInt(CCwBill::ColAttachments, h.value(5).toInt());
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(rows)) {
            CCwBill line(header);
            line.SetAccountCodes(QString());
            line.GetStr(CCwBill::ColAccount) = a9Code(l.value(0));
            line.GetStr(CCwBill::ColSummary) = a9Text(l.value(1));
            line.SetInt(CCwBill::ColDirection, SourceNumber(l.value(2)) == 0 ? 1 : -1);
            line.GetDouble(CCwBill::ColAmount) = SourceNumber(l.value(3));
            line.GetDouble(CCwBill::ColQuantity) = SourceNumber(l.value(4));
            line.GetDouble(CCwBill::ColForeign) = SourceNumber(l.value(5));
            header.GetStr(CCwBill::ColSummary) = line.GetStr(CCwBill::ColSummary);
            lines << line;
        }
        WriteConvertedVoucher(target, header, lines, false, passedOver);
    }

    // The cashier's journals become the cashier's accounts, numbered 1 up in the width of
    // their count.
    ReadSourceRows(source, QStringLiteral("Select RJZID,RJZMC From %1RJZ").arg(p), {}, rows, &passedOver);
    QHash<QString, QString> journalOf;
    const int width = int(QString::number(rows.size()).size());
    for (int n = 0; n < rows.size(); ++n) {
        CQoPrj account;
        account.SetCode(ZeroPadInt(n + 1, width));
        const QString name = a9Text(rows.at(n).value(1));
        account.SetName(name.isEmpty() ? QStringLiteral("未命名") : name);
        account.SetInt(CQoPrj::ColDirection, 1);
        if (CQordsSql::Insert(account, target, QoAccountCashier) != 1) {
            NoteFailedStatement(target, QStringLiteral("出纳科目%1").arg(account.GetCode()), passedOver);
            continue;
        }
        journalOf.insert(a9Key(rows.at(n).value(0)), account.GetCode());
    }
    table.RebuildParentCodes(target, QoAccountCashier);

    ReadSourceRows(source, QStringLiteral("Select RJZID,YC_J From %1RJZYE Where KJY=1 And KJN=?").arg(p), {year}, rows,
                   &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = journalOf.value(a9Key(row.value(0)));
        const double amount = SourceNumber(row.value(1));
        if (code.isEmpty()) {
            if (IsOpeningWorthWriting(amount, 0, 0))
                passedOver << QStringLiteral("日记账年初余额：日记账（%1）不存在，未转换").arg(a9Key(row.value(0)));
            continue;
        }
        if (InsertOpeningRow(target, 2, year, code, 1, QStringList(), amount, 0, 0) < 0)
            NoteFailedStatement(target, QStringLiteral("日记账%1的年初余额").arg(code), passedOver);
    }

    ReadSourceRows(source,
                   QStringLiteral("Select KJN,KJY,RQ,LSH,PZLBBM,PZH,RJZID,ZY,JDBZ,JE From %1RJZZB Where KJN=?").arg(p),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = journalOf.value(a9Key(row.value(6)));
        const double amount = SourceNumber(row.value(9));
        const QString month = QString::number(row.value(0).toInt() * 100 + row.value(1).toInt());
        if (code.isEmpty()) {
            passedOver << QStringLiteral("日记账 %1 第%2行：日记账（%3）不存在，未转换")
                              .arg(month, a9Text(row.value(3)), a9Key(row.value(6)));
            continue;
        }
        if (!IsOpeningWorthWriting(amount, 0, 0))
            continue;
        CCwBill line;
        line.GetStr(CCwBill::ColDate) = a9Date(row.value(2));
        line.GetStr(CCwBill::ColMonth) = month;
        const QString type = a9Text(row.value(4));
        const qint64 number = row.value(5).toLongLong();
        if (!type.isEmpty() && number > 0 && number <= 9999)
            line.SetVoucherNumber(lettersOf.value(type), ZeroPadInt(int(number), 4));
        else if (number > 9999)
            passedOver << QStringLiteral("日记账 %1 第%2行：凭证号%3不能用，未写入凭证号").arg(month, a9Text(row.value(3))).arg(number);
        SetRecordOperators(kOprAdministrator, line);
        line.GetStr(CCwBill::ColAccount) = code;
        line.GetStr(CCwBill::ColSummary) = a9Text(row.value(7));
        line.SetInt(CCwBill::ColDirection, SourceNumber(row.value(8)) == 0 ? 1 : -1);
        line.GetDouble(CCwBill::ColAmount) = amount;
        line.SetInt(CCwBill::ColReconcile, 3);
        line.SetInt(CCwBill::ColLine, row.value(3).toInt());
        line.SetInt(CCwBill::ColBalance, 1);
        line.SetInt(CCwBill::ColInternal, 0);
        if (CQordsSql::Insert(line, target, 2) != 1)
            NoteFailedStatement(target, QStringLiteral("日记账 %1 第%2行").arg(month, a9Text(row.value(3))), passedOver);
    }
    return true;
}
