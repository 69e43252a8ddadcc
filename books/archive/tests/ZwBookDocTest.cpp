#include "ArchiveFixture.h"

#include "books/analysis/tests/GeneratedYear.h"
#include "codetables/CQoArchive.h"
#include "controls/app/KelApp.h"
#include "controls/export/PdfWriter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"
#include "views/ViewDialogs.h"

#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A4 landscape with the archive's margins and fonts: the spacing decides the lines of a page.
TEST_P(ArchiveTest, SpacingGivesTheLinesOfAPage)
{
    const struct {
        double spacing;
        int ready, lines, indexRows;
    } cases[] = {
        {.4, 1, 24, 22}, {.5, 1, 22, 20}, {-.4, 1, 24, 22}, {6, 1, 4, 4}, {7, 0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        TestArchive doc(&db, 1);
        doc.spacing = c.spacing;
        doc.linesPerIndexPage = 0;
        EXPECT_EQ(doc.PreparePageSets(), c.ready);
        EXPECT_EQ(doc.linesPerPage, c.lines);
        EXPECT_EQ(doc.linesPerIndexPage, c.indexRows);
        EXPECT_DOUBLE_EQ(doc.spacing, qAbs(c.spacing));
    }
    // Without books nothing is numbered.
    TestArchive doc(&db, 1);
    ASSERT_EQ(doc.PreparePageSets(), 1);
    EXPECT_TRUE(doc.books.isEmpty());
    EXPECT_EQ(doc.ledgerPages, 0);
    EXPECT_EQ(doc.indexPages, 0);
    doc.variant = CZwBookDoc::PartEnable;
    doc.page();
    EXPECT_TRUE(doc.texts().contains(QStringLiteral("0页")));
    EXPECT_TRUE(doc.texts().contains(QStringLiteral("2023年01月01日")));
    EXPECT_TRUE(doc.texts().contains(QStringLiteral("总账、明细账")));
}

TEST_P(ArchiveTest, PageSetsNumberTheBooksOnward)
{
    postQuarter();
    TestArchive doc(&db, 1);
    ASSERT_EQ(doc.PreparePageSets(), 1);
    ASSERT_EQ(doc.books.size(), 2);
    EXPECT_EQ(doc.startPages, (QList<int>{0, 1}));
    EXPECT_EQ(doc.pageCounts, (QList<int>{1, 1}));
    EXPECT_EQ(doc.ledgerPages, 2);
    EXPECT_EQ(doc.indexPages, 1);

    // A page too small for a book's titles: the archive does not open and says why.
    CQoPrj a(QStringLiteral("1131"), QString(), QStringLiteral("应收"), 1, 0, QStringLiteral("CD"), QString());
    ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    CCwBill r = line(QString(), QStringLiteral("202301"), QStringLiteral("J0099"), QStringLiteral("1131"), 1, 5);
    r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
    r.GetStr(CCwBill::ColAux0 + 2) = QStringLiteral("201");
    r.GetStr(CCwBill::ColAux0 + 3) = QStringLiteral("301");
    insert(r);
    TestArchive small(&db, 1);
    small.spacing = 6;
    small.kinds = {0, 0, 1};
    EXPECT_EQ(small.PreparePageSets(), -1);
    const QoDialogRunner previous = SetQoDialogRunner([](QDialog*) { return int(QDialog::Accepted); });
    MessageRecorder rec;
    EXPECT_EQ(small.AskConditions(0), 0);
    SetQoDialogRunner(previous);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("每页行数太少，容纳不下账页标题！")});
    // A spacing that leaves fewer than four lines a page is refused with the same words.
    small.spacing = 7;
    rec.messages.clear();
    SetQoDialogRunner([](QDialog*) { return int(QDialog::Accepted); });
    EXPECT_EQ(small.AskConditions(0), 0);
    SetQoDialogRunner(previous);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("每页行数太少，容纳不下账页标题！")});
    // With room for the titles it opens.
    small.spacing = .4;
    EXPECT_EQ(small.PreparePageSets(), 1);
}

