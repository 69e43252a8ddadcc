#pragma once

#include "foundation/database/Qodbs.h"
#include "foundation/records/CQords.h"

#include <QStringList>

// A coded account table kept per unit, of the kind the modules declare: a computed level
// column, a password, an amount with two decimals and a picture.
class CTestAcctTable : public CQoTableClass {
public:
    CTestAcctTable()
        : CQoTableClass(QStringLiteral("CTestAcct"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << CQoDbCol("KNO", "代码", QoTypeWChar, 20, 0, 0, CQov(), false, false, QoKindCode)
                << CQoDbCol("FNO", "父码", QoTypeWChar, 20, 0, 0, CQov(), false, false, QoKindParent)
                << CQoDbCol("NA", "名称", QoTypeWChar, 40, 0, 0, CQov(), false, false, QoKindName)
                << CQoDbCol("MY", "金额", QoTypeDouble, 18, 0, 2)
                << CQoDbCol("PSD", "口令", QoTypeWChar, 10, 0, 0, CQov(), false, false, QoKindPassword)
                << CQoDbCol("PIC", "图片", QoTypeLongVarBinary)
                << CQoDbCol("N", "序号", QoTypeInteger);
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return true; }
    bool IsHierarchical() const override { return true; }
};

class CTestAcct : public CQords {
public:
    enum { HDO, CLS, KNO, FNO, NA, MY, PSD, PIC, N };
    CTestAcct()
        : CQords(QoTableClassOf<CTestAcctTable>())
    {
    }
    CTestAcct(const QString& unit, const QString& code, const QString& name, double amount = 0.0)
        : CTestAcct()
    {
        SetUnit(unit);
        SetCode(code);
        SetName(name);
        GetDouble(MY) = amount;
    }
};

// The engine's column type of a declaration, as the table creation of the system gives it.
inline QString TestColumnType(const CQoDbCol& c, QoSqlEngine engine)
{
    const bool pg = engine == QoSqlEngine::Postgres;
    switch (c.type) {
    case QoTypeInteger:
        return QStringLiteral("\aLong\b");
    case QoTypeDouble:
        return QStringLiteral("\aNumeric(%1,%2)\b").arg(c.width > 0 ? c.width : 18).arg(c.decimals);
    case QoTypeCurrency:
        return QStringLiteral("\aNumeric(19,4)\b");
    case QoTypeBoolean:
        return QStringLiteral("smallint");
    case QoTypeFileTime:
        return pg ? QStringLiteral("timestamp") : QStringLiteral("TEXT");
    case QoTypeWChar:
        return c.width > 0 ? QStringLiteral("\aChar\b(%1)").arg(c.width) : QStringLiteral("text");
    case QoTypeLongVarWChar:
        return QStringLiteral("text");
    case QoTypeLongVarBinary:
        return QStringLiteral("\aImage\b");
    default:
        return QStringLiteral("text");
    }
}

// Creates the table of a record's class (stored columns only).
inline bool CreateTestTable(CQodbs& db, const CQords& record, int nTab = 0)
{
    QStringList defs;
    for (const CQoDbCol& c : record.GetColumns())
        if (c.IsStored())
            defs << c.field + u' ' + TestColumnType(c, db.GetEngine());
    return db.Execute(QStringLiteral("Create Table %1(%2)").arg(record.GetTableName(nTab), defs.join(u',')));
}
