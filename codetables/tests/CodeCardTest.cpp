#include "UnitFixture.h"

#include "codetables/CQoCodeCard.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SysCsTab.h"

#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

// ---------------------------------------------------------------------------------------------
// Texts and arithmetic, without a data file

TEST(CodeCardTexts, FontsRowsAndLayoutReadBackAsStored)
{
    QoLogFont font;
    font.height = -12;
    font.weight = 700;
    font.italic = 1;
    font.charSet = 134;
    font.pitchAndFamily = 32;
    font.faceName = QStringLiteral("楷体");
    const QString text = LogFontToText(font);
    EXPECT_EQ(text.split(u'\t').size(), 14);
    QoLogFont back;
    LogFontFromText(text, back);
    font.height = 12; // stored as its absolute value
    EXPECT_EQ(back, font);

    // Missing and non-numeric fields read as 0 or "", a long face is cut to 31 characters.
    QoLogFont partial;
    LogFontFromText(QStringLiteral("9\tx\t\t\t400"), partial);
    EXPECT_EQ(partial.height, 9);
    EXPECT_EQ(partial.width, 0);
    EXPECT_EQ(partial.weight, 400);
    EXPECT_EQ(partial.charSet, 0);
    EXPECT_TRUE(partial.faceName.isEmpty());
    LogFontFromText(QStringLiteral("1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t") + QString(40, u'字'), partial);
    EXPECT_EQ(partial.faceName.size(), 31);

    // Tabs and line breaks in a line's texts become blanks, so the stored line reads back
    // whole instead of spilling into the flags.
    const CQoCodeRow row{QStringLiteral("名\t称"), QStringLiteral("[名称]\r\n备注"), 1, 0};
    CQoCodeRow read;
    read.FromText(row.ToText());
    EXPECT_EQ(read, (CQoCodeRow{QStringLiteral("名 称"), QStringLiteral("[名称]  备注"), 1, 0}));

    CQoCodeCard card;
    card.pageWidth = 2100;
    card.pageHeight = 2970;
    card.landscape = 1;
    card.cardWidth = 700;
    card.cardHeight = 300;
    card.captionFace = QStringLiteral("仿宋");
    card.codeScale = 3;
    card.codeHeight = 40;
    card.codeShare = 45;
    card.marginLeft = 10;
    card.marginTop = 20;
    card.marginRight = 30;
    card.marginBottom = 40;
    EXPECT_EQ(card.ToText().split(u'\t').size(), 13);
    CQoCodeCard other;
    other.FromText(card.ToText());
    EXPECT_EQ(other.ToText(), card.ToText());
    EXPECT_EQ(other.captionFace, QStringLiteral("仿宋"));
    EXPECT_EQ(other.marginBottom, 40);
}

TEST(CodeCardTexts, DefaultsOfANewSetting)
{
    const CQoCodeCard card;
    EXPECT_EQ(card.kind, 0);
    EXPECT_EQ(card.codeHeight, 50);
    EXPECT_EQ(card.codeScale, 1);
    EXPECT_EQ(card.codeShare, 33);
    EXPECT_EQ(card.marginLeft, 50);
    EXPECT_EQ(card.marginBottom, 50);
    EXPECT_EQ(card.titleFont.height, 14);
    EXPECT_EQ(card.titleFont.weight, 400);
    EXPECT_EQ(card.titleFont.charSet, 134);
    EXPECT_EQ(card.titleFont.pitchAndFamily, 32);
    EXPECT_EQ(card.bodyFont.faceName, QStringLiteral("宋体"));
    // A barcode card built for a table has lower bars; a QR card keeps 50.
    EXPECT_EQ(CQoCodeCard(0, nullptr, 0, QString(), nullptr).codeHeight, 20);
    EXPECT_EQ(CQoCodeCard(1, nullptr, 0, QString(), nullptr).codeHeight, 50);
    EXPECT_EQ(GetCodeKindName(0), QStringLiteral("条形码"));
    EXPECT_EQ(GetCodeKindName(1), QStringLiteral("二维码"));
}

