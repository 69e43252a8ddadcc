#include "VoucherFixture.h"

#include "foundation/util/QoQuestion.h"

#include <gtest/gtest.h>

class BalancesTest : public VoucherTest {
protected:
    void bookRow(const QString& month, const QString& account, int f, double amount, const QString& ye)
    {
        CCwBill row = line(QString(), month, QStringLiteral("J0001"), account, f, amount, 0, ye);
        insert(row);
    }
    QStringList openingRows()
    {
        QStringList cols[2];
        db.QueryColumns("Select KNO,MY From CWBOOK1 Where ye='0' Order By KNO", cols, 2);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << cols[0].at(i) + u'=' + QString::number(cols[1].at(i).toDouble());
        return out;
    }
};

TEST_P(BalancesTest, OpeningBalanceTakesOpeningRowsAndEarlierYears)
{
    bookRow("202305", "1001", 1, 100, "0");
    bookRow("202210", "1001", 1, 50, "1");
    bookRow("202301", "1001", 1, 30, "1");
    bookRow("202210", "100201", 1, 7, "1");
    CCwBill row;
    row.GetStr(CCwBill::ColAccount) = "1001";
    ASSERT_EQ(row.GetOpeningBalance(&db, QoAccountLedger, QString()), 1) << error().toStdString();
    EXPECT_DOUBLE_EQ(row.GetDouble(CCwBill::ColAmount), 150);
    EXPECT_EQ(row.GetLong(CCwBill::ColDirection), 1);
}

TEST_P(BalancesTest, CreditAccountsShowPositiveBalancesAndATotal)
{
    bookRow("202301", "1001", 1, 80, "0");
    bookRow("202301", "2001", -1, 80, "0");
    bookRow("202302", "2001", -1, 500, "1");
    QList<CQords> accounts;
    CQoPrj reader;
    CQordsSql::Select(reader, &db, QoAccountLedger, "Where KNO In ('1001','2001')", &accounts);
    ASSERT_EQ(accounts.size(), 2);
    CCwBill scratch;
    ASSERT_EQ(scratch.QueryBalances(&db, QoAccountLedger, QString(), QString(), accounts), 3);
    EXPECT_EQ(accounts.at(0).GetStr(CQoPrj::ColNote), "80.00");
    EXPECT_EQ(accounts.at(1).GetStr(CQoPrj::ColNote), "80.00");
    EXPECT_EQ(accounts.at(2).GetName(), "合计");
    EXPECT_EQ(accounts.at(2).GetCode(), "");
    // Payables are kept by a module that is not here: no balances.
    EXPECT_EQ(scratch.QueryBalances(&db, 1002, QString(), QString(), accounts), -1);
}

TEST_P(BalancesTest, SavingALeafBalanceRemovesThoseOfItsParentAndSubAccounts)
{
    bookRow("202301", "10", 1, 5, "0");
    bookRow("202301", "100101", 1, 6, "0");
    bookRow("202301", "1002", 1, 9, "0");
    CCwBill row;
    row.GetStr(CCwBill::ColAccount) = "1001";
    row.GetLong(CCwBill::ColDirection) = 1;
    row.GetDouble(CCwBill::ColAmount) = 200;
    ASSERT_EQ(row.SaveOpeningBalances(&db, 1, QString(), 1, CQoBookFilter()), 1) << error().toStdString();
    EXPECT_EQ(openingRows(), (QStringList{"1001=200", "1002=9"}));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().contains("只有末级科目才有年初余额"));
    // A parent account passes without writing.
    CCwBill parent;
    parent.GetStr(CCwBill::ColAccount) = "1002";
    parent.GetDouble(CCwBill::ColAmount) = 1;
    EXPECT_EQ(parent.SaveOpeningBalances(&db, 1, QString(), 1, CQoBookFilter()), 1);
    EXPECT_EQ(openingRows(), (QStringList{"1001=200", "1002=9"}));
}

TEST_P(BalancesTest, DeletingOpeningBalancesAsksAndIsAllOrNothing)
{
    CQoQuestion question;
    EXPECT_EQ(DeleteOpeningBalances(&db, 1, QString(), "1001", nullptr, &question), 0);
    EXPECT_EQ(error(), QStringLiteral("没有年初余额可删除！"));
    EXPECT_FALSE(question.IsPending());
    bookRow("202301", "1001", 1, 5, "0");
    bookRow("202205", "2001", -1, 5, "1");
    bookRow("202301", "1122", 1, 5, "0");
    EXPECT_EQ(DeleteOpeningBalances(&db, 1, QString(), "1001;2001", nullptr, &question), 0);
    ASSERT_TRUE(question.IsPending());
    EXPECT_EQ(question.GetText(), QStringLiteral("所有单位的这2个科目的年初余额(或往年账簿记录)共有2条记录。真的要删除吗？"));
    ASSERT_TRUE(question.Answer(QoAnswerYes));
    // The second account's delete fails: the first one's stays.
    CQodbs::SetStatementFault([](const QString& sql) {
        return sql.startsWith(QLatin1String("Delete")) && sql.contains(QLatin1String("2001"));
    });
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_EQ(DeleteOpeningBalances(&db, 1, QString(), "1001;2001", nullptr, &question), 0);
    }
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(count("CWBOOK1"), 3);
    EXPECT_EQ(DeleteOpeningBalances(&db, 1, QString(), "1001;2001", nullptr, &question), 1) << error().toStdString();
    EXPECT_EQ(column("Select KNO From CWBOOK1"), QStringList{"1122"});
}

TEST_P(BalancesTest, AccountEntriesAreCheckedWithTheirAuxiliaryCodes)
{
    struct Case {
        const char* text;
        bool aux;
        bool leaf;
        bool valid;
        QString message;
        QString name;
    };
    const QList<Case> cases{
        {"1001", true, true, true, QString(), "科目1001"},
        {"1002", true, false, true, QString(), "科目1002"},
        {"1002", true, true, false, "总账科目1002：此科目存在子目！", QString()},
        {"1001\\B001", false, true, false, "1001不能带辅助科目", QString()},
        {"1001\\B001", true, true, false, "“1001\\B001”不能带职员001！", "科目1001//B001"},
        {"1122\\B009", true, true, false, QString(), "科目1122//B009"},
        {"1122\\B001", true, true, true, QString(), "科目1122//职员001"},
        {"1122", true, true, false, QString(), "科目1122"},
        {"1122", true, false, true, QString(), "科目1122"},
    };
    for (const Case& c : cases) {
        CQoPrj acc;
        const bool valid = acc.CheckAccountEntry(&db, QoAccountLedger, c.aux, c.leaf, 1, QString::fromUtf8(c.text), QString());
        EXPECT_EQ(valid, c.valid) << c.text;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(error(), c.message) << c.text;
        }
        if (!c.name.isEmpty()) {
            EXPECT_EQ(acc.GetName(), c.name) << c.text;
        }
    }
    QString format;
    EXPECT_EQ(GetAccountInputFormat(format, true, 0, true), "STRING 0123456789\\ABCDEFGHIJKLMNO*?;");
}

QOLT_ENGINE_SUITE(BalancesTest);
