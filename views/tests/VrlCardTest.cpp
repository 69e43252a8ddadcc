/*
 * Draws card cells into in-memory images and judges them by their dark pixels, then checks text
 * wrapping, the scaling of a layout, and print settings kept in a database table. The drawing
 * tests go through drawOne or build the same painter, device and card by hand, and read rows back
 * with darkColumns. The layout test first scales a card to its cells and then lays them out, with
 * or without a device. The settings tests save with one card object and read back into fresh ones,
 * so what they compare has passed through the database.
 */
#include "foundation/database/tests/DbTestFixture.h"

#include "foundation/database/SysPrtCs.h"
#include "foundation/util/tests/PrintQString.h"
#include "views/VrlCard.h"
#include "foundation/database/QoTransaction.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// The dark pixel columns of an image row.
QList<int> darkColumns(const QImage& image, int y)
{
    // Columns are gathered in rising order, which the run count in the double border test relies
    // on. A grey of 128 or more counts as blank, so faint edge pixels are left out.
    QList<int> xs;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128)
            xs << x;
    return xs;
}

int darkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += int(darkColumns(image, y).size());
    return n;
}

// Draws one cell alone on white paper, so a dark pixel in the result can only come from that cell.
QImage drawOne(const CVrlCell& cell, bool printing, bool overlay, int penWidth)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBackground(Qt::white);
    QoCardDevice device{&painter, printing, penWidth};
    CVrlCard card;
    DrawCell(cell, device, card.bodyFont, Qt::black, overlay, Qt::SolidLine);
    return image;
}

TEST(CardCell, ADoubleLeftBorderDrawsTwoLinesThePenWidthApart)
{
    CVrlCell cell;
    cell.Set(QString(), QRect(20, 10, 100, 60), 2, 0, 1, 0, 0, 6);
    const QImage image = drawOne(cell, true, false, 3);
    // Half way down: the two lines on the left (3 pixels wide each, 3 apart) and one on the right.
    const QList<int> xs = darkColumns(image, 40);
    ASSERT_FALSE(xs.isEmpty());
    QList<int> starts;
    // A run starts where a column does not follow directly on the one before; testing i == 0 first
    // keeps xs[i - 1] inside the list.
    for (int i = 0; i < xs.size(); ++i)
        if (i == 0 || xs[i] != xs[i - 1] + 1)
            starts << xs[i];
    // The two left lines touch at this pen width; the run is two pens wide.
    EXPECT_EQ(starts.size(), 2) << xs.size();
    // With only two runs and column 60 blank between them, 19 and 24 must lie in the same run.
    // That makes at least six columns, more than a single pen of 3 could cover.
    EXPECT_TRUE(xs.contains(19) && xs.contains(24));
    EXPECT_TRUE(xs.contains(120));
    EXPECT_FALSE(xs.contains(60));
}

// A text cell without a top line under a cell with a bottom line (the page number under the
// last line of a book) leaves that line standing, on screen and in print.
TEST(CardCell, ATextCellKeepsTheBottomLineOfTheCellAbove)
{
    for (const auto& [printing, penWidth] : {std::pair{false, 1}, std::pair{true, 3}}) {
        SCOPED_TRACE(penWidth);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setBackground(Qt::white);
        QoCardDevice device{&painter, printing, penWidth};
        CVrlCard card;
        CVrlCell line;
        line.Set(QStringLiteral("结转下年"), QRect(20, 10, 100, 30), 1, 1, 1, 1, 0, 0);
        CVrlCell footer;
        // The footer's area starts at y 40, exactly where the cell above ends (10 + 30), and is
        // wider than it on both sides. It has to be drawn second, or clearing its area could not
        // harm the line.
        footer.Set(QStringLiteral("第 8 页"), QRect(0, 40, 200, 30), 0, 0, 0, 0, 0, 6);
        DrawCell(line, device, card.bodyFont, Qt::black, false, Qt::SolidLine);
        DrawCell(footer, device, card.bodyFont, Qt::black, false, Qt::SolidLine);
        painter.end();
        const QList<int> xs = darkColumns(image, 40);
        EXPECT_TRUE(xs.contains(30) && xs.contains(110)) << xs.size();
    }
}

