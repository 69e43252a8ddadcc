#include "ledger/CwLookups.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"

bool IsBudgetAccountCode(const QString& code)
{
    if (code.isEmpty())
        return false;
    return code.left(1) >= QStringLiteral("6");
}

QString GetHalfCaption(int half)
{
    return half ? QStringLiteral("预算") : QStringLiteral("财务");
}

void OrderLinesBySide(QList<CQords>& lines, int firstSide)
{
    QList<CQords> first;
    QList<CQords> rest;
    for (const CQords& line : std::as_const(lines))
        ((line.GetLong(CCwBill::ColClass) >= 7 ? 1 : 0) == firstSide ? first : rest) << line;
    lines = first + rest;
}

void OrderLinesBySide(CQodbs* db, QList<CQords>& lines)
{
    OrderLinesBySide(lines, GetAccountingParameterInt(QoModuleAccounting, QoParamBudgetLinesFirst, db) ? 1 : 0);
}

int CountLinesOfSide(int side, const QList<CQords>& lines)
{
    int n = 0;
    for (const CQords& line : lines)
        n += (line.GetLong(CCwBill::ColClass) > 6 ? 1 : 0) == side ? 1 : 0;
    return n;
}

void NormalizeNegativeLines(QList<CQords>& lines)
{
    for (CQords& line : lines) {
        if (line.GetDouble(CCwBill::ColAmount) >= -0.001)
            continue;
        line.GetLong(CCwBill::ColDirection) = -line.GetLong(CCwBill::ColDirection);
        for (const int c : {int(CCwBill::ColAmount), int(CCwBill::ColQuantity), int(CCwBill::ColForeign)})
            line.GetDouble(c) = -line.GetDouble(c);
    }
}

int FilterAccountsByClass(QList<CQords>& accounts, int side, int classDigit)
{
    int budget = 0;
    for (const CQords& a : std::as_const(accounts)) {
        const QString lb = a.GetStr(CQoPrj::ColAttributes);
        if (lb.size() >= 2 && (lb[1] == u'7' || lb[1] == u'8' || lb[1] == u'9'))
            budget = 1;
    }
    for (qsizetype i = accounts.size() - 1; i >= 0; --i) {
        const QString lb = accounts.at(i).GetStr(CQoPrj::ColAttributes);
        const int digit = lb.size() >= 2 && lb[1].isDigit() ? lb[1].digitValue() : 0;
        if (classDigit >= 0) {
            if (digit != classDigit)
                accounts.removeAt(i);
        } else if (side >= 0) {
            if ((CQoPrj(accounts.at(i)).GetAttribute(1) > 6 ? 1 : 0) != side)
                accounts.removeAt(i);
        }
    }
    return budget;
}

int QueryVoucherList(CQodbs* db, bool perLine, int sideFilter, const QString& condition,
                     QList<QoVoucherListRow>& out)
{
    out.clear();
    const bool unitKey = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
    const QString keys = unitKey ? QStringLiteral("HDO,TT,CER") : QStringLiteral("'',TT,CER");
    const QString groups = unitKey ? QStringLiteral("HDO,TT,CER") : QStringLiteral("TT,CER");
    QString sql;
    if (!perLine) {
        sql = QStringLiteral("Select %1,T,PN,BZ,MRY,MRY,1,0,OPR0,OPR1,OPR2 From %2 %3")
                  .arg(keys, CCwBill::GetBookTableName(true, 1, 0), condition);
    } else {
        const QString inner = QStringLiteral("Select * From %1 %2")
                                  .arg(CCwBill::GetBookTableName(false, 1, 0),
                                       CombineConditions(1, condition, QStringLiteral("YE<>'0'"), 2));
        const QString side = QStringLiteral("case when \aMid\b(B.LB,2,1)<'7' then 0 else 1 end As BFly");
        // An account of a unit serves the lines of its sub-units: the unit codes are prefixes.
        // The prefix is compared as a substring, so no text is joined and no stored character
        // acts as a wildcard.
        const QString joined =
            QStringLiteral("Select A.*,%1 From (%2) As A Left Join %3 As B On (A.KNO=B.KNO And "
                           "\aMid\b(A.HDO,1,\aLen\b(rtrim(B.HDO)))=rtrim(B.HDO))")
                .arg(side, inner, CQoPrj().GetTableName(QoAccountLedger));
        sql = QStringLiteral("Select %1,max(T),max(PN),max(BZ),max(MRY),max(case when RN=0 then MRY else '' end),"
                             "sum(case when BFly=0 then 1 else 0 end),sum(case when BFly=1 then 1 else 0 end),"
                             "max(OPR0),max(OPR1),max(OPR2) From (%2) As C Group By %3")
                  .arg(keys, joined, groups);
        const QString f = QStringLiteral("sum(case when BFly=0 then 1 else 0 end)");
        const QString b = QStringLiteral("sum(case when BFly=1 then 1 else 0 end)");
        if (sideFilter == 1)
            sql += QStringLiteral(" Having %1>0 And %2=0").arg(f, b);
        else if (sideFilter == 2)
            sql += QStringLiteral(" Having %1=0 And %2>0").arg(f, b);
        else if (sideFilter == 3)
            sql += QStringLiteral(" Having %1>0 And %2>0").arg(f, b);
    }
    sql += QStringLiteral(" Order By ") + groups;
    QStringList c[13];
    const int n = db->QueryColumns(sql, c, 13);
    if (n < 0)
        return -1;
    for (int i = 0; i < n; ++i) {
        QoVoucherListRow r;
        r.unit = c[0].value(i).trimmed();
        r.month = c[1].value(i).trimmed();
        r.number = c[2].value(i).trimmed();
        r.date = c[3].value(i).trimmed();
        r.attachments = c[4].value(i).toDouble();
        r.flag = c[5].value(i).toDouble();
        r.summary = c[6].value(i);
        r.firstSummary = c[7].value(i);
        r.financialLines = c[8].value(i).toDouble();
        r.budgetLines = c[9].value(i).toDouble();
        r.maker = c[10].value(i).trimmed();
        r.reviewer = c[11].value(i).trimmed();
        r.cashier = c[12].value(i).trimmed();
        out << r;
    }
    return n;
}
