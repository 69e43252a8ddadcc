#pragma once

#include "foundation/records/CBlob.h"
#include "foundation/records/CQoDbCol.h"
#include "foundation/records/CQoTableClass.h"
#include "foundation/records/CQov.h"

#include <QChar>
#include <QList>
#include <QString>

class CQodbs;
struct CQoTable;

// An error message pinned to a column: the text and the key name of the column it concerns.
struct CQoColumnError {
    QString text;
    QString field;
};

// The record base: one row of one table. It holds the values in column order, the
// positions of the unit, code, parent and name columns and three free texts, and points to
// its table class, which answers everything about the table. Records are plain values:
// copies, arrays of records and records passed by value keep their class.
class CQords {
public:
    // A record of the base class, without values.
    CQords();
    // A record of that class, shaped by InitSchema. The class object must outlive the record:
    // pass QoTableClassOf<T>(), never a temporary.
    explicit CQords(const CQoTableClass& tableClass);
    CQords(const CQoTableClass&&) = delete;
    // A record of the base class holding copies of the values; no role positions.
    explicit CQords(const QList<CQov>& values);
    // A record of the base class shaped by the declaration (LoadSchema).
    explicit CQords(const CQoDbColArray& columns);

    CQords(const CQords&) = default;
    CQords(CQords&&) noexcept = default;
    // Assignment takes the other record's class too; Copy keeps this record's class.
    CQords& operator=(const CQords&) = default;
    CQords& operator=(CQords&&) noexcept = default;
    ~CQords() = default;

    const CQoTableClass& TableClass() const { return *m_class; }
    bool IsKindOf(const CQoTableClass& tableClass) const { return m_class == &tableClass; }
    // A new record of the registered class of that name; false (and out untouched) when no
    // such class is registered.
    static bool CreateObject(const QString& className, CQords& out);
    // A new record of the registered class that serves the table, and the variant.
    static bool CreateForTable(const QString& tableName, CQords& out, int* nTab = nullptr);

    // ---- Row ----
    void Reset();
    void LoadSchema(const CQoDbColArray& columns);
    // Shapes the row by the class's declaration; called again it resets the row to its defaults.
    void InitSchema();
    // Copies the role positions, the texts and the values; this record keeps its class.
    void Copy(const CQords& other);

    int GetValueCount() const { return int(m_values.size()); }
    const QList<CQov>& GetValues() const { return m_values; }
    // Positions outside the values throw std::invalid_argument.
    CQov& GetValue(int position);
    const CQov& GetValue(int position) const;
    // The storage of a value in the view that matches its class (a view that does not match
    // throws std::invalid_argument as well).
    QString& GetStr(int position) { return GetValue(position).TextRef(); }
    const QString& GetStr(int position) const { return GetValue(position).TextRef(); }
    qint32& GetLong(int position) { return GetValue(position).IntRef(); }
    qint32 GetLong(int position) const { return GetValue(position).IntRef(); }
    double& GetDouble(int position) { return GetValue(position).DoubleRef(); }
    double GetDouble(int position) const { return GetValue(position).DoubleRef(); }
    QoDateValue& GetDate(int position) { return GetValue(position).DateRef(); }
    const QoDateValue& GetDate(int position) const { return GetValue(position).DateRef(); }
    CBlob& GetBinary(int position) { return GetValue(position).BytesRef(); }
    const CBlob& GetBinary(int position) const { return GetValue(position).BytesRef(); }
    // CQov::GetInt with NegativeIsEmpty as the result for an empty text.
    int GetInt(int position) const;
    // A negative number empties a text column whose class says NegativeIsEmpty; otherwise
    // the value is set from the number's text.
    void SetInt(int position, int number);

