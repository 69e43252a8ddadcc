#include "foundation/database/RecordTransfer.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/SqlConditions.h"

namespace {

// Where the destination's own rows of the old unit wait while the copied rows take the new
// unit: a control character that no typed unit code can hold.
const QString kParkedUnit = QString(QChar(1));

QString yearText(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

} // namespace

bool DeletePeriodRange(const CQords& record, CQodbs* db, int nTab, int mode, int firstYear, int lastYear)
{
    CQoPeriodCols periods;
    if (!record.GetPeriodColumns(db, nTab, periods) || (mode == 1 && !periods.fifth.isEmpty()))
        return true;
    QString condition;
    if (firstYear >= 0)
        condition = periods.year + QStringLiteral(">=") + QuoteText(yearText(firstYear));
    if (lastYear >= 0)
        condition = CombineConditions(0, condition, periods.year + QStringLiteral("<=") + QuoteText(yearText(lastYear)), 2);
    // Rows without a year are kept by every range; "" sorts below any year, so only a lower
    // bound keeps them by itself.
    if (firstYear < 0)
        condition = CombineConditions(0, condition, periods.year + QStringLiteral("<>''"), 2);
    return CQordsSql::Delete(record, db, nTab, CombineConditions(1, condition, QString(), 2)) >= 0;
}

bool CopyWholeTable(const CQords& record, CQodbs* source, CQodbs* destination, int nTab)
{
    CQoPeriodCols periods;
    if (record.GetPeriodColumns(source, nTab, periods))
        return true;
    if (destination == nullptr)
        return false;
    return destination->CopyTable(source, record.GetTableName(nTab)) >= 0;
}

bool UpdateReferences(const CQords& record, int nTab, const QString& newUnit, CQodbs* destination,
                      const QString& oldUnit, CQodbs* source)
{
    if (destination == nullptr || source == nullptr)
        return false;
    // Code tables merge their rows into the target's.
    const int merged = record.TableClass().UpdateReferences(nTab, newUnit, destination, oldUnit, source);
    if (merged >= 0)
        return merged != 0;
    if (!record.UsesUnit(nTab))
        return true;
    const QString unit = record.GetFieldNameByKind(QoKindUnit);
    const QString table = record.GetTableName(nTab);
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(unit)) {
        destination->ReportError(QStringLiteral("名称“%1.%2”不合规则！").arg(table, unit));
        return false;
    }
    const bool differ = newUnit != oldUnit;
    auto setUnit = [&](const QString& to, const QString& from) {
        return destination->Execute(QStringLiteral("Update %1 Set %2=").arg(table, unit) + QuoteText(to)
                                    + QStringLiteral(" Where %1=").arg(unit) + QuoteText(from));
    };
    // A failure at any step leaves the destination as it was.
    CQoTransaction group(destination, CQoTransaction::Atomic);
    if (!group)
        return false;
    if (differ) {
        // Rows already parked would be mixed up with the destination's own.
        if (destination->CountRecords(table, QString(), QStringLiteral("Where %1=").arg(unit) + QuoteText(kParkedUnit)) != 0
            || !setUnit(kParkedUnit, oldUnit))
            return false;
    }
    if (destination->CopyTable(source, table, unit + u'=' + QuoteText(oldUnit)) < 0 || !setUnit(newUnit, oldUnit))
        return false;
    if (differ && !setUnit(oldUnit, kParkedUnit))
        return false;
    return group.Commit();
}
