/*
 * Answers questions about a kind of table from its column declaration, and keeps the process-wide
 * lists of table classes and of the tables that role kinds refer to. GetColumns is the source:
 * Declaration turns its result into columns, blank values and role positions, and the order,
 * index, relation and period answers are derived from those columns. The registry holds plain
 * pointers and names under one mutex and compares class and table names without case. Classes and
 * kind tables must be registered before the lookups or GetFieldRelations can use them.
 */
#include "foundation/records/CQoTableClass.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
// One mutex guards both containers. The class pointers are not owned and nothing here deletes
// them, so a registered object must outlive every use of a lookup's result.
struct Registry {
    QMutex mutex;
    QList<const CQoTableClass*> classes;
    QHash<int, QString> kindTables;
};

Registry& TheRegistry()
{
    // Built on first use, so a registration works whatever the order of static initialisation; C++
    // makes this construction thread-safe.
    static Registry registry;
    return registry;
}
} // namespace

CQoTableClass::CQoTableClass(const QString& className)
    : m_className(className)
{
}

CQoTableClass::~CQoTableClass() = default;

int CQoTableClass::GetColumns(CQoDbColArray& columns) const
{
    columns.clear();
    // A default-constructed column is the unit column, so it needs no further settings. It goes in
    // first to be column 0.
    if (HasUnitColumn())
        columns << CQoDbCol();
    if (IsHierarchical())
        columns << Col::Int(QStringLiteral("CLS"), QStringLiteral("级次")).Computed();
    return int(columns.size());
}

CQoDeclaration::CQoDeclaration(const CQoDbColArray& declared)
    : columns(declared)
{
    blank.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const CQoDbCol& column = columns.at(i);
        // A default of the declared class keeps the declared code; one of another class
        // brings its own type.
        CQov value = CQov::OfType(column.type);
        // Class 0 means that no default was declared; the value made from the column's type then
        // stays.
        if (column.defaultValue.GetClass() != 0)
            value.Copy(column.defaultValue);
        // One value goes in for each column, so an index means the same in blank and in columns,
        // and the role positions fit both.
        blank << value;
        // Each match overwrites the position, so the last column of a kind counts. With the unit
        // at 0, the code at 2 and no other role column, unitPos is 0, codePos is 2 and the others
        // stay -1.
        switch (column.kind) {
        case QoKindUnit:
            unitPos = int(i);
            break;
        case QoKindCode:
            codePos = int(i);
            break;
        case QoKindParent:
            parentPos = int(i);
            break;
        case QoKindName:
            namePos = int(i);
            break;
        default:
            break;
        }
    }
}

std::shared_ptr<const CQoDeclaration> CQoTableClass::Declaration() const
{
    // This calls the virtual GetColumns. A first call from a constructor would keep the columns of
    // the class built so far, because the overrides further down are not active yet.
    const auto build = [this] {
        CQoDbColArray columns;
        GetColumns(columns);
        return std::make_shared<const CQoDeclaration>(columns);
    };
    if (!CachesColumns())
        return build();
    // Threads asking for the first time together wait for one build, and m_declaration is not
    // written again after it. GetColumns must not ask this object for Declaration or
    // GetColumnArray, since that would enter the same call_once again and hang.
    std::call_once(m_declared, [&] { m_declaration = build(); });
    return m_declaration;
}

QList<int> CQoTableClass::GetTableVariants() const
{
    // QoFindTableClassByTable tries just the variants listed here, so a class that serves several
    // tables must override this together with GetTableName.
    return {0};
}

QString CQoTableClass::GetTableName(int) const
{
    return m_className.mid(1);
}

QString CQoTableClass::GetCaption(int) const
{
    return QString();
}

QString CQoTableClass::GetCaptionFor(CQodbs*, int nTab) const
{
    return GetCaption(nTab);
}

bool CQoTableClass::HasUnitColumn() const
{
    return false;
}

bool CQoTableClass::UsesUnit(int) const
{
    return HasUnitColumn();
}

bool CQoTableClass::IsUnitStrict(int) const
{
    return true;
}

bool CQoTableClass::IsHierarchical() const
{
    return false;
}

bool CQoTableClass::UsesHierarchy(int) const
{
    return IsHierarchical();
}

