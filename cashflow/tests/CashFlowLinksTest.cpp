/*
 * Checks the links that tie accounts to cash-flow items or to cash itself: how they are worded,
 * which may stand together, and how faulty stored ones are cleared. The text, direction and
 * condition helpers are tested without a database. The other tests share the fixture's database
 * and put links in with storeLink, which accepts even links that SaveCashFlowLink refuses, so that
 * bad states can be set up. Questions and messages raised on the way are read back from the
 * fixture's asked and told lists, and answer decides what a question gets.
 */
#include "CashFlowCoreFixture.h"

namespace {

// One attempt to save a link beside those already stored. The refusal is matched as a part of the
// error text, so a fragment such as the account number 9999 is enough.
struct LinkCase {
    const char* name;
    QList<CCashFlowPrg> stored;
    CCashFlowPrg link;
    const char16_t* refusal; // empty: stored
};

} // namespace

TEST(CashFlowLinkTexts, NamesAndConditions)
{
    EXPECT_EQ(GetCashFlowLinkText(Link(1, QStringLiteral("111"), 1, QStringLiteral("1002"))),
              QStringLiteral("111项目的借方科目1002"));
    EXPECT_EQ(GetCashFlowLinkText(Link(1, QStringLiteral("121"), -1, QStringLiteral("1122\\B001"))),
              QStringLiteral("121项目的贷方科目1122\\B001"));
    EXPECT_EQ(GetCashFlowLinkText(Link(0, QString(), 1, QStringLiteral("1001"))),
              QStringLiteral("现金和现金等价物的科目1001"));
    // Direction 0 reads as both ways for an item link, while a cash link has no direction text
    // even though its F is 1.
    EXPECT_EQ(GetCashFlowLinkDirectionText(Link(1, QStringLiteral("1"), 0, QStringLiteral("1"))), QStringLiteral("双"));
    EXPECT_EQ(GetCashFlowLinkDirectionText(Link(0, QString(), 1, QStringLiteral("1"))), QString());
    struct Direction {
        const char16_t* text;
        int f;
    };
    // Words and numbers are both accepted, and a number counts by its sign only: 2 gives 1 and -3
    // gives -1. A value as tiny as 0.00000001 is taken as zero.
    for (const Direction& d : {Direction{u"借方", 1}, Direction{u"贷", -1}, Direction{u"-3", -1}, Direction{u"0.00000001", 0},
                               Direction{u"2", 1}})
        EXPECT_EQ(ParseDirectionText(QString::fromUtf16(d.text)), d.f) << QString::fromUtf16(d.text).toStdString();
    // A quote of an item code or account stays inside its literal.
    const QString where = BuildCashFlowLinkCondition(1, QStringLiteral("1'1"), -1, QStringLiteral("10%"), 1);
    EXPECT_TRUE(where.contains(QStringLiteral("KNO Like '1''1"))) << where.toStdString();
    EXPECT_TRUE(where.contains(QStringLiteral("Prg='1'"))) << where.toStdString();
    EXPECT_TRUE(where.contains(QStringLiteral("F=-1"))) << where.toStdString();
    // Class -1, direction 0 and empty texts each mean no restriction, so nothing is left to build
    // a condition from.
    EXPECT_EQ(BuildCashFlowLinkCondition(-1, QString(), 0, QString(), 0), QString());
}

