#pragma once

#include <QString>

// Database kinds shared by the whole system. Kind 0 is the local data file (SQLite), kind 1
// the server data file (PostgreSQL); the others are sources that exchange and importers read.
enum QoDbKind {
    QoDbLocal = 0,
    QoDbServer = 1,
    QoDbExcel = 3,
    QoDbXBase = 4,
    QoDbSybase = 5,
    QoDbOracle = 6,
    QoDbMySql = 7,
};

// The maintenance database of the server engine: what a server connection opens when it has
// no data file of its own, and where databases are created and dropped from.
inline constexpr const char* kQoMaintenanceDb = "postgres";

// The four texts that, with a database kind, describe a database.
class CQoConnInfo {
public:
    CQoConnInfo() = default;
    explicit CQoConnInfo(int kind);

    void SetDefaults(int kind);

    // The connection string for the kind and provider variant. The server string never
    // carries a password: it is asked at login or comes from libpq's own password file.
    QString BuildConnectString(int kind, int variant) const;

    QString server;   // server, host (optionally "host,port") or folder of a file database
    QString user;     // user id
    QString password; // password of that user; kept in memory only
    QString catalog;  // database name on a server, full path of a file database
};

// Display name of a database kind.
QString GetDbKindName(int kind);

// How many provider variants an open of this kind tries.
int GetOpenAttemptCount(int kind);

// The value of one key in a connection string ("" when the key is absent), in its own case.
QString GetConnectStringValue(const QString& key, const QString& text);

// Fills the four texts from a connection string: style 0 reads the file form (the file is the
// data source), style 1 the server form.
void ParseConnectString(CQoConnInfo& info, int style, const QString& text);
