/*
 * Runs the ledger's formula functions through the child calculator and compares the text they give
 * with fixed results. The fixture creates three book tables in the engine's database, fills two of
 * them, makes that database the current one and gives the calculator its variables; a test may
 * then add rows of its own before it runs formulas as strings. The current database is set from
 * outside the calculator, so it has to be in place before a formula runs and cleared before the
 * database goes. The last test does without the fixture: it makes two local data files itself and
 * reaches the older one through a formula's file argument.
 */
#include "calculator/CaculateChild.h"
#include "calculator/tests/AccountTablesFake.h"
#include "calculator/tests/ChildFormula.h"

#include "calculator/QoVar.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/tests/PrintQString.h"
#include "ledger/FormulaLedger.h"

#include <gtest/gtest.h>

namespace {

QString runLedgerFunction(CCaculateChild& calc, const QString& formula) { return RunChildFormula(calc, formula); }

// The column definitions of a book table in their parentheses, to follow "Create Table" and a
// name. KNO, T, TT and F have no default, so an insert has to give them; the rest may be left out,
// as insertLines does with K1 to K14, NU, WB, jc and DZ. DZ then reads '3', a mark the cashier
// functions count.
QString bookColumns()
{
    // K0 to K14 are the fifteen auxiliary codes, written as the letters A to O in an account text:
    // \B01 is the code 01 in K1.
    QString k;
    for (int i = 0; i < 15; ++i)
        k += QStringLiteral("K%1 varchar(20) default '',").arg(i);
    return QStringLiteral("(HDO varchar(20) default '', T varchar(8), TT varchar(6), CER varchar(12) default '', "
                          "RN integer default 0, KNO varchar(30), ")
        + k
        + QStringLiteral("OPR1 varchar(20) default '', bz varchar(1) default '', jc varchar(1) default '0', "
                         "YE varchar(1) default '1', F integer, MY numeric(19,4) default 0, NU numeric(19,4) default 0, "
                         "WB numeric(19,4) default 0, HB varchar(20) default '', DZ varchar(1) default '3')");
}

// One ledger row; reviewed unless the reviewer is given empty.
struct Line {
    const char* kno;
    const char* t;
    // 1 for debit, -1 for credit; my carries no sign of its own, so a balance is the sum of f
    // times my.
    int f;
    double my;
    const char* cer = "";
    int rn = 0;
    // "0" marks an opening balance, "1" an ordinary entry.
    const char* ye = "1";
    const char* bz = "";
    const char* k0 = "";
    const char* hdo = "";
    const char* hb = "";
    const char* opr1 = "op";
};

// Inserts the lines one by one and stops at the first that fails; rows written before it stay.
// Callers assert on the result, since figures from a half-filled book would only mislead.
bool insertLines(CQodbs& db, const QString& table, std::initializer_list<Line> lines)
{
    for (const Line& l : lines) {
        // t has to be a full date, as its first six characters become the month column: 20150105
        // gives TT 201501.
        const QString t = QString::fromUtf8(l.t);
        // The statement is put together with + because a value may hold a place marker itself: the
        // unit 0%1 would be filled in by a later arg(). QString::number writes six significant
        // digits by default, so test amounts have to fit in that.
        const QString sql = QStringLiteral("Insert Into ") + table
            + QStringLiteral(" (HDO,T,TT,CER,RN,KNO,K0,OPR1,bz,YE,F,MY,HB) Values (") + QuoteText(QString::fromUtf8(l.hdo))
            + u',' + QuoteText(t) + u',' + QuoteText(t.left(6)) + u',' + QuoteText(QString::fromUtf8(l.cer)) + u','
            + QString::number(l.rn) + u',' + QuoteText(QString::fromUtf8(l.kno)) + u',' + QuoteText(QString::fromUtf8(l.k0))
            + u',' + QuoteText(QString::fromUtf8(l.opr1)) + u',' + QuoteText(QString::fromUtf8(l.bz)) + u','
            + QuoteText(QString::fromUtf8(l.ye)) + u',' + QString::number(l.f) + u',' + QString::number(l.my) + u','
            + QuoteText(QString::fromUtf8(l.hb)) + u')';
        if (!db.Execute(sql))
            return false;
    }
    return true;
}

// Gives the calculator the variables the ledger formulas run with. #y is the period under test, a
// month such as 201501 or a whole year such as 2014, while #y1 stays at 201501 whatever the
// period.
void addLedgerVars(QList<CQords>& vars, const char* period)
{
    // A variable holds a formula, not a value: without the inner quotes the period would be a
    // number instead of a text. #z, #q and #q2 hold calls for the same reason.
    CQoVar::AddVar(vars, QStringLiteral("#y"), u'"' + QString::fromUtf8(period) + u'"', QoFormulaText, QString());
    CQoVar::AddVar(vars, QStringLiteral("#y1"), QStringLiteral("\"201501\""), QoFormulaText, QString());
    CQoVar::AddVar(vars, QStringLiteral("#z"), QStringLiteral("zw()"), QoFormulaText, QString());
    CQoVar::AddVar(vars, QStringLiteral("#q"), QStringLiteral("hdw()"), QoFormulaText, QString());
    CQoVar::AddVar(vars, QStringLiteral("#q2"), QStringLiteral("dep()"), QoFormulaText, QString());
    CQoVar::AddVar(vars, QStringLiteral("#bz"), QStringLiteral("\"\""), QoFormulaEmpty, QString());
}

} // namespace

