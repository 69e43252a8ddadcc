#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// The record grants "TabOpr" ("操作员授权"): one row per operator granted a record of a code
// table kept with operator grants: the record's unit (empty: every unit), the code table's
// name, the record's code and the operator. A row grants the record and everything under it.
// Values in column order: 0 HDO, 1 TNA, 2 KNO, 3 OPR.
class CTabOprTable : public CQoList {
public:
    CTabOprTable()
        : CQoList(QStringLiteral("CTabOpr"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return true; }
    // A grant without a unit holds in every unit.
    bool IsUnitStrict(int) const override { return false; }
    QString GetOrderBy(int nTab) const override;
    // An operator's grants go with him.
    bool BelongsToOperator(int) const override { return true; }
    // The grants of the records of a code table, as the relation that refers to its codes.
    CFieldRalate GetGrantRelation(const QString& codeTable) const;
};

class CTabOpr : public CQords {
public:
    enum { ColUnit = 0, ColTable = 1, ColCode = 2, ColOperator = 3 };
    CTabOpr();
    // The grant rows of the table that concern the record of the code: on it and under it,
    // and on the codes above it (in the unit, its sub-units and, for rows, every unit an
    // empty row unit stands for). The number of rows, -1 on failure.
    int LoadCoveringRows(CQodbs* db, const QString& tableName, bool perUnit, const QString& unit,
                         const QString& code, QList<CQords>& out);
};

// The condition that limits grant rows to one code table: its name compared in capitals.
QString TabOprTableCondition(const QString& tableName);
