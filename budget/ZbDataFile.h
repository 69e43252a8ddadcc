#pragma once

#include "budget/OldIndicatorTables.h"
#include "shell/QoDataType.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// The budget module's data-file work, which needs no window: its tables, the first rows of a
// new data file, the upgrade of an older one, the rights, the task names and the table steps.
// The budget module of the program (CZbDataType) answers with these; so does CZbDataFileType,
// the module a program without windows registers as module 4.

// The budget items (type 4), the indicator book and the notice texts.
void ZbTables(QList<CQoTable>& out);
// The six built-in budget items in one insert; 0 when they cannot be written.
int ZbInsertBudgetItems(CQodbs* db);
void ZbRights(QStringList& codes, QStringList& names);
void ZbTaskNames(QList<int>& numbers, QStringList& names);
// Step 12 lists the indicator book twice: for its item and auxiliary columns (K) and for its
// source columns (D). Every other step has nothing to add.
void ZbTableStep(int step, QString& out);

// The data-file work of the budget module on top of a module class: the module a program
// without windows registers (CZbDataFileType) and the program's own (CZbDataType) answer alike.
template <class Module>
class CZbDataFileWork : public Module {
public:
    using Module::Module;
    void GetTables(QList<CQoTable>& out) override { ZbTables(out); }
    int InitNewDataFile(CQodbs* db, int mode) override
    {
        return Module::InitNewDataFile(db, mode) ? ZbInsertBudgetItems(db) : 0;
    }
    // Converts the indicator tables of the earlier structure, once (ConvertOldIndicatorTables).
    int UpgradeDataFile(CQodbs* db, int, int) override { return ConvertOldIndicatorTables(db); }
    // The module never objects to a month end.
    int CheckOperation(CQodbs*, int, int, QString& message, CQoQuestion*) override
    {
        message.clear();
        return 1;
    }
    void GetRights(QStringList& codes, QStringList& names) override { ZbRights(codes, names); }
    void GetTaskNames(QList<int>& numbers, QStringList& names) override { ZbTaskNames(numbers, names); }
    int TableStep(int step, const QString&, const QVariant&, const QString&, QString& out, const QList<int>&) override
    {
        ZbTableStep(step, out);
        return 1;
    }
};

// The budget module ("预算", module 4) with its data-file work only.
class CZbDataFileType : public CZbDataFileWork<CQoDataType> {
public:
    // Module 4, "预算" and the accounting module's icon.
    void RegisterTemplates() override;
};
