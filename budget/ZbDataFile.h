#pragma once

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

// The budget module ("预算", module 4) with its data-file work only.
class CZbDataFileType : public CQoDataType {
public:
    // Module 4, "预算" and the accounting module's icon.
    void RegisterTemplates() override;
    void GetTables(QList<CQoTable>& out) override { ZbTables(out); }
    int InitNewDataFile(CQodbs* db, int mode) override;
    // Converts the indicator tables of the earlier structure, once (ConvertOldIndicatorTables).
    int UpgradeDataFile(CQodbs* db, int version, int build) override;
    // The module never objects to a month end.
    int CheckOperation(CQodbs* db, int year, int month, QString& message, CQoQuestion* question) override;
    void GetRights(QStringList& codes, QStringList& names) override { ZbRights(codes, names); }
    void GetTaskNames(QList<int>& numbers, QStringList& names) override { ZbTaskNames(numbers, names); }
    int TableStep(int step, const QString& text, const QVariant& value, const QString& text2, QString& out,
                  const QList<int>& modules) override;
};
