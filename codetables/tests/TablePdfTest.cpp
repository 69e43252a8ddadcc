#include "UnitFixture.h"

#include "codetables/CQoArchive.h"
#include "controls/export/PdfWriter.h"
#include "tests/support/PdfInspect.h"

namespace {

class TablePdfTest : public UnitTest {
protected:
    QString engine() const { return isPg() ? QStringLiteral("pg") : QStringLiteral("sqlite"); }
    // Writes the code table of the unit into a new PDF file kept beside the test program (one
    // per engine: the two cases may run at the same time), after `before` pages of another
    // document. The entry's page count.
    int write(const QString& name, const QString& unit, int before = 0)
    {
        path = pdfinspect::KeepPath(QStringLiteral("%1_%2.pdf").arg(name, engine()));
        QFile::remove(path);
        CQoPdfDoc pdf;
        for (int i = 0; i < before; ++i)
            HPDF_AddPage(pdf.Doc());
        CQoArchive entry;
        CQoset table = TestCode();
        EXPECT_EQ(table.ExportTablePdf(&db, 0, unit, nullptr, entry, pdf), 1) << db.GetLastError().toStdString();
        EXPECT_TRUE(pdf.PageCount() == before || pdf.SaveTo(path));
        return entry.PageCount();
    }
    QString path;
};

// 25 rows fill one page under the heading row; the 26th opens a second page that holds only
// it. The pages continue the numbers of the PDF document they are written into.
TEST_P(TablePdfTest, TwentyFiveRowsFillAPageAndTheTwentySixthOpensTheNext)
{
    for (int i = 1; i <= 25; ++i)
        put("0102", QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), "", QStringLiteral("科目%1").arg(i));
    EXPECT_EQ(write(QStringLiteral("codetable_25"), QStringLiteral("0102")), 1);
    EXPECT_EQ(pdfinspect::Pages(path), 1);
    EXPECT_EQ(pdfinspect::PageSize(path), QStringLiteral("842 x 595"));
    const QString first = pdfinspect::Text(path, 1, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("测试科目")));
    EXPECT_TRUE(first.contains(QStringLiteral("科目25")));
    EXPECT_TRUE(first.contains(QStringLiteral("第1页")));

    put("0102", QStringLiteral("26"), "", QStringLiteral("科目26"));
    EXPECT_EQ(write(QStringLiteral("codetable_26"), QStringLiteral("0102"), 3), 2);
    ASSERT_EQ(pdfinspect::Pages(path), 5);
    EXPECT_TRUE(pdfinspect::Text(path, 4, 4).contains(QStringLiteral("科目25")));
    EXPECT_TRUE(pdfinspect::Text(path, 4, 4).contains(QStringLiteral("第4页")));
    const QString second = pdfinspect::Text(path, 5, 5);
    EXPECT_TRUE(second.contains(QStringLiteral("科目26")));
    EXPECT_FALSE(second.contains(QStringLiteral("科目25")));
    EXPECT_TRUE(second.contains(QStringLiteral("代码"))) << "the heading row on every page";
    EXPECT_TRUE(second.contains(QStringLiteral("第5页")));
    pdfinspect::RenderPage(path, 4, pdfinspect::KeepPath(QStringLiteral("codetable_26_%1").arg(engine())));
}

// A summary unit lists the rows of its units with their short names in a "单位" column right
// after the code, by code and then unit; a leaf unit's list has no such column. A table
// without rows draws nothing.
TEST_P(TablePdfTest, ASummaryUnitListsItsUnitsAfterTheCode)
{
    putUnits();
    EXPECT_EQ(write(QStringLiteral("codetable_empty"), QStringLiteral("01")), 0);
    EXPECT_FALSE(QFile::exists(path));

    put("0102", "01", "", QStringLiteral("现金"));
    put("0101", "01", "", QStringLiteral("现金"));
    put("0102", "02", "", QStringLiteral("银行"));
    EXPECT_EQ(write(QStringLiteral("codetable_units"), QStringLiteral("01")), 1);
    const QString text = pdfinspect::Text(path);
    QStringList rows;
    bool heading = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        heading = heading || simple.contains(QStringLiteral("代码 单位 单位名称"));
        if (simple.contains(QStringLiteral("现金")) || simple.contains(QStringLiteral("银行")))
            rows << simple;
    }
    EXPECT_TRUE(heading) << text.toStdString();
    ASSERT_EQ(rows.size(), 3) << text.toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("01 本部 现金"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral("01 分部 现金"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].contains(QStringLiteral("02 分部 银行"))) << rows[2].toStdString();
    pdfinspect::RenderPage(path, 1, pdfinspect::KeepPath(QStringLiteral("codetable_units_%1").arg(engine())));

    EXPECT_EQ(write(QStringLiteral("codetable_leaf"), QStringLiteral("0102")), 1);
    // The name column's caption is the table's own word, "单位名称".
    const QString leaf = pdfinspect::Text(path);
    EXPECT_FALSE(leaf.simplified().contains(QStringLiteral("代码 单位 单位名称"))) << leaf.toStdString();
    EXPECT_TRUE(leaf.simplified().contains(QStringLiteral("代码 单位名称"))) << leaf.toStdString();
    EXPECT_FALSE(leaf.contains(QStringLiteral("本部")));
    EXPECT_TRUE(leaf.contains(QStringLiteral("银行")));
}

QOLT_ENGINE_SUITE(TablePdfTest);

} // namespace
