#pragma once

#include "foundation/database/SysCsTab.h"

// The printer parameter table "SysPrtCs" ("打印机参数"): page settings and print layouts kept
// per printer, in the shape of the system parameter table. A setting is found by its list
// (CS), its key inside the list (CSN) and the printer (LPO).
//
// The printer is always matched by its exact name, and the empty name means the rows kept
// while no printer is registered: a prefix would give printer "A" the rows of "AB", and an
// empty name every printer's rows.
class CSysPrtCsTable : public CSysCsTabTable {
public:
    CSysPrtCsTable();

    int GetColumns(CQoDbColArray& columns) const override;
    QString GetTableName(int nTab) const override;
    QString GetCaption(int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;

    QString BuildPrefixWhere(int cs, int csn, const QString& csna, const QString& csval,
                             const QString& lpo) const override;
    QString BuildExactWhere(int cs, int csn, const QString& csna, const QString& csval,
                            const QString& lpo) const override;
};

class CSysPrtCs : public CSysCsTab {
public:
    CSysPrtCs();
};

// "Lpo='name'", or the rows without a printer for the empty name.
QString PrinterCondition(const QString& printer);
