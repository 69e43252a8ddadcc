/*
 * Checks how opening balances, period sums and account entries are computed, saved, deleted and
 * handed on to a module. Where a test needs book rows it inserts them into CWBOOK1, lets a CCwBill
 * call or a free function work on them, and reads the result from the object, from returned rows
 * or from the table. The ye value decides what a row counts as: "0" is an opening balance, "1" an
 * ordinary entry. An ordinary entry joins an opening balance only if its month lies before the
 * start year, 2023 in these tests.
 */
#include "VoucherCoreFixture.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/util/QoQuestion.h"
#include "shell/QoDataType.h"

#include <gtest/gtest.h>

namespace {

// The module that keeps the balances of payable and receivable units, as far as the opening
// balances reach it: what it was handed and its answer.
class UnitBalancesModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(7, QStringLiteral("往来单位"), 0); }
    // Only step 18 is recorded and answered with the test's own value. Other steps return 1 and
    // leave no trace, so handed holds nothing but the opening balance notices.
    int TableStep(int step, const QString& text, const QVariant&, const QString&, QString&, const QList<int>&) override
    {
        if (step == 18)
            handed << text;
        return step == 18 ? answer : 1;
    }
    QStringList handed;
    // NotifyOpeningBalanceChange passes this value back to its caller; 0 stands for a module that
    // objects.
    int answer = 1;
};

// "unit/account/auxiliary codes=amount" of each row.
QStringList describe(const QList<CQords>& rows)
{
    QStringList out;
    for (const CQords& r : rows) {
        QString aux;
        // The fifteen auxiliary columns are joined without a separator, so a row with only staff
        // 001 gives "001" and a row with none gives an empty part.
        for (int i = 0; i < 15; ++i)
            aux += r.GetStr(CCwBill::ColAux0 + i);
        // The amount is multiplied by the direction, so a wrong sign in either field shows up: 70
        // with direction 1 prints 70, while 80 with direction -1 would print -80.
        out << QStringLiteral("%1/%2/%3=%4")
                   .arg(r.GetStr(CCwBill::ColUnit), r.GetStr(CCwBill::ColAccount), aux)
                   .arg(r.GetDouble(CCwBill::ColAmount) * r.GetLong(CCwBill::ColDirection));
    }
    return out;
}

} // namespace

class BalancesTest : public VoucherCoreTest {
protected:
    // Inserts a row without a unit. The sign is carried by f, 1 or -1, and the amount stays
    // positive: a credit of 80 is f = -1 with amount 80.
    void bookRow(const QString& month, const QString& account, int f, double amount, const QString& ye)
    {
        CCwBill row = line(QString(), month, QStringLiteral("J0001"), account, f, amount, 0, ye);
        insert(row);
    }
    QStringList openingRows()
    {
        QStringList cols[2];
        // Sorted by account, because the tests compare the whole list and the order of rows is
        // otherwise not fixed.
        db.QueryColumns("Select KNO,MY From CWBOOK1 Where ye='0' Order By KNO", cols, 2);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << cols[0].at(i) + u'=' + QString::number(cols[1].at(i).toDouble());
        // Each amount went through a double on its way here, so "200.00" and "200" read from a
        // column give the same "1001=200".
        return out;
    }
};

// The result is 100 from the opening row plus 50 from 2022. The 30 is a movement of the start
// year, and the 7 belongs to 100201, which does not begin with 1001.
TEST_P(BalancesTest, OpeningBalanceTakesOpeningRowsAndEarlierYears)
{
    bookRow("202305", "1001", 1, 100, "0");
    bookRow("202210", "1001", 1, 50, "1");
    bookRow("202301", "1001", 1, 30, "1");
    bookRow("202210", "100201", 1, 7, "1");
    CCwBill row;
    // GetStr returns a reference, so assigning to the call sets the field that selects the
    // account.
    row.GetStr(CCwBill::ColAccount) = "1001";
    ASSERT_EQ(row.GetOpeningBalance(&db, QoAccountLedger, QString()), 1) << error().toStdString();
    EXPECT_DOUBLE_EQ(row.GetDouble(CCwBill::ColAmount), 150);
    EXPECT_EQ(row.GetLong(CCwBill::ColDirection), 1);
}

