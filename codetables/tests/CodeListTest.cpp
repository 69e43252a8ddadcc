#include "CodeTableFixture.h"

#include "codetables/CQosetList.h"
#include "codetables/CQosetTree.h"
#include "foundation/database/QoTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A list that notes the connection and the thread each load builds its rows on.
class CWatchedList : public CQosetList {
public:
    void OnBuildingRows(CQodbs* on) override
    {
        builtOn = on;
        builtOnOwnThread = QThread::currentThread() != thread();
    }
    CQodbs* builtOn = nullptr;
    bool builtOnOwnThread = false;
};

QStringList firstColumn(QTreeWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out << list.topLevelItem(i)->text(0);
    return out;
}

// Runs the events until the list's load is done (a hang fails instead of blocking the run).
bool waitLoaded(CQosetList& list)
{
    QElapsedTimer t;
    t.start();
    while ((list.IsLoading() || list.IsLoaderRunning()) && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return !list.IsLoading();
}

class CodeListTest : public CodeTableTest {
protected:
    // Top-level rows "0001".. without parents, in one transaction.
    void putMany(int n, int from = 1)
    {
        CQoTransaction t(&db);
        for (int i = from; i < from + n; ++i)
            put("", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), "", QStringLiteral("行%1").arg(i));
        ASSERT_TRUE(t.Commit());
    }
};

TEST_P(CodeListTest, AThousandRowsLoadInlineOneMoreThroughTheLoaderOnItsOwnConnection)
{
    putMany(1000);
    CWatchedList list;
    list.Setup(&db, TestCode(), 0, 1);
    list.Reload();
    EXPECT_EQ(list.builtOn, &db);
    EXPECT_FALSE(list.builtOnOwnThread);
    EXPECT_FALSE(list.IsLoading());
    EXPECT_EQ(list.topLevelItemCount(), 1000);

    putMany(1, 1001);
    list.Reload();
    ASSERT_TRUE(waitLoaded(list));
    EXPECT_TRUE(list.builtOnOwnThread);
    EXPECT_NE(list.builtOn, &db);
    ASSERT_EQ(list.topLevelItemCount(), 1001);
    EXPECT_EQ(list.topLevelItem(1000)->text(0), "1001");
    EXPECT_EQ(list.topLevelItem(1000)->text(1), "行1001");
}

TEST_P(CodeListTest, ReloadingWhileTheLoaderRunsShowsOnlyTheNewRows)
{
    putMany(1200);
    put("", "000101", "0001", "甲");
    put("", "000102", "0001", "乙");
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 1);
    list.Reload();
    EXPECT_TRUE(list.IsLoading());
    // One level below 0001, shown by segment.
    list.SetMode(0);
    list.Record().SetParent("0001");
    list.Reload();
    ASSERT_TRUE(waitLoaded(list));
    EXPECT_FALSE(list.IsLoaderRunning());
    EXPECT_EQ(firstColumn(list), QStringList({"01", "02"}));
}

TEST_P(CodeListTest, LevelModeShowsSegmentsAndCopiesThemAfterTheParent)
{
    put("", "10", "", "资产");
    put("", "1001", "10", "现金");
    put("", "1002", "10", "银行");
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 0);
    list.Record().SetParent("10");
    list.Reload();
    ASSERT_EQ(firstColumn(list), QStringList({"01", "02"}));
    list.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(list.StoreSelection(), 1);
    EXPECT_EQ(list.Record().GetCode(), "1001");
    EXPECT_EQ(list.Record().GetName(), "现金");
    QStringList texts;
    ASSERT_GT(list.GetCopyTexts(texts), 0);
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.mid(texts.size() - 2), QStringList({"10", "01"}));

    // Both selected: the record holds the two full codes.
    list.topLevelItem(1)->setSelected(true);
    EXPECT_EQ(list.StoreSelection(), 2);
    EXPECT_EQ(list.Record().GetCode(), "1001;1002");
    list.clearSelection();
    EXPECT_EQ(list.RestoreSelection(), 2);
}

TEST_P(CodeListTest, AllLevelsShowFullCodesAndPrivateRowsTakeTheirImage)
{
    putChart();
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 1);
    list.Reload();
    EXPECT_EQ(firstColumn(list), QStringList({"01", "0101", "010101", "0102", "02"}));
    CQoset priv = TestCode("0101", "03", "", "私有");
    EXPECT_EQ(list.RowImage(priv), 2);
    EXPECT_EQ(list.RowImage(TestCode("", "03")), 0);
    EXPECT_EQ(list.RowImage(TestCode("", "")), 5);
}

QStringList treeLines(QTreeWidget& tree)
{
    QStringList out;
    QTreeWidgetItemIterator it(&tree);
    for (; *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        out << QString(depth, u'-') + (*it)->text(0);
    }
    return out;
}

TEST_P(CodeListTest, TreeShowsEveryRecordOrphansUnderTheirNearestAncestor)
{
    putChart();
    // Rows whose parent records are missing.
    put("", "010299", "0102x", "孤立甲");
    put("", "0301", "03", "孤立乙");
    CQosetTree tree;
    tree.Setup(&db, TestCode(), 0);
    tree.FillItems();
    EXPECT_EQ(treeLines(tree), QStringList({" 测试科目", "-01 资产", "--01 现金", "---01 库存现金", "--02 银行",
                                            "---99 孤立甲", "-02 负债", "-0301 孤立乙"}));
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());

    // A root below the top level shows its branch.
    CQosetTree branch;
    CQoset root = TestCode("", "01", "", "资产");
    branch.Setup(&db, root, 0);
    branch.FillItems();
    EXPECT_EQ(treeLines(branch), QStringList({"01 资产", "-01 现金", "--01 库存现金", "-02 银行", "--99 孤立甲"}));

    // The selection gives the full code and its parent.
    QTreeWidgetItem* cash = branch.topLevelItem(0)->child(0)->child(0);
    branch.setCurrentItem(cash);
    int children = -1;
    EXPECT_EQ(branch.StoreSelection(&children), 1);
    EXPECT_EQ(branch.Record().GetCode(), "010101");
    EXPECT_EQ(branch.Record().GetParent(), "0101");
    EXPECT_EQ(children, 0);
}

TEST_P(CodeListTest, TreeFolderImagesOpenAndCloseInPairs)
{
    putChart();
    put("0101", "03", "", "私有");
    put("0101", "0301", "03", "私有下级");
    CQosetTree tree;
    tree.Setup(&db, TestCode(), 0, "0101");
    tree.FillItems();
    QTreeWidgetItem* root = tree.topLevelItem(0);
    QTreeWidgetItem* pub = nullptr;
    QTreeWidgetItem* priv = nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        if (CQosetTree::NodeCode(root->child(i)) == "01")
            pub = root->child(i);
        if (CQosetTree::NodeCode(root->child(i)) == "03")
            priv = root->child(i);
    }
    ASSERT_TRUE(pub && priv);
    EXPECT_EQ(tree.GetItemImage(pub), 0);
    EXPECT_EQ(tree.GetItemImage(priv), 2);
    pub->setExpanded(true);
    priv->setExpanded(true);
    EXPECT_EQ(tree.GetItemImage(pub), 1);
    EXPECT_EQ(tree.GetItemImage(priv), 3);
    priv->setExpanded(false);
    EXPECT_EQ(tree.GetItemImage(priv), 2);
}

QOLT_ENGINE_SUITE(CodeListTest);

} // namespace
