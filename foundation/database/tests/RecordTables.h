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
    int GetColumns(CQoDbColArray& columns) const override;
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

inline int CTestAcctTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    columns << Col::Text("KNO", "代码", 20).Kind(QoKindCode).Pos(CTestAcct::KNO)
            << Col::Text("FNO", "父码", 20).Kind(QoKindParent).Pos(CTestAcct::FNO)
            << Col::Text("NA", "名称", 40).Kind(QoKindName).Pos(CTestAcct::NA)
            << Col::Number("MY", "金额", 18, 2).Pos(CTestAcct::MY)
            << Col::Text("PSD", "口令", 10).Kind(QoKindPassword).Pos(CTestAcct::PSD)
            << Col::Bytes("PIC", "图片").Pos(CTestAcct::PIC) << Col::Int("N", "序号").Pos(CTestAcct::N);
    return int(columns.size());
}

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
// The rows of a table as texts of the named columns joined by "|", in the order given; tail
// follows the table's name (a condition, an order).
inline QStringList TableRows(CQodbs& db, const QString& table, const QString& columns, const QString& tail = QString())
{
    const QStringList names = columns.split(u',');
    QList<QStringList> cols(names.size());
    db.QueryColumns(QStringLiteral("Select %1 From %2 %3").arg(columns, table, tail), cols.data(), int(names.size()));
    QStringList out;
    for (qsizetype r = 0; !cols.isEmpty() && r < cols[0].size(); ++r) {
        QStringList cells;
        for (const QStringList& col : cols)
            cells << col.value(r);
        out << cells.join(u'|');
    }
    return out;
}

inline bool CreateTestTable(CQodbs& db, const CQords& record, int nTab = 0)
{
    QStringList defs;
    for (const CQoDbCol& c : record.GetColumns())
        if (c.IsStored())
            defs << c.field + u' ' + TestColumnType(c, db.GetEngine());
    return db.Execute(QStringLiteral("Create Table %1(%2)").arg(record.GetTableName(nTab), defs.join(u',')));
}