class LedgerFunctions : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A fatal failure or a skip in the base only leaves the base's SetUp, so without this
        // check the statements below would run on a database that was never opened.
        if (HasFatalFailure() || IsSkipped())
            return;
        InstallFormulaLedger();
        // CwBook1 is the accounting book, CwBook2 the cashier book that the xm functions read, and
        // Cwbookd the book behind govc. CwBook2 stays empty here; its test fills it.
        for (const char* table : {"CwBook1", "CwBook2", "Cwbookd"})
            ASSERT_TRUE(db.Execute(QStringLiteral("Create Table %1 ").arg(QLatin1String(table)) + bookColumns()));
        // Each group of rows has accounts of its own, so a new row changes only the cases that
        // name its account. Amounts within a group are chosen so that a total shows which rows it
        // took: of 10, 20, 40 and 80, a result of 70 can only be the first three.
        ASSERT_TRUE(insertLines(db, QStringLiteral("CwBook1"), {
            // y and yd; an unreviewed row and an opening with a related unit do not count.
            {"1002", "20150105", 1, 100},
            {"1002", "20150106", 1, 999, "", 0, "1", "", "", "", "", ""},
            {"1002", "20150101", 1, 500, "", 0, "0", "", "", "", "X1"},
            // t and y over items.
            {"1122", "20150103", 1, 100, "", 0, "1", "", "A01"},
            {"1122", "20150104", -1, 30, "", 0, "1", "", "A02"},
            // z: an opening of 100 and 50 on the 11th.
            {"1011", "20150101", 1, 100, "", 0, "0"},
            {"1011", "20150111", 1, 50},
            // q: 100 on the 5th and 50 on the 20th.
            {"1003", "20150105", 1, 100},
            {"1003", "20150120", 1, 50},
            // A balance that came back to zero.
            {"1004", "20150105", 1, 40},
            {"1004", "20150110", -1, 40},
            // Flags.
            {"2001", "20150107", -1, 10, "", 0, "1", "0"},
            {"2001", "20150107", -1, 20, "", 0, "1", "1"},
            {"2001", "20150107", -1, 40, "", 0, "1", ""},
            {"2001", "20150107", -1, 80, "", 0, "1", "2"},
            // Two vouchers between 5001 and 1001.
            {"5001", "20150115", 1, 30, "0002", 1},
            {"1001", "20150115", -1, 30, "0002", 2},
            {"1001", "20150116", 1, 20, "0003", 1},
            {"5001", "20150116", -1, 20, "0003", 2},
            // Codes that look like patterns, and units.
            {"5040101", "20150108", 1, 7},
            {"50_1", "20150108", 1, 3},
            {"5041", "20150108", 1, 5},
            {"6001", "20150108", 1, 11, "", 0, "1", "", "", "0'1"},
            {"6001", "20150108", 1, 13, "", 0, "1", "", "", "0%1"},
            {"6001", "20150108", 1, 17, "", 0, "1", "", "", "02"},
        }));
        // 8 in January and -3 in February: govc gives 8 for the month, 5 for the year 2015 and
        // nothing for March, which has no rows.
        ASSERT_TRUE(insertLines(db, QStringLiteral("Cwbookd"), {{"01", "20150110", 1, 8}, {"01", "20150210", -1, 3}}));
        SetQoDb(&db);
        addLedgerVars(calc.variables, "201501");
    }
    void TearDown() override
    {
        // Cleared while the database still exists, so that no later test finds a pointer to one
        // that is gone. It also runs when SetUp stopped halfway, where clearing does no harm.
        SetQoDb(nullptr);
        EngineTest::TearDown();
    }

    // Built before SetUp runs, and new for each test, so variables and connections do not carry
    // over from one test to the next.
    CCaculateChild calc;
};

