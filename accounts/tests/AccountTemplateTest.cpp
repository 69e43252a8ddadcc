#include "AccountsAppFixture.h"

#include "codetables/QosetServices.h"
#include "codetables/TemplateDataFile.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// The application as the template check sees it: the open data file names its template.
class CTemplateNamingServices : public CQosetServices {
public:
    QString GetMasterDataFileName(CQodbs*) override { return master; }
    QString master;
};

} // namespace

// The user's data file (db) and beside it a template data file (tdb) with the same account,
// group and subject tables; both keep the four fixed groups. The accounting modules are
// registered, so the cashier and budget accounts are linked to the accounting accounts.
class AccountTemplateTest : public AccountsAppTest {
protected:
    void SetUp() override
    {
        AccountsAppTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (int nTab : {int(QoAccountCashier), int(QoAccountBudget)})
            ASSERT_TRUE(db.CreateTable(CQoPrj().BuildTableDef(nTab))) << db.GetLastError().toStdString();
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();

        tdb.SetKind(kind);
        if (isPg()) {
            tmplName = PgTestServer::shared().createDatabase();
        } else {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("模板")));
            tmplName = dir.filePath(QStringLiteral("模板/2024.vqd"));
            ASSERT_TRUE(tdb.CreateDatabase(tmplName, info)) << tdb.GetLastError().toStdString();
        }
        ASSERT_TRUE(tdb.Open(tmplName, info)) << tdb.GetLastError().toStdString();
        ASSERT_TRUE(tdb.Execute(QStringLiteral("Create Table SysTab(NA \aChar\b(100))")));
        ASSERT_TRUE(tdb.CreateTable(CSysCsTab().BuildTableDef(0))) << tdb.GetLastError().toStdString();
        for (int nTab : {int(QoAccountLedger), int(QoAccountCashier), int(QoAccountBudget), int(QoAccountGroups),
                         int(QoAccountSubjects), int(QoAccountSubjects) + 1})
            ASSERT_TRUE(tdb.CreateTable(CQoPrj().BuildTableDef(nTab))) << tdb.GetLastError().toStdString();
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&tdb, false)) << tdb.GetLastError().toStdString();

        naming.master = tmplName;
        SetQosetServices(&naming);
    }
    void TearDown() override
    {
        SetQosetServices(nullptr);
        tdb.Close();
        AccountsAppTest::TearDown();
    }

    // A row written directly into a table of either data file.
    void put(CQodbs* on, int nTab, CQoPrj row)
    {
        ASSERT_EQ(CQordsSql::Insert(row, on, nTab), 1) << on->GetLastError().toStdString();
    }
    void group(CQodbs* on, const QString& code, const QString& name)
    {
        put(on, QoAccountGroups, CQoPrj(code, QString(), name, 1, 0, QString(), QString()));
    }
    static CQoPrj acct(const QString& code, const QString& groups, int direction = 1, int accountClass = 0)
    {
        return CQoPrj(code, QString(), QStringLiteral("科目") + code, direction, accountClass, groups, QString());
    }
    QString preface() const { return QStringLiteral("和模板账套数据文件“%1”中的科目相比较：\n").arg(tdb.GetDataFileName(true)); }

    CTemplateNamingServices naming;
    CQodbs tdb;
    QString tmplName;
};

