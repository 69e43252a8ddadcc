/*
 * Checks the calculator's built-in functions by running tables of formulas through CCaculate. Each
 * row goes to expectCases, which evaluates it and compares either the result text and type or the
 * error code. The other tests compare the list of built-in names with what the calculator answers,
 * and pin the clock and the time zone to check date(). The process-wide clock and TZ variable are
 * put back at the end of that test, since later tests share them.
 */
#include "calculator/Caculate.h"
#include "calculator/FormulaClock.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <ctime>

namespace {

// A built-in call: its value and type, or (value null) the code it fails with.
struct Case {
    const char* formula;
    // Null, not "", marks a call that must fail: an empty text is a valid result, as in
    // round(0.004,2).
    const char* value;
    int type;
    int code = 0;
};

// The null value sends expectCases down its failing branch, where the type 0 given here is not
// looked at.
Case fails(const char* formula, int code)
{
    return Case{formula, nullptr, 0, code};
}

// Every row gets a calculator of its own, so an error code left by one formula cannot satisfy the
// next. The checks are EXPECT rather than ASSERT, so one bad row does not hide those after it.
void expectCases(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        CCaculate calc;
        QString value;
        int type = 0;
        const bool ok = calc.Evaluate(value, type, QString::fromUtf8(c.formula));
        int code = 0;
        QString message;
        int position = 0;
        // The code is read after a success too, because the message of a row that should have
        // succeeded prints it.
        calc.GetError(code, message, position);
        if (c.value) {
            EXPECT_TRUE(ok) << c.formula << " failed with " << code;
            EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.formula;
            EXPECT_EQ(type, c.type) << c.formula;
        } else {
            EXPECT_FALSE(ok) << c.formula << " gave " << value.toStdString();
            EXPECT_EQ(code, c.code) << c.formula;
        }
    }
}

} // namespace

TEST(BuiltinFunctions, Mathematical)
{
    // A function's value comes back as text with six decimals, while arithmetic on such values
    // prints without padding: abs(-1)+abs(-2) is "3". The cut to six decimals carries into later
    // steps: arctg(1) is 0.785398, and times 4 that is 3.141592, not the 3.141593 of pi. A value
    // as small as 0.00000005 counts as zero for sign. An argument that fails keeps its own code,
    // so abs(1/0) gives -2.
    expectCases({
        {"abs(-3)", "3.000000", 4},
        {"absz(-3)", "0.000000", 4},
        {"absz(2.5)", "2.500000", 4},
        {"absf(-3)", "3.000000", 4},
        {"absf(3)", "0.000000", 4},
        {"int(-2.7)", "-2.000000", 4},
        {"sign(0.00000005)", "0.000000", 4},
        {"sign(-2)", "-1.000000", 4},
        {"sqrt(2.25)", "1.500000", 4},
        {"exp(0)", "1.000000", 4},
        {"ln(1)", "0.000000", 4},
        {"log(1000)", "3.000000", 4},
        {"cos(0)", "1.000000", 4},
        {"ctg(1)", "0.642093", 4},
        // The six-decimal text of arctg(1) is what the product sees.
        {"arctg(1)*4", "3.141592", 4},
        {"abs(-1)+abs(-2)", "3", 4},
        fails("sqrt(-1)", -15),
        fails("ln(-0.1)", -15),
        fails("log(-5)", -15),
        fails("abs(\"a\")", -14),
        fails("abs(1,2)", -12),
        fails("abs()", -11),
        fails("abs(1/0)", -2),
    });
}

// Only the chosen branch of iif is evaluated: the other may hold what would fail.
TEST(BuiltinFunctions, IifEvaluatesOnlyTheChosenBranch)
{
    // 1/0 fails with -2, so the first two rows can pass only if the branch not chosen is skipped.
    // The condition 0.00000005 counts as false, in line with sign. Leaving out an argument is
    // still an error when the chosen branch is present, as in iif(1,2).
    expectCases({
        {"iif(1,1,1/0)", "1", 4},
        {"iif(0,1/0,2)", "2", 4},
        {"iif(1>2,\"a\",\"b\")", "b", 5},
        {"iif(0.00000005,1,2)", "2", 4},
        fails("iif(,1,2)", -11),
        fails("iif(0,1, )", -11),
        fails("iif(\"x\",1,2)", -14),
        fails("iif(1,2)", -11),
        fails("iif(1,2,3,4)", -12),
    });
}

