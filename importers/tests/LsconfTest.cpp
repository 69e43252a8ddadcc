#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/StandInServerTest.h"
#include "importers/tests/SudaStandIn.h"

namespace {

class LsconfTest : public StandInServerTest<SudaStandIn> {
protected:
    void MakeSources() override
    {
        // A named owner's database; a dbo database holding 2007's tables beside the current
        // year's; a database whose tables belong to a user who is no login.
        QStringList named{QStringLiteral("CREATE SCHEMA lcuser")};
        named << lsconfCatalogue(QStringLiteral("lcuser"), 5, true)
              << lsconfYear(QStringLiteral("lcuser"), QString(), 2008, QStringLiteral("现金"));
        ownerDb = standIn.Make(QStringLiteral("owner"), named);
        QStringList dbo = lsconfCatalogue(QStringLiteral("dbo"), 1, true);
        dbo << lsconfYear(QString(), QString(), 2008, QStringLiteral("现金"))
            << lsconfYear(QString(), QStringLiteral("2007"), 2007, QStringLiteral("现金2007"));
        dboDb = standIn.Make(QStringLiteral("dbo"), dbo);
        QStringList ghost{QStringLiteral("CREATE SCHEMA ghost")};
        ghost << lsconfCatalogue(QStringLiteral("ghost"), 6, false)
              << lsconfYear(QStringLiteral("ghost"), QString(), 2008, QStringLiteral("现金"));
        ghostDb = standIn.Make(QStringLiteral("ghost"), ghost);
        run.ProbeSources(1, QString(), OpenServer(ownerDb));
    }

    void convertSet(const CCwGrp& set, int year) { ConvertChosenSet(set, year); }

    const CCwGrp* setOf(const QString& database) const
    {
        for (const CCwGrp& set : run.FoundSets) {
            if (set.Files.value(0) == database)
                return &set;
        }
        return nullptr;
    }

    QString number(const QString& sql) { return QString::number(text(sql).toDouble()); }

    CCwChg run;
    QString ownerDb;
    QString dboDb;
    QString ghostDb;
};

} // namespace

// Tables of a login user: "浪潮10.0", that user as the owner of every table; tables of dbo:
// "浪潮Sybase" with the years of its year-suffixed tables; tables of a user who cannot log in
// are no set.
TEST_F(LsconfTest, ProbeTellsTheLayoutsByTheirOwners)
{
    const CCwGrp* owned = setOf(ownerDb);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->SourceName, QStringLiteral("浪潮10.0"));
    EXPECT_EQ(owned->Qualifier, QStringLiteral("lcuser"));
    EXPECT_EQ(owned->SetCode, QStringLiteral("001"));
    EXPECT_EQ(owned->UnitName, QStringLiteral("单位'丁") + ownerDb);
    EXPECT_EQ(owned->Years, QList<int>{2008});

    const CCwGrp* dbo = setOf(dboDb);
    ASSERT_NE(dbo, nullptr);
    EXPECT_EQ(dbo->SourceName, QStringLiteral("浪潮Sybase"));
    EXPECT_EQ(dbo->Qualifier, QString());
    EXPECT_EQ(SourcePackageOf(*dbo), QStringLiteral("浪潮"));
    QList<int> years = dbo->Years;
    std::sort(years.begin(), years.end());
    EXPECT_EQ(years, (QList<int>{2007, 2008}));
    EXPECT_EQ(dbo->Files, (QStringList{dboDb, dboDb}));

    EXPECT_EQ(setOf(ghostDb), nullptr);
    EXPECT_EQ(run.FoundSets.size(), 2);
}

// Every table is read under the owner; openings carry quantities and foreign amounts; a single
// voucher type gives no classes; the second voucher 0001 of March moves to 0002 and is listed.
TEST_F(LsconfTest, ConvertsAnOwnersBooks)
{
    const CCwGrp* owned = setOf(ownerDb);
    ASSERT_NE(owned, nullptr);
    const CCwGrp set = *owned;
    convertSet(set, 2008);

    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("单位'丁"));
    EXPECT_EQ(text(QStringLiteral("Select KJ From SysTab")), QStringLiteral("钱主管"));
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")), (QStringList{"101孙", "102李"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From Wbt")), QStringList{"01美元"});
    EXPECT_EQ(text(QStringLiteral("Select WB From CWPRG10 Where KNO='100201'")), QStringLiteral("01"));

    // Openings: period 01 only; the foreign account has no money but a quantity and a foreign
    // amount; the parent's zero is no row.
    const QHash<QString, double> openings = openingBalances({"1001", "4001"});
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("1001")), 300);
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("4001")), 300);
    EXPECT_EQ(number(QStringLiteral("Select NU From CWBOOK1 Where ye=0 And KNO='100201'")), QStringLiteral("4"));
    EXPECT_EQ(number(QStringLiteral("Select WB From CWBOOK1 Where ye=0 And KNO='100201'")), QStringLiteral("15"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=0")), QStringLiteral("3"));

    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1 Order By CER")),
              (QStringList{"2008030001", "2008030002"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("改为0002")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("Select OPR0||OPR1||PN From CWDIR1 Where CER='0001'")), QStringLiteral("1011021"));
    EXPECT_EQ(column(QStringLiteral("Select T From CWDIR1 Order By CER")), (QStringList{"20080305", "20080306"}));
    // A line without a summary carries the one before it.
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=1 And MRY='收回'")), QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=1 And KNO='5999'")), QStringLiteral("1"));
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
    expectSoundYear(2008);
}