// The user's account against the template's account of the same code: the first difference in
// the order report account, class, direction, groups, linked account, indicator source is
// reported with the user's value first. The user may carry more groups than the template, never
// fewer; each list of group names is read in its own data file.
TEST_P(AccountTemplateTest, AnAccountIsComparedWithTheTemplatesAccount)
{
    ASSERT_TRUE(tdb.Execute(QStringLiteral("Update CWPRG_FZ_GRP Set NA='客户' Where KNO='03'")));
    const auto with = [](CQoPrj a, int column, const QString& value) {
        a.GetStr(column) = value;
        return a;
    };
    const struct Case {
        const char* name;
        int nTab;
        CQoPrj user;
        CQoPrj model;
        QString message; // empty: the accounts agree
    } cases[] = {
        {"more groups than the template", QoAccountLedger, acct("1002", "AD"), acct("1002", "A"), QString()},
        {"fewer groups", QoAccountLedger, acct("1002", "A"), acct("1002", "AD"),
         QStringLiteral("辅助核算模式不兼容\n部门\n部门\\客户")},
        {"no groups", QoAccountLedger, acct("1002", ""), acct("1002", "A"), QStringLiteral("辅助核算模式不兼容\n\n部门")},
        {"a group the user file lacks", QoAccountLedger, acct("1002", "E"), acct("1002", "A"),
         QStringLiteral("辅助核算模式不兼容\n04\n部门")},
        {"report account first", QoAccountLedger, with(acct("1002", "", 1, 1), CQoPrj::ColReportCode, "1001"),
         with(acct("1002", "A"), CQoPrj::ColReportCode, "1009"), QStringLiteral("报出科目不一致\n1001\n1009")},
        {"class", QoAccountLedger, acct("1002", "A", -1, 1), acct("1002", "A", 1, 0), QStringLiteral("类别不一致\n负债\n资产")},
        {"direction", QoAccountLedger, acct("1002", "A", -1), acct("1002", "A", 1), QStringLiteral("余额方向不一致")},
        {"linked account", QoAccountCashier, with(acct("101", ""), CQoPrj::ColTel, "1002"),
         with(acct("101", ""), CQoPrj::ColTel, "1001"), QStringLiteral("对应会计科目不一致\n1002\n1001")},
        {"template without linked account", QoAccountCashier, with(acct("101", ""), CQoPrj::ColTel, "1002"),
         acct("101", ""),
         QString()},
        {"indicator source", QoAccountBudget, with(acct("501", ""), CQoPrj::ColAddress, "8001"),
         with(acct("501", ""), CQoPrj::ColAddress, "8002"), QStringLiteral("指标来源科目不一致\n8001\n8002")},
        {"template without indicator source", QoAccountBudget, with(acct("501", ""), CQoPrj::ColAddress, "8001"),
         acct("501", ""), QString()},
    };
    const CQoPrjTable& cls = QoTableClassOf<CQoPrjTable>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.SetErrorText(QString());
        const int result = cls.CompareTemplateRecord(&db, &tdb, c.nTab, c.user, c.model);
        EXPECT_EQ(result, c.message.isEmpty() ? 1 : 0);
        EXPECT_EQ(db.GetLastError(), c.message);
    }
}

// Saving an account of a chart bound to the template runs the same comparison after the
// template's preface.
TEST_P(AccountTemplateTest, SavingAnAccountComparesItWithTheTemplate)
{
    put(&tdb, QoAccountLedger, acct("1122", "AD"));
    CQoPrj linked = acct("101", "");
    linked.GetStr(CQoPrj::ColTel) = QStringLiteral("1001");
    put(&tdb, QoAccountCashier, linked);

    const struct {
        int nTab;
        CQoPrj record;
        QString message;
    } cases[] = {
        {QoAccountLedger, acct("1122", "AD"), QString()},
        {QoAccountLedger, acct("1122", "A"), preface() + QStringLiteral("辅助核算模式不兼容\n部门\n部门\\应收单位")},
        {QoAccountCashier, linked, QString()},
        {QoAccountCashier, acct("101", ""), preface() + QStringLiteral("对应会计科目不一致\n\n1001")},
        {QoAccountCashier,
         [] {
             CQoPrj r = acct("101", "");
             r.GetStr(CQoPrj::ColTel) = QStringLiteral("1002");
             return r;
         }(),
         preface() + QStringLiteral("对应会计科目不一致\n1002\n1001")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.GetCode().toStdString() + " " + c.message.toStdString());
        db.SetErrorText(QString());
        EXPECT_EQ(c.record.CheckAgainstTemplate(&db, c.nTab, true, nullptr), c.message.isEmpty() ? 1 : 0);
        EXPECT_EQ(db.GetLastError(), c.message);
    }
}

// A subject table the template leaves empty is the user's own: any subject passes. Once the
// template keeps subjects of the group, its rule holds; a template whose subject table cannot be
// read refuses with its own reason.
TEST_P(AccountTemplateTest, SubjectsAreFreeWhileTheTemplateHasNone)
{
    CQoPrj own(QStringLiteral("09"), QString(), QStringLiteral("自设部门"), 1, 0, QString(), QString());
    EXPECT_EQ(own.CheckAgainstTemplate(&db, QoAccountSubjects, true, nullptr), 1) << db.GetLastError().toStdString();

    put(&tdb, QoAccountSubjects,
        CQoPrj(QStringLiteral("01"), QString(), QStringLiteral("办公室"), 1, 0, QString(), QString()));
    EXPECT_EQ(own.CheckAgainstTemplate(&db, QoAccountSubjects, true, nullptr), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("不能在此位置增加模板科目以外的科目！"));

    // The template keeps no subject table of group C.
    db.SetErrorText(QString());
    EXPECT_EQ(own.CheckAgainstTemplate(&db, QoAccountSubjects + 2, true, nullptr), 0);
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("cwprg_fz2"), Qt::CaseInsensitive))
        << db.GetLastError().toStdString();
}

