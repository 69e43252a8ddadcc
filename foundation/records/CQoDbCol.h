#pragma once

#include "foundation/records/CQov.h"

#include <QList>
#include <QString>
#include <QStringList>

// The role of a column in its table.
enum QoColumnKind : int {
    QoKindNormal = 0,
    QoKindUnit = 1,       // internal accounting unit, key name "HDO"
    QoKindCode = 2,       // code, "KNO"
    QoKindParent = 3,     // parent code, "FNO"
    QoKindName = 4,       // name, "NA"
    QoKindOperator = 5,
    QoKindPassword = 6,   // inserted, never updated
    QoKindPrinter = 7,
    QoKindMnemonic = 8,   // "ZJM"
    QoKindOperators = 9,  // authorised operators, "OPRS"
    QoKindYear = 10,
    QoKindMonth = 12,
    QoKindDay = 13,
    QoKindTimeStamp = 15,
};

// One column declaration of a table class. The constructor adjusts the declaration by its
// kind once; later changes to the fields are not adjusted again.
class CQoDbCol {
public:
    // The unit column "HDO"; every new element of an array of declarations starts as it.
    CQoDbCol();
    CQoDbCol(const QString& field, const QString& caption, int type = QoTypeInteger, int width = 0, int extra = 0,
             int decimals = 0, const CQov& defaultValue = CQov(), bool key = false, bool computed = false,
             int kind = QoKindNormal, int listWidth = -1, int alignment = 0, bool optional = true);

    static CQoDbCol InitUnitColumn() { return CQoDbCol(); }
    // A text declaration without field name, for display only; the flag character goes to the tag.
    static CQoDbCol InitDisplayColumn(QChar flag, const QString& caption, int listWidth, int alignment, bool optional);
    // A text declaration without field name that carries an SQL expression.
    static CQoDbCol InitExpressionColumn(const QString& caption, QChar flag, const QString& expression, bool computed);

    void Copy(const CQoDbCol& other) { *this = other; }

    QString GetKeyName() const;
    bool MatchesName(const QString& name) const;
    // The SQL literal of an empty value, and of the default value, of the declared type.
    QString GetEmptyLiteral() const;
    QString GetDefaultLiteral() const;

    // Stored columns are inserted; of these, all but passwords are updated.
    bool IsStored() const { return !computed; }
    bool IsUpdated() const { return !computed && kind != QoKindPassword; }
    bool IsText() const { return type == QoTypeWChar || type == QoTypeLongVarWChar; }

    QString field;          // the column's name in the table; empty for display declarations
    QString caption;        // shown in lists, messages and validation texts
    int type = QoTypeInteger;
    int width = 0;          // texts: most characters; type 5: the precision of the SQL type
    int extra = 0;          // for the declaring class; the framework does not read it
    int decimals = 0;       // type 5: decimals values are rounded to when written; the scale
    CQov defaultValue;      // a value without type means there is no default
    bool key = false;       // part of the key: key conditions, default order, the index
    bool computed = false;  // not stored: never inserted, updated or validated
    int kind = QoKindNormal;
    int listWidth = -1;     // -1 hides the column in list views
    int alignment = 0;
    bool optional = true;   // listings may leave it out when empty in every row
    bool mayBeEmpty = true; // false: a text value must not be empty
    QString alias;          // preferred as key name, matched by MatchesName
    QString expression;     // an SQL expression a declaring class attaches to a computed column
    int tag = 0;            // a flag character, or the position after RenumberColumns
    int namedPos = -1;      // the position code reads the column at by name (an enum of its class); -1 none
};

// Inserting into an array of declarations moves them bitwise, as it does values.
Q_DECLARE_TYPEINFO(CQoDbCol, Q_RELOCATABLE_TYPE);

using CQoDbColArray = QList<CQoDbCol>;

// A declaration written by name, for table classes:
//
//     columns << Col::Text("OPNO", "代码", 3).Kind(QoKindCode).ListWidth(60).Pos(COpr::ColCode)
//
// It becomes the declaration the CQoDbCol constructor makes of the same arguments, so a kind
// adjusts it after everything else, exactly as there. NotEmpty, Alias, Expression and Pos
// set what the constructor does not take, after it. Pos binds the column to the name code
// reads it by; the declaration test holds every bound column to its place.
class Col {
public:
    static Col Text(const QString& field, const QString& caption, int width)
    {
        return Col(field, caption, QoTypeWChar, width);
    }
    static Col LongText(const QString& field, const QString& caption, int width)
    {
        return Col(field, caption, QoTypeLongVarWChar, width);
    }
    static Col Int(const QString& field, const QString& caption) { return Col(field, caption, QoTypeInteger, 0); }
    static Col Bool(const QString& field, const QString& caption) { return Col(field, caption, QoTypeBoolean, 0); }
    // A decimal number: the precision and scale of its SQL type; values are rounded to the
    // decimals when written.
    static Col Number(const QString& field, const QString& caption, int precision, int decimals)
    {
        return Col(field, caption, QoTypeDouble, precision).Decimals(decimals);
    }
    static Col Money(const QString& field, const QString& caption) { return Col(field, caption, QoTypeCurrency, 0); }
    static Col Date(const QString& field, const QString& caption) { return Col(field, caption, QoTypeFileTime, 0); }
    static Col Bytes(const QString& field, const QString& caption)
    {
        return Col(field, caption, QoTypeLongVarBinary, 0);
    }
    static Col Of(int type, const QString& field, const QString& caption, int width = 0)
    {
        return Col(field, caption, type, width);
    }

