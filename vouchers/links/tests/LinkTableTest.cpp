/*
 * Checks how a link's element values turn into text and back, how a kind describes itself, and
 * which stored links a lookup returns. The first two tests work on plain objects, without a
 * database. The parameterised ones store rows through the fixture, query or change them through a
 * CToZw, and compare the codes, the row count or the fixture's links() dump. Each expected result
 * depends on exactly the rows stored before it, so adding a row can change later counts.
 */
#include "LinkFixture.h"

#include "foundation/util/tests/PrintQString.h"

// Key texts carry the element values by position: trailing empty values leave no TABs, inner
// ones keep their place.
TEST(LinkKeyText, JoinsAndSplitsByPosition)
{
    CToZw link;
    link.GetStr(CToZw::ColValue0) = QStringLiteral("01");
    EXPECT_EQ(link.GetKeyText(), QStringLiteral("01"));
    link.SetKeyFromText(QStringLiteral("A\t\tC"));
    EXPECT_EQ(link.GetKeyText(), QStringLiteral("A\t\tC"));
    // Splitting pads to five values: the two TABs put C at position 2, and positions 3 and 4 come
    // back empty.
    const CLinkValues split = CToZw::SplitKeyText(QStringLiteral("A\t\tC"));
    EXPECT_EQ(split, (CLinkValues{QStringLiteral("A"), QString(), QStringLiteral("C"), QString(), QString()}));
}

TEST(LinkKind, NamesAndDescriptions)
{
    CToZwKind k;
    LinkTestModule().GetLinkKind(LinkTestModule::kKind, k);
    // Only active elements enter the names and descriptions, so the flags are switched between
    // checks. With none active, the colon and brackets disappear too.
    k.elements[0].active = 1;
    k.elements[1].active = 1;
    EXPECT_EQ(k.GetElementNames(), QStringLiteral("部门×项目"));
    k.elements[1].active = 0;
    EXPECT_EQ(k.DescribeValues({QStringLiteral("01")}), QStringLiteral("测试连接：部门(01)"));
    k.elements[0].active = 0;
    EXPECT_EQ(k.DescribeValues({}), QStringLiteral("测试连接"));
    // A kind the module does not know is refused; the base module knows none.
    EXPECT_EQ(LinkTestModule().GetLinkKind(3, k), 0);
    QList<int> ids;
    CQoDataType().GetLinkKinds(1, ids);
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_EQ(CQoDataType().GetLinkKind(LinkTestModule::kKind, k), 0);
}

using LinkSelectTest = LinkTest;

// Each mode selects its links; codes holding "%" or "_" match only themselves.
TEST_P(LinkSelectTest, ModesSelectTheirLinks)
{
    // "9_" and "9A" are a deliberate pair: an underscore taken as a wildcard would make a search
    // for "9_" return both.
    for (const char* dep : {"01", "0101", "02", "9_", "9A"})
        storeLink(QStringLiteral("01"), QString::fromLatin1(dep), QString(), QStringLiteral("1001"));
    // This second "01" row differs in its last argument and must stay out of the results, which
    // list "01" once.
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"), 2);
    // Expected codes are sorted and joined by spaces, so "9A" precedes "9_". Covering includes the
    // code itself, while Parents and Children leave it out.
    struct Case {
        int mode;
        const char* value;
        const char* expected;
    } cases[] = {
        {CToZw::Exact, "01", "01"},
        {CToZw::Exact, "", ""},
        {CToZw::Under, "", "01 0101 02 9A 9_"},
        {CToZw::Under, "9_", "9_"},
        {CToZw::Covering, "0101", "01 0101"},
        {CToZw::Children, "01", "0101"},
        {CToZw::Children, "9", "9A 9_"},
        {CToZw::Parents, "0101", "01"},
        {CToZw::Parents, "9_1", "9_"},
    };
    const CToZw reader;
    for (const Case& c : cases) {
        QList<CQords> found;
        ASSERT_GE(reader.SelectLinks(&db, LinkTestModule::kKind, c.mode, QStringLiteral("01"),
                                     {QString::fromLatin1(c.value)}, found),
                  0)
            << error().toStdString();
        QStringList codes;
        for (const CQords& r : found)
            codes << r.GetStr(CToZw::ColValue0).trimmed();
        codes.sort();
        EXPECT_EQ(codes.join(u' '), QString::fromLatin1(c.expected)) << "mode " << c.mode << " value " << c.value;
    }
    // Mode 4 also finds the links whose element is empty: an empty code covers every code.
    storeLink(QStringLiteral("01"), QString(), QStringLiteral("A"), QStringLiteral("1001"));
    QList<CQords> found;
    // The three are 01 and 0101, both with an empty second element, and the new link with only A.
    // Here 0101 counts as a parent because its empty second element covers A.
    EXPECT_EQ(reader.SelectLinks(&db, LinkTestModule::kKind, CToZw::Parents, QStringLiteral("01"),
                                 {QStringLiteral("0101"), QStringLiteral("A")}, found),
              3);
}

// A public link belongs to every unit: it is found, changed and removed from any of them; a
// link of another unit is not.
TEST_P(LinkSelectTest, APublicLinkServesEveryUnit)
{
    storeLink(QString(), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    storeLink(QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("1001"));
    CToZw reader;
    QList<CQords> found;
    EXPECT_EQ(reader.SelectLinksByKeyText(&db, LinkTestModule::kKind, CToZw::Exact, QStringLiteral("01"),
                                          QStringLiteral("01"), found),
              1);
    EXPECT_EQ(reader.SelectLinksByKeyText(&db, LinkTestModule::kKind, CToZw::Exact, QStringLiteral("01"),
                                          QStringLiteral("02"), found),
              0);
    // Only the account is set, and the update keeps the row's key and its empty unit, so the link
    // stays public.
    CToZw changed;
    changed.GetStr(CToZw::ColAccount) = QStringLiteral("1002");
    ASSERT_TRUE(changed.UpdateLink(&db, LinkTestModule::kKind, QStringLiteral("01"), QStringLiteral("01")));
    EXPECT_EQ(links(), (QStringList{QStringLiteral("|01||1002"), QStringLiteral("02|02||1001")}));
    // Unit 02 removes the public link by key 01; its own link, keyed 02, survives.
    ASSERT_TRUE(reader.DeleteLink(&db, LinkTestModule::kKind, QStringLiteral("02"), QStringLiteral("01")));
    EXPECT_EQ(links(), QStringList{QStringLiteral("02|02||1001")});
    QList<CQords> kinds;
    EXPECT_EQ(reader.SelectLinksOfKinds(&db, {LinkTestModule::kKind, 5}, QStringLiteral("02"), kinds), 1);
}

QOLT_ENGINE_SUITE(LinkSelectTest);
