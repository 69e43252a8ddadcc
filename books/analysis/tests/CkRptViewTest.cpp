#include "books/accountbook/BookTemplates.h"
#include "books/accountbook/CwBookView.h"
#include "books/analysis/CkRptView.h"
#include "books/analysis/CwBalDoc.h"
#include "books/analysis/tests/AnalysisTestDoc.h"
#include "ledger/tests/VoucherFixture.h"
#include "views/PaperSizes.h"
#include "views/tests/PrintTestSupport.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocTemplate.h"
#include "shell/QoMainFrm.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>

namespace {

const QString kText = QStringLiteral("TEXT");

// An analysis document of 2023 opened as its template opens it: the conditions set, then
// loaded with a query. Row key: the account.
template <typename Base>
class ViewDoc : public AnalysisTestDoc<Base> {
public:
    // January to March.
    ViewDoc(CQodbs* db, int key, int kind = 0) : AnalysisTestDoc<Base>(db, key, kind)
    {
        this->Conditions()[0] = QStringLiteral("1");
        this->Conditions()[1] = QStringLiteral("202301");
    }
    bool open(bool init = true)
    {
        if (init)
            this->InitDefaults();
        this->SetOpenMode(1);
        if (!this->Reload())
            return false;
        this->SetReadOnlyFlag(this->IsReadOnly());
        return true;
    }
    // The account codes of the rows.
    QStringList codes() const
    {
        QStringList out;
        for (const QStringList& r : this->Rows())
            out << r.value(this->ShownCount());
        return out;
    }
    int rowOf(const QString& code) const { return int(codes().indexOf(code)); }
};

using SummaryDoc = ViewDoc<CCkRptDoc>;
using BalanceDoc = ViewDoc<CCwBalDoc>;

// The report view printing into PDF files of its own and recording the table of each printout
// (the allowed account of the batch item), and the texts of the totals line.
class TestRptView : public CCkRptView {
public:
    using CCkRptView::CCkRptView;
    bool OnPreparePrinting(QoPrintInfo& info) override
    {
        // Printing without the dialog would go to the system's printer: a file stands in.
        if (info.printer && !folder.isEmpty()) {
            info.printer->setOutputFormat(QPrinter::PdfFormat);
            info.printer->setOutputFileName(QStringLiteral("%1/%2.pdf").arg(folder).arg(printed.size()));
        }
        return CCkRptView::OnPreparePrinting(info);
    }
    void OnPrint(QPainter& painter, QoPrintInfo& info) override
    {
        printed << ReportDoc()->filters[0].GetStr(CCwBill::ColAccount);
        CCkRptView::OnPrint(painter, info);
    }
    void DrawFootText(QoViewDC& dc, const QString& text, int c1, int c2, int footRow, const QString& alignment) override
    {
        footTexts[c1] = text;
        CCkRptView::DrawFootText(dc, text, c1, c2, footRow, alignment);
    }
    QString folder;
    QStringList printed;
    QMap<int, QString> footTexts;
};

struct PaperChecksScope {
    PaperChecksScope() { InstallPaperChecks(); }
    ~PaperChecksScope() { SetQoPrintHooks({}); }
};

} // namespace

// Opening balances and movements of 2023 on four leaf accounts: 1001, 100201, 2001, 8001.
class CkRptViewTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        app->SysTab().Operator().SetCode(QStringLiteral("101"));
        app->SysTab().operatorCode = QStringLiteral("101");
        app->SysTab().db = &db;
        post("20230101", "1001", 1, 500, "0");
        post("20230101", "2001", -1, 500, "0");
        post("20230210", "1001", 1, 100);
        post("20230210", "2001", -1, 100);
        post("20230310", "100201", 1, 30);
        post("20230310", "1001", -1, 30);
        post("20230311", "8001", 1, 70);
        post("20230311", "2001", -1, 70);
    }
    void TearDown() override
    {
        if (frame) {
            frame->MdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app->SetMainWindow(nullptr);
            frame.reset();
        }
        ClearDocTemplates();
        if (app)
            app->SysTab().db = nullptr;
        VoucherTest::TearDown();
    }
    void post(const QString& date, const QString& account, int f, double amount, const QString& ye = "1")
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J0001"), account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        insert(r);
    }
    template <typename Doc>
    std::unique_ptr<TestRptView> openView(Doc& doc, bool init = true)
    {
        EXPECT_TRUE(doc.open(init));
        auto view = std::make_unique<TestRptView>(&doc);
        view->resize(1000, 500);
        view->OnInitialUpdate();
        return view;
    }
    // A batch over the leaf accounts that have ledger rows.
    static void makeBatch(CCkRptDoc& doc)
    {
        doc.batchGroup = kQoKeyAccount;
        doc.includeIntermediate = 0;
        ASSERT_EQ(doc.EnumerateBatchItems(), 4);
        ASSERT_EQ(doc.batchItems, (QStringList{"1001", "100201", "2001", "8001"}));
    }
    static QString picture(const QString& name) { return QCoreApplication::applicationDirPath() + u'/' + name; }
    QString engine() const { return isPg() ? QStringLiteral("pg") : QStringLiteral("sqlite"); }

    std::unique_ptr<CQoMainFrm> frame;
};

