#include "LinkFixture.h"

#include "foundation/util/tests/PrintQString.h"

#include <csignal>

using LinkOpeningsTest = LinkTest;

// The opening balance of each linked account is the sum of the business rows before the start
// year, per unit, and per department where the account carries departments; a book opening
// without business rows any more is cleared.
TEST_P(LinkOpeningsTest, OpeningsAreTheBusinessSumsBeforeTheStartYear)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    storeLink(QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("1001"));
    // Two links of one unit with one account key: their rows are summed once.
    storeLink(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("A"), QStringLiteral("1221"));
    storeLink(QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("1221"));
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 100);
    biz(2, QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("A"), QStringLiteral("202211"), 50);
    biz(3, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202303"), 7);
    biz(4, QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("202212"), -30);
    biz(5, QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("202210"), 20);
    // "%" in a business code is no wildcard for the link of 02.
    biz(6, QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("A"), QStringLiteral("202210"), 1000);
    // An opening of 2202 that no business row supports any more.
    CCwBill stale = line(QStringLiteral("01"), QStringLiteral("202301"), QString(), QStringLiteral("1002"), 1, 999, 0,
                         QStringLiteral("0"));
    stale.GetStr(CCwBill::ColAccount) = QStringLiteral("100201");
    insert(stale);
    storeLink(QStringLiteral("01"), QStringLiteral("9_"), QString(), QStringLiteral("100201"));

    CToZwKind k = testKind();
    QList<CCwBill> rows;
    ASSERT_EQ(k.SumKindAmounts(&db, QStringLiteral("202301"), QString(), rows), 5) << error().toStdString();
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        ASSERT_EQ(k.GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    EXPECT_EQ(openings(), (QStringList{QStringLiteral("01 1001  150"), QStringLiteral("01 1221 0101 50"),
                                       QStringLiteral("01 1221 02 20"), QStringLiteral("02 1001  -30")}));

    // The ledger's own opening balances of 1221 by department are the business sums.
    QList<CQords> balances;
    ASSERT_EQ(CCwBill().BuildBalanceQuery(&db, 1, 1, QStringLiteral("01"), QStringLiteral("1221"), CQoBookFilter(),
                                          balances),
              2)
        << error().toStdString();
    QStringList byDepartment;
    for (const CQords& b : std::as_const(balances))
        byDepartment << b.GetStr(CCwBill::ColAux0).trimmed() + u' ' + QString::number(b.GetDouble(CCwBill::ColAmount));
    EXPECT_EQ(byDepartment, (QStringList{QStringLiteral("0101 50"), QStringLiteral("02 20")}));

    // A kind that sets another attribute generates nothing and succeeds.
    biz(7, QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("202201"), 5);
    k.attributePosition = 9;
    EXPECT_EQ(k.GenerateOpeningBalances(&db, QString()), 1);
    EXPECT_EQ(openings().last(), QStringLiteral("02 1001  -30"));
}

// Removing the last link of an account gives the account's attribute back and zeroes the
// openings the link made; the account of a link that remains keeps both.
TEST_P(LinkOpeningsTest, RemovingTheLastLinkClearsItsAccount)
{
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 100);
    biz(2, QStringLiteral("01"), QStringLiteral("02"), QString(), QStringLiteral("202212"), 40);
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"))), 1)
        << error().toStdString();
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("02"), QString(), QStringLiteral("1001"))), 1)
        << error().toStdString();
    EXPECT_EQ(openings(), QStringList{QStringLiteral("01 1001  140")});
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("02"), QString(), QString())), 1) << error().toStdString();
    EXPECT_EQ(openings(), QStringList{QStringLiteral("01 1001  100")});
    EXPECT_EQ(attributeOf(QStringLiteral("1001")), 1);
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001\\A02"))), 0);
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QString())), 1) << error().toStdString();
    EXPECT_EQ(openings(), QStringList{});
    EXPECT_EQ(attributeOf(QStringLiteral("1001")), 0);
}

// Every statement of a save failing in turn leaves the data file as it was.
TEST_P(LinkOpeningsTest, AFailingStatementLeavesNothingHalfDone)
{
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 100);
    storeLink(QStringLiteral("01"), QStringLiteral("02"), QString(), QStringLiteral("1001"));
    const auto state = [this] {
        return QStringList{links().join(u','), openings().join(u','), logLines().join(u','),
                           QString::number(attributeOf(QStringLiteral("1001")))};
    };
    failEachStatement(
        [this] {
            CToZwKind k = linkOf(QStringLiteral("01"), QStringLiteral("01;9_"), QString(), QStringLiteral("1001"));
            return k.SaveLink(&db) == 1;
        },
        state);
}

// A process killed while it generates the openings of 1,000 links leaves the old openings row
// for row: the generation is one transaction.
TEST_P(LinkOpeningsTest, AKilledGenerationLeavesTheOldOpenings)
{
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        QList<CQords> rows;
        QList<CQords> stored;
        for (int i = 0; i < 1000; ++i) {
            const QString code = QString::number(1000 + i);
            department(code);
            CToZw l = linkOf(QStringLiteral("01"), code, QString(), QStringLiteral("1221\\A") + code).link;
            l.GetLong(CToZw::ColKind) = LinkTestModule::kKind;
            stored << l;
            CQords row(QoTableClassOf<CLinkBizTable>());
            row.SetUnit(QStringLiteral("01"));
            row.GetLong(1) = i + 1;
            row.GetStr(2) = code;
            row.GetStr(4) = QStringLiteral("202212");
            row.GetDouble(5) = i + 1;
            rows << row;
        }
        ASSERT_EQ(CQordsSql::InsertRecords(CToZw(), &db, 0, stored), 1) << error().toStdString();
        ASSERT_EQ(CQordsSql::InsertRecords(rows.first(), &db, 0, rows), 1) << error().toStdString();
        ASSERT_EQ(testKind().GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    const QStringList old = openings();
    ASSERT_EQ(old.size(), 1000);
    ASSERT_TRUE(db.Execute(QStringLiteral("Update LinkBiz Set MY=MY*2")));

    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    db.Close();
    EXPECT_EXIT(
        {
            CQodbs own;
            own.SetKind(kind);
            if (own.Open(catalog, info)) {
                // Killed once the old openings are deleted and before the new ones are in.
                CQodbs::SetStatementFault([&](const QString& sql) {
                    if (sql.trimmed().startsWith(QLatin1String("Insert Into CwBook1"), Qt::CaseInsensitive))
                        ::raise(SIGKILL);
                    return false;
                });
                CQoTransaction trans(&own);
                CToZwKind k;
                LinkTestModule().GetLinkKind(LinkTestModule::kKind, k);
                if (trans && k.GenerateOpeningBalances(&own, QString()))
                    trans.Commit();
            }
            ::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    GTEST_FLAG_SET(death_test_style, style);
    ASSERT_TRUE(db.Open(catalog, info)) << error().toStdString();
    EXPECT_EQ(openings(), old);
    // Run to its end, the same generation doubles every opening.
    ASSERT_EQ(testKind().GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
    const QStringList now = openings();
    ASSERT_EQ(now.size(), old.size());
    EXPECT_EQ(now.first(), QStringLiteral("01 1221 1000 2"));
    EXPECT_NE(now, old);
}

QOLT_ENGINE_SUITE(LinkOpeningsTest);
