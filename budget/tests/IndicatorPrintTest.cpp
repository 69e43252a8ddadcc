#include "BudgetRecordFixture.h"

#include "budget/DocumentWords.h"
#include "budget/YsZbDlg.h"
#include "budget/ZbPrint.h"
#include "tests/support/PdfInspect.h"
#include "views/PaperSizes.h"
#include "views/PrintConstants.h"
#include "views/tests/FakePrinter.h"
#include "views/tests/PrintTestSupport.h"

#include <QFontMetricsF>
#include <QTemporaryDir>

// The notice of a document of the data file's root unit, laid out for 600 dots per inch on
// the default settings (A4, margins 20/25/20/20 mm, number line at 150 mm, title at 180 mm).
class IndicatorPrintTest : public BudgetRecordTest {
protected:
    static constexpr int kDpi = 600;

    void SetUp() override
    {
        BudgetRecordTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        InstallPaperChecks();
        ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("财预"), QString())) << error().toStdString();
        print.SetDb(&db);
        print.header = notice(QStringLiteral("A0001"), 3);
    }
    // A kind-31 document with its title, a notice text of addressee, one body paragraph, the
    // issuing unit and the date, and a note of the given number of lines.
    CYsZb notice(const QString& number, int noteLines, const QString& body = QStringLiteral("现下达你单位教育经费。"))
    {
        CYsZb h = zb(QString(), QStringLiteral("202303"), number, QStringLiteral("31"), 100);
        h.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
        h.GetLong(CYsZb::ColWordNumber) = 12;
        h.GetStr(CYsZb::ColTitle) = QStringLiteral("关于下达教育经费的通知");
        h.GetStr(CYsZb::ColText) =
            QStringLiteral("各单位：\r\n") + body + QStringLiteral("\r\n某县财政局\r\n二〇二三年三月十五日");
        QStringList note;
        for (int i = 0; i < noteLines; ++i)
            note << QStringLiteral("附注第%1行").arg(i + 1);
        h.GetStr(CYsZb::ColNote) = note.join(QStringLiteral("\r\n"));
        return h;
    }
    static int device(int tenths) { return int(double(tenths) * kDpi / kTenthsPerInch); }
    QList<QoZbNoticeLine> linesOf(int font) const
    {
        QList<QoZbNoticeLine> out;
        for (const QoZbNoticeLine& l : print.Layout().lines) {
            if (l.font == font)
                out << l;
        }
        return out;
    }

    CFakePrinterDriver printer;
    CZbPrint print;
};

// On A4 defaults the formal number stands 150 mm and the title 180 mm below the top edge of
// page 1; the number centred, "签发：" and six blanks for a missing issuer at the right.
TEST_P(IndicatorPrintTest, NumberAndTitleLinesSitWhereTheSettingsSay)
{
    ASSERT_EQ(print.BuildLayout(kDpi, kDpi), 1);
    const QoZbNoticeLayout& l = print.Layout();
    EXPECT_EQ(l.numberLineTop, device(1500));
    EXPECT_EQ(l.titleLineTop, device(1800));
    EXPECT_EQ(l.paperWidth, device(2100));
    EXPECT_EQ(l.BottomLimit(), device(2970) - device(200));
    const QList<QoZbNoticeLine> number = linesOf(0);
    ASSERT_EQ(number.size(), 2);
    EXPECT_EQ(number.at(0).page, 1);
    EXPECT_EQ(number.at(0).top, device(1500));
    EXPECT_EQ(number.at(0).align, 1);
    EXPECT_EQ(number.at(0).text, QStringLiteral("财预12"));
    EXPECT_EQ(number.at(1).top, device(1500));
    EXPECT_EQ(number.at(1).align, 2);
    EXPECT_EQ(number.at(1).text, QStringLiteral("签发：      "));
    const QList<QoZbNoticeLine> title = linesOf(1);
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title.at(0).top, device(1800));
    EXPECT_EQ(title.at(0).align, 1);
    // The addressee follows one blank line below the title, each line its height and the gap on.
    const int gap = l.gap;
    const QList<QoZbNoticeLine> addressee = linesOf(2);
    ASSERT_EQ(addressee.size(), 2);
    EXPECT_EQ(addressee.at(0).text, QString());
    EXPECT_EQ(addressee.at(1).text, QStringLiteral("各单位："));
    EXPECT_EQ(addressee.at(1).top, device(1800) + l.fontHeights[1] + gap + l.fontHeights[2] + gap);

    // A known issuer is named; the year in the number follows the settings' brackets.
    print.header.GetStr(CCwBill::ColCashier) = QStringLiteral("002");
    print.pageSet.yearInNumber = 1;
    print.pageSet.bracketStyle = 4;
    print.pageSet.numberAlign = 2;
    print.BuildLayout(kDpi, kDpi);
    EXPECT_EQ(linesOf(0).at(0).text, QStringLiteral("财预〔2023〕12号"));
    EXPECT_EQ(linesOf(0).at(0).align, 2);
    EXPECT_EQ(linesOf(0).at(1).text, QStringLiteral("签发：操作员002"));
    print.pageSet.needSigner = 0;
    print.BuildLayout(kDpi, kDpi);
    EXPECT_EQ(linesOf(0).size(), 1);
}

