#include "controls/app/KelApp.h"
#include "controls/app/SaveAs.h"
#include "controls/export/ExportRun.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LoggingApp : public CKelApp {
public:
    int LogEvent(const QString& text) override
    {
        logged << text;
        return 1;
    }
    QStringList logged;
};

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writers that record which of them ran and write their own name, or fail without a file.
struct Recorded {
    QStringList ran;
    QoExportWriters Writers(bool succeed)
    {
        auto writer = [this, succeed](const QString& name) {
            return [this, succeed, name](const QString& writePath) {
                ran << name;
                if (!succeed)
                    return false;
                QFile file(writePath);
                return file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) > 0;
            };
        };
        QoExportWriters writers;
        writers.text = writer(QStringLiteral("text"));
        writers.excel = writer(QStringLiteral("excel"));
        writers.database = writer(QStringLiteral("database"));
        writers.pdf = writer(QStringLiteral("pdf"));
        return writers;
    }
};

// Each type reaches its own writer (both workbook types the one workbook writer, an unknown
// type the text writer); the file is in place and logged once.
TEST(ExportRun, EachTypeReachesItsWriterAndTheFileIsLogged)
{
    const struct {
        int type;
        const char* writer;
    } cases[] = {{QoSaveAsText, "text"},         {QoSaveAsXls, "excel"}, {QoSaveAsXlsx, "excel"},
                 {QoSaveAsDatabase, "database"}, {QoSaveAsPdf, "pdf"},   {9, "text"}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LoggingApp app;
        MessageRecorder recorder;
        Recorded recorded;
        const QString path = dir.filePath(QStringLiteral("余额表%1").arg(c.type));
        EXPECT_TRUE(RunExportWriter(path, c.type, QStringLiteral("余额表"), recorded.Writers(true)));
        EXPECT_EQ(recorded.ran, QStringList{QString::fromLatin1(c.writer)});
        EXPECT_EQ(Read(path), QByteArray(c.writer));
        EXPECT_EQ(app.logged, QStringList{QStringLiteral("“余额表”导出：“%1”").arg(path)});
        EXPECT_TRUE(recorder.messages.isEmpty());
    }
}

// A writer that fails leaves the user's old file as it was, nothing beside it, and no log line.
TEST(ExportRun, AFailedWriterLeavesTheOldFileAndNoLogLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("余额表.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    LoggingApp app;
    Recorded recorded;
    EXPECT_FALSE(RunExportWriter(path, QoSaveAsPdf, QStringLiteral("余额表"), recorded.Writers(false)));
    EXPECT_EQ(recorded.ran, QStringList{QStringLiteral("pdf")});
    EXPECT_EQ(Read(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("余额表.pdf")});
    EXPECT_TRUE(app.logged.isEmpty());
}

// No file can be made in a folder that does not exist: the writer never runs and the user hears.
TEST(ExportRun, AFolderThatCannotTakeTheFileIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("无此目录/余额表.txt"));
    LoggingApp app;
    MessageRecorder recorder;
    Recorded recorded;
    EXPECT_FALSE(RunExportWriter(path, QoSaveAsText, QStringLiteral("余额表"), recorded.Writers(true)));
    EXPECT_TRUE(recorded.ran.isEmpty());
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("创建“%1”失败！").arg(path)});
    EXPECT_TRUE(app.logged.isEmpty());
}

} // namespace
