#include "calculator/QoVar.h"
#include "calculator/tests/VarTableFixture.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/tests/PrintQString.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A module that brings variables of its own, one of them replacing a predefined one.
class VarModule : public CQoDataType {
public:
    explicit VarModule(int id) : m_id(id) {}
    void RegisterTemplates() override { SetIdentity(m_id, QStringLiteral("模块%1").arg(m_id), 0); }
    void AddFormulaVariables(QList<CQords>& vars) override
    {
        CQoVar::AddVar(vars, QStringLiteral("#q2"), QStringLiteral("dep(1)"), 5, QStringLiteral("次宿主"));
        CQoVar::AddVar(vars, QStringLiteral("#y"), QStringLiteral("period()"), 5, QStringLiteral("会计期间"));
    }

private:
    int m_id;
};

QStringList namesOf(const QList<CQords>& vars)
{
    QStringList names;
    for (const CQords& var : vars)
        names << CQoVar::NameOf(var);
    return names;
}

const QStringList kPredefined = {"#z", "#q", "#z1", "#z2", "#fw", "#bz", "#bz1", "#q2"};

// An application with the accounting module 1 on a fresh data file of each engine that has the
// variable table.
class FormulaVariablesTest : public VarTableTest {
protected:
    void SetUp() override
    {
        VarTableTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        (new VarModule(1))->Register();
    }

    void insertRow(int module, int table, const QString& name, const QString& formula, int type)
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into QoVar (nSoft,nNo,SVAR,SEXP,NTYPE,SNOTE) Values (%1,%2,'%3','%4',%5,'')")
                                   .arg(module)
                                   .arg(table)
                                   .arg(name, formula)
                                   .arg(type)))
            << db.GetLastError().toStdString();
    }

    // The stored rows of a module as "name=formula" in name order.
    QStringList stored(int module)
    {
        QStringList cols[3];
        db.QueryColumns(QStringLiteral("Select SVAR,SEXP,nNo From QoVar Where nSoft=%1 Order By SVAR").arg(module), cols, 3);
        QStringList rows;
        for (qsizetype i = 0; i < cols[0].size(); ++i)
            rows << cols[0][i] + u'=' + cols[1][i] + u'@' + cols[2][i];
        return rows;
    }

};

} // namespace

TEST_P(FormulaVariablesTest, WithoutStoredRowsAModuleHasThePredefinedVariablesThenItsOwn)
{
    QList<CQords> vars;
    ASSERT_EQ(CQoVar::LoadVars(&db, 1, 0, vars), kPredefined.size() + 1);
    // The module's "#q2" replaces the predefined one where it stands; "#y" is new.
    EXPECT_EQ(namesOf(vars), (kPredefined + QStringList{"#y"}));
    CQoVar var;
    ASSERT_TRUE(var.FindVar(QStringLiteral("#q2"), vars));
    EXPECT_EQ(CQoVar::FormulaOf(var), QStringLiteral("dep(1)"));
    ASSERT_TRUE(var.FindVar(QStringLiteral("#fw"), vars));
    EXPECT_EQ(CQoVar::TypeOf(var), 100);
    EXPECT_EQ(CQoVar::NoteOf(var), QStringLiteral("数据范围(0 本账、1 外账报入)"));
    // The other account set's year file is a path on a local data file, a number on a server.
    ASSERT_TRUE(var.FindVar(QStringLiteral("#z2"), vars));
    EXPECT_EQ(CQoVar::FormulaOf(var), isPg() ? QStringLiteral("left(zw(),len(zw())-8)+\"账套号\"+right(zw(),4)")
                                             : QStringLiteral("\"账套路径\\\"+dirt(zw())"));

    // The management module has no variables of its own.
    ASSERT_EQ(CQoVar::LoadVars(&db, 0, 0, vars), kPredefined.size());
    EXPECT_EQ(namesOf(vars), kPredefined);
}