    int GetUnitPos() const { return m_unitPos; }
    int GetCodePos() const { return m_codePos; }
    int GetParentPos() const { return m_parentPos; }
    int GetNamePos() const { return m_namePos; }
    // The text storage of a role column; throws std::invalid_argument without that column.
    QString& GetUnitData() { return RoleData(m_unitPos); }
    QString& GetCodeData() { return RoleData(m_codePos); }
    QString& GetParentData() { return RoleData(m_parentPos); }
    QString& GetNameData() { return RoleData(m_namePos); }
    // The role column's text; empty without that column.
    QString GetUnit() const { return RoleText(m_unitPos); }
    QString GetCode() const { return RoleText(m_codePos); }
    QString GetParent() const { return RoleText(m_parentPos); }
    QString GetName() const { return RoleText(m_namePos); }
    // false without that column.
    bool SetUnit(const QString& text) { return SetRoleText(m_unitPos, text); }
    bool SetCode(const QString& text) { return SetRoleText(m_codePos, text); }
    bool SetParent(const QString& text) { return SetRoleText(m_parentPos, text); }
    bool SetName(const QString& text) { return SetRoleText(m_namePos, text); }

    // The three free texts: kept, copied, compared and written into the text form.
    QString& Text1() { return m_text1; }
    const QString& Text1() const { return m_text1; }
    QString& Text2() { return m_text2; }
    const QString& Text2() const { return m_text2; }
    QString& Text3() { return m_text3; }
    const QString& Text3() const { return m_text3; }

    // In a template, "HDO", "KNO" and "NA" become the unit, the code and the name ("KNO(NA)"
    // gives the code and the name in brackets); empty when the code is empty.
    QString ExpandKeyTemplate(const QString& keyTemplate) const;

    // ---- Comparison ----
    bool IsValueEqual(const CQords& other, int position) const;
    // The three texts, the number of values and every value are equal.
    bool IsEqual(const CQords& other) const;
    bool Equals(const CQords& other) const { return IsEqual(other); }
    bool Differs(const CQords& other) const { return !IsEqual(other); }

    // ---- The class's answers ----
    int GetColumns(CQoDbColArray& columns) const
    {
        columns = m_class->GetColumnArray();
        return int(columns.size());
    }
    CQoDbColArray GetColumns() const { return m_class->GetColumnArray(); }
    QString GetTableName(int nTab = 0) const { return m_class->GetTableName(nTab); }
    QString GetCaption(int nTab = 0) const { return m_class->GetCaption(nTab); }
    QString GetCaptionFor(CQodbs* db, int nTab = 0) const { return m_class->GetCaptionFor(db, nTab); }
    bool HasUnitColumn() const { return m_class->HasUnitColumn(); }
    bool UsesUnit(int nTab = 0) const { return m_class->UsesUnit(nTab); }
    bool IsUnitStrict(int nTab = 0) const { return m_class->IsUnitStrict(nTab); }
    bool IsHierarchical() const { return m_class->IsHierarchical(); }
    bool UsesHierarchy(int nTab = 0) const { return m_class->UsesHierarchy(nTab); }
    int GetTypeNo(int nTab = 0) const { return m_class->GetTypeNo(nTab); }
    int NegativeIsEmpty(int column) const { return m_class->NegativeIsEmpty(column); }
    QString GetOrderBy(int nTab = 0) const { return m_class->GetOrderBy(nTab); }
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
    {
        return m_class->GetColumnUseText(db, nTab, column);
    }
    int GetIndexes(QList<CQoDbIndex>& indexes, int nTab = 0) const { return m_class->GetIndexes(indexes, nTab); }
    CQoTableDef BuildTableDef(int nTab = 0) const { return m_class->BuildTableDef(nTab); }

    // ---- Declaration lookups ----
    // Position of the column found by name (caption, alias or field name, ignoring case) in
    // the given columns or this class's declaration; copied to out when asked; -1 when absent.
    int FindColumnByName(const QString& name, CQoDbCol* out = nullptr, const CQoDbColArray* columns = nullptr) const;
    int FindColumnByKind(int kind, CQoDbCol* out = nullptr, const CQoDbColArray* columns = nullptr) const;
    // The declaration found, or the default declaration (the unit column "HDO").
    CQoDbCol GetColumnByName(const QString& name) const;
    CQoDbCol GetColumnByKind(int kind) const;
    QString GetFieldNameByKind(int kind) const;
    // The declared width of the column at that position.
    int GetColumnWidth(int position) const;