// The period sums take the rows whose account begins with one of the codes and whose unit
// begins with the unit's code, up to the period: "_" is no wildcard, a sub-unit counts, and a
// code ending in "~" is matched as well.
TEST_P(BalancesTest, PeriodSumsTakeTheCodesAndTheUnitWithItsSubUnits)
{
    // Each amount is a different power of two, so a sum tells exactly which rows were taken: 23
    // can only be 1 + 2 + 4 + 16.
    const struct {
        const char* unit;
        const char* month;
        const char* account;
        double amount;
    } rows[] = {
        {"01", "202305", "1001", 1},   {"0101", "202305", "100101", 2}, {"02", "202305", "1001", 4},
        {"01", "202305", "1002", 8},   {"0", "202305", "1001", 16},     {"01", "202305", "10_1", 32},
        {"01", "202305", "10a1", 64},  {"01", "202305", "100~", 128},   {"01", "202305", "100~1", 256},
        {"01", "202401", "1001", 512}, {"01", "202305", "100", 1024},
    };
    for (const auto& r : rows)
        insert(line(QString::fromLatin1(r.unit), QString::fromLatin1(r.month), QStringLiteral("J0001"),
                    QString::fromLatin1(r.account), 1, r.amount));
    // For "1001" and unit "01" the sum is 1 + 2. The 16 is out because unit "0" does not begin
    // with "01", and the 512 because 202401 lies after the last month asked for, 202312. "10_1"
    // gives 32 and not 96, which it would if "_" also matched the "a" of 10a1. Codes in a list are
    // separated by semicolons.
    const struct {
        const char* accounts;
        const char* unit;
        double sum;
    } cases[] = {
        {"1001", "01", 3}, {"1001", "", 23}, {"1001", "0", 23}, {"1001", "02", 4}, {"10_1", "01", 32},
        {"100~", "01", 384}, {"1001;1002", "01", 11}, {"100", "01", 1 + 2 + 8 + 128 + 256 + 1024},
    };
    for (const auto& c : cases) {
        CCwBill row;
        row.GetStr(CCwBill::ColAccount) = QString::fromLatin1(c.accounts);
        ASSERT_EQ(row.QueryPeriodSums(&db, QoLedgerBook1, QString::fromLatin1(c.unit), QStringLiteral("202312"), false, {}),
                  1)
            << error().toStdString();
        EXPECT_DOUBLE_EQ(row.GetDouble(CCwBill::ColAmount), c.sum) << c.accounts << " / " << c.unit;
    }
}

// Both accounts hold 80 on their own side, so both show a positive 80.00. The 500 booked on 2001
// in 202302 is a movement of the start year and stays out.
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
    // The list is both input and output: the notes are written into its two accounts and a total
    // row is appended, which makes the returned count 3.
    ASSERT_EQ(scratch.QueryBalances(&db, QoAccountLedger, QString(), QString(), accounts), 3);
    EXPECT_EQ(accounts.at(0).GetStr(CQoPrj::ColNote), "80.00");
    EXPECT_EQ(accounts.at(1).GetStr(CQoPrj::ColNote), "80.00");
    EXPECT_EQ(accounts.at(2).GetName(), "合计");
    EXPECT_EQ(accounts.at(2).GetCode(), "");
    // Payables are kept by a module that is not here: no balances.
    EXPECT_EQ(scratch.QueryBalances(&db, 1002, QString(), QString(), accounts), -1);
}

// Account 1001 is saved while rows exist for its parent 10 and its sub-account 100101. Both must
// go, or the same money would be counted on several levels; 1002 is only a sibling and keeps its
// 9.
TEST_P(BalancesTest, SavingALeafBalanceRemovesThoseOfItsParentAndSubAccounts)
{
    bookRow("202301", "10", 1, 5, "0");
    bookRow("202301", "100101", 1, 6, "0");
    bookRow("202301", "1002", 1, 9, "0");
    CCwBill row;
    row.GetStr(CCwBill::ColAccount) = "1001";
    row.GetLong(CCwBill::ColDirection) = 1;
    row.GetDouble(CCwBill::ColAmount) = 200;
    {
        // The test holds the outer transaction itself, so that it can look at the messages between
        // the save and the commit.
        CQoTransaction trans(&db);
        ASSERT_EQ(row.SaveOpeningBalances(&db, 1, QString(), 1, CQoBookFilter()), 1) << error().toStdString();
        // Which rows went is told once the removal is kept, not in the middle of the save.
        EXPECT_TRUE(rec.messages.isEmpty());
        ASSERT_TRUE(trans.Commit());
    }
    EXPECT_EQ(openingRows(), (QStringList{"1001=200", "1002=9"}));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().contains("只有末级科目才有年初余额"));
    // A parent account passes without writing.
    CCwBill parent;
    // The return value 1 does not prove that something was written: 1002 has sub-accounts, so its
    // row keeps 9 and does not become 1.
    parent.GetStr(CCwBill::ColAccount) = "1002";
    parent.GetDouble(CCwBill::ColAmount) = 1;
    EXPECT_EQ(parent.SaveOpeningBalances(&db, 1, QString(), 1, CQoBookFilter()), 1);
    EXPECT_EQ(openingRows(), (QStringList{"1001=200", "1002=9"}));
}

