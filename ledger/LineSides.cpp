#include "ledger/LineSides.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleIds.h"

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