TEST(CardCell, OverlayPrintingDrawsOnlyTheTextsMarkedForIt)
{
    CVrlCell cell;
    cell.Set(QStringLiteral("甲乙丙"), QRect(20, 10, 150, 60), 1, 1, 1, 1, 0, 6);
    // An ordinary print of the same cell must leave pixels, otherwise the zero expected from the
    // overlay would prove nothing.
    EXPECT_GT(darkPixels(drawOne(cell, true, false, 1)), 0);
    EXPECT_EQ(darkPixels(drawOne(cell, true, true, 1)), 0);
    // The borders stay at 1 while the text is marked, so the next checks tell the text and the
    // ruling apart.
    cell.printFlags = 2;
    const QImage overlay = drawOne(cell, true, true, 1);
    EXPECT_GT(darkPixels(overlay), 0);
    // No ruling: the left border column stays white.
    EXPECT_FALSE(darkColumns(overlay, 40).contains(20));
    // Printed but not shown: no text on screen.
    CVrlCell hidden;
    // Without borders the pixel counts below measure text alone.
    hidden.Set(QStringLiteral("甲乙丙"), QRect(20, 10, 150, 60), 0, 0, 0, 0, 1, 6);
    EXPECT_EQ(darkPixels(drawOne(hidden, false, false, 1)), 0);
    EXPECT_GT(darkPixels(drawOne(hidden, true, false, 1)), 0);
}

TEST(CardCell, WrappingANarrowCellEndsWithOneCharacterALine)
{
    const QFontMetrics metrics(CardFont(CVrlCard().bodyFont, 1.0));
    // The width is taken from the same metrics that do the wrapping, so the case holds whatever
    // font the machine supplies. Four lines of one blank are expected before the letters.
    const QStringList lines = CardTextLines(QStringLiteral("ab"), false, metrics.horizontalAdvance(u'T'), metrics);
    EXPECT_EQ(lines, (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                  QStringLiteral("a"), QStringLiteral("b")}));
    // A backslash and a carriage return both end a line, and neither stays in the text.
    EXPECT_EQ(CardTextLines(QStringLiteral("上\\下\r末"), true, 10, metrics),
              (QStringList{QStringLiteral("上"), QStringLiteral("下"), QStringLiteral("末")}));
}