// Deleting takes two calls with the same question object. The first returns 0 and leaves the
// question pending; after a yes, the second call does the work. With nothing to delete, the call
// fails at once and asks nothing.
TEST_P(BalancesTest, DeletingOpeningBalancesAsksAndIsAllOrNothing)
{
    CQoQuestion question;
    EXPECT_EQ(DeleteOpeningBalances(&db, 1, QString(), "1001", nullptr, &question), 0);
    EXPECT_EQ(error(), QStringLiteral("没有年初余额可删除！"));
    EXPECT_FALSE(question.IsPending());
    bookRow("202301", "1001", 1, 5, "0");
    // An entry of an earlier year is part of the opening balance, so it is counted in the question
    // and deleted too. With the opening row of 1001 that makes 2 records; 1122 is not in the list.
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
        // EXPECT and not ASSERT, so that the test goes on to lift the fault below. The fault is
        // set on the class and not on this db, so it could otherwise reach later tests.
        EXPECT_EQ(DeleteOpeningBalances(&db, 1, QString(), "1001;2001", nullptr, &question), 0);
    }
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(count("CWBOOK1"), 3);
    // The yes given earlier still holds after the failed attempt, so this call deletes without
    // asking again.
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
    // An empty message or name means that this case does not check it. The name is expected even
    // for some refused entries: an unknown subject such as B009 appears by its code, a known one
    // by its name.
    const QList<Case> cases{
        {"1001", true, true, true, QString(), "科目1001"},
        {"1002", true, false, true, QString(), "科目1002"},
        {"1002", true, true, false, "总账科目1002：此科目存在子目！", QString()},
        {"1001\\B001", false, true, false, "1001不能带辅助科目", QString()},
        {"1001\\B001", true, true, false, "“1001\\B001”不能带职员001！", "科目1001//B001"},
        {"1122\\B009", true, true, false, QString(), "科目1122//B009"},
        {"1122\\B001", true, true, true, QString(), "科目1122//职员001"},
        // A subject left out names the account and the group it wants.
        {"1122", true, true, false, "科目“1122 科目1122”要按职员核算，请选择职员！", "科目1122"},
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
    // The letters A to O stand for the fifteen auxiliary groups, as many as describe joins.
    EXPECT_EQ(GetAccountInputFormat(format, true, 0, true), "STRING 0123456789\\ABCDEFGHIJKLMNO*?;");
}

