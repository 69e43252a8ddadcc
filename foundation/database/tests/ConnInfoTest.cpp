/*
 * Pins down how CQoConnInfo fills in defaults and turns its fields into connection strings, and
 * how such strings are read back. For the local and server kinds the password stays out of the
 * string and comes back empty; the other kinds tested have their drivers' own texts, some of them
 * with the password. The strings are compared whole, so order, blanks and punctuation count.
 */
#include "foundation/database/QoConnInfo.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(ConnInfo, DefaultsByKind)
{
    const QString folder = QDir::homePath() + QStringLiteral("/澜启星数据");
    struct Case {
        int kind;
        QString server, user, catalog;
    } cases[] = {
        {QoDbLocal, folder, "", ""},
        {QoDbExcel, folder, "", ""},
        {QoDbXBase, folder, "", ""},
        {QoDbServer, "localhost", "postgres", "postgres"},
        {QoDbOracle, "localhost(或IP):端口/实例名", "System", ""},
        {QoDbMySql, "localhost", "root", "information_schema"},
    };
    for (const Case& c : cases) {
        CQoConnInfo info(c.kind);
        // Filled beforehand, since an empty field afterwards would otherwise not show that
        // SetDefaults clears it.
        info.password = "left over";
        info.SetDefaults(c.kind);
        EXPECT_EQ(info.server, c.server) << c.kind;
        EXPECT_EQ(info.user, c.user) << c.kind;
        EXPECT_EQ(info.password, "") << c.kind;
        EXPECT_EQ(info.catalog, c.catalog) << c.kind;
    }
}

TEST(ConnInfo, KindNamesAndOpenAttempts)
{
    EXPECT_EQ(GetDbKindName(0), "SQLite");
    EXPECT_EQ(GetDbKindName(1), "PostgreSQL");
    EXPECT_EQ(GetDbKindName(2), "Excel");
    EXPECT_EQ(GetDbKindName(3), "Excel");
    EXPECT_EQ(GetDbKindName(4), "XBase");
    EXPECT_EQ(GetDbKindName(5), "SyBase");
    EXPECT_EQ(GetDbKindName(9), "Excel");
    // The position in the array is the kind, 0 to 8.
    const int attempts[] = {1, 1, 3, 2, 1, 1, 3, 3, 3};
    for (int kind = 0; kind < 9; ++kind)
        EXPECT_EQ(GetOpenAttemptCount(kind), attempts[kind]) << kind;
}

// Our two engines' strings never carry a password, whatever the record holds.
TEST(ConnInfo, OwnEngineStringsCarryNoPassword)
{
    CQoConnInfo info(QoDbServer);
    info.server = "db.example,5433";
    info.user = "kj";
    info.password = "s3cret";
    info.catalog = "zhangtao2024";
    const QString server = info.BuildConnectString(QoDbServer, 0);
    EXPECT_EQ(server, "Provider=QPSQL;Persist Security Info=False;User ID=kj;Initial Catalog=zhangtao2024;"
                      "Data Source=db.example,5433");
    CQoConnInfo back(QoDbLocal);
    // Data Source lands in the server field for kind 1 and in the catalog for kind 0 below: a
    // server database needs a host and a name, a data file its path alone.
    ParseConnectString(back, 1, server);
    EXPECT_EQ(back.server, info.server);
    EXPECT_EQ(back.user, info.user);
    EXPECT_EQ(back.password, "");
    EXPECT_EQ(back.catalog, info.catalog);

    info.catalog = "/home/kj/澜启星数据/2024.vqd";
    const QString file = info.BuildConnectString(QoDbLocal, 0);
    EXPECT_EQ(file, "Provider = QSQLITE;Data Source=/home/kj/澜启星数据/2024.vqd");
    ParseConnectString(back, 0, file);
    EXPECT_EQ(back.catalog, info.catalog);
    EXPECT_EQ(back.password, "");
    // info still holds the password here, so its absence is the builder's doing.
    EXPECT_FALSE(file.contains("s3cret"));
}

TEST(ConnInfo, OtherKindsKeepTheirStrings)
{
    // One-letter values show where each field lands. The kind comes from each call's first
    // argument, not from the record, which is set up as local.
    CQoConnInfo info(QoDbLocal);
    info.server = "SRV";
    info.user = "U";
    info.password = "P";
    info.catalog = "C";
    // The second argument picks a variant within the kind: for Excel, 0 gives the Jet provider and
    // 1 the ACE one.
    EXPECT_EQ(info.BuildConnectString(QoDbExcel, 0),
              "Provider = Microsoft.Jet.OLEDB.4.0;Data Source=C;Extended Properties=Excel 8.0;");
    EXPECT_EQ(info.BuildConnectString(QoDbExcel, 1),
              "Provider = Microsoft.ACE.OLEDB.12.0;Data Source=C;Extended Properties=Excel 12.0");
    EXPECT_EQ(info.BuildConnectString(QoDbXBase, 0), "DRIVER={Microsoft Visual Foxpro Driver};UID=;SourceType=DBF;SourceDB=C");
    EXPECT_EQ(info.BuildConnectString(QoDbSybase, 0), "DRIVER=Sybase ASE ODBC Driver;UID=U;DB=C;NA=SRV;Pwd=P");
    EXPECT_EQ(info.BuildConnectString(QoDbOracle, 0), "provider=OraOLEDB.Oracle.1;Data Source=SRV;User ID=U;Password=P;"
                                                      "Persist Security Info=False;Extended Properties=''");
    EXPECT_EQ(info.BuildConnectString(QoDbMySql, 2),
              "Driver={MySQL ODBC 5.1 Driver};Server=SRV;User=U;Password=P;Database=C;Option=3");
    const QString sqlServer = "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=U;PassWord=P;Initial Catalog=C;Data Source=SRV";
    EXPECT_EQ(info.BuildConnectString(2, 0), sqlServer);
    EXPECT_EQ(info.BuildConnectString(8, 0), sqlServer);
}

TEST(ConnInfo, ReadingOneKey)
{
    // A key counts only as the whole name before an "=": in DSN=MyUIDSource;UID=kj the first UID
    // is passed over and kj is found. A missing key and one without "=" both give an empty text.
    struct Case {
        const char* key;
        const char* text;
        const char* value;
    } cases[] = {
        // Other letter case, blanks around "=", the value keeps its own case.
        {"Data Source", "Provider=X; data SOURCE  =  D:\\Books\\A.vqd ;User ID=u", "D:\\Books\\A.vqd"},
        // The key first occurs inside another item's value.
        {"UID", "DSN=MyUIDSource;UID=kj;PWD=x", "kj"},
        {"UID", "Note=UID is here;UID = real", "real"},
        // The last item runs to the end of the text.
        {"Initial Catalog", "User ID=u;Initial Catalog=Books 2024  ", "Books 2024"},
        {"  uid\t", "uid=a", "a"},
        {"Password", "User=u", ""},
        {"UID", "UID", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetConnectStringValue(QString::fromUtf8(c.key), QString::fromUtf8(c.text)), QString::fromUtf8(c.value))
            << c.key << " in " << c.text;
}