// The book's name on the enable sheet and the ledger pages' title follow the kinds chosen; the
// cashier's books are its own, with fixed operator columns.
TEST_P(ArchiveTest, NamesFollowTheKindsAndTheModule)
{
    const struct {
        int module;
        CwArchiveKinds kinds;
        const char* bookName;
        const char* titleVariable; // #book_name of the accounting books
    } cases[] = {
        {1, {1, 0, 0}, "总账", "总账"},
        {1, {0, 0, 1}, "辅助账", "辅助账"},
        {1, {1, 1, 1}, "总账、明细账、辅助账", "会计账页"},
        {2, {1, 1, 0}, "出纳账备查账（总账、明细账）", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bookName);
        TestArchive doc(&db, c.module);
        doc.kinds = c.kinds;
        EXPECT_EQ(doc.BuildBookName(), QString::fromUtf8(c.bookName));
        doc.AfterLoad();
        if (c.titleVariable) {
            EXPECT_EQ(doc.ExpandVariables(QStringLiteral("#book_name")), QString::fromUtf8(c.titleVariable));
        }
        QString title;
        doc.GetCardTitle(title, CZwBookDoc::PartLedger);
        EXPECT_EQ(title, c.module == 1 ? QStringLiteral("#co_name#book_name") : QStringLiteral("#co_name#prj_name账页"));
    }
    TestArchive cashier(&db, 2);
    cashier.operatorColumns[1] = cashier.operatorColumns[2] = 1;
    const QoDialogRunner previous = SetQoDialogRunner([](QDialog*) { return int(QDialog::Accepted); });
    EXPECT_EQ(cashier.AskConditions(0), 1);
    SetQoDialogRunner(previous);
    EXPECT_EQ(cashier.operatorColumns[0], 1);
    EXPECT_EQ(cashier.operatorColumns[1], 0);
    EXPECT_EQ(cashier.operatorColumns[2], 0);
}

// 45 books at 22 rows a page: books 1-22 on the left of the first page, 23-44 on its right,
// book 45 alone on the second.
TEST_P(ArchiveTest, IndexPageHoldsTwoColumnsOfBooks)
{
    TestArchive doc(&db, 1);
    for (int k = 1; k <= 45; ++k) {
        CQoPrj book(QStringLiteral("B%1").arg(k, 2, 10, QLatin1Char('0')), QString(), QStringLiteral("书%1").arg(k), 1, 0,
                    QString(), QString());
        doc.books << book;
        doc.startPages << 3 * (k - 1);
    }
    doc.linesPerIndexPage = 22;
    doc.variant = CZwBookDoc::PartIndex;
    const auto codeAt = [&](int x, int row) {
        for (const CVrlCell& c : doc.cells) {
            if (c.left == x && c.top == 10 + 10 * row)
                return c.text;
        }
        return QStringLiteral("<none>");
    };
    doc.page();
    EXPECT_EQ(codeAt(0, 0), QStringLiteral("B01"));
    EXPECT_EQ(codeAt(0, 21), QStringLiteral("B22"));
    EXPECT_EQ(codeAt(50, 0), QStringLiteral("B23"));
    EXPECT_EQ(codeAt(50, 21), QStringLiteral("B44"));
    EXPECT_EQ(codeAt(95, 21), QStringLiteral("130"));
    doc.currentPage = 1;
    doc.page();
    EXPECT_EQ(codeAt(0, 0), QStringLiteral("B45"));
    EXPECT_EQ(codeAt(45, 0), QStringLiteral("133"));
    EXPECT_EQ(codeAt(0, 1), QString());
    EXPECT_EQ(codeAt(50, 0), QString());
}

TEST_P(ArchiveTest, ColumnWidthsLeaveTheRestToTheSummary)
{
    const struct {
        int module, bits, attachments;
        int operators[3];
        int summary;
    } cases[] = {
        {1, 0, 1, {1, 1, 1}, 28},
        {1, 0, 0, {0, 0, 0}, 43},
        {1, CwLayoutQuantity, 1, {1, 1, 1}, 24},
        {1, CwLayoutQuantity | CwLayoutForeign, 1, {1, 1, 1}, 12},
        {2, CwLayoutQuantity | CwLayoutForeign, 0, {1, 0, 0}, 8},
        {2, 0, 0, {1, 0, 0}, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.module << ' ' << c.bits);
        TestArchive doc(&db, c.module);
        doc.attachmentsColumn = c.attachments;
        for (int k = 0; k < 3; ++k)
            doc.operatorColumns[k] = c.operators[k];
        int w[CZwBookDoc::kWidths];
        doc.GetColumnWidths(c.bits, w);
        EXPECT_EQ(w[CZwBookDoc::WSummary], c.summary);
    }
    // Quantity and foreign columns: four sub-columns of 5 and an amount of 7 a group, no
    // direction, attachments or operator columns; the heading fills the width exactly.
    TestArchive doc(&db, 1);
    doc.attachmentsColumn = 1;
    CCwPage heading;
    heading.nEntry = CwEntryHeading;
    heading.nBz = CwLayoutQuantity | CwLayoutForeign;
    doc.lines = {heading, heading};
    doc.linesPerPage = 4;
    doc.variant = CZwBookDoc::PartLedger;
    doc.page();
    QStringList second;
    int right = 0;
    for (const CVrlCell& c : doc.cells) {
        if (c.top == 10 && c.bottom == 20 && c.left >= 19)
            second << QStringLiteral("%1:%2").arg(c.text).arg(c.right - c.left);
        if (c.bottom == 20)
            right = qMax(right, c.right);
    }
    EXPECT_EQ(second.mid(0, 5), (QStringList{"数量:5", "单价:5", "外币:5", "汇率:5", "金额:7"}));
    EXPECT_EQ(second.size(), 15);
    EXPECT_EQ(right, 100);
    for (const char* absent : {"附\\件\\数", "操作", "余额"})
        EXPECT_EQ(doc.find(QString::fromUtf8(absent)), nullptr) << absent;
}