// z weights amounts by the days to the end of the month, both ends counted: 100 from the 1st is 31
// days and 50 from the 11th is 21, so 3100 + 1050 = 4150. q divides such a sum by the balance: 100
// for 27 days and 50 for 12 make 3300, and 3300 / 150 = 22. For 1004 the balance is zero, so there
// is nothing to divide by and the result is empty.
TEST_P(LedgerFunctions, BalancesAndTurnovers)
{
    // Results are compared as text, and a zero comes out as an empty text, not as "0": y(1004) is
    // 40 - 40 and expects "".
    struct Case {
        const char* formula;
        const char* expected;
    };
    // On 1122, t adds up the items in debit (100), td those in credit (30), and y nets them to 70.
    // A row without a flag counts under any flag asked for: fd01 takes 10 + 20 + 40, and flag "2"
    // takes 80 + 40. Between 5001 and 1001 one voucher runs 30 one way and another 20 back, so tll
    // gives 10. In an account "?" stands for one character, but "_" and "%" stand for themselves:
    // "50_" finds 50_1 and not 5041.
    const Case cases[] = {
        {"y(1002)", "100"},
        {"yd(1002)", "-100"},
        {"f(1002)", "100"},
        {"fd(1002)", ""},
        {"n(1002)", "100"},
        {"t(1122)", "100"},
        {"y(1122)", "70"},
        {"td(1122)", "30"},
        {"z(1011)", "4150"},
        {"y(1011,201501)", "150"},
        {"yc(1011)", "100"},
        {"q(1003)", "22"},
        {"q(1004)", ""},
        {"y(1004)", ""},
        {"fd01(2001)", "70"},
        {"fd(2001)", "150"},
        {"fd(2001,,,,,\"2\")", "120"},
        {"tl(5001,1001)", "30"},
        {"tld(5001,1001)", "30"},
        {"tll(5001,1001)", "10"},
        {"k(5001,1001)", ""},
        {"p(1001)", ""},
        {"y(\"504??01\")", "7"},
        {"y(\"50_\")", "3"},
        {"y(5001,20150115)", "30"},
        {"y(5001,20150115:20150116)", "10"},
        {"f(5001,2015)", "30"},
        {"y(6001,,,\"0'1\")", "11"},
        {"y(6001,,,\"0%\")", "13"},
        {"y(6001,,,\"0'1;02\")", "28"},
        {"y(6001)", "41"},
        {"govc(01)", "8"},
        {"govc(01,2015)", "5"},
        {"govc(01,201503)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runLedgerFunction(calc, QString::fromUtf8(c.formula)), QString::fromUtf8(c.expected)) << c.formula;
}

// The cashier book holds the bank's statement lines (mark 2) beside the own entries: its
// balances and turnovers count the own book only.
TEST_P(LedgerFunctions, TheCashierBookCountsItsOwnRowsOnly)
{
    // The two updates below pick their rows by amount, so the three amounts have to differ.
    ASSERT_TRUE(insertLines(db, QStringLiteral("CwBook2"), {{"1002", "20150105", 1, 100}, {"1002", "20150106", -1, 15},
                                                            {"1002", "20150107", 1, 7}}));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CwBook2 Set DZ='2' Where MY=15")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CwBook2 Set DZ='1' Where MY=7")));
    // 100 + 7: the credit of 15 has mark 2 and is left out, while marks 1 and 3 count. It is also
    // the only credit, so xmfd comes out empty.
    EXPECT_EQ(runLedgerFunction(calc, QStringLiteral("xmy(1002)")), QStringLiteral("107"));
    EXPECT_EQ(runLedgerFunction(calc, QStringLiteral("xmfd(1002)")), QString());
    EXPECT_EQ(runLedgerFunction(calc, QStringLiteral("xmf(1002)")), QStringLiteral("107"));
    // The accounting book has no such lines: its rows count whatever their mark.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CwBook1 Set DZ='2' Where KNO='1002'")));
    EXPECT_EQ(runLedgerFunction(calc, QStringLiteral("y(1002)")), QStringLiteral("100"));
}

