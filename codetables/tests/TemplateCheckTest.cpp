#include "TemplateFixture.h"

#include <gtest/gtest.h>

// The template: 1001 现金 (a leaf) and 1002 银行 with 100201 工行. The user keeps the same
// rows and one code of his own, 9001.
class TemplateCheckTest : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        putRow(&tdb, "1001", "", "现金");
        putRow(&tdb, "1002", "", "银行");
        putRow(&tdb, "100201", "1002", "工行");
        restore();
        before = rowsOf(&db);
    }

    // The user's rows as every case starts from them.
    void restore()
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From TestTmpl")));
        putRow(&db, "1001", "", "现金");
        putRow(&db, "1002", "", "银行");
        putRow(&db, "100201", "1002", "工行");
        putRow(&db, "9001", "", "自有");
    }

    int insert(int nTab, const QString& code, const QString& parent, const QString& name)
    {
        CQoset r = TmplCode(code, parent, name);
        return r.InsertInTrans(&db, nTab);
    }
    int modify(int nTab, const QString& oldCode, const QString& code, const QString& parent, const QString& name)
    {
        CQoset old = TmplCode(QString(), QString(), QString());
        if (old.FindByUnitCode(&db, nTab, QString(), oldCode, 0) < 1)
            return -1;
        CQoset r(old);
        r.SetCode(code);
        r.SetParent(parent);
        r.SetName(name);
        return r.ModifyInTrans(&db, nTab, old);
    }
    QString preface() const { return QStringLiteral("和模板账套数据文件“%1”中的科目相比较：\n").arg(tmplName); }

    QStringList before;
};

// Kind 1 keeps the template's chart: its codes keep their codes and names, and the user's own
// codes go only under the template's leaves or his own codes. Kind 2 only protects the
// template's codes. Every refusal leaves the table as it was.
TEST_P(TemplateCheckTest, ChangesAreCheckedAgainstTheTemplate)
{
    struct Case {
        int nTab;
        bool inserting;
        const char* oldCode;
        const char* code;
        const char* parent;
        const char* name;
        QString message; // empty: allowed
    } cases[] = {
        {1, false, "1001", "1001", "", "库存现金", preface() + "名称不一致\n库存现金\n现金"},
        {1, false, "1001", "1003", "", "现金", "不能改变模板科目的代码！"},
        {1, false, "100201", "100202", "1002", "工行", "不能改变模板科目的代码！"},
        {1, true, "", "1005", "", "其他", "不能在此位置增加模板科目以外的科目！"},
        {1, true, "", "100202", "1002", "农行", "不能在此位置增加模板科目以外的科目！"},
        {1, true, "", "100101", "1001", "零用", ""},
        {1, true, "", "900101", "9001", "自有一", ""},
        {1, false, "9001", "9002", "", "自有", "不能在此位置增加模板科目以外的科目！"},
        {2, true, "", "1005", "", "其他", ""},
        {2, true, "", "100202", "1002", "农行", ""},
        {2, false, "1002", "1002", "", "银行存款", preface() + "名称不一致\n银行存款\n银行"},
        {0, false, "1001", "1001", "", "库存现金", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 %2").arg(c.nTab).arg(c.code).toStdString());
        const int done = c.inserting ? insert(c.nTab, c.code, c.parent, c.name)
                                     : modify(c.nTab, c.oldCode, c.code, c.parent, c.name);
        if (c.message.isEmpty()) {
            EXPECT_EQ(done, 1) << db.GetLastError().toStdString();
            restore();
        } else {
            EXPECT_EQ(done, 0);
            EXPECT_EQ(db.GetLastError(), c.message);
        }
        EXPECT_EQ(rowsOf(&db), before);
    }
    EXPECT_EQ(rowsOf(&tdb).size(), 3);
}

// Without a template data file, for a table that takes no part, and during the correction,
// nothing is opened: a template that cannot be opened does not matter then.
TEST_P(TemplateCheckTest, NothingIsOpenedWhereNoTemplateDecides)
{
    tmplServices.master.clear();
    EXPECT_EQ(insert(1, "1005", "", "其他一"), 1) << db.GetLastError().toStdString();

    tmplServices.master = tmplName + QStringLiteral("x");
    tmplServices.asked = 0;
    EXPECT_EQ(insert(0, "1006", "", "其他二"), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(tmplServices.asked, 0);

    db.SetOperationTag(QString::fromLatin1(kQoCorrectionTag));
    EXPECT_EQ(insert(1, "1007", "", "其他三"), 1) << db.GetLastError().toStdString();
    db.SetOperationTag(QString());
    EXPECT_EQ(tmplServices.asked, 0);
}

// A template that cannot be opened, or is no data file of ours, refuses every change of the
// table type until it can be read.
TEST_P(TemplateCheckTest, AnUnreadableTemplateRefuses)
{
    const QString missing = tmplName + QStringLiteral("x");
    tmplServices.master = missing;
    EXPECT_EQ(insert(1, "100101", "1001", "零用"), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("打开模板账套数据文件“%1”失败！").arg(missing));

    ASSERT_TRUE(tdb.Execute(QStringLiteral("Drop Table SysTab")));
    tmplServices.master = tmplName;
    EXPECT_EQ(insert(1, "100101", "1001", "零用"), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("“%1”不是澜启星数据文件").arg(tmplName));
    EXPECT_EQ(rowsOf(&db), before);
}

// Making a level private asks about the position: refused where the template has codes under it.
TEST_P(TemplateCheckTest, APrivateLevelOverTemplateCodesIsRefused)
{
    putUnit("01", "", "总部");
    putUnit("0101", "01", "分部一");
    putUnit("0102", "01", "分部二");
    int confirm = 0;
    CQoset position = TmplCode(QString(), QString(), QString());
    EXPECT_EQ(position.OnPublicPrivate(&db, 1, QString(), QStringLiteral("100201"), confirm), -1);
    EXPECT_EQ(db.GetLastError(), "此位置含有模板科目");
    EXPECT_EQ(rowsOf(&db), before);

    putRow(&db, "900101", "9001", "自有一");
    CQoset own = TmplCode(QString(), QString(), QString());
    EXPECT_EQ(own.OnPublicPrivate(&db, 1, QString(), QStringLiteral("900101"), confirm), 1)
        << db.GetLastError().toStdString();
    EXPECT_EQ(count("TestTmpl", "Where KNO='900101' And HDO<>''"), 2);
}

// A level's code length stays that of the template's code.
TEST_P(TemplateCheckTest, CodeLengthsKeepTheTemplates)
{
    CQoset level = TmplCode(QString(), QString(), QString());
    EXPECT_EQ(level.ChangeCodeLengths(&db, 1, QStringLiteral("100201"), 3), 0);
    EXPECT_EQ(db.GetLastError(),
              QStringLiteral("修改代码长度后，和模板账套数据文件“%1”中的科目代码长度不符。").arg(tmplName));
    EXPECT_EQ(rowsOf(&db), before);

    putRow(&db, "900101", "9001", "自有一");
    CQoset own = TmplCode(QString(), QString(), QString());
    EXPECT_EQ(own.ChangeCodeLengths(&db, 1, QStringLiteral("900101"), 3), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(count("TestTmpl", "Where KNO='9001001'"), 1);
}

QOLT_ENGINE_SUITE(TemplateCheckTest);
