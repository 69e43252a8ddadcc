#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/StandInServerTest.h"
#include "importers/tests/SudaStandIn.h"

#include "accounts/CWbt.h"
#include "foundation/database/RecordSql.h"
#include "shell/Opr.h"

namespace {

class SudaTest : public StandInServerTest<SudaStandIn> {
protected:
    void probe(CCwChg& run) { run.ProbeSources(1, QString(), OpenServer()); }

    // Converts the year of the set found in the database through the dispatch.
    void convertSet(const CCwGrp& set, int year) { ConvertChosenSet(set, year); }

    // The rows of a query, columns joined by ":", the listed columns read as numbers.
    QStringList rowsOf(const QString& sql, int columns, const QList<int>& numeric = {})
    {
        QList<QStringList> values(columns);
        EXPECT_GE(db.QueryColumns(sql, values.data(), columns), 0) << sql.toStdString() << ' '
                                                                   << db.GetLastError().toStdString();
        QStringList out;
        for (int r = 0; r < values.first().size(); ++r) {
            QStringList parts;
            for (int c = 0; c < columns; ++c) {
                const QString v = values[c].value(r).trimmed();
                parts << (numeric.contains(c) ? QString::number(v.toDouble()) : v);
            }
            out << parts.join(u':');
        }
        return out;
    }

    // Makes the database of the statements, probes the server and converts the year of the set
    // found in it.
    void convertDatabase(const QString& tag, const QStringList& statements, int year)
    {
        const QString database = standIn.Make(tag, statements);
        CCwChg run;
        probe(run);
        const CCwGrp* found = setOf(run, database);
        ASSERT_NE(found, nullptr);
        const CCwGrp set = *found;
        convertSet(set, year);
    }

    const CCwGrp* setOf(const CCwChg& run, const QString& database) const
    {
        for (const CCwGrp& set : run.FoundSets) {
            if (set.Files.value(0) == database)
                return &set;
        }
        return nullptr;
    }

};

} // namespace

// The years run between the options 301 and 303 whichever is larger; a database whose options
// are no years, or lie a hundred years apart, is no set; a unit name met before grows by "1".
TEST_F(SudaTest, ProbeReadsTheYearOptionsAndKeepsUnitNamesApart)
{
    const struct {
        const char* tag;
        const char* first;
        const char* last;
        QList<int> years;  // empty: no set
        const char* unit;
    } cases[] = {
        {"a", "2009", "2011", {2009, 2010, 2011}, "甲'乙"},
        {"b", "2011", "2009", {2009, 2010, 2011}, "甲'乙1"},
        {"c", "2010", "2010", {2010}, "甲'乙11"},
        {"d", "0", "2011", {}, ""},
        {"e", "1900", "2050", {}, ""},
    };
    for (const auto& c : cases)
        standIn.Make(QString::fromLatin1(c.tag),
                     sudaTables({{202, QStringLiteral("甲'乙")},
                                 {301, QString::fromLatin1(c.first)},
                                 {303, QString::fromLatin1(c.last)}}));
    // A database with the options but without the chart is someone else's.
    standIn.Make(QStringLiteral("f"), {QStringLiteral("CREATE TABLE Accoptions (optionid int, optionvalue varchar(60))"),
                                       QStringLiteral("INSERT INTO Accoptions VALUES (301,'2009'),(303,'2009')")});
    // A database holding the tables of both generations is claimed by the first probe alone.
    QStringList both = sudaTables({{202, QStringLiteral("两代")}, {301, QStringLiteral("2015")}, {303, QStringLiteral("2015")}});
    both << QStringLiteral("CREATE TABLE am_sysparam (paramid int, datavalue varchar(60))")
         << QStringLiteral("INSERT INTO am_sysparam VALUES (202,'两代'),(301,'2015'),(303,'2015')")
         << QStringLiteral("CREATE TABLE al_subject (Subjectid int)");
    const QString twice = standIn.Make(QStringLiteral("g"), both);
    CCwChg run;
    probe(run);
    int expected = 1;
    const CCwGrp* claimed = setOf(run, twice);
    ASSERT_NE(claimed, nullptr);
    EXPECT_EQ(claimed->SourceName, QStringLiteral("速达"));
    EXPECT_EQ(claimed->UnitName, QStringLiteral("两代"));
    for (const auto& c : cases) {
        const QString database = standIn.databases.at(int(&c - cases));
        const CCwGrp* set = setOf(run, database);
        if (c.years.isEmpty()) {
            EXPECT_EQ(set, nullptr) << c.tag;
            continue;
        }
        ++expected;
        ASSERT_NE(set, nullptr) << c.tag;
        EXPECT_EQ(set->Years, c.years) << c.tag;
        EXPECT_EQ(set->Files, QStringList(c.years.size(), database)) << c.tag;
        EXPECT_EQ(set->UnitName, QString::fromUtf8(c.unit)) << c.tag;
        EXPECT_EQ(set->SourceName, QStringLiteral("速达"));
        EXPECT_EQ(SourcePackageOf(*set), QStringLiteral("速达"));
    }
    EXPECT_EQ(run.FoundSets.size(), expected);
}