TEST(CodeCardPages, CardsAcrossAndDownFollowThePage)
{
    struct Case {
        int pageW, pageH, landscape, margin, cardW, cardH, across, down;
    } cases[] = {
        {800, 400, 0, 50, 700, 300, 1, 1},     // the default label: one card
        {2100, 2970, 0, 50, 700, 300, 2, 9},   // A4 portrait
        {2100, 2970, 1, 50, 700, 300, 4, 6},   // landscape swaps width and height
        {600, 300, 0, 50, 700, 300, 1, 1},     // narrower than one card: still one
        {2100, 2970, 0, 0, 700, 0, 3, 1},      // a zero height never divides
    };
    for (const Case& c : cases) {
        CQoCodeCard card;
        card.pageWidth = c.pageW;
        card.pageHeight = c.pageH;
        card.landscape = c.landscape;
        card.marginLeft = card.marginTop = card.marginRight = card.marginBottom = c.margin;
        card.cardWidth = c.cardW;
        card.cardHeight = c.cardH;
        EXPECT_EQ(card.GetColumnsPerPage(), c.across) << c.pageW << "x" << c.pageH << " " << c.landscape;
        EXPECT_EQ(card.GetRowsPerPage(), c.down) << c.pageW << "x" << c.pageH << " " << c.landscape;
    }
    // Seven cards at three a sheet: three sheets.
    CQoCodeCard three;
    three.pageWidth = 2200;
    three.pageHeight = 400;
    three.marginLeft = three.marginTop = three.marginRight = three.marginBottom = 50;
    three.cardWidth = 700;
    three.cardHeight = 300;
    ASSERT_EQ(three.GetCardsPerPage(), 3);
    EXPECT_EQ(three.GetPageCount(7), 3);
    EXPECT_EQ(three.GetPageCount(0), 0);

    EXPECT_TRUE(three.CheckCardSize().isEmpty());
    three.cardWidth = 0;
    EXPECT_EQ(three.CheckCardSize(), QStringLiteral("“卡片大小”的宽和高都应大于0"));
}

TEST(CodeCardLayout, LineSpacingFitsTheTextToItsArea)
{
    // Title 10 points and two body lines of 8 at 72 dpi: 26 pixels of text.
    CQoCodeCard card;
    card.titleFont.height = 10;
    card.bodyFont.height = 8;
    card.rows = {{"标题", "#co_name", 0, 1}, {"代码", "[代码]", 1, 1}, {"名称", "[名称]", 1, 1}, {"金额", "", 1, 0}};
    ASSERT_EQ(card.GetTextHeight(), 26);
    struct Case {
        int area;
        double factor;
        QList<int> tops;
        int bottom;
    } cases[] = {
        {20, 1.0, {0, 10, 18}, 26},    // more text than room: spacing 1 from the top, running past
        {30, 30.0 / 26, {0, 11, 20}, 29}, // between: spread so the lines fill the area
        {60, 1.5, {10, 25, 37}, 49},   // room to spare: spacing 1.5, centred
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(CQoCodeCard::LineSpacing(26, c.area), c.factor) << c.area;
        QList<int> rows;
        const QList<QRect> lines = card.LayoutCardText(QRect(0, 0, 100, c.area), 72, 1.0, &rows);
        ASSERT_EQ(lines.size(), 3) << c.area;
        EXPECT_EQ(rows, (QList<int>{0, 1, 2}));
        QList<int> tops;
        for (const QRect& r : lines)
            tops << r.top();
        EXPECT_EQ(tops, c.tops) << c.area;
        EXPECT_EQ(lines.last().bottom() + 1, c.bottom) << c.area;
    }
    // A title without value takes no room.
    card.rows[0].value.clear();
    EXPECT_EQ(card.GetTextHeight(), 16);
    EXPECT_EQ(card.LayoutCardText(QRect(0, 0, 100, 16), 72, 1.0).size(), 2);
}

TEST(CodeCardLayout, TheCodeTakesItsShareOfTheCard)
{
    CQoCodeCard card;
    card.rows = {{"标题", "X", 0, 1}};
    QRect text;
    QRect code;
    card.GetCardAreas(300, 300, 254, text, code);
    EXPECT_EQ(text, QRect(0, 0, 300, 201)); // barcode: the bottom third
    EXPECT_EQ(code, QRect(0, 201, 300, 99));
    card.kind = 1;
    card.GetCardAreas(300, 300, 254, text, code);
    EXPECT_EQ(code, QRect(0, 0, 99, 300)); // QR: the left third, the text 5 mm further right
    EXPECT_EQ(text.left(), 99 + 50);
    EXPECT_EQ(text.right(), 299);
    card.rows[0].onCard = 0;
    card.GetCardAreas(300, 300, 254, text, code);
    EXPECT_EQ(code, QRect(0, 0, 300, 300)); // no text: the whole card
    EXPECT_TRUE(text.isEmpty());
}

