/*
 * Checks the report module's data type as the program reaches it: what it lists about itself, the
 * password check it installs, and how its reports pass into a new year's data file. Each test
 * installs the module first and ends by setting the module's maker to null, because the makers are
 * shared by the whole process and would otherwise carry over into later tests. The first two tests
 * need no database; the last runs through the parameterised fixture.
 */
#include "reports/module/BbDataType.h"
#include "reports/module/tests/ReportFileFixture.h"

#include "calculator/QoVar.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/document/CQobbDoc.h"
#include "reports/model/CQobb.h"
#include "reports/model/CQobbPsdCheck.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Qolt.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

class BbDataTypeTest : public ReportFileTest {};

// The plain tests carry a suite name of their own because GoogleTest wants one fixture class per
// suite, and BbDataTypeTest is already the parameterised one.
TEST(BbDataTypeIdentityTest, InstalledInPlaceOfTheStandIn)
{
    InstallReportModule();
    std::unique_ptr<CQoDataType> made(MakeDataType(QoModuleReports));
    auto* reports = dynamic_cast<CBbDataType*>(made.get());
    ASSERT_TRUE(reports);
    reports->RegisterTemplates();
    EXPECT_EQ(reports->ModuleId(), 3);
    EXPECT_EQ(reports->Caption(), QStringLiteral("报表"));
    QStringList codes;
    QStringList names;
    reports->GetRights(codes, names);
    EXPECT_EQ(codes, QStringList({"01", "02", "03", "04", "05"}));
    EXPECT_EQ(names.at(3), QStringLiteral("子表编辑、计算和检测"));
    QList<int> tasks;
    // The list still holds the names of the rights, so it is emptied for the comparison to see the
    // tasks alone.
    names.clear();
    reports->GetTaskNames(tasks, names);
    EXPECT_EQ(names, QStringList({QStringLiteral("报表目录"), QStringLiteral("保存报表")}));
    QList<CQoTable> tables;
    reports->GetTables(tables);
    EXPECT_EQ(tables.size(), 8);
    SetDataTypeMaker(QoModuleReports, nullptr);
}

// The password check the module installs for an opened report asks the read-only offer when
// the write password is refused, and asks for the read password only after a Yes.
TEST(BbDataTypeIdentityTest, TheOpenedReportsCheckAsksToReadOnly)
{
    InstallReportModule();
    QStringList prompted;
    std::deque<bool> typed;
    // The lambda holds references to prompted and typed, so the previous prompt has to be put back
    // before these locals go.
    const QoBbPasswordPrompt previousPrompt = SetReportPasswordPrompt([&](const QString& stored, const QString&) {
        prompted << stored;
        // An exhausted script counts as a refusal, so an unexpected extra prompt cannot open the
        // report and still shows up in prompted.
        const bool ok = !typed.empty() && typed.front();
        if (!typed.empty())
            typed.pop_front();
        return ok;
    });
    CQobb bb;
    bb.sWritePsd = QStringLiteral("W");
    bb.sReadPsd = QStringLiteral("R");
    const QString offer = QStringLiteral("你想以只读方式打开此报表吗？");
    // With Yes, W is refused, the offer accepted and R passes, giving read-only 1; with No, R is
    // never asked for and the flag ends at 0.
    struct Case {
        int answer;
        std::deque<bool> typed;
        bool opens;
        int readOnly;
        QStringList prompted;
    } const cases[] = {
        {QoAnswerYes, {false, true}, true, 1, {"W", "R"}},
        {QoAnswerNo, {false}, false, 0, {"W"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        MessageRecorder rec;
        rec.answers = {c.answer};
        typed = c.typed;
        prompted.clear();
        // Neither case expects 7, so the comparison also proves that the check writes the flag
        // when it refuses.
        int readOnly = 7;
        EXPECT_EQ(CQobbDoc::VerifyPassword(bb, false, &readOnly, QStringLiteral("4(资产表)")), c.opens);
        EXPECT_EQ(readOnly, c.readOnly);
        EXPECT_EQ(rec.questions, QStringList{offer});
        EXPECT_EQ(prompted, c.prompted);
        EXPECT_TRUE(rec.messages.isEmpty());
    }
    SetReportPasswordPrompt(previousPrompt);
    SetDataTypeMaker(QoModuleReports, nullptr);
}

TEST_P(BbDataTypeTest, ANewYearFileCopiesTheReportsWithoutTouchingTheSource)
{
    // Installed before RegisterDataTypes, so that the program's types include the reports.
    InstallReportModule();
    CQolt app;
    app.RegisterDataTypes();
    ASSERT_EQ(app.CheckTables(&db), 1) << db.GetLastError().toStdString();
    CQobb bb = report(2, 2, "11");
    ASSERT_EQ(SaveReport(bb, "", "", 4, "", &db), 1) << db.GetLastError().toStdString();
    figure(db, 4, "N2024\\Y03", "01");
    figure(db, 4, "N2025", "01");
    const QStringList sourceDirectory = subNos(db, "BbInfo7");
    // This agrees with 1 + 2 × 13: the empty sub-number, and a year with its twelve months for
    // both 2024 and 2025.
    ASSERT_EQ(sourceDirectory.size(), 27);

    openOtherFile(false);
    ASSERT_EQ(app.CheckTables(&other), 1) << other.GetLastError().toStdString();
    // The variables' table belongs to the management module, which this program lacks.
    ASSERT_TRUE(other.CreateTable(CQoVar().BuildTableDef(0)));
    // The new file comes first and the source second; swapping them would reverse the copy.
    ASSERT_EQ(app.CopyYearlessTables(&other, &db, 2025), 1) << other.GetLastError().toStdString();
    EXPECT_EQ(subNos(db, "BbInfo7"), sourceDirectory);
    EXPECT_EQ(subNos(db, "BbInfo6"), QStringList({"N2024\\Y03", "N2025"}));
    const QStringList copied = subNos(other, "BbInfo7");
    // The empty sub-number and the thirteen of 2025; 2024 stays behind.
    EXPECT_EQ(copied.size(), 14);
    EXPECT_EQ(copied.first(), "");
    EXPECT_EQ(subNos(other, "BbInfo7", "Where sSubNo<>'' And Left(sSubNo,5)<>'N2025'"), QStringList());
    EXPECT_EQ(subNos(other, "BbInfo6"), QStringList()) << "figures stay with their year";
    CQobb loaded;
    EXPECT_EQ(LoadReport(loaded, "", "", 4, "", false, &other), 1) << other.GetLastError().toStdString();
    EXPECT_EQ(loaded.cellTexts.value(0), bb.cellTexts.at(0));

    // A sample made before the reports has no directory to give, and still makes a new file.
    ASSERT_TRUE(db.DropTable("BbInfo7"));
    CQodbs third;
    // A fatal failure inside a helper only leaves the helper, so the wrapper is what stops the
    // test here.
    ASSERT_NO_FATAL_FAILURE(openOtherFile(false, &third));
    ASSERT_EQ(app.CheckTables(&third), 1);
    EXPECT_EQ(app.CopyYearlessTables(&third, &db, 2025), 1) << third.GetLastError().toStdString();
    third.Close();
    SetDataTypeMaker(QoModuleReports, nullptr);
}

QOLT_ENGINE_SUITE(BbDataTypeTest);
