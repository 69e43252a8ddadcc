/*
 * Turns column declarations into the pieces of SQL and the lookups that table classes need. A
 * declaration is usually written with the Col builder, whose Build calls the CQoDbCol constructor;
 * that constructor lets the column's kind override the arguments. The finished columns sit in an
 * array whose order the select lists follow. The computed flag steers them: GetSelectColumnList
 * leaves such a column out, while BuildSelectAsList puts its default literal in its place.
 */
#include "foundation/records/CQoDbCol.h"

namespace {
CQov IntDefault(int value)
{
    CQov v = CQov::OfType(QoTypeInteger);
    v.IntRef() = value;
    return v;
}

// Doubles the quotes inside, so O'Neil becomes 'O''Neil' and the literal does not end early.
QString Quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}
} // namespace

CQoDbCol::CQoDbCol()
    : field(QStringLiteral("HDO"))
    , caption(QStringLiteral("内部核算单位"))
    , type(QoTypeWChar)
    , width(14)
    , key(true)
    , kind(QoKindUnit)
    , listWidth(-1)
{
}

CQoDbCol::CQoDbCol(const QString& field_, const QString& caption_, int type_, int width_, int extra_, int decimals_,
                   const CQov& defaultValue_, bool key_, bool computed_, int kind_, int listWidth_, int alignment_,
                   bool optional_)
    : field(field_)
    , caption(caption_)
    , type(type_)
    , width(width_)
    , extra(extra_)
    , decimals(decimals_)
    , defaultValue(defaultValue_)
    , key(key_)
    , computed(computed_)
    , kind(kind_)
    , listWidth(listWidth_)
    , alignment(alignment_)
    , optional(optional_)
{
    // Runs after the arguments are stored, so the kind wins: a unit column passed with width 20
    // ends with 14. Kinds without a case keep every argument as given.
    switch (kind) {
    case QoKindUnit:
        caption = QStringLiteral("内部核算单位");
        width = 14;
        key = true;
        optional = false;
        computed = false;
        listWidth = -1;
        type = QoTypeWChar;
        break;
    case QoKindCode:
        key = true;
        computed = false;
        optional = false;
        mayBeEmpty = false;
        type = QoTypeWChar;
        break;
    case QoKindParent:
        key = false;
        optional = false;
        computed = false;
        listWidth = -1;
        type = QoTypeWChar;
        break;
    case QoKindName:
        computed = false;
        optional = false;
        mayBeEmpty = false;
        type = QoTypeWChar;
        break;
    case QoKindOperator:
        // Unlike the unit and printer kinds, a caption that was passed is kept; only an empty one
        // is filled in.
        if (caption.isEmpty())
            caption = QStringLiteral("操作员");
        width = 3;
        computed = false;
        type = QoTypeWChar;
        break;
    case QoKindPassword:
        listWidth = -1;
        type = QoTypeWChar;
        break;
    case QoKindPrinter:
        caption = QStringLiteral("打印机名称");
        width = 30;
        key = true;
        computed = false;
        listWidth = -1;
        type = QoTypeWChar;
        break;
    case QoKindOperators:
        if (caption.isEmpty())
            caption = QStringLiteral("授权操作员");
        width = -1;
        // Forced on, so the column is not part of the stored ones, whatever the caller passed.
        computed = true;
        type = QoTypeWChar;
        break;
    default:
        break;
    }
}

CQoDbCol CQoDbCol::InitDisplayColumn(QChar flag, const QString& caption, int listWidth, int alignment, bool optional)
{
    CQoDbCol column(QString(), caption, QoTypeWChar);
    column.listWidth = listWidth;
    column.alignment = alignment;
    column.optional = optional;
    // The flag shares the tag with the column position: RenumberColumns overwrites it.
    column.tag = flag.unicode();
    return column;
}

CQoDbCol CQoDbCol::InitExpressionColumn(const QString& caption, QChar flag, const QString& expression, bool computed)
{
    CQoDbCol column(QString(), caption, QoTypeWChar);
    column.tag = flag.unicode();
    column.expression = expression;
    column.computed = computed;
    return column;
}

