#include "CodeTableFixture.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/util/QoQuestion.h"

#include <gtest/gtest.h>

class CodeSaveTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        putChart();
        book(1, "", "0102");
        book(2, "", "010101");
    }
};

TEST_P(CodeSaveTest, FirstChildTakesOverParentReferences)
{
    CQoset r = TestCode("", "010201", "0102", "工行");
    ASSERT_TRUE(r.InsertInTrans(&db, 0)) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select KMDM From TestBook Where N=1"), QStringList{"010201"});
    EXPECT_EQ(rec.messages, QStringList{"这是本级第一个单位，它的上级单位的账务资料由它继承！"});
    EXPECT_EQ(lastLog(), "增加测试科目：010201(工行)");
}

TEST_P(CodeSaveTest, RefusedInsertLeavesNothing)
{
    struct Case {
        const char* unit;
        const char* code;
        const char* parent;
        const char* message;
    } cases[] = {
        {"", "0101", "01", "此单位的代码与其它单位的代码重复！"},
        {"0101", "0101", "01", "此单位的代码与其它单位的代码重复！"}, // public row seen from the unit
        {"", "01003", "01", "本级代码长度应为2！"},
        {"", "0901", "09", "上级单位不存在！"},
    };
    for (const Case& c : cases) {
        CQoset r = TestCode(c.unit, c.code, c.parent, "新");
        EXPECT_FALSE(r.InsertInTrans(&db, 0)) << c.code;
        EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.message)) << c.code;
    }
    EXPECT_EQ(count("TestCode"), 5);
}

// The save asks nothing itself: it hands the question back, and the caller's Yes repeats it.
TEST_P(CodeSaveTest, SameNameIsAskedAndRepeated)
{
    CQoset r = TestCode("", "03", "", "银行");
    CQoQuestion question;
    EXPECT_FALSE(r.InsertInTrans(&db, 0, &question));
    EXPECT_TRUE(rec.questions.isEmpty());
    ASSERT_TRUE(question.IsPending());
    EXPECT_EQ(question.GetText(), "下列单位与之同名：\n0102 银行\n继续吗？");
    EXPECT_EQ(db.GetLastError(), question.GetText());
    EXPECT_EQ(count("TestCode", "Where KNO='03'"), 0);
    EXPECT_EQ(r.GetCode(), "03");

    // No is no: the same save raises the same question again.
    EXPECT_FALSE(question.Answer(QoAnswerNo));
    EXPECT_FALSE(r.InsertInTrans(&db, 0, &question));
    ASSERT_TRUE(question.IsPending());

    EXPECT_TRUE(question.Answer(QoAnswerYes));
    EXPECT_TRUE(r.InsertInTrans(&db, 0, &question)) << db.GetLastError().toStdString();
    EXPECT_FALSE(question.IsPending());
    EXPECT_EQ(count("TestCode", "Where KNO='03'"), 1);

    // Without a question object the question is a refusal.
    CQoset again = TestCode("", "04", "", "银行");
    EXPECT_FALSE(again.InsertInTrans(&db, 0));
    EXPECT_TRUE(db.GetLastError().startsWith("下列单位与之同名：")) << db.GetLastError().toStdString();
    EXPECT_EQ(count("TestCode", "Where KNO='04'"), 0);

    // The caller's loop asks through the message sink and repeats after Yes.
    rec.answers.push_back(QoAnswerYes);
    CQoQuestion asked;
    EXPECT_EQ(AskAndRetry(asked, [&] { return again.InsertInTrans(&db, 0, &asked); }), 1)
        << db.GetLastError().toStdString();
    EXPECT_EQ(rec.questions, QStringList{"下列单位与之同名：\n0102 银行\n继续吗？"});
    EXPECT_EQ(count("TestCode", "Where KNO='04'"), 1);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

// A save inside the caller's transaction that cannot be kept at its end (a hook let a failed
// statement pass, which a server transaction does not forgive) is undone alone: the caller's
// transaction and its work go on.
TEST_P(CodeSaveTest, ASaveThatCannotBeKeptLeavesTheCallersTransaction)
{
    CQoTransaction outer(&db);
    ASSERT_TRUE(outer);
    book(7, "", "02");
    services.spoilTransaction = true;
    CQoset r = TestCode("", "03", "", "新");
    EXPECT_EQ(r.InsertInTrans(&db, 0) != 0, !isPg());
    services.spoilTransaction = false;
    EXPECT_EQ(db.GetTransactionDepth(), 1);
    EXPECT_TRUE(outer.Commit()) << db.GetLastError().toStdString();
    EXPECT_EQ(count("TestBook", "Where N=7"), 1);
    EXPECT_EQ(count("TestCode", "Where KNO='03'"), isPg() ? 0 : 1);
}

TEST_P(CodeSaveTest, MoveRewritesBranchAndReferences)
{
    CQoset old = TestCode("", "0101");
    CQoset moved = TestCode("", "0201", "02", "现金");
    ASSERT_TRUE(moved.ModifyInTrans(&db, 0, old)) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select KNO From TestCode Where KNO Like '02%' Order By KNO"),
              (QStringList{"02", "0201", "020101"}));
    EXPECT_EQ(column("Select FNO From TestCode Where KNO='020101'"), QStringList{"0201"});
    EXPECT_EQ(column("Select KMDM From TestBook Where N=2"), QStringList{"020101"});
    EXPECT_EQ(lastLog(), "修改测试科目：0101(现金)->0201(现金)");

    CQoset down = TestCode("", "0201");
    CQoset under = TestCode("", "020101", "0201", "现金");
    EXPECT_FALSE(under.ModifyInTrans(&db, 0, down));
    EXPECT_EQ(db.GetLastError(), "0201～020101：不能从父位置往子位置移动单位！");
}

