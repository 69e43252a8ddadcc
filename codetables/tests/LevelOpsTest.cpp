#include "UnitFixture.h"

#include "foundation/util/tests/AnsweredQuestions.h"

#include <gtest/gtest.h>

namespace {

// A flat code table kept per unit.
class CTestFlatUnitClass : public CQosetClass {
public:
    CTestFlatUnitClass()
        : CQosetClass(QStringLiteral("CTestFlatUnit"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQosetClass::GetColumns(columns);
        columns << CQoDbCol("KNO", "代码", QoTypeWChar, 10, 0, 0, CQov(), true, false, QoKindCode, 80)
                << CQoDbCol("NA", "名称", QoTypeWChar, 40, 0, 0, CQov(), false, false, QoKindName, 120);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("测试类别"); }
    bool HasUnitColumn() const override { return true; }
    QString GetTerm(const QString& placeholder, int nTab) const override
    {
        return placeholder == QLatin1String("##rds@") ? QStringLiteral("类别") : CQosetClass::GetTerm(placeholder, nTab);
    }
};

CQoset flatUnit(const QString& unit = QString(), const QString& code = QString(), const QString& name = QString())
{
    CQoset r(QoTableClassOf<CTestFlatUnitClass>());
    r.InitSchema();
    r.SetUnit(unit);
    r.SetCode(code);
    r.SetName(name);
    return r;
}

} // namespace

class LevelOpsTest : public UnitTest {
protected:
    // Every row of the test chart as "unit/code/parent/name", in code and unit order.
    QStringList chart(const QString& table = "TestCode")
    {
        QStringList out;
        QStringList cols[4];
        const bool flat = table != QLatin1String("TestCode");
        db.QueryColumns(QStringLiteral("Select HDO,KNO,%1,NA From %2 Order By KNO,HDO")
                            .arg(flat ? QStringLiteral("''") : QStringLiteral("FNO"), table),
                        cols, 4);
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringList{cols[0].at(i), cols[1].at(i), cols[2].at(i), cols[3].at(i)}.join(u'/');
        return out;
    }
    // Leaf units 0101, 0102 (and 0103 with three) under 01.
    void putLeafUnits(int count = 2)
    {
        putUnit("01", "", "总部");
        for (int i = 1; i <= count; ++i)
            putUnit(QStringLiteral("010%1").arg(i), "01", QStringLiteral("分部%1").arg(i));
    }
};

// ---- Public and private levels ----

TEST_P(LevelOpsTest, PublicAndPrivateNeedUnitsAndAPublicParent)
{
    put("0101", "01", "", "资产");
    put("0101", "0101", "01", "现金");
    CQoset r = TestCode();
    db.SetErrorText(QString());
    EXPECT_EQ(r.ChangePublicState(&db, 0, "0101", "0101"), -1);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("没有使用集团核算功能！"));

    putLeafUnits();
    EXPECT_EQ(r.ChangePublicState(&db, 0, "0101", "0101"), -1);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("由于上级单位是私有单位，不能执行公有化"));
    EXPECT_EQ(r.ChangePublicState(&db, 0, "0101", "0199"), -1);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("所选择单位不存在！"));

    CQoset flat = TestFlat();
    EXPECT_EQ(flat.ChangePublicState(&db, 0, "", "A"), -1);
    EXPECT_TRUE(db.GetLastError().endsWith(QStringLiteral("没有使用集团核算属性！")));
}

// The state of a level is read from its smallest and largest unit; a NULL unit is public.
TEST_P(LevelOpsTest, ALevelWithNullUnitsCountsAsPublic)
{
    putLeafUnits();
    put("", "01", "", "资产");
    put("", "02", "", "负债");
    ASSERT_TRUE(db.Execute("Update TestCode Set HDO=NULL Where KNO='02'"));
    CQoset r = TestCode();
    EXPECT_EQ(r.ChangePublicState(&db, 0, "", "01"), 2);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("你真的要将xx中xx所在级级次的单位私有化吗？"));
    put("0101", "03", "", "权益");
    EXPECT_EQ(r.ChangePublicState(&db, 0, "", "01"), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("xx中xx所在级级次的单位公私有混杂，出现异常情况！"));
}

