#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

class CQodbs;

// One column of a table exported to a new local data file.
struct QoExportColumn {
    enum Kind { Text, Whole, Decimal };
    QString caption; // the column's name, made fit for a name and quoted in the statements
    Kind kind = Text;
    int length = 10; // the width of a text column
};

// The values of one row, in column order.
using QoExportRowFill = std::function<void(int row, QVariantList& values)>;

// Writes a local data file at path (opened as OpenExportDatabase does) holding one table of the
// columns and rowCount rows, the values of each row bound. What cannot be made or written is
// shown once, with the path the operator chose (shownPath), and nothing is left at path;
// false then.
bool ExportTableToNewDataFile(const QString& path, const QString& shownPath, const QString& tableName,
                              const QList<QoExportColumn>& columns, int rowCount, const QoExportRowFill& fill);

// Opens the SQLite file of a database export at writePath on db. The export's temporary file
// (CQoExportFile) is made empty and held beforehand: the database goes into that very file, so
// that the hold covers what is being written. Any other path gets a new file.
bool OpenExportDatabase(CQodbs& db, const QString& writePath);
