/*
 * Tests a value that carries a type code and stores an integer, double, date, text or bytes
 * according to the class of that code, along with the day count behind its dates. Small helpers
 * create a value from a code and fill it through the matching typed reference, so a test starts
 * from known content. The checks then show that conversion, comparison, addition and SQL binding
 * follow the class of the value they are called on, while the exact code is kept separately.
 * Numbers are often read through a six-decimal text, which explains many of the expected results.
 */
#include "foundation/records/CQov.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// The code has to be set before the reference is taken, because a typed reference to a value of
// another class throws.
CQov Int(int n)
{
    CQov v = CQov::OfType(QoTypeInteger);
    v.IntRef() = n;
    return v;
}

// The type must belong to the double class, such as QoTypeCurrency; any other class makes
// DoubleRef throw.
CQov Dbl(double d, int type = QoTypeDouble)
{
    CQov v = CQov::OfType(type);
    v.DoubleRef() = d;
    return v;
}

// Day count and status are stored independently, so a test can build a null date that still holds
// a nonzero day count.
CQov Date(double days, int status = QoDateValid)
{
    CQov v = CQov::OfType(QoTypeFileTime);
    v.DateRef() = {days, status};
    return v;
}

CQov Text(const QString& s, int type = QoTypeWChar)
{
    CQov v = CQov::OfType(type);
    v.TextRef() = s;
    return v;
}

constexpr double kSecond = 1.0 / 86400.0;
} // namespace

TEST(CQovClasses, EveryCodeFallsIntoItsValueClass)
{
    // Pairs of a code and its expected class. A class is named by one of its own codes, so 3, 64
    // and 203 map to themselves, and 0 stays 0 for a value without a type.
    const struct {
        int code;
        int cls;
    } cases[] = {{0, 0},     {2, 3},     {3, 3},     {20, 3},    {11, 11},   {4, 5},     {131, 5},
                 {6, 6},     {64, 64},   {135, 64},  {200, 203}, {202, 203}, {203, 203}, {128, 205},
                 {205, 205}, {130, 130}, {7, 130},   {72, 130}};
    for (const auto& c : cases)
        EXPECT_EQ(CQov::NormalizeFieldType(c.code), c.cls) << c.code;
    // The code is kept as given.
    EXPECT_EQ(CQov::OfType(202).GetType(), 202);
}

TEST(CQovText, NumbersPassThroughSixDecimals)
{
    EXPECT_EQ(Dbl(2.5).ToText(), QStringLiteral("2.500000"));
    EXPECT_EQ(Dbl(12.5, QoTypeCurrency).ToText(), QStringLiteral("12.500000"));
    EXPECT_EQ(Int(-3).ToText(), QStringLiteral("-3"));
    // Dates, bytes and untyped values have no text form here and give an empty string rather than
    // an error.
    EXPECT_EQ(Date(45000.5).ToText(), QString());
    EXPECT_EQ(CQov::OfType(QoTypeLongVarBinary).ToText(), QString());
    EXPECT_EQ(CQov().ToText(), QString());
    // Read back through that text, a double is rounded to six decimals.
    EXPECT_DOUBLE_EQ(Dbl(0.0000004).GetDouble(), 0.0);
    // The stored 1.0000026 prints as 1.000003, and GetDouble returns that rounded number;
    // DoubleRef gives the unrounded one.
    EXPECT_DOUBLE_EQ(Dbl(1.0000026).GetDouble(), 1.000003);
}