TEST_P(CodeSaveTest, MergeIsAskedAndFailedMoveLeavesNothing)
{
    put("", "03", "", "银行");
    CQoset old = TestCode("", "03");
    CQoset onto = TestCode("", "0102", "01", "银行");
    CQoQuestion question;
    EXPECT_FALSE(onto.ModifyInTrans(&db, 0, old, &question));
    ASSERT_TRUE(question.IsPending());
    EXPECT_EQ(question.GetText(), "与其他单位一模一样，您是要将它们合并它们吗？");
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_EQ(count("TestCode", "Where KNO='03'"), 1);

    // A move onto the code of a record with another name is refused and changes nothing.
    CQoset branch = TestCode("", "0101");
    CQoset ontoParent = TestCode("", "02", "", "现金");
    EXPECT_FALSE(ontoParent.ModifyInTrans(&db, 0, branch));
    EXPECT_EQ(count("TestCode", "Where KNO Like '0101%'"), 2);

    book(3, "", "03");
    ASSERT_TRUE(question.Answer(QoAnswerYes));
    ASSERT_TRUE(onto.ModifyInTrans(&db, 0, old, &question)) << db.GetLastError().toStdString();
    EXPECT_EQ(count("TestCode", "Where KNO='0102'"), 1);
    EXPECT_EQ(count("TestCode", "Where KNO='03'"), 0);
    EXPECT_EQ(column("Select KMDM From TestBook Where N=3"), QStringList{"0102"});
}

TEST_P(CodeSaveTest, DeleteHandsReferencesToParent)
{
    // The last sub-item of 0101 goes; its booked row passes to 0101.
    CQoset r = TestCode();
    ASSERT_TRUE(r.DeleteInTrans(&db, 0, "", "010101", true)) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select KMDM From TestBook Where N=2"), QStringList{"0101"});
    EXPECT_EQ(column("Select NA From TestCode Where KNO='0101'"), QStringList{"现金"});
    EXPECT_EQ(rec.messages, QStringList{"被删除的是本级最后一个单位，它的账务资料本级   由它的父项继承！"});

    // In use with siblings left: refused, nothing deleted.
    put("", "0103", "01", "其他");
    EXPECT_FALSE(r.DeleteInTrans(&db, 0, "", "0102", false));
    EXPECT_EQ(db.GetLastError(), "单位：0102(银行)已在测试账簿(科目代码)中被使用");
    EXPECT_EQ(count("TestCode", "Where KNO='0102'"), 1);

    // Gone already: 1, nothing touched.
    EXPECT_EQ(r.DeleteInTrans(&db, 0, "", "09", false), 1);
}

TEST_P(CodeSaveTest, FlatDeleteKeepsBookedReferences)
{
    putFlat("A1", "甲");
    putFlat("A2", "乙");
    putFlat("A3", "丙");
    CQoset flat = TestFlat();
    ASSERT_TRUE(db.BeginTrans());
    ASSERT_TRUE(flat.DeleteCodeList(&db, 0, "", "A1;A2")) << db.GetLastError().toStdString();
    ASSERT_TRUE(db.CommitTrans());
    EXPECT_EQ(lastLog(), "删除：A1;A2");
    EXPECT_EQ(count("TestFlat"), 1);
    // The last record of a flat table that rows still book stays.
    book(4, "", "", "A3");
    EXPECT_FALSE(flat.DeleteInTrans(&db, 0, "", "A3", false));
    EXPECT_EQ(count("TestFlat"), 1);
    EXPECT_EQ(column("Select XMDM From TestBook Where N=4"), QStringList{"A3"});
    // Nor does a list that names it: each code of the list is looked for on its own.
    putFlat("A4", "丁");
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_FALSE(flat.DeleteCodeList(&db, 0, "", "A4;A3"));
    db.RollbackTrans(false);
    EXPECT_EQ(count("TestFlat"), 2);
}

