#pragma once

#include <QByteArray>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

class CQodbs;

// A recordset over one select of a connection, read field by field (long byte fields
// included), and able to add rows to the table the select reads: what copying whole tables
// (the data-file archive) needs. It shows nothing: a failed open leaves its message in
// GetLastError and in the connection, whose error detail holds the statement.
class CQoRecordSet {
public:
    explicit CQoRecordSet(CQodbs* db);
    virtual ~CQoRecordSet();
    CQoRecordSet(const CQoRecordSet&) = delete;
    CQoRecordSet& operator=(const CQoRecordSet&) = delete;

    // Runs sqlLocal on a local data file (kind 0) and sqlOther (or, when empty, sqlLocal) on
    // any other, and stands on the first row.
    bool Open(const QString& sqlLocal, const QString& sqlOther = QString());
    // Why the last open failed; empty after a successful one.
    QString GetLastError() const { return m_lastError; }
    bool Close();
    bool IsEof() const;
    bool MoveNext();

    // A new row of the select's table: fields set after AddNew are written by Update. Only
    // fields of the select can be set; rows already there are not changed through here.
    bool AddNew();
    bool Update();

    bool GetFieldValue(const QString& name, QVariant& out) const;
    bool SetFieldValue(const QString& name, const QVariant& value);
    // 0 for an empty or null value, and for a value beyond 10^18.
    double GetFieldDouble(const QString& name) const;
    // "" for null; trailing white space removed.
    QString GetFieldText(const QString& name) const;
    // false (and data unchanged) when the field holds no bytes.
    bool GetFieldBinary(const QString& name, QByteArray& data) const;
    // false when there are no bytes to write.
    bool SetFieldBinary(const QString& name, const QByteArray& data);

private:
    int fieldIndex(const QString& name) const;

    CQodbs* m_db;
    int m_kind;
    QSqlQuery m_rs;
    QSqlRecord m_fields;
    QString m_table;
    QString m_lastError;
    bool m_adding = false;
    QHash<int, QVariant> m_newRow;
};
