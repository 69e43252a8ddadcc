#include "books/accountbook/CwBookDoc.h"
#include "books/accountbook/CwBookView.h"
#include "ledger/tests/VoucherFixture.h"
#include "views/PaperSizes.h"
#include "views/tests/PrintTestSupport.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"
#include "controls/export/ExcelWorkbook.h"
#include "documents/DocFrame.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"
#include "tests/support/ZipMember.h"
#include "views/FindReplaceDlg.h"
#include "views/PubEditors.h"
#include "views/PublicSheet.h"
#include "views/ViewCommandIds.h"
#include "views/ViewDialogs.h"
#include "vouchers/CwpzDoc.h"
#include "vouchers/CwpzView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QString kText = QStringLiteral("TEXT");

// The book document as a drill-down opens it, for the year 2023.
class ViewBookDoc : public CCwBookDoc {
public:
    ViewBookDoc(CQodbs* db, int key = 104)
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(key);
    }
    bool open(const QStringList& accounts)
    {
        InitDefaults();
        if (!ApplyConditions({QString(), accounts.value(0)}))
            return false;
        m_year = QStringLiteral("2023");
        for (int i = 1; i < accounts.size(); ++i) {
            CCwBill key;
            key.GetStr(CCwBill::ColAccount) = accounts.at(i);
            Accounts() << key;
        }
        // As the document template opens it: loaded with its page settings, read-only.
        SetOpenMode(1);
        if (!Reload())
            return false;
        SetReadOnlyFlag(IsReadOnly());
        return true;
    }
    QString hidden(int row, int cell) const { return Rows().at(row).value(ShownCount() + cell); }
    // The rows whose line kind is the given one.
    QList<int> rowsOfKind(const QString& kind) const
    {
        QList<int> found;
        for (int r = 0; r < RowCount(); ++r)
            if (hidden(r, HidLineType) == kind)
                found << r;
        return found;
    }
    QString account() const { return CurrentKey().GetStr(CCwBill::ColAccount); }
};

// The book view printing a fixed number of body rows a page into PDF files of its own, and
// recording what each printed page held: the account and the carry rows present.
class TestBookView : public CCwBookView {
public:
    using CCwBookView::CCwBookView;
    int RowCount(bool printing, int height = -1) override
    {
        if (printing && rowsPerPage > 0)
            return rowsPerPage;
        return CCwBookView::RowCount(printing, height);
    }
    bool OnPreparePrinting(QoPrintInfo& info) override
    {
        // Printing without the dialog would go to the system's printer: a file stands in.
        if (info.printer && !folder.isEmpty()) {
            info.printer->setOutputFormat(QPrinter::PdfFormat);
            info.printer->setOutputFileName(
                QStringLiteral("%1/%2.pdf").arg(folder, BookDoc()->CurrentKey().GetStr(CCwBill::ColAccount)));
        }
        return CCwBookView::OnPreparePrinting(info);
    }
    void OnPrint(QPainter& painter, QoPrintInfo& info) override
    {
        auto* doc = static_cast<ViewBookDoc*>(BookDoc());
        printed << QStringLiteral("%1:%2").arg(doc->account()).arg(doc->rowsOfKind(QStringLiteral("9")).size());
        CCwBookView::OnPrint(painter, info);
    }
    int rowsPerPage = 0;
    QString folder;
    QStringList printed;
};

// The paper checks of the table views, for the life of the object.
struct PaperChecksScope {
    PaperChecksScope() { InstallPaperChecks(); }
    ~PaperChecksScope() { SetQoPrintHooks({}); }
};

int redPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 110 && c.blue() < 110 ? 1 : 0;
        }
    return n;
}

} // namespace

