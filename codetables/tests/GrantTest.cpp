#include "UnitFixture.h"

#include <gtest/gtest.h>

namespace {

CQoset rightsRecord(const QString& unit = QString(), const QString& code = QString(),
                    const QString& parent = QString())
{
    CQoset r(QoTableClassOf<CTestRightsClass>());
    r.InitSchema();
    r.SetUnit(unit);
    r.SetCode(code);
    r.SetParent(parent);
    r.SetName(QStringLiteral("项目") + code);
    return r;
}

QString operatorsOf(const CQords& r)
{
    return r.GetStr(r.FindColumnByKind(QoKindOperators));
}

} // namespace

class GrantTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(create(rightsRecord())) << db.GetLastError().toStdString();
    }
    void putRights(const QString& unit, const QString& code, const QString& parent)
    {
        CQoset r = rightsRecord(unit, code, parent);
        ASSERT_TRUE(CQordsSql::Insert(r, &db, 0)) << db.GetLastError().toStdString();
    }
    void grant(const QString& unit, const QString& code, const QString& opr, const QString& table = "TestRights")
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into TabOpr(HDO,TNA,KNO,OPR) Values(%1,%2,%3,%4)")
                                   .arg(QuoteText(unit), QuoteText(table), QuoteText(code), QuoteText(opr))));
    }
    // The operators column of every record of the branch of code, computed for all operators:
    // "code=column" per record.
    QStringList computed(const QString& code, const QString& unit = QString(), int* result = nullptr)
    {
        CQoset r = rightsRecord();
        QList<CQords> rows;
        EXPECT_GE(r.FindByUnitCode(&db, 0, unit, code, 1, &rows), 0);
        const int n = r.ComputeGrantsAllOperators(&db, 0, unit, code, 1, &rows);
        if (result)
            *result = n;
        QStringList out;
        for (const CQords& row : rows)
            out << row.GetCode() + u'=' + operatorsOf(row);
        return out;
    }
    QStringList grantRows()
    {
        QStringList out;
        QStringList cols[3];
        db.QueryColumns("Select HDO,KNO,OPR From TabOpr Where TNA='TestRights' Order By HDO,KNO,OPR", cols, 3);
        for (int i = 0; i < cols[0].size(); ++i)
            out << cols[0].at(i) + u'/' + cols[1].at(i) + u'/' + cols[2].at(i);
        return out;
    }
};

// The grant rule over a parent 01 with the children 0101 and 0102 (and 02 beside them), one
// case per arrangement of rows; who holds what is read from the computed column.
TEST_P(GrantTest, WhoHoldsARecordFollowsTheGrantRows)
{
    struct Grant {
        const char* unit;
        const char* code;
        const char* opr;
    };
    struct Case {
        const char* what;
        std::vector<Grant> grants;
        const char* code; // the branch computed
        QStringList expected;
    } cases[] = {
        {"no rows: everybody holds everything", {}, "01",
         {"01=101;102;103", "0101=101;102;103", "0102=101;102;103"}},
        {"102 on the parent: he alone holds it and its children", {{"", "01", "102"}}, "01",
         {"01=102", "0101=102", "0102=102"}},
        {"102 on one child: the other child stays open, the parent is his in full and the others' in part",
         {{"", "0101", "102"}}, "01", {"01=101*;102;103*", "0101=102", "0102=101;102;103"}},
        {"two operators on the two children", {{"", "0101", "102"}, {"", "0102", "103"}}, "01",
         {"01=102*;103*", "0101=102", "0102=103"}},
        {"a row on another branch leaves 02 open", {{"", "01", "102"}}, "02", {"02=101;102;103"}},
        {"a wildcard in a granted code is no pattern", {{"", "0%", "102"}}, "01",
         {"01=101;102;103", "0101=101;102;103", "0102=101;102;103"}},
    };
    putRights("", "01", "");
    putRights("", "0101", "01");
    putRights("", "0102", "01");
    putRights("", "02", "");
    for (const Case& c : cases) {
        ASSERT_TRUE(db.Execute("Delete From TabOpr"));
        for (const Grant& g : c.grants)
            grant(g.unit, g.code, g.opr);
        int n = 0;
        EXPECT_EQ(computed(c.code, QString(), &n), c.expected) << c.what;
        EXPECT_EQ(n, int(c.expected.size())) << c.what;
    }
}

