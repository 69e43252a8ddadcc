/*
 * Tests the two checks a document header passes before it is saved. NormalizeIndicatorNumber
 * rewrites the typed number in place and runs here without a database. CheckIndicatorFormalNumber
 * weighs the word and number of a header against registered words and stored documents, so its
 * cases first fill the tables through the fixture and then compare result, offending column and
 * error text.
 */
#include "BudgetTablesFixture.h"

#include "budget/DocumentWords.h"
#include "budget/IndicatorHeaderChecks.h"

#include <gtest/gtest.h>

TEST(IndicatorNumber, DigitsAndLetterNumbersArePaddedOrRefused)
{
    // The digits are filled with zeros to a total length of five, the letter counting as one:
    // "A12" keeps its A and becomes A0012. Surrounding blanks are dropped, and digits that are all
    // zero are refused.
    const struct {
        const char* typed;
        const char* stored; // empty: refused
        const char* message;
    } cases[] = {
        {"12", "00012", ""},
        {"A12", "A0012", ""},
        {" B7 ", "B0007", ""},
        {"99999", "99999", ""},
        {"a12", "", "单号的首位应该是一个大写字母"},
        {"A1B", "", "除首位外，单号应该是数字"},
        {"00000", "", "单号错误"},
        {"A0000", "", "单号错误"},
        {"A", "", "单号错误"},
        {"123456", "", "单号错误"},
        {"A12345", "", "单号错误"},
        {"", "", "单号不能为空"},
    };
    for (const auto& c : cases) {
        QString number = QString::fromUtf8(c.typed);
        QString message;
        const bool ok = NormalizeIndicatorNumber(number, message);
        EXPECT_EQ(ok, *c.stored != 0) << c.typed;
        EXPECT_EQ(ok ? number : message, QString::fromUtf8(*c.stored ? c.stored : c.message)) << c.typed;
        if (!ok) {
            // A refused number stays exactly as typed; only success may write to it.
            EXPECT_EQ(number, QString::fromUtf8(c.typed)) << c.typed;
        }
    }
}

class IndicatorHeaderChecksTest : public BudgetTablesTest {
protected:
    // The number A0009 differs from the stored A0001, so these headers count as other documents.
    CYsZb header(const QString& kind, const QString& word, int number)
    {
        CYsZb h = zb(QStringLiteral("01"), QStringLiteral("202303"), QStringLiteral("A0009"), kind, 1);
        h.GetStr(CYsZb::ColWord) = word;
        h.GetLong(CYsZb::ColWordNumber) = number;
        return h;
    }
    // The outcome as "result field message".
    QString check(CYsZb h, const CYsZb* saved = nullptr)
    {
        // Clears the text of the previous call, which would otherwise pass for the message of this
        // one.
        db.SetErrorText(QString());
        int field = -1;
        const int result = CheckIndicatorFormalNumber(&db, h, saved, field);
        // Acceptance blanks field and message, so it reads "1 -1 " with a trailing blank.
        return QStringLiteral("%1 %2 %3").arg(result).arg(result == 1 ? -1 : field).arg(result == 1 ? QString() : error());
    }
};

TEST_P(IndicatorHeaderChecksTest, FormalNumberIsRegisteredPositiveAndUnique)
{
    ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("财预"), QString())) << error().toStdString();
    CYsZb stored = header(QStringLiteral("2201"), QStringLiteral("财预"), 5);
    stored.GetStr(CCwBill::ColDocument) = QStringLiteral("A0001");
    store(stored);
    // The same word and number a year later belong to another series.
    CYsZb later = stored;
    // Number 6 is taken only in 2024, so the 2023 header with 6 below must pass.
    later.GetStr(CCwBill::ColMonth) = QStringLiteral("202403");
    later.GetLong(CYsZb::ColWordNumber) = 6;
    store(later);

    const QString word = QString::number(CYsZb::ColWord);
    const QString number = QString::number(CYsZb::ColWordNumber);
    EXPECT_EQ(check(header(QStringLiteral("2201"), QStringLiteral("财预"), 0)), "0 " + number + " 文号应该是正数");
    EXPECT_EQ(check(header(QStringLiteral("2201"), QString(), 3)), "0 " + word + " " + kNoDocumentWordMessage);
    // Part of a registered word is no match.
    EXPECT_EQ(check(header(QStringLiteral("2201"), QStringLiteral("财"), 3)), "0 " + word + " 文号字不存在");
    // Kind 3101 collides with the stored 2201: the series is shared across these kinds.
    EXPECT_EQ(check(header(QStringLiteral("3101"), QStringLiteral("财预"), 5)), "0 " + number + " 文号“5”已存在");
    EXPECT_EQ(check(header(QStringLiteral("3101"), QStringLiteral("财预"), 6)), "1 -1 ");
    // The stored document saved again with its own word and number is no duplicate of itself;
    // changing only the number counts again.
    EXPECT_EQ(check(stored, &stored), "1 -1 ");
    CYsZb renumbered = stored;
    renumbered.GetLong(CYsZb::ColWordNumber) = 5;
    CYsZb savedAs = stored;
    // With 4 as the saved number, 5 counts as a change and is looked up, which finds the stored
    // row.
    savedAs.GetLong(CYsZb::ColWordNumber) = 4;
    EXPECT_EQ(check(renumbered, &savedAs), "0 " + number + " 文号“5”已存在");

    // Budget revenue carries no formal number, whatever the form showed.
    CYsZb revenue = header(QStringLiteral("1101"), QStringLiteral("不存在"), -2);
    // Called directly, because check() works on a copy and would hide that the word and number are
    // cleared.
    int field = -1;
    EXPECT_EQ(CheckIndicatorFormalNumber(&db, revenue, nullptr, field), 1);
    EXPECT_TRUE(revenue.GetStr(CYsZb::ColWord).isEmpty());
    EXPECT_EQ(revenue.GetLong(CYsZb::ColWordNumber), 0);

    // A word with a quote is data, not SQL.
    EXPECT_EQ(check(header(QStringLiteral("2201"), QStringLiteral("财'预"), 3)), "0 " + word + " 文号字不存在");
}

QOLT_ENGINE_SUITE(IndicatorHeaderChecksTest);