// The year the books start in opens in their starting month; dotted codes lose their dots; a
// repeated number moves to the next free one and is listed; nothing of another year comes in.
TEST_F(SudaTest, ConvertsTheStartingYearFromItsFirstMonth)
{
    const QString database = standIn.Make(QStringLiteral("books"), sudaBooks());
    CCwChg run;
    probe(run);
    const CCwGrp* found = setOf(run, database);
    ASSERT_NE(found, nullptr);
    const CCwGrp set = *found;
    convertSet(set, 2009);

    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("甲'乙"));
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")),
              (QStringList{"1001", "1002", "100201", "100202", "4001"}));
    EXPECT_EQ(text(QStringLiteral("Select NT From CWPRG10 Where KNO='100201'")), QStringLiteral("3"));

    // July's balances in the local currency, on the first day of business month 7; the parent's
    // own balance would count twice and is listed instead.
    EXPECT_EQ(column(QStringLiteral("Select Distinct TT From CWBOOK1 Where ye=0")), QStringList{"200907"});
    const QHash<QString, double> openings = openingBalances({"1001", "100201", "4001"});
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("1001")), 500);
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("100201")), 300);
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("4001")), 800);
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=0 And KNO='1002'")), QStringLiteral("0"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("期初余额“1002”：不是末级科目")), 1) << passedOver.join(u'\n').toStdString();

    // Three vouchers of 2009, none under one number with another; the second 记5 became 记0007.
    EXPECT_EQ(column(QStringLiteral("Select CER From CWDIR1 Order By CER")),
              (QStringList{"记0005", "记0006", "记0007"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("改为记0007")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=1 Group By CER Order By CER")),
              (QStringList{"2", "2", "2"}));
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
    expectSoundYear(2009);
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where MRY='下年'")), QStringLiteral("0"));
    // The summary is kept as written; a line without one takes the line's before it.
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where MRY='存''入'")), QStringLiteral("2"));
    // A negative debit stays on the debit side.
    EXPECT_EQ(rowsOf(QStringLiteral("Select F,MY From CWBOOK1 Where MRY='冲' And KNO='1001'"), 2, {0, 1}),
              QStringList{"1:-20"});

    // A maker who is no operator becomes the next one.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")),
              (QStringList{"101张三", "102李四", "103王五"}));
    EXPECT_EQ(text(QStringLiteral("Select Distinct OPR0 From CWBOOK1 Where MRY='存''入'")), QStringLiteral("103"));
    EXPECT_EQ(rowsOf(QStringLiteral("Select OPR1,PN From CWDIR1 Where CER='记0005'"), 2, {1}), QStringList{"102:2"});

    // Any later year opens in January.
    unitFolder = dir.filePath(QStringLiteral("2010年"));
    convertSet(set, 2010);
    EXPECT_EQ(column(QStringLiteral("Select Distinct TT From CWBOOK1 Where ye=0")), QStringList{"201001"});
    EXPECT_DOUBLE_EQ(openingBalances({"1001"}).value(QStringLiteral("1001")), 600);
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1")), QStringList{"201001收0001"});
}

// A voucher with a line on an account the chart lacks, or whose debits and credits differ, is
// listed and not written: short of a line it would no longer balance. Its maker is no operator.
TEST_F(SudaTest, AVoucherTheBooksCannotHoldIsListedAndNotWritten)
{
    QStringList sql = sudaBooks();
    sql << QStringLiteral("INSERT INTO credence VALUES (1,8,0,'2009-09-01',20,'赵六',''),(1,9,0,'2009-09-02',21,'孙七','')")
        << QStringLiteral("INSERT INTO Creditem VALUES (20,1,40,0,'无此科目',1),(20,99,0,40,'',2),"
                          "(21,1,40,0,'不平',1),(21,4,0,30,'',2)");
    convertDatabase(QStringLiteral("bad"), sql, 2009);

    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where TT='200909'")), QStringLiteral("0"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("科目（编号99）不存在")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("借贷不平衡")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select NA From Opr Where NA In ('赵六','孙七')")), QStringList{});
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
    expectSoundYear(2009);
}

