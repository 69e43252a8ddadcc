#include "vouchers/tests/VoucherDocFixture.h"

#include "codetables/CQoArchive.h"
#include "controls/export/PdfWriter.h"
#include "controls/lists/CtrlThread.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <QRegularExpression>
#include <QTemporaryDir>

class VoucherPrintTest : public VoucherDocTest {};

namespace {

struct PdfWordBox {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0;
};

// The words of a PDF file with their horizontal extent and top (from the page's top), as
// pdftotext places them; digits in their plain forms.
QList<PdfWordBox> PdfWordBoxes(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<PdfWordBox> words;
    if (!p.waitForFinished(30000))
        return words;
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words << PdfWordBox{m.captured(4).normalized(QString::NormalizationForm_KC), m.captured(1).toDouble(),
                            m.captured(2).toDouble(), m.captured(3).toDouble()};
    }
    return words;
}

} // namespace


// A voucher page is A4 laid landscape with the voucher's margins and four column widths;
// horizontal double entry keeps the framework's margins and takes rows of 150 and a body font
// of 12.
TEST_P(VoucherPrintTest, PageSettingsOfTheEntryModes)
{
    CQoPageSet defaults;
    defaults.ResetPageSet();
    struct Case {
        int mode;
        int left, top, right, bottom;
        int row;
        int bodyFont;
    };
    const Case cases[] = {
        {0, 650, 550, 150, 500, 30, -14},
        {2, defaults.Value(CQoPageSet::ColPageLeft), defaults.Value(CQoPageSet::ColPageTop),
         defaults.Value(CQoPageSet::ColPageRight), defaults.Value(CQoPageSet::ColPageBottom), 150, -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto doc = newVoucherInMode(c.mode);
        ASSERT_EQ(doc->EntryMode(), c.mode);
        CQoPageSet page;
        // Whatever the record held before is replaced.
        page.SetValue(CQoPageSet::ColPageCopies, 1);
        page.fonts[CQoPageSet::FontTitle].height = -40;
        doc->InitPageSettings(&page);
        EXPECT_EQ(page.Value(CQoPageSet::ColPageWidth), 2970);
        EXPECT_EQ(page.Value(CQoPageSet::ColPageLength), 2100);
        EXPECT_EQ(page.Value(CQoPageSet::ColPageCopies), 0);
        EXPECT_EQ(page.Value(CQoPageSet::ColPageLeft), c.left);
        EXPECT_EQ(page.Value(CQoPageSet::ColPageTop), c.top);
        EXPECT_EQ(page.Value(CQoPageSet::ColPageRight), c.right);
        EXPECT_EQ(page.Value(CQoPageSet::ColPageBottom), c.bottom);
        EXPECT_EQ(page.Value(CQoPageSet::ColPageRow), c.row);
        EXPECT_EQ(page.fonts[CQoPageSet::FontBody].height, c.bodyFont);
        EXPECT_EQ(page.fonts[CQoPageSet::FontTitle].height, defaults.fonts[CQoPageSet::FontTitle].height);
        EXPECT_EQ(page.widths, (QList<int>{30, 40, 12, 12}));
    }
}

// Without voucher classes the header has no "凭证字", the number's leader reads "第" alone and
// the number stands one percent further left; the number's tip suggests setting up classes.
TEST_P(VoucherPrintTest, WithoutVoucherClassesTheNumberStandsAlone)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + CCerCls().GetTableName(0))) << error().toStdString();
    auto doc = newVoucher();
    QStringList fields;
    for (const CQoFormHeadNote& n : doc->Template().headNotes)
        if (!n.IsTail())
            fields << QStringLiteral("%1:%2=%3").arg(n.Percent()).arg(n.Note(), n.Words());
    EXPECT_FALSE(fields.join(u'|').contains(QStringLiteral("凭证字"))) << fields.join(u'|').toStdString();
    for (const char* field : {"63:凭证号前导=第", "466:凭证号=用户录入", "71:凭证号后缀=号"})
        EXPECT_TRUE(fields.contains(QString::fromUtf8(field))) << field << " in " << fields.join(u'|').toStdString();
    int side = 0, row = 0, position = 0;
    ASSERT_TRUE(doc->FindHeadFootField(QStringLiteral("凭证号"), side, row, position));
    EXPECT_TRUE(doc->GetCellTip(row, position, QStringLiteral("HEAD"), nullptr)
                    .endsWith(QStringLiteral("\n可设置凭证分类，在证号前面加“字”。")));
}

