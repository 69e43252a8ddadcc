#include "controls/app/Help.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/HelpDlg.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A help folder with documents in subfolders, an empty branch, and links that lead out of it.
class HelpDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        ASSERT_TRUE(dir.isValid() && outside.isValid());
        help = dir.filePath(QStringLiteral("帮助"));
        for (const char* file : {"财务/凭证录入.part1.pdf", "Excel导入说明.docx", "视频/从EXCEL读取.mp4", "说明"})
            touch(help + u'/' + QString::fromUtf8(file));
        ASSERT_TRUE(QDir().mkpath(help + QStringLiteral("/空/深")));
        touch(outside.filePath(QStringLiteral("外部excel.txt")));
        ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("外部excel.txt")), help + QStringLiteral("/链接excel.txt")));
        ASSERT_TRUE(QFile::link(outside.path(), help + QStringLiteral("/外部")));
        // A linked folder that leads back up would list the same files for ever.
        ASSERT_TRUE(QFile::link(help + QStringLiteral("/财务"), help + QStringLiteral("/财务/回路")));
        previous = SetQoHelpHooks(QoHelpHooks{{}, {}, [this](const QString& path) {
                                                  opened << path;
                                                  return true;
                                              }});
    }
    void TearDown() override { SetQoHelpHooks(previous); }

    static void touch(const QString& path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString real(const QString& relative) const { return QFileInfo(help + u'/' + relative).canonicalFilePath(); }

    // Every item of the tree as its path of texts joined with "/".
    static QStringList treePaths(const QTreeWidget* tree)
    {
        QStringList out;
        std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* item, const QString& above) {
            const QString path = above.isEmpty() ? item->text(0) : above + u'/' + item->text(0);
            out << path;
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), path);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), QString());
        out.sort();
        return out;
    }

    QTemporaryDir dir;
    QTemporaryDir outside;
    QString help;
    QStringList opened;
    QoHelpHooks previous;
};

TEST(HelpFileNameTest, TitleIsTheNameWithoutTheLastExtension)
{
    struct Case {
        const char* path;
        const char* title;
        const char* ext;
    } cases[] = {
        {"/h/财务/凭证录入.part1.pdf", "凭证录入.part1", "PDF"},
        {"/h/Excel导入说明.docx", "Excel导入说明", "DOCX"},
        {"/h/说明", "说明", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelpTitleOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.title)) << c.path;
        EXPECT_EQ(HelpExtOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.ext)) << c.path;
    }
}

// Folders without files do not show, links out of the folder are left out, and OK opens a topic
// through the hook while the dialog stays; the last selection comes back at the next F1.
TEST_F(HelpDlgTest, TheTreeShowsTheFolderAndRemembersTheSelection)
{
    {
        CQoHelpDlg dialog(nullptr, help);
        dialog.show();
        CQoHelpTree* tree = dialog.Tree();
        EXPECT_EQ(treePaths(tree), (QStringList{QStringLiteral("帮助"), QStringLiteral("帮助/Excel导入说明"),
                                                QStringLiteral("帮助/视频"), QStringLiteral("帮助/视频/从EXCEL读取"),
                                                QStringLiteral("帮助/说明"), QStringLiteral("帮助/财务"),
                                                QStringLiteral("帮助/财务/凭证录入.part1")}));
        EXPECT_EQ(tree->Extensions().size(), 4);

        // Nothing selected: OK does nothing. A folder expands; a topic opens and the dialog stays.
        EXPECT_EQ(dialog.CheckAndAccept(), 0);
        tree->SelectPath({QStringLiteral("帮助"), QStringLiteral("财务")});
        ASSERT_EQ(tree->currentItem()->text(0), QStringLiteral("财务"));
        tree->currentItem()->setExpanded(false);
        EXPECT_EQ(dialog.CheckAndAccept(), 0);
        EXPECT_TRUE(tree->currentItem()->isExpanded());
        EXPECT_TRUE(opened.isEmpty());
        tree->SelectPath({QStringLiteral("帮助"), QStringLiteral("财务"), QStringLiteral("凭证录入.part1")});
        EXPECT_EQ(dialog.CheckAndAccept(), 0);
        EXPECT_EQ(opened, QStringList{real(QStringLiteral("财务/凭证录入.part1.pdf"))});
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    }
    QString stored;
    CQoRegKey reg;
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("QoHelpTopic"), stored));
    EXPECT_EQ(stored, QStringLiteral("帮助\\财务\\凭证录入.part1"));

    CQoHelpDlg again(nullptr, help);
    again.show();
    ASSERT_NE(again.Tree()->currentItem(), nullptr);
    EXPECT_EQ(again.Tree()->currentItem()->text(0), QStringLiteral("凭证录入.part1"));
    EXPECT_FALSE(again.Tree()->selectedItems().isEmpty());
}

