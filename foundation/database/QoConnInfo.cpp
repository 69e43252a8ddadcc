/*
 * Fills, writes and reads back the four texts that describe a database. SetDefaults gives each
 * kind its starting values, BuildConnectString sets the texts into the form that kind's provider
 * or driver takes, and ParseConnectString recovers them one key at a time through
 * GetConnectStringValue. GetOpenAttemptCount belongs with BuildConnectString, whose variant picks
 * between providers. Nothing here opens a connection or keeps state between calls.
 */
#include "foundation/database/QoConnInfo.h"

#include "foundation/util/FileHelpers.h"

namespace {

// Narrower than QChar::isSpace: a non-breaking space, for one, is not blank here and stays part of
// a value.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString trimBlanks(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// Gives text.size() when only blanks are left, so a caller must check the position before it reads
// a character there.
qsizetype skipBlanks(const QString& text, qsizetype pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

} // namespace

CQoConnInfo::CQoConnInfo(int kind)
{
    SetDefaults(kind);
}

void CQoConnInfo::SetDefaults(int kind)
{
    // All four are emptied first, so a kind that sets only some of them keeps nothing from an
    // earlier kind. No kind gives a default password.
    server.clear();
    user.clear();
    password.clear();
    catalog.clear();
    switch (kind) {
    case QoDbServer:
        server = QStringLiteral("localhost");
        user = QStringLiteral("postgres");
        catalog = QString::fromLatin1(kQoMaintenanceDb);
        break;
    case QoDbOracle:
        server = QStringLiteral("localhost(或IP):端口/实例名");
        user = QStringLiteral("System");
        break;
    case QoDbMySql:
        server = QStringLiteral("localhost");
        user = QStringLiteral("root");
        catalog = QStringLiteral("information_schema");
        break;
    default:
        server = GetDefaultDataFolder();
        break;
    }
}

QString CQoConnInfo::BuildConnectString(int kind, int variant) const
{
    switch (kind) {
    case QoDbLocal:
        return QStringLiteral("Provider = QSQLITE;Data Source=") + catalog;
    case QoDbServer:
        // The arg call with several texts replaces all places in one pass, so a "%2" inside a user
        // name is not filled in again.
        return QStringLiteral("Provider=QPSQL;Persist Security Info=False;User ID=%1;Initial Catalog=%2;Data Source=%3")
            .arg(user, catalog, server);
    case QoDbExcel:
        // Only this kind looks at variant: 0 takes Jet, any other number ACE, which matches the
        // two attempts of GetOpenAttemptCount.
        if (variant == 0)
            return QStringLiteral("Provider = Microsoft.Jet.OLEDB.4.0;Data Source=") + catalog
                + QStringLiteral(";Extended Properties=Excel 8.0;");
        return QStringLiteral("Provider = Microsoft.ACE.OLEDB.12.0;Data Source=") + catalog
            + QStringLiteral(";Extended Properties=Excel 12.0");
    case QoDbXBase:
        return QStringLiteral("DRIVER={Microsoft Visual Foxpro Driver};UID=;SourceType=DBF;SourceDB=") + catalog;
    case QoDbSybase:
        return QStringLiteral("DRIVER=Sybase ASE ODBC Driver;UID=%1;DB=%2;NA=%3;Pwd=%4").arg(user, catalog, server, password);
    case QoDbOracle:
        return QStringLiteral("provider=OraOLEDB.Oracle.1;Data Source=") + server + QStringLiteral(";User ID=") + user
            + QStringLiteral(";Password=") + password + QStringLiteral(";Persist Security Info=False;Extended Properties=''");
    case QoDbMySql:
        return QStringLiteral("Driver={MySQL ODBC 5.1 Driver};Server=") + server + QStringLiteral(";User=") + user
            + QStringLiteral(";Password=") + password + QStringLiteral(";Database=") + catalog + QStringLiteral(";Option=3");
    default:
        // Kind 2 and unknown kinds name a SQL Server source of an importer.
        return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=%1;PassWord=%2;Initial Catalog=%3;Data Source=%4")
            .arg(user, password, catalog, server);
    }
}

QString GetDbKindName(int kind)
{
    switch (kind) {
    case QoDbLocal:
        return QStringLiteral("SQLite");
    case QoDbServer:
        return QStringLiteral("PostgreSQL");
    case QoDbXBase:
        return QStringLiteral("XBase");
    case QoDbSybase:
        return QStringLiteral("SyBase");
    case QoDbOracle:
        return QStringLiteral("Oracle");
    case QoDbMySql:
        return QStringLiteral("MySQL");
    default:
        return QStringLiteral("Excel");
    }
}

int GetOpenAttemptCount(int kind)
{
    switch (kind) {
    case QoDbLocal: // one driver opens an SQLite file
    case QoDbServer:
    case QoDbXBase:
    case QoDbSybase:
        return 1;
    case QoDbExcel:
        return 2;
    default:
        return 3;
    }
}

QString GetConnectStringValue(const QString& key, const QString& text)
{
    const QString k = trimBlanks(key);
    // An empty key would match at every position without moving the search forward, and the loop
    // below might never end.
    if (k.isEmpty())
        return QString();
    qsizetype from = 0;
    for (;;) {
        const qsizetype found = text.indexOf(k, from, Qt::CaseInsensitive);
        if (found < 0)
            return QString();
        const qsizetype after = skipBlanks(text, found + k.size());
        // An occurrence counts only when "=" follows it, blanks aside. Looking for UID in
        // "UIDX=1;UID=sa", the match at 0 is followed by X, so the search goes on from 3, finds 7
        // and returns "sa".
        if (after < text.size() && text[after] == u'=') {
            const qsizetype valueStart = skipBlanks(text, after + 1);
            qsizetype valueEnd = text.indexOf(u';', valueStart);
            // The last pair needs no closing semicolon: its value runs to the end of the text.
            if (valueEnd < 0)
                valueEnd = text.size();
            qsizetype e = valueEnd;
            while (e > valueStart && isBlank(text[e - 1]))
                --e;
            // A key with nothing after its "=" gives an empty text, just as an absent key does, so
            // isEmpty cannot tell the two apart.
            return text.mid(valueStart, e - valueStart);
        }
        // The key only occurred as part of another word or value: look further on.
        from = after;
    }
}

void ParseConnectString(CQoConnInfo& info, int style, const QString& text)
{
    // Each of the four texts is overwritten, so a key absent from the string empties its text
    // whatever info held before. The PostgreSQL string read with style 1 therefore leaves the
    // password empty.
    if (style == 0) {
        info.server = GetConnectStringValue(QStringLiteral("DSN"), text);
        info.user = GetConnectStringValue(QStringLiteral("UID"), text);
        info.password = GetConnectStringValue(QStringLiteral("Jet OLEDB:Database Password"), text);
        info.catalog = GetConnectStringValue(QStringLiteral("Data Source"), text);
    } else {
        info.server = GetConnectStringValue(QStringLiteral("Data Source"), text);
        info.user = GetConnectStringValue(QStringLiteral("User ID"), text);
        info.password = GetConnectStringValue(QStringLiteral("PassWord"), text);
        info.catalog = GetConnectStringValue(QStringLiteral("Initial Catalog"), text);
    }
}
