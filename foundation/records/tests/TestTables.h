/*
 * Declares four table classes that describe themselves to the record code through virtual
 * overrides, and one record class bound to the first of them. In each table, GetColumns calls the
 * base version first, then appends its own columns and returns the size of the whole array. The
 * remaining overrides answer questions about units, hierarchy, table variants, placeholder terms
 * and negative numbers. Two places refer to a column by its bare position, so the order of the
 * appended columns is part of the contract.
 */
#pragma once

#include "foundation/records/CQords.h"

// Small table classes of the kinds the modules declare, for the record tests.

// The operation log: no unit, no code; an operator column.
class CQoLogTable : public CQoTableClass {
public:
    CQoLogTable()
        : CQoTableClass(QStringLiteral("CQoLog"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        // The base works on the array before anything is appended, and the returned size counts
        // whatever the array holds by then, not just the columns added below.
        CQoTableClass::GetColumns(columns);
        columns << Col::Date(QStringLiteral("sT"), QStringLiteral("时间")).Key()
                << Col::Int(QStringLiteral("nType"), QStringLiteral("类型"))
                << Col::Text(QStringLiteral("sOp"), QString(), 0).Kind(QoKindOperator)
                << Col::Text(QStringLiteral("sNote"), QStringLiteral("说明"), 200);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("操作日志"); }
};

class CQoLog : public CQords {
public:
    CQoLog()
        : CQords(QoTableClassOf<CQoLogTable>())
    {
    }
    // The index counts from sT as 0, so 3 is sNote. Inserting or moving a column ahead of sNote in
    // CQoLogTable means changing this number too.
    QString GetNote() const { return GetStr(3); }
};

// A coded hierarchical table kept per unit, whose rows without unit belong to every unit.
class CTestCodeTable : public CQoTableClass {
public:
    CTestCodeTable()
        : CQoTableClass(QStringLiteral("CTestCode"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("代码"), 20).Kind(QoKindCode)
                << Col::Text(QStringLiteral("FNO"), QStringLiteral("父码"), 20).Kind(QoKindParent)
                << Col::Text(QStringLiteral("NA"), QStringLiteral("名称"), 40).Kind(QoKindName)
                << Col::Number(QStringLiteral("MY"), QStringLiteral("金额"), 18, 2)
                << Col::Text(QStringLiteral("REM"), QStringLiteral("备注"), 60);
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return true; }
    bool IsHierarchical() const override { return true; }
    bool IsUnitStrict(int) const override { return false; }
    QString GetTerm(const QString& placeholder, int nTab) const override
    {
        // Only this exact placeholder gets a term of its own; every other one falls through to the
        // base, so its standard terms stay available.
        if (placeholder == QLatin1String("##rds@"))
            return QStringLiteral("部门");
        return CQoTableClass::GetTerm(placeholder, nTab);
    }
};

// A class serving several tables, named by its variant.
class CTestBookTable : public CQoTableClass {
public:
    CTestBookTable()
        : CQoTableClass(QStringLiteral("CTestBook"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        // A and B are both marked as key, so a row is identified by the pair and neither value
        // alone has to be unique.
        columns << Col::Text(QStringLiteral("A"), QStringLiteral("甲"), 10).Key()
                << Col::Int(QStringLiteral("B"), QStringLiteral("乙")).Key()
                << Col::Text(QStringLiteral("D"), QStringLiteral("日期"), 8).Kind(QoKindDay)
                << Col::Text(QStringLiteral("C"), QStringLiteral("丙"), 10);
        return int(columns.size());
    }
    QList<int> GetTableVariants() const override { return {1, 2}; }
    // The variant number becomes part of the name: the variants 1 and 2 give TESTBOOK1 and
    // TESTBOOK2.
    QString GetTableName(int nTab) const override { return QStringLiteral("TESTBOOK%1").arg(nTab); }
    bool HasUnitColumn() const override { return true; }
    // HasUnitColumn takes no variant and so answers for the class as a whole; this override makes
    // the exception for variant 2, while variant 1 does use the unit.
    bool UsesUnit(int nTab) const override { return nTab != 2; }
};

// One column of every value class, for the text form; a text column reads a negative number as empty.
class CTestAllTypesTable : public CQoTableClass {
public:
    CTestAllTypesTable()
        : CQoTableClass(QStringLiteral("CTestAllTypes"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Int(QStringLiteral("I"), QStringLiteral("整数"))
                << Col::Bool(QStringLiteral("F"), QStringLiteral("是否"))
                << Col::Number(QStringLiteral("MY"), QStringLiteral("金额"), 18, 2)
                << Col::Money(QStringLiteral("CY"), QStringLiteral("货币"))
                << Col::Date(QStringLiteral("T"), QStringLiteral("时间"))
                << Col::Text(QStringLiteral("S"), QStringLiteral("文字"), 20)
                << Col::LongText(QStringLiteral("L"), QStringLiteral("长文字"), 2000)
                << Col::Bytes(QStringLiteral("P"), QStringLiteral("图片"))
                << Col::Text(QStringLiteral("N"), QStringLiteral("序号"), 4);
        return int(columns.size());
    }
    int NegativeIsEmpty(int column) const override { return column == 8 ? -1 : 0; }
};
