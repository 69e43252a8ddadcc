#pragma once

#include "codetables/CQoset.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// The two item catalogues of the cash-flow and difference records, chosen by the table type:
// 0 the cash-flow items (table "CashFlow"), 1 the budget-surplus to current-surplus difference
// items (table "GovDiffer"). Codes grow by one character a level; F is 1 for an inflow or an
// adjustment up, -1 for an outflow or an adjustment down. The items are common to every unit.
enum QoCashFlowTableType { QoCashFlowItems = 0, QoDifferenceItems = 1 };

class CCashFlowTable : public CQosetClass {
public:
    CCashFlowTable()
        : CQosetClass(QStringLiteral("CCashFlow"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QList<int> GetTableVariants() const override { return {QoCashFlowItems, QoDifferenceItems}; }
    QString GetTableName(int nTab) const override;
    QString GetCaption(int nTab) const override;
    bool IsHierarchical() const override { return true; }
    int GetTypeNo(int) const override { return 1; }
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
    int GetDefaultLevelLength(int, int) const override { return 1; }
    int GetTemplateKind(CQodbs*, int) const override { return 1; }
    // The directions of the same code must agree with the template data file.
    int CompareTemplateRecord(CQodbs* db, CQodbs* tmpl, int nTab, const CQoset& record,
                              const CQoset& templateRow) const override;
};

class CCashFlow : public CQoset {
public:
    enum { ColLevel = 0, ColCode = 1, ColParent = 2, ColName = 3, ColDirection = 4, ColAccounts = 5 };

    CCashFlow();
    explicit CCashFlow(const CQords& record);

    static QString GetTableName(int tableType);
    static QString GetCaption(int tableType);
    // "企业" (0) and "行政事业" (1); the number of unit types.
    static int GetUnitTypes(QStringList& out);
    // Appends the default items of the table type (of the unit type for cash-flow items) in
    // list order; the array's count.
    static int FillDefaultItems(int tableType, int unitType, QList<CQords>& out);
    static void AddDefaultItem(QList<CQords>& out, int direction, const QString& code, const QString& name,
                               const QString& accounts = QString());
    // Replaces the items of the table type by its default list and, for the difference items,
    // the entry accounts by those of the default account lists. All or none in a
    // transaction of its own (a level of the caller's): false at the first failed statement,
    // the reason in the connection.
    static bool InstallDefaultItems(int tableType, int unitType, CQodbs* db);
};

// The signed totals (F 1, MY, NU, WB) of the cash-flow or difference records whose item code
// begins with the item's code, turned to the item's direction: positive for a net flow the
// item's own way.
CQords SumCashFlowItemRecords(const CQords& item, const QList<CQords>& records);
