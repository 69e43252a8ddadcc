#include "importers/AccessImporters.h"

#include "exchange/ImportChecks.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ConversionPackages.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "shell/Opr.h"

#include <QSet>

namespace {

// The item columns of a 同步远方 balance or line, by the position of its auxiliary kind: the
// source column and the item column (K) it fills.
struct TbyfItemColumn {
    const char* column;
    int itemColumn;
};

const TbyfItemColumn kTbyfItemColumns[6] = {
    {"FCusco", 2}, {"FDptco", 0}, {"FItmco", 4}, {"FPerco", 1}, {"FPrdco", 5}, {"FPrjco", 6},
};

QString tbyfItemColumnList()
{
    QStringList columns;
    for (const TbyfItemColumn& c : kTbyfItemColumns)
        columns << QString::fromLatin1(c.column);
    return columns.join(u',');
}

QString tbyfText(const QVariant& value)
{
    return value.toString().trimmed();
}

// The items of a row whose six item codes start at first; only the positions of the kinds
// the set defines are filled.
QStringList tbyfItems(const QVariantList& row, int first, int kinds)
{
    QStringList items(kQoAuxGroups);
    for (int p = 0; p < 6 && p < kinds; ++p)
        items[kTbyfItemColumns[p].itemColumn] = tbyfText(row.value(first + p));
    return items;
}

// The period "yyyy.mm" and the day of a voucher as the date yyyymmdd.
QString tbyfDate(const QVariant& term, const QVariant& day)
{
    QString date = tbyfText(term);
    date.remove(u'.');
    const QString d = tbyfText(day);
    return date + (d.size() == 1 ? u'0' + d : d);
}

// The code of an operator named on a voucher; a name not among the operators becomes the next one.
QString tbyfOperatorCode(CQodbs* target, CCwChgOperators& operators, const QString& name, QStringList& passedOver)
{
    if (name.isEmpty())
        return QString();
    const QString known = operators.CodeOf(name);
    if (!known.isEmpty())
        return known;
    const QString code = QString::number(101 + operators.codes.size());
    if (target->RunCommandRows(QStringLiteral("Insert Into %1 (OPNO,NA,PSD) Values (?,?,?)").arg(COpr().GetTableName(0)),
                               1, [&](int, QVariantList& row) { row << code << name << kOprNoPasswordYet; }) != 1) {
        NoteFailedStatement(target, QStringLiteral("操作员“%1”").arg(name), passedOver);
        return QString();
    }
    operators.names << name;
    operators.codes << code;
    return code;
}

} // namespace

void CCwChg::ProbeTongbuyuanfang()
{
    if (Connection == nullptr || !Connection->IsOpen())
        return;
    QStringList databases;
    {
        CQoShowErrors quiet(Connection, false);
        if (Connection->GetDatabaseNames(databases) < 0)
            return;
    }
    for (const QString& database : std::as_const(databases)) {
        if (IsKnownSourceFile(database))
            continue;
        CQodbs src;
        src.SetEngine(QoSqlEngine::SqlServer);
        // A database that does not open says why before it is passed over.
        src.SetShowErrors(Connection->GetShowErrors());
        if (!src.Open(database, Connection->GetConnInfo()))
            continue;
        src.SetShowErrors(false);
        if (src.TableOrColumnExists(QStringLiteral("glvch;glacnt")) != 3)
            continue;
        CCwGrp set;
        set.SourceIndex = QoPackageTongbuyuanfang;
        set.SourceName = QStringLiteral("同步远方");
        set.SetCode = database;
        QList<QVariantList> rows;
        // A database without its unit's row goes by its own name.
        if (ReadSourceRows(&src, QStringLiteral("Select FValue From comsys Where FCode='COMPNAME'"), {}, rows) > 0)
            set.UnitName = tbyfText(rows.first().value(0));
        if (set.UnitName.isEmpty())
            set.UnitName = database;
        if (ReadSourceRows(&src,
                           QStringLiteral("Select Count(*),min(Left(Rtrim(FVaLue),4)),max(Left(Rtrim(FVaLue),4)) from "
                                          "glsys where FCode = 'TERMCUR' Or FCode = 'TERMINI'"),
                           {}, rows) <= 0 ||
            SourceNumber(rows.first().value(0)) == 0)
            continue;
        const int first = int(SourceNumber(rows.first().value(1)));
        const int last = int(SourceNumber(rows.first().value(2)));
        if (first < 1900 || last > 9999 || first > last)
            continue;
        for (const int y : SourceYearRange(first, last, first)) {
            set.Years << y;
            set.Files << database;
        }
        src.Close();
        set.MergeIntoList(FoundSets);
    }
}

