#include "importers/tests/StandInServerTest.h"
#include "importers/tests/SourcePackageOf.h"

namespace {

// The T-SQL of U8 in PostgreSQL's words: the year of a date and nChar columns.
class U8StandIn : public OdbcStandIn {
public:
    U8StandIn()
        : OdbcStandIn(QStringLiteral("u8_source"), [](const QString& sql) {
              QString text = NCharAsVarchar(DateDigits(sql));
              text.replace(QStringLiteral("year(dbill_date)"), QStringLiteral("extract(year from dbill_date)::int"));
              return text;
          })
    {
    }
};

// U8 databases on a stand-in server under the data source "u8_source". The databases' names are
// the test's own, "UFSystem" is shared and held under a lock.
class YongyouU8Sql : public StandInServerTest<U8StandIn> {
protected:
    void MakeSources() override
    {
        lock = std::make_unique<PgTestLock>(QStringLiteral("u8 UFSystem"));
        ASSERT_TRUE(lock->isHeld());
        const int n = PgTestServer::shared().nextNumber();
        withYear = QStringLiteral("UFDATA_%1_2023").arg(n);
        withoutYear = QStringLiteral("UFDATA_%1_2023").arg(n + 500000);
        for (const QString& name : {withYear, withoutYear, QStringLiteral("UFSystem")})
            ASSERT_FALSE(standIn.MakeNamed(name).isEmpty());
        const auto run = [this](const QString& database, const char* sql) { standIn.Run(database, sql); };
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

        OpenServer(withYear);
    }

    void TearDown() override
    {
        // The test's databases go, "UFSystem" with them, before the lock is given back.
        StandInServerTest::TearDown();
        lock.reset();
    }

    void convertDatabase(const CCwGrp& set, const QString& database, int year)
    {
        CQodbs src;
        ASSERT_TRUE(standIn.Open(src, database)) << src.GetLastError().toStdString();
        CCwChg run;
        run.Assign(set);
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return run.ConvertYongyouU8(&src, target, y, left); });
    }

    std::unique_ptr<PgTestLock> lock;
    QString withYear;
    QString withoutYear;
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
