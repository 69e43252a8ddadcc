#include "calculator/PzCaculate.h"
#include "ChildFormula.h"

#include "foundation/database/QoCurrentDb.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

// The voucher functions against a line of 5001 with group A code 01 and group C code 0203,
// in a voucher dated 2024-12-31; "error" marks a call that must fail.
TEST(VoucherCalculator, AccountPartsAndVoucherDate)
{
    SetQoDb(nullptr);
    CPzCaculate calc;
    calc.SetVoucherDate(QDate(2024, 12, 31));
    calc.accountText = QStringLiteral("5001\\A01\\C0203");
    const struct {
        const char* formula;
        const char* value;
    } cases[] = {
        {"pk()", "5001\\A01\\C0203"},
        {"pk(-1)", "5001"},
        {"pk(0)", "01"},
        {"pk(\"A\")", "01"},
        {"pk(1)", ""},
        {"pk(2)", "0203"},
        {"pk(\"C\")", "0203"},
        {"pk(14)", ""},
        {"pk(15)", "error"},
        {"pk(\"P\")", "error"},
        {"pk(\"a\")", "error"},
        {"pk(1,2)", "error -12"},
        {"pzt()", "202412"},
        {"pzt(0)", "2024"},
        {"pzt(1)", "12"},
        {"pzt(2)", "20241231"},
        {"pzt(3)", "2024"},
        {"pzt(4)", "12"},
        {"pzt(5)", "31"},
        {"pzt(6)", "error"},
        {"pzt(1,2)", "error -12"},
        // The base's functions stay reachable.
        {"pk(-1)+\"X\"", "5001X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const QString got = RunChildFormula(calc, QString::fromUtf8(c.formula));
        const QString want = QString::fromUtf8(c.value);
        if (want.startsWith(QLatin1String("error")))
            EXPECT_TRUE(got.startsWith(want)) << got.toStdString();
        else
            EXPECT_EQ(got, want);
    }
}

TEST(VoucherCalculator, RunningTotalsOfTheKeptLines)
{
    SetQoDb(nullptr);
    CPzCaculate calc;
    // Before any line both totals are the empty number text.
    for (const char* name : {"jp()", "pj()", "p()", "dp()", "pd()"}) {
        QString value;
        int type = 0;
        ASSERT_TRUE(calc.Evaluate(value, type, QString::fromLatin1(name))) << name;
        EXPECT_EQ(value, QString()) << name;
        EXPECT_EQ(type, int(QoFormulaNumber)) << name;
    }
    calc.AddLineAmount(1, 100);
    calc.AddLineAmount(1, 20.5);
    calc.AddLineAmount(-1, 99.97);
    EXPECT_EQ(RunChildFormula(calc, QStringLiteral("jp()")), QStringLiteral("120.5"));
    EXPECT_EQ(RunChildFormula(calc, QStringLiteral("pd()")), QStringLiteral("99.97"));
    // The balancing last line of a template: the difference of the totals so far, also when
    // the functions stand inside another function's arguments.
    EXPECT_EQ(RunChildFormula(calc, QStringLiteral("jp()-dp()")), QStringLiteral("20.53"));
    EXPECT_EQ(RunChildFormula(calc, QStringLiteral("round(jp()-dp(),1)")), QStringLiteral("20.5"));
}