// For the kinds listed the fixed name wins over both alias and field; for the others the alias
// comes before the field.
QString CQoDbCol::GetKeyName() const
{
    switch (kind) {
    case QoKindUnit:
        return QStringLiteral("HDO");
    case QoKindCode:
        return QStringLiteral("KNO");
    case QoKindParent:
        return QStringLiteral("FNO");
    case QoKindName:
        return QStringLiteral("NA");
    case QoKindMnemonic:
        return QStringLiteral("ZJM");
    case QoKindOperators:
        return QStringLiteral("OPRS");
    default:
        return alias.isEmpty() ? field : alias;
    }
}

bool CQoDbCol::MatchesName(const QString& name) const
{
    // Many columns have an empty alias and display columns an empty field; without this test an
    // empty name would match the first of them.
    if (name.isEmpty())
        return false;
    return name.compare(alias, Qt::CaseInsensitive) == 0 || name.compare(caption, Qt::CaseInsensitive) == 0
        || name.compare(field, Qt::CaseInsensitive) == 0;
}

QString CQoDbCol::GetEmptyLiteral() const
{
    switch (type) {
    case QoTypeInteger:
    case QoTypeBoolean:
        return QStringLiteral("0");
    case QoTypeDouble:
    case QoTypeCurrency:
        return QStringLiteral(".000000");
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        return QStringLiteral("''");
    default:
        return QStringLiteral("NULL");
    }
}

QString CQoDbCol::GetDefaultLiteral() const
{
    // Class 0 marks a value without a type, meaning no default was declared.
    if (defaultValue.GetClass() == 0)
        return GetEmptyLiteral();
    switch (type) {
    case QoTypeInteger:
    case QoTypeDouble:
    case QoTypeCurrency:
    case QoTypeBoolean:
        return defaultValue.ToText();
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        return Quoted(defaultValue.ToText());
    // Other types, such as dates and binary values, give NULL even when a default was declared.
    default:
        return QStringLiteral("NULL");
    }
}

Col& Col::Default(int value)
{
    m_default = IntDefault(value);
    return *this;
}

Col& Col::Default(double value)
{
    CQov v = CQov::OfType(QoTypeDouble);
    v.DoubleRef() = value;
    m_default = v;
    return *this;
}

// The constructor applies the kind first and the remaining settings follow, so the kind cannot
// undo them. NotEmpty only ever clears mayBeEmpty; leaving it out does not lift the ban that the
// code and name kinds set.
CQoDbCol Col::Build() const
{
    CQoDbCol column(m_field, m_caption, m_type, m_width, m_extra, m_decimals, m_default, m_key, m_computed, m_kind,
                    m_listWidth, m_alignment, m_optional);
    if (m_notEmpty)
        column.mayBeEmpty = false;
    column.alias = m_alias;
    column.expression = m_expression;
    column.namedPos = m_pos;
    return column;
}

// "HDO,,KNO" gives two columns. Blanks around a name are not trimmed and would become part of it.
CQoDbIndex::CQoDbIndex(const QString& name_, const QString& columns_, bool unique_)
    : name(name_)
    , columns(columns_.split(QLatin1Char(','), Qt::SkipEmptyParts))
    , unique(unique_)
{
}

CQoDbIndex::CQoDbIndex(const QString& name_, const QStringList& columns_, bool unique_)
    : name(name_)
    , columns(columns_)
    , unique(unique_)
{
}

CFieldRalate::CFieldRalate(const QString& table_, const QString& field_, const QString& condition_, bool cascade_,
                           const QString& unitField_, int kind_)
    : table(table_)
    , field(field_)
    , condition(condition_)
    , cascade(cascade_)
    , unitField(unitField_)
    , kind(kind_)
{
}

// Each column is tested by alias, caption and field before the next one is looked at, so an
// earlier column whose caption equals the name wins over a later one whose field does.
int FindColumn(const QString& name, const CQoDbColArray& columns)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).MatchesName(name))
            return int(i);
    }
    return -1;
}

int FindColumnOfKind(int kind, const CQoDbColArray& columns)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).kind == kind)
            return int(i);
    }
    return -1;
}