bool CCwChg::ConvertTongbuyuanfang(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    QList<QVariantList> rows;

    // Unit name.
    if (!WriteConvertedUnitName(target, UnitName, SetCode))
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);

    // Operators; makers, reviewers and posters the list lacks join it while vouchers are read.
    ReadSourceRows(source, QStringLiteral("Select FUser From gluser"), {}, rows, &passedOver);
    QStringList names;
    for (const QVariantList& row : std::as_const(rows))
        names << tbyfText(row.value(0));
    names.removeAll(QString());
    if (names.isEmpty())
        names << QStringLiteral("管理员");
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);

    // Auxiliary kinds: 部门, 个人 and 往来单位 are the file's own groups, any other a new one.
    // The source has six item columns, so a seventh kind has nowhere to go.
    QStringList sourceTables;
    source->GetTableNames(sourceTables);
    ReadSourceRows(source, QStringLiteral("Select FCode,FDesc From auxdefine Order by FCode"), {}, rows, &passedOver);
    QList<int> kindGroups;
    QStringList kindNames;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString kindCode = tbyfText(row.value(0));
        const QString kindName = tbyfText(row.value(1));
        if (kindGroups.size() >= 6) {
            passedOver << QStringLiteral("辅助核算“%1”（%2）：超过六种辅助核算，未转换").arg(kindName, kindCode);
            continue;
        }
        int group = -1;
        if (kindName == u"部门")
            group = 0;
        else if (kindName == u"个人")
            group = 1;
        else if (kindName == u"往来单位")
            group = 2;
        else {
            group = target->GetInt(QStringLiteral("max(KNO) From %1").arg(CQoPrj().GetTableName(QoAccountGroups))) + 1;
            if (group < 3 || group >= kQoAuxGroups) {
                passedOver << QStringLiteral("辅助核算“%1”：辅助项目组已满，未转换").arg(kindName);
                group = -1;
            } else {
                CQoPrj groupRow;
                groupRow.SetCode(ZeroPadInt(group, 2));
                groupRow.SetName(kindName);
                groupRow.SetInt(CQoPrj::ColDirection, 1);
                if (CQordsSql::Insert(groupRow, target, QoAccountGroups) != 1) {
                    NoteFailedStatement(target, QStringLiteral("辅助项目组“%1”").arg(kindName), passedOver);
                    group = -1;
                }
            }
        }
        kindGroups << group;
        kindNames << kindName;
        if (group < 0)
            continue;
        // The items' table is named after the kind: read only when the database lists it.
        const QString table = QStringLiteral("gl") + kindCode;
        if (!IsPlainSqlName(table) || !sourceTables.contains(table, Qt::CaseInsensitive)) {
            passedOver << QStringLiteral("辅助核算“%1”：表“%2”不存在，没有项目").arg(kindName, table);
            continue;
        }
        QList<QVariantList> itemRows;
        ReadSourceRows(source, QStringLiteral("Select FCode,FDesc From %1").arg(table), {}, itemRows, &passedOver);
        for (const QVariantList& item : std::as_const(itemRows)) {
            CQoPrj record;
            record.SetCode(tbyfText(item.value(0)));
            record.SetName(tbyfText(item.value(1)).left(60));
            record.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(record, target, QoAccountSubjects + group) != 1)
                NoteFailedStatement(target, QStringLiteral("%1“%2”").arg(kindName, tbyfText(item.value(0))), passedOver);
        }
    }
    const int kinds = int(kindGroups.size());

    // Chart of accounts.
    ReadSourceRows(source, QStringLiteral("Select FCode,FDesc,FsAuxs,DebCre From glacnt"), {}, rows, &passedOver);
    QSet<QString> accounts;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = tbyfText(row.value(0));
        CQoPrj account;
        account.SetCode(code);
        account.SetName(tbyfText(row.value(1)));
        account.SetInt(CQoPrj::ColDirection, tbyfText(row.value(3)) == u"D" ? 1 : -1);
        const QString auxiliaries = tbyfText(row.value(2));
        for (int p = 0; p < kinds; ++p) {
            if (kindGroups.at(p) >= 0 && !kindNames.at(p).isEmpty() && auxiliaries.contains(kindNames.at(p)))
                account.SetAuxiliaryMode(kindGroups.at(p), 1);
        }
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1) {
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
            continue;
        }
        accounts.insert(code);
    }
    CQoPrj().RebuildParentCodes(target, QoAccountLedger);
    FindStandardAccounts(target, false);

    // Opening balances (debit positive) of the period "00".
    ReadSourceRows(source,
                   QStringLiteral("Select FCode,FMD-FMC,") + tbyfItemColumnList() +
                       QStringLiteral(" From glacntr Where FMonth ='00' Order by FCode"),
                   {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = tbyfText(row.value(0));
        const double amount = SourceNumber(row.value(1));
        if (!accounts.contains(code)) {
            // A balance no account of the chart shows would be lost from every ledger.
            if (IsOpeningWorthWriting(amount, 0, 0))
                passedOver << QStringLiteral("年初余额：科目%1不存在，金额%2未转换").arg(code).arg(amount, 0, 'f', 2);
            continue;
        }
        if (InsertOpeningRow(target, 1, year, code, 1, tbyfItems(row, 2, kinds), amount, 0, 0) < 0)
            NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(code), passedOver);
    }

    // The one voucher class.
    if (!WriteVoucherClasses(target, {QStringLiteral("记字")}, {QStringLiteral("记账凭证")}))
        NoteFailedStatement(target, QStringLiteral("凭证类别"), passedOver);

    // Vouchers, by their first lines; the source keeps every year in one database, so only the
    // converted year's vouchers are written.
    QList<QVariantList> headers;
    ReadSourceRows(source, QStringLiteral("select FTerm,FDay,FNo,FAtt,FCode,FDig From glvch Where Fseq=1"), {}, headers,
                   &passedOver);
    CCwChgVoucherNumbers numbers;
    for (const QVariantList& h : std::as_const(headers))
        numbers.Claim(tbyfDate(h.value(0), h.value(1)).left(6), QString(), qint64(SourceNumber(h.value(2))));
    const QString linesSql = QStringLiteral("Select FDig,FMD,FMC,") + tbyfItemColumnList() +
                             QStringLiteral(",FMaker,FChker,FPoster,FCode From glvch Where FNo =? And FTerm=? And "
                                            "FDay=? Order By Fseq");
    for (const QVariantList& h : std::as_const(headers)) {
        const QString date = tbyfDate(h.value(0), h.value(1));
        const QString month = date.left(6);
        const QString shown = tbyfText(h.value(2));
        if (!IsVoucherDateInYear(date, year, month, shown, passedOver))
            continue;
        QList<QVariantList> lineRows;
        ReadSourceRows(source, linesSql, {h.value(2), h.value(0), h.value(1)}, lineRows, &passedOver);
        if (lineRows.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
            continue;
        }
        const QString sequence = numbers.Take(month, QString(), qint64(SourceNumber(h.value(2))), passedOver);
        if (sequence.isEmpty())
            continue;
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = date;
        header.GetStr(CCwBill::ColMonth) = month;
        header.SetVoucherNumber(QString(), sequence);
        header.SetInt(CCwBill::ColAttachments, int(SourceNumber(h.value(3))));
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(lineRows)) {
            // The voucher's people are those of its lines, the last one naming them winning.
            const int people[3] = {CCwBill::ColMaker, CCwBill::ColReviewer, CCwBill::ColCashier};
            for (int n = 0; n < 3; ++n) {
                const QString name = tbyfText(l.value(9 + n));
                if (!name.isEmpty())
                    header.GetStr(people[n]) = tbyfOperatorCode(target, operators, name, passedOver);
            }
            header.GetStr(CCwBill::ColSummary) = tbyfText(l.value(0));
        }
        for (const QVariantList& l : std::as_const(lineRows)) {
            CCwBill line(header);
            line.GetStr(CCwBill::ColSummary) = tbyfText(l.value(0));
            line.SetAccountCodes(QString());
            line.GetStr(CCwBill::ColAccount) = tbyfText(l.value(12));
            int direction = 1;
            double amount = 0;
            ConvertLineAmount(SourceNumber(l.value(1)), SourceNumber(l.value(2)), direction, amount);
            line.SetInt(CCwBill::ColDirection, direction);
            line.GetDouble(CCwBill::ColAmount) = amount;
            const QStringList items = tbyfItems(l, 3, kinds);
            for (int g = 0; g < kQoAuxGroups; ++g)
                line.GetStr(CCwBill::ColAux0 + g) = items.at(g);
            lines << line;
        }
        WriteConvertedVoucher(target, header, lines, false, passedOver);
    }
    return true;
}