TEST_P(LevelOpsTest, AFlatPublicTableBecomesPrivateForEveryLeafUnit)
{
    putLeafUnits();
    ASSERT_TRUE(create(flatUnit()));
    for (const char* code : {"A", "B"}) {
        CQoset row = flatUnit("", code, QStringLiteral("类") + code);
        ASSERT_TRUE(CQordsSql::Insert(row, &db, 0));
    }
    CQoset r = flatUnit();
    EXPECT_EQ(r.ChangePublicState(&db, 0, "", "A"), 2);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("你真的要将所有类别私有化吗？"));
    int confirm = 0;
    EXPECT_EQ(r.OnPublicPrivate(&db, 0, "", "A", confirm), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(chart("TestFlatUnit"),
              (QStringList{"0101/A//类A", "0102/A//类A", "0101/B//类B", "0102/B//类B"}));
    EXPECT_EQ(lastLog(), QStringLiteral("类别私有化"));
}

// Three units keep code 01, two of them with one name: the first attempt asks, and after Yes
// the row of the smallest unit stays, public.
TEST_P(LevelOpsTest, MakingAPrivateLevelPublicAsksAboutDifferingNames)
{
    putLeafUnits(3);
    put("0101", "01", "", "现金");
    put("0102", "01", "", "现金");
    put("0103", "01", "", "现钞");
    CQoset r = TestCode();
    ASSERT_EQ(r.ChangePublicState(&db, 0, "0101", "01"), 1);
    int confirm = 0;
    EXPECT_EQ(r.OnPublicPrivate(&db, 0, "0101", "01", confirm), 0);
    EXPECT_EQ(confirm, 1);
    EXPECT_EQ(db.GetLastError(),
              QStringLiteral("0101单位：01 现金\n0103单位：01 现钞\n单位名称不一致，单位同码异名时能公有化吗？"));
    EXPECT_EQ(chart().size(), 3) << "nothing changed before the answer";
    EXPECT_NE(r.OnPublicPrivate(&db, 0, "0101", "01", confirm), 0) << db.GetLastError().toStdString();
    EXPECT_EQ(chart(), QStringList{"/01//现金"});
}

// ---- Renumbering ----

TEST_P(LevelOpsTest, RenumberingGivesConsecutiveCodesAndMovesWhatHangsOnThem)
{
    put("", "01", "", "甲");
    put("", "05", "", "乙");
    put("", "0501", "05", "乙一");
    put("", "09", "", "丙");
    book(1, "", "0901");
    CQoset r = TestCode();
    ASSERT_EQ(r.RenumberCodes(&db, 0, "", "", ""), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(chart(), (QStringList{"/01//甲", "/02//乙", "/0201/02/乙一", "/03//丙"}));
    EXPECT_EQ(column("Select KMDM From TestBook"), QStringList{"0301"});
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("单位的代码被重排：改变了2个单位的代码。"))) << shown().toStdString();
    EXPECT_EQ(lastLog(), QStringLiteral("单位的代码被重排：改变了2个单位的代码。"));

    // In order already: nothing changes and nothing is logged.
    services.logs.clear();
    rec.messages.clear();
    ASSERT_EQ(r.RenumberCodes(&db, 0, "", "", "Order By KNO"), 1);
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("单位的代码被重排：没有改变单位的代码。"))) << shown().toStdString();
    EXPECT_TRUE(services.logs.isEmpty());
}

TEST_P(LevelOpsTest, ARenumberingThatFailsLeavesEveryCode)
{
    put("", "01", "", "甲");
    put("", "05", "", "乙");
    put("", "09", "", "丙");
    const QStringList before = chart();
    CQoset r = TestCode();
    db.SetShowErrors(false);
    // The log line is the last write: its failure undoes the codes already changed.
    services.logFails = true;
    EXPECT_EQ(r.RenumberCodes(&db, 0, "", "", ""), 0);
    EXPECT_EQ(chart(), before);
    services.logFails = false;
    // An order the table does not offer never reaches the statement.
    EXPECT_EQ(r.RenumberCodes(&db, 0, "", "", "Order By NA; Delete From TestCode"), 0);
    EXPECT_EQ(chart(), before);
    // Two units' rows at one position.
    putLeafUnits();
    put("0101", "11", "", "丁");
    EXPECT_EQ(r.RenumberCodes(&db, 0, "0101", "", ""), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("此位置有多个单位的单位，不能执行重排！"));
    EXPECT_EQ(chart().size(), 4);
}

