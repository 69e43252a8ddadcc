#include "views/VrlPrint.h"

#include "views/tests/PrintTestSupport.h"

#include "controls/app/CommandIds.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QMainWindow>

namespace {

// A job of a fixed page range that records the pages it prints; stopAfter > 0 ends the run
// from OnPrepareDC once that many pages are out.
class CRecordingPrint : public CVrlPrint {
public:
    bool OnPreparePrinting(QoPrintInfo& info) override
    {
        info.minPage = minPage;
        info.maxPage = maxPage;
        ++prepared;
        return CVrlPrint::OnPreparePrinting(info);
    }
    void OnPrepareDC(QoPrintInfo& info) override
    {
        if (stopAfter > 0 && int(pages.size()) >= stopAfter)
            info.continuePrinting = false;
    }
    void OnPrint(QPainter&, QoPrintInfo& info) override { pages << info.curPage; }
    void OnEndPrinting(QoPrintInfo&) override { ++ended; }
    // A quick print goes to a PDF file in place of the default printer.
    void PreparePrinter(QPrinter& printer) override
    {
        if (quickPdf.isEmpty())
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(quickPdf);
    }
    QString quickPdf;

    int minPage = 1;
    int maxPage = 5;
    int stopAfter = 0;
    int prepared = 0;
    int ended = 0;
    QList<int> pages;
};

class VrlPrintTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CRightsApp app;
    MessageRecorder recorder;
    PrintDialogsScope dialogs{dir.filePath(QStringLiteral("job.pdf"))};
    CRecordingPrint job;
};

TEST_F(VrlPrintTest, TheRangeDecidesThePagesAndTheirOrder)
{
    struct Case {
        int min, max, from, to, stopAfter;
        QList<int> pages;
    };
    const Case cases[] = {
        {1, 5, 2, 4, 0, {2, 3, 4}},
        // Backwards when the last page comes before the first.
        {1, 5, 4, 2, 0, {4, 3, 2}},
        // A range beyond the job's pages is brought within them.
        {2, 3, 1, 9, 0, {2, 3}},
        // An open-ended job runs until the job itself stops.
        {1, 0xFFFF, 1, 0xFFFF, 3, {1, 2, 3}},
        // One page whatever the dialog asks.
        {1, 1, 3, 7, 0, {1}},
    };
    for (const Case& c : cases) {
        job.pages.clear();
        job.minPage = c.min;
        job.maxPage = c.max;
        job.stopAfter = c.stopAfter;
        dialogs.from = c.from;
        dialogs.to = c.to;
        EXPECT_EQ(job.Print(QoCmd::Print), int(c.pages.size())) << c.from << ".." << c.to;
        EXPECT_EQ(job.pages, c.pages) << c.from << ".." << c.to;
    }
    EXPECT_EQ(job.ended, 5);
    EXPECT_EQ(PdfPageCount(dialogs.pdfPath), 1);
}

TEST_F(VrlPrintTest, WithoutThePrintRightNothingPrints)
{
    app.denied << 17;
    EXPECT_EQ(job.Print(QoCmd::Print), -1);
    EXPECT_TRUE(job.pages.isEmpty());
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_EQ(job.ended, 0) << "a refused preparation ends nothing";
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("您没有权限！")});
}

TEST_F(VrlPrintTest, QuickPrintSkipsTheDialogAndTheJobIsNamedAfterTheWindow)
{
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("澜启星财政预算和会计软件 — 2024年度 — 某某县财政局国库支付中心"));
    app.SetMainWindow(&main);
    dialogs.cancel = true;
    EXPECT_EQ(job.Print(QoCmd::Print), -1) << "a cancelled dialog prints nothing";
    EXPECT_EQ(dialogs.shown, 1);
    job.quickPdf = dir.filePath(QStringLiteral("quick.pdf"));
    EXPECT_EQ(job.Print(QoCmd::PrintDirect), 5);
    EXPECT_EQ(dialogs.shown, 1) << "no dialog for a quick print";
    EXPECT_EQ(PdfPageCount(job.quickPdf), 5);
    EXPECT_TRUE(main.isEnabled()) << "the main window is given back";
    EXPECT_EQ(CVrlPrint::JobName().size(), 31);
    EXPECT_EQ(CVrlPrint::JobName(), main.windowTitle().left(31));
    app.SetMainWindow(nullptr);
}

// A quick print goes to the printer the command line names; one that does not exist ends the
// job before anything is prepared. The printer dialog's print is not concerned.
TEST_F(VrlPrintTest, AQuickPrintGoesToTheCommandLinePrinterOrNowhere)
{
    app.SetPrintToPrinter(QStringLiteral("没有这台打印机"));
    job.quickPdf = dir.filePath(QStringLiteral("quick.pdf"));
    EXPECT_EQ(job.Print(QoCmd::PrintDirect), -1);
    EXPECT_EQ(job.prepared, 0);
    EXPECT_EQ(job.ended, 0);
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("未能启动打印作业。")});
    EXPECT_FALSE(QFile::exists(job.quickPdf));
    EXPECT_EQ(job.Print(QoCmd::Print), 5);
    app.SetPrintToPrinter(QString());
    EXPECT_EQ(job.Print(QoCmd::PrintDirect), 5);
    EXPECT_EQ(PdfPageCount(job.quickPdf), 5);
}

} // namespace