// The tips of the cells: the balancing-amount hint on an amount as good as empty, the
// calculator keys on every amount, the entry hint on an empty account, the row locks, the
// number search keys as the window binds them; a voucher the operator may not change shows
// none.
TEST_P(VoucherPrintTest, CellTipsOfAnEditableVoucher)
{
    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 100), entry("1122", 1, 50, QString(), "001")});
    const int debit = doc->ColumnOf(CCwDoc::KindDebit, 0);
    const int credit = doc->ColumnOf(CCwDoc::KindCredit, 0);
    const int account = doc->ColumnOf(CCwDoc::KindAccount, 0);
    const int summary = doc->ColumnOf(CCwDoc::KindSummary, 0);
    ASSERT_GE(debit, 0);
    doc->Rows()[1][debit] = QString();
    doc->InsertRows(1);
    const int blank = doc->RowCount() - 1;
    const QString balance = QStringLiteral("按F2键或双击鼠标，会自动产生金额使该凭证平衡。\n");
    const QString calculators = QStringLiteral("F12：调计算器计算，可返回计算结果。")
        + QStringLiteral("\nCtrl+F12：调计息器计算，可返回计算结果。")
        + QStringLiteral("\nShift+F12：调计税器计算，可返回计算结果。");
    int side = 0, numberRow = 0, numberPosition = 0;
    ASSERT_TRUE(doc->FindHeadFootField(QStringLiteral("凭证号"), side, numberRow, numberPosition));
    ASSERT_EQ(side, 0);

    struct Case {
        const char* what;
        int row;
        int column;
        QString cellText;  // written into the cell first when not null
        QString area;
        QString tip;       // the whole tip, or its beginning when begins is set
        bool begins;
    };
    const QString text = QStringLiteral("TEXT");
    const QList<Case> cases = {
        {"empty debit", 1, debit, {}, text, balance + calculators, false},
        {"debit of 0.000001", 1, debit, QStringLiteral("0.000001"), text, balance, true},
        {"debit of 0.5", 1, debit, QStringLiteral("0.5"), text, calculators, false},
        {"credit of 100", 1, credit, {}, text, calculators, false},
        {"summary", 0, summary, {}, text,
         QStringLiteral("若摘要为空，按F2键或双击鼠标，可就近拷贝其它行的摘要。")
             + QStringLiteral("\n摘要不为空（或没有可拷贝的摘要）时，按F2键或双击鼠标，可调出摘要库选择摘要。"),
         false},
        {"empty account", blank, account, {}, text,
         QStringLiteral("请在此处录入科目代码\n按F2、Enter键或双击鼠标，可调出科目目录框选择科目。")
             + QStringLiteral("\n若要新增和修改科目，调出科目目录框后即可操作。"), false},
        {"account 1001", 0, account, {}, text, QStringLiteral("代码："), true},
        {"account 1122 with staff 001", 2, account, {}, text, QStringLiteral("代码："), true},
        {"number", numberRow, numberPosition, {}, QStringLiteral("HEAD"),
         QStringLiteral("按F2键或双击鼠标，可生成当前最小可用连续凭证号。\n按Ctrl+F2键，可生成当前最大凭证号。")
             + QStringLiteral("\n可通过配置核算参数，改变凭证号编排方式。"), false},
    };
    for (const Case& c : cases) {
        if (!c.cellText.isNull())
            doc->Rows()[c.row][c.column] = c.cellText;
        const QString tip = doc->GetCellTip(c.row, c.column, c.area, nullptr);
        if (c.begins)
            EXPECT_TRUE(tip.startsWith(c.tip)) << c.what << ": " << tip.toStdString();
        else
            EXPECT_EQ(tip, c.tip) << c.what;
    }

    // The account card alone, or followed by the note on the account's amounts.
    EXPECT_FALSE(doc->GetCellTip(0, account, text, nullptr).endsWith(u'\n'));
    EXPECT_TRUE(doc->GetCellTip(2, account, text, nullptr)
                    .endsWith(QStringLiteral("\n注意：此科目带辅助核算，并且已有附表行，不能修改此科目及其金额。")))
        << doc->GetCellTip(2, account, text, nullptr).toStdString();

    // A line another module made: its amounts are locked.
    doc->SetHidden(1, 0, CCwDoc::HidCategory, QStringLiteral("1"));
    EXPECT_EQ(doc->GetCellTip(1, credit, text, nullptr),
              QStringLiteral("此行科目由其它模块生成，不能\n修改此行科目及其金额。"));

    doc->SetReadOnlyFlag(1);
    for (const Case& c : cases)
        EXPECT_EQ(doc->GetCellTip(c.row, c.column, c.area, nullptr), QString()) << c.what;
}