    Col& Caption(const QString& text) { m_caption = text; return *this; }
    Col& Width(int width) { m_width = width; return *this; }
    Col& Decimals(int decimals) { m_decimals = decimals; return *this; }
    Col& Extra(int extra) { m_extra = extra; return *this; }
    Col& Default(const CQov& value) { m_default = value; return *this; }
    Col& Default(const QString& text) { m_default = CQov(text); return *this; }
    Col& Default(const char* text) { m_default = CQov(text); return *this; }
    Col& Default(int value);
    Col& Default(double value);
    Col& Key(bool on = true) { m_key = on; return *this; }
    Col& Computed(bool on = true) { m_computed = on; return *this; }
    Col& Kind(int kind) { m_kind = kind; return *this; }
    Col& ListWidth(int width) { m_listWidth = width; return *this; }
    Col& Align(int alignment) { m_alignment = alignment; return *this; }
    // Listings may leave the column out when it is empty in every row (the default).
    Col& Optional(bool on) { m_optional = on; return *this; }
    // A text value must not be empty.
    Col& NotEmpty() { m_notEmpty = true; return *this; }
    Col& Alias(const QString& alias) { m_alias = alias; return *this; }
    Col& Expression(const QString& expression) { m_expression = expression; return *this; }
    Col& Pos(int position) { m_pos = position; return *this; }

    CQoDbCol Build() const;
    operator CQoDbCol() const { return Build(); }  // NOLINT: a declaration is what it stands for

private:
    Col(const QString& field, const QString& caption, int type, int width)
        : m_field(field)
        , m_caption(caption)
        , m_type(type)
        , m_width(width)
    {
    }

    QString m_field;
    QString m_caption;
    int m_type;
    int m_width;
    int m_extra = 0;
    int m_decimals = 0;
    CQov m_default;
    bool m_key = false;
    bool m_computed = false;
    int m_kind = QoKindNormal;
    int m_listWidth = -1;
    int m_alignment = 0;
    bool m_optional = true;
    bool m_notEmpty = false;
    QString m_alias;
    QString m_expression;
    int m_pos = -1;
};

// One index declaration: its name, its columns in order and whether it refuses a second row
// with the same values.
class CQoDbIndex {
public:
    CQoDbIndex() = default;
    // columns: names separated by ",", empty items dropped.
    CQoDbIndex(const QString& name, const QString& columns, bool unique = false);
    CQoDbIndex(const QString& name, const QStringList& columns, bool unique = false);

    QString name;
    QStringList columns;
    bool unique = false;
};

// The definition of one table, from which it is created and repaired.
class CQoTableDef {
public:
    QString name;
    CQoDbColArray columns;
    QList<CQoDbIndex> indexes;
};

// One column of a reference by several columns: the referring table's column and the column
// of the referred table whose value it holds.
struct CQoColumnLink {
    QString own;
    QString referred;
};

// A column of one table that refers to another table.
class CFieldRalate {
public:
    CFieldRalate() = default;
    CFieldRalate(const QString& table, const QString& field, const QString& condition = QString(),
                 bool cascade = false, const QString& unitField = QStringLiteral("HDO"), int kind = 0);

    QString table;      // the table referred to, or in a list of referring relations the referring table
    QString field;      // the referring column (several separated by "," where a class says so)
    QString condition;  // an SQL condition restricting the referring rows
    bool cascade = false;  // referring rows go with the row they refer to instead of blocking its deletion
    QString unitField = QStringLiteral("HDO");  // the unit column of the referring table
    int kind = 0;       // bit 0: skipped when a code moves below itself; bit 1: kept by the restricted in-use check;
                        // bit 2 (QoRelationCopied): the referring rows are copied with a pasted record
    // A reference by several columns (to a voucher by its month and number) names them here,
    // field then listing the referring key columns: the links that identify the referred row,
    // and those whose referring column takes the referred column's new value when that row
    // changes.
    QList<CQoColumnLink> keyColumns;
    QList<CQoColumnLink> followColumns;
};

inline constexpr int QoRelationCopied = 4;

// The period expressions of a table: year, month, day, the time-stamp column and a fifth
// text for the table classes.
struct CQoPeriodCols {
    QString year;
    QString month;
    QString day;
    QString timeStamp;
    QString fifth;
};

int FindColumn(const QString& name, const CQoDbColArray& columns);
int FindColumnOfKind(int kind, const CQoDbColArray& columns);
// The neutral SQL type of a declaration, with engine markers between \a and \b; empty for
// types that have none.
QString GetColumnSqlType(const CQoDbCol& column);
// One entry per stored column in order: its field name, or with light set its empty literal
// for every column that is not the unit, code, parent or name. Returns the count.
int GetSelectColumnList(const CQoDbColArray& columns, QStringList& out, bool light);
// All columns separated by ","; a computed one as its default literal " As " its field name.
QString BuildSelectAsList(const QString& prefix, const CQoDbColArray& columns);
int RenumberColumns(CQoDbColArray& columns);
// The substring functions of column formulas: "LEFT", "RIGHT", "MID".
int GetSubstrFuncIndex(const QString& name);
QString GetSubstrFuncName(int index);
// Appends the 14 columns of a stored font; returns the new count.
int AddLogFontColumns(CQoDbColArray& columns);