TEST(CardLayout, CellsFillTheDesignAreaBelowTheTitle)
{
    QList<CVrlCell> cells;
    CVrlCell c;
    c.AppendTo(cells, QStringLiteral("a"), 0, 6, 0, 2, 2, 1, QRect(0, 0, 50, 1), 1, 1, 0, 0);
    c.AppendTo(cells, QStringLiteral("b"), 0, 6, 0, 2, 2, 1, QRect(50, 0, 50, 2), 1, 1, 1, 1);
    CVrlCell title;
    title.SetAsTitle(2, QStringLiteral("标题"));
    CVrlCard card;
    card.ScaleToDesignArea(title, cells);
    EXPECT_EQ(card.bounds.width(), 100);
    // 100 units across at 7.8 make 780 pixels; 2 title rows and 2 cell rows at 145 make 580.
    EXPECT_DOUBLE_EQ(card.screenScaleX, 7.8);
    EXPECT_DOUBLE_EQ(card.screenScaleY, 145.0);
    // A null device only computes. The last argument picks the cell whose rectangle is returned,
    // here index 1: left 10 + 50 * 7.8 = 400, top 10 + 2 * 145 = 300.
    const QRect second = card.LayoutCells(nullptr, title, cells, false, Qt::SolidLine, 1);
    EXPECT_EQ(second, QRect(QPoint(10 + 390, 10 + 290), QPoint(10 + 780, 10 + 290 + 290)));
    // The fixture card on screen and on a printed page of 300 dots per inch.
    QList<CVrlCell> bill;
    CVrlCell b;
    // The last four numbers are the left, top, right and bottom borders. Outer edges are double,
    // and an inner edge is given once, by the cell to its right or below it.
    b.AppendTo(bill, QStringLiteral("收款单位"), 0, 6, 0, 2, 2, 1, QRect(0, 0, 20, 1), 2, 2, 0, 0);
    b.AppendTo(bill, QStringLiteral("澜启星示范单位"), 0, 0, 0, 2, 2, 1, QRect(20, 0, 80, 1), 1, 2, 2, 0);
    b.AppendTo(bill, QStringLiteral("金额"), 0, 6, 0, 2, 2, 1, QRect(0, 1, 20, 1), 2, 1, 0, 2);
    b.AppendTo(bill, QStringLiteral("1,234.00"), 2, 2, 0, 2, 2, 1, QRect(20, 1, 80, 1), 1, 1, 2, 2);
    CVrlCell billTitle;
    billTitle.SetAsTitle(1, QStringLiteral("拨款单"));
    CVrlCard fixture;
    // The design size matches the image below and must be set before the scales are worked out
    // from it.
    fixture.designWidth = 600;
    fixture.designHeight = 200;
    fixture.ScaleToDesignArea(billTitle, bill);
    QImage screen(600, 200, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&screen);
        painter.setBackground(Qt::white);
        QoCardDevice device{&painter, false, 1};
        fixture.LayoutCells(&device, billTitle, bill, false, Qt::SolidLine);
    }
    EXPECT_TRUE(screen.save(QStringLiteral("card_screen.png")));
    // The image size and pen width below are computed from the resolutions, so this call comes
    // first. It is repeated once the paper length has changed.
    fixture.SetPrinterScales(billTitle, 300, 300, 0, 0);
    QImage paper(int(2100 * fixture.resolutionX), int(800 * fixture.resolutionY), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        painter.setBackground(Qt::white);
        QoCardDevice device{&painter, true, qMax(1, int(fixture.resolutionX * 2.5))};
        fixture.paperLength = 800;
        fixture.SetPrinterScales(billTitle, 300, 300, 0, 0);
        fixture.LayoutCells(&device, billTitle, bill, false, Qt::SolidLine);
    }
    EXPECT_TRUE(paper.save(QStringLiteral("card_print.png")));

    // Without cells only the title, of no width, is laid out.
    CVrlCard empty;
    empty.ScaleToDesignArea(title, {});
    EXPECT_EQ(empty.screenScaleX, 0);
}

// The print settings of a card kind, kept per printer.
class CardSettingsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // On PostgreSQL the table already comes with the database copied from the template.
        if (!isPg()) {
            ASSERT_TRUE(db.CreateTable(CSysPrtCs().BuildTableDef(0))) << db.GetLastError().toStdString();
        }
    }
    QString serverDatabase() override
    {
        return PgTestServer::shared().createDatabaseFrom(QStringLiteral("qolt_template_sysprtcs"), [](const QString& name) {
            CQodbs maker(QoDbServer);
            bool ok = maker.Open(name, PgTestInfo()) && maker.CreateTable(CSysPrtCs().BuildTableDef(0));
            // PostgreSQL refuses to copy a template database while a session is connected to it,
            // so the connection is closed whether or not the table was made.
            maker.Close();
            return ok;
        });
    }
};