// The placing of the markers differs by type: a number of width 18 with 2 decimals has its
// arguments between them, as in Numeric(18,2), while for Char the width stands behind the closing
// marker.
QString GetColumnSqlType(const CQoDbCol& column)
{
    switch (column.type) {
    case QoTypeInteger:
        return QStringLiteral("\aLong\b");
    case QoTypeDouble:
        return QStringLiteral("\aNumeric(%1,%2)\b").arg(column.width).arg(column.decimals);
    case QoTypeCurrency:
        return QStringLiteral("money");
    case QoTypeBoolean:
        return QStringLiteral("Bit");
    case QoTypeFileTime:
        return QStringLiteral("DateTime");
    case QoTypeWChar:
        return QStringLiteral("\aChar\b(%1)").arg(column.width);
    case QoTypeLongVarWChar:
        return QStringLiteral("VarChar(%1)").arg(column.width);
    case QoTypeLongVarBinary:
        return QStringLiteral("\aImage\b");
    default:
        return QString();
    }
}

int GetSelectColumnList(const CQoDbColArray& columns, QStringList& out, bool light)
{
    out.clear();
    for (const CQoDbCol& column : columns) {
        if (column.computed)
            continue;
        // The range test relies on unit, code, parent and name having consecutive values in
        // QoColumnKind.
        const bool role = column.kind >= QoKindUnit && column.kind <= QoKindName;
        // In light mode a literal takes the field's place instead of the column being dropped, so
        // each stored column keeps its position in the result row.
        out << (light && !role ? column.GetEmptyLiteral() : column.field);
    }
    return int(out.size());
}

// The prefix goes before stored fields only. With the prefix "a", a stored HDO and a computed
// integer X without default give "a.HDO,0 As X".
QString BuildSelectAsList(const QString& prefix, const CQoDbColArray& columns)
{
    QStringList items;
    for (const CQoDbCol& column : columns) {
        if (column.computed)
            items << column.GetDefaultLiteral() + QStringLiteral(" As ") + column.field;
        else if (prefix.isEmpty())
            items << column.field;
        else
            items << prefix + QLatin1Char('.') + column.field;
    }
    return items.join(QLatin1Char(','));
}

// The tags match the positions only until the array is changed again; any flag character kept
// there is lost.
int RenumberColumns(CQoDbColArray& columns)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        columns[i].tag = int(i);
    return int(columns.size());
}

namespace {
const char* const kSubstrFunctions[] = {"LEFT", "RIGHT", "MID"};
}

// The search ignores case. An unknown name gives 0, the same as "LEFT", so the result cannot be
// used to test whether a name is valid.
int GetSubstrFuncIndex(const QString& name)
{
    const QString upper = name.toUpper();
    // The 3 is the length of kSubstrFunctions; a new function needs it raised here and in
    // GetSubstrFuncName.
    for (int i = 0; i < 3; ++i) {
        if (upper == QLatin1String(kSubstrFunctions[i]))
            return i;
    }
    return 0;
}

QString GetSubstrFuncName(int index)
{
    // Falls back to "LEFT", in line with the index GetSubstrFuncIndex gives for an unknown name.
    if (index < 0 || index >= 3)
        index = 0;
    return QLatin1String(kSubstrFunctions[index]);
}

// Columns already in the array stay in front, and the count returned includes them.
int AddLogFontColumns(CQoDbColArray& columns)
{
    columns << Col::Text(QStringLiteral("lfFaceName"), QStringLiteral("字体名"), 60)
                   .Default(QStringLiteral("宋体"))
                   .ListWidth(80);
    struct IntColumn {
        const char* field;
        const char* caption;
        int value;
    };
    // The order here is the order of the columns behind lfFaceName.
    static const IntColumn kIntColumns[] = {
        {"lfHeight", "字高", 14},          {"lfWidth", "字宽", 0},
        {"lfEscapement", "水平倾斜度", 0}, {"lfOrientation", "垂直倾斜度", 0},
        {"lfWeight", "字粗", 400},         {"lfItalic", "是否斜体", 0},
        {"lfUnderline", "是否加下划线", 0}, {"lfStrikeOut", "是否加删除线", 0},
        {"lfCharSet", "字符集", 134},      {"lfOutPrecision", "输出精度", 0},
        {"lfClipPrecision", "剪辑精度", 0}, {"lfQuality", "输出质量", 0},
        {"lfPitchAndFamily", "字符间距和族", 0},
    };
    for (const IntColumn& c : kIntColumns)
        columns << Col::Int(QString::fromUtf8(c.field), QString::fromUtf8(c.caption)).Default(c.value).ListWidth(80);
    return int(columns.size());
}
