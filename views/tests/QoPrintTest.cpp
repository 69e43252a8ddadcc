/*
 * Tests the printing of forms on three levels: how one field is packed into its two row texts and
 * how its content breaks into lines, how default rows are installed and kept per printer in
 * SysPrtCs, and what a printed form shows in its PDF. The first group needs no database. The
 * others use a small bill whose defaults are fixed here, so that rows, messages and text can be
 * compared exactly.
 */
#include "views/QoPrint.h"

#include "foundation/database/SysPrtCs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/database/tests/RecordTables.h"
#include "views/tests/PrintTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintFields, RowTextsReadBackAsTheField)
{
    CQoPrintData f;
    f.name = QStringLiteral("金额大写");
    f.content = QStringLiteral("#dx元整");
    f.number = 7;
    f.x = 420;
    f.y = 135;
    f.fontHeight = 22;
    f.fontWidth = 9;
    f.weight = 700;
    f.italic = 1;
    f.underline = 1;
    f.strikeOut = 1;
    f.alignment = 2;
    f.face = QStringLiteral("楷体 GB2312");
    f.printWidth = 24;
    f.caption = QStringLiteral("大写金额");
    f.extraText = QStringLiteral("附");
    f.extraNumber = 3;
    f.kind = 2;
    f.notPrinted = 1;
    f.spacing = 4;
    // 0x08 separates the parts in front of the content and 0x07 starts the content. 412 packs
    // three values: spacing 4 * 100 + notPrinted 1 * 10 + kind 2.
    EXPECT_EQ(f.RowName(), QStringLiteral("金额大写\b附\b3\b412\b大写金额\a#dx元整"));
    // 9211 is font width 9, alignment 2 and two flags of 1, a decimal digit for each; 241 is print
    // width 24 and strikeOut 1. The face comes last because it may contain a space, as it does
    // here.
    EXPECT_EQ(f.RowValues(), QStringLiteral("420 135 22 700 9211 241 楷体 GB2312"));
    CQoPrintData back;
    // The number is in neither text and has to be passed along. Packing the result again and
    // comparing the texts covers every packed value at once.
    back.FromRow(7, f.RowName(), f.RowValues());
    EXPECT_EQ(back.RowName(), f.RowName());
    EXPECT_EQ(back.RowValues(), f.RowValues());
    EXPECT_EQ(back.number, 7);
    EXPECT_EQ(back.face, f.face);
    EXPECT_EQ(back.spacing, 4);
    EXPECT_EQ(back.notPrinted, 1);
    EXPECT_EQ(back.kind, 2);
}

TEST(PrintFields, ShortRowsKeepTheResetValues)
{
    CQoPrintData f;
    // The second number has no space behind it: it and everything after stay reset.
    f.FromRow(1, QStringLiteral("日期"), QStringLiteral("100 200"));
    EXPECT_EQ(f.x, 100);
    EXPECT_EQ(f.y, 0);
    EXPECT_EQ(f.fontHeight, 14);
    EXPECT_EQ(f.weight, 400);
    EXPECT_EQ(f.face, QStringLiteral("宋体"));
    // Without 0x07 there is no content; the caption is the name.
    EXPECT_TRUE(f.content.isEmpty());
    EXPECT_EQ(f.name, QStringLiteral("日期"));
    EXPECT_EQ(f.caption, QStringLiteral("日期"));
    // The same object is filled a second time. The content ends at the second 0x07, so 尾 is
    // dropped, and 100 unpacks to font width 0, alignment 1 and no flags.
    f.FromRow(2, QStringLiteral("预算\a预算\a尾"), QStringLiteral("880 130 14 400 100 0 宋体"));
    EXPECT_EQ(f.content, QStringLiteral("预算"));
    EXPECT_EQ(f.alignment, 1);
}

