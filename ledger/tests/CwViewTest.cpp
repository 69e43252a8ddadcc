#include "VoucherFixture.h"

#include "accounts/Wbr.h"
#include "ledger/CwDoc.h"
#include "foundation/util/NumberText.h"
#include "ledger/CwView.h"

#include <gtest/gtest.h>

namespace {

class ViewTestDoc : public CCwDoc {
public:
    explicit ViewTestDoc(CQodbs* db)
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(101);
        SetReadOnlyFlag(0);
    }
    int IsReadOnly() override { return 0; }
    void load(const QList<CQords>& lines)
    {
        InitDefaults();
        LoadData();
        LoadRows(lines);
        if (RecomputeFlags()) {
            LoadData();
            LoadRows(lines);
        }
    }
};

} // namespace

class CwViewTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        materialAccount(false);
        if (HasFatalFailure())
            return;
        doc = std::make_unique<ViewTestDoc>(&db);
        CCwBill material = entry("1401", 1, 0);
        material.GetDouble(CCwBill::ColQuantity) = 4;
        doc->load({material, entry("1001", 1, 5)});
        view = std::make_unique<CCwView>(doc.get());
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
        VoucherTest::TearDown();
    }
    // Types the text into the cell of row 0 as the view stores it.
    void edit(int kind, const QString& text)
    {
        const int c = doc->ColumnOf(kind, 0);
        doc->Rows()[0][c] = text;
        view->RecalculateRow(0, text, 0, c);
    }
    QString cell(int kind) { return doc->Cell(0, kind, 0); }

    std::unique_ptr<ViewTestDoc> doc;
    std::unique_ptr<CCwView> view;
};

TEST_P(CwViewTest, AmountQuantityAndPriceStayConsistent)
{
    ASSERT_GE(doc->ColumnOf(CCwDoc::KindPrice, 0), 0);
    edit(CCwDoc::KindQuantity, "4");
    edit(CCwDoc::KindDebit, "100");
    EXPECT_EQ(cell(CCwDoc::KindPrice), "25");
    edit(CCwDoc::KindPrice, "30");
    EXPECT_EQ(cell(CCwDoc::KindDebit), "120");

    // On a credit row the amount of a new price goes to the credit side.
    edit(CCwDoc::KindDebit, "");
    edit(CCwDoc::KindCredit, "80");
    edit(CCwDoc::KindPrice, "30");
    EXPECT_EQ(cell(CCwDoc::KindCredit), "120");
    EXPECT_EQ(cell(CCwDoc::KindDebit), "");

    // A debit clears the credit; a negative debit gives no negative price.
    edit(CCwDoc::KindDebit, "-100");
    EXPECT_EQ(cell(CCwDoc::KindCredit), "");
    EXPECT_DOUBLE_EQ(StrToDouble(cell(CCwDoc::KindPrice)), 0);

    edit(CCwDoc::KindPrice, "-12.5");
    EXPECT_EQ(cell(CCwDoc::KindPrice), "12.5");
    EXPECT_EQ(cell(CCwDoc::KindDebit), "50");
}

TEST_P(CwViewTest, AnAccountWithoutQuantitiesDropsTheQuantityColumns)
{
    ASSERT_GE(doc->ColumnOf(CCwDoc::KindQuantity, 0), 0);
    const int account = doc->ColumnOf(CCwDoc::KindAccount, 0);
    doc->Rows()[0][account] = QStringLiteral("1001");
    view->ApplyAccountToRow(0, QStringLiteral("1001"), 0, account);
    EXPECT_LT(doc->ColumnOf(CCwDoc::KindQuantity, 0), 0);
    EXPECT_LT(doc->ColumnOf(CCwDoc::KindPrice, 0), 0);
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindAccount, 0), "1001");
    EXPECT_EQ(doc->Hidden(0, 0, CCwDoc::HidName), "科目1001");
    EXPECT_EQ(doc->Cell(1, CCwDoc::KindDebit, 0), "5");
}

// An empty rate cell takes the rate in force on the date: the latest rate from a day not after
// it, the buying rate or else the selling one, and the amount follows. A typed rate, a date
// before every rate or a currency without rates leave the cell as it is.
TEST_P(CwViewTest, AnEmptyRateCellTakesTheRateInForceOnTheDate)
{
    CQoPrj foreign(QStringLiteral("1402"), QString(), QStringLiteral("外币存货"), 1, 0, QString(), QString());
    foreign.SetAttribute(7, 1);
    foreign.GetStr(CQoPrj::ColCurrency) = QStringLiteral("USD");
    ASSERT_EQ(CQordsSql::Insert(foreign, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    const auto rate = [this](const char* currency, const char* day, double buying, double selling) {
        CWbr r;
        r.GetStr(CWbr::ColCurrency) = QString::fromLatin1(currency);
        r.GetStr(CWbr::ColDate) = QString::fromLatin1(day);
        r.GetDouble(CWbr::ColBuying) = buying;
        r.GetDouble(CWbr::ColSelling) = selling;
        ASSERT_EQ(CQordsSql::Insert(r, &db, 0), 1) << db.GetLastError().toStdString();
    };
    rate("USD", "20230101", 6.9, 7.0);
    rate("USD", "20230501", 7.1, 7.2);
    rate("HKD", "20230101", 0, 0.9);
    CCwBill line = entry(QStringLiteral("1402"), 1, 0);
    line.GetDouble(CCwBill::ColForeign) = 10;
    doc->load({line});
    view = std::make_unique<CCwView>(doc.get());
    const int rateColumn = doc->ColumnOf(CCwDoc::KindRate, 0);
    const int foreignColumn = doc->ColumnOf(CCwDoc::KindForeign, 0);
    ASSERT_GE(rateColumn, 0);
    ASSERT_GE(foreignColumn, 0);

    struct Case {
        const char* currency;
        const char* date;
        const char* typed;
        int written;
        const char* rate;
        const char* debit;
    };
    const Case cases[] = {
        // No rate begins on the 15th: the January rate holds, not the May one.
        {"USD", "20230415", "", 1, "6.9", "69"},
        {"USD", "20230501", "", 1, "7.1", "71"},
        {"HKD", "20230415", "", 1, "0.9", "9"},
        {"USD", "20221231", "", 0, "", ""},
        {"EUR", "20230415", "", 0, "", ""},
        {"USD", "20230415", "7", 0, "7", ""},
    };
    for (const Case& c : cases) {
        doc->Rows()[0][foreignColumn] = QStringLiteral("10");
        doc->Rows()[0][rateColumn] = QString::fromLatin1(c.typed);
        doc->Rows()[0][doc->ColumnOf(CCwDoc::KindDebit, 0)] = QString();
        EXPECT_EQ(view->FillRateFromTable(0, rateColumn, QString::fromLatin1(c.currency), QString::fromLatin1(c.date)),
                  c.written)
            << c.currency << " " << c.date;
        EXPECT_EQ(cell(CCwDoc::KindRate), QString::fromLatin1(c.rate)) << c.currency << " " << c.date;
        EXPECT_EQ(cell(CCwDoc::KindDebit), QString::fromLatin1(c.debit)) << c.currency << " " << c.date;
    }
}

QOLT_ENGINE_SUITE(CwViewTest);