// Account 1001 of 2023: the opening balance, two January lines, one in February, three in
// March (the last unreviewed) and a saved voucher of April (J0001: 1001 debit 40, 2001 credit).
class CwBookViewTest : public VoucherTest {
protected:
    static void SetUpTestSuite() { InstallVouchers(); }
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        row(QStringLiteral("20230101"), QString(), 1, 1000, QString(), QStringLiteral("0"));
        row(QStringLiteral("20230110"), QStringLiteral("J0101"), 1, 100, QStringLiteral("收款"));
        row(QStringLiteral("20230120"), QStringLiteral("J0102"), -1, 30, QStringLiteral("付差旅费"));
        row(QStringLiteral("20230205"), QStringLiteral("J0103"), 1, 50, QStringLiteral("收款"));
        row(QStringLiteral("20230303"), QStringLiteral("J0104"), 1, 10, QStringLiteral("收款"));
        row(QStringLiteral("20230310"), QStringLiteral("J0105"), 1, 20, QStringLiteral("收差旅费"));
        row(QStringLiteral("20230311"), QStringLiteral("J0106"), 1, 5, QStringLiteral("未审"), QStringLiteral("1"), false);
        ASSERT_EQ(save(header(QStringLiteral("20230415"), QStringLiteral("J0001")), balancedLines(40)), 2) << error().toStdString();
    }
    void TearDown() override
    {
        if (frame) {
            frame->MdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app->SetMainWindow(nullptr);
            frame.reset();
        }
        VoucherTest::TearDown();
    }

    void row(const QString& date, const QString& number, int f, double amount, const QString& summary,
             const QString& ye = QStringLiteral("1"), bool reviewed = true)
    {
        CCwBill r = line(QString(), date.left(6), number, QStringLiteral("1001"), f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColSummary) = summary;
        r.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        if (reviewed)
            r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        insert(r);
    }

    // The view over a book of the accounts (a batch when several).
    std::unique_ptr<TestBookView> openView(ViewBookDoc& doc, const QStringList& accounts)
    {
        EXPECT_TRUE(doc.open(accounts));
        auto view = std::make_unique<TestBookView>(&doc);
        view->resize(1100, 600);
        view->OnInitialUpdate();
        return view;
    }

    static QString picture(const QString& name) { return QCoreApplication::applicationDirPath() + u'/' + name; }
    QString engine() const { return isPg() ? QStringLiteral("pg") : QStringLiteral("sqlite"); }

    std::unique_ptr<CQoMainFrm> frame;
};

