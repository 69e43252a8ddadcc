/*
 * Prints, previews and sets up the page of a document on a database, then reads the log table and
 * the stored page settings back with plain queries. The fixture builds the document first and the
 * view on top of it, with a fake printer and scripted dialogs in place of real ones. Printing goes
 * to a PDF in a temporary directory. Each TEST_P body runs once for each engine of the suite named
 * at the end.
 */
#include "documents/tests/DocTestFixture.h"
#include "views/tests/PrintTestSupport.h"

#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "views/PageSetupDlg.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// Printing and page setup of a document on a data file: the log rows and the stored settings.
class PrintLogTest : public DocDbTest {
protected:
    void SetUp() override
    {
        DocDbTest::SetUp();
        // A skip or fatal failure in the base set-up only leaves that function, so it has to be
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        grantAllRights(QStringLiteral("102"));
        app->SetPrinterName(QStringLiteral("打印机A"));
        InstallPaperChecks();
        dialogs = std::make_unique<PrintDialogsScope>(dir.filePath(QStringLiteral("out.pdf")));
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, 1012, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
        doc.AddBlock(2, 1, 2, 1, QStringLiteral("金额"));
        doc.Form().SetName(QStringLiteral("收支明细"));
        doc.Finish({{QStringLiteral("收入"), QStringLiteral("10")}});
        doc.SetDb(&db);
        doc.Request().title = QStringLiteral("收支明细账");
        doc.SetTitle();
        view = std::make_unique<CPrintTestView>(&doc, 8);
        view->resize(800, 500);
        view->OnInitialUpdate();
    }
    void TearDown() override
    {
        // The view points to the document and is destroyed first. The global hooks go before the
        // base class takes down what it set up.
        view.reset();
        dialogs.reset();
        SetQoPrintHooks({});
        DocDbTest::TearDown();
    }

    QTemporaryDir dir;
    CFakePrinterDriver printer;
    MessageRecorder recorder;
    std::unique_ptr<PrintDialogsScope> dialogs;
    CFakeTableDoc doc;
    std::unique_ptr<CPrintTestView> view;
};

TEST_P(PrintLogTest, APrintAndAPageSetupEachWriteTheirLogRow)
{
    ASSERT_FALSE(doc.GetTitle().isEmpty());
    view->OnFilePrint();
    ASSERT_TRUE(view->HasPrinted()) << recorder.messages.join(u'|').toStdString();
    EXPECT_EQ(rows(QStringLiteral("QoLog"), QStringLiteral("nType,nTaskID,sNote")),
              QStringList{QStringLiteral("0|17|打印“%1”").arg(doc.GetTitle())});

    // A preview writes nothing.
    dialogs->previewPaint = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint) {
        // The preview is painted into a PDF file, so the whole paint path runs without a preview
        // window.
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
        paint(&p);
    };
    view->OnFilePrintPreview();
    EXPECT_EQ(rows(QStringLiteral("QoLog"), QStringLiteral("nTaskID")).size(), 1);

    dialogs->dialogAnswer = [](QDialog* dialog) {
        // The cast holds because page setup is the one dialog opened while this answer is
        // installed.
        auto* setup = static_cast<CPageSetupDlg*>(dialog);
        setup->NumberEdit(0)->setText(QStringLiteral("25"));
        setup->OnOK();
        return dialog->result();
    };
    view->OnPageSetup();
    // The box takes millimetres and the setting holds tenths: 25 becomes 250.
    EXPECT_EQ(view->PageSet().Value(CQoPageSet::ColPageLeft), 250);
    EXPECT_EQ(rows(QStringLiteral("QoLog"), QStringLiteral("nType,nTaskID,sNote"), QStringLiteral("Where nTaskID=16")),
              QStringList{QStringLiteral("0|16|设置了“%1”的页面属性").arg(doc.GetTitle())});
    // Stored under the key the document loads them with.
    CQoPageSet stored;
    // Reading through a fresh object shows that the value reached the database and not just the
    // view's copy.
    ASSERT_GE(stored.LoadAll(&db, doc.DocKey(), view->PageSet().keyText), 0);
    EXPECT_EQ(stored.Value(CQoPageSet::ColPageLeft), 250);
}

TEST_P(PrintLogTest, ACancelledPageSetupStoresAndLogsNothing)
{
    // The new margin is typed but OnOK is not called, so the setting must stay at 200 and neither
    // table may gain a row.
    dialogs->dialogAnswer = [](QDialog* dialog) {
        static_cast<CPageSetupDlg*>(dialog)->NumberEdit(0)->setText(QStringLiteral("25"));
        return int(QDialog::Rejected);
    };
    view->OnPageSetup();
    EXPECT_EQ(view->PageSet().Value(CQoPageSet::ColPageLeft), 200);
    EXPECT_TRUE(rows(QStringLiteral("QoLog"), QStringLiteral("nTaskID")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("QoPageSet"), QStringLiteral("PageLeft")).isEmpty());
}

QOLT_ENGINE_SUITE(PrintLogTest);

} // namespace