// Before a correction the groups of both data files must agree: a subject table needs its own
// group in both under one name; an account table only the groups the template's accounts use.
TEST_P(AccountTemplateTest, GroupsOfBothFilesAreCompared)
{
    const CQoPrjTable& cls = QoTableClassOf<CQoPrjTable>();
    const auto compare = [&](int nTab) {
        db.SetErrorText(QString());
        const int result = cls.CompareTemplateGroups(&db, &tdb, nTab);
        return result ? QStringLiteral("1") : db.GetLastError();
    };
    group(&db, "04", QStringLiteral("工程"));
    group(&tdb, "04", QStringLiteral("项目"));
    group(&tdb, "05", QStringLiteral("资金来源"));
    group(&db, "06", QStringLiteral("合同"));
    put(&tdb, QoAccountLedger, acct("1001", "A"));

    const struct {
        int nTab;
        QString result;
    } before[] = {
        {QoAccountGroups, "1"},
        {QoAccountLedger, "1"},
        {QoAccountSubjects, "1"},
        {QoAccountSubjects + 4, QStringLiteral("用户、模板账套的E组辅助科目的名称不同：工程≠项目")},
        {QoAccountSubjects + 5, QStringLiteral("用户账套没有辅助科目组：F")},
        {QoAccountSubjects + 6, QStringLiteral("模板账套没有辅助科目组：G")},
        {QoAccountProject, QString()},
    };
    for (const auto& c : before)
        EXPECT_EQ(compare(c.nTab), c.result) << c.nTab;

    // Group E matters to the accounts once a template account carries it.
    put(&tdb, QoAccountLedger, acct("1002", "AE"));
    EXPECT_EQ(compare(QoAccountLedger), QStringLiteral("用户、模板账套的E组辅助科目的名称不同：工程≠项目"));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG_FZ_GRP Set NA='项目' Where KNO='04'")));
    EXPECT_EQ(compare(QoAccountLedger), QStringLiteral("1"));
    put(&tdb, QoAccountCashier, acct("101", "F"));
    EXPECT_EQ(compare(QoAccountCashier), QStringLiteral("用户账套没有辅助科目组：F"));

    // A template that cannot be read gives its own reason.
    ASSERT_TRUE(tdb.Execute(QStringLiteral("Drop Table CWPRG10")));
    EXPECT_EQ(cls.CompareTemplateGroups(&db, &tdb, QoAccountLedger), 0);
    EXPECT_FALSE(tdb.GetLastError().isEmpty());
    EXPECT_EQ(db.GetLastError(), tdb.GetLastError());
}