namespace {

// Rows that live and die with a record of the flat table.
class CTestNoteClass : public CQoTableClass {
public:
    CTestNoteClass()
        : CQoTableClass(QStringLiteral("CTestNote"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << CQoDbCol("N", "序号", QoTypeInteger, 0, 0, 0, CQov(), true)
                << CQoDbCol("XMDM", "项目代码", QoTypeWChar, 10);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("测试备注"); }
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override
    {
        CQoTableClass::GetFieldRelations(db, nTab, relations);
        relations << CFieldRalate(QStringLiteral("TestFlat"), QStringLiteral("XMDM"), QString(), true);
        return int(relations.size());
    }
};

} // namespace

TEST_P(CodeSaveTest, ACodeHoldingTheListSeparatorIsOneCode)
{
    // Rows from before ";" was refused in codes: the record "a;b" beside "a" and "b", in a
    // flat table and in a tree.
    putFlat("a", "甲");
    putFlat("b", "乙");
    putFlat("a;b", "丙");
    put("", "03", "", "丙");
    put("", "04", "", "丁");
    put("", "03;04", "", "戊");
    book(5, "", "", "a");
    CQords note(QoTableClassOf<CTestNoteClass>());
    note.InitSchema();
    ASSERT_TRUE(create(note)) << db.GetLastError().toStdString();
    services.tables << CQoTable{0, note};
    for (const auto& [n, code] : {std::pair{1, "a"}, std::pair{2, "b"}, std::pair{3, "a;b"}})
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into TestNote(N,XMDM) Values(%1,%2)").arg(n).arg(QuoteText(code))));

    struct Case {
        bool flat;
        const char* code;
        const char* table;
        QStringList left;
    } cases[] = {
        {true, "a;b", "TestFlat", {"a", "b"}},
        {false, "03;04", "TestCode", {"01", "0101", "010101", "0102", "02", "03", "04"}},
    };
    for (const Case& c : cases) {
        CQoset r = c.flat ? TestFlat() : TestCode();
        EXPECT_TRUE(r.DeleteInTrans(&db, 0, "", c.code, false)) << c.code << db.GetLastError().toStdString();
        EXPECT_EQ(column(QStringLiteral("Select KNO From %1 Order By KNO").arg(c.table)), c.left) << c.code;
    }
    // What refers to "a" stays with it; the notes of "a;b" went with that record.
    EXPECT_EQ(column("Select XMDM From TestBook Where N=5"), QStringList{"a"});
    EXPECT_EQ(column("Select XMDM From TestNote Order By N"), (QStringList{"a", "b"}));
}

TEST_P(CodeSaveTest, TheListSeparatorIsRefusedInANewOrChangedCode)
{
    struct Case {
        bool flat;
        const char* code;
        const char* parent;
    } cases[] = {
        {true, "a;b", ""},
        {true, ";", ""},
        {false, "01;1", "01"},
        {false, "0;", ""},
    };
    for (const Case& c : cases) {
        CQoset r = c.flat ? TestFlat(c.code, "新") : TestCode("", c.code, c.parent, "新");
        EXPECT_FALSE(r.InsertInTrans(&db, 0)) << c.code;
        EXPECT_EQ(db.GetLastError(), "代码不能含有“;”") << c.code;
    }
    putFlat("b", "乙");
    CQoset changed = TestFlat("b;c", "乙");
    CQoset old = TestFlat("b");
    EXPECT_FALSE(changed.ModifyInTrans(&db, 0, old));
    EXPECT_EQ(db.GetLastError(), "代码不能含有“;”");
    EXPECT_EQ(column("Select KNO From TestFlat"), QStringList{"b"});
    EXPECT_EQ(count("TestCode"), 5);
}

TEST_P(CodeSaveTest, UnitRightsDenyWithoutTheAllUnitsRight)
{
    services.allUnits = false;
    CQoset r = TestCode("0101", "03", "", "新");
    EXPECT_FALSE(r.InsertInTrans(&db, 0));
    EXPECT_EQ(db.GetLastError(), "没有内部单位“0101”的数据权限！");
    CQoset gone = TestCode();
    EXPECT_FALSE(gone.DeleteInTrans(&db, 0, "", "02", false));
    EXPECT_EQ(count("TestCode"), 5);
    // A table not kept per unit needs no unit right.
    CQoset flat = TestFlat("B1", "丁");
    EXPECT_TRUE(flat.InsertInTrans(&db, 0)) << db.GetLastError().toStdString();
}

TEST_P(CodeSaveTest, WithoutTheApplicationTableListRegisteredTablesCount)
{
    // An application that lists no tables still never loses a booked reference.
    services.tables.clear();
    CQoset r = TestCode();
    EXPECT_FALSE(r.DeleteInTrans(&db, 0, "", "0102", false));
    EXPECT_EQ(db.GetLastError(), "单位：0102(银行)已在测试账簿(科目代码)中被使用");
    EXPECT_EQ(count("TestCode", "Where KNO='0102'"), 1);
}

QOLT_ENGINE_SUITE(CodeSaveTest);