// A batch of three: 上一个账户 is disabled on the first account, 下一个账户 on the last, and
// each move shows the other account's book.
TEST_P(CwBookViewTest, PreviousAndNextAccountOfABatch)
{
    ViewBookDoc doc(&db);
    auto view = openView(doc, {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("2001")});
    ASSERT_EQ(doc.AccountCount(), 3);
    const auto enabled = [&](int id) { return view->CanEditCommand(id) != 0; };
    EXPECT_FALSE(enabled(CCwBookView::CmdPrevious));
    EXPECT_TRUE(enabled(CCwBookView::CmdNext));
    EXPECT_EQ(doc.account(), QStringLiteral("1001"));

    ASSERT_TRUE(view->RunCommand(CCwBookView::CmdNext));
    EXPECT_EQ(doc.CurrentIndex(), 1);
    EXPECT_EQ(doc.account(), QStringLiteral("1002"));
    EXPECT_TRUE(enabled(CCwBookView::CmdPrevious));
    EXPECT_TRUE(enabled(CCwBookView::CmdNext));

    QKeyEvent ctrlPageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier);
    QApplication::sendEvent(view.get(), &ctrlPageDown);
    EXPECT_EQ(doc.CurrentIndex(), 2);
    EXPECT_EQ(doc.account(), QStringLiteral("2001"));
    EXPECT_TRUE(enabled(CCwBookView::CmdPrevious));
    EXPECT_FALSE(enabled(CCwBookView::CmdNext));
    // The book of 2001 holds its credit of April.
    EXPECT_EQ(doc.rowsOfKind(QStringLiteral("0")).size(), 1);

    view->RunCommand(CCwBookView::CmdNext);
    EXPECT_EQ(doc.CurrentIndex(), 2) << "the last account stays";

    // The context menu offers the moves of a batch and the book's choices, marked.
    QMenu menu;
    view->FillContextMenu(&menu);
    QStringList texts;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            texts << a->text() + (a->isChecked() ? QStringLiteral("*") : QString())
                         + (a->isEnabled() ? QString() : QStringLiteral("-"));
    for (const QString& expected :
         {QStringLiteral("自动选择明细/汇总账"), QStringLiteral("明细账*-"), QStringLiteral("汇总账"),
          QStringLiteral("包含未核凭证*"), QStringLiteral("上一个账户\tCtrl+PaUp"), QStringLiteral("下一个账户\tCtrl+PaDn-"),
          QStringLiteral("刷新")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " in " << texts.join(u'|').toStdString();
}

// A single account moves through its codes until there is none: "账簿已经下翻到顶！" and the
// book stays. An active book does not move and offers no moves.
TEST_P(CwBookViewTest, SingleAccountMovesUntilTheLastCode)
{
    MessageRecorder recorder;
    ViewBookDoc doc(&db);
    auto view = openView(doc, {QStringLiteral("2001")});
    QString last;
    for (int i = 0; i < 20 && recorder.messages.isEmpty(); ++i) {
        last = doc.account();
        view->RunCommand(CCwBookView::CmdNext);
    }
    ASSERT_EQ(recorder.messages, QStringList{QStringLiteral("账簿已经下翻到顶！")});
    EXPECT_EQ(doc.account(), last);
    EXPECT_NE(last, QStringLiteral("2001"));
    view->RunCommand(CCwBookView::CmdPrevious);
    EXPECT_NE(doc.account(), last);

    ViewBookDoc active(&db, 105);
    auto activeView = openView(active, {QStringLiteral("1001")});
    ASSERT_EQ(active.Kind(), 1);
    activeView->RunCommand(CCwBookView::CmdNext);
    EXPECT_EQ(active.account(), QStringLiteral("1001"));
    QMenu menu;
    activeView->FillContextMenu(&menu);
    EXPECT_EQ(FindMenuCommand(&menu, CCwBookView::CmdNext), nullptr);
    EXPECT_EQ(FindMenuCommand(&menu, CCwBookView::CmdDetail), nullptr);
    EXPECT_NE(FindMenuCommand(&menu, CCwBookView::CmdVoucher), nullptr);
}

// 明细账/汇总账 and the unreviewed vouchers reload the book.
TEST_P(CwBookViewTest, SummaryAndUnreviewedSwitchesReload)
{
    ViewBookDoc doc(&db);
    auto view = openView(doc, {QStringLiteral("1001")});
    ASSERT_TRUE(doc.IsDetail());
    const int lines = int(doc.rowsOfKind(QStringLiteral("0")).size());
    EXPECT_EQ(lines, 7);
    view->RunCommand(CCwBookView::CmdUnreviewed);
    EXPECT_FALSE(doc.WithUnreviewed());
    // J0106 and the saved voucher J0001 have no reviewer.
    EXPECT_EQ(doc.rowsOfKind(QStringLiteral("0")).size(), lines - 2);
    view->RunCommand(CCwBookView::CmdSummary);
    EXPECT_EQ(doc.DetailChoice(), 2);
    EXPECT_FALSE(doc.IsDetail());
    EXPECT_TRUE(doc.rowsOfKind(QStringLiteral("0")).isEmpty()) << "a summary book has no voucher lines";
    EXPECT_EQ(doc.BookName(), QStringLiteral("总分类账"));
    view->RunCommand(CCwBookView::CmdAutoDetail);
    EXPECT_TRUE(doc.IsDetail()) << "a leaf account is shown in detail";
    EXPECT_EQ(doc.BookName(), QStringLiteral("总分类（明细）账"));
}

// F2 opens the voucher of a movement line in the voucher window; the opening line and the
// totals open nothing; a line of a year before the data file's first year is refused.
TEST_P(CwBookViewTest, F2OpensTheVoucherOfAMovementLine)
{
    MessageRecorder recorder;
    frame = std::make_unique<CQoMainFrm>();
    app->SetMainWindow(frame.get());
    frame->FunctionTree()->Build();
    ViewBookDoc doc(&db);
    auto view = openView(doc, {QStringLiteral("1001")});
    int voucherRow = -1;
    for (int r : doc.rowsOfKind(QStringLiteral("0")))
        if (doc.hidden(r, CCwBookDoc::HidNumber) == QStringLiteral("J0001"))
            voucherRow = r;
    ASSERT_GE(voucherRow, 0);
    EXPECT_EQ(view->VoucherKey(voucherRow), QStringLiteral("202304_J0001_"));

    const auto pressF2 = [&](int row) {
        view->SetCurrentCell(row, 0, 0, kText);
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &f2);
        return frame->MdiArea()->subWindowList().size();
    };
    const QList<int> opening = doc.rowsOfKind(QStringLiteral("1"));
    const QList<int> monthTotals = doc.rowsOfKind(QStringLiteral("2"));
    const QList<int> yearTotals = doc.rowsOfKind(QStringLiteral("3"));
    ASSERT_EQ(opening.size(), 1);
    ASSERT_FALSE(monthTotals.isEmpty());
    ASSERT_FALSE(yearTotals.isEmpty());
    for (int r : {opening.first(), monthTotals.first(), yearTotals.last()}) {
        view->SetCurrentCell(r, 0, 0, kText);
        EXPECT_EQ(view->CanEditCommand(CCwBookView::CmdVoucher), 0) << r;
        EXPECT_EQ(pressF2(r), 0) << "row " << r << " opened a window";
    }
    view->SetCurrentCell(voucherRow, 0, 0, kText);
    EXPECT_EQ(view->CanEditCommand(CCwBookView::CmdVoucher), 1);
    ASSERT_EQ(pressF2(voucherRow), 1) << recorder.messages.join(u'|').toStdString();
    auto* child = qobject_cast<CCwpzChild*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    auto* voucherView = child->findChild<CCwpzView*>();
    ASSERT_NE(voucherView, nullptr);
    const CCwBill& voucher = voucherView->VoucherDoc()->Header();
    EXPECT_EQ(voucher.GetStr(CCwBill::ColNumber), QStringLiteral("J0001"));
    EXPECT_EQ(voucher.GetStr(CCwBill::ColMonth), QStringLiteral("202304"));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();

    // With 2024 as the data file's first year the 2023 line belongs to an earlier year.
    QoDataFileHooks later;
    later.startYear = [] { return 2024; };
    later.currentYear = [] { return 2024; };
    const QoDataFileHooks before = SetQoDataFileHooks(later);
    view->SetCurrentCell(voucherRow, 0, 0, kText);
    EXPECT_EQ(view->CanEditCommand(CCwBookView::CmdVoucher), 0);
    EXPECT_EQ(pressF2(voucherRow), 1) << "no second voucher window";
    SetQoDataFileHooks(before);
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("以前年度凭证记录，不能查询！")});
}

