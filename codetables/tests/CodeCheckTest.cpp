#include "CodeTableFixture.h"

#include <gtest/gtest.h>

namespace {

// A code table whose records carry their own operator grants; its top level may empty out.
class CTestGrantClass : public CTestCodeClass {
public:
    CTestGrantClass()
        : CTestCodeClass(QStringLiteral("CTestGrant"))
    {
    }
    bool HasOperatorRights(int) const override { return true; }
    bool AllowsEmptyCode(int) const override { return true; }
};

// A report module's cells ("BbInfo6"): each holds a code of the table its report names in
// BbInfo.DEPTAB, so the module declares a relation to every code table. Not registered, so
// messages name it by its table and column.
class CTestReportCellClass : public CQoTableClass {
public:
    CTestReportCellClass()
        : CQoTableClass(QStringLiteral("CBbInfo6"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Int("nNo", "报表") << Col::Text("DEP", "", 20);
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return true; }
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override
    {
        CQoTableClass::GetFieldRelations(db, nTab, relations);
        for (const CQoTableClass* tableClass : QoRegisteredTableClasses()) {
            if (dynamic_cast<const CQosetClass*>(tableClass) == nullptr)
                continue;
            for (const int variant : tableClass->GetTableVariants()) {
                const QString table = tableClass->GetTableName(variant);
                relations << CFieldRalate(table, QStringLiteral("DEP"),
                                          QStringLiteral("nNo In (Select nNo From BbInfo Where \aUpper\b(DEPTAB)=")
                                              + QuoteText(table.toUpper()) + u')');
            }
        }
        return int(relations.size());
    }
};

CQoset grantRecord(const QString& unit = QString(), const QString& code = QString(), const QString& parent = QString(),
                   const QString& name = QString())
{
    CQoset r(QoTableClassOf<CTestGrantClass>());
    r.InitSchema();
    r.SetUnit(unit);
    r.SetCode(code);
    r.SetParent(parent);
    r.SetName(name);
    return r;
}

} // namespace

class CodeCheckTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        putChart();
        setTel("01", "1001");
        setTel("0101", "100101");
        setTel("010101", "100201");
        setTel("02", "2001");
        ASSERT_TRUE(create(CTabOpr())) << db.GetLastError().toStdString();
        QoRegisterTableClasses<CTestGrantClass>();
    }
    void setTel(const QString& code, const QString& tel)
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Update TestCode Set TEL=%1 Where KNO=%2").arg(QuoteText(tel), QuoteText(code))));
    }
    void grant(const QString& table, const QString& unit, const QString& code, const QString& opr)
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into TabOpr(HDO,TNA,KNO,OPR) Values(%1,%2,%3,%4)")
                                   .arg(QuoteText(unit), QuoteText(table), QuoteText(code), QuoteText(opr))));
    }
    void putGrant(const QString& code, const QString& parent, const QString& name)
    {
        CQoset r = grantRecord("", code, parent, name);
        ASSERT_TRUE(CQordsSql::Insert(r, &db, 0)) << db.GetLastError().toStdString();
    }
    void makeGrantTable()
    {
        ASSERT_TRUE(create(grantRecord())) << db.GetLastError().toStdString();
    }
};

// ---- Attribute columns that follow the code hierarchy ----

TEST_P(CodeCheckTest, ParentChildConsistencyListsOffendingRows)
{
    struct Case {
        const char* code;
        const char* value; // the record's value as it is about to be saved
        int result;
        const char* message;
    } cases[] = {
        {"0101", "100101", 0,
         "总账科目的父子关系和代码的父子关系不一致\n代码　0101，总账科目　100101\n下级单位　010101，总账科目　100201\n"},
        {"010101", "100201", 0,
         "总账科目的父子关系和代码的父子关系不一致\n代码　010101，总账科目　100201\n"
         "上级单位　01，总账科目　1001\n上级单位　0101，总账科目　100101\n"},
        {"010101", "10010101", 1, ""},
        {"02", "2001", 1, ""},
        // An empty value, and rows with empty values (0102), take no part.
        {"0102", "", 1, ""},
        {"0102", "100102", 1, ""},
        // A wildcard in the value stays literal: "1%" is no prefix of the values below it.
        {"01", "1%", 0,
         "总账科目的父子关系和代码的父子关系不一致\n代码　01，总账科目　1%\n下级单位　0101，总账科目　100101\n"
         "下级单位　010101，总账科目　100201\n"},
    };
    for (const Case& c : cases) {
        CQoset r = TestCode();
        ASSERT_EQ(r.FindByUnitCode(&db, 0, "", c.code, 0), 1) << c.code;
        const int tel = r.FindColumnByName("TEL");
        r.GetStr(tel) = QString::fromUtf8(c.value);
        db.SetErrorText(QString());
        EXPECT_EQ(r.CheckParentChildConsistency(&db, 0, tel, "总账科目"), c.result) << c.code << " " << c.value;
        EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.message)) << c.code << " " << c.value;
    }
}