// A voucher the books cannot hold is listed and not written, whatever is wrong with it; the
// good vouchers of the month keep their numbers.
TEST_F(LsconfTest, AVoucherTheBooksCannotHoldIsListedAndNotWritten)
{
    const CCwGrp* owned = setOf(ownerDb);
    ASSERT_NE(owned, nullptr);
    const CCwGrp set = *owned;
    QString error;
    ASSERT_TRUE(PgTestServer::shared().exec(
        ownerDb,
        QStringLiteral("INSERT INTO lcuser.ZWPZK VALUES (0,'X1','2008','04','20080401','01','0001','孙','',''),"
                       "(0,'X2','2008','04','20080402','01','0002','孙','',''),"
                       "(0,'X3','2008','04','20080231','01','0003','孙','',''),"
                       "(0,'X4','2008','04','20080403','01','0004','孙','',''),"
                       "(0,'X5','2008','04','20080404','01','0005','孙','','');"
                       "INSERT INTO lcuser.ZWPZFL VALUES ('X1',1,'a','6999','1',10,0,0,'无此科目'),"
                       "('X1',2,'b','4001','2',10,0,0,''),('X2',1,'a','1001','1',10,0,0,'不平'),"
                       "('X2',2,'b','4001','2',9,0,0,''),('X3',1,'a','1001','1',10,0,0,'无此日'),"
                       "('X3',2,'b','4001','2',10,0,0,''),('X4',1,'a','1002','1',10,0,0,'上级'),"
                       "('X4',2,'b','4001','2',10,0,0,''),('X5',1,'a','1001','1',10,0,0,'好'),"
                       "('X5',2,'b','4001','2',10,0,0,'')"),
        &error))
        << error.toStdString();
    convertSet(set, 2008);

    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1 Order By TT,CER")),
              (QStringList{"2008030001", "2008030002", "2008040005"}));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=1 And TT='200804'")), QStringLiteral("2"));
    for (const char* why : {"“6999”不是末级科目", "借贷不平衡", "日期“20080231”", "“1002”不是末级科目"})
        EXPECT_EQ(passedOverMatching(QString::fromUtf8(why)), 1) << why << '\n' << passedOver.join(u'\n').toStdString();
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
    expectSoundYear(2008);
}

// A year with tables of its own reads them; the current year reads the tables without suffix.
TEST_F(LsconfTest, EachYearReadsItsOwnTables)
{
    const CCwGrp* dbo = setOf(dboDb);
    ASSERT_NE(dbo, nullptr);
    const CCwGrp set = *dbo;
    convertSet(set, 2007);
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG10 Where KNO='1001'")), QStringLiteral("现金2007"));
    EXPECT_EQ(column(QStringLiteral("Select Distinct TT From CWDIR1")), QStringList{"200703"});
    EXPECT_DOUBLE_EQ(openingBalances({"1001"}).value(QStringLiteral("1001")), 300);

    unitFolder = dir.filePath(QStringLiteral("2008年"));
    convertSet(set, 2008);
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG10 Where KNO='1001'")), QStringLiteral("现金"));
    EXPECT_EQ(column(QStringLiteral("Select Distinct TT From CWDIR1")), QStringList{"200803"});
}

// With no one named on the vouchers the users become the operators, in the order of their numbers.
TEST_F(LsconfTest, UsersAreTheOperatorsWhenVouchersNameNoOne)
{
    const CCwGrp* owned = setOf(ownerDb);
    ASSERT_NE(owned, nullptr);
    const CCwGrp set = *owned;
    QString error;
    ASSERT_TRUE(PgTestServer::shared().exec(ownerDb, QStringLiteral("UPDATE lcuser.ZWPZK SET ZWPZK_ZDR='', ZWPZK_FHR=''"),
                                            &error))
        << error.toStdString();
    convertSet(set, 2008);
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")), (QStringList{"101吴", "102周"}));
}