TEST(BuiltinFunctions, BandedValues)
{
    // The bounds come first, then as many rates. caseif adds up band by band: 5000 with bounds 0
    // and 3000 gives 3000 × 0.03 + 2000 × 0.1 = 290. caseone returns the single figure of the band
    // the value falls in: 1500 lies between 500 and 2000 and gives 100. A value equal to a bound
    // belongs to the band below it, so 500 gives 50, and 0, which is not above the lowest bound,
    // gives 0.
    expectCases({
        {"caseif(100)", "0", 4},
        {"caseif()", "0", 4},
        {"caseif(100,0,10)", "1000.000000", 4},
        {"caseif(5000,0,3000,0.03,0.1)", "290.000000", 4},
        {"caseif(2000,0,3000,0.03,0.1)", "60.000000", 4},
        {"caseif(0,0,3000,0.03,0.1)", "0.000000", 4},
        {"caseone(0,0,500,1,2)", "0.000000", 4},
        {"caseone(1500,0,500,2000,5000,50,100,150,200)", "100.000000", 4},
        {"caseone(500,0,500,2000,5000,50,100,150,200)", "50.000000", 4},
        {"caseone(6000,0,500,2000,5000,50,100,150,200)", "200.000000", 4},
        fails("caseif(100,0)", -11),
        fails("caseif(100,0,\"a\")", -14),
    });
}

TEST(BuiltinFunctions, Texts)
{
    // str counts its start from 0: start 2 and length 3 of "123456789" is "345". A negative start
    // is taken as 0 without shortening the length, so (-2,2) gives "ab". Numbers turn into text
    // first: 12.50 becomes "12.5" with length 4, and 0 becomes an empty text with length 0. len
    // counts characters, not bytes.
    expectCases({
        {"strrepl(\"汉献帝曹孟德孔明\",\"曹孟德\",\"刘备\")", "汉献帝刘备孔明", 5},
        {"strrepl(\"aAa\",\"a\",\"b\")", "bAb", 5},
        fails("strrepl(\"a\", ,\"b\")", -11),
        {"len(\"汉字ab\")", "4", 4},
        {"len(12.50)", "4", 4},
        {"len(0)", "0", 4},
        {"len(\"12.50\")", "5", 4},
        {"val(\"12.50\")", "12.5", 4},
        {"val(\"abc\")", "", 4},
        {"str(1234)", "1234", 5},
        {"str(\"123456789\",2,3)", "345", 5},
        {"str(\"123456789\",3,2)", "45", 5},
        {"str(\"123456789\",7)", "89", 5},
        {"left(\"123456789\",3)", "123", 5},
        {"right(\"123456789\",3)", "789", 5},
        {"str(0)", "", 5},
        {"left(\"abc\",-1)", "", 5},
        {"right(\"abc\",5)", "abc", 5},
        {"str(\"abc\",5)", "", 5},
        {"str(\"abc\",-2,2)", "ab", 5},
        {"trim(\" \ta \n\")", "a", 5},
        {"triml(\" a \")", "a ", 5},
        {"trimr(\" a \")", " a", 5},
        fails("left(\"abc\",\"x\")", -14),
        fails("trim(1,2)", -12),
        fails("str(1,2,3,4)", -12),
        fails("left()", -11),
    });
}

TEST(BuiltinFunctions, FormatCodeFailsWithACode)
{
    // The code is padded on the left up to the width, with "0" unless another character is given.
    // A code that already fills the width passes unchanged; a longer one fails rather than being
    // cut.
    expectCases({
        {"formatcode(\"2\",5,\"0\")", "00002", 5},
        {"formatcode(12,4)", "0012", 5},
        {"formatcode(\"7\",3,\"*\")", "**7", 5},
        {"formatcode(\"123\",3)", "123", 5},
        fails("formatcode(\"7\")", -11),
        fails("formatcode(\"7\",3,\"*\",1)", -12),
        fails("formatcode(\"7\", ,\"*\")", -11),
        fails("formatcode(\"7\",3, )", -11),
        // These three failures set no code of their own in the design; they must still fail
        // with one, or the formula fails while GetError says nothing went wrong.
        fails("formatcode(\"123\",2)", -14),
        fails("formatcode(\"7\",3,\"ab\")", -14),
        fails("formatcode(\"7\",\"x\")", -14),
    });
}

TEST(BuiltinFunctions, RoundingAndFormatting)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A result that rounds to zero is
    // an empty text, also for a negative such as -0.001, so no "-0.00" appears. tostr(0) is empty
    // as well, but prints "0.00" with the further arguments 2,2,1.
    expectCases({
        // 1.005 * 100 is a little below 100.5 in double precision.
        {"round(1.005,2)", "1.00", 4},
        {"round(0.004,2)", "", 4},
        {"round(-0.001,2)", "", 4},
        {"round(2.5)", "3", 4},
        {"round(-2.5)", "-3", 4},
        {"round(3.14159,2)", "3.14", 4},
        {"round(2,2)", "2.00", 4},
        {"round(1.2,0,3)", "1.2", 4},
        {"round(1234567.891,1)", "1234567.9", 4},
        fails("round()", -11),
        fails("round(1,2,3,4)", -12),
        fails("round(1,\"a\")", -14),
        {"tostr(1234.5)", "1,234.50", 4},
        {"tostr(1234.5,0)", "1,234.5", 4},
        {"tostr(1234.5,0,0,0,0)", "1235", 4},
        {"tostr(0)", "", 4},
        {"tostr(0,2,2,1)", "0.00", 4},
        fails("tostr(\"a\")", -14),
        fails("tostr(1,2,2,1,1,1)", -12),
    });
}

