#include "CodeTableFixture.h"

#include "codetables/CQosetDlg.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CtrlIds.h"
#include "foundation/util/AppRegPath.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class CodeDlgTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        // Settings of this case only.
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override
    {
        SetAppRegPath(QString());
        CodeTableTest::TearDown();
    }
};

TEST_P(CodeDlgTest, AFlatTableShowsOnlyTheList)
{
    putFlat("01", "甲");
    CQosetDlg dlg(690, TestFlat(), &db);
    dlg.show();
    EXPECT_FALSE(dlg.Tabs()->isVisible());
    EXPECT_FALSE(dlg.Tree()->isVisible());
    EXPECT_FALSE(dlg.ParentPath()->isVisible());
    EXPECT_TRUE(dlg.List()->isVisible());
    EXPECT_FALSE(FindCtrl(&dlg, 1412)->isVisible());
    EXPECT_FALSE(FindCtrl(&dlg, 1413)->isVisible());
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 1);
}

TEST_P(CodeDlgTest, AFirstOpeningShowsTheTreeAndTheTabIsKept)
{
    putChart();
    {
        CQosetDlg dlg(691, TestCode(), &db);
        dlg.show();
        EXPECT_EQ(dlg.Panel().mode, 2);
        EXPECT_TRUE(dlg.Tree()->isVisible());
        EXPECT_FALSE(dlg.List()->isVisible());
        EXPECT_EQ(dlg.Tabs()->count(), 3);
        EXPECT_EQ(dlg.Tabs()->tabText(1), "多级列表");
        dlg.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(dlg.Panel().mode, 1);
        EXPECT_TRUE(dlg.List()->isVisible());
        EXPECT_EQ(dlg.List()->topLevelItemCount(), 5);
    }
    CQosetDlg again(691, TestCode(), &db);
    again.show();
    EXPECT_EQ(again.Panel().mode, 1);
    EXPECT_EQ(again.Tabs()->currentIndex(), 1);
}

QOLT_ENGINE_SUITE(CodeDlgTest);

} // namespace