TEST(PrintFields, LinesBreakAtThePrintWidth)
{
    struct Case {
        int width;
        QString content;
        QStringList lines;
    };
    const QString twelve = QStringLiteral("一二三四五六七八九十百千");
    // The width counts characters, wide or narrow: twelve at 10 give 10 and 2, ten letters at 4
    // give 4, 4 and 2. At 3 the mixed text breaks after "ab", where the script changes, and not
    // after the third character. Width 0 turns breaking off.
    const Case cases[] = {
        {10, twelve, {twelve.left(10), twelve.mid(10)}},
        {3, QStringLiteral("ab中文"), {QStringLiteral("ab"), QStringLiteral("中文")}},
        {0, QStringLiteral("不折行的一段文字"), {QStringLiteral("不折行的一段文字")}},
        {4, QStringLiteral("abcdefghij"), {QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij")}},
    };
    for (const Case& c : cases) {
        CQoPrintData f;
        f.printWidth = c.width;
        QStringList lines;
        f.SplitLines(c.content, lines);
        EXPECT_EQ(lines, c.lines) << c.width << " " << c.content.toStdString();
    }
}

// A bill with a page row and three fields, the third offered for adding only.
class CBillPrint : public CQoPrint {
public:
    using CQoPrint::CQoPrint;
    // The three lists run in parallel, one entry per page, and the result is their number. The
    // first value of a page row is the paper width: 1800 for list 9600.
    int GetDefaultPages(QStringList& lists, QStringList& names, QStringList& numbers) override
    {
        lists << QStringLiteral("9600") << QStringLiteral("9601");
        names << QStringLiteral("支票") << QStringLiteral("进账单");
        numbers << QStringLiteral("1800 900 0 0 0") << QStringLiteral("2100 1000 0 0 1");
        return 2;
    }
    int GetDefaultFields(int list, QStringList& names, QStringList& contents, QStringList& numbers) override
    {
        // The second page, 9601, has no fields of its own.
        if (list != 9600)
            return 0;
        // The name of 备注 uses the packed form of RowName: no extra text, 0, then 2, which is
        // spacing 0, printed, kind 2, and an empty caption. Kind 2 keeps it out of the installed
        // rows.
        names << QStringLiteral("日期") << QStringLiteral("金额") << QStringLiteral("备注\b\b0\b2\b");
        contents << QStringLiteral("#yy年#mm月#dd日") << QStringLiteral("#je") << QStringLiteral("#bz");
        numbers << QStringLiteral("420 0 22 400 0 0 宋体") << QStringLiteral("1800 140 14 400 200 0 宋体")
                << QStringLiteral("880 130 14 400 100 0 宋体");
        // The overlong name sits in the second field, so the failure comes after the page row, and
        // a rollback has something to undo.
        if (tooWide)
            names[1] = QString(300, u'宽');
        return 3;
    }
    bool tooWide = false;
};

class PrintFieldRows : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(CreateTestTable(db, CSysPrtCs()));
    }
    // Reads the rows of list 9600 for one printer as "number:values". Row 0 is the page row; the
    // fields follow from 1.
    QStringList stored(const QString& printer)
    {
        QList<CQords> rows;
        CSysPrtCs r;
        r.LoadRows(&db, rows, 9600, -1, QString(), QString(), printer, false);
        QStringList out;
        for (const CQords& q : rows)
            out << QStringLiteral("%1:%2").arg(q.GetValue(CSysCsTab::ColCsN).GetInt(0)).arg(q.GetValue(CSysCsTab::ColCsVal).ToText());
        return out;
    }
};

TEST_P(PrintFieldRows, DefaultsAreInstalledPerPrinterOnFirstUse)
{
    CBillPrint bill(&db, 9600);
    QList<CQoPrintData> fields;
    // The table is empty, so this call installs the defaults first. It returns 2 because 备注 is not
    // installed.
    ASSERT_EQ(bill.LoadFields(&db, 9600, QStringLiteral("A"), fields), 2);
    EXPECT_EQ(fields.at(0).content, QStringLiteral("#yy年#mm月#dd日"));
    EXPECT_EQ(fields.at(1).alignment, 2);
    // The page row of the list, and the fields except the one only offered for adding, all on
    // the printer being installed.
    EXPECT_EQ(stored(QStringLiteral("A")), (QStringList{"0:1800 900 0 0 0", "1:420 0 22 400 0 0 宋体",
                                                         "2:1800 140 14 400 200 0 宋体"}));
    QList<CQoPrintData> offered;
    // A field naming one variable is offered, the date of three is not.
    ASSERT_EQ(bill.GetAvailableFields(9600, offered), 2);
    EXPECT_EQ(offered.at(0).content, QStringLiteral("#je"));
    EXPECT_EQ(offered.at(1).content, QStringLiteral("#bz"));

    // Another printer gets its own copy; changing it leaves the first alone.
    ASSERT_EQ(bill.LoadFields(&db, 9600, QStringLiteral("B"), fields = {}), 2);
    // SavePaper writes the object's whole page row. Only the width was set, so the installed
    // height of 900 gives way to the object's own 2970, seen in the check of B's rows below.
    bill.paperWidth = 2000;
    ASSERT_TRUE(bill.SavePaper(&db, 9600, QStringLiteral("B")));
    // A second object, so the widths come from the table and not from what `bill` still holds.
    CQoPrint reader(&db, 9600);
    EXPECT_EQ(reader.LoadPaper(&db, 9600, QStringLiteral("A")), 1);
    EXPECT_EQ(reader.paperWidth, 1800);
    EXPECT_EQ(reader.LoadPaper(&db, 9600, QStringLiteral("B")), 1);
    EXPECT_EQ(reader.paperWidth, 2000);
    CQoPrintData one;
    EXPECT_EQ(one.LoadOne(&db, 9600, 2, QStringLiteral("B")), 1);
    EXPECT_EQ(one.content, QStringLiteral("#je"));
    // Field 3 was never installed, and a missing row is answered with -1.
    EXPECT_EQ(one.LoadOne(&db, 9600, 3, QStringLiteral("B")), -1);
    // Installing again on A does not touch B.
    ASSERT_TRUE(bill.InstallDefaults(&db, 9600, QStringLiteral("A")));
    EXPECT_EQ(stored(QStringLiteral("B")).first(), QStringLiteral("0:2000 2970 0 0 0"));
    // Three rows for each of two printers: installing on A again replaced its rows instead of
    // adding to them.
    EXPECT_EQ(count("SysPrtCs"), 6);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
}

