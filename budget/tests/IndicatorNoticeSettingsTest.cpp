/*
 * Checks how the formal number and the paragraphs are formatted, and how page settings are stored,
 * read back and validated. The storage test is one sequence: defaults are saved, then four
 * changes, then a save made to fail, and the later steps rely on the rows left by the earlier
 * ones. Validation works in memory alone.
 */
#include "BudgetTablesFixture.h"

#include "budget/DocumentWords.h"
#include "budget/ZbPageSet.h"

#include <functional>

// The formal numbers, the paragraphs and the page settings of the indicator notice.
class IndicatorNoticeSettingsTest : public BudgetTablesTest {
protected:
    // Gives each stored row as "CSN=CSVAL", so one comparison catches a missing or superfluous row
    // as well as a wrong value. The order is numeric: 45 comes before 213, which a text sort would
    // reverse.
    QStringList pageRows()
    {
        QStringList cols[2];
        db.QueryColumns(QStringLiteral("Select CSN,CSVAL From SysCsTab Where CS=9153 Order By CSN"), cols, 2);
        QStringList rows;
        for (int i = 0; i < cols[0].size(); ++i)
            rows << cols[0][i] + u'=' + cols[1][i];
        return rows;
    }
};

TEST_P(IndicatorNoticeSettingsTest, FormalNumbersAndParagraphs)
{
    useYear(2006);
    CYsZb record;
    record.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
    record.GetLong(CYsZb::ColWordNumber) = 12;
    // The argument picks the form of the year: 5 gives ［2006］, 4 gives 〔2006〕, 12 the bare year,
    // and -1 drops both the year and the closing 号.
    EXPECT_EQ(record.FormatDocumentNumber(5), "财预［2006］12号");
    EXPECT_EQ(record.FormatDocumentNumber(4), "财预〔2006〕12号");
    EXPECT_EQ(record.FormatDocumentNumber(12), "财预200612号");
    EXPECT_EQ(record.FormatDocumentNumber(-1), "财预12");
    record.GetStr(CYsZb::ColWord).clear();
    EXPECT_EQ(record.FormatDocumentNumber(5), "");

    // Both ends of each paragraph are trimmed, tabs included. The flag then puts four blanks
    // before each paragraph but the first, even an empty one, so the four paragraphs of the third
    // case take three indents.
    const struct {
        const char* text;
        bool indent;
        const char* expected;
    } cases[] = {
        {"  第一行\r\n 第二行  ", true, "第一行\r\n    第二行"},
        {"  第一行\r\n 第二行  ", false, "第一行\r\n第二行"},
        {"\t甲\t\r\n乙\r\n\r\n丙", true, "甲\r\n    乙\r\n    \r\n    丙"},
        {"", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndentParagraphs(QString::fromUtf8(c.text), c.indent), QString::fromUtf8(c.expected)) << c.text;
}

TEST_P(IndicatorNoticeSettingsTest, PageSettingsStoreWhatDiffersFromTheDefaults)
{
    CZbPageSet settings;
    ASSERT_EQ(settings.Save(&db), 1) << error().toStdString();
    EXPECT_EQ(pageRows(), QStringList());
    // Load returns how many stored values it found; with none, the defaults stay in place.
    EXPECT_EQ(settings.Load(&db), 0);
    EXPECT_EQ(settings.fonts[1].faceName, "黑体");
    EXPECT_EQ(settings.fonts[5].height, 14);

    settings.fonts[1].faceName = QStringLiteral("仿宋");
    settings.fontColors[5] = 0x0000FF;
    settings.noteLineNumbers = QStringLiteral("2");
    settings.lineSpacing = 1.5;
    ASSERT_EQ(settings.Save(&db), 1) << error().toStdString();
    EXPECT_EQ(pageRows(), (QStringList{"0=1.500000", "4=2", "45=255", "213=仿宋"}));
    CZbPageSet loaded;
    loaded.fonts[1].faceName = QStringLiteral("x");
    EXPECT_EQ(loaded.Load(&db), 4);
    EXPECT_EQ(loaded.fonts[1].faceName, "仿宋");
    EXPECT_EQ(loaded.fontColors[5], 255);
    EXPECT_EQ(loaded.noteLineNumbers, "2");
    EXPECT_EQ(loaded.lineSpacing, 1.5);
    // None of the four rows belongs to fonts[0], so this 仿宋 is its default and not the value
    // stored for fonts[1].
    EXPECT_EQ(loaded.fonts[0].faceName, "仿宋");

    // A failing insert changes nothing.
    loaded.numberAlign = 0;
    // Only inserts into SysCsTab fail, so anything Save removes before inserting must be back once
    // it returns 0.
    CQodbs::SetStatementFault([](const QString& sql) { return sql.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) && sql.contains(QLatin1String("SysCsTab"), Qt::CaseInsensitive); });
    EXPECT_EQ(loaded.Save(&db), 0);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(pageRows(), (QStringList{"0=1.500000", "4=2", "45=255", "213=仿宋"}));
}

