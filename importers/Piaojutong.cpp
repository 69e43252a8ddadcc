#include "importers/AccessImporters.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ConversionPackages.h"
#include "importers/ServerSourceSteps.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "shell/Opr.h"

#include <cmath>

namespace {

QString pjtText(const QVariant& value)
{
    return value.toString().trimmed();
}

qint64 pjtId(const QVariant& value)
{
    return qint64(std::llround(SourceNumber(value)));
}

// An account number as a code of the width the largest number takes.
QString pjtCode(qint64 id, int width)
{
    return QString::number(id).rightJustified(width, u'0');
}

// One row of the cashier's book with the marks every converted row carries.
void pjtFillRow(CCwBill& row, const QString& account, const QString& month, const QString& date,
                const QString& summary, const QString& oprCode, int direction, double amount)
{
    row.GetStr(CCwBill::ColAccount) = account;
    row.GetStr(CCwBill::ColMonth) = month;
    row.GetStr(CCwBill::ColDate) = date;
    row.GetStr(CCwBill::ColSummary) = summary;
    SetRecordOperators(oprCode, row);
    row.SetInt(CCwBill::ColDirection, direction);
    row.GetDouble(CCwBill::ColAmount) = amount;
    row.SetInt(CCwBill::ColReconcile, 3);
    row.SetInt(CCwBill::ColInternal, 0);
}

} // namespace

void CCwChg::ProbePiaojutong()
{
    ForEachServerDatabase(*this, QStringLiteral("CN_AcctInfo;CN_AcctBook"), [this](CQodbs& source, const QString& database) {
        CQodbs* src = &source;
        CCwGrp set;
        set.SourceIndex = QoPackagePiaojutong;
        set.SourceName = QStringLiteral("用友票据通");
        set.SetCode = database;
        set.UnitName = database;
        QList<QVariantList> rows;
        if (ReadSourceRows(src, QStringLiteral("Select MAX(UnitName) from CN_Unit Where IsCancel=0"), {}, rows) > 0) {
            const QString unit = pjtText(rows.first().value(0));
            if (!unit.isEmpty())
                set.UnitName = unit;
        }
        const QString year = QStringLiteral("CAST(YEAR(AcctDate) As \aChar\b(4))");
        ReadSourceRows(src, QStringLiteral("Select Distinct %1 from CN_AcctBook Order By %1").arg(year), {}, rows);
        for (const QVariantList& row : std::as_const(rows)) {
            set.Years << StrToInt(pjtText(row.value(0)));
            set.Files << database;
        }
        set.MergeIntoList(FoundSets);
    });
}

bool CCwChg::ConvertPiaojutong(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    QList<QVariantList> rows;

    // 1: the unit's name.
    const int at = int(Years.indexOf(year));
    if (!WriteConvertedUnitName(target, UnitName, at >= 0 ? Files.value(at) : SetCode))
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);

    // 2: the cashiers named in the journal; with none the new file keeps only its administrator.
    ReadSourceRows(source, QStringLiteral("select Distinct Cashier from  CN_AcctBook"), {}, rows, &passedOver);
    QStringList names;
    for (const QVariantList& row : std::as_const(rows))
        names << pjtText(row.value(0));
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);

    // 10: the accounts, coded by their numbers at the width of the largest.
    ReadSourceRows(source, QStringLiteral("select ID,AcctType,AcctName from CN_AcctInfo Order By ID DESC"), {}, rows,
                   &passedOver);
    const int width = rows.isEmpty() ? 1 : int(QString::number(qAbs(pjtId(rows.first().value(0)))).size());
    QList<qint64> ids;
    for (const QVariantList& row : std::as_const(rows)) {
        const qint64 id = pjtId(row.value(0));
        CQoPrj account;
        account.SetCode(pjtCode(id, width));
        account.SetName(pjtText(row.value(2)));
        account.SetAttribute(1, int(std::llround(SourceNumber(row.value(1)))));
        account.SetInt(CQoPrj::ColDirection, 1);
        if (CQordsSql::Insert(account, target, QoAccountCashier) != 1) {
            NoteFailedStatement(target, QStringLiteral("出纳科目%1").arg(account.GetCode()), passedOver);
            continue;
        }
        ids << id;
    }
    CQoPrj().RebuildParentCodes(target, QoAccountCashier);

    // 11: each account's opening is its opening amount and its movement of the years before.
    const QString month = QString::number(year) + QStringLiteral("01");
    for (const qint64 id : std::as_const(ids)) {
        double amount = 0;
        if (ReadSourceRows(source, QStringLiteral("Select SUM(FPreBalance) from CN_AcctInfo where ID=?"), {id}, rows,
                           &passedOver) > 0)
            amount += SourceNumber(rows.first().value(0));
        if (ReadSourceRows(source,
                           QStringLiteral("Select SUM(Debit)-SUM(Credit) from  CN_AcctBook where AcctID=? And YEAR(AcctDate)<?"),
                           {id, year}, rows, &passedOver) > 0)
            amount += SourceNumber(rows.first().value(0));
        if (std::fabs(amount) <= .001)
            continue;
        CCwBill row;
        pjtFillRow(row, pjtCode(id, width), month, month + QStringLiteral("01"), QStringLiteral("    年初余额"),
                   kOprAdministrator, 1, amount);
        row.SetInt(CCwBill::ColLine, 0);
        row.SetInt(CCwBill::ColBalance, 0);
        if (CQordsSql::Insert(row, target, 2) != 1)
            NoteFailedStatement(target, QStringLiteral("出纳科目%1的年初余额").arg(row.GetStr(CCwBill::ColAccount)),
                                passedOver);
    }

    // The journal of the year; each row keeps its own number as its sequence.
    ReadSourceRows(source,
                   QStringLiteral("select AcctID,Period,ID,Debit,Credit,Summary,CONVERT(varchar(100), AcctDate, 112),"
                                  "Cashier from CN_AcctBook where year(AcctDate)=? order by AcctID,AcctDate,ID"),
                   {year}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        const double debit = SourceNumber(row.value(3));
        const bool debitRow = std::fabs(debit) > .001;
        const double amount = debitRow ? debit : SourceNumber(row.value(4));
        if (std::fabs(amount) <= .001)
            continue;
        QString opr = operators.CodeOf(pjtText(row.value(7)));
        if (opr.isEmpty())
            opr = kOprAdministrator;
        CCwBill line;
        pjtFillRow(line, pjtCode(pjtId(row.value(0)), width),
                   QString::number(year * 100 + int(std::llround(SourceNumber(row.value(1))))),
                   pjtText(row.value(6)), pjtText(row.value(5)), opr, debitRow ? 1 : -1, amount);
        line.SetInt(CCwBill::ColLine, int(pjtId(row.value(2))));
        line.SetInt(CCwBill::ColBalance, 1);
        if (CQordsSql::Insert(line, target, 2) != 1)
            NoteFailedStatement(target, QStringLiteral("出纳日记账 %1").arg(pjtId(row.value(2))), passedOver);
    }
    return true;
}
