#pragma once

#include "foundation/database/SqlDialect.h"
#include "foundation/records/CQoDbCol.h"

#include <QString>

class CQoDbDriver;

// Names and column types as the schema operations see them.

// A table, column, index or database name that may reach SQL text unquoted: a letter or "_"
// followed by letters, digits or "_" (ASCII only), at most 63 characters.
bool IsSqlIdentifier(const QString& name);

// One spelling for one stored type, whatever the engine calls it: "integer", "smallint",
// "varchar(n)", "text", "numeric(p,s)", "double", "blob", "timestamp"; other names in lower
// case without blanks. Declared and stored types compare through it.
QString CanonicalSqlType(const QString& type);

// A declaration of the stored column type: type, width and decimals from the canonical type.
void ColumnFromCanonicalType(const QString& canonical, CQoDbCol& column);

// "Create Table [T]([A] type,...)" of the stored columns in the neutral dialect; with a
// driver the types are the driver's column types and the names are not bracketed.
void BuildCreateTableSql(QString& out, const CQoDbColArray& columns, const QString& table,
                         const CQoDbDriver* driver = nullptr);