// The red rules of a printed detail book: a line under the last line of each month and under
// every total, a second one under the last year total; carry rows get none.
TEST_P(CwBookViewTest, RedRulesFollowTheLinesOfTheBook)
{
    ViewBookDoc doc(&db);
    auto view = openView(doc, {QStringLiteral("1001")});
    QStringList kinds;
    for (int r = 0; r < doc.RowCount(); ++r)
        kinds << doc.hidden(r, CCwBookDoc::HidLineType) + u'/' + doc.hidden(r, CCwBookDoc::HidMonth);
    ASSERT_EQ(kinds, (QStringList{QStringLiteral("1/202301"), QStringLiteral("0/202301"), QStringLiteral("0/202301"),
                                  QStringLiteral("2/202301"), QStringLiteral("0/202302"), QStringLiteral("3/202302"),
                                  QStringLiteral("0/202303"), QStringLiteral("0/202303"), QStringLiteral("0/202303"),
                                  QStringLiteral("2/202303"), QStringLiteral("3/202303"), QStringLiteral("0/202304"),
                                  QStringLiteral("3/202304")}));
    using Rules = QList<QPair<int, int>>;
    EXPECT_EQ(view->RedRules(0, 100), (Rules{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 2}}));
    // A page of rows 6 to 9.
    EXPECT_EQ(view->RedRules(6, 4), (Rules{{8, 1}, {9, 1}}));

    // While printing 8 rows a page the carry rows stand at 7 and 8 and get no rule; the March
    // line before 过次页 gets one.
    doc.InsertCarryRows(8);
    ASSERT_EQ(doc.hidden(7, CCwBookDoc::HidLineType), QStringLiteral("9"));
    ASSERT_EQ(doc.hidden(8, CCwBookDoc::HidLineType), QStringLiteral("9"));
    EXPECT_EQ(view->RedRules(0, 100),
              (Rules{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 2}}));
    doc.RemoveCarryRows();
}