// The archive of the year: one chapter per month that has vouchers, below the given entry,
// chained after the entries before it, holding the month's vouchers in number order; months
// of other years stay out. Without a PDF to write into nothing is exported.
TEST_P(VoucherPrintTest, ArchiveExportMakesAChapterPerMonthWithVouchers)
{
    ASSERT_EQ(save(header("20230320", "J0002"), balancedLines(20)), 2) << error().toStdString();
    ASSERT_EQ(save(header("20230305", "J0001"), balancedLines(10)), 2) << error().toStdString();
    ASSERT_EQ(save(header("20240305", "J0001"), balancedLines(30)), 2) << error().toStdString();
    auto doc = newVoucher();

    QList<CQoArchive> entries;
    CQoArchive::AppendEntry(entries, 1, QString(), QStringLiteral("a"), QStringLiteral("封面"), QString(), QString(), 0,
                            true);
    entries.last().SetFirstPage(1);
    entries.last().AddPages(2);
    CQoArchive parent;
    parent.GetStr(CQoArchive::ColCode) = QStringLiteral("0004");
    parent.GetStr(CQoArchive::ColName) = QStringLiteral("记账凭证");

    EXPECT_EQ(doc->ExportAll(parent, entries, nullptr, 0), -1);
    EXPECT_EQ(entries.size(), 1);

    CQoPdfDoc pdf;
    ASSERT_TRUE(pdf.IsOpen());
    doc->SetArchivePdf(&pdf);
    CCtrlThread task(&db);
    EXPECT_EQ(doc->ExportAll(parent, entries, &task, 0), 2);
    ASSERT_EQ(entries.size(), 2);
    const CQoArchive& march = entries.last();
    EXPECT_EQ(march.Code(), QStringLiteral("000403"));
    EXPECT_EQ(march.Parent(), QStringLiteral("0004"));
    EXPECT_EQ(march.GetStr(CQoArchive::ColName), QStringLiteral("3月"));
    EXPECT_EQ(march.FirstPage(), 3);
    // Each voucher takes a page of its own.
    EXPECT_EQ(march.PageCount(), 2);
    EXPECT_EQ(pdf.PageCount(), 2);
    EXPECT_FALSE(pdf.Failed());
    EXPECT_EQ(task.StatusText(), QStringLiteral("正在导出记账凭证：记账凭证 - 3月 - ")
                                     + header("20230320", "J0002").FormatVoucherKey(&db));
    // The document shows the last voucher written.
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0002"));
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindDebit, 0), QStringLiteral("20"));
}

// In the archive a voucher's texts stand clear of the ruling: the summary off the frame's left
// line and the credit amount, the right-hand column, off its right line, which is 2 points
// wide (A4 lying, margins 40 and 20).
TEST_P(VoucherPrintTest, ArchivePageKeepsTheTextsInsideTheFrame)
{
    ASSERT_EQ(save(header("20230305", "J0001"), balancedLines(123456.78)), 2) << error().toStdString();
    auto doc = newVoucher();
    QList<CQoArchive> entries;
    CQoArchive parent;
    parent.GetStr(CQoArchive::ColCode) = QStringLiteral("0004");
    parent.GetStr(CQoArchive::ColName) = QStringLiteral("记账凭证");
    CQoPdfDoc pdf;
    ASSERT_TRUE(pdf.IsOpen());
    doc->SetArchivePdf(&pdf);
    ASSERT_EQ(doc->ExportAll(parent, entries, nullptr, 0), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.pdf"));
    ASSERT_TRUE(pdf.SaveTo(path));

    const double frameLeft = 40, frameRight = 841.89 - 20;
    QList<PdfWordBox> amounts, summaries, creditCaption;
    for (const PdfWordBox& w : PdfWordBoxes(path)) {
        if (w.text == QStringLiteral("123456.78") || w.text == QStringLiteral("123,456.78"))
            amounts << w;
        else if (w.text == QStringLiteral("摘要"))
            summaries << w;
        else if (w.text == QStringLiteral("贷方金额"))
            creditCaption << w;
    }
    // The two lines' amounts, above the totals' ones.
    std::sort(amounts.begin(), amounts.end(), [](const PdfWordBox& a, const PdfWordBox& b) { return a.yMin < b.yMin; });
    ASSERT_GE(amounts.size(), 2);
    amounts = amounts.mid(0, 2);
    ASSERT_EQ(summaries.size(), 2);
    ASSERT_EQ(creditCaption.size(), 1);
    const bool firstIsCredit = amounts[0].xMax > amounts[1].xMax;
    const PdfWordBox credit = amounts[firstIsCredit ? 0 : 1], debit = amounts[firstIsCredit ? 1 : 0];
    EXPECT_LE(credit.xMax, frameRight - 2) << "the credit amount runs under the frame";
    // The credit column's caption is centred: its line on the left mirrors the frame about it.
    const double creditLine = creditCaption[0].xMin + creditCaption[0].xMax - frameRight;
    EXPECT_LE(debit.xMax, creditLine - 1.5) << "the debit amount runs under the column's line";
    for (const PdfWordBox& w : summaries)
        EXPECT_GE(w.xMin, frameLeft + 2) << "the summary starts under the frame";
}

QOLT_ENGINE_SUITE(VoucherPrintTest);