TEST_P(CodeCheckTest, ParentChildConsistencyFailsOnColumnsItCannotCompare)
{
    CQoset r = TestCode();
    ASSERT_EQ(r.FindByUnitCode(&db, 0, "", "0101", 0), 1);
    EXPECT_EQ(r.CheckParentChildConsistency(&db, 0, r.FindColumnByName("MY"), "金额"), -1);
    EXPECT_EQ(r.CheckParentChildConsistency(&db, 0, 99, "总账科目"), -1);
}

// ---- The quiet check of a new or changed record ----

TEST_P(CodeCheckTest, CheckNewRecordRefusesWithoutSaving)
{
    struct Case {
        const char* code;
        const char* parent;
        int refuse; // the module operation that refuses, -1 none
        int result;
        const char* message;
    } cases[] = {
        {"0201", "01", -1, 0, "代码0201和其上级单位的01不相容！"},
        {"01", "01", -1, 0, "代码不能为空"},
        {"0901", "09", -1, 0, "上级单位不存在！"},
        {"0103", "01", 1, 0, "模块不同意！"},
        {"0103", "01", -1, 1, ""},
    };
    for (const Case& c : cases) {
        qoset.refuse = c.refuse;
        qoset.operations.clear();
        db.SetErrorText(QString());
        CQoset stored = TestCode("", "0102", "01", "银行");
        CQoset r = TestCode("", c.code, c.parent, "新");
        EXPECT_EQ(r.CheckNewRecord(&db, 0, 0, &stored), c.result) << c.code;
        EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.message)) << c.code;
        if (c.result) {
            // The modules were asked about a change, not an addition.
            EXPECT_EQ(qoset.operations, QList<int>{1});
        }
    }
    EXPECT_EQ(count("TestCode"), 5);
}

// ---- The modules' consent, unit grants and the unit table ----

TEST_P(CodeCheckTest, ModuleRefusingADeleteLeavesEverything)
{
    qoset.refuse = 2;
    CQoset r = TestCode();
    EXPECT_FALSE(r.DeleteInTrans(&db, 0, "", "0102", false));
    EXPECT_EQ(db.GetLastError(), "模块不同意！");
    EXPECT_EQ(count("TestCode"), 5);
    // Adding asks operation 0.
    qoset.refuse = 0;
    CQoset added = TestCode("", "03", "", "新");
    EXPECT_FALSE(added.InsertInTrans(&db, 0));
    EXPECT_EQ(db.GetLastError(), "模块不同意！");
    EXPECT_EQ(count("TestCode"), 5);
}

TEST_P(CodeCheckTest, UnitGrantOpensAUnitWithoutTheAllUnitsRight)
{
    services.allUnits = false;
    qoset.grantedUnits = QStringList{"0101"};
    // Under a leaf, where no public row stands beside the private one.
    CQoset granted = TestCode("0101", "01010101", "010101", "新");
    EXPECT_TRUE(granted.InsertInTrans(&db, 0)) << db.GetLastError().toStdString();
    CQoset other = TestCode("0102", "01010102", "010101", "新");
    EXPECT_FALSE(other.InsertInTrans(&db, 0));
    EXPECT_EQ(db.GetLastError(), "没有内部单位“0102”的数据权限！");
}

TEST_P(CodeCheckTest, PrivateRecordNeedsALeafUnitOfTheUnitTable)
{
    useUnitTable();
    struct Case {
        const char* unit;
        const char* code;
        const char* message;
    } cases[] = {
        {"09", "01010101", "09：此内部单位不存在！"},
        {"01", "01010102", "01：此内部单位存在子目！"},
        {"0101", "01010103", ""},
    };
    for (const Case& c : cases) {
        CQoset r = TestCode(c.unit, c.code, "010101", "新");
        const bool saved = r.InsertInTrans(&db, 0);
        EXPECT_EQ(saved, QString(c.message).isEmpty()) << c.unit;
        if (!saved) {
            EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.message)) << c.unit;
        }
    }
    EXPECT_EQ(count("TestCode", "Where HDO<>''"), 1);
}

// ---- Record grants and report cells refer to the code ----

TEST_P(CodeCheckTest, GrantsFollowACodeMove)
{
    makeGrantTable();
    putGrant("01", "", "资产");
    putGrant("0101", "01", "现金");
    putGrant("0102", "01", "银行");
    putGrant("02", "", "负债");
    grant("TestGrant", "", "0101", "002");
    grant("TestGrant", "", "0101", "003");
    // Another table's grant on the same code stays where it is.
    grant("TestCode", "", "0101", "002");
    CQoset old = grantRecord("", "0101");
    CQoset moved = grantRecord("", "0201", "02", "现金");
    ASSERT_TRUE(moved.ModifyInTrans(&db, 0, old)) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select KNO From TabOpr Where TNA='TestGrant' Order By OPR"), (QStringList{"0201", "0201"}));
    EXPECT_EQ(column("Select KNO From TabOpr Where TNA='TestCode'"), QStringList{"0101"});
}

