/*
 * Takes reports through a real database: passwords as hashes, a variable added in the formula
 * editor, and a formula that reads ledger bookings. The fixture creates the report tables and
 * installs the ledger, and each test builds a document of a single cell in memory. The first two
 * save it and load it into a fresh object to compare; the last one fills the book tables itself
 * and makes the database current while the formula runs.
 */
#include "calculator/QoVar.h"
#include "calculator/Caculate.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "ledger/FormulaLedger.h"
#include "reports/dialogs/EditBBFmlDlg.h"
#include "reports/dialogs/QobbPsdSetDlg.h"
#include "reports/model/CQobbDocState.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/ReportTables.h"

#include <gtest/gtest.h>

class ReportStoreTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Without this check the lines below would use a database that the base SetUp failed to
        // open or skipped.
        if (HasFatalFailure() || IsSkipped())
            return;
        QList<CQoTable> tables;
        GetReportTables(tables);
        // The table for variable records is added to the list the report module gives, so both
        // kinds are created in the same loop.
        tables << CQoTable{0, CQoVar()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
        // Formulas read the books through the ledger, as in the program.
        InstallFormulaLedger();
    }
};

// The report table receives the hashes only, whole, and the passwords still match after a load
// in another letter case.
TEST_P(ReportStoreTest, OnlyHashesReachTheReportTable)
{
    CQobbDocState doc;
    CQobb& t = doc.Table();
    t.nRowNum = t.nColNum = 1;
    t.cellTexts = {QString()};
    t.sMasterName = QStringLiteral("加密报表");
    ASSERT_TRUE(ApplyReportPasswords(doc, {false, true, "Read7"}, {false, true, "Write9"}, HashPassword));
    ASSERT_EQ(SaveReport(t, QString(), QString(), 5, QString(), &db), 1) << db.GetLastError().toStdString();

    QStringList columns[2];
    ASSERT_GT(db.QueryColumns(QStringLiteral("Select sReadPsd, sWritePsd From BbInfo Where nNo=5"), columns, 2), 0);
    const QStringList stored{columns[0].value(0), columns[1].value(0)};
    for (const QString& s : stored) {
        // The prefix shows that an Argon2 hash was stored. That it was not cut short is proved
        // further down, where the loaded hashes still verify.
        EXPECT_TRUE(s.startsWith("$argon2")) << s.toStdString();
        EXPECT_FALSE(s.contains("Read7", Qt::CaseInsensitive));
        EXPECT_FALSE(s.contains("Write9", Qt::CaseInsensitive));
    }

    CQobb loaded;
    ASSERT_EQ(LoadReport(loaded, QString(), QString(), 5, QString(), false, &db), 1);
    EXPECT_TRUE(VerifyPassword("rEAD7", loaded.sReadPsd));
    EXPECT_TRUE(VerifyPassword("WRITE9", loaded.sWritePsd));
    // Checks that the two hashes did not change places on the way through the table.
    EXPECT_FALSE(VerifyPassword("Write9", loaded.sReadPsd));
}

namespace {

// The formula editor with the variable table answered by the test.
class VariableAddingDlg : public CEditBBFmlDlg {
public:
    using CEditBBFmlDlg::CEditBBFmlDlg;

protected:
    bool AskVariables(QList<CQords>& vars) override
    {
        // The new variable is appended to the list the editor passes in, as the operator would do
        // in the variable table.
        CQoVar::AddVar(vars, QStringLiteral("#税率"), QStringLiteral("0.13"), 1, QStringLiteral("增值税"));
        return true;
    }
};

} // namespace