int CQoTableClass::GetTypeNo(int) const
{
    return 0;
}

int CQoTableClass::NegativeIsEmpty(int) const
{
    return 0;
}

QString CQoTableClass::GetOrderBy(int nTab) const
{
    const CQoDbColArray columns = GetColumnArray();
    QString list;
    const int code = FindColumnOfKind(QoKindCode, columns);
    if (code >= 0)
        list += QLatin1Char(',') + columns.at(code).field;
    const int unit = FindColumnOfKind(QoKindUnit, columns);
    if (UsesUnit(nTab) && unit >= 0)
        list += QLatin1Char(',') + columns.at(unit).field;
    // The key columns are a fallback for when neither the code nor the unit went into the list;
    // they are not appended to those.
    if (list.isEmpty()) {
        for (const CQoDbCol& column : columns) {
            if (column.key)
                list += QLatin1Char(',') + column.field;
        }
    }
    if (list.isEmpty())
        return QString();
    // Each part was added with a comma in front and mid(1) drops the first one: ",A,B" becomes "
    // Order By A,B".
    return QStringLiteral(" Order By ") + list.mid(1);
}

QString CQoTableClass::GetColumnUseText(CQodbs*, int nTab, const CQoDbCol& column) const
{
    if ((column.kind == QoKindUnit && !UsesUnit(nTab)) || (column.kind == QoKindParent && !UsesHierarchy(nTab)))
        return QStringLiteral("不使用");
    return QString();
}

int CQoTableClass::GetIndexes(QList<CQoDbIndex>& indexes, int nTab) const
{
    indexes.clear();
    QStringList keys;
    // Key columns enter in declaration order, which becomes their order in the index.
    for (const CQoDbCol& column : GetColumnArray()) {
        if (column.key)
            keys << column.field;
    }
    // Index names are unique in the whole database (a table may not lend its name to one).
    if (!keys.isEmpty())
        indexes << CQoDbIndex(GetTableName(nTab) + QStringLiteral("_1"), keys);
    return int(indexes.size());
}

CQoTableDef CQoTableClass::BuildTableDef(int nTab) const
{
    CQoTableDef def;
    def.name = GetTableName(nTab);
    GetColumns(def.columns);
    GetIndexes(def.indexes, nTab);
    return def;
}

int CQoTableClass::GetFieldRelations(CQodbs*, int nTab, QList<CFieldRalate>& relations) const
{
    const QString units = QoKindTable(QoKindUnit);
    const QString operators = QoKindTable(QoKindOperator);
    for (const CQoDbCol& column : GetColumnArray()) {
        if (column.kind == QoKindUnit && UsesUnit(nTab)) {
            if (units.isEmpty())
                continue;
            // In a variant that is not strict, a row with an empty unit belongs to every unit and
            // must not count as a reference. For the column HDO the condition is HDO<>'', which
            // also leaves out NULL, since SQL does not take that comparison as true.
            const QString condition = IsUnitStrict(nTab) ? QString() : column.field + QStringLiteral("<>''");
            relations << CFieldRalate(units, column.field, condition, false);
        } else if (column.kind == QoKindOperator && !column.computed && !operators.isEmpty()) {
            relations << CFieldRalate(operators, column.field, QString(), BelongsToOperator(nTab));
        }
    }
    return int(relations.size());
}

bool CQoTableClass::BelongsToOperator(int) const
{
    return false;
}

bool CQoTableClass::GetPeriodColumns(CQodbs*, int, CQoPeriodCols& periods) const
{
    // Starting from empty names keeps an earlier table's columns from passing for this one's.
    periods = CQoPeriodCols();
    for (const CQoDbCol& column : GetColumnArray()) {
        switch (column.kind) {
        case QoKindYear:
            periods.year = column.field;
            break;
        case QoKindMonth:
            periods.month = column.field;
            break;
        case QoKindDay:
            periods.day = column.field;
            break;
        case QoKindTimeStamp:
            periods.timeStamp = column.field;
            break;
        default:
            break;
        }
    }
    // Each missing part is cut from the next finer one, and the order of the steps lets each use
    // the one before. A time stamp T alone gives the day Left(T,8), the month Left(Left(T,8),6)
    // and the year as the first 4 characters of that, so the text must begin with year, month and
    // day.
    if (!periods.timeStamp.isEmpty() && periods.day.isEmpty())
        periods.day = QStringLiteral("Left(") + periods.timeStamp + QStringLiteral(",8)");
    if (!periods.day.isEmpty() && periods.month.isEmpty())
        periods.month = QStringLiteral("Left(") + periods.day + QStringLiteral(",6)");
    if (!periods.month.isEmpty() && periods.year.isEmpty())
        periods.year = QStringLiteral("Left(") + periods.month + QStringLiteral(",4)");
    // Any finer part has filled the year by now, so false means that the table has none of the
    // four columns.
    return !periods.year.isEmpty();
}