TEST(CQovText, SetFromTextConvertsByClass)
{
    // Integers are cut toward zero and capped at the 32-bit maximum. Doubles first lose commas and
    // blanks and accept full-width digits, then the leading numeric part is read, so "1.2.3" gives
    // 1.2 and "x1" gives 0. Text is stored untouched, blanks included.
    const struct {
        int type;
        const char* text;
        const char* expected;
    } cases[] = {
        {QoTypeInteger, "12.9", "12"},
        {QoTypeInteger, "-12.9", "-12"},
        {QoTypeInteger, " 7 ", "7"},
        {QoTypeInteger, "abc", "0"},
        {QoTypeInteger, "", "0"},
        {QoTypeInteger, "99999999999", "2147483647"},
        {QoTypeBoolean, "1", "1"},
        {QoTypeDouble, "1,234.5", "1234.500000"},
        {QoTypeDouble, " 1 234.50\t", "1234.500000"},
        {QoTypeDouble, "１２", "12.000000"},
        {QoTypeDouble, "12abc", "12.000000"},
        {QoTypeDouble, "1.2.3", "1.200000"},
        {QoTypeDouble, "-0.5", "-0.500000"},
        {QoTypeDouble, "x1", "0.000000"},
        {QoTypeCurrency, "+3", "3.000000"},
        {QoTypeWChar, " as is ", " as is "},
        {QoTypeLongVarWChar, "long", "long"},
    };
    for (const auto& c : cases) {
        CQov v = CQov::OfType(c.type);
        v.SetFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(v.ToText(), QString::fromUtf8(c.expected)) << c.type << " " << c.text;
        EXPECT_EQ(v.GetType(), c.type);
    }
    // Setting text leaves a date as it was, and an untyped value does not gain storage from it.
    CQov date = Date(100.25);
    date.SetFromText(QStringLiteral("2024-01-01"));
    EXPECT_DOUBLE_EQ(date.DateRef().days, 100.25);
    CQov none;
    none.SetFromText(QStringLiteral("x"));
    EXPECT_FALSE(none.HasStorage());
}

TEST(CQovText, IntegerDefaultsDependOnTheClass)
{
    // For a QoTypeWChar text, GetInt returns the default when the text is empty or blank, but a
    // long text gives 0. GetIntOr honours the default for the long text too. Text that is present
    // but unreadable, like "x", gives 0 and not the default.
    EXPECT_EQ(Text(QString()).GetInt(-1), -1);
    EXPECT_EQ(Text(QString(), QoTypeLongVarWChar).GetInt(-1), 0);
    EXPECT_EQ(Text(QStringLiteral("  ")).GetInt(-1), -1);
    EXPECT_EQ(Text(QString(), QoTypeLongVarWChar).GetIntOr(-1), -1);
    EXPECT_EQ(Text(QStringLiteral("12.5")).GetInt(-1), 12);
    EXPECT_EQ(Text(QStringLiteral("x")).GetInt(-1), 0);
    EXPECT_EQ(Dbl(-2.5).GetIntOr(9), -2);
    EXPECT_EQ(Date(45000).GetInt(-1), 0);
    EXPECT_TRUE(Int(2).IsNonZero());
    // The test for nonzero sees the truncated integer, so "0.9" counts as zero.
    EXPECT_FALSE(Text(QStringLiteral("0.9")).IsNonZero());
}

TEST(CQovEmpty, ClearAndEmptyByClass)
{
    CQov amount = Dbl(12.34);
    amount.Clear();
    // A cleared amount reads as empty (and holds nothing but zero).
    EXPECT_TRUE(amount.IsEmpty());
    EXPECT_DOUBLE_EQ(amount.DoubleRef(), 0.0);
    EXPECT_TRUE(Dbl(0.0).IsEmpty());
    EXPECT_TRUE(Dbl(-0.00000009).IsEmpty());
    // Emptiness is judged on the stored number with a tiny tolerance, not on the text: 0.0000002
    // would print as 0.000000 and still is not empty.
    EXPECT_FALSE(Dbl(0.0000002).IsEmpty());

    CQov number = Int(5);
    number.Clear();
    EXPECT_TRUE(number.IsEmpty());
    CQov text = Text(QStringLiteral("a"), QoTypeLongVarWChar);
    text.Clear();
    EXPECT_TRUE(text.IsEmpty());
    CQov bytes = CQov::OfType(QoTypeLongVarBinary);
    bytes.BytesRef() = CBlob(QByteArray("xy"));
    EXPECT_FALSE(bytes.IsEmpty());
    bytes.Clear();
    EXPECT_TRUE(bytes.IsEmpty());
    // Clear does not touch a date, and a date does not count as empty even at day 0 or with null
    // status, so callers must look at the status instead.
    CQov date = Date(3.5);
    date.Clear();
    EXPECT_DOUBLE_EQ(date.DateRef().days, 3.5);
    EXPECT_FALSE(Date(0).IsEmpty());
    EXPECT_FALSE(Date(0, QoDateNull).IsEmpty());
    EXPECT_TRUE(CQov().IsEmpty());
}