    // ---- Value ranges ----
    // CQov::Clear on count values from first; a negative count runs to the last value.
    void ClearValues(int first, int count);
    // Every value of the range is empty; a count of 0 or less gives true.
    bool AreValuesEmpty(int first, int count) const;
    // Adds the other record's values (CQov::Add); a negative count runs to this record's last value.
    void AddValues(const CQords& other, int first, int count);
    void FillValues23To25(const CQov& value);

    // ---- Relations, periods, attachments, messages ----
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
    {
        return m_class->GetFieldRelations(db, nTab, relations);
    }
    // The columns elsewhere that refer to this table: the relations of the listed tables that
    // point here, with the referring table's name in place of the table. A table without
    // units is skipped when this record has a unit.
    int GetReferencingRelations(CQodbs* db, int nTab, const QList<CQoTable>& tables,
                                QList<CFieldRalate>& relations) const;
    bool GetPeriodColumns(CQodbs* db, int nTab, CQoPeriodCols& periods) const
    {
        return m_class->GetPeriodColumns(db, nTab, periods);
    }
    // One record per attachment that has bytes, numbered from 1: the last value gets the
    // bytes, the second-last the extension, the third-last the number. Returns the count.
    int MakeBlobRecords(QList<CQords>& out, const QList<CQoBlobItem>& items);
    QString GetTerm(const QString& placeholder, int nTab = 0) const { return m_class->GetTerm(placeholder, nTab); }
    // Replaces every "##...@" placeholder by the class's word; an unknown one vanishes, and an
    // "@" standing before the first "##" stops the replacement.
    QString ReplaceTerms(const QString& text, int nTab = 0) const;
    // The message with its placeholders replaced, for the column of that kind ("HDO" when the
    // table has none) or of that name: what the connection keeps as its error.
    CQoColumnError MakeKindError(int nTab, const QString& message, int kind) const;
    CQoColumnError MakeFieldError(int nTab, const QString& message, const QString& fieldName) const;

    // ---- Search and text form ----
    // FindRecord; when found this record becomes a copy of it, otherwise it is reset to its
    // defaults. Returns the index or -1.
    int FindAndCopy(const CQov& key, int position, const QList<CQords>& records);
    // One line: the first, third and second texts, then every value, separated by the
    // character. Dates are written as ISO texts and bytes in base64, so that every value
    // comes back; nothing is quoted, so a text holding the separator does not.
    QString ToText(QChar separator) const;
    void FromText(const QString& text, QChar separator);

private:
    void Shape(const CQoDeclaration& declaration);
    QString& RoleData(int position);
    QString RoleText(int position) const;
    bool SetRoleText(int position, const QString& text);

    const CQoTableClass* m_class;
    QList<CQov> m_values;
    int m_unitPos = -1;
    int m_codePos = -1;
    int m_parentPos = -1;
    int m_namePos = -1;
    QString m_text1;
    QString m_text2;
    QString m_text3;
};

// One entry of a table list: a table variant and a record of the table's class.
struct CQoTable {
    int nTab = 0;
    CQords record;
};

// Every record of b equals a record of a that no earlier record of b has taken.
bool MatchRecordSets(const QList<CQords>& a, const QList<CQords>& b);
// The index of the first record whose value at the position has the key's text; positions
// -1, -2 and -3 compare the first, third and second texts. -1 when none.
int FindRecord(const CQov& key, int position, const QList<CQords>& records);
// Value 0 of every record becomes a copy of the value.
void SetFirstValueAll(const CQov& value, QList<CQords>& records);
// The attachments of records made by MakeBlobRecords (positions from the prototype).
int ExtractBlobItems(const CQords& prototype, const QList<CQords>& records, QList<CQoBlobItem>& out);