int CQoTableClass::UpdateReferences(int, const QString&, CQodbs*, const QString&, CQodbs*) const
{
    return -1;
}

QString CQoTableClass::GetTerm(const QString& placeholder, int) const
{
    static const struct {
        const char16_t* placeholder;
        const char16_t* term;
    } kTerms[] = {
        {u"##code@", u"代码"}, {u"##rds@", u"科目"},     {u"##father@", u"父目"}, {u"##sub@", u"子目"},
        {u"##name@", u"科目名称"}, {u"##numna@", u"个"}, {u"##imf@", u"账务资料"},
    };
    // The whole placeholder is compared, with "##", "@" and case. An empty answer makes
    // ReplaceTerms drop the placeholder.
    for (const auto& entry : kTerms) {
        if (placeholder == QStringView(entry.placeholder))
            return QString::fromUtf16(entry.term);
    }
    return QString();
}

void QoRegisterTableClass(const CQoTableClass* tableClass)
{
    if (!tableClass)
        return;
    Registry& registry = TheRegistry();
    QMutexLocker lock(&registry.mutex);
    // Registering the same object again does nothing. Another object with a known name is refused
    // with a warning, which keeps the lookup by name unambiguous.
    for (const CQoTableClass* known : std::as_const(registry.classes)) {
        if (known == tableClass)
            return;
        if (known->ClassName().compare(tableClass->ClassName(), Qt::CaseInsensitive) == 0) {
            qWarning("Two table classes are named %s; the first one stays", qUtf8Printable(known->ClassName()));
            return;
        }
    }
    registry.classes << tableClass;
}

const CQoTableClass* QoFindTableClass(const QString& className)
{
    Registry& registry = TheRegistry();
    QMutexLocker lock(&registry.mutex);
    for (const CQoTableClass* known : std::as_const(registry.classes)) {
        if (known->ClassName().compare(className, Qt::CaseInsensitive) == 0)
            return known;
    }
    return nullptr;
}

const CQoTableClass* QoFindTableClassByTable(const QString& tableName, int* nTab)
{
    // Working on a copy leaves the mutex free while the virtual methods below run; an override
    // that calls QoKindTable would otherwise block on the non-recursive mutex.
    const QList<const CQoTableClass*> classes = QoRegisteredTableClasses();
    for (const CQoTableClass* known : classes) {
        for (int variant : known->GetTableVariants()) {
            // The first match in registration order wins, and nTab is written on a match only.
            if (known->GetTableName(variant).compare(tableName, Qt::CaseInsensitive) == 0) {
                if (nTab)
                    *nTab = variant;
                return known;
            }
        }
    }
    return nullptr;
}

QList<const CQoTableClass*> QoRegisteredTableClasses()
{
    Registry& registry = TheRegistry();
    QMutexLocker lock(&registry.mutex);
    // The copy is made before the lock is released; classes registered later do not appear in it.
    return registry.classes;
}

void QoSetKindTable(int kind, const QString& tableName)
{
    Registry& registry = TheRegistry();
    QMutexLocker lock(&registry.mutex);
    if (tableName.isEmpty())
        registry.kindTables.remove(kind);
    else
        registry.kindTables.insert(kind, tableName);
}

QString QoKindTable(int kind)
{
    Registry& registry = TheRegistry();
    QMutexLocker lock(&registry.mutex);
    // A kind without an entry gives an empty name, which GetFieldRelations takes as no reference.
    return registry.kindTables.value(kind);
}
