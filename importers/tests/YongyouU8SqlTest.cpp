#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/SourcePackageOf.h"

#include "foundation/database/QoOdbcSource.h"
#include "tests/support/PgTestServer.h"

#include <QFile>
#include <QSqlDatabase>

namespace {

const char* const kU8PsqlOdbc = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

// U8 databases on a stand-in server: PostgreSQL databases reached through its ODBC driver
// under the data source "u8_source", the T-SQL the importer sends turned into PostgreSQL's by
// the statement filter. The databases' names are the test's own, "UFSystem" is shared and
// held under a lock.
class YongyouU8Sql : public AccessImporterTest {
protected:
    void SetUp() override
    {
        AccessImporterTest::SetUp();
        if (!QFile::exists(QString::fromUtf8(kU8PsqlOdbc)) || !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) or Qt's ODBC driver is not installed";
        QOLT_REQUIRE_PG();
        PgTestServer& pg = PgTestServer::shared();
        lock = std::make_unique<PgTestLock>(QStringLiteral("u8 UFSystem"));
        ASSERT_TRUE(lock->isHeld());
        const int n = pg.nextNumber();
        withYear = QStringLiteral("UFDATA_%1_2023").arg(n);
        withoutYear = QStringLiteral("UFDATA_%1_2023").arg(n + 500000);
        QString error;
        ASSERT_TRUE(pg.exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"UFSystem\""), &error))
            << error.toStdString();
        for (const QString& name : {withYear, withoutYear, QStringLiteral("UFSystem")})
            ASSERT_TRUE(pg.exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name), &error))
                << error.toStdString();
        auto run = [&](const QString& database, const char* sql) {
            QString why;
            EXPECT_TRUE(pg.exec(database, QString::fromUtf8(sql), &why)) << sql << ' ' << why.toStdString();
        };
        run(QStringLiteral("UFSystem"), "CREATE TABLE ua_account (cAcc_ID varchar(12), cAcc_Name varchar(60))");
        run(QStringLiteral("UFSystem"),
            QStringLiteral("INSERT INTO ua_account VALUES ('%1', '单位甲')").arg(n).toUtf8().constData());
        for (const QString& database : {withYear, withoutYear}) {
            const bool year = database == withYear;
            run(database, "CREATE TABLE Code (iyear int, Ccode varchar(20), ccode_name varchar(40), cclass varchar(10), "
                          "cass_item varchar(4), cmeasure varchar(10), bdept int, bperson int, bsup int, bcus int, "
                          "bitem int, bproperty int)");
            run(database, "INSERT INTO Code VALUES (2023, '1001', '库存现金', '资产', '', '', 0, 0, 0, 0, 0, 1)");
            run(database, "INSERT INTO Code VALUES (2023, '4001', '实收资本', '权益', '', '', 0, 0, 0, 0, 0, 0)");
            run(database, year ? "CREATE TABLE gl_accvouch (iyear int, iperiod int, ino_id int, idoc int, "
                                 "dbill_date timestamp, csign varchar(4), cbill varchar(20), ccheck varchar(20), "
                                 "iflag varchar(2), nd_s float, nc_s float, md_f float, mc_f float, md float, mc float, "
                                 "ccode varchar(20), cdept_id varchar(12), cperson_id varchar(12), csup_id varchar(12), "
                                 "ccus_id varchar(12), citem_id varchar(12), citem_class varchar(4), cdigest varchar(60))"
                               : "CREATE TABLE gl_accvouch (iperiod int, ino_id int, idoc int, "
                                 "dbill_date timestamp, csign varchar(4), cbill varchar(20), ccheck varchar(20), "
                                 "iflag varchar(2), nd_s float, nc_s float, md_f float, mc_f float, md float, mc float, "
                                 "ccode varchar(20), cdept_id varchar(12), cperson_id varchar(12), csup_id varchar(12), "
                                 "ccus_id varchar(12), citem_id varchar(12), citem_class varchar(4), cdigest varchar(60))");
            const char* columns = year ? "(iyear, iperiod, ino_id, idoc, dbill_date, csign, cbill, ccheck, md, mc, ccode, cdigest)"
                                       : "(iperiod, ino_id, idoc, dbill_date, csign, cbill, ccheck, md, mc, ccode, cdigest)";
            const struct {
                int year, period, number;
                const char* date;
                double md, mc;
                const char* account;
                const char* summary;
            } lines[] = {
                {2023, 4, 7, "2023-04-02", 25, 0, "1001", "本年"}, {2023, 4, 7, "2023-04-02", 0, 25, "4001", "本年"},
                {2022, 6, 3, "2022-06-09", 8, 0, "1001", "上年"},  {2022, 6, 3, "2022-06-09", 0, 8, "4001", "上年"},
            };
            for (const auto& l : lines) {
                QString values = QStringLiteral("%1, %2, 0, '%3', '记', '张三', '李四', %4, %5, '%6', '%7'")
                                     .arg(l.period)
                                     .arg(l.number)
                                     .arg(QString::fromLatin1(l.date))
                                     .arg(l.md)
                                     .arg(l.mc)
                                     .arg(QString::fromLatin1(l.account), QString::fromUtf8(l.summary));
                if (year)
                    values = QString::number(l.year) + QStringLiteral(", ") + values;
                run(database, QStringLiteral("INSERT INTO gl_accvouch %1 VALUES (%2)")
                                  .arg(QString::fromLatin1(columns), values)
                                  .toUtf8()
                                  .constData());
            }
            run(database, "CREATE TABLE dsign (Csign varchar(4), Ctext varchar(20))");
            run(database, "INSERT INTO dsign VALUES ('记', '记账凭证')");
        }

        const QString ini = dir.filePath(QStringLiteral("odbc.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[u8_source]\nDriver=%1\nServername=%2\nPort=%3\n")
                    .arg(QString::fromUtf8(kU8PsqlOdbc), pg.host())
                    .arg(pg.port())
                    .toUtf8());
        f.close();
        oldIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini));
        info.server = QStringLiteral("u8_source");
        info.user = pg.user();
        const QStringList listed{withYear, withoutYear, QStringLiteral("UFSystem")};
        CQoOdbcDriver::SetStatementFilter([listed](const QString& sql) {
            QString text = sql;
            text.replace(QStringLiteral("Select name From master..sysdatabases Order By name"),
                         QStringLiteral("Select datname From pg_database Where datname In ('%1') Order By datname")
                             .arg(listed.join(QStringLiteral("','"))));
            text.replace(QStringLiteral("year(dbill_date)"), QStringLiteral("extract(year from dbill_date)::int"));
            text.replace(QStringLiteral("CONVERT(varchar(100), dbill_date, 112)"),
                         QStringLiteral("to_char(dbill_date,'YYYYMMDD')"));
            text.replace(QStringLiteral("nChar("), QStringLiteral("varchar("));
            return text;
        });
        filtered = true;
        server.SetEngine(QoSqlEngine::SqlServer);
        ASSERT_TRUE(server.Open(withYear, info)) << server.GetLastError().toStdString();
    }

    void TearDown() override
    {
        server.Close();
        if (filtered)
            CQoOdbcDriver::SetStatementFilter(nullptr);
        if (!oldIni.isNull())
            qputenv("ODBCINI", oldIni);
        else if (filtered)
            qunsetenv("ODBCINI");
        // The test's databases go; "UFSystem" is made afresh by the next run under the lock.
        if (lock) {
            for (const QString& name : {withYear, withoutYear})
                PgTestServer::shared().exec(QStringLiteral("postgres"),
                                            QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
        }
        lock.reset();
        AccessImporterTest::TearDown();
    }

    void convertDatabase(const CCwGrp& set, const QString& database, int year)
    {
        CQodbs src;
        src.SetEngine(QoSqlEngine::SqlServer);
        ASSERT_TRUE(src.Open(database, info)) << src.GetLastError().toStdString();
        CCwChg run;
        run.Assign(set);
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return run.ConvertYongyouU8(&src, target, y, left); });
    }

    std::unique_ptr<PgTestLock> lock;
    QString withYear;
    QString withoutYear;
    QByteArray oldIni;
    bool filtered = false;
    CQoConnInfo info;
    CQodbs server;
};

} // namespace

