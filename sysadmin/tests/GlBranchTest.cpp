#include "sysadmin/tests/SysAdminFixture.h"

#include "accounts/CQoPrj.h"
#include "codetables/CQoArchive.h"
#include "controls/export/PdfWriter.h"
#include "foundation/database/RecordSql.h"
#include "shell/Opr.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

namespace {

// The management branch on a data file: the auxiliary tables in the archive, the group rights,
// the guarded SQL console item; the carry of a unit's rows runs without windows
// (UnitCodeChangeTest.cpp).
class GlBranchTest : public SysAdminTest {
protected:
    void SetUp() override
    {
        SysAdminTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gl = dynamic_cast<CGlDataType*>(FindDataType(0));
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, true)) << db.GetLastError().toStdString();
    }
    void TearDown() override
    {
        SetClientComputerCheck({});
        SetManagementDialog(10, {});
        SysAdminTest::TearDown();
    }

    CGlDataType* gl = nullptr;
    MessageRecorder rec;
};

TEST_P(GlBranchTest, AnAuxiliaryTableWithRowsIsAnArchiveEntryOfItsOwn)
{
    insertSubject(&db, 1, QStringLiteral("001"), QStringLiteral("张三"));
    QList<CQoArchive> entries;
    ASSERT_EQ(gl->GetProvidableItems(&db, entries), 1);
    EXPECT_EQ(entries[0].Id().toUpper(), QStringLiteral("CWPRG_FZ1"));
    EXPECT_EQ(entries[0].GetStr(CQoArchive::ColName), QStringLiteral("职员"));
    EXPECT_EQ(entries[0].GetLong(CQoArchive::ColModule), 0);

    CQoPdfDoc pdf;
    QList<CQoArchive> chapters;
    entries[0].SetId(entries[0].Id().toLower());
    EXPECT_EQ(gl->GetProvideItemInfo(&db, entries[0], chapters, nullptr, pdf), 1);
    EXPECT_GE(entries[0].PageCount(), 1);
    EXPECT_EQ(pdf.PageCount(), entries[0].PageCount());

    // Another module's table is left to that module.
    CQoArchive other;
    other.SetId(QStringLiteral("CWBOOK1"));
    EXPECT_EQ(gl->GetProvideItemInfo(&db, other, chapters, nullptr, pdf), 0);
    EXPECT_EQ(other.PageCount(), 0);
}

TEST_P(GlBranchTest, AGroupCodeGivesItsRightAndMenuNumberPlusForty)
{
    CQoPrj group(QStringLiteral("7"), QString(), QStringLiteral("项目"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(group, &db, QoAccountGroups), 1) << db.GetLastError().toStdString();
    QStringList codes, names;
    gl->GetRights(codes, names);
    const qsizetype at = codes.indexOf(QStringLiteral("47"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(names[at], QStringLiteral("项目"));
    EXPECT_EQ(codes.mid(codes.indexOf(QStringLiteral("36")), 7),
              (QStringList{"36", "40", "41", "42", "43", "47", "34"}));
    QList<int> numbers;
    QStringList functions;
    gl->GetTaskNames(numbers, functions);
    EXPECT_EQ(functions.value(numbers.indexOf(47)), QStringLiteral("项目"));
}

TEST_P(GlBranchTest, TheSqlConsoleItemIsRefusedOnAClient)
{
    int opened = 0;
    SetManagementDialog(10, [&](CQodbs*, QWidget*) {
        ++opened;
        return 1;
    });
    SetClientComputerCheck([](CQodbs*) { return true; });
    EXPECT_EQ(gl->ExecuteTreeCommand(CGlDataType::kBase + 10, 0), 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("客户端上不能执行此功能！")});
    EXPECT_EQ(opened, 0);

    SetClientComputerCheck({});
    // A local data file is never a client; the server of the tests runs here.
    EXPECT_FALSE(!isPg() && IsClientComputer(&db));
    EXPECT_EQ(gl->ExecuteTreeCommand(CGlDataType::kBase + 10, 0), 1);
    EXPECT_EQ(opened, 1);
}

TEST_P(GlBranchTest, ItemsWhoseDialogsAreMissingShowDisabled)
{
    // The module installs the console and the access-rights dialog; without them the items
    // are disabled.
    CQoOpenRequest item;
    for (int offset : {10, 52}) {
        item.key = CGlDataType::kBase + offset;
        EXPECT_TRUE(gl->IsItemAvailable(item)) << offset;
    }
    SetManagementDialog(10, {});
    SetManagementDialog(52, {});
    for (int offset : {10, 52}) {
        item.key = CGlDataType::kBase + offset;
        EXPECT_FALSE(gl->IsItemAvailable(item)) << offset;
        EXPECT_EQ(gl->ExecuteTreeCommand(item.key, 0), 0) << offset;
    }
    SetManagementDialog(52, [](CQodbs*, QWidget*) { return 1; });
    item.key = CGlDataType::kBase + 52;
    EXPECT_TRUE(gl->IsItemAvailable(item));
    EXPECT_EQ(gl->ExecuteTreeCommand(item.key, 0), 1);
    SetManagementDialog(52, {});

    // The data provision's document comes from above: without its template the item is disabled.
    CQoOpenRequest provision;
    provision.key = provision.flag = 997;
    provision.documentItem = 1;
    EXPECT_FALSE(gl->IsItemAvailable(provision));
}

QOLT_ENGINE_SUITE(GlBranchTest);

} // namespace