// Balances by item split an account's balance so its lines add up to it; goods carry their
// unit, the local currency is no currency, voucher lines name their items.
TEST_F(SudaTest, Suda3xSplitsBalancesByItemAndConvertsItsClasses)
{
    const QString database = standIn.Make(QStringLiteral("x3"), suda3xBooks());
    CCwChg run;
    probe(run);
    const CCwGrp* found = setOf(run, database);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->SourceName, QStringLiteral("速达3x"));
    EXPECT_EQ(SourcePackageOf(*found), QStringLiteral("速达3x"));
    EXPECT_EQ(found->UnitName, QStringLiteral("单位丙"));
    const CCwGrp set = *found;
    convertSet(set, 2021);

    // Items: departments keep their codes, employees without codes are numbered, goods get a
    // group of their own with quantities; no projects, no group 04.
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA||NT From CWPRG_FZ0 Order By KNO")),
              (QStringList{"01财务部11", "02办公室12"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From CWPRG_FZ1 Order By KNO")), (QStringList{"0001甲", "0002乙"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA||NU From CWPRG_FZ5")), QStringList{"G1螺丝件"});
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ_GRP Where KNO In ('04','05')")), QStringList{"05"});
    CQoPrj goods;
    ASSERT_EQ(goods.FindByTypeCode(&db, QoAccountGroups, QStringLiteral("05"), 0), 1);
    EXPECT_EQ(goods.GetAttribute(6), 1);
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From Wbt")), QStringList{"02美元"});
    EXPECT_EQ(rowsOf(QStringLiteral("Select WB,NU From CWPRG10 Where KNO='1002'"), 2), QStringList{"02:"});
    EXPECT_EQ(text(QStringLiteral("Select NU From CWPRG10 Where KNO='1405'")), QStringLiteral("件"));

    // Opening rows: the balance at the start of January, the receivable split over departments
    // and employees, the first line taking the difference; the payable's zero balance gives no
    // row although its departments carry balances.
    const QStringList rows =
        rowsOf(QStringLiteral("Select KNO,K0,K1,K5,MY From CWBOOK1 Where ye=0 Order By KNO,K0,K1"), 5, {4});
    EXPECT_EQ(rows, (QStringList{"1001::::500", "1002::::70", "1122:01:0001::-30", "1122:01:0002::60",
                                 "1122:02:0001::70", "1405:::G1:40", "4001::::-710"}));
    const QHash<QString, double> openings = openingBalances({"1001", "1002", "1122", "1405", "4001"});
    const QHash<QString, double> source{{"1001", 500}, {"1002", 70}, {"1122", 100}, {"1405", 40}, {"4001", 710}};
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        EXPECT_DOUBLE_EQ(openings.value(it.key()), it.value()) << it.key().toStdString();

    // Two vouchers numbered 记1 in February: the second moved to 记0002 and is listed; an unknown
    // writer leaves the maker empty; lines carry their items, foreign amounts and quantities.
    EXPECT_EQ(rowsOf(QStringLiteral("Select TT,CER,OPR0,OPR1,PN From CWDIR1 Order By CER"), 5, {4}),
              (QStringList{"202102:记0001:101::0", "202102:记0002::101:0"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("改为记0002")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("Select K0,K1 From CWBOOK1 Where ye=1 And KNO='1122'"), 2), QStringList{"01:0001"});
    EXPECT_EQ(rowsOf(QStringLiteral("Select K0 From CWBOOK1 Where ye=1 And KNO='4001'"), 1), QStringList{""});
    EXPECT_EQ(rowsOf(QStringLiteral("Select K5,NU From CWBOOK1 Where ye=1 And KNO='1405'"), 2, {1}), QStringList{"G1:3"});
    EXPECT_EQ(rowsOf(QStringLiteral("Select F,MY,WB,NU From CWBOOK1 Where ye=1 And KNO='1002'"), 4, {0, 1, 2, 3}),
              QStringList{"-1:30:5:-3"});
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
    expectSoundYear(2021);
}

