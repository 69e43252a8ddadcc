/*
 * Checks how an option record fills its value, default and choices when it is built, and how
 * options are found by key. A set holds two lists, and a search through the set returns the index
 * within the list that had the key, so the index alone does not tell which list that was.
 */
#include "foundation/records/CQoAtrib.h"

#include <gtest/gtest.h>

TEST(CQoAtribBuild, Constructors)
{
    const CQoAtrib plain(QStringLiteral("A"), QStringLiteral("选项"), QStringLiteral("3"), QStringLiteral("extra"));
    EXPECT_EQ(plain.value, QStringLiteral("3"));
    EXPECT_EQ(plain.GetDefaultValue(), QStringLiteral("3"));
    EXPECT_EQ(plain.GetDefaultValueText(), QStringLiteral("3"));
    EXPECT_EQ(plain.extra, QStringLiteral("extra"));
    EXPECT_TRUE(plain.choices.empty());

    // A choice built from a number uses its text as both key and value: 2 gives "2" and "2".
    const CQoAtrib withChoices(QStringLiteral("Z"), QStringLiteral("集团数据输出模式"), QString(),
                               {CQoAtrib(0, QStringLiteral("当前单位")), CQoAtrib(2, QStringLiteral("下一级单位"))});
    EXPECT_EQ(withChoices.defaultValue, QStringLiteral("Z"));  // an empty default takes the key
    EXPECT_EQ(withChoices.value, QStringLiteral("Z"));
    ASSERT_EQ(withChoices.choices.size(), 2u);
    EXPECT_EQ(withChoices.choices.at(1).key, QStringLiteral("2"));
    EXPECT_EQ(withChoices.choices.at(1).value, QStringLiteral("2"));
    EXPECT_EQ(withChoices.choices.at(1).caption, QStringLiteral("下一级单位"));

    CQoAtrib yesNo;
    // The yes choice comes first, so index 0 means "1" and index 1 means "0".
    MakeYesNoAtrib(yesNo, 1, QStringLiteral("B"), QStringLiteral("显示零"));
    EXPECT_EQ(yesNo.value, QStringLiteral("1"));
    ASSERT_EQ(yesNo.choices.size(), 2u);
    EXPECT_EQ(yesNo.choices.at(0).key, QStringLiteral("1"));
    EXPECT_EQ(yesNo.choices.at(0).caption, QStringLiteral("是"));
    EXPECT_EQ(yesNo.choices.at(1).key, QStringLiteral("0"));
    EXPECT_EQ(yesNo.choices.at(1).caption, QStringLiteral("否"));

    CQoAtrib five(QStringLiteral("F"), QString(), QStringLiteral("1"),
                  {CQoAtrib(1, {}), CQoAtrib(2, {}), CQoAtrib(3, {}), CQoAtrib(4, {}), CQoAtrib(5, {})});
    const CQoAtrib three(QStringLiteral("T"), QString(), QStringLiteral("1"),
                         {CQoAtrib(1, {}), CQoAtrib(2, {}), CQoAtrib(3, {})});
    // Assigning a shorter choice list must drop the two surplus entries, not just overwrite the
    // first three.
    five = three;
    EXPECT_EQ(five.choices.size(), 3u);
    EXPECT_EQ(five.key, QStringLiteral("T"));
}

TEST(CQoAtribFind, ByExactKeyInOneOrTwoLists)
{
    CQoAtribSet set;
    set.items << CQoAtrib(QStringLiteral("A"), QStringLiteral("甲"), QString())
              << CQoAtrib(QStringLiteral("C"), QStringLiteral("丙"), QString());
    set.secondItems << CQoAtrib(QStringLiteral("X"), QString(), QString())
                    << CQoAtrib(QStringLiteral("Y"), QStringLiteral("己"), QStringLiteral("9"));

    EXPECT_EQ(FindAtribIndex(QStringLiteral("C"), set.items), 1);
    // Keys are compared with case, unlike the column names that FindColumn looks up.
    EXPECT_EQ(FindAtribIndex(QStringLiteral("c"), set.items), -1);

    CQoAtrib found;
    EXPECT_EQ(FindAtrib(&set, QStringLiteral("Y"), &found), 1);  // its index in the second list
    EXPECT_EQ(found.caption, QStringLiteral("己"));
    EXPECT_EQ(FindAtrib(&set, QStringLiteral("A")), 0);
    // A list passed explicitly is searched instead of the set's two lists, which is why "Y" is
    // missed here and why the next call works without a set.
    EXPECT_EQ(FindAtrib(&set, QStringLiteral("Y"), nullptr, &set.items), -1);
    EXPECT_EQ(FindAtrib(nullptr, QStringLiteral("X"), nullptr, &set.secondItems), 0);
    // The output record is written only on a hit, so it still holds the option found earlier.
    EXPECT_EQ(FindAtrib(&set, QStringLiteral("Q"), &found), -1);
    EXPECT_EQ(found.caption, QStringLiteral("己"));  // untouched
}
