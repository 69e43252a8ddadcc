#include "VoucherFixture.h"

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

QOLT_ENGINE_SUITE(CwViewTest);
