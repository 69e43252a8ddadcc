#include "vouchers/tests/VoucherDocFixture.h"

#include "foundation/database/QoTransaction.h"

#include <gtest/gtest.h>

// What one operator's voucher window says when another operator worked on the same vouchers
// meanwhile, and when the window's own entries would be lost.
class VoucherOperatorsTest : public VoucherDocTest {
protected:
    void reviewAs(const QString& reviewer, const QString& number)
    {
        rights->opr.SetCode(reviewer);
        CQoTransaction trans(&db);
        ASSERT_TRUE(CCwBill().AuditVoucher(&db, 1, QString(), "202304", number)) << error().toStdString();
        trans.Commit();
        rights->opr.SetCode(QStringLiteral("001"));
    }
};

// Two windows propose the same number; the second to save is told the next free number and may
// take it. No leaves the voucher unsaved, without a second message.
TEST_P(VoucherOperatorsTest, TheSecondOfTwoSaversIsOfferedTheNextFreeNumber)
{
    for (const int reply : {int(QoAnswerNo), int(QoAnswerYes)}) {
        SCOPED_TRACE(reply);
        db.Execute(QStringLiteral("Delete From CWDIR1"));
        db.Execute(QStringLiteral("Delete From CWBOOK1"));
        auto first = newVoucher();
        auto second = newVoucher();
        ASSERT_EQ(first->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0001"));
        ASSERT_EQ(second->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0001"));
        // Financial and budget lines: the window asks nothing else about them.
        const QList<CQords> lines{entry("1001", 1, 100), entry("2001", -1, 100), entry("8001", 1, 100),
                                  entry("8101", -1, 100)};
        first->LoadRows(lines);
        second->LoadRows(lines);
        ASSERT_EQ(first->OnFileSave(), 1) << error().toStdString();
        asked.clear();
        told.clear();
        answer = reply;
        EXPECT_EQ(second->OnFileSave(), reply == QoAnswerYes ? 1 : 0);
        EXPECT_EQ(asked, QStringList{QStringLiteral("凭证号重复！\n下一个可用的凭证号是J0002，用这个凭证号保存吗？")});
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        const QStringList saved = reply == QoAnswerYes ? QStringList{"J0001", "J0002"} : QStringList{"J0001"};
        EXPECT_EQ(column("Select rtrim(CER) From CWDIR1 Order By CER"), saved);
        EXPECT_EQ(second->Header().GetStr(CCwBill::ColNumber), reply == QoAnswerYes ? "J0002" : "J0001");
        answer = QoAnswerYes;
    }
}

// A voucher another operator reviewed while it was open here is refused with who reviewed it
// and what to do; the books keep the reviewed voucher as it was.
TEST_P(VoucherOperatorsTest, SavingAVoucherReviewedMeanwhileNamesTheReviewer)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
    auto doc = open(QStringLiteral("202304_J0001"));
    ASSERT_EQ(doc->IsReadOnly(), 0);
    reviewAs(QStringLiteral("002"), QStringLiteral("J0001"));
    const QStringList before = column("Select rtrim(KNO)||' '||F||' '||MY From CWBOOK1 Order By RN");
    doc->LoadRows({entry("1001", 1, 300), entry("2001", -1, 300)});
    EXPECT_EQ(doc->OnFileSave(), 0);
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("已由操作员002(002)审核"))) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("请重新打开"))) << told.first().toStdString();
    EXPECT_EQ(column("Select rtrim(KNO)||' '||F||' '||MY From CWBOOK1 Order By RN"), before);

    // Opened again it is read-only, and typing into it says why.
    auto again = open(QStringLiteral("202304_J0001"));
    EXPECT_EQ(again->IsReadOnly(), 1);
    EXPECT_EQ(again->ReadOnlyReason(),
              QStringLiteral("此凭证已由操作员002(002)审核，不能修改；要修改，须先由审核人取消审核。"));
    CCwBill other = header("20230410", "J0002");
    other.GetStr(CCwBill::ColMaker) = QStringLiteral("002");
    ASSERT_EQ(save(other, balancedLines()), 2) << error().toStdString();
    EXPECT_EQ(open(QStringLiteral("202304_J0002"))->ReadOnlyReason(),
              QStringLiteral("此凭证由操作员002(002)制作，不能由你来修改。"));
    EXPECT_EQ(newVoucher()->ReadOnlyReason(), QString());
}

// Stepping to the previous or next voucher, and closing, asks to save only what was typed: a
// voucher looked at and left untouched is passed without a question, typed entries are asked about, and Cancel
// keeps the voucher and its entries.
TEST_P(VoucherOperatorsTest, SteppingAsksOnlyAboutTypedEntries)
{
    for (const char* number : {"J0001", "J0002", "J0003"})
        ASSERT_EQ(save(header("20230410", QString::fromLatin1(number)), balancedLines()), 2) << error().toStdString();
    auto doc = open(QStringLiteral("202304_J0002"));
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    doc->AddView(view.get());
    const int summary = doc->ColumnOf(CCwDoc::KindSummary, 0);
    asked.clear();
    // Opened and left alone (a voucher just made from a bill, say), it closes without a word.
    EXPECT_EQ(doc->SaveModified(), 1);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    ASSERT_TRUE(doc->GoToAdjacentVoucher(1));
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0003"));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();

    view->SetCurrentCell(0, summary, 0, QStringLiteral("TEXT"));
    view->TypeText(QStringLiteral("改"));
    answer = QoAnswerCancel;
    EXPECT_FALSE(doc->GoToAdjacentVoucher(0));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("当前凭证已发生了变化，"))) << asked.first().toStdString();
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0003"));
    EXPECT_TRUE(doc->Cell(0, CCwDoc::KindSummary, 0).startsWith(QStringLiteral("改")));

    // Yes saves the typed summary, then steps; the voucher stepped to is again untouched.
    asked.clear();
    answer = QoAnswerYes;
    ASSERT_TRUE(doc->GoToAdjacentVoucher(0));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0002"));
    EXPECT_TRUE(column("Select MRY From CWBOOK1 Where CER='J0003' And RN=0").value(0).startsWith(QStringLiteral("改")));
    asked.clear();
    ASSERT_TRUE(doc->GoToAdjacentVoucher(0));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
}

QOLT_ENGINE_SUITE(VoucherOperatorsTest);
