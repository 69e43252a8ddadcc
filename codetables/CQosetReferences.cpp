#include "codetables/CQoset.h"
#include "codetables/CQosetSql.h"
#include "codetables/CTabOpr.h"

#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

namespace {

// The tables of the data file's modules, as the application lists them. Without that list
// every registered table class stands for them, each with its variants, so that a booked
// code is never missed.
QList<CQoTable> registeredTables()
{
    QList<CQoTable> tables;
    GetQoListServices().GetTables(tables, 0);
    if (!tables.isEmpty())
        return tables;
    for (const CQoTableClass* tableClass : QoRegisteredTableClasses()) {
        for (const int nTab : tableClass->GetTableVariants()) {
            CQoTable entry;
            entry.nTab = nTab;
            entry.record = CQords(*tableClass);
            entry.record.InitSchema();
            tables << entry;
        }
    }
    return tables;
}

// The referring rows of one relation for the record's code: by prefix of the stored value
// in a hierarchy, never the empty code, within the record's unit when it is private.
QString codeFilter(const CQoset& record, const CFieldRalate& relation, const QString& code)
{
    QString condition = record.IsHierarchical() ? MakeLikeCondition(relation.field, code)
                                                : relation.field + u'=' + QuoteText(code);
    if (code.isEmpty())
        condition = relation.field + u'=' + QuoteText(code);
    condition = CombineConditions(0, condition, relation.field + QStringLiteral("<>''"), 2);
    if (!record.GetUnit().isEmpty() && !relation.unitField.isEmpty())
        condition = CombineConditions(0, condition, relation.unitField + u'=' + QuoteText(record.GetUnit()), 2);
    return CombineConditions(1, condition, relation.condition, 2);
}

QString tableCaption(const QString& table, int* nTab = nullptr)
{
    int variant = 0;
    const CQoTableClass* tableClass = QoFindTableClassByTable(table, &variant);
    if (nTab)
        *nTab = variant;
    return tableClass ? tableClass->GetCaption(variant) : table;
}

QString columnCaption(const QString& table, const QString& field)
{
    const CQoTableClass* tableClass = QoFindTableClassByTable(table);
    if (!tableClass)
        return field;
    const CQoDbColArray columns = tableClass->GetColumnArray();
    const int index = FindColumn(field, columns);
    return index < 0 ? field : columns.at(index).caption;
}

int referencingRelations(const CQoset& record, CQodbs* db, int nTab, QList<CFieldRalate>& relations)
{
    record.GetReferencingRelations(db, nTab, registeredTables(), relations);
    const QString table = record.GetTableName(nTab);
    // The grants name their code table in a column, so no table declares them as a relation.
    // They count as uses of the record: a grant passes to the parent or goes with the last
    // top-level record explicitly, never silently.
    if (record.SetClass().HasOperatorRights(nTab))
        relations << QoTableClassOf<CTabOprTable>().GetGrantRelation(table);
    return int(relations.size());
}

} // namespace

int QosetReferencingRelations(const CQoset& record, CQodbs* db, int nTab, QList<CFieldRalate>& relations)
{
    return referencingRelations(record, db, nTab, relations);
}

int CQoset::IsCodeInUse(CQodbs* db, int nTab)
{
    QList<CFieldRalate> relations;
    referencingRelations(*this, db, nTab, relations);
    QStringList users;
    const QString code = GetCode();
    for (const CFieldRalate& relation : std::as_const(relations)) {
        // Dependent rows (an operator's rights, say) go with the record; they never keep it.
        if (relation.cascade)
            continue;
        const int rows = db->CountRecords(relation.table, QString(), codeFilter(*this, relation, code));
        if (rows < 0)
            return -1;
        if (rows > 0)
            users << tableCaption(relation.table) + u'(' + columnCaption(relation.table, relation.field) + u')';
    }
    if (users.isEmpty())
        return 0;
    Refuse(db, nTab,
           QStringLiteral("##rds@：%1已在%2中被使用").arg(ExpandKeyTemplate(QStringLiteral("KNO(NA)")),
                                                        users.join(QStringLiteral("，"))));
    return 1;
}