TEST_P(IndicatorNoticeSettingsTest, PageSettingsValidation)
{
    // Each case changes fresh defaults. Limits are tested at the edge: side margins of 1100 + 1000
    // just fill the width of 2100 and pass, while 1100 + 1001 gives -3. A number line level with
    // the title at 1800 is already refused. Code -10 covers two faults, so the message is compared
    // too.
    const struct {
        const char* name;
        std::function<void(CZbPageSet&)> change;
        int code;
        const char* message;
    } cases[] = {
        {"defaults", [](CZbPageSet&) {}, 0, ""},
        {"line spacing", [](CZbPageSet& s) { s.lineSpacing = 0.09; }, -1, "行距太小"},
        {"paper", [](CZbPageSet& s) { s.paperLength = 499; }, -2, "纸张太小"},
        {"margins fill the width", [](CZbPageSet& s) { s.marginLeft = 1100; s.marginRight = 1000; }, 0, ""},
        {"margins pass the width", [](CZbPageSet& s) { s.marginLeft = 1100; s.marginRight = 1001; }, -3,
         "纸张宽度无法与纸边距匹配"},
        {"margins pass the length", [](CZbPageSet& s) { s.marginTop = 2000; s.marginBottom = 971; }, -4,
         "纸张长度无法与纸边距匹配"},
        {"number line at the title", [](CZbPageSet& s) { s.numberLineTop = 1800; }, -5,
         "文号行到上纸边的距离应小开标题行到上纸边的距离"},
        {"title too low", [](CZbPageSet& s) { s.titleLineTop = 2078; }, -6, "标题行位置过于靠下"},
        {"blank lines", [](CZbPageSet& s) { s.blankLinesBeforeAddressee = 6; }, -7, "单位行前空行应在0～5之间"},
        {"no alignment", [](CZbPageSet& s) { s.numberAlign = -1; }, -8, "未选择文号对齐方式"},
        {"signer on the right", [](CZbPageSet& s) { s.numberAlign = 2; }, -9, "需要签发人时，文号对不能水平居右"},
        {"right without signer", [](CZbPageSet& s) { s.numberAlign = 2; s.needSigner = 0; }, 0, ""},
        {"blanks round the numbers", [](CZbPageSet& s) { s.noteLineNumbers = QStringLiteral(" 1 ; 3;4 "); }, 0, ""},
        {"an empty part", [](CZbPageSet& s) { s.noteLineNumbers = QStringLiteral("1;;3"); }, -10, "行号描述不正确"},
        {"a line too far", [](CZbPageSet& s) { s.noteLineNumbers = QStringLiteral("1;12"); }, -10,
         "行号应在0～10之间"},
        {"no line numbers", [](CZbPageSet& s) { s.noteLineNumbers.clear(); }, 0, ""},
        {"rule width", [](CZbPageSet& s) { s.noteLineWidth = 11; }, -12, "附注区域线粗应在1～10之间"},
        {"bracket style", [](CZbPageSet& s) { s.bracketStyle = -1; }, -11, "未选择文号年度用括号"},
    };
    for (const auto& c : cases) {
        CZbPageSet s;
        c.change(s);
        QString message;
        EXPECT_EQ(s.Validate(&message), c.code) << c.name;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.name;
    }
}

QOLT_ENGINE_SUITE(IndicatorNoticeSettingsTest);
