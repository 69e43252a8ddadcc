#pragma once

#include "codetables/CQoset.h"

#include <QList>
#include <QString>

class CQodbs;

// The salary income-tax table "QoIncomTax" ("薪酬所得税税率"): code 0 is the yearly basic
// deduction (its MY, rate 0), codes 1, 2, ... the brackets in ascending order of their start.
// Rows 0 and 1 keep their codes and cannot be deleted.
class CQoIncomTaxTable : public CQosetClass {
public:
    CQoIncomTaxTable() : CQosetClass(QStringLiteral("CQoIncomTax")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    int GetDefaultLevelLength(int, int) const override { return 3; }
    int CanGenerateCodes(int) const override { return 0; }
    bool CanMoveTo(CQodbs*, int, const CQoset&, const CQoset&) const override { return false; }
    bool CheckUnitRight(CQodbs* db, int nTab, int operation, const CQoset& record,
                        const CQoset* current) const override;
    // Every bracket starts above all brackets of lower codes.
    bool CanChange(CQodbs* db, int nTab, const CQoset& record, const CQoset& parent, int flag,
                   const CQoset* other) const override;
};

class CQoIncomTax : public CQoset {
public:
    enum { ColCode = 0, ColName = 1, ColStart = 2, ColRate = 3 };

    CQoIncomTax();
    explicit CQoIncomTax(const CQords& record);

    // The start must not be negative; the deduction's rate is 0, a bracket's lies between
    // 0 and 100 per cent.
    int ValidateCodeName(CQodbs* db, int nTab) override;

    double Start() const { return GetDouble(ColStart); }
    double Rate() const { return GetDouble(ColRate); }
};

// One row of the table as code, start and rate, for the order check.
struct CIncomeTaxStep {
    int code = 0;
    double start = 0;
};
// The order of the brackets (the deduction, code 0, left out): "" when every start lies more
// than 0.001 above all before it, else the refusal with the two rows.
QString CheckIncomeTaxOrder(QList<CIncomeTaxStep> rows);

// The eight rows of the default table; their count.
int BuildDefaultIncomeTaxTable(QList<CQords>& rows);
// Inserts the default rows, all or none in a transaction of its own (a level of the
// caller's); false at the first failed insert.
bool InstallDefaultIncomeTaxTable(CQodbs* db);
// Replaces the whole table by the default rows, all or none; false with the reason in the
// connection.
bool ResetIncomeTaxTable(CQodbs* db);
// The tax of a taxable amount over the brackets in ascending order, rounded to cents.
double ComputeIncomeTax(double amount, const QList<CQords>& brackets);