TEST(CQovEqual, NumbersWithinAMillionth)
{
    EXPECT_TRUE(Int(5).IsEqual(Text(QStringLiteral("5.0000001"))));
    EXPECT_FALSE(Int(5).IsEqual(Text(QStringLiteral("5.000002"))));
    // Both are read through their six-decimal texts: 1.000000 and 1.000003.
    EXPECT_FALSE(Dbl(1.0000004).IsEqual(Dbl(1.0000026)));
    // The texts are 1.000000 and 1.000001; a gap of one millionth still counts as equal.
    EXPECT_TRUE(Dbl(1.0000004).IsEqual(Dbl(1.0000006)));
    EXPECT_TRUE(Dbl(3, QoTypeCurrency).IsEqual(Int(3)));
}

TEST(CQovEqual, TextsExactly)
{
    EXPECT_FALSE(Text(QStringLiteral("ABC")).IsEqual(Text(QStringLiteral("abc"))));
    EXPECT_FALSE(Text(QStringLiteral("ABC ")).IsEqual(Text(QStringLiteral("ABC"))));
    EXPECT_TRUE(Text(QStringLiteral("5")).IsEqual(Int(5)));
    // The left operand picks the comparison. A text on the left compares characters, "5.0" against
    // "5", whereas an integer on the left reads the other side as a number.
    EXPECT_FALSE(Text(QStringLiteral("5.0")).IsEqual(Int(5)));
}

TEST(CQovEqual, DatesWithinHalfASecondAndByStatus)
{
    const double day = 45000.25;
    EXPECT_TRUE(Date(day).IsEqual(Date(day + 0.4 * kSecond)));
    EXPECT_FALSE(Date(day).IsEqual(Date(day + 0.6 * kSecond)));
    // Two null dates match whatever their day counts, two invalid dates do not match even with the
    // same count, and differing statuses do not match.
    EXPECT_TRUE(Date(0, QoDateNull).IsEqual(Date(5, QoDateNull)));
    EXPECT_FALSE(Date(0, QoDateInvalid).IsEqual(Date(0, QoDateInvalid)));
    EXPECT_FALSE(Date(0, QoDateNull).IsEqual(Date(0, QoDateInvalid)));
    EXPECT_FALSE(Date(0, QoDateNull).IsEqual(Date(0)));
    // Before day 0 the fraction still adds a time of day: -1.25 and -1.2500001 are close.
    EXPECT_TRUE(Date(-1.25).IsEqual(Date(-1.25 - 0.4 * kSecond)));
    // -1.25 is 06:00 on 29 December 1899 and -0.75 is 18:00 on 30 December, so the plain
    // difference of the numbers does not give the elapsed time.
    EXPECT_FALSE(Date(-1.25).IsEqual(Date(-0.75)));
}

TEST(CQovEqual, StorageAndBytes)
{
    EXPECT_TRUE(CQov().IsEqual(CQov()));
    EXPECT_FALSE(CQov().IsEqual(Int(0)));
    EXPECT_FALSE(Int(0).IsEqual(CQov()));
    CQov a = CQov::OfType(QoTypeLongVarBinary);
    CQov b = CQov::OfType(QoTypeVarBinary);
    EXPECT_TRUE(a.IsEqual(b));
    // The explicit length keeps the bytes after the embedded zero. Without it both arrays would
    // end at "a" and compare equal.
    a.BytesRef() = CBlob(QByteArray("a\0b", 3));
    b.BytesRef() = CBlob(QByteArray("a\0c", 3));
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(Text(QStringLiteral("a"))));
}

TEST(CQovAdd, ByClass)
{
    CQov amount = Dbl(1.5);
    // The addend is read through its six-decimal text, so 0.0000004 arrives as 0 and the sum stays
    // exactly 1.5.
    amount.Add(Dbl(0.0000004));
    EXPECT_DOUBLE_EQ(amount.DoubleRef(), 1.5);
    amount.Add(Text(QStringLiteral("1,000")));
    EXPECT_DOUBLE_EQ(amount.DoubleRef(), 1001.5);
    CQov count = Int(2);
    // The addend is truncated before the sum: 2 + 2 gives 4, not 4.9 cut to 4.
    count.Add(Dbl(2.9));
    EXPECT_EQ(count.IntRef(), 4);
    CQov text = Text(QStringLiteral("a"));
    text.Add(Int(7));
    EXPECT_EQ(text.TextRef(), QStringLiteral("a7"));
    CQov none;
    none.Add(Int(1));
    EXPECT_FALSE(none.HasStorage());
    text.Add(CQov());
    EXPECT_EQ(text.TextRef(), QStringLiteral("a7"));
}

