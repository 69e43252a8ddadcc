/*
 * Holds one line of an account book and does its arithmetic: it loads a ledger record into the
 * debit or credit side, adds lines up into totals with a running balance, and turns a signed
 * balance into a direction and a magnitude. Quantities, foreign amounts and money are summed,
 * while UpdatePrices derives prices and rates from those sums. In format 6 the last amount serves
 * as the balance.
 */
#include "books/pages/CwPage.h"

#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"

#include <cmath>

double CwRound(double value)
{
    return RoundDecimal(2, value);
}

namespace {

bool isZero(double v)
{
    return std::fabs(v) <= kCwZero;
}

int signOf(double v)
{
    if (isZero(v))
        return 0;
    return v > 0 ? 1 : -1;
}

} // namespace

CCwPage::CCwPage(int n)
{
    arAmount.fill(0.0, n > 0 ? n : 0);
}

void CCwPage::Reset(int n)
{
    nLineType = CwLineMovement;
    nBz = 0;
    nEntry = -1;
    sT.clear();
    sTT.clear();
    sCER.clear();
    sDH.clear();
    sKNO.clear();
    for (QString& k : sK)
        k.clear();
    sMRY.clear();
    sMRYCK.clear();
    for (QString& o : sOPR)
        o.clear();
    sNote.clear();
    arAmount.fill(0.0, n >= 0 ? n : arAmount.size());
}

void CCwPage::AddAll(const CCwPage& other)
{
    // The length of this line decides: values that other lacks count as 0, and its surplus ones
    // are ignored.
    for (int i = 0; i < arAmount.size(); ++i)
        arAmount[i] += other.At(i);
}

int CCwPage::CopyColumns(CCwPage& to, const CCwPage& from, const QList<int>& indexes)
{
    for (int i : indexes)
        to.Set(i, from.At(i));
    return int(indexes.size());
}

void CCwPage::ClearGroups(CCwPage& line, const QList<int>& groups)
{
    for (int g : groups) {
        if (g < 0 || g > 2)
            continue;
        for (int k = 0; k < 5; ++k)
            line.Set(g * 5 + k, 0.0);
    }
}

bool CCwPage::IsBalanceZero(int format) const
{
    QList<int> counted;
    // Format -1 tests the debit and credit sides instead of the balance. A position the line does
    // not have reads as 0, and an unknown format reports zero.
    switch (format) {
    case -1:
        for (int i = 0; i < 10; ++i)
            counted << i;
        break;
    case 0:
        counted = {14};
        break;
    case 1:
        counted = {10};
        break;
    case 2:
        counted = {10, 14};
        break;
    case 3:
        counted = {12};
        break;
    case 4:
        counted = {12, 14};
        break;
    case 5:
        counted = {10, 12, 14};
        break;
    case 6:
        if (!arAmount.isEmpty())
            counted = {int(arAmount.size()) - 1};
        break;
    default:
        return true;
    }
    for (int i : counted) {
        if (!isZero(At(i)))
            return false;
    }
    return true;
}

void CCwPage::UpdatePrices()
{
    if (arAmount.size() < CwStandardAmounts)
        return;
    for (int g = 0; g <= 10; g += 5) {
        const double quantity = arAmount.at(g);
        const double foreign = arAmount.at(g + 2);
        const double amount = arAmount.at(g + 4);
        // Amount 500 over quantity 20 gives price 25. A zero divisor gives 0 and so also wipes an
        // earlier price or rate.
        arAmount[g + 1] = isZero(quantity) ? 0.0 : amount / quantity;
        arAmount[g + 3] = isZero(foreign) ? 0.0 : amount / foreign;
    }
}

void CCwPage::LoadFromRecord(const CQords& row)
{
    // Emptying first matters when a line is reused: just one side is filled below, and the other
    // must not keep old values.
    Reset(-1);
    sT = row.GetStr(CCwBill::ColDate);
    sTT = row.GetStr(CCwBill::ColMonth);
    sCER = row.GetStr(CCwBill::ColNumber);
    sDH = row.GetStr(CCwBill::ColDocument);
    nPN = row.GetLong(CCwBill::ColAttachments);
    sKNO = row.GetStr(CCwBill::ColAccount);
    for (int g = 0; g < 15; ++g)
        sK[g] = row.GetStr(CCwBill::ColAux0 + g);
    sMRY = row.GetStr(CCwBill::ColSummary);
    sMRYCK = row.GetStr(CCwBill::ColMainSummary);
    for (int i = 0; i < 3; ++i)
        sOPR[i] = row.GetStr(CCwBill::ColMaker + i);
    // A negative direction goes to the credit side, zero or a positive one to the debit side.
    const int s = row.GetLong(CCwBill::ColDirection) < 0 ? 5 : 0;
    Set(s, row.GetDouble(CCwBill::ColQuantity));
    Set(s + 2, row.GetDouble(CCwBill::ColForeign));
    Set(s + 4, row.GetDouble(CCwBill::ColAmount));
    nBz = StrToInt(row.GetStr(CCwBill::ColFlag));
    UpdatePrices();
}

void CCwPage::Accumulate(const CCwPage& line)
{
    if (arAmount.size() < CwStandardAmounts)
        return;
    for (int i : {0, 2, 5, 7})
        arAmount[i] += line.At(i);
    // Money is rounded at each step so that binary errors do not pile up, while quantities and
    // foreign amounts stay unrounded. The balance grows by debit minus credit: 300 and a credit of
    // 120 give 180.
    arAmount[4] = CwRound(arAmount[4] + line.At(4));
    arAmount[9] = CwRound(arAmount[9] + line.At(9));
    arAmount[10] += line.At(0) - line.At(5);
    arAmount[12] += line.At(2) - line.At(7);
    arAmount[14] = CwRound(arAmount[14] + line.At(4) - line.At(9));
    UpdatePrices();
}

void CCwPage::SumToLast()
{
    if (arAmount.isEmpty())
        return;
    const int last = int(arAmount.size()) - 1;
    arAmount[last] = 0.0;
    for (int i = 0; i < last; ++i)
        arAmount[last] = CwRound(arAmount[last] + arAmount.at(i));
}

void CCwPage::ApplySign(int format, int sign)
{
    if (format == 6) {
        if (!arAmount.isEmpty())
            arAmount.last() *= sign;
        return;
    }
    for (int i : {10, 12, 14})
        Set(i, At(i) * sign);
}

QString CCwPage::GetDirection(int format)
{
    int b = 0;
    if (format == 6) {
        if (!arAmount.isEmpty()) {
            b = signOf(arAmount.last());
            arAmount.last() *= b;
        }
    } else {
        // The first nonzero value in the format's order gives the sign: format 2 asks money, then
        // quantity; format 4 money, then foreign; format 5 foreign, then quantity.
        if ((format == 0 || format == 2 || format == 4) && !isZero(At(14)))
            b = signOf(At(14));
        else if ((format == 3 || format == 4 || format == 5) && !isZero(At(12)))
            b = signOf(At(12));
        else if (format == 1 || format == 2 || format == 5)
            b = signOf(At(10));
        // A money balance of -120 in format 0 gives b = -1, is stored as 120 and reads "贷". The
        // sign is then gone, so a second call would answer "借". With b = 0 the three values become
        // 0.
        for (int i : {10, 12, 14})
            Set(i, At(i) * b);
    }
    if (nLineType == CwLineCarryForward)
        return QString();
    return QString(QStringLiteral("贷平借").at(b + 1));
}