// A group counts as used when some account carries it in any mode; blanks, zeros and a CK too
// short to reach a group carry nothing.
TEST_P(AccountTemplateTest, UsedGroupsAreCollected)
{
    std::array<int, kQoAuxGroups> flags{};
    flags.fill(7);
    ASSERT_TRUE(CQoPrj().CollectUsedAuxiliaryGroups(&db, QoAccountLedger, flags)) << db.GetLastError().toStdString();
    EXPECT_EQ(flags, (std::array<int, kQoAuxGroups>{}));

    account("1001", "0", "");
    account("1002", "0", "1  2");
    account("1003", "0", "0 0 0");
    account("1004", "0", "              1");
    ASSERT_TRUE(CQoPrj().CollectUsedAuxiliaryGroups(&db, QoAccountLedger, flags)) << db.GetLastError().toStdString();
    EXPECT_EQ(flags, (std::array<int, kQoAuxGroups>{1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    EXPECT_FALSE(CQoPrj().CollectUsedAuxiliaryGroups(&db, QoAccountProject, flags));
}

// The correction's copy: code, name and parent, direction, class and the template's groups come
// from the template; what the user set himself (quantities, a unit of measure, an extra group)
// stays; what he left empty is taken.
TEST_P(AccountTemplateTest, CopyKeepsWhatTheUserSet)
{
    CQoPrj model(QStringLiteral("140301"), QStringLiteral("1403"), QStringLiteral("原材料"), -1, 1, QStringLiteral("A"),
                 QString());
    model.SetAttribute(6, 1);
    model.SetAttribute(10, 2);
    model.GetStr(CQoPrj::ColQuantityUnit) = QStringLiteral("千克");
    model.GetStr(CQoPrj::ColCurrency) = QStringLiteral("USD");

    const struct {
        const char* name;
        int nTab;
        int quantity;     // the user's attribute 6
        const char* unit; // the user's NU
        int wantQuantity;
        const char* wantUnit;
    } cases[] = {
        {"user without quantities takes them", QoAccountLedger, 0, "", 1, "千克"},
        {"user with quantities keeps his", QoAccountLedger, 3, "吨", 3, "吨"},
        {"cashier accounts too", QoAccountCashier, 0, "", 1, "千克"},
    };
    const CQoPrjTable& cls = QoTableClassOf<CQoPrjTable>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQoPrj user(QStringLiteral("1499"), QString(), QStringLiteral("材料"), 1, 0, QStringLiteral("C"), QString());
        user.SetAttribute(6, c.quantity);
        user.GetStr(CQoPrj::ColQuantityUnit) = QString::fromUtf8(c.unit);
        ASSERT_EQ(cls.CopyKeyFields(c.nTab, user, model), 1);
        EXPECT_EQ(user.GetCode(), QStringLiteral("140301"));
        EXPECT_EQ(user.GetParent(), QStringLiteral("1403"));
        EXPECT_EQ(user.GetName(), QStringLiteral("原材料"));
        EXPECT_EQ(user.GetInt(CQoPrj::ColDirection), -1);
        EXPECT_EQ(user.GetAttribute(1), 1);
        EXPECT_EQ(user.GetAttribute(6), c.wantQuantity);
        EXPECT_EQ(user.GetAttribute(10), 2);
        EXPECT_EQ(user.GetStr(CQoPrj::ColQuantityUnit), QString::fromUtf8(c.wantUnit));
        EXPECT_EQ(user.GetStr(CQoPrj::ColCurrency), QStringLiteral("USD"));
        EXPECT_EQ(user.GetAuxiliaryModeAt(0), 1);
        EXPECT_EQ(user.GetAuxiliaryModeAt(2), 1);
    }

    // Other types take only the key: code, name and parent.
    CQoPrj budget(QStringLiteral("501"), QString(), QStringLiteral("支出"), 1, 8, QString(), QString());
    ASSERT_EQ(cls.CopyKeyFields(QoAccountBudget, budget, model), 1);
    EXPECT_EQ(budget.GetCode(), QStringLiteral("140301"));
    EXPECT_EQ(budget.GetInt(CQoPrj::ColDirection), 1);
    EXPECT_EQ(budget.GetAttribute(1), 8);
    EXPECT_EQ(budget.GetAttribute(6), 0);
}

// The correction of the chart through the framework: the user's account of the template's code
// and name takes the template's groups, and its quantities and unit where it kept none.
TEST_P(AccountTemplateTest, CorrectionGivesTheUsersAccountTheTemplatesKeys)
{
    CQoPrj model = acct("1403", "A");
    model.SetAttribute(6, 1);
    model.GetStr(CQoPrj::ColQuantityUnit) = QStringLiteral("千克");
    put(&tdb, QoAccountLedger, model);
    put(&db, QoAccountLedger, acct("1403", "C"));

    CQoPrj record;
    CQoAccountMapping mapping;
    ASSERT_EQ(record.ExecuteTemplateCorrection(&db, &tdb, QoAccountLedger, mapping), 1) << db.GetLastError().toStdString();
    CQoPrj corrected;
    ASSERT_EQ(corrected.FindByUnitCode(&db, QoAccountLedger, QString(), QStringLiteral("1403"), 0), 1);
    EXPECT_EQ(corrected.GetAuxiliaryModeAt(0), 1);
    EXPECT_EQ(corrected.GetAuxiliaryModeAt(2), 1);
    EXPECT_EQ(corrected.GetAttribute(6), 1);
    EXPECT_EQ(corrected.GetStr(CQoPrj::ColQuantityUnit), QStringLiteral("千克"));
}

QOLT_ENGINE_SUITE(AccountTemplateTest);