// Printing a batch of three: one print dialog, three jobs, the carry rows present only while a
// job runs, and afterwards the account that was current. A cancelled first dialog prints
// nothing at all and leaves no carry rows.
TEST_P(CwBookViewTest, PrintingABatchAndCancellingIt)
{
    QTemporaryDir dir;
    CFakePrinterDriver printer;
    PaperChecksScope paper;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("first.pdf")));
    ViewBookDoc doc(&db);
    auto view = openView(doc, {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("2001")});
    view->rowsPerPage = 8;
    view->folder = dir.path();
    const int rows = doc.RowCount();

    dialogs.cancel = true;
    view->RunCommand(QoCmd::Print);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_TRUE(view->printed.isEmpty()) << view->printed.join(u'|').toStdString();
    EXPECT_EQ(doc.CurrentIndex(), 0);
    EXPECT_EQ(doc.RowCount(), rows);
    EXPECT_TRUE(doc.rowsOfKind(QStringLiteral("9")).isEmpty());
    EXPECT_EQ(view->BodyRows(), rows);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("first.pdf"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("1002.pdf"))));

    dialogs.cancel = false;
    view->RunCommand(QoCmd::Print);
    EXPECT_EQ(dialogs.shown, 2) << "one dialog for the batch";
    EXPECT_EQ(view->printed, (QStringList{QStringLiteral("1001:2"), QStringLiteral("1001:2"),
                                          QStringLiteral("1002:0"), QStringLiteral("2001:0")}));
    EXPECT_EQ(PdfPageCount(dialogs.pdfPath), 2);
    EXPECT_EQ(PdfPageCount(dir.filePath(QStringLiteral("1002.pdf"))), 1);
    EXPECT_EQ(PdfPageCount(dir.filePath(QStringLiteral("2001.pdf"))), 1);
    EXPECT_EQ(doc.CurrentIndex(), 0);
    EXPECT_EQ(doc.account(), QStringLiteral("1001"));
    EXPECT_TRUE(doc.rowsOfKind(QStringLiteral("9")).isEmpty());
    const QString text = PdfText(dialogs.pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("过次页"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("承前页")));
}

// On screen no red rules; in the print preview of the same book they are there. The pictures
// of the window and of the printed page are kept beside the test program.
TEST_P(CwBookViewTest, RedRulesOnlyOnThePrintedPage)
{
    QTemporaryDir dir;
    CFakePrinterDriver printer;
    PaperChecksScope paper;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("unused.pdf")));
    ViewBookDoc doc(&db);
    auto view = openView(doc, {QStringLiteral("1001")});
    view->rowsPerPage = 8;
    view->show();
    QCoreApplication::processEvents();
    const QImage screen = view->grab().toImage();
    screen.save(picture(QStringLiteral("book-detail-%1.png").arg(engine())));
    EXPECT_EQ(redPixels(screen), 0);

    const QString preview = dir.filePath(QStringLiteral("preview.pdf"));
    int carryRows = -1;
    dialogs.previewPaint = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint) {
        carryRows = int(doc.rowsOfKind(QStringLiteral("9")).size());
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(preview);
        paint(&p);
    };
    view->RunCommand(QoCmd::PrintPreview);
    EXPECT_EQ(dialogs.previews, 1);
    EXPECT_EQ(carryRows, 2) << "the preview shows the carry rows";
    EXPECT_TRUE(doc.rowsOfKind(QStringLiteral("9")).isEmpty()) << "and they go with it";
    ASSERT_EQ(PdfPageCount(preview), 2);
    const QString png = picture(QStringLiteral("book-printed-%1").arg(engine()));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                                              QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                              preview, png});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(redPixels(page), 100);
}