// 速达3x the same way: a voucher with a line on an account the chart lacks, or whose debits and
// credits differ, is listed and not written; the month's good vouchers keep their numbers.
TEST_F(SudaTest, Suda3xListsAVoucherTheBooksCannotHold)
{
    QStringList sql = suda3xBooks();
    sql << QStringLiteral("INSERT INTO aa_cred VALUES (1,5,7,NULL,102,'2021-03-01','202103'),"
                          "(1,6,7,NULL,103,'2021-03-02','202103'),(1,7,7,NULL,104,'2021-03-03','202103')")
        << QStringLiteral("INSERT INTO aa_creditem VALUES (102,1,1,NULL,NULL,NULL,NULL,NULL,10,0,0,0,0,'无此科目'),"
                          "(102,2,99,NULL,NULL,NULL,NULL,NULL,0,10,0,0,0,''),"
                          "(103,1,1,NULL,NULL,NULL,NULL,NULL,10,0,0,0,0,'不平'),"
                          "(103,2,5,NULL,NULL,NULL,NULL,NULL,0,8,0,0,0,''),"
                          "(104,1,1,NULL,NULL,NULL,NULL,NULL,10,0,0,0,0,'好'),"
                          "(104,2,5,NULL,NULL,NULL,NULL,NULL,0,10,0,0,0,'')");
    convertDatabase(QStringLiteral("x3bad"), sql, 2021);

    EXPECT_EQ(column(QStringLiteral("Select CER From CWDIR1 Where TT='202103'")), QStringList{"记0007"});
    EXPECT_EQ(passedOverMatching(QStringLiteral("科目（编号99）不存在")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("借贷不平衡")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
    expectSoundYear(2021);
}

// Voucher classes come only where some voucher carries a type below 100; without them the
// numbers have no letters.
TEST_F(SudaTest, VoucherTypesComeOnlyWhenVouchersUseThem)
{
    QStringList sql = sudaTables({{202, QStringLiteral("单位戊")}, {301, QStringLiteral("2012")}, {303, QStringLiteral("2012")}});
    sql << QStringLiteral("INSERT INTO Subject VALUES (1,'1001','库存现金','T'),(4,'4001','实收资本','F')")
        << QStringLiteral("CREATE TABLE credtype (ID int, Name varchar(10))")
        << QStringLiteral("INSERT INTO credtype VALUES (100,'zz')")
        << QStringLiteral("CREATE TABLE credence (credtype int, credno int, billnumber int, creddate timestamp, "
                          "credid int, billmaker varchar(20), billcheck varchar(20))")
        << QStringLiteral("INSERT INTO credence VALUES (100,3,0,'2012-05-06',1,'',''),(100,12345,0,'2012-05-07',2,'','')")
        << QStringLiteral("CREATE TABLE Creditem (Credid int, Subid int, Debit float, Credit float, Brief varchar(60), "
                          "Fenluno int)")
        << QStringLiteral("INSERT INTO Creditem VALUES (1,1,9,0,'a',1),(1,4,0,9,'a',2),(2,1,4,0,'b',1),(2,4,0,4,'b',2)");
    const QString database = standIn.Make(QStringLiteral("types"), sql);
    CCwChg run;
    probe(run);
    const CCwGrp* found = setOf(run, database);
    ASSERT_NE(found, nullptr);
    const CCwGrp set = *found;
    convertSet(set, 2012);
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CerCls Where CNO='ZZ'")), QStringLiteral("0"));
    // A number past four digits takes the next free one, listed.
    EXPECT_EQ(column(QStringLiteral("Select CER From CWDIR1 Order By CER")), (QStringList{"0003", "0004"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("12345")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
    expectSoundYear(2012);
}

// A department code the source repeats is listed and read once; the class keeps its other
// departments and the balances split over them.
TEST_F(SudaTest, Suda3xReadsARepeatedItemCodeOnce)
{
    QStringList sql = suda3xBooks();
    sql << QStringLiteral("INSERT INTO l_department VALUES (13,'01','重复部')");
    convertDatabase(QStringLiteral("x3dup"), sql, 2021);

    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ0 Order By KNO")), (QStringList{"01", "02"}));
    // Which of the two rows comes first is the source's order; either way one is listed.
    EXPECT_EQ(passedOverMatching(QStringLiteral("部门”：项目01“")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("Select K0,K1 From CWBOOK1 Where ye=1 And KNO='1122'"), 2), QStringList{"01:0001"});
    expectSoundYear(2021);
}
