#include "exchange/ImportChecks.h"
#include "foundation/util/tests/PrintQString.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What a file writes as an amount is taken only when it is a plain decimal number that is finite
// and fits its column; anything else refuses the line that holds it.
TEST(ImportChecks, AnAmountIsAPlainFiniteNumberThatFitsItsColumn)
{
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"", true, 0},
        {"  50000.00 ", true, 50000},
        {"-12.5", true, -12.5},
        {"+3", true, 3},
        {".5", true, 0.5},
        {"99999999999999.99", true, 99999999999999.99},
        {"-999999999999999.5", true, -999999999999999.5},
        // Seventeen integer digits do not fit NUMERIC(18,2).
        {"12345678901234567", false, 0},
        {"123456789012345678901234567890", false, 0},
        {"5O000.OO", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"-inf", false, 0},
        {"1e309", false, 0},
        {"1e5", false, 0},
        {"50,000.00", false, 0},
        {"1.2.3", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"--1", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_EQ(ReadImportAmount(QString::fromLatin1(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    double value = 0;
    EXPECT_FALSE(ReadImportAmount(QString(400, u'9'), value)) << "four hundred digits";
    // A quantity column keeps six decimals and so holds twelve integer digits.
    EXPECT_TRUE(ReadImportAmount(QStringLiteral("999999999999.5"), value, kQoQuantityColumn));
    EXPECT_FALSE(ReadImportAmount(QStringLiteral("9999999999999"), value, kQoQuantityColumn));
    EXPECT_FALSE(CheckImportAmount(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(CheckImportAmount(std::numeric_limits<double>::infinity()));
}

TEST(ImportChecks, AVoucherDateIsARealDayOfTheYear)
{
    const struct {
        const char* text;
        const char* why; // "" taken
        const char* day;
    } cases[] = {
        {"20230105", "", "20230105"},
        {"2023-01-05", "", "20230105"},
        {"2023/1/5", "", "20230105"},
        {" 2023.12.31 ", "", "20231231"},
        {"20240229", "日期不在本年度内", ""},
        {"20221231", "日期不在本年度内", ""},
        {"20230230", "日期不是有效日期", ""},
        {"20231301", "日期不是有效日期", ""},
        {"2023ab01", "日期不是有效日期", ""},
        {"99999999", "日期不是有效日期", ""},
        {"2023015", "日期不是有效日期", ""},
        {"", "日期不是有效日期", ""},
        {"2023-01", "日期不是有效日期", ""},
    };
    for (const auto& c : cases) {
        QString day;
        EXPECT_EQ(CheckImportDate(QString::fromUtf8(c.text), 2023, &day), QString::fromUtf8(c.why)) << c.text;
        EXPECT_EQ(day, QString::fromLatin1(c.day)) << c.text;
    }
}

// A source lists the years from its set-up on as far as its books reach, never thousands of
// them for one stray period.
TEST(ImportChecks, ASourceListsOnlyTheYearsItsSetUpCanReach)
{
    EXPECT_EQ(SourceYearRange(2021, 2023, 2021), (QList<int> {2021, 2022, 2023}));
    EXPECT_EQ(SourceYearRange(2021, 2021 + 178956970, 2021).size(), kQoSourceYearSpan + 1);
    EXPECT_EQ(SourceYearRange(1900, 9999, 1900).last(), 1900 + kQoSourceYearSpan);
    EXPECT_TRUE(SourceYearRange(2023, 2021, 2023).isEmpty());
    EXPECT_FALSE(CheckSourceYear(1899, 1900));
    EXPECT_FALSE(CheckSourceYear(qint64(2021) + 178956970, 2021));
    EXPECT_EQ(LastSourcePeriod(2021), 12 * (kQoSourceYearSpan + 1));
    EXPECT_EQ(LastSourcePeriod(9999), 12);
}

TEST(ImportChecks, AFileBeyondTheBoundIsRefusedBeforeItIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kQoImportFileMaxBytes + 1)); // sparse: nothing is written
    f.close();
    QString why;
    EXPECT_FALSE(CheckImportFileSize(path, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("超过了导入文件的上限"))) << why.toStdString();
    EXPECT_TRUE(CheckImportFileSize(path, nullptr, kQoImportFileMaxBytes + 1));
}

TEST(ImportChecks, TheTallyTellsLinesAndVouchersLeftOut)
{
    CQoImportTally tally;
    EXPECT_TRUE(tally.Report().isEmpty());
    tally.Skip(QStringLiteral("记账凭证"), ImportBadAmountReason());
    tally.Skip(QStringLiteral("记账凭证"), ImportBadAmountReason());
    tally.Skip(QStringLiteral("记账凭证"), ImportUnreadableLineReason());
    tally.RefuseVoucher(QStringLiteral("202301"), QStringLiteral("记0001"), QStringLiteral("借贷不平衡"));
    EXPECT_EQ(tally.SkippedLines(), 3);
    EXPECT_EQ(tally.Report(), QStringLiteral("有3行数据不能使用，未导入：\n记账凭证：无法读取1行，金额不是有效数字或超出范围2行\n"
                                             "下列1张凭证未导入：\n2023年01月 记0001（借贷不平衡）"));
}
