/*
 * Checks how voucher classes and voucher numbers stay in step when a class is added, renamed or
 * deleted directly on the record, with no dialog. Each case fills a CCerCls in memory, lets it act
 * on the fixture's data file, then reads the ledger, directory, class and log tables back as
 * columns of text. The later cases cover what is refused: repeated letters, rule lists that
 * contradict each other, and an underscore in the letters.
 */
#include "LedgerCoreFixture.h"

#include "accounts/CCerCls.h"

#include <gtest/gtest.h>

class VoucherClassTest : public LedgerCoreTest {
protected:
    // The record exists only in memory; nothing reaches CerCls until the case calls AddClass.
    CCerCls cls(const QString& letters, const QString& name = QStringLiteral("类"))
    {
        CCerCls c;
        c.GetStr(CCerCls::ColLetters) = letters;
        c.GetStr(CCerCls::ColName) = name;
        return c;
    }
    // Lines and directory rows of vouchers of March.
    void vouchers(const QStringList& numbers)
    {
        for (const QString& n : numbers) {
            insert(line(QString(), "202603", n, "1001", 1, 10));
            insert(line(QString(), "202603", n, QString(), 1, 10), QoLedgerDir1);
        }
    }
    // The rows come back sorted as text, so expected lists must be written in that order: AB0001
    // before B0001.
    QStringList numbers(const char* table = "CWBOOK1") { return column(QStringLiteral("Select CER From %1 Order By CER").arg(QLatin1String(table))); }
};

TEST_P(VoucherClassTest, FirstClassLeadsEveryVoucherNumber)
{
    QStringList plain;
    // Padding to four digits makes text order equal number order: 0010 sorts after 0009, where a
    // bare 10 would sort before 9.
    for (int i = 1; i <= 12; ++i)
        plain << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    vouchers(plain);
    CCerCls jz = cls(QStringLiteral("jz"));
    QString notice;
    ASSERT_TRUE(jz.AddClass(&db, &notice)) << db.GetLastError().toStdString();
    EXPECT_EQ(notice, QStringLiteral("这是第一个分类字，设置后，现有凭证的凭证号前将冠上此分类字"));
    QStringList expected;
    for (const QString& n : std::as_const(plain))
        expected << QStringLiteral("JZ") + n;
    EXPECT_EQ(numbers(), expected);
    EXPECT_EQ(numbers("CWDIR1"), expected);
    EXPECT_EQ(column("Select CNO From CerCls"), QStringList{"JZ"});
    EXPECT_EQ(column("Select sNote From QoLog"), QStringList{"新增分类字：JZ"});

    // Deleting the last class takes the letters off again.
    CCerCls scratch;
    // The letters passed in choose the class, so an empty record will do. Deletion succeeds
    // although twelve numbers still carry JZ, because no other class remains.
    ASSERT_TRUE(scratch.DeleteClass(QStringLiteral("JZ"), &db, &notice)) << db.GetLastError().toStdString();
    EXPECT_EQ(notice, QStringLiteral("这是最后一个分类字，删除后，所有凭证号前将没有分类字"));
    EXPECT_EQ(numbers(), plain);
}

TEST_P(VoucherClassTest, RenamingAClassLeavesLongerLettersAlone)
{
    ASSERT_TRUE(cls(QStringLiteral("A")).AddClass(&db));
    CCerCls ab = cls(QStringLiteral("AB"));
    ASSERT_TRUE(ab.AddClass(&db)) << db.GetLastError().toStdString();
    // The vouchers go in after both classes; had they been there first, adding A as the first
    // class would have turned A0001 into AA0001.
    vouchers({QStringLiteral("A0001"), QStringLiteral("AB0001")});
    CCerCls b = cls(QStringLiteral("B"));
    // The record holds the new letters and the argument names the old ones. Matching on the
    // leading A alone would also catch AB0001 and make it BB0001.
    ASSERT_TRUE(b.ModifyClass(QStringLiteral("A"), &db)) << db.GetLastError().toStdString();
    EXPECT_EQ(numbers(), (QStringList{"AB0001", "B0001"}));
    EXPECT_EQ(numbers("CWDIR1"), (QStringList{"AB0001", "B0001"}));
    EXPECT_TRUE(column("Select sNote From QoLog").contains(QStringLiteral("修改分类字：A --> B")));

    // A class whose numbers remain cannot go while other classes stay.
    CCerCls scratch;
    EXPECT_FALSE(scratch.DeleteClass(QStringLiteral("B"), &db));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("已在"))) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select CNO From CerCls Order By CNO"), (QStringList{"AB", "B"}));
}

TEST_P(VoucherClassTest, LettersDifferingOnlyByCaseAreOneClass)
{
    CCerCls lower = cls(QStringLiteral("x"));
    ASSERT_TRUE(lower.AddClass(&db)) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select CNO From CerCls"), QStringList{"X"});
    CCerCls upper = cls(QStringLiteral("X"));
    EXPECT_FALSE(upper.AddClass(&db));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("新增分类字和已有分类字重复"));
    EXPECT_EQ(count("CerCls"), 1);
    CCerCls found;
    EXPECT_EQ(found.LoadByLetters(QStringLiteral("x"), &db, false), 1);
    EXPECT_EQ(found.GetCode(), QStringLiteral("X"));
    EXPECT_EQ(found.LoadByLetters(QString(), &db, true), 0);
}

TEST_P(VoucherClassTest, MustAndMustNotAccountsMayNotMeet)
{
    // Both pairs collide: 100101 lies under the required 1001, and the pattern 50% covers 5001.
    CCerCls c = cls(QStringLiteral("Z"));
    c.GetStr(CCerCls::ColDebitMust) = QStringLiteral("1001");
    c.GetStr(CCerCls::ColDebitNot) = QStringLiteral("2001;100101");
    c.GetStr(CCerCls::ColVoucherMust) = QStringLiteral("50%");
    c.GetStr(CCerCls::ColVoucherNot) = QStringLiteral("5001");
    EXPECT_FALSE(c.ValidateClass(&db));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("借方、凭证必有必无科目之间存在交集！"));
    EXPECT_FALSE(c.AddClass(&db));
    EXPECT_EQ(count("CerCls"), 0);

    // The reverse nesting is allowed: 100101 may be required while its parent 1001 is barred.
    CCerCls ok = cls(QStringLiteral("Y"));
    ok.GetStr(CCerCls::ColDebitMust) = QStringLiteral("100101");
    ok.GetStr(CCerCls::ColDebitNot) = QStringLiteral("1001");
    EXPECT_TRUE(ok.ValidateClass(&db)) << db.GetLastError().toStdString();

    CCerCls underscore = cls(QStringLiteral("A_B"));
    EXPECT_FALSE(underscore.ValidateClass(&db));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("类别字中不能含“_”。"));
}

QOLT_ENGINE_SUITE(VoucherClassTest);
