#pragma once

#include "codetables/CQoset.h"

#include <QList>
#include <QString>

class CQodbs;

// The fund accounts (table "YsBank"): the unit's own cash and bank accounts and the
// counterpart accounts funds go to or come from. Flat codes of four characters; rows without a
// unit belong to every unit. What an account keeps depends on its type (column jb).
class CYsBankTable : public CQosetClass {
public:
    CYsBankTable()
        : CQosetClass(QStringLiteral("CYsBank"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return true; }
    int GetTypeNo(int nTab) const override { return 2; }
    int NegativeIsEmpty(int column) const override { return 0; }
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    int GetDefaultLevelLength(int level, int nTab) const override { return 4; }
    bool AssignsUnitOnAdd(int nTab) const override { return false; }
    // Empties what the account's type does not keep and checks its dates and method.
    bool ValidateRecord(CQodbs* db, int nTab, CQoset& record, const CQoset* old) const override;
    // The bank, the owning unit and the accounting accounts exist; an own account in use keeps
    // its type.
    bool CanChange(CQodbs* db, int nTab, const CQoset& record, const CQoset& parent, int flag,
                   const CQoset* other) const override;
};

class CYsBank : public CQoset {
public:
    enum {
        ColUnit = 0,     // HDO
        ColCode = 1,     // KNO
        ColName = 2,     // NA
        ColBank = 3,     // HB, a code of XmBank
        ColAccountNo = 4, // BkNO
        ColHolder = 5,   // BkHA
        ColBranch = 6,   // BkNA
        ColAddress = 7,  // BkADR
        ColOpened = 8,   // T0
        ColClosed = 9,   // T1
        ColType = 10,    // jb: 5 own cash, 2 own bank, 3 public, 1 basic, 0 general, 4 temporary
        ColMethod = 11,  // Fs: 0 拨款, 1 信汇, 2 电汇, 3 转账
        ColApproval = 12, // WH
        ColOwner = 13,   // DNO, a payable unit (auxiliary list 1002)
        ColLedgerAccount = 14, // KKO, an account of the accounting books
        ColCashierAccount = 15, // KDO, an account of the cashier's books
        ColNote = 16,    // NT
    };

    CYsBank();
    explicit CYsBank(const CQords& record);

    // List cells: the bank's name, dates as "yyyy.mm.dd", the captions of type and method.
    bool GetCellText(QString& out, int nTab, int column, bool display) const override;
};

// "Where " the own bank accounts (mode 2: with the own cash accounts) of exactly the unit.
QString BuildBankAccountTypeFilter(int mode, const QString& unit);
// "Where " the counterpart accounts a payment to the owning unit may use, of the unit.
QString BuildCounterpartAccountFilter(const QString& unit, const QString& owner);
// The accounts of exactly the unit whose type is one of the types; the count, -1 on failure.
int LoadBankAccountsByTypes(CQodbs* db, const QString& unit, const QList<int>& types, QList<CQords>& rows);

// The banks (table "XmBank"): one list for every unit. Codes below 10 are the five default
// banks of every data file and stay as they are.
class CXmBankTable : public CQosetClass {
public:
    CXmBankTable()
        : CQosetClass(QStringLiteral("CXmBank"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return false; }
    int GetTypeNo(int nTab) const override { return 2; }
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    int GetDefaultLevelLength(int level, int nTab) const override { return 2; }
    bool IsCodeLengthLocked(int nTab) const override { return true; }
    // Codes below 10 are the default banks': a new bank is offered 10 or the next free above.
    int CanGenerateCodes(int nTab) const override { return 10; }
    bool CanDelete(CQodbs* db, int nTab, const CQoset& record) const override;
    bool CanChange(CQodbs* db, int nTab, const CQoset& record, const CQoset& parent, int flag,
                   const CQoset* other) const override;
};

class CXmBank : public CQoset {
public:
    enum { ColCode = 0, ColName = 1 };
    CXmBank();
    explicit CXmBank(const CQords& record);
};

// The five default banks 01 工行 … 05 农村信用社.
int FillDefaultBanks(QList<CQords>& banks);
// Writes them into a new data file: 5, or -1 when the insert fails.
int CreateDefaultBanks(CQodbs* db);

// ---- Cash denominations: 13 face values in fen, 1 to 10000 ----
inline constexpr int kQoDenominationCount = 13;
QList<int> FillCashDenominations();
// "5角" for 50, "2元" for 200, "3分" for 3; "未知" for anything else.
QString FormatDenomination(int value);
// The counts per face value from a denomination text ("value\tcount" lines); 13.
int ParseDenominationCounts(const QString& text, QList<int>& counts);
// The denomination text of 13 counts; "" for another size.
QString FormatDenominationCounts(const QList<int>& counts);
// Pieces, or yuan asMoney; with decade > 0 only the face values from decade to 10 × decade.
double SumDenominationCounts(const QList<int>& counts, int decade, bool asMoney);
