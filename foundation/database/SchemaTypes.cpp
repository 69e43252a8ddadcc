/*
 * Maps column types between an engine's own spelling, one canonical text and a CQoDbCol
 * declaration, and checks names meant for SQL text. CanonicalSqlType reduces a type name to the
 * canonical text, which ColumnFromCanonicalType takes apart into type, width and decimals;
 * BuildCreateTableSql turns such declarations into a Create Table statement. The functions share
 * no changing state, but ColumnFromCanonicalType relies on its input having the form that
 * CanonicalSqlType returns.
 */
#include "foundation/database/SchemaTypes.h"

#include "foundation/database/QoDbDriver.h"

#include <QRegularExpression>

bool IsSqlIdentifier(const QString& name)
{
    // Static, so that the expression is compiled once and not on every call.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return pattern.match(name).hasMatch();
}

QString CanonicalSqlType(const QString& type)
{
    // Inner blanks go too, so names of several words match as one: "Character Varying(20)" becomes
    // "charactervarying(20)" and ends as "varchar(20)".
    QString t = type.trimmed().toLower();
    t.remove(u' ');
    QString args;
    const qsizetype open = t.indexOf(u'(');
    if (open >= 0) {
        args = t.mid(open);
        t = t.left(open);
    }
    static const QStringList integers = {QStringLiteral("integer"), QStringLiteral("int"), QStringLiteral("int4"),
                                         QStringLiteral("long"), QStringLiteral("bigint"), QStringLiteral("int8")};
    if (integers.contains(t))
        return QStringLiteral("integer");
    if (t == u"smallint" || t == u"int2" || t == u"bit" || t == u"boolean" || t == u"bool")
        return QStringLiteral("smallint");
    if (t == u"varchar" || t == u"charactervarying" || t == u"nvarchar" || t == u"char" || t == u"nchar"
        || t == u"character")
        return args.isEmpty() ? QStringLiteral("text") : QStringLiteral("varchar") + args;
    if (t == u"text" || t == u"memo" || t == u"longtext")
        return QStringLiteral("text");
    if (t == u"numeric" || t == u"decimal")
        return QStringLiteral("numeric") + args;
    if (t == u"money")
        return QStringLiteral("numeric(19,4)");
    if (t == u"double" || t == u"doubleprecision" || t == u"float8" || t == u"real" || t == u"float")
        return QStringLiteral("double");
    if (t == u"blob" || t == u"bytea" || t == u"image" || t == u"longbinary")
        return QStringLiteral("blob");
    // The arguments are dropped here: "timestamp(6) without time zone" is cut at the bracket to
    // "timestamp", and its precision does not count in a comparison.
    if (t == u"timestamp" || t == u"timestampwithouttimezone" || t == u"datetime")
        return QStringLiteral("timestamp");
    return t + args;
}

void ColumnFromCanonicalType(const QString& canonical, CQoDbCol& column)
{
    const qsizetype open = canonical.indexOf(u'(');
    const QString base = open < 0 ? canonical : canonical.left(open);
    QStringList args;
    // The closing bracket is chopped off before the split: "numeric(10,2)" leaves "10" and "2".
    // Where an argument is absent, value() below gives an empty text and toInt() a 0.
    if (open >= 0)
        args = canonical.mid(open + 1).chopped(1).split(u',');
    column.width = 0;
    column.decimals = 0;
    if (base == u"integer") {
        column.type = QoTypeInteger;
    } else if (base == u"smallint") {
        // The canonical "smallint" also stands for bit and boolean, so a stored smallint comes
        // back as a boolean column.
        column.type = QoTypeBoolean;
    } else if (base == u"varchar") {
        column.type = QoTypeWChar;
        column.width = args.value(0).toInt();
    } else if (base == u"text") {
        column.type = QoTypeLongVarWChar;
    } else if (base == u"numeric") {
        column.type = QoTypeDouble;
        column.width = args.value(0).toInt();
        column.decimals = args.value(1).toInt();
    } else if (base == u"double") {
        column.type = QoTypeDouble;
    } else if (base == u"blob") {
        column.type = QoTypeLongVarBinary;
    } else if (base == u"timestamp") {
        column.type = QoTypeFileTime;
    } else {
        column.type = QoTypeWChar;
    }
}

void BuildCreateTableSql(QString& out, const CQoDbColArray& columns, const QString& table, const CQoDbDriver* driver)
{
    QStringList pieces;
    for (const CQoDbCol& column : columns) {
        // A computed column has no place in the stored table.
        if (column.computed)
            continue;
        if (driver == nullptr)
            pieces << QStringLiteral("[%1] %2").arg(column.field, GetColumnSqlType(column));
        else
            pieces << column.field + u' ' + driver->ColumnType(column);
    }
    // Both places are filled by one arg call, so a "%1" inside a name or type is not replaced in
    // turn.
    if (driver == nullptr)
        out = QStringLiteral("Create Table [%1](%2)").arg(table, pieces.join(u','));
    else
        out = QStringLiteral("Create Table %1(%2)").arg(table, pieces.join(u','));
}
