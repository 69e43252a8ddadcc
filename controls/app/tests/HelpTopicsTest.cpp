#include "controls/app/HelpTopics.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const char kReadme[] = "# 程序\n\n"
                       "开头。\n\n"
                       "## Building\n\n"
                       "No marker: not a topic.\n\n"
                       "## Vouchers\n"
                       "<!-- 帮助主题：记账凭证、凭证目录 -->\n\n"
                       "1. 会计账务 › 凭证 › 操作及查询 opens \"凭证目录\".\n\n"
                       "    ## not a heading, a line of a code block\n\n"
                       "## Month end (月结)\n\n"
                       "<!-- 帮助主题：月结 -->\n"
                       "Close the month.\n";

// Only chapters with a marker are topics; their text is the chapter without the marker, up to
// the next chapter, an indented "##" included.
TEST(HelpTopicsTest, MarkedChaptersBecomeTopics)
{
    const QList<QoHelpTopic> topics = ReadHelpTopics(QString::fromUtf8(kReadme));
    ASSERT_EQ(topics.size(), 2);
    EXPECT_EQ(topics[0].title, QStringLiteral("记账凭证、凭证目录"));
    EXPECT_EQ(topics[0].heading, QStringLiteral("Vouchers"));
    EXPECT_TRUE(topics[0].markdown.startsWith(QStringLiteral("1. 会计账务")));
    EXPECT_TRUE(topics[0].markdown.contains(QStringLiteral("## not a heading")));
    EXPECT_FALSE(topics[0].markdown.contains(QStringLiteral("帮助主题")));
    EXPECT_EQ(topics[1].title, QStringLiteral("月结"));
    EXPECT_EQ(topics[1].markdown, QStringLiteral("Close the month.\n"));
}

// Every topic is a file named by its title; a file of a topic that left the README goes, and a
// title used twice is refused.
TEST(HelpTopicsTest, TopicsAreWrittenAsFilesNamedByTheirTitles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString readme = dir.filePath(QStringLiteral("README.md"));
    const QString folder = dir.filePath(QStringLiteral("帮助"));
    const auto write = [&](const QByteArray& text) {
        QFile file(readme);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        QString error;
        const int written = WriteHelpTopics(readme, folder, &error);
        EXPECT_TRUE(error.isEmpty() || written < 0) << error.toStdString();
        return written;
    };
    ASSERT_EQ(write(kReadme), 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("月结.html"), QStringLiteral("记账凭证、凭证目录.html")}));
    QFile page(QDir(folder).filePath(QStringLiteral("月结.html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Close the month."))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<title>月结</title>"))) << html.toStdString();

    ASSERT_EQ(write("## Month end\n<!-- 帮助主题：月结 -->\nAgain.\n"), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("月结.html")});

    EXPECT_EQ(write("## A\n<!-- 帮助主题：月结 -->\nx\n## B\n<!-- 帮助主题：月结 -->\ny\n"), -1);
}

// The help the program ships: every window the README's roads go through has a topic whose
// title holds the window's caption, which is what context help looks for there.
TEST(HelpTopicsTest, TheReadmeHasATopicForEveryMainWindow)
{
    QFile file(QStringLiteral(QOLT_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QoHelpTopic> topics = ReadHelpTopics(QString::fromUtf8(file.readAll()));
    const QStringList windows = {
        QStringLiteral("主界面"),         QStringLiteral("打开澜启星数据文件"), QStringLiteral("操作员及其权限"),
    };
    for (const QString& window : windows) {
        const bool found = std::any_of(topics.cbegin(), topics.cend(),
                                       [&](const QoHelpTopic& t) { return t.title.contains(window); });
        EXPECT_TRUE(found) << window.toStdString();
    }
}

} // namespace