TEST_P(CardSettingsTest, ALandscapeCardAndItsTitleReadBackForTheirPrinterOnly)
{
    CVrlCard card;
    card.kind = 501;
    card.orientation = 1;
    card.paperWidth = 2500;
    card.paperTop = 150;
    card.titleColour = 255;
    card.titleFont.faceName = QStringLiteral("楷体");
    card.bodyFont.height = 20;
    card.bodyFont.italic = 1;
    CVrlCell title;
    title.SetAsTitle(30, QStringLiteral("拨款单 #dh"));
    ASSERT_TRUE(card.SavePrintSettings(&db, QStringLiteral("打印机A"), title)) << db.GetLastError().toStdString();

    CVrlCard back;
    CVrlCell backTitle;
    back.Prepare(&db, QStringLiteral("打印机A"), 501, 30, QStringLiteral("默认标题"), backTitle);
    EXPECT_EQ(backTitle.text, QStringLiteral("拨款单 #dh"));
    EXPECT_EQ(back.orientation, 1);
    // Held landscape: width and length swapped.
    EXPECT_EQ(back.paperWidth, 2970);
    EXPECT_EQ(back.paperLength, 2500);
    EXPECT_EQ(back.paperTop, 150);
    EXPECT_EQ(back.titleColour, 255);
    EXPECT_EQ(back.titleFont, card.titleFont);
    EXPECT_EQ(back.bodyFont, card.bodyFont);

    CVrlCard other;
    CVrlCell otherTitle;
    // This name begins with the first printer's name, so a match on the beginning alone would
    // wrongly find its settings.
    other.Prepare(&db, QStringLiteral("打印机AB"), 501, 30, QStringLiteral("默认标题"), otherTitle);
    EXPECT_EQ(otherTitle.text, QStringLiteral("默认标题"));
    EXPECT_EQ(other.orientation, 0);
    EXPECT_EQ(other.paperWidth, 2100);
    // Only what differs from a new card is stored, besides the title.
    EXPECT_EQ(count(QStringLiteral("SysPrtCs"), QStringLiteral("Where Cs=9003")), 8);
}

// A save that fails half-way keeps what was stored before; a reset forgets the settings of its
// printer only.
TEST_P(CardSettingsTest, AFailedSaveKeepsTheStoredSettingsAndAResetOnlyItsPrinters)
{
    CVrlCard card;
    card.kind = 501;
    card.paperTop = 150;
    card.titleColour = 255;
    CVrlCell title;
    title.SetAsTitle(30, QStringLiteral("拨款单"));
    for (const QString& printer : {QStringLiteral("打印机A"), QStringLiteral("打印机B")})
        ASSERT_TRUE(card.SavePrintSettings(&db, printer, title)) << db.GetLastError().toStdString();
    const int stored = count(QStringLiteral("SysPrtCs"), QStringLiteral("Where Cs=9003"));

    CVrlCard changed = card;
    changed.paperTop = 300;
    int inserts = 0;
    // Fails the second Insert only, after one row has been written. The counter is a local held by
    // reference, so the hook must be taken out before the test returns; use no ASSERT until then.
    const CQodbs::StatementFault old = CQodbs::SetStatementFault([&inserts](const QString& sql) {
        return sql.trimmed().startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive) && ++inserts == 2;
    });
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(changed.SavePrintSettings(&db, QStringLiteral("打印机A"), title));
    }
    CQodbs::SetStatementFault(old);
    // The failed save must have closed its own transaction, and the row count and old values below
    // show that its deletions and first insert were undone.
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(count(QStringLiteral("SysPrtCs"), QStringLiteral("Where Cs=9003")), stored);
    CVrlCard back;
    CVrlCell backTitle;
    back.Prepare(&db, QStringLiteral("打印机A"), 501, 30, QStringLiteral("默认标题"), backTitle);
    EXPECT_EQ(back.paperTop, 150);
    EXPECT_EQ(backTitle.text, QStringLiteral("拨款单"));

    ASSERT_TRUE(card.ResetPrintSettings(&db, QStringLiteral("打印机A"))) << db.GetLastError().toStdString();
    CVrlCard reset;
    CVrlCell resetTitle;
    reset.Prepare(&db, QStringLiteral("打印机A"), 501, 30, QStringLiteral("默认标题"), resetTitle);
    EXPECT_EQ(reset.paperTop, 200);
    EXPECT_EQ(resetTitle.text, QStringLiteral("默认标题"));
    // Both printers were given identical settings, so the rows left for the other one are exactly
    // half.
    EXPECT_EQ(count(QStringLiteral("SysPrtCs"), QStringLiteral("Where Cs=9003")), stored / 2);
}

QOLT_ENGINE_SUITE(CardSettingsTest);

} // namespace