// The book conditions of a row: its account (the allowed pattern narrowed to it), the report's
// whole years; F2 on a body cell opens the active book of that account, on a header cell
// nothing.
TEST_P(CkRptViewTest, F2OpensTheBookOfTheRow)
{
    MessageRecorder recorder;
    frame = std::make_unique<CQoMainFrm>();
    app->SetMainWindow(frame.get());
    std::unique_ptr<CQoDocTemplate> books(MakeActiveBookTemplate());
    books->SetModuleId(1);
    ASSERT_TRUE(AddDocTemplate(std::move(books)));

    SummaryDoc doc(&db, 110);
    auto view = openView(doc);
    const int r1001 = doc.rowOf(QStringLiteral("1001"));
    ASSERT_GE(r1001, 0) << doc.codes().join(u',').toStdString();
    view->SetCurrentCell(r1001, 0, 0, kText);
    QStringList conditions;
    view->BuildBookConditions(conditions);
    EXPECT_EQ(conditions, (QStringList{doc.GetUnitCode(), "1001", "-1", "202301", "202312"}));

    // An allowed parent account and a row of its sub-account: the sub-account's book.
    doc.filters[0].GetStr(CCwBill::ColAccount) = QStringLiteral("1002");
    const int r100201 = doc.rowOf(QStringLiteral("100201"));
    ASSERT_GE(r100201, 0);
    view->SetCurrentCell(r100201, 0, 0, kText);
    view->BuildBookConditions(conditions);
    EXPECT_EQ(conditions.value(1), QStringLiteral("100201"));
    doc.filters[0].GetStr(CCwBill::ColAccount).clear();

    const auto pressF2 = [&](int row, const QString& area) {
        view->SetCurrentCell(row, 0, 0, area);
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &f2);
        return frame->MdiArea()->subWindowList().size();
    };
    EXPECT_EQ(pressF2(0, QStringLiteral("HEAD")), 0) << "a header cell opens nothing";
    view->SetCurrentCell(r1001, 1, 0, kText);
    EXPECT_EQ(view->CanEditCommand(CCkRptView::CmdBook), 1);
    ASSERT_EQ(pressF2(r1001, kText), 1) << recorder.messages.join(u'|').toStdString();
    auto* bookView = frame->MdiArea()->subWindowList().first()->findChild<CCwBookView*>();
    ASSERT_NE(bookView, nullptr);
    EXPECT_EQ(bookView->BookDoc()->Kind(), 1) << "the active book";
    EXPECT_EQ(bookView->BookDoc()->CurrentKey().GetStr(CCwBill::ColAccount), QStringLiteral("1001"));

    // Without the right of the account books 查账 is not available.
    CRightsApp rights;
    rights.denied << 30;
    view->SetCurrentCell(r1001, 1, 0, kText);
    EXPECT_EQ(view->CanEditCommand(CCkRptView::CmdBook), 0);
}

