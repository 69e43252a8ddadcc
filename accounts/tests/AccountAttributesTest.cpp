/*
 * Checks the account record without a database: its digit-coded attribute and mode texts, the
 * joined form of an account with its auxiliary codes, and the table names, captions and code rules
 * that depend on the account type.
 */
#include "accounts/CQoPrj.h"

#include <gtest/gtest.h>

// The attribute and mode texts are read and written digit by digit; two attributes take two
// digits kept apart.
TEST(AccountAttributes, AttributeCases)
{
    // A refused write leaves the text as it was: 10 does not fit the one digit at position 3, 100
    // does not fit the two digits of position 0, and position 20 is not accepted. A short text is
    // filled up with "0", so "01" with 1 at position 6 becomes "0100001".
    struct Case {
        const char* lb;
        int position;
        int value;
        bool stored;
        const char* after;
        int readBack;
    } cases[] = {
        // Data interface 20: the units digit at 0, the tens at 12, the text padded with "0".
        {"0100000", 0, 20, true, "0100000000002", 20},
        // 生产成本, special account 51: 1 at 9, 5 at 11.
        {"", 9, 51, true, "000000000105", 51},
        {"0100000", 3, 10, false, "0100000", 0},
        {"0100000", 0, 100, false, "0100000", 0},
        {"0100000", 20, 1, false, "0100000", 0},
        {"01", 6, 1, true, "0100001", 1},
    };
    for (const Case& c : cases) {
        CQoPrj a;
        a.GetStr(CQoPrj::ColAttributes) = QString::fromLatin1(c.lb);
        EXPECT_EQ(a.SetAttribute(c.position, c.value), c.stored) << c.lb << " @" << c.position;
        EXPECT_EQ(a.GetStr(CQoPrj::ColAttributes), QString::fromLatin1(c.after)) << c.lb << " @" << c.position;
        EXPECT_EQ(a.GetAttribute(c.position), c.readBack) << c.lb << " @" << c.position;
    }
    CQoPrj plain;
    plain.GetStr(CQoPrj::ColAttributes) = QStringLiteral("0100000");
    // Position 1 holds the account class, and the name of a class depends on the kind of account
    // as well as on the digit.
    EXPECT_EQ(plain.GetAttribute(1), 1);
    EXPECT_EQ(plain.GetAttribute(0), 0);
    EXPECT_EQ(plain.GetAttributeName(QoAccountLedger, 1), QStringLiteral("负债"));
    EXPECT_EQ(FindAccountClassByName(QStringLiteral("其他"), QoAccountCashier), 9);
}

TEST(AccountAttributes, AuxiliaryModeCases)
{
    CQoPrj a;
    // The place in the text is the group, and a blank means the group is unused, so "1 1" sets
    // groups 0 and 2.
    a.GetStr(CQoPrj::ColAuxModes) = QStringLiteral("1 1");
    EXPECT_EQ(a.CountAuxiliaryGroups(), 2);
    // Group 2 (应付单位) never counts as the single group.
    EXPECT_EQ(a.GetSingleAuxiliaryGroup(), 0);

    CQoPrj b;
    // Unlike the attributes, the modes are filled up with blanks: group 5 on an empty text gives
    // five blanks and then "1". Reading beyond the end, as for group 9, gives 0.
    EXPECT_TRUE(b.SetAuxiliaryMode(5, 1));
    EXPECT_EQ(b.GetStr(CQoPrj::ColAuxModes), QStringLiteral("     1"));
    EXPECT_FALSE(b.SetAuxiliaryMode(15, 1));
    EXPECT_EQ(b.GetAuxiliaryModeAt(5), 1);
    EXPECT_EQ(b.GetAuxiliaryModeAt(9), 0);

    // Letters name groups, A being 0 and D being 3, and the "?" sets nothing. "ABD" covers both
    // groups, while b has only group 5 and therefore differs.
    const CQoPrj c(QStringLiteral("1122"), QString(), QStringLiteral("应收"), 1, 0, QStringLiteral("AD?"), QString());
    EXPECT_EQ(c.GetStr(CQoPrj::ColAuxModes), QStringLiteral("1  1"));
    EXPECT_TRUE(c.GroupsCoveredBy(CQoPrj(QStringLiteral("x"), {}, {}, 1, 0, QStringLiteral("ABD"), {})));
    EXPECT_FALSE(c.SameAuxiliaryModes(b));
}

