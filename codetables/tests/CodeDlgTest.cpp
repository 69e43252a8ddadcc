#include "CodeTableFixture.h"

#include "codetables/CQosetDlg.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CtrlIds.h"
#include "foundation/util/AppRegPath.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A coded table with mnemonics.
class CTestMnemonicClass : public CTestCodeClass {
public:
    CTestMnemonicClass()
        : CTestCodeClass(QStringLiteral("CTestMnemonic"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CTestCodeClass::GetColumns(columns);
        columns << Col::Text("ZJM", "助记码", 20).Kind(QoKindMnemonic);
        return int(columns.size());
    }
    bool HasMnemonic(int) const override { return true; }
};

// A flat table whose code may be empty.
class CTestOptionalClass : public CTestFlatClass {
public:
    bool AllowsEmptyCode(int) const override { return true; }
    QString GetTableName(int) const override { return QStringLiteral("TestFlat"); }
};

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

// Pictures of the dialog in list and tree mode beside the test program, for a person to look at.
TEST_P(CodeDlgTest, PicturesOfTheListAndTheTree)
{
    putChart();
    CQosetDlg dlg(694, TestCode(), &db);
    dlg.resize(640, 420);
    dlg.show();
    const QString engine = QString::fromStdString(EngineName(::testing::TestParamInfo<int>(kind, 0)));
    const QString dir = QCoreApplication::applicationDirPath();
    dlg.Tree()->expandAll();
    const QImage tree = dlg.grab().toImage();
    EXPECT_FALSE(tree.isNull());
    EXPECT_TRUE(tree.save(dir + QStringLiteral("/codetable_tree_%1.png").arg(engine)));
    dlg.Tabs()->setCurrentIndex(1);
    const QImage list = dlg.grab().toImage();
    EXPECT_TRUE(list.save(dir + QStringLiteral("/codetable_list_%1.png").arg(engine)));
    EXPECT_NE(tree, list);
}

TEST_P(CodeDlgTest, AMnemonicFilterOpensOnItsOwnTabAndIsNotKept)
{
    CQoset table(QoTableClassOf<CTestMnemonicClass>());
    table.InitSchema();
    ASSERT_TRUE(create(table)) << db.GetLastError().toStdString();
    for (auto [code, zjm] : {std::pair{"01", "ZC"}, std::pair{"0101", "XJ"}, std::pair{"02", "FZ"}}) {
        CQoset r(table);
        r.SetCode(code);
        r.SetParent(QString(code).size() > 2 ? QStringLiteral("01") : QString());
        r.SetName(QStringLiteral("名"));
        r.GetValue(int(r.GetColumns().size()) - 1) = CQov(QString::fromLatin1(zjm));
        ASSERT_TRUE(CQordsSql::Insert(r, &db, 0)) << db.GetLastError().toStdString();
    }
    {
        CQosetDlg dlg(692, table, &db, 0, 0, QStringLiteral("xj"));
        dlg.show();
        EXPECT_EQ(dlg.Panel().mode, 1);
        EXPECT_EQ(dlg.Tabs()->currentIndex(), 1);
        EXPECT_EQ(dlg.Tabs()->tabText(1), "助记码");
        ASSERT_EQ(dlg.List()->topLevelItemCount(), 1);
        EXPECT_EQ(dlg.List()->topLevelItem(0)->text(0), "0101");
        EXPECT_TRUE(dlg.List()->topLevelItem(0)->isSelected());
    }
    // The search list was not remembered; a code as filter text is no search.
    CQosetDlg again(692, table, &db, 0, 0, QStringLiteral("01;02"));
    again.show();
    EXPECT_EQ(again.Panel().mode, 2);
    EXPECT_EQ(again.Tabs()->tabText(1), "多级列表");
}

TEST_P(CodeDlgTest, AnEmptyTableWhoseCodeMayBeEmptyAsksAndClosesOnNo)
{
    CQoset optional(QoTableClassOf<CTestOptionalClass>());
    optional.InitSchema();
    rec.answers.push_back(QoAnswerNo);
    CQosetDlg dlg(693, optional, &db);
    dlg.show();
    ASSERT_EQ(rec.questions.size(), 1);
    EXPECT_EQ(rec.questions.first(), optional.ReplaceTerms(QStringLiteral("如果没有多个##rds@，可以不设置##rds@，设置吗？")));
    EXPECT_FALSE(rec.questions.first().contains(u'#'));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    // With a row there is no question.
    putFlat("01", "甲");
    CQosetDlg kept(693, optional, &db);
    kept.show();
    EXPECT_EQ(rec.questions.size(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(kept.isVisible());
}

QOLT_ENGINE_SUITE(CodeDlgTest);

} // namespace