// Which links may stand beside which: every refusal names its reason and leaves the table as
// it was.
TEST_P(CashFlowCoreTest, LinkRules)
{
    const CCashFlowPrg cash1002 = Link(0, QString(), 1, QStringLiteral("1002"));
    const CCashFlowPrg cash1122 = Link(0, QString(), 1, QStringLiteral("1122"));
    // Shared by the cases on containment: 500101 lies under 5001, which is allowed for another
    // item (122) but refused within 121 itself. The identical account 5001 is refused for 122 too.
    const CCashFlowPrg expense121 = Link(1, QStringLiteral("121"), 1, QStringLiteral("5001"));
    const LinkCase cases[] = {
        {"cash under cash", {cash1002}, Link(0, QString(), 1, QStringLiteral("100201")), u"同一项目的科目不能重复、包含、交叉"},
        {"item inside cash", {cash1122}, Link(1, QStringLiteral("121"), 1, QStringLiteral("1122\\B001")),
         u"现金科目不能和其他项目科目重复、包含、交叉"},
        {"item within another item", {expense121}, Link(1, QStringLiteral("122"), 1, QStringLiteral("500101")), u""},
        {"same account two items", {expense121}, Link(1, QStringLiteral("122"), 1, QStringLiteral("5001")),
         u"现金流量项目科目之间可以包含，但不能重复、交叉"},
        {"debit and credit to two items", {Link(1, QStringLiteral("121"), 1, QStringLiteral("2302"))},
         Link(1, QStringLiteral("111"), -1, QStringLiteral("2302")), u""},
        {"same item twice", {expense121}, Link(1, QStringLiteral("121"), 1, QStringLiteral("500101")),
         u"同一项目的科目不能重复、包含、交叉"},
        {"parent item", {}, Link(1, QStringLiteral("12"), 1, QStringLiteral("5001")), u"12：不是末级现金流量项目"},
        {"unknown item", {}, Link(1, QStringLiteral("99"), 1, QStringLiteral("5001")), u"99：找不到所属现金流量项目"},
        {"unknown class", {}, Link(2, QStringLiteral("121"), 1, QStringLiteral("5001")), u"项目类别<2>不正确"},
        {"no direction", {}, Link(1, QStringLiteral("121"), 0, QStringLiteral("5001")), u"关联科目方向不正确！"},
        {"cash with auxiliary", {}, Link(0, QString(), 1, QStringLiteral("1122\\B001")), u"现金科目不能带辅助核算！"},
        {"cash on budget surplus", {}, Link(0, QString(), 1, QStringLiteral("8201")), u""},
        {"item on budget surplus", {}, Link(1, QStringLiteral("121"), 1, QStringLiteral("8201")), u"科目不能为“预算”类科目"},
        {"item without code", {}, Link(1, QString(), 1, QStringLiteral("5001")), u"项目不能为空"},
        {"no such account", {}, Link(1, QStringLiteral("121"), 1, QStringLiteral("9999")), u"9999"},
    };
    for (const LinkCase& c : cases) {
        // Each case needs an empty table, as a link saved by an earlier one could conflict with
        // the next.
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CashFlowPrg")));
        for (const CCashFlowPrg& stored : c.stored)
            storeLink(stored);
        const QStringList before = storedLinks();
        CCashFlowPrg link(c.link);
        CQoShowErrors quiet(&db, false);
        // Without an old link the save is an addition, so success must add exactly one row.
        const int saved = SaveCashFlowLink(link, &db, nullptr);
        const QString refusal = QString::fromUtf16(c.refusal);
        if (refusal.isEmpty()) {
            EXPECT_EQ(saved, 1) << c.name << ": " << error().toStdString();
            EXPECT_EQ(storedLinks().size(), before.size() + 1) << c.name;
        } else {
            EXPECT_EQ(saved, 0) << c.name;
            EXPECT_TRUE(error().contains(refusal)) << c.name << ": " << error().toStdString();
            EXPECT_EQ(storedLinks(), before) << c.name;
        }
    }
}

// One function adds, changes and deletes: a null old link adds, a given one is changed in place,
// and class -1 deletes it. Each way leaves its own log note.
TEST_P(CashFlowCoreTest, SavingLinksLogsAndChangesInPlace)
{
    CCashFlowPrg link = Link(1, QStringLiteral("111"), 1, QStringLiteral("1002"));
    ASSERT_EQ(SaveCashFlowLink(link, &db, nullptr), 1) << error().toStdString();
    EXPECT_EQ(count("QoLog", "Where sNote='增加现金流量项目科目：111项目的借方科目1002'"), 1);
    // Changing a link to the same account does not meet itself.
    const CCashFlowPrg old = link;
    // Only Hide changes, so item, direction and account still equal the stored row. The old link
    // passed along keeps that row from counting as a duplicate. Hide is not part of the link text,
    // which is why both halves of the log note read the same.
    link.GetLong(CCashFlowPrg::ColHide) = 1;
    ASSERT_EQ(SaveCashFlowLink(link, &db, &old), 1) << error().toStdString();
    EXPECT_EQ(rows("Select KNO,F,Hide,PNO From CashFlowPrg", 4), QStringList{"111/1/1/1002"});
    EXPECT_EQ(count("QoLog", "Where sNote='修改现金流量项目科目：111项目的借方科目1002～111项目的借方科目1002'"), 1);
    CCashFlowPrg gone = link;
    gone.GetStr(CCashFlowPrg::ColClass) = QStringLiteral("-1");
    ASSERT_EQ(SaveCashFlowLink(gone, &db, &link), 1) << error().toStdString();
    EXPECT_EQ(count("CashFlowPrg"), 0);
    EXPECT_EQ(count("QoLog", "Where sNote='删除现金流量项目科目：111项目的借方科目1002'"), 1);
}

