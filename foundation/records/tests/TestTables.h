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
        CQoTableClass::GetColumns(columns);
        columns << CQoDbCol(QStringLiteral("sT"), QStringLiteral("时间"), QoTypeFileTime, 0, 0, 0, CQov(), true)
                << CQoDbCol(QStringLiteral("nType"), QStringLiteral("类型"))
                << CQoDbCol(QStringLiteral("sOp"), QString(), QoTypeWChar, 0, 0, 0, CQov(), false, false,
                            QoKindOperator)
                << CQoDbCol(QStringLiteral("sNote"), QStringLiteral("说明"), QoTypeWChar, 200);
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
        columns << CQoDbCol(QStringLiteral("KNO"), QStringLiteral("代码"), QoTypeWChar, 20, 0, 0, CQov(), false, false,
                            QoKindCode)
                << CQoDbCol(QStringLiteral("FNO"), QStringLiteral("父码"), QoTypeWChar, 20, 0, 0, CQov(), false,
                            false, QoKindParent)
                << CQoDbCol(QStringLiteral("NA"), QStringLiteral("名称"), QoTypeWChar, 40, 0, 0, CQov(), false, false,
                            QoKindName)
                << CQoDbCol(QStringLiteral("MY"), QStringLiteral("金额"), QoTypeDouble, 18, 0, 2)
                << CQoDbCol(QStringLiteral("REM"), QStringLiteral("备注"), QoTypeWChar, 60);
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return true; }
    bool IsHierarchical() const override { return true; }
    bool IsUnitStrict(int) const override { return false; }
    QString GetTerm(const QString& placeholder, int nTab) const override
    {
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
        columns << CQoDbCol(QStringLiteral("A"), QStringLiteral("甲"), QoTypeWChar, 10, 0, 0, CQov(), true)
                << CQoDbCol(QStringLiteral("B"), QStringLiteral("乙"), QoTypeInteger, 0, 0, 0, CQov(), true)
                << CQoDbCol(QStringLiteral("D"), QStringLiteral("日期"), QoTypeWChar, 8, 0, 0, CQov(), false, false,
                            QoKindDay)
                << CQoDbCol(QStringLiteral("C"), QStringLiteral("丙"), QoTypeWChar, 10);
        return int(columns.size());
    }
    QList<int> GetTableVariants() const override { return {1, 2}; }
    QString GetTableName(int nTab) const override { return QStringLiteral("TESTBOOK%1").arg(nTab); }
    bool HasUnitColumn() const override { return true; }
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
        columns << CQoDbCol(QStringLiteral("I"), QStringLiteral("整数"), QoTypeInteger)
                << CQoDbCol(QStringLiteral("F"), QStringLiteral("是否"), QoTypeBoolean)
                << CQoDbCol(QStringLiteral("MY"), QStringLiteral("金额"), QoTypeDouble, 18, 0, 2)
                << CQoDbCol(QStringLiteral("CY"), QStringLiteral("货币"), QoTypeCurrency)
                << CQoDbCol(QStringLiteral("T"), QStringLiteral("时间"), QoTypeFileTime)
                << CQoDbCol(QStringLiteral("S"), QStringLiteral("文字"), QoTypeWChar, 20)
                << CQoDbCol(QStringLiteral("L"), QStringLiteral("长文字"), QoTypeLongVarWChar, 2000)
                << CQoDbCol(QStringLiteral("P"), QStringLiteral("图片"), QoTypeLongVarBinary)
                << CQoDbCol(QStringLiteral("N"), QStringLiteral("序号"), QoTypeWChar, 4);
        return int(columns.size());
    }
    int NegativeIsEmpty(int column) const override { return column == 8 ? -1 : 0; }
};