TEST_P(LedgerFunctions, ArgumentsThatBreakNoStatement)
{
    // Drops whatever SetUp recorded, so that the check at the end speaks for these formulas alone.
    rec.messages.clear();
    struct Case {
        const char* formula;
        const char* expected;
    };
    // Quotes, comment signs and wildcards typed into an argument have to end as plain text that
    // finds no row, or as an error of the function. 20150 is neither a year, a month nor a day; \P
    // would be a sixteenth auxiliary code; and a call takes one to six arguments, so none and
    // seven are both refused.
    const Case cases[] = {
        {"y(\"1002'--\")", ""},
        // Letters after O in an account text are refused before any query.
        {"y(\"1002' Or '1'='1\")", "error -215 辅助科目字段名序数超界：函数参数出错！"},
        {"y(\"100%\")", ""},
        {"y(1002,,,\"' Or 1=1 --\")", ""},
        {"y(1002,\"20'--;\")", "error -207 月参数出错！"},
        {"y(1002,20150)", "error -207 月参数出错！"},
        {"y(1002,,,,,\"1'\")", "error -215 函数参数出错！"},
        {"y(\"1002\\P01\")", "error -215 辅助科目字段名序数超界：函数参数出错！"},
        {"y()", "error -215 y()：函数参数出错！"},
        {"y(1,2,3,4,5,6,7)", "error -215 y(1,2,3,4,5,6,7)：函数参数出错！"},
        {"y(1002,,\"/no/such/2015.vqd\")", "error -206 打开数据库失败！"},
    };
    for (const Case& c : cases) {
        const QString got = runLedgerFunction(calc, QString::fromUtf8(c.formula));
        const QString expected = QString::fromUtf8(c.expected);
        // An expected error is compared in two parts, the code at the start ("error -207") and the
        // message at the end; what stands between them is left open.
        if (expected.startsWith(QStringLiteral("error")))
            EXPECT_TRUE(got.startsWith(expected.section(u' ', 0, 1)) && got.endsWith(expected.section(u' ', 2)))
                << c.formula << " gave " << got.toStdString();
        else
            EXPECT_EQ(got, expected) << c.formula;
    }
    // No statement failed on the way.
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(LedgerFunctions, AccountNamesAndDataFileInfo)
{
    // Stands in for the ledger's table names while the test runs; the tables themselves are
    // created below in the test's own database.
    AccountTablesFake tables;
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table CWPRG10 (KNO varchar(20), NA varchar(40), HDO varchar(20))")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table CWPRG_FZ_GRP (KNO varchar(20), NA varchar(40), HDO varchar(20))")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table CWPRG_FZ1 (KNO varchar(20), NA varchar(40), HDO varchar(20))")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table SysTab (NA varchar(40), T1 varchar(40), KJ varchar(40))")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table Qodw (KNO varchar(20), NA varchar(40), MGR varchar(20), MAR varchar(20))")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWPRG10 Values ('1001','库存现金',''),('1002','银行存款','02')")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWPRG_FZ_GRP Values ('01','部门','')")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWPRG_FZ1 Values ('0203','办公室','')")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into SysTab Values ('某单位','张三','李四')")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into Qodw Values ('01','一分部','王五','赵六')")));
    struct Case {
        const char* formula;
        const char* expected;
    };
    // km finds an account only under its own unit: 1002 belongs to 02, so without that unit the
    // result is empty. In fzkm a letter alone names the group, B being group 01, and a letter with
    // digits looks the code up in that letter's table, here 0203 in CWPRG_FZ1; case does not
    // matter. co numbers its fields differently from the column order: 1 reads KJ and 2 reads T1,
    // and with a unit it reads Qodw instead of SysTab.
    const Case cases[] = {
        {"km(1001)", "库存现金"},
        {"km(1002)", ""},
        {"km(1002,\"02\")", "银行存款"},
        {"km(\"1001' Or '1'='1\")", ""},
        {"fzkm(\"B\")", "部门"},
        {"fzkm(\"b0203\")", "办公室"},
        {"fzkm(\"\")", ""},
        {"fzkm(\"Z01\")", "error -215 fzkm(\"Z01\")：函数参数出错！"},
        {"co()", "某单位"},
        {"co(1)", "李四"},
        {"co(2)", "张三"},
        {"co(1,,\"01\")", "王五"},
        {"co(0,,\"01\")", "一分部"},
        {"co(0,,\"0'1\")", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runLedgerFunction(calc, QString::fromUtf8(c.formula)), QString::fromUtf8(c.expected)) << c.formula;

    // Names come only from the tables the ledger gives: without them there is none to find.
    InstallAccountTables(nullptr);
    for (const char* formula : {"km(1001)", "fzkm(\"B\")", "fzkm(\"b0203\")"})
        EXPECT_EQ(runLedgerFunction(calc, QString::fromUtf8(formula)), QString()) << formula;
}