TEST(AccountAttributes, CompositeAccountTexts)
{
    // Only filled places appear in the text, each as a backslash, the letter of its place and the
    // code. The unit stands in front, followed by two backslashes, which the literal below has to
    // write as four.
    QStringList codes(15);
    codes[0] = QStringLiteral("01");
    codes[3] = QStringLiteral("0003");
    const QString text = JoinAccountCodes(codes, QStringLiteral("1122"), QStringLiteral("002"));
    EXPECT_EQ(text, QStringLiteral("002\\\\1122\\A01\\D0003"));
    QString back = text;
    QStringList parts;
    QString unit;
    // The split shortens back to the bare account code and puts the rest into parts and unit. The
    // checks below need its result, hence the ASSERT.
    ASSERT_TRUE(SplitAccountCodes(back, parts, &unit));
    EXPECT_EQ(unit, QStringLiteral("002"));
    EXPECT_EQ(back, QStringLiteral("1122"));
    EXPECT_EQ(parts.value(0), QStringLiteral("01"));
    EXPECT_EQ(parts.value(3), QStringLiteral("0003"));
    // An empty unit drops the prefix together with its two backslashes.
    EXPECT_EQ(JoinAccountCodes(parts, back, QString()), QStringLiteral("1122\\A01\\D0003"));
}

TEST(AccountTypes, TablesCaptionsAndCodeRules)
{
    // first and deeper are the default lengths of the first code level and the next: type 1 with 4
    // and 2 has codes such as 1122 and then six characters.
    const CQoPrj r;
    const struct {
        int type;
        const char* table;
        const char* caption;
        int first;
        int deeper;
    } cases[] = {
        {1, "CWPRG10", "总账科目", 4, 2},      {2, "CWPRG20", "出纳科目", 2, 2},
        {4, "CWPRG40", "预算项目", 2, 2},      {5, "CWPRG50", "预算科目", 4, 2},
        {100, "CWPRG_FZ_GRP", "公用科目组", 2, 2}, {1000, "CWPRG_FZ0", "部门", 3, 2},
        {1003, "CWPRG_FZ3", "应收单位", 3, 2}, {1004, "CWPRG_FZ4", "其它公用科目(E)", 3, 2},
    };
    const auto& cls = QoTableClassOf<CQoPrjTable>();
    for (const auto& c : cases) {
        EXPECT_EQ(r.GetTableName(c.type), QString::fromLatin1(c.table));
        EXPECT_EQ(r.GetCaption(c.type), QString::fromUtf8(c.caption));
        EXPECT_EQ(cls.GetDefaultLevelLength(0, c.type), c.first) << c.type;
        EXPECT_EQ(cls.GetDefaultLevelLength(1, c.type), c.deeper) << c.type;
    }
    // The rules differ even between auxiliary groups: the departments at 1000 accept an empty
    // code, the staff at 1001 do not.
    EXPECT_TRUE(cls.AllowsEmptyCode(1000));
    EXPECT_FALSE(cls.AllowsEmptyCode(1001));
    EXPECT_TRUE(cls.IsCodeLengthLocked(100));
    EXPECT_EQ(cls.CanGenerateCodes(100), 0);
    EXPECT_FALSE(cls.ChecksTable(1, QStringLiteral("cashflowPRG")));
    EXPECT_EQ(cls.GetRightNo(1003, 1), 43);
    EXPECT_LT(cls.GetRightNo(5, 1), 0);
    // The same placeholder is replaced according to the account type.
    EXPECT_EQ(r.GetTerm(QStringLiteral("##rds@"), 1001), QStringLiteral("员工"));
    EXPECT_EQ(r.GetTerm(QStringLiteral("##rds@"), 1), QStringLiteral("科目"));
}