// A book's page: its title, headings and lines, blank rows to the end and the page number; a
// body that ends at a filler has the number right under its last line.
TEST_P(ArchiveTest, LedgerPageCells)
{
    postQuarter();
    TestArchive doc(&db, 1);
    ASSERT_EQ(doc.PreparePageSets(), 1);
    doc.SelectItem(QStringLiteral("2001"), doc.startPages.at(1), doc.pageCounts.at(1));
    ASSERT_EQ(doc.variant, CZwBookDoc::PartLedger);
    ASSERT_FALSE(doc.lines.isEmpty());
    doc.page();
    EXPECT_NE(doc.find(QStringLiteral("科目：2001 科目2001")), nullptr) << doc.texts().join(u'|').toStdString();
    EXPECT_NE(doc.find(QStringLiteral("2023年")), nullptr);
    const CVrlCell* footer = doc.find(QStringLiteral("第 2 页"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->top, 10 * doc.linesPerPage);
    // A credit balance shows as a magnitude with its direction.
    EXPECT_NE(doc.find(QStringLiteral("贷")), nullptr);
    EXPECT_NE(doc.find(QStringLiteral("600.00")), nullptr);

    CCwPage title, heading, book, filler;
    title.nEntry = CwEntryTitle;
    title.sKNO = QStringLiteral("1001");
    heading.nEntry = CwEntryHeading;
    book.nEntry = CwEntryBook;
    book.sMRY = QStringLiteral("收款");
    filler.nEntry = CwEntryFiller;
    doc.lines = {title, heading, heading, book, book, filler, filler, filler, filler, filler};
    doc.linesPerPage = 10;
    doc.pageOffset = 6;
    doc.currentPage = 0;
    doc.page();
    footer = doc.find(QStringLiteral("第 7 页"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->top, 50);
    EXPECT_EQ(footer->borderTop, 2);

    // A book ending on the last row of its page: the footer closes the table with one line.
    doc.lines = {title, heading, heading, book, book, book};
    doc.linesPerPage = 6;
    doc.page();
    footer = doc.find(QStringLiteral("第 7 页"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->top, 60);
    EXPECT_EQ(footer->borderTop, 1);
}

TEST_P(ArchiveTest, PagingWrapsBothWays)
{
    TestArchive doc(&db, 1);
    doc.itemPages = 3;
    EXPECT_TRUE(doc.IsCommandEnabled(CZwBookDoc::CmdNextPage));
    doc.OnPrevPage();
    EXPECT_EQ(doc.currentPage, 2);
    doc.OnNextPage();
    EXPECT_EQ(doc.currentPage, 0);
    doc.OnNextPage();
    doc.OnNextPage();
    EXPECT_EQ(doc.currentPage, 2);
    doc.itemPages = 1;
    EXPECT_FALSE(doc.IsCommandEnabled(CZwBookDoc::CmdPrevPage));
    EXPECT_FALSE(doc.IsCommandEnabled(CZwBookDoc::CmdNextPage));
    doc.itemPages = 0;
    doc.OnNextPage();
    doc.OnPrevPage();
    EXPECT_EQ(doc.currentPage, 2);
}

// The export writes the enable sheet, the index and every book's pages below the entry, the
// items numbered in turn; the PDF read back shows the page numbers and the books' titles.
TEST_P(ArchiveTest, ExportWritesEveryPageOfTheYear)
{
    postQuarter();
    TestArchive doc(&db, 1);
    CQoPdfDoc pdf;
    ASSERT_TRUE(pdf.IsOpen());
    doc.SetArchivePdf(&pdf);
    CQoArchive parent;
    parent.GetStr(CQoArchive::ColCode) = QStringLiteral("0007");
    parent.GetStr(CQoArchive::ColName) = QStringLiteral("会计账簿");
    QList<CQoArchive> entries;
    const int pages = doc.ExportAll(parent, entries, nullptr, 0);
    EXPECT_EQ(pages, 4);
    QStringList codes;
    for (const CQoArchive& e : std::as_const(entries))
        codes << e.Code() + u' ' + e.GetStr(CQoArchive::ColName) + u' ' + QString::number(e.PageCount());
    EXPECT_EQ(codes, (QStringList{"00071 账簿启用表 1", "00072 账簿目录 1", "00073 科目1001 1", "00074 科目2001 1"}));
    EXPECT_EQ(entries.at(3).Parent(), QStringLiteral("0007"));
    EXPECT_EQ(doc.spacing, .5);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.pdf"));
    ASSERT_TRUE(pdf.SaveTo(path));
    EXPECT_EQ(pdfinspect::Pages(path), 4);
    const QString book = pdfinspect::Text(path, 3, 3);
    EXPECT_TRUE(book.contains(QStringLiteral("第 1 页"))) << book.toStdString();
    // The text layer gives back the full-width colon drawn.
    EXPECT_TRUE(book.contains(QStringLiteral("科目：1001 科目1001"))) << book.toStdString();
    EXPECT_TRUE(pdfinspect::Text(path, 4, 4).contains(QStringLiteral("第 2 页")));
    EXPECT_TRUE(pdfinspect::Text(path, 2, 2).contains(QStringLiteral("账簿目录")));

    // Page settings that leave too few lines a page: the export fails and says why.
    TestArchive cramped(&db, 1);
    cramped.PrepareCard(CZwBookDoc::PartLedger);
    cramped.card.paperTop = 2500;
    ASSERT_TRUE(cramped.card.SavePrintSettings(&db, GetKelApp()->PrinterName(), cramped.titleCell));
    CQoPdfDoc other;
    cramped.SetArchivePdf(&other);
    QList<CQoArchive> none;
    db.SetErrorText(QString());
    EXPECT_EQ(cramped.ExportAll(parent, none, nullptr, 0), -1);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(db.GetLastError(), QStringLiteral("每页行数太少，容纳不下账页标题！"));
}

// On a generated year every leaf's detail page set ends on the balance its ledger rows give:
// the openings and the year's movements, on the side of the balance.
TEST_P(ArchiveTest, DetailPageSetsEndOnTheLedgerBalance)
{
    CGeneratedYear gen;
    gen.year = 2023;
    gen.firstLevel = 4;
    gen.children = 2;
    gen.items = 2;
    gen.lines = 120;
    ASSERT_TRUE(gen.Fill(db)) << db.GetLastError().toStdString();
    TestArchive doc(&db, 1);
    doc.kinds = {0, 1, 0};
    ASSERT_EQ(doc.PreparePageSets(), 1);
    ASSERT_EQ(doc.books.size(), gen.firstLevel);
    int leaves = 0;
    for (int k = 0; k < doc.books.size(); ++k) {
        doc.SelectItem(doc.books.at(k).GetCode(), doc.startPages.at(k), doc.pageCounts.at(k));
        EXPECT_EQ(ArchivePageCount(int(doc.lines.size()), doc.linesPerPage), doc.pageCounts.at(k));
        QMap<QString, CCwPage> last;
        QString account;
        for (const CCwPage& l : std::as_const(doc.lines)) {
            if (l.nEntry == CwEntryTitle && !l.sKNO.isEmpty())
                account = l.sKNO;
            if (l.nEntry == CwEntryBook)
                last[account] = l;
        }
        for (auto it = last.begin(); it != last.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            ++leaves;
            double expected = 0;
            ASSERT_GT(db.QueryDouble(QStringLiteral("Select Count(*),sum(F*MY) From CWBOOK1 Where KNO='%1'").arg(it.key()),
                                     expected),
                      0);
            CCwPage line = it.value();
            const QString direction = line.GetDirection(0);
            EXPECT_NEAR((direction == QStringLiteral("贷") ? -1 : 1) * line.At(14), expected, .005);
        }
    }
    EXPECT_EQ(leaves, gen.Leaves());
}

// A new archive proposes the year whose books are closed: the closed year itself while its
// months are being closed, the year before once its December is closed (month 00 of the next).
TEST_P(ArchiveTest, DefaultYearIsTheYearOfTheClosedBooks)
{
    const struct {
        const char* closed;
        const char* year;
    } cases[] = {{"202311", "2023"}, {"202312", "2023"}, {"202400", "2023"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closed);
        services->closed = QString::fromLatin1(c.closed);
        CZwBookDoc doc;
        doc.SetDb(&db);
        doc.SetModuleNumber(1);
        doc.SetDocKey(CZwBookDoc::kTemplateKey);
        doc.InitDefaults();
        EXPECT_EQ(doc.year, QString::fromLatin1(c.year));
    }
}

QOLT_ENGINE_SUITE(ArchiveTest);
