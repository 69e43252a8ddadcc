#pragma once

#include "foundation/records/CQoDbCol.h"

#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class CQodbs;

// A class's declaration as records start from it: the columns, the values of a new row and
// the positions of the unit, code, parent and name columns.
struct CQoDeclaration {
    CQoDbColArray columns;
    QList<CQov> blank;
    int unitPos = -1;
    int codePos = -1;
    int parentPos = -1;
    int namePos = -1;

    explicit CQoDeclaration(const CQoDbColArray& declared);
};

// What a table class is: one stateless object per class that answers the class's questions
// (its columns, its table name for a table variant, its unit and hierarchy rules, its words
// for the shared messages ...). Every record (CQords) points to the object of its class, so
// a record keeps its class when it is copied, held in an array or passed by value.
//
// A module declares a table class by deriving from this class (or from a class derived from
// it), naming the class in the constructor and overriding what differs:
//
//     class CQoLogTable : public CQoTableClass {
//     public:
//         CQoLogTable() : CQoTableClass(QStringLiteral("CQoLog")) {}
//         int GetColumns(CQoDbColArray& columns) const override;   // base first, then its own
//         QString GetCaption(int nTab) const override;
//     };
//
// and, when it wants typed accessors, a record class without data members of its own, which
// names the positions code reads its values at:
//
//     class CQoLog : public CQords {
//     public:
//         enum { ColTime = 0, ColModule = 1, ... };
//         CQoLog() : CQords(QoTableClassOf<CQoLogTable>()) {}
//     };
//
// The declaration binds every named position to its column, once:
//
//     columns << Col::Text("sT", "进入时间", 14).Key().Kind(QoKindTimeStamp).Pos(CQoLog::ColTime) ...
//
// and the module registers the class with its tables (QoRegisterTableClass).
//
// The operations take nTab, the table variant, which selects one of several tables a class
// may serve; the base answers ignore it.
class CQoTableClass {
public:
    explicit CQoTableClass(const QString& className = QStringLiteral("CQords"));
    virtual ~CQoTableClass();
    CQoTableClass(const CQoTableClass&) = delete;
    CQoTableClass& operator=(const CQoTableClass&) = delete;

    // The class's name, as the table name rule reads it ("CQoLog").
    const QString& ClassName() const { return m_className; }

    // The declaration: the unit column when HasUnitColumn, then the level column "CLS" when
    // IsHierarchical. A table class calls the base first and appends its own columns, so the
    // unit column, when there is one, is column 0. Returns the number of columns.
    virtual int GetColumns(CQoDbColArray& columns) const;
    // The declaration GetColumns gives, built once and kept (arrays share their elements, so a
    // copy is cheap).
    CQoDbColArray GetColumnArray() const { return Declaration()->columns; }
    // The kept declaration with the values of a new row. A class whose declaration changes
    // (with a setting or the data file) answers false to CachesColumns and gets a new one
    // every time.
    std::shared_ptr<const CQoDeclaration> Declaration() const;
    virtual bool CachesColumns() const { return true; }

    // The table variants the class serves, for the lookup of a class by table name.
    virtual QList<int> GetTableVariants() const;
    // The class name without its first character ("CQoLog" keeps the table "QoLog").
    virtual QString GetTableName(int nTab) const;
    virtual QString GetCaption(int nTab) const;
    // A caption that may depend on the data file; the base gives GetCaption.
    virtual QString GetCaptionFor(CQodbs* db, int nTab) const;
    virtual bool HasUnitColumn() const;
    // Rows of this variant belong to an accounting unit each (base: HasUnitColumn).
    virtual bool UsesUnit(int nTab) const;
    // When false, rows with an empty or NULL unit belong to every unit (base: true).
    virtual bool IsUnitStrict(int nTab) const;
    // The table is a hierarchy of codes and carries the level column "CLS".
    virtual bool IsHierarchical() const;
    // The parent code is in use for this variant (base: IsHierarchical).
    virtual bool UsesHierarchy(int nTab) const;
    // The type number for rights and the operation log (base 0).
    virtual int GetTypeNo(int nTab) const;
    // -1: SetInt with a negative number empties the text column, GetInt reads empty as -1.
    virtual int NegativeIsEmpty(int column) const;
    // " Order By " and the code (then the unit when the variant uses units), else the key
    // columns; empty when there are none.
    virtual QString GetOrderBy(int nTab) const;
    // "不使用" for the unit column of a variant without units and for the parent column of a
    // variant without hierarchy; otherwise empty.
    virtual QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const;
    // One index over the key columns, named after the table and a number. Returns the count.
    virtual int GetIndexes(QList<CQoDbIndex>& indexes, int nTab) const;
    CQoTableDef BuildTableDef(int nTab) const;

    // Appends the references of this table's columns to other tables and returns the array's
    // count: the unit column, when the variant uses units, and every stored operator column
    // refer to the tables registered for their kinds (QoSetKindTable); a kind without a table
    // refers to nothing.
    virtual int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const;
    // Rows of this variant belong to the operator their operator columns name and go with
    // him (his rights, his disabled menus); base false.
    virtual bool BelongsToOperator(int nTab) const;
    // The year, month, day and time-stamp expressions; true when there is a year.
    virtual bool GetPeriodColumns(CQodbs* db, int nTab, CQoPeriodCols& periods) const;
    // The table's word for a message placeholder such as "##code@"; empty when unknown.
    virtual QString GetTerm(const QString& placeholder, int nTab) const;
    // Carries the rows the unit sourceUnit sees in this table of the source data file into the
    // unit targetUnit of the target. -1 (the base): the rows are copied as they are by the
    // record layer (UpdateReferences, RecordTransfer.h). A class whose rows must be merged into
    // the target's answers 1, or 0 with the reason in the target's error.
    virtual int UpdateReferences(int nTab, const QString& targetUnit, CQodbs* target, const QString& sourceUnit,
                                 CQodbs* source) const;

private:
    QString m_className;
    mutable std::once_flag m_declared;
    mutable std::shared_ptr<const CQoDeclaration> m_declaration;
};

// Table classes by name. Registration is explicit: the application registers the system
// tables at start-up and every module the tables of its list when its data type is installed
// (a registration in a static initialiser would go when the linker drops its file).
void QoRegisterTableClass(const CQoTableClass* tableClass);
// The class of that name (ignoring case), or null.
const CQoTableClass* QoFindTableClass(const QString& className);
// The class serving that table (ignoring case) and the variant it serves it as, or null.
const CQoTableClass* QoFindTableClassByTable(const QString& tableName, int* nTab = nullptr);
QList<const CQoTableClass*> QoRegisteredTableClasses();

// The one object of a table class.
template <class T>
const T& QoTableClassOf()
{
    static const T instance;
    return instance;
}

// Registers the one object of each class.
template <class... T>
void QoRegisterTableClasses()
{
    (QoRegisterTableClass(&QoTableClassOf<T>()), ...);
}

// The table that columns of a role kind refer to: the unit column to the internal units, an
// operator column to the operators. The module that keeps the table registers it, so that the
// layers below never name it; an empty name takes the registration back.
void QoSetKindTable(int kind, const QString& tableName);
// The registered table of the kind, or "".
QString QoKindTable(int kind);