// The check of the stored links offers the faulty group for deletion before it writes
// anything; only Yes deletes, and then the whole group.
TEST_P(CashFlowCoreTest, CheckOfStoredLinksOffersTheFaultyGroup)
{
    EXPECT_EQ(CheckAllCashFlowLinks(&db), 1) << "an empty table is sound";
    // Item 12 has 121 below it, so both of its links are faulty, whatever their direction or
    // account; the link of 121 is sound and must survive.
    storeLink(Link(1, QStringLiteral("12"), 1, QStringLiteral("5001")));
    storeLink(Link(1, QStringLiteral("12"), -1, QStringLiteral("2302")));
    storeLink(Link(1, QStringLiteral("121"), 1, QStringLiteral("1122")));
    answer = QoAnswerNo;
    EXPECT_EQ(CheckAllCashFlowLinks(&db), 0);
    // The two faulty rows lead to a single question.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("，不是末级现金流量项目\n要清除吗？"))) << asked.first().toStdString();
    EXPECT_EQ(count("CashFlowPrg"), 3);
    answer = QoAnswerYes;
    EXPECT_EQ(CheckAllCashFlowLinks(&db), 1) << error().toStdString();
    EXPECT_EQ(storedLinks(), QStringList{"1/121/1/1122/"});
    // Two sound links that conflict are shown, not deleted.
    storeLink(Link(1, QStringLiteral("122"), 1, QStringLiteral("1122")));
    // Messages of the earlier checks are dropped so that the count below covers this check alone.
    told.clear();
    EXPECT_EQ(CheckAllCashFlowLinks(&db), 0);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("现金流量项目科目之间可以包含，但不能重复、交叉"))) << told.first().toStdString();
    EXPECT_EQ(count("CashFlowPrg"), 2);
}

// Links of items that no longer exist, with quotes in their codes, go as one group.
TEST_P(CashFlowCoreTest, CheckDeletesLinksOfMissingItems)
{
    // The quote would end the literal early if the code went into the deleting statement
    // unescaped.
    storeLink(Link(1, QStringLiteral("9'9"), 1, QStringLiteral("5001")));
    storeLink(Link(1, QStringLiteral("98"), -1, QStringLiteral("2302")));
    storeLink(Link(0, QString(), 1, QStringLiteral("1001")));
    // No answer is set here, so the deletion rests on the one the fixture starts with.
    EXPECT_EQ(CheckAllCashFlowLinks(&db), 1) << error().toStdString();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("找不到所属现金流量项目的科目"))) << asked.first().toStdString();
    EXPECT_EQ(storedLinks(), QStringList{"0//1/1001/"});
}

// An account table that cannot be read makes no link faulty: nothing is offered for deletion.
TEST_P(CashFlowCoreTest, UnreadableAccountsOfferNoDeletion)
{
    storeLink(Link(0, QString(), 1, QStringLiteral("1001")));
    // Makes every statement that names the account table fail, in whatever case it is written.
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("CWPRG10"), Qt::CaseInsensitive); });
    {
        CQoShowErrors quiet(&db, false);
        // The check must report failure rather than take 1001 for a missing account, since a Yes
        // would then delete a sound link.
        EXPECT_EQ(CheckAllCashFlowLinks(&db), 0);
    }
    // The fault is set on the class, not on this connection, so it must be lifted before the count
    // below and before other tests run.
    CQodbs::SetStatementFault(nullptr);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(count("CashFlowPrg"), 1);
}
