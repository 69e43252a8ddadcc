#pragma once

#include <QList>
#include <QString>

class CQords;

// Kinds of book line.
enum CwPageLineType {
    CwLineMovement = 0,
    CwLineOpening = 1,
    CwLineMonthTotal = 2,
    CwLineYearTotal = 3,
    CwLineCarryForward = 4,
};

// Positions of the standard 15 amounts: debit group 0-4, credit group 5-9, balance group
// 10-14; in each group quantity, unit price, foreign amount, exchange rate, amount.
enum {
    CwAmtQuantity = 0,
    CwAmtPrice = 1,
    CwAmtForeign = 2,
    CwAmtRate = 3,
    CwAmtMoney = 4,
    CwAmtCredit = 5,
    CwAmtBalance = 10,
    CwStandardAmounts = 15,
};

// Below this magnitude an amount counts as zero.
inline constexpr double kCwZero = 1e-7;

// An accumulated book amount: two decimals, halves away from zero.
double CwRound(double value);

// One line of an account book page.
class CCwPage {
public:
    explicit CCwPage(int n = CwStandardAmounts);
    virtual ~CCwPage() = default;
    CCwPage(const CCwPage&) = default;
    CCwPage& operator=(const CCwPage&) = default;

    // Texts emptied, kinds and flags reset; n < 0 keeps the number of amounts, all set to 0.
    // nPN keeps its value.
    void Reset(int n);
    void AddAll(const CCwPage& other);
    // The listed values of from copied into to; count.
    static int CopyColumns(CCwPage& to, const CCwPage& from, const QList<int>& indexes);
    // The five values of each listed group (0 debit, 1 credit, 2 balance) set to 0.
    static void ClearGroups(CCwPage& line, const QList<int>& groups);
    bool IsBalanceZero(int format) const;
    void UpdatePrices();
    void LoadFromRecord(const CQords& row);
    void Accumulate(const CCwPage& line);
    void SumToLast();
    void ApplySign(int format, int sign);
    // The balance direction "借", "贷" or "平" ("" on a carry-forward line); the balance values
    // become magnitudes.
    QString GetDirection(int format);

    // The value at i; 0 outside the array.
    double At(int i) const { return i >= 0 && i < arAmount.size() ? arAmount.at(i) : 0.0; }
    void Set(int i, double v)
    {
        if (i >= 0 && i < arAmount.size())
            arAmount[i] = v;
    }
    int Count() const { return int(arAmount.size()); }

    int nLineType = CwLineMovement;
    int nBz = 0;
    int nEntry = -1;
    QString sT;
    QString sTT;
    QString sCER;
    QString sDH;
    int nPN = 0;
    QString sKNO;
    QString sK[15];
    QString sMRY;
    QString sMRYCK;
    QString sOPR[3];
    QString sNote;
    QList<double> arAmount;
};

using CCwPageArray = QList<CCwPage>;