TEST(CodeCardImage, CodesRenderAsBmpPictures)
{
    for (const bool qr : {false, true}) {
        CBlob bmp;
        const QString text = qr ? QStringLiteral("代码\t0101\n名称\t现金") : QStringLiteral("0101");
        ASSERT_TRUE(RenderCodeImage(text, 20, QStringLiteral("bmp"), qr, bmp, 2)) << qr;
        EXPECT_TRUE(bmp.Bytes().startsWith("BM"));
        EXPECT_EQ(bmp.GetData()[bmp.GetSize()], '\0');
        QImage image;
        ASSERT_TRUE(image.loadFromData(bmp.Bytes(), "BMP")) << qr;
        EXPECT_GT(image.width(), 0);
        EXPECT_GT(image.height(), 0);
        // Black modules and white gaps across the middle row, rows not mirrored: a symbol
        // starts with a black bar or a finder pattern at its top left.
        QSet<QRgb> colours;
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, image.height() / 2) & 0xffffff);
        EXPECT_EQ(colours, (QSet<QRgb>{0x000000, 0xffffff})) << qr;
        EXPECT_EQ(image.pixel(0, 0) & 0xffffff, 0u) << qr;
    }
    CBlob png;
    ASSERT_TRUE(RenderCodeImage(QStringLiteral("A1"), 20, QStringLiteral("png"), false, png, 1));
    EXPECT_TRUE(png.Bytes().startsWith("\x89PNG"));
    // Nothing to encode, or characters Code 128 has not: no picture.
    for (const QString& text : {QString(), QStringLiteral("现金")}) {
        CBlob none;
        EXPECT_FALSE(RenderCodeImage(text, 20, QStringLiteral("bmp"), false, none, 1));
        EXPECT_TRUE(none.IsEmpty());
    }
}

TEST(CodeCardImage, TooWideTextIsCondensedNotCut)
{
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterY(3780); // 96 dpi
    QoLogFont font;
    font.height = 12;
    font.faceName = QStringLiteral("宋体");
    {
        QPainter painter(&image);
        DrawFittedText(&painter, Qt::AlignLeft | Qt::AlignVCenter, font, false, QString(30, u'国'),
                       QRect(10, 0, 100, 40), 1.0);
    }
    auto darkIn = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(darkIn(90, 110)) << "the end of the text reaches the right edge";
    EXPECT_FALSE(darkIn(111, 400)) << "nothing runs past it";
}

TEST(CodeCardImage, ACardDrawsItsTextAboveAndItsBarsBelow)
{
    CQoset row = TestCode(QString(), QStringLiteral("0101"), QString(), QStringLiteral("现金"));
    CQoCodeCard card(0, &row, 0, QString(), nullptr);
    card.titleFont.height = 10;
    card.bodyFont.height = 8;
    card.rows = {{"标题", "卡片", 0, 1}, {"名称", "[NA]", 1, 1}};
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        card.Draw(1.0, &painter, 300, 150);
    }
    // Dark pixels in a band of rows, and whether a column of the band is dark from top to bottom.
    auto darkRows = [&](int from, int to) {
        int rows = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 100) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    const int split = (100 - 33) * 150 / 100;
    EXPECT_GT(darkRows(0, split), 0) << "the text above";
    EXPECT_GT(darkRows(split, 150), (150 - split) / 2) << "the bars fill the bottom third";
    row.SetCode(QStringLiteral("不能编码"));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        card.Draw(1.0, &painter, 300, 150);
    }
    EXPECT_EQ(darkRows(split + 5, 150), 0) << "a code that cannot be encoded leaves the area empty";
}

// ---------------------------------------------------------------------------------------------
// Settings, contents and records on both engines

namespace {
// The data file as a unit named 某县财政局.
class CardListServices : public CTestListServices {
public:
    CQords* GetDataFileRecord() override { return &dataFile; }
    CQoset dataFile = TestFlat(QString(), QStringLiteral("某县财政局"));
};
} // namespace

class CodeCardTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(create(CSysCsTab())) << db.GetLastError().toStdString();
        cardServices.tables = services.tables;
        SetQoListServices(&cardServices);
    }
    CQoCodeCard card(int kind, CQoset* record, const QString& unit = QString())
    {
        return CQoCodeCard(kind, record, 0, unit, &db);
    }
    int storedRows(int cs)
    {
        return db.CountRecords(QStringLiteral("SysCsTab"), QString(), QStringLiteral("Where Cs=%1").arg(cs));
    }
    CardListServices cardServices;
    CQoset table = TestCode();
};
QOLT_ENGINE_SUITE(CodeCardTest);

