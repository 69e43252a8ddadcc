#include "books/pages/BookAccounts.h"
#include "books/pages/BookPages.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

// The voucher chart with 1131 carrying groups C, D and M, item C "201" without sub-items, item
// M "1201", and 1002 kept as 数量金额式.
class BookAccountsTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        CQoPrj a(QStringLiteral("1131"), QString(), QStringLiteral("应收"), 1, 0, QStringLiteral("CDM"), QString());
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
        subject(2, QStringLiteral("201"));
        subject(12, QStringLiteral("1201"));
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG10 Set LB='%1' Where KNO='1002'")
                                   .arg(QStringLiteral("00000000002"))));
    }

    CwBookAccount prepare(const QString& composite, int format = -1, bool keepAux = false, int columns = -3,
                          bool several = false, int* result = nullptr)
    {
        CwBookAccount b;
        b.key.SetAccountCodes(composite);
        b.format = format;
        b.keepAuxLines = keepAux;
        b.columnOption = columns;
        const int r = PrepareBookAccount(&db, 1, several, b);
        if (result)
            *result = r;
        return b;
    }
};

TEST_P(BookAccountsTest, SelectionErrorsNameTheirGroup)
{
    struct Case {
        QString composite;
        int format;
        bool keepAux;
        int columns;
        int valid;
        int error;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("9999"), -1, false, -3, 0, CwBookErrAccount, QStringLiteral("未选择主账户，或主账户不存在！")},
        {QStringLiteral("1001"), 6, false, -3, 0, CwBookErrNoColumns, QStringLiteral("主账户没有子目，不能生成多栏式账页！")},
        {QStringLiteral("1131\\D309"), -1, true, -3, 0, 13, QStringLiteral("“辅助科目D”辅助科目：“309”不存在！")},
        {QStringLiteral("1131\\M1209"), -1, true, -3, 0, CwItemMissingError(12), QStringLiteral("“辅助科目M”辅助科目：“1209”不存在！")},
        {QStringLiteral("1131\\C201"), 6, true, 2, 0, 22, QStringLiteral("你指定了以辅助科目C的子目为多栏式账的栏，但此科目无子目！")},
        {QStringLiteral("1002"), 6, false, -3, 1, CwBookErrNone, QString()},
        {QStringLiteral("1131\\M1201"), -1, true, -3, 1, CwBookErrNone, QString()},
    };
    for (const Case& c : cases) {
        int valid = -1;
        CwBookAccount b = prepare(c.composite, c.format, c.keepAux, c.columns, false, &valid);
        EXPECT_EQ(valid, c.valid) << c.composite.toStdString();
        EXPECT_EQ(b.error, c.error) << c.composite.toStdString();
        if (!c.message.isEmpty()) {
            // The message names the group by its caption and the typed code.
            bool missing = false;
            const int g = CwErrorGroup(b.error, &missing);
            QString expected = c.message;
            if (g >= 0)
                expected.replace(QStringLiteral("辅助科目") + QChar(u'A' + g), CQoPrj().GetCaptionFor(&db, QoAccountSubjects + g));
            EXPECT_EQ(DescribeBookAccountError(&db, b), expected);
        }
    }
    // Every group and reason has its own code.
    QList<int> codes = {CwBookErrAccount, CwBookErrNoColumns};
    for (int g = 0; g < kQoAuxGroups; ++g)
        codes << CwItemMissingError(g) << CwNoSubItemsError(g);
    for (int i = 0; i < codes.size(); ++i) {
        for (int k = i + 1; k < codes.size(); ++k)
            EXPECT_NE(codes.at(i), codes.at(k));
    }
    bool missing = false;
    EXPECT_EQ(CwErrorGroup(CwItemMissingError(12), &missing), 12);
    EXPECT_TRUE(missing);
    EXPECT_EQ(CwErrorGroup(CwNoSubItemsError(13), &missing), 13);
    EXPECT_FALSE(missing);
}

TEST_P(BookAccountsTest, PreparationSettlesFormatItemsAndDetail)
{
    // An account without groups drops the auxiliary detail and items it does not carry.
    CwBookAccount b = prepare(QStringLiteral("1001\\B001"), -1, true);
    EXPECT_EQ(b.error, CwBookErrNone);
    EXPECT_FALSE(b.keepAuxLines);
    EXPECT_TRUE(b.key.GetStr(CCwBill::ColAux0 + 1).isEmpty());
    EXPECT_EQ(b.format, 0);
    EXPECT_EQ(b.structure, 1);
    // The account's own format; its sub-accounts give the structure; the name is the path.
    b = prepare(QStringLiteral("100201"));
    EXPECT_EQ(b.level, 1);
    EXPECT_EQ(b.main.GetName(), QStringLiteral("科目1002/科目100201"));
    b = prepare(QStringLiteral("1002"));
    EXPECT_EQ(b.format, 2);
    EXPECT_GT(b.structure, 1);
    // Units as columns for a leaf unit.
    b = prepare(QStringLiteral("1002"), 6, false, -2);
    EXPECT_EQ(b.error, CwBookErrNoColumns);
    EXPECT_EQ(b.format, 0);
}