TEST_P(BalancesTest, BalancesByCombinationForOneUnitOrTwo)
{
    auto staffRow = [&](const QString& unit, const QString& month, const QString& staff, int f, double amount,
                        const QString& ye) {
        CCwBill row = line(unit, month, QStringLiteral("J0001"), QStringLiteral("1122"), f, amount, 0, ye);
        // Staff is group B, the second one, hence the column at offset 1.
        row.GetStr(CCwBill::ColAux0 + 1) = staff;
        insert(row);
    };
    // For staff 001 in unit 01 the balance is 100 - 30 = 70, as the 500 of 202303 is left out. The
    // 1000 of unit 03 must appear in neither result.
    staffRow("01", "202301", "001", 1, 100, "0");
    staffRow("01", "202210", "001", -1, 30, "1");
    staffRow("01", "202303", "001", 1, 500, "1");
    staffRow("01", "202301", "002", 1, 7, "0");
    staffRow("02", "202301", "002", 1, 40, "0");
    staffRow("03", "202301", "002", 1, 1000, "0");
    bookRow("202301", "2001", -1, 80, "0");
    CCwBill q;
    QList<CQords> first;
    QList<CQords> second;
    // Opening rows and earlier years count, the start year's movements do not; F is the
    // account's direction and the amounts are in it.
    ASSERT_EQ(q.BuildBalanceQuery(&db, 1, 1, "01", "1122", CQoBookFilter(), first), 2) << error().toStdString();
    EXPECT_EQ(describe(first), (QStringList{"01/1122/001=70", "01/1122/002=7"}));
    ASSERT_EQ(q.BuildBalanceQuery(&db, 1, 1, "01", "1122", CQoBookFilter(), first, 1, "02", &second), 2)
        << error().toStdString();
    EXPECT_EQ(describe(first), (QStringList{"01/1122/001=70", "01/1122/002=7"}));
    // The second list follows the first row by row: unit 02 has nothing for staff 001, yet it gets
    // a row with 0 so that the two can be compared by position.
    EXPECT_EQ(describe(second), (QStringList{"02/1122/001=0", "02/1122/002=40"}));
    ASSERT_EQ(q.BuildBalanceQuery(&db, 1, -1, QString(), "2001", CQoBookFilter(), first), 1);
    EXPECT_EQ(first.at(0).GetDouble(CCwBill::ColAmount), 80);
    EXPECT_EQ(first.at(0).GetLong(CCwBill::ColDirection), -1);
    // The prefix is a literal: a wildcard or a quote in it matches nothing and breaks nothing.
    EXPECT_EQ(q.BuildBalanceQuery(&db, 1, 1, "01", "11_2", CQoBookFilter(), first), 0);
    EXPECT_EQ(q.BuildBalanceQuery(&db, 1, 1, "0'1", "1'1", CQoBookFilter(), first, 1, "0%", &second), 0)
        << error().toStdString();
}

TEST_P(BalancesTest, OpeningBalancesOfAccountsForTwoUnits)
{
    insert(line("01", "202301", "J0001", "1001", 1, 10, 0, "0"));
    insert(line("01", "202301", "J0001", "100201", 1, 5, 0, "0"));
    insert(line("02", "202301", "J0001", "100201", 1, 8, 0, "0"));
    insert(line("02", "202302", "J0002", "1001", 1, 99, 0, "1"));
    QList<CQords> accounts;
    CQoPrj reader;
    CQordsSql::Select(reader, &db, QoAccountLedger, "Where KNO In ('1001','1002') Order By KNO", &accounts);
    ASSERT_EQ(accounts.size(), 2);
    CCwBill q;
    QList<CQords> first;
    QList<CQords> second;
    ASSERT_EQ(q.QueryOpeningBalancesOfUnits(&db, 1, "01", QString(), CQoBookFilter(), accounts, first, "02", &second), 2)
        << error().toStdString();
    // The rows follow the accounts passed in, not the book. 1002 has no row of its own and takes
    // the 5 from its sub-account 100201; the unit and auxiliary parts stay empty.
    EXPECT_EQ(describe(first), (QStringList{"/1001/=10", "/1002/=5"}));
    EXPECT_EQ(describe(second), (QStringList{"/1001/=0", "/1002/=8"}));
    // Without a second array the work ends after the first unit.
    second.clear();
    // The output list is replaced and not extended: it held two rows before and holds one now.
    EXPECT_EQ(q.QueryOpeningBalancesOfUnits(&db, 1, "02", "1002", CQoBookFilter(), accounts.mid(1), first), 1);
    EXPECT_EQ(describe(first), (QStringList{"/1002/=8"}));
    EXPECT_TRUE(second.isEmpty());
}

TEST_P(BalancesTest, OpeningBalancesOfPayableUnitsGoToTheirModule)
{
    // Nobody keeps them: nothing objects.
    EXPECT_EQ(NotifyOpeningBalanceChange(1002, -1, "01", "2202", "U001", 2023, 1234.5), 1);
    auto* module = new UnitBalancesModule;
    module->Register();
    EXPECT_EQ(NotifyOpeningBalanceChange(1002, -1, "01", "2202", "U001", 2023, 1234.5), 1);
    // The fields arrive as one text, separated by line feeds, with the amount at two decimals.
    // Comparing the whole list also proves that one change gives one notice.
    EXPECT_EQ(module->handed, QStringList{"1002\n-1\n01\n2202\nU001\n2023\n1234.50"});
    module->answer = 0;
    EXPECT_EQ(NotifyOpeningBalanceChange(1003, 1, "01", "1131", "R002", 2023, 0), 0);
    EXPECT_EQ(module->handed.last(), "1003\n1\n01\n1131\nR002\n2023\n0.00");
}

QOLT_ENGINE_SUITE(BalancesTest);
