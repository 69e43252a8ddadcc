#pragma once

#include "codetables/CQoset.h"

#include <QString>
#include <QStringList>

class CQodbs;

// The carry-forward flags of the vouchers (table "CwBz"): a one-character code per flag. Flag
// "0" marks the ordinary vouchers and is kept: it is neither deleted nor given another code.
class CCwBzTable : public CQosetClass {
public:
    CCwBzTable()
        : CQosetClass(QStringLiteral("CCwBz"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    int GetDefaultLevelLength(int level, int nTab) const override { return 1; }
    bool IsCodeLengthLocked(int nTab) const override { return true; }
    int CanGenerateCodes(int nTab) const override { return 0; }
    bool AcceptsPosition(CQodbs* db, int nTab, const QString& unit, const QString& parent) const override
    {
        return false;
    }
    bool CheckUnitRight(CQodbs* db, int nTab, int operation, const CQoset& record,
                        const CQoset* current) const override;
};

class CCwBz : public CQoset {
public:
    enum { ColCode = 0, ColName = 1, ColNote = 2 };

    CCwBz();
    explicit CCwBz(const CQords& record);

    // Writes the flags "0" 普通 and "1" 收支结转 of a new data file; nonzero when both went in.
    int InsertDefaultFlags(CQodbs* db);
};

// ---- Reconciliation states of the cashier's book (column DZ) ----
int ListReconcileStates(QStringList& out);
QString FormatReconcileMark(int dz);