TEST(BuiltinFunctions, ChineseNumeralsAndDates)
{
    // num drops the fraction instead of rounding, so 12.9 reads as the digits 1 and 2. changeday
    // goes by the number of digits: eight give a full date, six a year and month. 1900 divides by
    // 100 but not by 400, so its February has 28 days. A bad month and a bad year have different
    // codes, -17 and -16.
    expectCases({
        {"num(2023)", "二○二三", 5},
        {"num(12.9)", "一二", 5},
        {"money(1005)", "壹仟零伍元整", 5},
        {"money(0.001)", "零元整", 5},
        {"changeday(20230415)", "2023年04月15日", 5},
        {"changeday(202304)", "2023年04月", 5},
        {"day(2024,2)", "29", 4},
        {"day(2023,2)", "28", 4},
        {"day(1900,2)", "28", 4},
        fails("day(2023,13)", -17),
        fails("day(2023,0)", -17),
        fails("day(-1,2)", -16),
        fails("day(\"2023\",2)", -14),
        fails("day(2023)", -11),
    });
}

// Names are matched exactly; another spelling is a module function, which the base lacks.
TEST(BuiltinFunctions, NamesAreCaseSensitive)
{
    // abs_x is looked up as one whole name; it is not read as abs with something after it.
    expectCases({fails("ABS(1)", -7), fails("Iif(1,2,3)", -7), fails("abs_x(1)", -7)});
}

// Modules that compute a formula themselves must know which names the calculator takes first: the
// name list and the calls answered must agree.
TEST(BuiltinFunctions, TheNameListIsWhatTheCalculatorAnswers)
{
    // Add a new built-in to this list as well, or neither its entry nor its answer is checked
    // here.
    for (const char* name : {"abs",   "absz",    "absf",  "sign",   "sqrt",    "exp",       "ln",    "log",   "sin",
                             "cos",   "tg",      "ctg",   "arcsin", "arccos",  "arctg",     "int",   "iif",   "caseif",
                             "caseone", "strrepl", "formatcode", "round", "len", "val",     "str",   "left",  "right",
                             "trim",  "triml",   "trimr", "date",   "day",     "changeday", "num",   "money", "tostr"}) {
        EXPECT_TRUE(CCaculate::IsBuiltinFunction(QString::fromLatin1(name))) << name;
        CCaculate calc;
        QString value;
        int type = 0, code = 0, position = 0;
        QString message;
        // Called without arguments, many of these functions fail, which is fine here: only -7, the
        // code of an unknown name, counts against them. After a success the code keeps its initial
        // 0.
        if (!calc.Evaluate(value, type, QString::fromLatin1(name) + QStringLiteral("()")))
            calc.GetError(code, message, position);
        EXPECT_NE(code, -7) << name << " is listed but not answered";
    }
    for (const char* name : {"ABS", "kmfx", "y", "nosuch", ""})
        EXPECT_FALSE(CCaculate::IsBuiltinFunction(QString::fromLatin1(name))) << name;
}

// date() is the local date: at half past midnight in Beijing the UTC clock still shows the
// day before, and a formula run then must not book to yesterday.
TEST(BuiltinFunctions, DateIsTheLocalDate)
{
    // qgetenv gives an empty array both for an unset and for an empty variable, so whether TZ
    // existed is remembered separately.
    const QByteArray oldTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Asia/Shanghai");
    // The C library may go on using the old zone until tzset makes it read TZ again.
    tzset();
    // 00:30 on 29 November in Shanghai is 16:30 on 28 November in UTC, so a date taken from UTC
    // would show up as 20231128.
    const QoFormulaClock oldClock = SetFormulaClock(
        [] { return QDateTime(QDate(2023, 11, 29), QTime(0, 30), QTimeZone(QByteArrayLiteral("Asia/Shanghai"))); });

    // The argument picks the part: 0 the year, 1 the month, 2 the day. A fraction is dropped, so
    // 1.9 means the month, and 7 gives the day just as 2 does.
    expectCases({
        {"date()", "20231129", 5},
        {"date( )", "20231129", 5},
        {"date(0)", "2023", 4},
        {"date(1)", "11", 4},
        {"date(2)", "29", 4},
        {"date(1.9)", "11", 4},
        {"date(7)", "29", 4},
        fails("date(\"a\")", -14),
        fails("date(1,2)", -12),
    });

    // Without this, later tests in the process would still be running on 29 November 2023.
    SetFormulaClock(oldClock);
    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
    tzset();
}