TEST_P(CodeCardTest, WithoutStoredSettingsTheTableGivesItsDefaultCard)
{
    for (const int kind : {0, 1}) {
        CQoCodeCard c = card(kind, &table);
        ASSERT_EQ(c.Load(&db), 0) << db.GetLastError().toStdString();
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(c.tableName, QStringLiteral("TestCode"));
        EXPECT_EQ(c.GetSettingsKey(), QStringLiteral("TestCode"));
        EXPECT_EQ(c.pageWidth, 800);
        EXPECT_EQ(c.pageHeight, 400);
        EXPECT_EQ(c.cardWidth, 700);
        EXPECT_EQ(c.cardHeight, 300);
        EXPECT_EQ(c.GetCardsPerPage(), 1);
        EXPECT_EQ(c.titleFont.height, 10);
        EXPECT_EQ(c.titleFont.faceName, QStringLiteral("黑体"));
        EXPECT_EQ(c.bodyFont.height, 8);
        EXPECT_EQ(c.captionFace, QStringLiteral("楷体"));
        // The title, then one line per list column (代码, 单位名称, 金额); the name on the card,
        // on QR cards the code too, and every column in the QR text.
        const QList<CQoCodeRow> expected{
            {QStringLiteral("标题"), QStringLiteral("#co_name单位"), kind, 1},
            {QStringLiteral("代码"), QStringLiteral("[代码]"), 1, kind},
            {QStringLiteral("单位名称"), QStringLiteral("[单位名称]"), 1, 1},
            {QStringLiteral("金额"), QStringLiteral("[金额]"), 1, 0},
        };
        EXPECT_EQ(c.rows, expected) << kind;
    }
}

TEST_P(CodeCardTest, StoredSettingsReplaceTheDefaultsAndKeepTheKindsApart)
{
    CQoCodeCard qr = card(1, &table);
    ASSERT_EQ(qr.Load(&db), 0);
    qr.cardWidth = 500;
    qr.landscape = 1;
    qr.codeShare = 40;
    qr.titleFont.height = -11;
    qr.rows = {{"标题", "", 0, 1}, {"名称", "[单位名称]", 1, 1}};
    ASSERT_TRUE(qr.Save(&db)) << db.GetLastError().toStdString();
    // A table whose name begins with this one's keeps its own setting.
    CQoCodeCard longer;
    longer.tableName = QStringLiteral("TestCodeX");
    longer.kind = 1;
    longer.rows = {{"X", "Y", 0, 0}};
    ASSERT_TRUE(longer.Save(&db));
    ASSERT_TRUE(qr.Save(&db)) << "saving again replaces the rows";
    EXPECT_EQ(storedRows(5211), 5 + 4);
    EXPECT_EQ(storedRows(5210), 0);
    // A save that fails half-way keeps what was stored.
    {
        CQoCodeCard failing = qr;
        failing.cardWidth = 300;
        int inserts = 0;
        const CQodbs::StatementFault old = CQodbs::SetStatementFault([&inserts](const QString& sql) {
            return sql.trimmed().startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive) && ++inserts == 3;
        });
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(failing.Save(&db));
        CQodbs::SetStatementFault(old);
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_EQ(storedRows(5211), 5 + 4);
    }

    CQoCodeCard back = card(1, &table);
    ASSERT_EQ(back.Load(&db), 5);
    EXPECT_EQ(back.rows, qr.rows) << "fewer stored lines than the list has columns still replace them all";
    EXPECT_EQ(back.cardWidth, 500);
    EXPECT_EQ(back.landscape, 1);
    EXPECT_EQ(back.codeShare, 40);
    EXPECT_EQ(back.titleFont.height, 11);
    EXPECT_EQ(back.bodyFont, qr.bodyFont);

    CQoCodeCard barcode = card(0, &table);
    ASSERT_EQ(barcode.Load(&db), 0) << "the barcode card of the table is stored apart";
    EXPECT_EQ(barcode.rows.size(), 4);

    ASSERT_EQ(back.DeleteStored(&db), 5);
    EXPECT_EQ(storedRows(5211), 4);
    CQoCodeCard other;
    other.tableName = QStringLiteral("TestCodeX");
    other.kind = 1;
    ASSERT_EQ(other.Load(&db), 4);
    EXPECT_EQ(other.rows, longer.rows);
}

