#include "codetables/CQoArchive.h"
#include "sysadmin/ArchivePdf.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A run's task that records what it is told and stops at the step a case chooses.
class RecordingProgress : public CQoArchiveProgress {
public:
    bool Show(const QString& text, int, int) override
    {
        shown << text;
        stopped = shown.size() == stopAt;
        return !stopped;
    }
    bool StopRequested() const override { return stopped; }
    void Fail(const QString& why) override { failures << why; }
    CCtrlThread* Task() const override { return nullptr; }

    qsizetype stopAt = -1;
    bool stopped = false;
    QStringList shown;
    QStringList failures;
};

// The archive's writing without a program: no module answers for the ticked entry, so the file
// holds the cover alone; a stop at any step gives no file and nothing for the operator to read.
TEST(ArchivePdf, ARunWritesTheCoverOrStopsQuietlyAtTheStepTheOperatorStopsIt)
{
    QList<CQoArchive> entries;
    CQoArchive::AppendEntry(entries, 0, QString(), QStringLiteral("CWPRG_FZ0"), QStringLiteral("部门"),
                            QStringLiteral("QoList"), QString(), 0, true);
    CQoArchiveCover cover;
    cover.unitLine = QStringLiteral("某单位");
    cover.year = 2024;
    const QStringList steps{QStringLiteral("开始存档"), QStringLiteral("正在导出：部门")};
    struct Case {
        const char* what;
        qsizetype stopAt;
        bool written;
        QStringList shown;
        QStringList failures;
    };
    const Case cases[] = {
        {"runs through", -1, true, steps, {}},
        {"stopped at the start", 1, false, steps.mid(0, 1), {QString()}},
        {"stopped at the entry", 2, false, steps, {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingProgress progress;
        progress.stopAt = c.stopAt;
        const QByteArray bytes = WriteArchivePdf(nullptr, entries, cover, &progress);
        EXPECT_EQ(bytes.startsWith("%PDF"), c.written);
        EXPECT_EQ(bytes.isEmpty(), !c.written);
        EXPECT_EQ(progress.shown, c.shown);
        EXPECT_EQ(progress.failures, c.failures);
    }
    // Without a task the run goes through alike.
    EXPECT_TRUE(WriteArchivePdf(nullptr, entries, cover, nullptr).startsWith("%PDF"));
}

} // namespace