namespace {

// The lines of a text file written as UTF-16LE with a byte-order mark; empty without the mark.
QStringList utf16Lines(const QString& path, QByteArray* raw = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (raw)
        *raw = bytes;
    if (!bytes.startsWith("\xFF\xFE"))
        return {};
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return text.split(QStringLiteral("\r\n"));
}

// The index of the column-head block over the summary column.
int summaryBlock(const CQoFormList& form)
{
    for (int i = 0; i < form.topWords.size(); ++i)
        if (QString(form.topWords[i].Words()).remove(u' ') == QStringLiteral("摘要"))
            return i;
    return -1;
}

// The words of the column-head blocks, in order.
QStringList blockWords(const CQoFormList& form)
{
    QStringList words;
    for (const CQoFormTopWord& block : form.topWords)
        words << block.Words();
    words.sort();
    return words;
}

} // namespace

// 另存为 of the open book writes the text, Excel, database and PDF files of what the book
// shows, each logged once. The files stay beside the test program for a person to look at.
TEST_P(CwBookViewTest, SaveAsWritesTheBookInEveryKind)
{
    MessageRecorder recorder;
    ViewBookDoc doc(&db);
    auto view = openView(doc, {QStringLiteral("1001")});
    ASSERT_TRUE(view->IsCmdAvailable(QoCmd::SaveAs));
    QString answer;
    const QoSaveFileChooser oldChooser =
        SetQoSaveFileChooser([&](QWidget*, const QString&, const QStringList&, int&, const QString&) { return answer; });
    const auto saveAs = [&](const char* suffix) {
        answer = pdfinspect::KeepPath(QStringLiteral("book-1001-%1.%2").arg(engine(), QLatin1String(suffix)));
        QFile::remove(answer);
        view->RunCommand(QoCmd::SaveAs);
        return answer;
    };
    const QString text = saveAs("txt");
    const QString workbook = saveAs("xlsx");
    const QString table = saveAs("db");
    const QString pdf = saveAs("pdf");
    SetQoSaveFileChooser(oldChooser);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    const QString title = view->GetExportTitle();
    QStringList logged = column(QStringLiteral("Select sNote From QoLog Where sNote Like '%导出%'"));
    logged.sort();
    QStringList expected;
    for (const QString& path : {text, workbook, table, pdf})
        expected << QStringLiteral("“%1”导出：“%2”").arg(title, path);
    expected.sort();
    EXPECT_EQ(logged, expected);

    // Text: one line a body row, no line end after the last.
    QByteArray raw;
    const QStringList lines = utf16Lines(text, &raw);
    ASSERT_EQ(lines.size(), doc.RowCount()) << raw.size();
    EXPECT_FALSE(raw.endsWith(QByteArray("\r\0\n\0", 4)));
    EXPECT_EQ(lines.value(0), QStringLiteral("2023\t01\t01\t\t    年初余额\t\t\t借\t1,000.00"));
    EXPECT_EQ(lines.value(2), QStringLiteral("2023\t01\t20\tJ0102\t付差旅费\t\t30.00\t借\t1,070.00"));
    EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("2023\t04\t30\t\t    本年累计\t225.00\t30.00\t借\t1,195.00"));

    // Workbook: the title over the columns, the account line, the column head, the body with
    // its amounts as numbers (an empty amount blank) and the footer.
    QList<QVariantList> cells;
    ASSERT_TRUE(ReadExcelCells(workbook, cells));
    ASSERT_GE(cells.size(), doc.RowCount() + 4);
    EXPECT_EQ(cells[0].value(0).toString(), title);
    EXPECT_EQ(cells[1].value(0).toString(), QStringLiteral("科目：1001(科目1001)"));
    EXPECT_EQ(cells[2].value(4).toString().remove(u' '), QStringLiteral("摘要"));
    QVariantList travel;
    for (const QVariantList& row : cells)
        if (row.value(3).toString() == QStringLiteral("J0102"))
            travel = row;
    ASSERT_FALSE(travel.isEmpty());
    EXPECT_EQ(travel.value(4).toString(), QStringLiteral("付差旅费"));
    EXPECT_TRUE(travel.value(5).isNull());
    EXPECT_DOUBLE_EQ(travel.value(6).toDouble(), 30);
    EXPECT_DOUBLE_EQ(travel.value(8).toDouble(), 1070);
    EXPECT_EQ(cells.last().value(0).toString(), QStringLiteral("会计主管："));
    EXPECT_TRUE(zipinspect::Member(workbook, "xl/worksheets/sheet1.xml").contains("<mergeCell ref=\"A1:"))
        << "the title spans the columns";

    // Database file: one table named after the file, a column per shown column, a row per body
    // row; amounts are numbers, an empty one 0.
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("book-export"));
        file.setDatabaseName(table);
        ASSERT_TRUE(file.open());
        const QString name = QStringLiteral("book-1001-%1").arg(engine());
        EXPECT_EQ(file.tables(), QStringList{name});
        QSqlQuery q(file);
        EXPECT_TRUE(q.exec(QStringLiteral("Select Count(*) From \"%1\"").arg(name)) && q.next());
        EXPECT_EQ(q.value(0).toInt(), doc.RowCount());
        ASSERT_TRUE(q.exec(QStringLiteral("Select 摘要, 借方金额, 贷方金额, 余额方向, 金额余额, typeof(贷方金额) "
                                          "From \"%1\" Where 凭证号码='J0102'")
                               .arg(name)));
        ASSERT_TRUE(q.next());
        QStringList values;
        for (int i = 0; i < 6; ++i)
            values << q.value(i).toString();
        EXPECT_EQ(values.join(u'|'), QStringLiteral("付差旅费|0|30|借|1070|real"));
        q.finish();
        file.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("book-export"));

    // PDF: the printed page.
    EXPECT_EQ(pdfinspect::Pages(pdf), 1);
    const QString printed = pdfinspect::Normalised(pdfinspect::Text(pdf)); // brackets as typed, full-width or not
    for (const QString& part : {QStringLiteral("总分类(明细)账"), QStringLiteral("科目1001"), QStringLiteral("付差旅费"),
                                    QStringLiteral("1,070.00"), QStringLiteral("本年累计"), QStringLiteral("1,195.00")})
        EXPECT_TRUE(printed.contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

// 文档属性 of the open book: a changed column caption is stored on OK and shows in the view;
// 默认值 removes the stored template and the book's own layout comes back.
TEST_P(CwBookViewTest, PropertiesSheetChangesACaptionAndDefaultsPutItBack)
{
    MessageRecorder recorder;
    ViewBookDoc doc(&db);
    auto owned = openView(doc, {QStringLiteral("1001")});
    TestBookView* view = owned.get();
    // In its frame, as the document template opens it.
    CQoDocFrame frame;
    frame.SetView(owned.release());
    frame.SetDocument(&doc);
    doc.AddView(view);
    const QStringList defaults = blockWords(doc.Template());
    const int summary = summaryBlock(doc.Template());
    ASSERT_GE(summary, 0) << defaults.join(u'|').toStdString();
    const QString summaryWords = doc.Template().topWords[summary].Words();

    std::function<int(CQoPublicSheet&)> answer;
    int sheets = 0;
    const QoDialogRunner oldRunner = SetQoDialogRunner([&](QDialog* dialog) {
        auto* sheet = qobject_cast<CQoPublicSheet*>(dialog);
        if (!sheet)
            return int(QDialog::Rejected);
        ++sheets;
        return answer(*sheet);
    });
    answer = [&](CQoPublicSheet& sheet) {
        CQoPubPage3ColPreModifyDlg editor(&sheet.Edited(), &doc, false, summaryBlock(sheet.Edited()));
        editor.m_words->setCurrentText(QStringLiteral("摘要说明"));
        if (!editor.CheckAndAccept())
            return int(QDialog::Rejected);
        sheet.OnOK();
        return sheet.result();
    };
    ASSERT_TRUE(doc.IsCommandEnabled(43030));
    EXPECT_TRUE(frame.RouteCommand(43030));
    EXPECT_EQ(sheets, 1);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    QStringList changed = defaults;
    changed.replace(changed.indexOf(summaryWords), QStringLiteral("摘要说明"));
    changed.sort();
    EXPECT_EQ(blockWords(doc.Template()), changed) << "the book loaded the stored caption";
    EXPECT_EQ(blockWords(view->TemplateCopy()), changed) << "the view shows the new caption";
    {
        ViewBookDoc again(&db);
        auto reopened = openView(again, {QStringLiteral("1001")});
        EXPECT_EQ(blockWords(reopened->TemplateCopy()), changed) << "and the book opens with it";
    }

    answer = [&](CQoPublicSheet& sheet) {
        recorder.answers.push_back(QoAnswerYes);
        sheet.OnDefaults();
        return sheet.result();
    };
    EXPECT_TRUE(frame.RouteCommand(43030));
    EXPECT_EQ(sheets, 2);
    EXPECT_EQ(blockWords(view->TemplateCopy()), defaults);
    {
        ViewBookDoc again(&db);
        auto reopened = openView(again, {QStringLiteral("1001")});
        EXPECT_EQ(blockWords(reopened->TemplateCopy()), defaults) << "the book's own layout";
    }
    SetQoDialogRunner(oldRunner);
}

// Ctrl+F finds a summary text in the book from the cursor on; F3 finds the next and comes
// round to the first again.
TEST_P(CwBookViewTest, CtrlFFindsASummaryAndF3TheNext)
{
    MessageRecorder recorder;
    ViewBookDoc doc(&db);
    auto view = openView(doc, {QStringLiteral("1001")});
    int summary = -1;
    for (int p = 0; p < doc.ShownCount(); ++p)
        if (QString(doc.Template().columns.value(doc.ColumnMap().value(p)).GetName()).remove(u' ') == QStringLiteral("摘要"))
            summary = p;
    ASSERT_GE(summary, 0);
    QList<int> travel;
    for (int r = 0; r < doc.RowCount(); ++r)
        if (doc.hidden(r, CCwBookDoc::HidSummary).contains(QStringLiteral("差旅费")))
            travel << r;
    ASSERT_EQ(travel.size(), 2);

    int finds = 0;
    const QoDialogRunner oldRunner = SetQoDialogRunner([&](QDialog* dialog) {
        auto* dlg = qobject_cast<CQoFindReplaceDlg*>(dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        ++finds;
        dlg->FindBox()->setCurrentText(QStringLiteral("差旅费"));
        dlg->WholeBox()->setChecked(false);
        dlg->OnOK();
        return dialog->result();
    });
    view->SetCurrentCell(0, 0, 0, kText);
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(view.get(), &event);
        return qMakePair(view->CursorRow(), view->CursorColumn());
    };
    EXPECT_EQ(press(Qt::Key_F, Qt::ControlModifier), qMakePair(travel[0], summary));
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(press(Qt::Key_F3, Qt::NoModifier), qMakePair(travel[1], summary));
    EXPECT_EQ(press(Qt::Key_F3, Qt::NoModifier), qMakePair(travel[0], summary));
    EXPECT_EQ(finds, 1) << "F3 asks nothing";
    SetQoDialogRunner(oldRunner);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
}

QOLT_ENGINE_SUITE(CwBookViewTest);