// Asked from a window, the topics open on that window's topic, not on the one left last time;
// a window without a topic of its own gets the one left last time.
TEST_F(HelpDlgTest, AWindowsTopicIsSelectedInPlaceOfTheLastOne)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("QoHelpTopic"),
                            QStringLiteral("帮助\\说明"));
    CQoHelpDlg asked(nullptr, help);
    asked.SetTopic(QStringLiteral("凭证录入"));
    asked.show();
    ASSERT_NE(asked.Tree()->currentItem(), nullptr);
    EXPECT_EQ(asked.Tree()->currentItem()->text(0), QStringLiteral("凭证录入.part1"));
    EXPECT_TRUE(asked.Tree()->currentItem()->parent()->isExpanded());
    asked.reject();

    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("QoHelpTopic"),
                            QStringLiteral("帮助\\说明"));
    CQoHelpDlg unknown(nullptr, help);
    unknown.SetTopic(QStringLiteral("没有这个主题"));
    unknown.show();
    ASSERT_NE(unknown.Tree()->currentItem(), nullptr);
    EXPECT_EQ(unknown.Tree()->currentItem()->text(0), QStringLiteral("说明"));
}

// A missing help folder gives an empty tree.
TEST_F(HelpDlgTest, AMissingFolderGivesAnEmptyTree)
{
    CQoHelpDlg dialog(nullptr, dir.filePath(QStringLiteral("没有")));
    dialog.show();
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.CheckAndAccept(), 0);
    EXPECT_TRUE(opened.isEmpty());
}

// Topics match by part of the title whatever the case; one file is taken without a window,
// several are listed and the choice is kept per topic.
TEST_F(HelpDlgTest, ContextHelpFindsTopicsByPartOfTheTitle)
{
    MessageRecorder rec;
    {
        CQoContextHelpDlg one(QStringLiteral("凭证录入"), nullptr, help);
        EXPECT_EQ(one.Choose(), real(QStringLiteral("财务/凭证录入.part1.pdf")));
        EXPECT_FALSE(one.isVisible());
    }
    {
        CQoContextHelpDlg none(QStringLiteral("xyz"), nullptr, help);
        EXPECT_EQ(none.Choose(), QString());
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("没有“xyz”这个帮助主题！")});
    }
    {
        // The link named excel leads out of the folder and is not offered.
        CQoContextHelpDlg many(QStringLiteral("excel"), nullptr, help);
        ASSERT_EQ(many.Search(), 2);
        many.show();
        CQoContextHelpList* list = many.List();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("主题"));
        EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("文件"));
        QStringList titles = {list->topLevelItem(0)->text(0), list->topLevelItem(1)->text(0)};
        titles.sort();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Excel导入说明"), QStringLiteral("从EXCEL读取")}));
        // Without a remembered choice the first row is selected; two rows selected do nothing.
        EXPECT_EQ(list->selectedItems().size(), 1);
        list->topLevelItem(0)->setSelected(true);
        list->topLevelItem(1)->setSelected(true);
        EXPECT_EQ(many.CheckAndAccept(), 0);
        list->clearSelection();
        const int row = list->topLevelItem(0)->text(0) == QStringLiteral("从EXCEL读取") ? 0 : 1;
        list->topLevelItem(row)->setSelected(true);
        EXPECT_EQ(many.CheckAndAccept(), 1);
        EXPECT_EQ(many.Text(), real(QStringLiteral("视频/从EXCEL读取.mp4")));
    }
    CQoContextHelpDlg next(QStringLiteral("excel"), nullptr, help);
    ASSERT_EQ(next.Search(), 2);
    next.show();
    const auto selected = next.List()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->text(0), QStringLiteral("从EXCEL读取"));
}

// A topic with "\\" in it (a file name may hold one) is one settings name, not a path of keys:
// the choice comes back for that topic.
TEST_F(HelpDlgTest, ATopicWithABackslashIsRememberedAsOneName)
{
    const QString topic = QStringLiteral("科目\\余额");
    for (const char* name : {"科目\\余额一.pdf", "科目\\余额二.pdf"})
        touch(help + QStringLiteral("/深/") + QString::fromUtf8(name));
    {
        CQoContextHelpDlg first(topic, nullptr, help);
        ASSERT_EQ(first.Search(), 2);
        first.show();
        CQoContextHelpList* list = first.List();
        list->clearSelection();
        const int row = list->topLevelItem(0)->text(0).endsWith(QStringLiteral("二")) ? 0 : 1;
        list->topLevelItem(row)->setSelected(true);
        ASSERT_EQ(first.CheckAndAccept(), 1);
    }
    CQoRegKey reg;
    QString value;
    EXPECT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath() + QStringLiteral("\\ContextHelp"), topic, value));
    EXPECT_EQ(value, QStringLiteral("科目\\余额二"));
    EXPECT_FALSE(reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath() + QStringLiteral("\\ContextHelp\\科目"),
                                QStringLiteral("余额"), value));

    CQoContextHelpDlg next(topic, nullptr, help);
    ASSERT_EQ(next.Search(), 2);
    next.show();
    ASSERT_EQ(next.List()->selectedItems().size(), 1);
    EXPECT_EQ(next.List()->selectedItems().first()->text(0), QStringLiteral("科目\\余额二"));
}

// Installing the dialogs switches F1 and Shift+F1 on.
TEST_F(HelpDlgTest, InstallingEnablesHelp)
{
    SetQoHelpHooks({});
    EXPECT_FALSE(HasHelpTopics());
    InstallHelpDialogs();
    EXPECT_TRUE(HasHelpTopics());
    EXPECT_TRUE(HasContextHelp());
}

} // namespace