// A variable added in the formula editor's variable table is kept with the report.
TEST_P(ReportStoreTest, AVariableAddedInTheEditorIsSavedWithTheReport)
{
    CQobbDocState doc;
    CQobb& t = doc.Table();
    t.nRowNum = t.nColNum = 1;
    t.cellTexts = {QString()};
    t.numFormats = {QoBbPair{2, 2}};
    VariableAddingDlg dlg(doc);
    dlg.SetFormula(QStringLiteral("#税率*100"));
    dlg.OnVariables();
    ApplyCellFormulaEdit(doc, dlg);
    // The added variable and the new formula together raise the change counter once.
    EXPECT_EQ(doc.counters[8], 1);
    ASSERT_EQ(SaveReport(t, QString(), QString(), 6, QString(), &db), 1) << db.GetLastError().toStdString();

    CQobb loaded;
    ASSERT_EQ(LoadReport(loaded, QString(), QString(), 6, QString(), false, &db), 1);
    CQoVar added;
    // FindVar searches the list by name and fills the object it is called on, so the formula can
    // be read from it next.
    ASSERT_TRUE(added.FindVar(QStringLiteral("#税率"), loaded.vars)) << "the loaded list holds it beside the system's";
    EXPECT_EQ(CQoVar::FormulaOf(added), QStringLiteral("0.13"));
    // The cell keeps the formula as typed, with the variable's name in it and not the value 0.13.
    EXPECT_EQ(GetCellPartVisible(loaded.cellTexts.value(0), 1), QStringLiteral("#税率*100"));
}

// The formula test reads the books of the open data file: y(1001) gives the balance.
TEST_P(ReportStoreTest, FormulaTestShowsALedgerBalance)
{
    QString k;
    for (int i = 0; i < 15; ++i)
        k += QStringLiteral("K%1 varchar(20) default '',").arg(i);
    // The book columns have defaults, apart from the ones for date, period, account and sign, so
    // the inserts below can name six columns and leave out the rest, K0 to K14 included.
    const QString columns =
        QStringLiteral("(HDO varchar(20) default '', T varchar(8), TT varchar(6), CER varchar(12) default '', "
                       "RN integer default 0, KNO varchar(30), ")
        + k
        + QStringLiteral("OPR1 varchar(20) default '', bz varchar(1) default '', jc varchar(1) default '0', "
                         "YE varchar(1) default '1', F integer, MY numeric(19,4) default 0, NU numeric(19,4) default 0, "
                         "WB numeric(19,4) default 0, HB varchar(20) default '')");
    // The three book tables share one structure; the bookings go into the first, and the other two
    // stay empty.
    for (const char* table : {"CwBook1", "CwBook2", "Cwbookd"})
        ASSERT_TRUE(db.Execute(QStringLiteral("Create Table %1 ").arg(QLatin1String(table)) + columns));
    // F carries the sign of a booking and MY its amount: 1 * 100 and −1 * 30 on account 1001 leave
    // the balance of 70 expected below.
    for (const char* row : {"('20150105','201501','1001',1,100,'op')", "('20150109','201501','1001',-1,30,'op')"})
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CwBook1 (T,TT,KNO,F,MY,OPR1) Values ") + QLatin1String(row)));
    // The current database is a global pointer to the fixture's object. It must be reset before
    // the test ends, so the checks up to there use EXPECT: a failing ASSERT would return early and
    // leave the pointer behind.
    SetQoDb(&db);

    CQobbDocState doc;
    CQobb& t = doc.Table();
    t.nRowNum = t.nColNum = 1;
    t.cellTexts = {QString()};
    // The report's variables that the ledger functions read: period January 2015, the open
    // data file, unit and secondary host, no flags.
    const std::pair<const char*, const char*> vars[] = {
        {"#y", "\"201501\""}, {"#y1", "\"201501\""}, {"#z", "zw()"}, {"#q", "hdw()"}, {"#q2", "dep()"}};
    // A variable's content is itself a formula, so a fixed text needs its own quotation marks
    // inside the string, while zw(), hdw() and dep() are calls to be evaluated.
    for (const auto& [name, formula] : vars)
        CQoVar::AddVar(t.vars, QString::fromUtf8(name), QString::fromUtf8(formula), QoFormulaText, QString());
    CQoVar::AddVar(t.vars, QStringLiteral("#bz"), QStringLiteral("\"\""), QoFormulaEmpty, QString());
    CEditBBFmlDlg dlg(doc);
    dlg.SetFormula(QStringLiteral("y(1001)"));
    dlg.RunTest();
    EXPECT_EQ(dlg.TestResult(), "70");
    SetQoDb(nullptr);
}

QOLT_ENGINE_SUITE(ReportStoreTest);
