#pragma once

#include "accounts/CQoPrj.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class CQodbs;
class CQords;

// What the XML exports read from the books alike: code tables with their standard codes, the
// balance combinations of month 1, the voucher lines of the year and operators' names.

// Rows of a code table in the order read, each with its standard code, found again by code.
struct CStdCodeRows {
    QList<CQords> rows;
    QStringList notes;
    QHash<QString, int> byCode;

    void Add(const CQords& row, const QString& note);
    // The standard code of the row of the code; empty when there is none.
    QString Note(const QString& code, bool* found = nullptr) const;
    int IndexOf(const QString& code) const { return byCode.value(code, -1); }
    // The unit's rows of the table with their levels and standard codes; lengths receives the
    // longest segment of each level. A table without levels keeps its codes as they are.
    bool LoadLevels(CQodbs* db, int nTab, const QString& unit, QList<int>* lengths = nullptr);
};

// " And " and the exported rows of the unit and its sub-units, with the rows without a unit
// where the ledger's units are not strict; "" for every unit.
QString ExportedUnitCondition(const QString& unit);
// The lines of the voucher a header row of the export names by its unit (trimmed), month and
// number: the voucher's condition and exactly that unit, where an empty one is stored as
// empty or as NULL alike (the headers take the two as one).
QString ExportedVoucherLinesWhere(CQodbs* db, const QString& unit, const QString& month, const QString& number);

// Quantity, foreign amount and amount.
using CStdTriple = std::array<double, 3>;

struct CStdMonthOne {
    CStdTriple opening {};
    CStdTriple debit {};
    CStdTriple credit {};
    CStdTriple Closing() const;
};

// The account and item code combinations (KNO first, then K0 to K14, trimmed) of the unit's
// books up to the year, in code order; false on a failed query.
bool QueryBalanceCombinations(CQodbs* db, const QString& unit, int year, QList<QStringList>& out);

// The opening of the year and the movements of month 1 of the reviewed rows of the account,
// and with items of exactly the item codes given (every column matched, so that one
// combination never counts another's rows).
bool QueryMonthOne(CQodbs* db, const QString& unit, int year, const QString& account, const QStringList* items,
                   CStdMonthOne& out);

// Each voucher line of the unit's year, month by month and voucher by voucher (a number shared
// by two units is two vouchers), in line order with its position from 1. false on a failed query.
bool ForEachVoucherLine(CQodbs* db, const QString& unit, int year,
                        const std::function<void(int month, const QString& number, const CQords& line, int position)>& fn);

// Operators' names by code, read once each; the code itself when no operator has it.
class CStdOperatorNames {
public:
    explicit CStdOperatorNames(CQodbs* db)
        : m_db(db)
    {
    }
    QString Name(const QString& code);

private:
    CQodbs* m_db;
    QHash<QString, QString> m_names;
};

// The program's version as the files name it: the version its data files carry ("A8.0.15").
QString GetXmlVersionText();

// The value as written for amounts, quantities, rates and prices: six decimals.
QString FormatXmlNumber(double value);
