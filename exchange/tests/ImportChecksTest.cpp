#include "exchange/ImportChecks.h"
#include "exchange/ImportRows.h"
#include "foundation/util/tests/PrintQString.h"
#include "ledger/CCwBill.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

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

// An amount is read to the very double Qt reads from its text, so that no amount of a file
// comes in a rounding apart from what it used to be: texts of every length and form a file
// writes, and many made from a fixed seed.
TEST(ImportChecks, AnAmountReadsToTheDoubleQtReads)
{
    QStringList texts {QStringLiteral("0.1"), QStringLiteral("+0.30"), QStringLiteral("-0"), QStringLiteral("-0.00"),
                       QStringLiteral("00012.50"), QStringLiteral("5."), QStringLiteral(".005"),
                       QStringLiteral("123456789012.345678"), QStringLiteral("9007199254740993"),
                       QStringLiteral("0.1234567890123456789012345"), QStringLiteral("99999999999999.995"),
                       QStringLiteral("2.675"), QStringLiteral("1.005"), QStringLiteral("-8.875")};
    std::uint64_t seed = 0x9e3779b97f4a7c15ULL;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int n = 0; n < 20000; ++n) {
        QString text = next() % 3 == 0 ? QStringLiteral("-") : QString();
        text += QString::number(next() % 100000000000000ULL);
        const int decimals = int(next() % 8);
        if (decimals > 0)
            text += u'.' + QString::number(next() % 100000000ULL).rightJustified(8, u'0').left(decimals);
        texts << text;
    }
    for (const QString& text : std::as_const(texts)) {
        double read = 0;
        ASSERT_TRUE(ReadImportAmount(text, read, {30, 8})) << text.toStdString();
        bool ok = false;
        const double qt = QStringView(text).toDouble(&ok);
        ASSERT_TRUE(ok) << text.toStdString();
        EXPECT_EQ(std::memcmp(&read, &qt, sizeof read), 0) << text.toStdString() << ": " << read << " against " << qt;
    }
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

// A text longer than its column is cut to the column's width, whether the row is fitted alone or
// through a fit made once for its record class; a text that fits and the other values stay.
TEST(ImportChecks, ARowIsCutToItsColumnsWidths)
{
    CQoDbColArray columns;
    CCwBill().GetColumns(columns);
    const int summaryWidth = columns.at(CCwBill::ColSummary).width;
    const int accountWidth = columns.at(CCwBill::ColAccount).width;
    ASSERT_GT(summaryWidth, 0);
    ASSERT_GT(accountWidth, 0);

    CCwBill row;
    row.GetStr(CCwBill::ColSummary) = QString(summaryWidth + 3, u'摘');
    row.GetStr(CCwBill::ColAccount) = QString(accountWidth, u'1');
    row.GetStr(CCwBill::ColMaker) = QStringLiteral("102");
    row.GetDouble(CCwBill::ColAmount) = 12.5;
    row.GetLong(CCwBill::ColDirection) = -1;

    CCwBill alone(row);
    FitToColumns(alone);
    const CQoColumnFit fit{CCwBill()};
    CCwBill batched(row);
    fit.Fit(batched);
    for (const CCwBill* fitted : {&alone, &batched}) {
        EXPECT_EQ(fitted->GetStr(CCwBill::ColSummary), QString(summaryWidth, u'摘'));
        EXPECT_EQ(fitted->GetStr(CCwBill::ColAccount), QString(accountWidth, u'1'));
        EXPECT_EQ(fitted->GetStr(CCwBill::ColMaker), QStringLiteral("102"));
        EXPECT_EQ(fitted->GetDouble(CCwBill::ColAmount), 12.5);
        EXPECT_EQ(fitted->GetLong(CCwBill::ColDirection), -1);
    }
    ASSERT_EQ(alone.GetValueCount(), batched.GetValueCount());
    for (int i = 0; i < alone.GetValueCount(); ++i)
        EXPECT_EQ(alone.GetValue(i).ToText(), batched.GetValue(i).ToText()) << "column " << i;
}