TEST_P(CodeCardTest, ValuesAndCodeTextsComeFromTheRecord)
{
    ASSERT_NO_FATAL_FAILURE(putUnits());
    CQoset row = TestCode(QString(), QStringLiteral("0101"), QStringLiteral("01"), QStringLiteral("现金"));
    row.GetValue(row.FindColumnByName(QStringLiteral("MY"))).AssignDouble(1234.5);
    CQoCodeCard c = card(1, &row, QStringLiteral("0102"));
    ASSERT_EQ(c.Load(&db), 0);
    struct Case {
        QString value;
        QString expected;
    } cases[] = {
        {"#co_name", "分部"},
        {" [代码] [ 单位名称 ]", "0101 现金"},
        {"[金额]元", "1,234.50元"},
        {"[na]/[KNO]", "现金/0101"}, // field names in any case
        {"[没有] [代码]", "[没有] 0101"}, // an unknown group stays, the next one is filled
        {"a]b[代码", "a]b[代码"},
        {"", ""},
    };
    for (const Case& k : cases) {
        c.rows[1].value = k.value;
        EXPECT_EQ(c.ExpandRowValue(1), k.expected) << k.value.toStdString();
    }
    EXPECT_TRUE(c.ExpandRowValue(99).isEmpty());

    // A cell that brings its own group back is filled once and the expansion ends.
    row.SetName(QStringLiteral("[单位名称]"));
    c.rows[1].value = QStringLiteral("[单位名称]-[代码]");
    EXPECT_EQ(c.ExpandRowValue(1), QStringLiteral("[单位名称]-0101"));
    row.SetName(QStringLiteral("现金"));

    // Without a unit the data file's name; a unit that does not exist gives none.
    c.rows[1].value = QStringLiteral("#co_name");
    c.unitCode.clear();
    EXPECT_EQ(c.ExpandRowValue(1), QStringLiteral("某县财政局"));
    c.unitCode = QStringLiteral("09");
    EXPECT_TRUE(c.ExpandRowValue(1).isEmpty());

    // QR text: one "name<TAB>value" line per row in the code; a title without value is left
    // out. A barcode encodes the code alone.
    c.unitCode = QStringLiteral("0102");
    c.rows = {{"标题", "#co_name", 1, 1}, {"代码", "[代码]", 1, 0}, {"名称", "[单位名称]", 0, 1}, {"金额", "[金额]", 1, 1}};
    EXPECT_EQ(c.GetCodeContent(), QStringLiteral("标题\t分部\n代码\t0101\n金额\t1,234.50"));
    c.rows[0].value.clear();
    EXPECT_EQ(c.GetCodeContent(), QStringLiteral("代码\t0101\n金额\t1,234.50"));
    c.kind = 0;
    EXPECT_EQ(c.GetCodeContent(), QStringLiteral("0101"));
    CBlob image;
    EXPECT_TRUE(c.RenderCode(image));
    EXPECT_TRUE(CQoCodeCard().GetCodeContent().isEmpty());
}

TEST_P(CodeCardTest, OnlyTheUnitsOwnAndPublicRowsOfTheCodesAreSelected)
{
    // Codes 100..159 public, each also private to unit 0102; 0101 holds its own copy of 100.
    QStringList codes;
    for (int i = 100; i < 160; ++i) {
        const QString code = QString::number(i);
        ASSERT_NO_FATAL_FAILURE(put(QString(), code, QString(), QStringLiteral("公共")));
        ASSERT_NO_FATAL_FAILURE(put(QStringLiteral("0102"), code, QString(), QStringLiteral("分部")));
        codes << code;
    }
    ASSERT_NO_FATAL_FAILURE(put(QStringLiteral("0101"), QStringLiteral("100"), QString(), QStringLiteral("本部")));
    for (const int n : {1, 49, 50, 60}) {
        QList<CQords> out;
        ASSERT_EQ(table.SelectCardRecords(&db, 0, QStringLiteral("0101"), codes.mid(0, n), out), n + 1) << n;
        QStringList got;
        for (const CQords& r : out) {
            EXPECT_NE(r.GetUnit(), QStringLiteral("0102")) << n;
            got << r.GetCode();
        }
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << n;
    }
    QList<CQords> none;
    EXPECT_EQ(table.SelectCardRecords(&db, 0, QStringLiteral("0101"), {QStringLiteral("x'y")}, none), 0);
}