TEST_F(YongyouU8Sql, DatabasesAreFoundNamedAndConvertedByYear)
{
    CCwChg probe;
    probe.ProbeSources(1, QString(), &server);
    ASSERT_EQ(probe.FoundSets.size(), 2);
    const CCwGrp* named = setNamed(probe, QStringLiteral("单位甲"));
    const QString bare = withoutYear.left(withoutYear.lastIndexOf(u'_'));
    const CCwGrp* unnamed = setNamed(probe, bare);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(named->SetCode, withYear);
    EXPECT_EQ(named->Years, (QList<int>{2022, 2023}));
    EXPECT_EQ(named->Files, (QStringList{withYear, withYear}));
    EXPECT_EQ(unnamed->Years, (QList<int>{2022, 2023}));
    EXPECT_EQ(SourcePackageOf(*named), QStringLiteral("用友U8"));

    // With iyear the 2023 file reads only 2023.
    const CCwGrp namedSet = *named;
    const CCwGrp unnamedSet = *unnamed;
    convertDatabase(namedSet, withYear, 2023);
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("单位甲"));
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1")), QStringList{QStringLiteral("202304记0007")});
    EXPECT_TRUE(passedOver.filter(QStringLiteral("不在2023年度")).isEmpty()) << passedOver.join(u'\n').toStdString();
    EXPECT_TRUE(unbalancedVouchers().isEmpty());

    // Without it the whole database is read: 2022's voucher is listed, not written.
    unitFolder = dir.filePath(QStringLiteral("第二个"));
    convertDatabase(unnamedSet, withoutYear, 2023);
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1")), QStringList{QStringLiteral("202304记0007")});
    EXPECT_EQ(passedOverMatching(QStringLiteral("不在2023年度")), 1);
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where MRY='上年'")), QStringLiteral("0"));
}