// The closing lines stand right, the shorter one padded to sit centred under the longer; a
// text of too few lines cannot be laid out.
TEST_P(IndicatorPrintTest, ClosingLinesAndTooShortTexts)
{
    ASSERT_EQ(print.BuildLayout(kDpi, kDpi), 1);
    const QList<QoZbNoticeLine> closing = linesOf(4);
    ASSERT_EQ(closing.size(), 2);
    EXPECT_EQ(closing.at(0).text, QStringLiteral("某县财政局  "));
    EXPECT_EQ(closing.at(1).text, QStringLiteral("二〇二三年三月十五日"));
    EXPECT_EQ(closing.at(0).align, 2);

    print.header.GetStr(CYsZb::ColText) = QStringLiteral("各单位：\r\n二〇二三年三月十五日");
    EXPECT_EQ(print.BuildLayout(kDpi, kDpi), -1);
    print.pageSet.issuingUnitAtEnd = 0;
    EXPECT_EQ(print.BuildLayout(kDpi, kDpi), 1);
    EXPECT_EQ(linesOf(4).size(), 1);
    print.header.GetStr(CYsZb::ColText) = QStringLiteral("各单位：");
    EXPECT_EQ(print.BuildLayout(kDpi, kDpi), -1);
}

// Line breaks keep numbers whole, never start a line with closing punctuation and never end
// one with an opening bracket.
TEST_P(IndicatorPrintTest, LineBreaksKeepNumbersAndPunctuationInPlace)
{
    const struct {
        const char* line;
        const char* rest;
        const char* lineAfter;
        const char* restAfter;
    } cases[] = {
        {"共计下达12", "34.5万元", "共计下达", "1234.5万元"},
        {"今天是好日", "，明天", "今天是好", "日，明天"},
        {"拨付专款（", "一）", "拨付专款", "（一）"},
        {"按“", "说明”", "按“", "说明”"},
        {"1234", "56", "1234", "56"},
        {"教育经费", "”后", "教育经费", "”后"},
        {"经费", "。", "经费", "。"},
        {"下达指标（", "。", "下达指标", "（。"},
    };
    for (const auto& c : cases) {
        QString line = QString::fromUtf8(c.line);
        QString rest = QString::fromUtf8(c.rest);
        CZbPrint::AdjustLineBreak(line, rest);
        EXPECT_EQ(line, QString::fromUtf8(c.lineAfter)) << c.line << "|" << c.rest;
        EXPECT_EQ(rest, QString::fromUtf8(c.restAfter)) << c.line << "|" << c.rest;
    }

    // Wrapped at every width from 8 to 30 characters: no line begins with "，" or "。", no line
    // ends with "（", every number stands whole on one line and nothing is lost.
    const QString text = QStringLiteral("现下达你单位教育经费1234567.89元，卫生经费98765元，（一）农林经费120000元。");
    ASSERT_EQ(print.BuildLayout(kDpi, kDpi), 1);
    const QFont font = print.NoticeFont(3);
    const double glyph = CZbPrint::MeasureText(font, QStringLiteral("国"));
    for (int chars = 8; chars <= 30; ++chars) {
        QStringList lines;
        print.WrapText(font, int(glyph * chars), false, text, lines);
        EXPECT_EQ(lines.join(QString()), text) << chars;
        for (const QString& l : std::as_const(lines)) {
            EXPECT_FALSE(l.startsWith(u'，') || l.startsWith(u'。')) << chars << " " << l.toStdString();
            EXPECT_FALSE(l.endsWith(u'（')) << chars << " " << l.toStdString();
            EXPECT_LE(CZbPrint::MeasureText(font, l), glyph * chars + 0.5) << chars << " " << l.toStdString();
        }
        for (const char* number : {"1234567.89", "98765", "120000"})
            EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(),
                                    [&](const QString& l) { return l.contains(QLatin1String(number)); }))
                << chars << " " << number << " " << lines.join(u'|').toStdString();
    }
    // With the indent flag every paragraph starts with four blanks.
    QStringList indented;
    print.WrapText(font, int(glyph * 40), true, QStringLiteral("第一段\r\n第二段"), indented);
    EXPECT_EQ(indented, (QStringList{"    第一段", "    第二段"}));
}