// Rewrites in every referring column the old record's code, and the codes under it, into
// this record's code; the part after the old prefix stays.
int CQoset::ReplaceReferences(CQodbs* db, int nTab, const CQoset& old)
{
    QList<CFieldRalate> relations;
    referencingRelations(old, db, nTab, relations);
    const QString oldCode = old.GetCode();
    if (oldCode.isEmpty())
        return 1;
    for (const CFieldRalate& relation : std::as_const(relations)) {
        QString condition = IsHierarchical() ? MakeLikeCondition(relation.field, oldCode)
                                             : relation.field + u'=' + QuoteText(oldCode);
        if (!old.GetUnit().isEmpty() && !relation.unitField.isEmpty())
            condition = CombineConditions(0, condition, relation.unitField + u'=' + QuoteText(old.GetUnit()), 2);
        const QString where = CombineConditions(1, condition, relation.condition, 2);
        const QString value = IsHierarchical() ? QosetPrefixSwap(relation.field, oldCode, GetCode())
                                               : QuoteText(GetCode());
        if (!db->Execute(QStringLiteral("Update %1 Set %2=%3 %4").arg(relation.table, relation.field, value, where)))
            return 0;
    }
    return 1;
}

// Only rows that live and die with the record go with it (the rights rows of an operator);
// rows that book the code are never removed here.
int CQoset::DeleteDependentRows(CQodbs* db, int nTab)
{
    const QString code = GetCode();
    if (code.isEmpty())
        return 1;
    QList<CFieldRalate> relations;
    referencingRelations(*this, db, nTab, relations);
    for (const CFieldRalate& relation : std::as_const(relations)) {
        if (!relation.cascade)
            continue;
        if (!db->Execute(QStringLiteral("Delete From %1 %2").arg(relation.table, codeFilter(*this, relation, code))))
            return 0;
    }
    return 1;
}

int CQoset::DeleteOwnGrants(CQodbs* db, int nTab, const QString& oprCode)
{
    QString where = TabOprTableCondition(GetTableName(nTab)) + QStringLiteral(" And KNO=") + QuoteText(GetCode());
    if (UsesUnit(nTab))
        where += QStringLiteral(" And HDO=") + QuoteText(GetUnit());
    if (!oprCode.isEmpty())
        where += QStringLiteral(" And ") + MakeLikeCondition(QStringLiteral("OPR"), oprCode);
    return db->Execute(QStringLiteral("Delete From ") + QoTableClassOf<CTabOprTable>().GetTableName(0)
                       + QStringLiteral(" Where ") + where)
        ? 1
        : 0;
}

int CQoset::WriteLog(CQodbs* db, int nTab, QChar operation, const QString& text) const
{
    return SetClass().WriteLog(db, nTab, operation, text) ? 1 : 0;
}

// Rows of other tables that name the copied code go with it to its new code and unit.
int CQoset::CopyDependentRows(CQodbs* db, int nTab, const QString& unit, const QString& newCode, CQodbs* source,
                              int sourceTab, const QString& sourceUnit, const QString& sourceCode)
{
    if (GetTableName(nTab).compare(GetTableName(sourceTab), Qt::CaseInsensitive) != 0)
        return 1;
    QList<CFieldRalate> relations;
    QosetReferencingRelations(*this, db, nTab, relations);
    for (const CFieldRalate& relation : std::as_const(relations)) {
        if (!(relation.kind & QoRelationCopied))
            continue;
        CQords reader;
        int variant = 0;
        if (!CQords::CreateForTable(relation.table, reader, &variant))
            continue;
        // Only a declared column of a declared table is named in the statements.
        const int column = reader.FindColumnByName(relation.field);
        if (column < 0)
            continue;
        QString condition = IsHierarchical() ? MakeLikeCondition(relation.field, sourceCode)
                                             : relation.field + u'=' + QuoteText(sourceCode);
        if (!sourceUnit.isEmpty() && reader.HasUnitColumn())
            condition += QStringLiteral(" And ") + MakeLikeCondition(reader.GetFieldNameByKind(QoKindUnit), sourceUnit);
        QList<CQords> rows;
        if (CQordsSql::Select(reader, source, variant, CombineConditions(1, condition, relation.condition, 2), &rows)
            < 0)
            return 0;
        for (CQords& row : rows) {
            if (row.HasUnitColumn())
                row.SetUnit(unit);
            QString& value = row.GetStr(column);
            value = newCode + value.mid(sourceCode.size());
        }
        if (!rows.isEmpty() && CQordsSql::InsertRecords(reader, db, variant, rows) != 1)
            return 0;
    }
    return 1;
}