// Batch opening: accounts with data in the period, in the wanted format.
TEST_P(BookAccountsTest, BatchOpeningKeepsTheWantedFormat)
{
    for (const char* code : {"1001", "100201", "2001"}) {
        CCwBill r = line(QString(), QStringLiteral("202303"), QStringLiteral("J0001"), QString::fromLatin1(code), 1, 5);
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        insert(r);
    }
    CwBookLayout r;
    r.db = &db;
    r.bByPeriod = true;
    r.sYear = QStringLiteral("2023");
    r.sMonths[0] = QStringLiteral("01");
    r.sMonths[1] = QStringLiteral("12");
    CCwBill account;
    account.GetStr(CCwBill::ColAccount) = QStringLiteral("1001;1002;1122");
    auto enumerate = [&](int format, bool enumerateSub, QList<CCwBill>& keys) {
        return EnumerateBookAccounts(r, 1, account, false, -1, format, -3, enumerateSub, keys);
    };
    QList<CCwBill> keys;
    EXPECT_EQ(enumerate(0, false, keys), 1);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys.first().GetStr(CCwBill::ColAccount), QStringLiteral("1001"));
    EXPECT_EQ(enumerate(-1, false, keys), 2);
    EXPECT_EQ(enumerate(-1, true, keys), 3);
    // Nothing with data before or in a period without rows.
    r.sMonths[0] = r.sMonths[1] = QStringLiteral("01");
    EXPECT_EQ(enumerate(-1, false, keys), 0);
}

// The accounts a book of a period lists: those with a balance brought into the period (its
// amount, quantity or foreign amount) or a row in it, up to its end; with auxRowsOnly only the
// rows that carry an auxiliary code.
TEST_P(BookAccountsTest, AccountsWithDataHaveABalanceBroughtInOrARowInThePeriod)
{
    const auto add = [&](const char* month, const char* number, const char* account, int f, double amount,
                         double quantity = 0, double foreign = 0, int aux = -1) {
        CCwBill r = line(QString(), QString::fromLatin1(month), QString::fromLatin1(number), QString::fromLatin1(account),
                         f, amount);
        r.GetDouble(CCwBill::ColQuantity) = quantity;
        r.GetDouble(CCwBill::ColForeign) = foreign;
        if (aux >= 0)
            r.GetStr(CCwBill::ColAux0 + aux) = QStringLiteral("201");
        insert(r);
    };
    add("202301", "J0001", "1001", 1, 5);       // brought in and out again: nothing left
    add("202302", "J0002", "1001", -1, 5);
    add("202301", "J0003", "1002", 1, 5, 2);    // the amount out again, the quantity left
    add("202302", "J0004", "1002", -1, 5);
    add("202301", "J0005", "1122", 1, 5, 0, 3); // the foreign amount left
    add("202302", "J0006", "1122", -1, 5);
    add("202301", "J0007", "2001", 1, 5);       // an amount left
    add("202304", "J0008", "2002", 1, 0);       // a row in the period, of nothing
    add("202307", "J0009", "2003", 1, 5);       // after the period's end
    add("202305", "J0010", "1131", 1, 5, 0, 0, 2);
    add("202305", "J0011", "1133", 1, 5, 0, 0, 14);
    struct Case {
        const char* name;
        bool auxRowsOnly;
        const char* start;
        const char* expected;
    };
    for (const Case& c : {Case{"a period", false, "202303", "1002 1122 1131 1133 2001 2002"},
                          Case{"a period from its first month", false, "", "1001 1002 1122 1131 1133 2001 2002"},
                          Case{"rows with an auxiliary code", true, "202303", "1131 1133"}}) {
        SCOPED_TRACE(c.name);
        CCwBill every;
        QList<CCwBill> lines;
        ASSERT_GE(QueryAccountsWithData(&db, 1, c.auxRowsOnly, false, true, -1, true, QString::fromLatin1(c.start),
                                        QStringLiteral("202306"), every, lines),
                  0)
            << db.GetLastError().toStdString();
        QStringList codes;
        for (const CCwBill& l : std::as_const(lines))
            codes << l.GetStr(CCwBill::ColAccount);
        EXPECT_EQ(codes.join(u' ').toStdString(), c.expected);
    }
}

QOLT_ENGINE_SUITE(BookAccountsTest);