TEST_P(CodeCheckTest, GrantsGoWithTheLastTopLevelRecord)
{
    makeGrantTable();
    putGrant("01", "", "资产");
    putGrant("02", "", "负债");
    grant("TestGrant", "", "02", "002");
    grant("TestGrant", "", "02", "003");
    grant("TestCode", "", "02", "002");

    // While records remain beside it, a granted record is in use.
    CQoset r = grantRecord();
    EXPECT_FALSE(r.DeleteInTrans(&db, 0, "", "02", true));
    EXPECT_EQ(db.GetLastError(), "单位：02(负债)已在操作员授权(对象键值)中被使用");
    EXPECT_EQ(count("TabOpr"), 3);

    ASSERT_TRUE(r.DeleteInTrans(&db, 0, "", "01", false)) << db.GetLastError().toStdString();
    ASSERT_TRUE(r.DeleteInTrans(&db, 0, "", "02", true)) << db.GetLastError().toStdString();
    EXPECT_EQ(count("TestGrant"), 0);
    // Its own grants are gone rather than turned into grants on the whole table (the empty
    // code); another table's grant stays.
    EXPECT_EQ(count("TabOpr", "Where TNA='TestGrant'"), 0);
    EXPECT_EQ(column("Select KNO From TabOpr Where TNA='TestCode'"), QStringList{"02"});
    // Nothing but its grants used it, so no reference was emptied and nothing is announced.
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(CodeCheckTest, GrantsOfTheLastChildPassToItsParent)
{
    makeGrantTable();
    putGrant("01", "", "资产");
    putGrant("0101", "01", "现金");
    putGrant("02", "", "负债");
    grant("TestGrant", "", "0101", "002");
    CQoset r = grantRecord();
    ASSERT_TRUE(r.DeleteInTrans(&db, 0, "", "0101", false)) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select KNO From TabOpr Where TNA='TestGrant'"), QStringList{"01"});
}

TEST_P(CodeCheckTest, ReportCellsOfTheTableCountAsReferences)
{
    ASSERT_TRUE(db.Execute("Create Table BbInfo(nNo integer, DEPTAB varchar(20))"));
    ASSERT_TRUE(db.Execute("Create Table BbInfo6(nNo integer, HDO varchar(12), DEP varchar(20))"));
    ASSERT_TRUE(db.Execute("Insert Into BbInfo(nNo,DEPTAB) Values(1,'TestCode')"));
    ASSERT_TRUE(db.Execute("Insert Into BbInfo(nNo,DEPTAB) Values(2,'Other')"));
    ASSERT_TRUE(db.Execute("Insert Into BbInfo6(nNo,HDO,DEP) Values(1,'','0102')"));
    ASSERT_TRUE(db.Execute("Insert Into BbInfo6(nNo,HDO,DEP) Values(1,'','010101')"));
    ASSERT_TRUE(db.Execute("Insert Into BbInfo6(nNo,HDO,DEP) Values(2,'','03')"));
    put("", "03", "", "其他");
    CQoset r = TestCode();
    // Without a report module the cells are not asked about.
    ASSERT_TRUE(r.DeleteInTrans(&db, 0, "", "010101", false)) << db.GetLastError().toStdString();
    services.tables << CQoTable{0, CQords(QoTableClassOf<CTestReportCellClass>())};
    EXPECT_FALSE(r.DeleteInTrans(&db, 0, "", "0102", false));
    EXPECT_EQ(db.GetLastError(), "单位：0102(银行)已在BbInfo6(DEP)中被使用");
    // A cell of a report on another department table does not hold the code.
    ASSERT_TRUE(r.DeleteInTrans(&db, 0, "", "03", false)) << db.GetLastError().toStdString();
}

// ---- The information text lives in the connection ----

TEST_P(CodeCheckTest, InformationTextIsShownByTheOutermostCommit)
{
    book(1, "", "010101");
    ASSERT_TRUE(db.BeginTrans());
    CQoset r = TestCode("", "010201", "0102", "工行");
    ASSERT_TRUE(r.InsertInTrans(&db, 0)) << db.GetLastError().toStdString();
    CQoset gone = TestCode();
    ASSERT_TRUE(gone.DeleteRecord(&db, 0, "", "010101", true)) << db.GetLastError().toStdString();
    EXPECT_TRUE(rec.messages.isEmpty());
    ASSERT_TRUE(db.CommitTrans());
    EXPECT_EQ(rec.messages, QStringList{"这是本级第一个单位，它的上级单位的账务资料由它继承！\n"
                                       "被删除的是本级最后一个单位，它的账务资料本级   由它的父项继承！"});
}

QOLT_ENGINE_SUITE(CodeCheckTest);
