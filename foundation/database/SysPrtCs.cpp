/*
 * Keeps settings per printer on top of the system parameter table by treating LPO as part of the
 * key. Both where-builders hand their base an empty printer, so that it adds no prefix test on
 * LPO, and then join the test from PrinterCondition, which compares the whole name.
 */
#include "foundation/database/SysPrtCs.h"

#include "foundation/database/SqlConditions.h"

namespace {

QString withPrinter(const QString& where, const QString& lpo)
{
    return CombineConditions(1, where, PrinterCondition(lpo), 2);
}

} // namespace

QString PrinterCondition(const QString& printer)
{
    // Rows without a printer may hold '' or Null, and Lpo='' is never true for Null, so both are
    // asked for. The brackets keep the Or together when the result is joined to other conditions.
    if (printer.isEmpty())
        return QStringLiteral("(Lpo='' Or Lpo Is Null)");
    return QStringLiteral("Lpo=") + QuoteText(printer);
}

CSysPrtCsTable::CSysPrtCsTable()
    : CSysCsTabTable(QStringLiteral("CSysPrtCs"))
{
}

int CSysPrtCsTable::GetColumns(CQoDbColArray& columns) const
{
    CSysCsTabTable::GetColumns(columns);
    // The column is looked up by name, so its place in the base's list does not matter.
    for (CQoDbCol& c : columns) {
        if (c.field.compare(QLatin1String("LPO"), Qt::CaseInsensitive) == 0) {
            c.key = true;
            c.kind = QoKindPrinter;
        }
    }
    return int(columns.size());
}

QString CSysPrtCsTable::GetTableName(int) const
{
    return QStringLiteral("SysPrtCs");
}

QString CSysPrtCsTable::GetCaption(int) const
{
    return QStringLiteral("打印机参数");
}

int CSysPrtCsTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    // A printer's settings go with the printer; the operator relations of the parameter table
    // do not apply here.
    relations << CFieldRalate(QStringLiteral("QoPrinters"), QStringLiteral("Lpo"), QString(), true);
    // Naming CQoTableClass goes past the override in CSysCsTabTable.
    QList<CFieldRalate> base;
    CQoTableClass::GetFieldRelations(db, nTab, base);
    relations << base;
    return int(relations.size());
}

QString CSysPrtCsTable::BuildPrefixWhere(int cs, int csn, const QString& csna, const QString& csval,
                                         const QString& lpo) const
{
    return withPrinter(CSysCsTabTable::BuildPrefixWhere(cs, csn, csna, csval, QString()), lpo);
}

QString CSysPrtCsTable::BuildExactWhere(int cs, int csn, const QString& csna, const QString& csval,
                                        const QString& lpo) const
{
    return withPrinter(CSysCsTabTable::BuildExactWhere(cs, csn, csna, csval, QString()), lpo);
}

CSysPrtCs::CSysPrtCs()
    : CSysCsTab(QoTableClassOf<CSysPrtCsTable>())
{
}