TEST_P(PrintFieldRows, AFailedInstallLeavesNothingAndTheFormSaysSo)
{
    CRightsApp app;
    app.SetPrinterName(QStringLiteral("A"));
    CFakePrinterDriver printer;
    InstallPaperChecks();
    QTemporaryDir out;
    PrintDialogsScope dialogs(out.filePath(QStringLiteral("bill.pdf")));
    CBillPrint bill(&db, 9600);
    bill.tooWide = true;
    QList<CQoPrintData> fields;
    EXPECT_EQ(bill.LoadFields(&db, 9600, QStringLiteral("A"), fields), -1);
    EXPECT_EQ(count("SysPrtCs"), 0) << "the page row written before the failure is rolled back";
    EXPECT_EQ(bill.Print(57607), 1) << "the form still prints, without fields";
    // One message in all: the failed LoadFields above said nothing, and the form reports it when
    // printing.
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("未定义打印字域！")});
    EXPECT_EQ(count("SysPrtCs"), 0);
    // InstallPaperChecks set hooks that outlive the test, so they are cleared for the next one.
    SetQoPrintHooks({});
}

TEST_P(PrintFieldRows, APrintedFormShowsItsVariables)
{
    CRightsApp app;
    app.SetPrinterName(QStringLiteral("A"));
    CFakePrinterDriver printer;
    InstallPaperChecks();
    QTemporaryDir out;
    PrintDialogsScope dialogs(out.filePath(QStringLiteral("bill.pdf")));
    // Nothing is installed yet; printing has to bring in the default fields before it can fill in
    // the variables.
    CBillPrint bill(&db, 9600);
    bill.AddVariable(QStringLiteral("#yy"), QStringLiteral("2024"));
    bill.AddVariable(QStringLiteral("#mm"), QStringLiteral("03"));
    bill.AddVariable(QStringLiteral("#dd"), QStringLiteral("15"));
    bill.AddVariable(QStringLiteral("#je"), QStringLiteral("1234.50"));
    // Replaces the value of a variable already added. An unknown name is refused and not added, as
    // the next line checks.
    EXPECT_TRUE(bill.SetVariable(QStringLiteral("#je"), QStringLiteral("4321.00")));
    EXPECT_FALSE(bill.SetVariable(QStringLiteral("#none"), QString()));
    ASSERT_EQ(bill.Print(57607), 1) << rec.messages.join(u'|').toStdString();
    // PdfText removes all blanks, so the expected texts are written without them and do not depend
    // on how the PDF spaces its characters.
    const QString text = PdfText(dialogs.pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("2024年03月15日"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("4321.00"))) << text.toStdString();
    // The fields keep their variables for the next print.
    EXPECT_EQ(bill.fields.at(1).content, QStringLiteral("#je"));
    SetQoPrintHooks({});
}

// Runs the PrintFieldRows cases; the PrintFields tests are plain TESTs and do not need it.
QOLT_ENGINE_SUITE(PrintFieldRows);

} // namespace