// ---- Code lengths ----

TEST_P(LevelOpsTest, ChangingALevelsLengthRewritesEveryReference)
{
    put("", "01", "", "资产");
    put("", "01001", "01", "现金");
    put("", "0100101", "01001", "库存现金");
    put("", "01002", "01", "银行");
    book(1, "", "0100101");
    CQoset r = TestCode();
    ASSERT_EQ(r.ChangeCodeLengths(&db, 0, "01001", 2), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(chart(), (QStringList{"/01//资产", "/0101/01/现金", "/010101/0101/库存现金", "/0102/01/银行"}));
    EXPECT_EQ(column("Select KMDM From TestBook"), QStringList{"010101"});
    EXPECT_EQ(lastLog(), QStringLiteral("修改测试科目代码长度：01xxx->01xx"));

    // Back to three, and a referring table that the data file lacks is passed over.
    ASSERT_TRUE(db.DropTable("TestBook"));
    ASSERT_EQ(r.ChangeCodeLengths(&db, 0, "0101", 3), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(chart(), (QStringList{"/01//资产", "/01001/01/现金", "/0100101/01001/库存现金", "/01002/01/银行"}));
}

// Dropping characters other than zeros would turn "AB" and "BB" into one code.
TEST_P(LevelOpsTest, AShorterLevelMayDropOnlyZeros)
{
    put("", "01", "", "资产");
    put("", "01AB", "01", "甲");
    put("", "01BB", "01", "乙");
    CQoset r = TestCode();
    db.SetErrorText(QString());
    EXPECT_EQ(r.ChangeCodeLengths(&db, 0, "01AB", 1), 0);
    EXPECT_TRUE(db.GetLastError().startsWith(QStringLiteral("级长应在2～"))) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select KNO From TestCode Order By KNO"), (QStringList{"01", "01AB", "01BB"}));
}

// ---- Duplicates ----

// The removal asks before it changes anything and shows nothing itself: its question and what
// it reports go to the caller.
TEST_P(LevelOpsTest, DuplicatesAreReducedToTheirFirstRow)
{
    put("A", "0101", "", "一");
    put("A", "0101", "", "二");
    put("B", "0102", "", "三");
    put("B", "0102", "", "四");
    put("B", "0102", "", "五");
    put("C", "0101", "", "六");
    CQoset r = TestCode();
    QList<CQords> groups;
    ASSERT_EQ(r.FindDuplicates(&db, 0, groups), 2);
    const auto sorted = [this] {
        QStringList rows = chart();
        rows.sort();
        return rows;
    };
    const QStringList before = sorted();
    const QString question = QStringLiteral("有2个单位出现重复，需要清除重复的单位吗？");
    QStringList asked;
    QString report = QStringLiteral("old");
    const auto remove = [&](int answer) {
        asked.clear();
        return RunAnswering(answer, asked, [&](CQoQuestion& q) { return r.RemoveDuplicates(&db, 0, q, &report); });
    };

    // Any answer but Yes leaves every row, with nothing to tell.
    for (const int answer : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        EXPECT_EQ(remove(answer), 0);
        EXPECT_EQ(asked, QStringList{question});
        EXPECT_TRUE(report.isEmpty()) << report.toStdString();
        EXPECT_EQ(sorted(), before);
    }
    // A removal that cannot write its log line keeps every row; the reason is the connection's.
    services.logFails = true;
    EXPECT_EQ(remove(QoAnswerYes), -1);
    services.logFails = false;
    EXPECT_EQ(asked, QStringList{question});
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
    EXPECT_EQ(sorted(), before);

    EXPECT_EQ(remove(QoAnswerYes), 1);
    EXPECT_EQ(asked, QStringList{question});
    EXPECT_EQ(report, QStringLiteral("消重完毕！"));
    EXPECT_EQ(chart().size(), 3);
    EXPECT_EQ(column("Select Count(*) From TestCode Where KNO='0102'"), QStringList{"1"});
    EXPECT_EQ(lastLog(), QStringLiteral("消重"));

    EXPECT_EQ(remove(QoAnswerYes), 0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(report, QStringLiteral("没有重复的单位！"));
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_TRUE(rec.messages.isEmpty()) << shown().toStdString();
}

// ---- Repairs ----

TEST_P(LevelOpsTest, ParentCodesAreRebuiltFromTheCodes)
{
    put("", "01", "99", "资产");
    put("", "0101", "", "现金");
    put("", "010101", "01", "库存现金");
    put("", "02", "01", "负债");
    CQoset r = TestCode();
    ASSERT_EQ(r.RebuildParentCodes(&db, 0), 1);
    EXPECT_EQ(column("Select FNO From TestCode Order By KNO"), (QStringList{"", "01", "0101", ""}));
}

// Kept by unit, a row takes the longest code its own extends among the rows of no unit and of
// a unit its own extends; a row of no unit (null) only the public ones. A parent the rebuild
// leaves empty is empty, never null, and a row without a code keeps what it had.
TEST_P(LevelOpsTest, ParentCodesFollowTheLongestCodeOfTheRowsUnitOrOfNone)
{
    put("", "01", "99", "资产");
    put("", "0101", "", "现金");
    put("0101", "010101", "x", "库存现金");
    put("0102", "0102", "", "银行");
    put("0101", "010201", "", "工行");
    put("0102", "010201", "", "工行");
    put("", "010202", "z", "建行");
    put("", "02", "", "负债");
    ASSERT_TRUE(db.Execute("Insert Into TestCode(HDO,KNO,FNO,NA) Values('','','keep','无代码')"));
    ASSERT_TRUE(db.Execute("Update TestCode Set HDO=NULL Where KNO='010202'"));
    ASSERT_TRUE(db.Execute("Update TestCode Set FNO=NULL Where KNO='02'"));
    CQoset r = TestCode();
    ASSERT_EQ(r.RebuildParentCodes(&db, 0), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(chart(), (QStringList{"//keep/无代码", "/01//资产", "/0101/01/现金", "0101/010101/0101/库存现金",
                                    "0102/0102/01/银行", "0101/010201/01/工行", "0102/010201/0102/工行",
                                    "/010202/01/建行", "/02//负债"}));
    EXPECT_EQ(column("Select Count(*) From TestCode Where FNO Is Null"), QStringList{"0"});
    // A second rebuild finds every parent in place and writes nothing.
    CQodbs::StatementCounter sent;
    ASSERT_EQ(r.RebuildParentCodes(&db, 0), 1);
    EXPECT_LE(sent.Count(), 3);
}

TEST_P(LevelOpsTest, UnitCopiesWithOneNameBecomeOnePublicRow)
{
    putLeafUnits();
    put("0101", "01", "", "资产");
    put("0102", "01", "", "资产");
    put("0101", "0101", "01", "现金");
    put("0102", "0101", "01", "现金");
    CQoset r = TestCode();
    ASSERT_EQ(r.MergeUnitCopiesToPublic(&db, 0, ""), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(chart(), (QStringList{"/01//资产", "/0101/01/现金"}));

    ASSERT_TRUE(db.Execute("Delete From TestCode"));
    put("0101", "01", "", "资产");
    put("0102", "01", "", "资金");
    ASSERT_EQ(r.MergeUnitCopiesToPublic(&db, 0, ""), 1);
    EXPECT_EQ(chart(), (QStringList{"0101/01//资产", "0102/01//资金"}));
}

TEST_P(LevelOpsTest, PublicRowsBesidePrivateOnesBecomeCopiesForEveryLeafUnit)
{
    putLeafUnits();
    put("", "01", "", "资产");
    put("", "0101", "01", "现金");
    put("0101", "0102", "01", "银行");
    put("0102", "0102", "01", "银行");
    CQoset r = TestCode();
    ASSERT_EQ(r.SplitMixedPublicRows(&db), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(chart(), (QStringList{"/01//资产", "0101/0101/01/现金", "0102/0101/01/现金", "0101/0102/01/银行",
                                    "0102/0102/01/银行"}));
}

QOLT_ENGINE_SUITE(LevelOpsTest);