TEST(CQovCopy, KeepsItsCodeWithinItsClass)
{
    CQov typed = CQov::OfType(QoTypeVarWChar);
    typed = CQov(QStringLiteral("abc"));  // class 130 into class 203: retyped
    EXPECT_EQ(typed.GetType(), QoTypeWChar);

    CQov small = CQov::OfType(QoTypeSmallInt);
    // Assignment within one class copies the content only; across classes the target also takes
    // the source's code, as in the case above.
    small = Int(42);  // both integers: keeps its own code
    EXPECT_EQ(small.GetType(), QoTypeSmallInt);
    EXPECT_EQ(small.IntRef(), 42);

    CQov number = Int(1);
    number.AssignText(QStringLiteral("x"));
    EXPECT_EQ(number.GetType(), QoTypeWChar);
    EXPECT_EQ(number.TextRef(), QStringLiteral("x"));

    // A text or an integer value becomes a double holding the number.
    EXPECT_EQ(number.AssignDouble(2.25).GetType(), QoTypeDouble);
    EXPECT_DOUBLE_EQ(number.DoubleRef(), 2.25);
    CQov count = Int(3);
    EXPECT_EQ(count.AssignDouble(-0.5).GetType(), QoTypeDouble);
    EXPECT_DOUBLE_EQ(count.GetDouble(), -0.5);

    number = CQov();
    EXPECT_FALSE(number.HasStorage());
    EXPECT_EQ(number.GetType(), 0);

    // Unlike assignment, copy construction takes over the source's code. Changing to a type of
    // another class then starts from zero instead of converting 2.5 to 2.
    CQov copy(Dbl(2.5, QoTypeNumeric));
    EXPECT_EQ(copy.GetType(), QoTypeNumeric);
    copy.SetType(QoTypeInteger);
    EXPECT_EQ(copy.IntRef(), 0);
}

TEST(CQovViews, AViewOfAnotherClassThrows)
{
    // Typed references check the class and do not convert. A boolean shares the integer class, so
    // IntRef works on it.
    CQov number = Int(1);
    EXPECT_THROW(number.TextRef(), std::invalid_argument);
    EXPECT_THROW(number.DoubleRef(), std::invalid_argument);
    EXPECT_THROW(CQov().IntRef(), std::invalid_argument);
    CQov flag = CQov::OfType(QoTypeBoolean);
    EXPECT_NO_THROW(flag.IntRef() = 1);
}

TEST(CQovSql, BindsByItsOwnClass)
{
    const QVariant empty = Text(QString()).ToSqlValue();
    EXPECT_EQ(empty.typeId(), QMetaType::QString);
    EXPECT_FALSE(empty.toString().isNull());  // an empty text is bound as '', not NULL

    EXPECT_EQ(Int(7).ToSqlValue(), QVariant(7));
    EXPECT_EQ(Dbl(1.25, QoTypeCurrency).ToSqlValue(), QVariant(1.25));
    const QVariant date = Date(2.5).ToSqlValue();
    EXPECT_EQ(date.toDateTime(), QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    // A null date is written as NULL, not as 30 December 1899.
    const QVariant nullDate = Date(0, QoDateNull).ToSqlValue();
    // The null still carries the QDateTime type, so the bound parameter keeps its type. Empty
    // bytes also bind as null, unlike empty text, and an untyped value gives an invalid variant.
    EXPECT_TRUE(nullDate.isNull());
    EXPECT_EQ(nullDate.typeId(), QMetaType::QDateTime);
    EXPECT_TRUE(CQov::OfType(QoTypeLongVarBinary).ToSqlValue().isNull());
    EXPECT_FALSE(CQov().ToSqlValue().isValid());
    EXPECT_EQ(CQov::SqlMetaType(QoTypeBoolean), QMetaType::fromType<int>());
}

TEST(CQovSql, ReadsByItsOwnClassWhateverTheDriverSays)
{
    CQov number = CQov::OfType(QoTypeInteger);
    number.FromSqlValue(QVariant(QStringLiteral("12.7")));
    EXPECT_EQ(number.IntRef(), 12);
    number.FromSqlValue(QVariant(-12.7));
    EXPECT_EQ(number.IntRef(), -12);
    number.FromSqlValue(QVariant(qlonglong(5)));
    EXPECT_EQ(number.IntRef(), 5);
    // The same object is reused, so a null must overwrite the 5 from the previous read with 0.
    number.FromSqlValue(QVariant(QMetaType::fromType<int>()));
    EXPECT_EQ(number.IntRef(), 0);

    CQov amount = CQov::OfType(QoTypeDouble);
    amount.FromSqlValue(QVariant(QStringLiteral("1234.5600")));
    EXPECT_DOUBLE_EQ(amount.DoubleRef(), 1234.56);

    CQov text = CQov::OfType(QoTypeWChar);
    // Trailing blanks and tabs are dropped on reading from SQL, which SetFromText does not do.
    text.FromSqlValue(QVariant(QStringLiteral("ab  \t")));
    EXPECT_EQ(text.TextRef(), QStringLiteral("ab"));
    text.FromSqlValue(QVariant());
    EXPECT_EQ(text.TextRef(), QString());
    EXPECT_EQ(text.GetType(), QoTypeWChar);

    CQov date = CQov::OfType(QoTypeFileTime);
    date.FromSqlValue(QVariant(QStringLiteral("2024-03-05 10:11:12")));
    EXPECT_EQ(date.DateRef().ToDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)));
    date.FromSqlValue(QVariant(QDateTime(QDate(2024, 3, 6), QTime(1, 2, 3, 400))));
    EXPECT_EQ(date.DateRef().ToIsoText(), QStringLiteral("2024-03-06 01:02:03.400"));
    // Unreadable text replaces the earlier date with an invalid one, so a stale moment cannot
    // remain.
    date.FromSqlValue(QVariant(QStringLiteral("not a date")));
    EXPECT_EQ(date.DateRef().status, QoDateInvalid);

    CQov untyped;
    // The second argument supplies the type when the value has none; without it, as below, the
    // class comes from the variant's own type.
    untyped.FromSqlValue(QVariant(QStringLiteral("7")), QoTypeInteger);
    EXPECT_EQ(untyped.GetType(), QoTypeInteger);
    EXPECT_EQ(untyped.IntRef(), 7);
    CQov guessed;
    guessed.FromSqlValue(QVariant(QByteArray("\x01\x02", 2)));
    EXPECT_EQ(guessed.GetClass(), QoTypeLongVarBinary);
    EXPECT_EQ(guessed.BytesRef().GetSize(), 2);
}