// The note sits on the bottom margin of the last page with its rules; a body that ends too low
// for it puts the note on a page of its own.
TEST_P(IndicatorPrintTest, NoteSitsOnTheBottomMarginWithItsRules)
{
    ASSERT_EQ(print.BuildLayout(kDpi, kDpi), 1);
    const QoZbNoticeLayout& l = print.Layout();
    const int h5 = l.fontHeights[5];
    const QList<QoZbNoticeLine> note = linesOf(5);
    ASSERT_EQ(note.size(), 3);
    const int noteTop = l.BottomLimit() - 2 * l.gap - 3 * h5;
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(note.at(j).top, noteTop + j * (h5 + l.gap));
        EXPECT_EQ(note.at(j).page, 1);
    }
    EXPECT_EQ(note.last().top + h5, l.BottomLimit());
    // "1;3;4": below note lines 1 and 3 and below where a fourth would stand.
    ASSERT_EQ(l.rules.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const int k = QList<int>{1, 3, 4}.at(i);
        EXPECT_EQ(l.rules.at(i).y, noteTop + k * (h5 + l.gap) - l.gap / 2);
        EXPECT_EQ(l.rules.at(i).left, l.LeftEdge());
        EXPECT_EQ(l.rules.at(i).right, l.RightEdge());
        EXPECT_EQ(l.rules.at(i).width, 3 * (kDpi * 10 / 1016));
    }

    // A body that ends just above where the note would start still shares its page; one line
    // more and the note goes to a page of its own.
    QString body;
    int pages = 1;
    int lines = 0;
    for (; lines < 200 && pages == 1; ++lines) {
        body += (lines ? QStringLiteral("\r\n") : QString()) + QStringLiteral("段");
        print.header.GetStr(CYsZb::ColText) =
            QStringLiteral("各单位：\r\n") + body + QStringLiteral("\r\n某县财政局\r\n二〇二三年三月十五日");
        pages = print.BuildLayout(kDpi, kDpi);
    }
    ASSERT_EQ(pages, 2);
    // The note needs more room than a body line: the body still ends on page 1, and page 2
    // holds the note alone, on its bottom margin.
    const QList<QoZbNoticeLine> last = print.Layout().LinesOfPage(2);
    ASSERT_EQ(last.size(), 3);
    for (const QoZbNoticeLine& x : last)
        EXPECT_EQ(x.font, 5);
    EXPECT_EQ(last.last().top + h5, print.Layout().BottomLimit());
    EXPECT_EQ(print.Layout().LinesOfPage(1).last().font, 4);
    EXPECT_EQ(print.Layout().rules.value(0).page, 2);
    // One body line fewer and the note shares page 1.
    EXPECT_GE(lines, 2);
    // Without a note nothing is placed at the bottom and no page is added for it.
    print.header.GetStr(CYsZb::ColNote).clear();
    print.BuildLayout(kDpi, kDpi);
    EXPECT_TRUE(linesOf(5).isEmpty());
    EXPECT_TRUE(print.Layout().rules.isEmpty());
}