QOLT_ENGINE_SUITE(LedgerFunctions);

// A formula reads last year's data file through the name prevzw gives, read-only, and never
// creates a file it names.
TEST(LedgerFunctionFiles, LastYearsDataFileOpensReadOnly)
{
    InstallFormulaLedger();
    // Declared before the databases, so it is destroyed after them and removes the files once they
    // are closed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString thisYear = dir.filePath(QStringLiteral("2015.vqd"));
    const QString lastYear = dir.filePath(QStringLiteral("2014.vqd"));
    CQodbs old(QoDbLocal);
    ASSERT_TRUE(old.CreateDatabase(lastYear, CQoConnInfo(QoDbLocal)));
    ASSERT_TRUE(old.Execute(QStringLiteral("Create Table CwBook1 ") + bookColumns()));
    ASSERT_TRUE(old.Execute(QStringLiteral("Create Table SysTab (NA varchar(40))")));
    ASSERT_TRUE(insertLines(old, QStringLiteral("CwBook1"), {{"1001", "20140301", 1, 42}}));
    // Closed before the formula opens the same file through the calculator's own connection.
    old.Close();
    CQodbs db(QoDbLocal);
    ASSERT_TRUE(db.CreateDatabase(thisYear, CQoConnInfo(QoDbLocal)));
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table CwBook1 ") + bookColumns()));
    SetQoDb(&db);
    {
        CCaculateChild calc;
        addLedgerVars(calc.variables, "2014");
        // The current file's book is empty, so the 42 below can only come from last year's file.
        EXPECT_EQ(runLedgerFunction(calc, QStringLiteral("y(1001)")), QString());
        EXPECT_EQ(runLedgerFunction(calc, QStringLiteral("y(1001,,prevzw(zw(),1))")), QStringLiteral("42"));
        // The calculator has switched to a connection of its own; without that the Delete below
        // would be tried on a connection never opened and fail for the wrong reason.
        ASSERT_EQ(calc.useOwnConnection, 1);
        {
            // The Delete is meant to fail, so its error is kept from being shown.
            CQoShowErrors quiet(&calc.ownConnection, false);
            EXPECT_FALSE(calc.ownConnection.Execute(QStringLiteral("Delete From CwBook1")));
        }
        // A year without a file opens nothing and creates nothing.
        EXPECT_TRUE(runLedgerFunction(calc, QStringLiteral("y(1001,,prevzw(zw(),2))")).startsWith(QStringLiteral("error -206")));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("2013.vqd"))));
        // A file that is not one of our data files is refused.
        QFile other(dir.filePath(QStringLiteral("2012.txt")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.close();
        EXPECT_TRUE(runLedgerFunction(calc, QStringLiteral("y(1001,,\"") + other.fileName() + QStringLiteral("\")"))
                        .startsWith(QStringLiteral("error -206")));
    }
    SetQoDb(nullptr);
}