// How the column reads for one operator, and whether everybody holds the record.
TEST_P(GrantTest, TheGrantStateOfAnOperatorReadsTheColumn)
{
    struct Case {
        const char* column;
        const char* opr;
        int state;
    } cases[] = {
        {"", "103", 1},       {"101;102", "102", 1}, {"101;102*", "102", 2}, {"101", "102", 0},
        {"*", "102", 0},      {"*", "001", 1},       {"101", "002", 1},      {"1021", "102", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQoset::GetOperatorGrant(c.opr, c.column), c.state) << c.column << " " << c.opr;

    CQoset r = rightsRecord("", "01");
    const int ops = r.FindColumnByKind(QoKindOperators);
    EXPECT_EQ(r.AreAllOperatorsGranted(&db), 1) << "an empty column";
    r.GetStr(ops) = "101;102;103";
    EXPECT_EQ(r.AreAllOperatorsGranted(&db), 1);
    r.GetStr(ops) = "101;102*;103";
    EXPECT_EQ(r.AreAllOperatorsGranted(&db), 0);
    qoset.operatorsFail = true;
    r.GetStr(ops) = "101;102;103";
    EXPECT_EQ(r.AreAllOperatorsGranted(&db), 0) << "operators that cannot be read";

    QList<CQords> rows{rightsRecord(), rightsRecord()};
    rows[0].GetStr(ops) = "102";
    rows[1].GetStr(ops) = "101;102";
    EXPECT_EQ(CQoset::GetOperatorGrantOfRows(rows, "102"), 1);
    EXPECT_EQ(CQoset::GetOperatorGrantOfRows(rows, "101"), 2);
}

// A row with an empty unit covers the record in every unit; a row of one unit only there.
TEST_P(GrantTest, ARowWithoutUnitCoversEveryUnit)
{
    putRights("U1", "01", "");
    putRights("U2", "01", "");
    putRights("U1", "02", "");
    putRights("U2", "02", "");
    grant("", "01", "102");
    grant("U1", "02", "102");
    CQoset r = rightsRecord();
    EXPECT_EQ(r.CheckOperatorGrant(&db, 0, "U1", "01", "102"), 1);
    EXPECT_EQ(r.CheckOperatorGrant(&db, 0, "U2", "01", "102"), 1);
    EXPECT_EQ(r.CheckOperatorGrant(&db, 0, "U2", "01", "103"), 0);
    EXPECT_EQ(r.CheckOperatorGrant(&db, 0, "U1", "02", "103"), 0);
    EXPECT_EQ(r.CheckOperatorGrant(&db, 0, "U2", "02", "103"), 1) << "02 of U2 is covered by no row";
    EXPECT_EQ(r.CheckOperatorGrant(&db, 0, "U2", "03", "102"), 0) << "a record that does not exist";
}

// Over the whole table (the empty code) an operator who holds none of its records is not
// restricted by it, while his state on one record computed by its own code stays 0.
TEST_P(GrantTest, TheEmptyCodeLeavesAnOperatorWithoutGrantsUnrestricted)
{
    putRights("", "01", "");
    putRights("", "0101", "01");
    grant("", "01", "102");
    EXPECT_EQ(computed(QString()), (QStringList{"01=102;101;103", "0101=102;101;103"}));
    CQoset r = rightsRecord();
    EXPECT_EQ(r.CheckOperatorGrant(&db, 0, "", "0101", "101"), 0);
    EXPECT_EQ(r.CheckOperatorGrant(&db, 0, "", "0101", "102"), 1);
    // For one operator the same.
    QList<CQords> rows;
    ASSERT_EQ(r.FindByUnitCode(&db, 0, "", "", 1, &rows), 2);
    EXPECT_EQ(r.ComputeGrantsForOperator(&db, 0, "103", "", "", 1, &rows), 2);
    EXPECT_EQ(operatorsOf(rows.at(0)), "103");
}

// A computation that cannot be trusted changes no column and grants nothing.
TEST_P(GrantTest, AFailedComputationDenies)
{
    putRights("", "01", "");
    putRights("", "0101", "01");
    putRights("", "02", "");
    CQoset r = rightsRecord();
    QList<CQords> rows;
    ASSERT_EQ(r.FindByUnitCode(&db, 0, "", "01", 1, &rows), 2);
    rows.removeLast();
    EXPECT_EQ(r.ComputeGrantsAllOperators(&db, 0, "", "01", 1, &rows), -1) << "one record short";
    EXPECT_EQ(operatorsOf(rows.at(0)), QString());

    rows.clear();
    ASSERT_EQ(r.FindByUnitCode(&db, 0, "", "01", 1, &rows), 2);
    qoset.operatorsFail = true;
    EXPECT_EQ(r.ComputeGrantsAllOperators(&db, 0, "", "01", 1, &rows), -1);
    EXPECT_EQ(r.CheckOperatorGrant(&db, 0, "", "02", "101"), 0);
    qoset.operatorsFail = false;

    db.SetShowErrors(false);
    ASSERT_TRUE(db.DropTable("TabOpr"));
    EXPECT_EQ(r.ComputeGrantsAllOperators(&db, 0, "", "01", 1, &rows), -1);
    EXPECT_EQ(r.CheckOperatorGrant(&db, 0, "", "02", "101"), 0);
    EXPECT_EQ(r.CheckCode(&db, 0, "", "02", "101"), 3);
}

// The rows an operator is offered of the table: those he holds, in full or in part; rows whose
// grants cannot be computed are offered to nobody.
TEST_P(GrantTest, AnOperatorIsOfferedTheRowsHeHolds)
{
    putRights("", "01", "");
    putRights("", "0101", "01");
    putRights("", "0102", "01");
    putRights("", "02", "");
    grant("", "0101", "102");
    const struct {
        const char* opr;
        const char* start;
        QStringList kept;
    } cases[] = {
        {"101", "", {"01", "0102", "02"}},
        {"102", "", {"01", "0101", "0102", "02"}},
        {"103", "01", {"01", "0102"}},
    };
    CQoset r = rightsRecord();
    for (const auto& c : cases) {
        QList<CQords> rows;
        ASSERT_GE(r.FindByUnitCode(&db, 0, "", c.start, 1, &rows), 0);
        EXPECT_EQ(r.KeepGrantedRows(&db, 0, c.opr, "", c.start, rows), int(c.kept.size())) << c.opr;
        QStringList codes;
        for (const CQords& row : std::as_const(rows))
            codes << row.GetCode();
        EXPECT_EQ(codes, c.kept) << c.opr;
    }

    qoset.operatorsFail = true;
    QList<CQords> rows;
    ASSERT_EQ(r.FindByUnitCode(&db, 0, "", "", 1, &rows), 4);
    EXPECT_EQ(r.KeepGrantedRows(&db, 0, "101", "", "", rows), -1);
}

// The item dialog's choice written as rows: taking 102 off one child of a parent granted to
// him moves his row to the other child; granting everybody again removes every row.
TEST_P(GrantTest, SavingTheChosenOperatorsRewritesTheRows)
{
    putRights("", "01", "");
    putRights("", "0101", "01");
    putRights("", "0102", "01");
    grant("", "01", "102");
    CQoset r = rightsRecord();
    ASSERT_EQ(r.FindByUnitCode(&db, 0, "", "0102", 0), 1);
    const int ops = r.FindColumnByKind(QoKindOperators);
    r.GetStr(ops) = "*";
    ASSERT_EQ(r.SaveOperatorGrants(&db, 0), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(grantRows(), QStringList{"/0101/102"});
    // 0102 is covered by no row now, so it is open to everybody.
    EXPECT_EQ(computed("01"), (QStringList{"01=101*;102;103*", "0101=102", "0102=101;102;103"}));

    // 103 chosen alone on 0102.
    r.GetStr(ops) = "103";
    ASSERT_EQ(r.SaveOperatorGrants(&db, 0), 1);
    EXPECT_EQ(grantRows(), (QStringList{"/0101/102", "/0102/103"}));

    // Everybody on 0102 again; his row on 0101 keeps 102's grant there.
    r.GetStr(ops) = "101;102;103";
    ASSERT_EQ(r.SaveOperatorGrants(&db, 0), 1);
    EXPECT_EQ(grantRows(), QStringList{"/0101/102"});

    // Everybody on the parent: no row is left.
    ASSERT_EQ(r.FindByUnitCode(&db, 0, "", "01", 0), 1);
    r.GetStr(ops) = QString();
    ASSERT_EQ(r.SaveOperatorGrants(&db, 0), 1);
    EXPECT_EQ(grantRows(), QStringList{});
}

// The units' operators column comes from the grants: a unit granted to 102 is refused to
// 103 where he types it and is no longer open to the current operator 101.
TEST_P(GrantTest, AGrantedUnitIsRefusedToOtherOperators)
{
    putUnit("01", "", "总部");
    putUnit("0101", "01", "本部");
    putUnit("0102", "01", "分部");
    grant("", "0101", "102", "Qodw");
    CQodw unit;
    db.SetErrorText(QString());
    EXPECT_EQ(unit.CheckCode(&db, 0, "", "0101", "103"), 3);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("0101：此单位没有对当前操作员授权！"));
    EXPECT_EQ(unit.CheckCode(&db, 0, "", "0101", "102"), 1);
    EXPECT_EQ(unit.CheckCode(&db, 0, "", "0102", "103"), 1);
    EXPECT_EQ(unit.CheckCode(&db, 0, "", "0101"), 1) << "without an operator no grant is checked";

    EXPECT_FALSE(CheckUnitAccess("0101", false));
    EXPECT_TRUE(CheckUnitAccess("0102", false));
    const QList<CQords>* granted = GetGrantedUnits();
    ASSERT_NE(granted, nullptr);
    QStringList codes;
    for (const CQords& u : *granted)
        codes << u.GetCode();
    EXPECT_EQ(codes, (QStringList{"01", "0102"}));

    // Grants that cannot be computed open no unit.
    qoset.operatorsFail = true;
    qoset.MarkUnitCachesStale();
    EXPECT_EQ(GetAllUnits(), nullptr);
    EXPECT_FALSE(CheckUnitAccess("0102", false));
}

QOLT_ENGINE_SUITE(GrantTest);