// Three chosen notices: one printer dialog, every notice printed to the printer chosen there.
// Cancelling the dialog ends the batch; a key without a document is skipped.
TEST_P(IndicatorPrintTest, ThreeNoticesTakeOnePrinterDialog)
{
    for (const char* number : {"A0001", "A0002", "A0003"}) {
        CYsZb row = notice(QString::fromLatin1(number), 2);
        store(row);
        CYsZbText text(row);
        ASSERT_EQ(CQordsSql::Insert(text, &db, 0), 1) << error().toStdString();
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notice.pdf"));
    PrintDialogsScope dialogs(pdf);
    CZbPrint batch;
    EXPECT_EQ(batch.PrintDocuments(&db, QString(), QStringLiteral("2023"),
                                   {QStringLiteral("A0001"), QStringLiteral("A0009"), QStringLiteral("A0002"),
                                    QStringLiteral("A0003")}),
              3);
    EXPECT_EQ(dialogs.shown, 1);
    // The last notice went to the file chosen for the first.
    EXPECT_EQ(pdfinspect::Pages(pdf), 1);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("关于下达教育经费的通知"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("签发"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("财预12"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("附注第2行"))) << text.toStdString();

    QFile::remove(pdf);
    dialogs.cancel = true;
    CZbPrint cancelled;
    EXPECT_EQ(cancelled.PrintDocuments(&db, QString(), QStringLiteral("2023"),
                                       {QStringLiteral("A0001"), QStringLiteral("A0002")}),
              0);
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_FALSE(QFile::exists(pdf));
}

// Without a printer a batch prints nothing, and says so once rather than once a notice.
TEST_P(IndicatorPrintTest, WithoutAPrinterABatchSaysSoOnce)
{
    for (const char* number : {"A0001", "A0002", "A0003"}) {
        CYsZb row = notice(QString::fromLatin1(number), 1);
        store(row);
        CYsZbText text(row);
        ASSERT_EQ(CQordsSql::Insert(text, &db, 0), 1) << error().toStdString();
    }
    printer.present = false;
    QTemporaryDir dir;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("notice.pdf")));
    told.clear();
    CZbPrint batch;
    EXPECT_EQ(batch.PrintDocuments(&db, QString(), QStringLiteral("2023"),
                                   {QStringLiteral("A0001"), QStringLiteral("A0002"), QStringLiteral("A0003")}),
              0);
    EXPECT_EQ(told, QStringList{NoPrinterForBatchText()});
    EXPECT_EQ(dialogs.shown, 0);
}

// "套打指标文书" of the document list prints the notices of the chosen rows, one printer dialog
// for all; it needs a chosen row, also when the list only picks.
TEST_P(IndicatorPrintTest, TheListPrintsTheNoticesOfItsChosenRows)
{
    for (const char* number : {"A0001", "A0002"}) {
        CYsZb row = notice(QString::fromLatin1(number), 1);
        store(row);
        CYsZbText text(row);
        ASSERT_EQ(CQordsSql::Insert(text, &db, 0), 1) << error().toStdString();
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    PrintDialogsScope dialogs(pdf);
    CYsZb filter;
    filter.GetStr(CCwBill::ColMonth) = QStringLiteral("2023");
    CYsZbDlg dlg(&db, filter);
    dlg.List()->pickMode = true;
    dlg.show();
    CYsZbList* list = dlg.List();
    list->clearSelection();
    EXPECT_EQ(list->IsCmdEnabled(CYsZbList::CmdPrintNotices), 0);
    list->SelectKeys({QStringLiteral("A0001"), QStringLiteral("A0002")});
    ASSERT_EQ(list->SelectedKeys().size(), 2);
    EXPECT_EQ(list->IsCmdEnabled(CYsZbList::CmdPrintNotices), 1);
    EXPECT_TRUE(list->RunCommand(CYsZbList::CmdPrintNotices));
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(pdfinspect::Pages(pdf), 1);
}

QOLT_ENGINE_SUITE(IndicatorPrintTest);