// A batch of four: stepping is disabled at both ends, each step shows the table of the next
// item, and the context menu offers the steps only for a batch.
TEST_P(CkRptViewTest, BatchSteppingStopsAtTheEnds)
{
    SummaryDoc single(&db, 110);
    auto singleView = openView(single);
    {
        QMenu menu;
        singleView->FillContextMenu(&menu);
        EXPECT_EQ(FindMenuCommand(&menu, CCkRptView::CmdNext), nullptr);
        EXPECT_NE(FindMenuCommand(&menu, CCkRptView::CmdBook), nullptr);
        int hide = 0;
        QString tip;
        single.GetCommandTip(CCkRptView::CmdNext, &hide, tip);
        EXPECT_EQ(tip, QStringLiteral("下一张"));
        EXPECT_EQ(hide, 1);
    }

    SummaryDoc doc(&db, 110);
    doc.InitDefaults();
    makeBatch(doc);
    auto view = openView(doc, false);
    ASSERT_EQ(doc.batchItems.size(), 4);
    EXPECT_EQ(doc.codes(), QStringList{"1001"});
    const auto enabled = [&](int id) { return view->CanEditCommand(id) != 0; };
    EXPECT_FALSE(enabled(CCkRptView::CmdPrevious));
    EXPECT_TRUE(enabled(CCkRptView::CmdNext));
    view->RunCommand(CCkRptView::CmdPrevious);
    EXPECT_EQ(doc.batchIndex, 0);

    QKeyEvent ctrlPageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier);
    QApplication::sendEvent(view.get(), &ctrlPageDown);
    EXPECT_EQ(doc.batchIndex, 1);
    EXPECT_EQ(doc.codes(), QStringList{"100201"});
    EXPECT_TRUE(enabled(CCkRptView::CmdPrevious));
    view->RunCommand(CCkRptView::CmdNext);
    view->RunCommand(CCkRptView::CmdNext);
    EXPECT_EQ(doc.batchIndex, 3);
    EXPECT_EQ(doc.codes(), QStringList{"8001"});
    EXPECT_FALSE(enabled(CCkRptView::CmdNext));
    view->RunCommand(CCkRptView::CmdNext);
    EXPECT_EQ(doc.batchIndex, 3) << "the last table stays";
    QKeyEvent ctrlPageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::ControlModifier);
    QApplication::sendEvent(view.get(), &ctrlPageUp);
    EXPECT_EQ(doc.codes(), QStringList{"2001"});

    QMenu menu;
    view->FillContextMenu(&menu);
    QStringList texts;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            texts << a->text() + (a->isEnabled() ? QString() : QStringLiteral("-"));
    for (const QString& expected :
         {QStringLiteral("上一张表\tCtrl+PaUp"), QStringLiteral("下一张表\tCtrl+PaDn"), QStringLiteral("查账\tF2")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " in " << texts.join(u'|').toStdString();

    // With intermediate codes the parent account is a table of its own.
    doc.includeIntermediate = 1;
    doc.EnumerateBatchItems();
    EXPECT_TRUE(doc.batchItems.contains(QStringLiteral("1002"))) << doc.batchItems.join(u',').toStdString();
}

// A batch of four printed from the third prints 3, 4, 1, 2 through one print dialog and shows
// the third again; a cancelled dialog prints nothing and stays.
TEST_P(CkRptViewTest, PrintingABatchFromTheThirdTable)
{
    QTemporaryDir dir;
    CFakePrinterDriver printer;
    PaperChecksScope paper;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("first.pdf")));
    SummaryDoc doc(&db, 110);
    doc.InitDefaults();
    makeBatch(doc);
    doc.batchIndex = 2;
    auto view = openView(doc, false);
    view->folder = dir.path();
    ASSERT_EQ(doc.codes(), QStringList{"2001"});

    dialogs.cancel = true;
    view->RunCommand(QoCmd::Print);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_TRUE(view->printed.isEmpty()) << view->printed.join(u'|').toStdString();
    EXPECT_EQ(doc.batchIndex, 2);

    dialogs.cancel = false;
    view->RunCommand(QoCmd::Print);
    EXPECT_EQ(dialogs.shown, 2) << "one dialog for the batch";
    EXPECT_EQ(view->printed, (QStringList{"2001", "8001", "1001", "100201"}));
    EXPECT_EQ(doc.batchIndex, 2);
    EXPECT_EQ(doc.codes(), QStringList{"2001"});
    EXPECT_TRUE(PdfText(dialogs.pdfPath).contains(QStringLiteral("2001")));
}

// A balance table with directions: the totals line shows 借 or 贷 over the direction column;
// the key columns share one header block. The window is kept as a picture beside the program.
TEST_P(CkRptViewTest, DirectionsInTheTotalsLine)
{
    BalanceDoc doc(&db, 106, 1);
    doc.Conditions()[81] = QStringLiteral("1");
    // The credit account alone: its direction total is -1.
    doc.Conditions()[24] = QStringLiteral("2001");
    auto view = openView(doc);
    ASSERT_EQ(doc.captions(), (QStringList{"科目", "科目名称", "余额方向", "余额"}));
    QStringList totals;
    doc.BuildTotalsRow(0, -1, totals);
    EXPECT_EQ(totals.value(2), QStringLiteral("-1"));
    view->show();
    QCoreApplication::processEvents();
    const QImage screen = view->grab().toImage();
    screen.save(picture(QStringLiteral("analysis-balance-%1.png").arg(engine())));
    EXPECT_EQ(view->footTexts.value(2), QStringLiteral("贷"));
    EXPECT_EQ(view->footTexts.value(3), QStringLiteral("670.00"));

    // The key columns share the block 科目; 余额 spans its direction and amount.
    QStringList blocks;
    for (const CQoFormTopWord& b : doc.Template().topWords)
        blocks << QStringLiteral("%1:%2-%3:%4 %5").arg(b.Col1()).arg(b.Row1()).arg(b.Col2()).arg(b.Row2()).arg(b.Words());
    blocks.sort();
    EXPECT_EQ(blocks, (QStringList{"1:1-2:2 科目", "3:1-4:2 余额"}));
}

QOLT_ENGINE_SUITE(CkRptViewTest);
