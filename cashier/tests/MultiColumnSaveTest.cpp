#include "CashierCoreFixture.h"

#include "cashier/MultiColumnSave.h"
#include "ledger/CCwBill.h"

#include <gtest/gtest.h>

// The cashier accounts 1001 and 100201 with the cashier book's rows of April 2023 the book of
// the day typed loads (unit none, account free).
class MultiColumnBookTest : public CashierCoreTest {
protected:
    void SetUp() override
    {
        CashierCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (const char* code : {"1001", "100201"}) {
            CQoPrj a(QString::fromLatin1(code), QString(), QStringLiteral("账户") + QString::fromLatin1(code), 1, 0,
                     QString(), QString());
            ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountCashier), 1) << error().toStdString();
        }
    }
    CCwBill cashRow(const QString& date, const QString& account, double amount)
    {
        CCwBill r = line(QString(), date.left(6), QString(), account, 1, amount);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
        r.GetStr(CCwBill::ColSource) = QStringLiteral("0");
        r.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        r.GetLong(CCwBill::ColLine) = qRound(amount);
        return r;
    }
    // "date|account|mark|amount|quantity" of the cashier book, sorted.
    QStringList book()
    {
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select rtrim(T),rtrim(KNO),rtrim(DZ),F*MY,NU From CWBOOK2"), cols, 5);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(cols[0][i], cols[1][i], cols[2][i])
                       .arg(cols[3][i].toDouble())
                       .arg(cols[4][i].toDouble());
        out.sort();
        return out;
    }
};

// Two cashiers, each with a connection of his own: A's save keeps the row B added meanwhile,
// and is refused, with nothing changed, when B removed a row A loaded.
// Without a window: the save replaces the rows the book loaded with its log line, all or
// nothing, shows nothing, and refuses with the reason once a loaded row has changed meanwhile.
TEST_P(MultiColumnBookTest, TheSaveReplacesTheLoadedRowsWithItsLogLine)
{
    insert(cashRow("20230405", "1001", 10), QoLedgerBook2);
    insert(cashRow("20230406", "100201", 20), QoLedgerBook2);
    // The fixed values of a book of the typed day: the generated mark only.
    CCwBill fixed;
    fixed.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
    QList<CQords> loaded;
    ASSERT_EQ(CCwBill().SelectMultiColumnRows(&db, QStringLiteral("Where T Like '202304%'"), loaded), 2) << error().toStdString();
    const QList<CQords> typed{cashRow("20230405", "1001", 11), cashRow("20230409", "100201", 30)};
    const auto state = [this] { return book() + column(QStringLiteral("Select sNote From QoLog Order By sNote")); };
    failEachStatement(
        [&] {
            QList<CQords> rows = typed;
            return SaveMultiColumnBook(&db, fixed, loaded, rows, QStringLiteral("多栏")) == 1;
        },
        state);

    QList<CQords> rows = typed;
    ASSERT_EQ(SaveMultiColumnBook(&db, fixed, loaded, rows, QStringLiteral("多栏")), 1) << error().toStdString();
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(book(), (QStringList{"20230405|1001|3|11|0", "20230409|100201|3|30|0"}));
    EXPECT_EQ(column(QStringLiteral("Select sNote From QoLog Order By sNote")), QStringList{"多栏式记账：多栏"});

    const QStringList before = state();
    rows = typed;
    EXPECT_EQ(SaveMultiColumnBook(&db, fixed, loaded, rows, QStringLiteral("多栏")), 0);
    EXPECT_EQ(error(), QStringLiteral("账簿数据已被其他操作员修改，请刷新后重新记账！"));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

QOLT_ENGINE_SUITE(MultiColumnBookTest);