TEST_P(FormulaVariablesTest, OnlyChangedVariablesAreStored)
{
    QList<CQords> vars;
    ASSERT_GT(CQoVar::LoadVars(&db, 1, 0, vars), 0);
    ASSERT_TRUE(CQoVar::SaveVars(&db, 1, 0, vars)) << db.GetLastError().toStdString();
    EXPECT_EQ(stored(1), QStringList());

    // The unit code as text in place of hdw(), and a variable of the user's own.
    CQoVar q;
    int index = -1;
    ASSERT_TRUE(q.FindVar(QStringLiteral("#q"), vars, &index));
    q.GetStr(CQoVar::ColFormula) = QStringLiteral("01");
    q.AddOrReplace(vars);
    CQoVar::AddVar(vars, QStringLiteral("#rate"), QStringLiteral("0.03"), 4, QStringLiteral("利率"));
    ASSERT_TRUE(CQoVar::SaveVars(&db, 1, 0, vars)) << db.GetLastError().toStdString();
    EXPECT_EQ(stored(1), (QStringList{"#q=01@0", "#rate=0.03@0"}));

    QList<CQords> loaded;
    ASSERT_EQ(CQoVar::LoadVars(&db, 1, 0, loaded), kPredefined.size() + 2);
    EXPECT_EQ(namesOf(loaded), (kPredefined + QStringList{"#y", "#rate"}));
    EXPECT_EQ(CQoVar::FormulaOf(loaded[index]), QStringLiteral("01"));

    // Saved again as loaded: the same rows, not more.
    ASSERT_TRUE(CQoVar::SaveVars(&db, 1, 0, loaded));
    EXPECT_EQ(stored(1), (QStringList{"#q=01@0", "#rate=0.03@0"}));

    // Back to its default, "#q" is no longer stored.
    q.GetStr(CQoVar::ColFormula) = QStringLiteral("hdw()");
    q.AddOrReplace(loaded);
    ASSERT_TRUE(CQoVar::SaveVars(&db, 1, 0, loaded));
    EXPECT_EQ(stored(1), (QStringList{"#rate=0.03@0"}));
}

TEST_P(FormulaVariablesTest, TypesOtherThanNumberOrTextReadAsEither)
{
    insertRow(1, 0, QStringLiteral("#a"), QStringLiteral("1"), 7);
    insertRow(1, 0, QStringLiteral("#b"), QStringLiteral("2"), 0);
    insertRow(1, 0, QStringLiteral("#c"), QStringLiteral("3"), 4);
    insertRow(1, 0, QStringLiteral("#d"), QStringLiteral("x"), 5);
    QList<CQords> vars;
    ASSERT_GT(CQoVar::LoadVars(&db, 1, 0, vars), 0);
    const QList<CQords> tail = vars.mid(vars.size() - 4);
    EXPECT_EQ(namesOf(tail), (QStringList{"#a", "#b", "#c", "#d"}));
    QList<int> types;
    for (const CQords& var : tail)
        types << CQoVar::TypeOf(var);
    EXPECT_EQ(types, (QList<int>{100, 100, 4, 5}));
}

TEST_P(FormulaVariablesTest, ReportVariablesAreKeptPerReport)
{
    insertRow(3, 5, QStringLiteral("#r5"), QStringLiteral("5"), 4);
    insertRow(3, 6, QStringLiteral("#r6"), QStringLiteral("6"), 4);
    insertRow(1, 0, QStringLiteral("#a0"), QStringLiteral("0"), 4);
    insertRow(1, 5, QStringLiteral("#a5"), QStringLiteral("5"), 4);
    QList<CQords> vars;
    ASSERT_GT(CQoVar::LoadVars(&db, 3, 5, vars), 0);
    EXPECT_EQ(namesOf(vars), (kPredefined + QStringList{"#r5"}));
    // Outside the report module the table number does not count.
    ASSERT_GT(CQoVar::LoadVars(&db, 1, 5, vars), 0);
    EXPECT_EQ(namesOf(vars), (kPredefined + QStringList{"#y", "#a0"}));
}

