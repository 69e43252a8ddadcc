#include "books/pages/MonthPages.h"
#include "codetables/CVrlMonth.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

// Expense account 5001 with sub-accounts 500101 (debit, with its own 50010101), 500102
// (credit) and 500103 (no movements); an opening balance of 100 on 500101 and three reviewed
// vouchers: J0001 on 20230110 ("报销": 500101 debit 10, 500102 credit 20, 50010101 debit 5),
// J0002 on 20230215 ("冲": 500102 credit 30) and J0003 on 20230320 ("报销": 500101 debit 7).
class MultiColumnPagesTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("5001"), QString(), 1, 5);
        account(QStringLiteral("500101"), QStringLiteral("5001"), 1, 5);
        account(QStringLiteral("50010101"), QStringLiteral("500101"), 1, 5);
        account(QStringLiteral("500102"), QStringLiteral("5001"), -1, 5);
        account(QStringLiteral("500103"), QStringLiteral("5001"), 1, 5);
        row(QStringLiteral("20230101"), QString(), QStringLiteral("500101"), 1, 100, QString(), QStringLiteral("0"));
        row(QStringLiteral("20230110"), QStringLiteral("J0001"), QStringLiteral("500101"), 1, 10, QStringLiteral("报销"));
        row(QStringLiteral("20230110"), QStringLiteral("J0001"), QStringLiteral("500102"), -1, 20, QStringLiteral("报销"));
        row(QStringLiteral("20230110"), QStringLiteral("J0001"), QStringLiteral("50010101"), 1, 5, QStringLiteral("报销"));
        row(QStringLiteral("20230215"), QStringLiteral("J0002"), QStringLiteral("500102"), -1, 30, QStringLiteral("冲"));
        row(QStringLiteral("20230320"), QStringLiteral("J0003"), QStringLiteral("500101"), 1, 7, QStringLiteral("报销"));
        // The columns in the order the book lists them: a column and one of its own sub-items,
        // a credit column and an empty one.
        for (const char* code : {"500101", "50010101", "500102", "500103"}) {
            CQoPrj column;
            ASSERT_EQ(column.FindByUnitCode(&db, QoAccountLedger, QString(), QString::fromLatin1(code), 0), 1);
            columns << column;
        }
        calendar = std::make_unique<CVrlMonth>(&db, 1, QStringLiteral("2023"));
    }

    void row(const QString& date, const QString& number, const QString& code, int f, double amount,
             const QString& summary, const QString& ye = QStringLiteral("1"))
    {
        CCwBill r = line(QString(), date.left(6), number, code, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColSummary) = summary;
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        insert(r);
    }

    CwBookLayout layout(bool summary)
    {
        CwBookLayout r;
        r.db = &db;
        r.nFormat = 6;
        r.bSummary = summary;
        r.sYear = QStringLiteral("2023");
        r.columns = &columns;
        r.nColumnOption = -1;
        r.calendar = calendar.get();
        return r;
    }
    static LedgerSelection selection()
    {
        CCwBill account;
        account.GetStr(CCwBill::ColAccount) = QStringLiteral("5001");
        return CwBookSelection(1, QoBookStandard, -1, account, false);
    }

    // "type summary amounts... total" of each line.
    static QStringList describe(const CCwPageArray& pages)
    {
        QStringList out;
        for (const CCwPage& p : pages) {
            QString text = QStringLiteral("%1 %2").arg(p.nLineType).arg(p.sMRY.trimmed());
            for (int i = 0; i < p.Count(); ++i)
                text += QStringLiteral(" %1").arg(p.At(i));
            out << text;
        }
        return out;
    }
    QStringList codes() const
    {
        QStringList out;
        for (const CQords& c : columns)
            out << c.GetCode();
        return out;
    }

    QList<CQords> columns;
    std::unique_ptr<CVrlMonth> calendar;
};

// A ledger row goes to the first column its code begins with; rows of one voucher and summary
// share a line until a column repeats; empty columns go and credit columns read positive.
TEST_P(MultiColumnPagesTest, DetailLinesFirstMatchEmptyColumnsAndDirections)
{
    CCwPageArray pages;
    BuildBookPages(selection(), layout(false), pages);
    // 50010101 is taken by 500101, listed first, so its own column stays empty like 500103.
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("500101"), QStringLiteral("500102")}));
    // A month total only for a month of more than one line; a year line after every month,
    // counted from the opening.
    EXPECT_EQ(describe(pages), (QStringList{
                                   QStringLiteral("1 年初余额 100 0 100"),
                                   QStringLiteral("0 报销 10 20 -10"),
                                   QStringLiteral("0 报销 5 0 5"),
                                   QStringLiteral("2 本月合计 15 20 -5"),
                                   QStringLiteral("3 本年累计 115 20 95"),
                                   QStringLiteral("0 冲 0 30 -30"),
                                   QStringLiteral("3 本年累计 115 50 65"),
                                   QStringLiteral("0 报销 7 0 7"),
                                   QStringLiteral("3 本年累计 122 50 72"),
                               }))
        << describe(pages).join(u'|').toStdString();
}

// The month book: a year line after every month, the first included, counted from the opening.
TEST_P(MultiColumnPagesTest, MonthLinesCarryTheOpeningIntoTheYearLine)
{
    CCwPageArray pages;
    BuildBookPages(selection(), layout(true), pages);
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("500101"), QStringLiteral("500102")}));
    EXPECT_EQ(describe(pages), (QStringList{
                                   QStringLiteral("1 年初余额 100 0 100"),
                                   QStringLiteral("2 本月合计 15 20 -5"),
                                   QStringLiteral("3 本年累计 115 20 95"),
                                   QStringLiteral("2 本月合计 0 30 -30"),
                                   QStringLiteral("3 本年累计 115 50 65"),
                                   QStringLiteral("2 本月合计 7 0 7"),
                                   QStringLiteral("3 本年累计 122 50 72"),
                               }));
}

// The cash receipts and payments book keeps only the opening total.
TEST_P(MultiColumnPagesTest, CashBookOpeningKeepsOnlyTheTotal)
{
    CwBookLayout r = layout(false);
    r.nKind = 11;
    CCwPage opening;
    ASSERT_EQ(BuildMultiColumnOpening(selection(), r, opening), 1);
    EXPECT_EQ(describe({opening}), QStringList{QStringLiteral("0 年初余额 0 0 0 0 100")});
}

QOLT_ENGINE_SUITE(MultiColumnPagesTest);