TEST(QoDateValueTest, DaysSinceTheLastDayOf1899)
{
    EXPECT_DOUBLE_EQ(QoDateValue::FromDate(QDate(1899, 12, 30)).days, 0.0);
    EXPECT_DOUBLE_EQ(QoDateValue::FromDate(QDate(1900, 1, 1)).days, 2.0);
    // 29 December is day -1 and 06:00 is a quarter of a day, written as -1.25 because the fraction
    // is appended to the day number and not added to it.
    EXPECT_DOUBLE_EQ(QoDateValue::FromDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))).days, -1.25);
    EXPECT_EQ((QoDateValue{-1.25, QoDateValid}).ToDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // The last millisecond of a year shows any rounding loss in the double, since a slight excess
    // would roll over into the next year.
    const QDateTime moment(QDate(2023, 12, 31), QTime(23, 59, 59, 999));
    EXPECT_EQ(QoDateValue::FromDateTime(moment).ToDateTime(), moment);
    EXPECT_FALSE(QoDateValue::Null().ToDateTime().isValid());
    EXPECT_EQ(QoDateValue::FromIsoText(QStringLiteral("20240305")).ToIsoText(), QStringLiteral("2024-03-05 00:00:00"));
    // Empty text means a null date, while text that cannot be read gives an invalid one.
    EXPECT_EQ(QoDateValue::FromIsoText(QString()).status, QoDateNull);
}

TEST(CQovCopy, ValuesKeepTheirCodesWhenAnArrayShifts)
{
    // Four codes of one value class: shifting them by assignment would keep the old codes.
    QList<CQov> values = {CQov::OfType(QoTypeChar), CQov::OfType(QoTypeLongChar), CQov::OfType(QoTypeVarWChar),
                          CQov::OfType(QoTypeLongVarWChar)};
    // Removing the second element moves the last two down by one, and each must bring its own code
    // along.
    values.removeAt(1);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values.at(1).GetType(), QoTypeVarWChar);
    EXPECT_EQ(values.at(2).GetType(), QoTypeLongVarWChar);
    // Inserting shifts the other way, so elements moving up must keep their codes as well.
    values.insert(1, CQov::OfType(QoTypeLongChar));
    EXPECT_EQ(values.at(1).GetType(), QoTypeLongChar);
    EXPECT_EQ(values.at(2).GetType(), QoTypeVarWChar);
    EXPECT_EQ(values.at(3).GetType(), QoTypeLongVarWChar);
}