// Rows saved under a table number outside the report module must be the rows the next load
// reads and the next save replaces.
TEST_P(FormulaVariablesTest, ASaveOutsideReportsIsFoundByTheNextLoad)
{
    QList<CQords> vars;
    ASSERT_GT(CQoVar::LoadVars(&db, 1, 5, vars), 0);
    CQoVar::AddVar(vars, QStringLiteral("#k"), QStringLiteral("1"), 4, QString());
    ASSERT_TRUE(CQoVar::SaveVars(&db, 1, 5, vars));
    ASSERT_TRUE(CQoVar::SaveVars(&db, 1, 5, vars));
    EXPECT_EQ(stored(1), (QStringList{"#k=1@0"}));
    ASSERT_GT(CQoVar::LoadVars(&db, 1, 5, vars), 0);
    EXPECT_TRUE(namesOf(vars).contains(QStringLiteral("#k")));
}

// A save that fails half way keeps the variables the module had, on its own and inside the
// transaction of its caller.
TEST_P(FormulaVariablesTest, AFailedSaveKeepsTheStoredVariables)
{
    insertRow(1, 0, QStringLiteral("#keep"), QStringLiteral("1"), 4);
    QList<CQords> vars;
    ASSERT_GT(CQoVar::LoadVars(&db, 1, 0, vars), 0);
    CQoVar::AddVar(vars, QStringLiteral("#a"), QStringLiteral("1"), 4, QString());
    // A name longer than its column is refused by the insert.
    CQoVar::AddVar(vars, QStringLiteral("#much_too_long"), QStringLiteral("1"), 4, QString());

    EXPECT_FALSE(CQoVar::SaveVars(&db, 1, 0, vars));
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(stored(1), (QStringList{"#keep=1@0"}));

    ASSERT_TRUE(db.BeginTrans());
    insertRow(1, 0, QStringLiteral("#outer"), QStringLiteral("2"), 4);
    EXPECT_FALSE(CQoVar::SaveVars(&db, 1, 0, vars));
    ASSERT_TRUE(db.IsInTransaction());
    ASSERT_TRUE(db.CommitTrans());
    EXPECT_EQ(stored(1), (QStringList{"#keep=1@0", "#outer=2@0"}));
}

TEST_P(FormulaVariablesTest, NamesAreFoundExactly)
{
    QList<CQords> vars;
    CQoVar::BuildVars(1, vars);
    CQoVar var;
    int index = 7;
    EXPECT_FALSE(var.FindVar(QStringLiteral("#Q"), vars, &index));
    EXPECT_EQ(index, -1);
    ASSERT_TRUE(var.FindVar(QStringLiteral("#q"), vars, &index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(CQoVar::FormulaOf(var), QStringLiteral("hdw()"));
}

QOLT_ENGINE_SUITE(FormulaVariablesTest);

// Which predefined variables a module has depends on the program: the book-keeping modules
// bring the range and carry-forward variables, yearly data files the year-file variables.
TEST(PredefinedFormulaVariables, FollowTheModulesAndTheDataFiles)
{
    class MonolithicApp : public CQolt {
    public:
        int IsYearlyDataFile() const override { return 0; }
    };
    struct Case {
        bool yearly;
        QList<int> modules;
        QStringList names;
    };
    const Case cases[] = {
        {true, {3}, {"#z", "#q", "#z1", "#z2", "#q2"}},
        {true, {2}, kPredefined},
        {true, {1, 3}, kPredefined},
        {false, {2}, {"#z", "#q", "#fw", "#bz", "#bz1", "#q2"}},
    };
    for (const Case& c : cases) {
        ResetShellSettings();
        std::unique_ptr<CQolt> app = c.yearly ? std::make_unique<CQolt>() : std::make_unique<MonolithicApp>();
        for (int module : c.modules)
            (new VarModule(module))->Register();
        QList<CQords> vars;
        CQoVar::BuildVars(0, vars);
        EXPECT_EQ(namesOf(vars), c.names) << c.yearly << " " << c.modules.size();
    }
}
