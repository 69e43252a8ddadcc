#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A small writer of Access files (JET3 or JET4 .mdb) for tests of the readers of other
// programs' files: the pages libmdb reads (header, catalogue, table definitions with usage
// maps, data pages with inline memos), no indexes. Text of JET3 files is written in GB18030.
// Rows of a JET3 file must stay below 256 bytes (the writer makes no jump tables).
enum class JetType { Bool = 0x01, Int = 0x03, Long = 0x04, Money = 0x05, Double = 0x07, Date = 0x08, Text = 0x0A, Memo = 0x0C };

struct JetColumn {
    QString name;
    JetType type;
};

// A row gives one value per column; a null QVariant is a null. Dates are QDate or QDateTime.
struct JetTable {
    QString name;
    QList<JetColumn> columns;
    QList<QVariantList> rows;
};

bool WriteJetFile(const QString& path, const QList<JetTable>& tables, int jetVersion, QString* error = nullptr);
