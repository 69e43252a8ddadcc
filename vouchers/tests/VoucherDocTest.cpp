#include "vouchers/tests/VoucherDocFixture.h"

#include "accounts/CMryLib.h"
#include "accounts/CMryLibDlg.h"
#include "accounts/Wbr.h"
#include "foundation/util/ChineseCapital.h"
#include "foundation/util/MessageSink.h"
#include "views/PaperSizes.h"
#include "views/ViewDialogs.h"
#include "views/ViewListBox.h"
#include "views/tests/PrintTestSupport.h"
#include "vouchers/CwpzDoc.h"
#include "vouchers/CwpzView.h"
#include "vouchers/CwPzDlg.h"
#include "vouchers/CwPzFjDlg.h"
#include "controls/dialogs/QoImage.h"
#include "ledger/CwPzFj.h"
#include "vouchers/VoucherConditions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <memory>
#include <utility>
#include <string>
#include <tuple>

TEST_P(VoucherDocTest, BalanceTexts)
{
    struct Case {
        QList<CQords> lines;
        const char* text;
        int reported;
    };
    const QList<Case> cases = {
        {{entry("1001", 1, 100), entry("2001", -1, 90)}, "借贷不平，保存吗？", 1},
        // Within the tolerance: only the missing budget side is told.
        {{entry("1001", 1, 100.0005), entry("2001", -1, 100)}, "没有预算会计分录，保存吗？", 1},
        {{entry("1001", 1, 100), entry("2001", -1, 100), entry("8001", 1, 80), entry("8101", -1, 80)},
         "会计分录借方发生额（财务≠预算），会计分录贷方发生额（财务≠预算），保存吗？", 1},
        {{entry("1001", 1, 100), entry("2001", -1, 100), entry("8001", 1, 100), entry("8101", -1, 100)},
         "保存吗？", 0},
        // Out of balance overall: the side rules are not applied.
        {{entry("1001", 1, 100), entry("8101", -1, 50)}, "借贷不平，保存吗？", 1},
    };
    for (const Case& c : cases) {
        auto doc = newVoucher();
        ASSERT_TRUE(doc->IsParallel());
        doc->LoadRows(c.lines);
        QString text;
        EXPECT_EQ(doc->CheckVoucherBalance(text), c.reported) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

// The totals line: amounts as "￥" with separators and zero shown; in horizontal double entry
// each half tells its own balance and the half standing first answers.
TEST_P(VoucherDocTest, TotalsTexts)
{
    struct Case {
        int mode;
        int budgetLeft;
        QList<CQords> lines;
        QString answer;
        // Expected cells by (kind, half).
        QList<std::tuple<int, int, QString>> cells;
    };
    const QString financial = QStringLiteral("：") + AmountToChineseCapital(1000);
    const QString budget = QStringLiteral("：借－贷＝￥10.00");
    const QList<Case> cases = {
        {0, 0, {entry("1001", 1, 1000), entry("2001", -1, 1000)}, financial, {
             {CCwDoc::KindDebit, 0, QStringLiteral("￥1,000.00")},
             {CCwDoc::KindCredit, 0, QStringLiteral("￥1,000.00")}}},
        {0, 0, {entry("1001", 1, 1000)}, QStringLiteral("：借－贷＝￥1,000.00"), {
             {CCwDoc::KindCredit, 0, QStringLiteral("￥0.00")}}},
        {2, 0, {entry("1001", 1, 1000), entry("2001", -1, 1000), entry("8001", 1, 80), entry("8101", -1, 70)},
         financial, {
             {CCwDoc::KindDebit, 0, QStringLiteral("￥1,000.00")},
             {CCwDoc::KindDebit, 1, QStringLiteral("￥80.00")},
             {CCwDoc::KindCredit, 1, QStringLiteral("￥70.00")},
             {CCwDoc::KindSummary, 0, financial},
             {CCwDoc::KindSummary, 1, budget}}},
        // The budget half standing left answers.
        {2, 1, {entry("1001", 1, 1000), entry("2001", -1, 1000), entry("8001", 1, 80), entry("8101", -1, 70)},
         budget, {{CCwDoc::KindSummary, 0, financial}}},
    };
    for (const Case& c : cases) {
        parameter(QoParamFinancialOnRight, c.budgetLeft);
        auto doc = newVoucherInMode(c.mode);
        ASSERT_EQ(doc->EntryMode(), c.mode);
        doc->LoadRows(c.lines);
        QStringList totals;
        doc->BuildTotalsRow(0, doc->RowCount(), totals);
        EXPECT_EQ(doc->GetSummaryText(doc->CountFilledRows(0, doc->RowCount()), totals, 0), c.answer)
            << c.mode << c.budgetLeft;
        ASSERT_EQ(doc->RewriteTotalsRow(totals), 1);
        for (const auto& [kind, half, text] : c.cells)
            EXPECT_EQ(totals.value(doc->ColumnOf(kind, half)), text) << c.mode << " kind " << kind << " half " << half;
    }
}

// "凭证字" offers the classes on F2, or on Enter while empty; "出纳员" offers the operators unless
// the typed text is an operator's code, and a chosen "code name" keeps the code.
TEST_P(VoucherDocTest, HeaderFieldsOfferClassesAndCashiers)
{
    auto doc = newVoucher();
    auto view = viewOn(doc.get(), QStringLiteral("凭证字"));
    ASSERT_TRUE(view->IsEditMode());
    view->SelectCellValue();
    EXPECT_EQ(listItems(*view), (QStringList{"J", "JZ"}));
    view->HideValueList();
    view->LookupCellValue();
    EXPECT_TRUE(listItems(*view).isEmpty()) << listItems(*view).join(u'|').toStdString();

    view = viewOn(doc.get(), QStringLiteral("出纳员"));
    view->SelectCellValue();
    const QStringList operators = listItems(*view);
    EXPECT_TRUE(operators.contains(QStringLiteral("002 操作员002"))) << operators.join(u'|').toStdString();
    view->ValueListBox()->setCurrentRow(int(operators.indexOf(QStringLiteral("002 操作员002"))));
    view->AcceptValueListChoice(fieldRow, fieldPosition, fieldArea);
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColCashier), QStringLiteral("002"));
    view->HideValueList();
    view->LookupCellValue();
    EXPECT_TRUE(listItems(*view).isEmpty()) << listItems(*view).join(u'|').toStdString();

    // A reviewed or foreign voucher offers no lists.
    view->SetEditMode(false);
    view->SelectCellValue();
    EXPECT_TRUE(listItems(*view).isEmpty());
}

// F2 on an empty amount cell of a line without amounts writes what balances the lines of its
// kind; budget lines balance apart; nothing is written over an amount or into a balanced voucher.
TEST_P(VoucherDocTest, F2WritesTheBalancingAmount)
{
    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 40.5), entry("8001", 1, 30), entry("2001", -1, 0),
                   entry("8101", -1, 0), entry("1002", 1, 0)});
    const auto rowOf = [&](const QString& account, int from = 0) {
        for (int r = from; r < doc->RowCount(); ++r)
            if (doc->Cell(r, CCwDoc::KindAccount, 0).startsWith(account) && doc->Cell(r, CCwDoc::KindDebit, 0).isEmpty()
                && doc->Cell(r, CCwDoc::KindCredit, 0).isEmpty())
                return r;
        return -1;
    };
    const int financial = rowOf(QStringLiteral("2001"));
    const int budget = rowOf(QStringLiteral("8101"));
    const int balanced = rowOf(QStringLiteral("1002"));
    ASSERT_GE(financial, 0);
    ASSERT_GE(budget, 0);
    ASSERT_GE(balanced, 0);
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    const auto f2 = [&](int row, int kind) {
        view->SetCurrentCell(row, doc->ColumnOf(kind, 0), 0, QStringLiteral("TEXT"));
        view->SelectCellValue();
    };
    f2(financial, CCwDoc::KindCredit);
    EXPECT_EQ(doc->Cell(financial, CCwDoc::KindCredit, 0), QStringLiteral("59.5"));
    EXPECT_TRUE(view->IsModified());
    // The line has an amount now.
    f2(financial, CCwDoc::KindDebit);
    EXPECT_EQ(doc->Cell(financial, CCwDoc::KindDebit, 0), QString());
    f2(budget, CCwDoc::KindCredit);
    EXPECT_EQ(doc->Cell(budget, CCwDoc::KindCredit, 0), QStringLiteral("30"));
    f2(balanced, CCwDoc::KindDebit);
    EXPECT_EQ(doc->Cell(balanced, CCwDoc::KindDebit, 0), QString());
}

// F2 on a summary opens the phrase library as a picker: the phrase chosen fills the cell and
// counts one more use; a read-only voucher only shows the library.
TEST_P(VoucherDocTest, F2OnASummaryPicksFromThePhraseLibrary)
{
    CMryLib phrase;
    phrase.GetStr(CMryLib::ColPhrase) = QStringLiteral("张三's 差旅费");
    ASSERT_EQ(SaveSummaryPhrase(phrase, &db, true, QString()), 1) << error().toStdString();
    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 100)});
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    bool picker = false;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog* dialog) {
        auto* dlg = qobject_cast<CMryLibDlg*>(dialog);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        picker = dlg->List()->IsPicker();
        QTreeWidgetItem* item = dlg->List()->topLevelItem(0);
        if (!item)
            return int(QDialog::Rejected);
        dlg->List()->setCurrentItem(item);
        item->setSelected(true);
        dlg->OnOK();
        return dlg->result();
    });
    view->SetCurrentCell(1, doc->ColumnOf(CCwDoc::KindSummary, 0), 0, QStringLiteral("TEXT"));
    view->SelectCellValue();
    SetQoDialogRunner(previous);
    EXPECT_TRUE(picker);
    EXPECT_EQ(doc->Cell(1, CCwDoc::KindSummary, 0), QStringLiteral("张三's 差旅费"));
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(column(QStringLiteral("Select USN From MryLib")), QStringList{"1"});
}

// F2 on an empty summary does what its tip says: the nearest summary of the other lines comes
// in, no dialog opens. With no summary anywhere to copy the phrase library opens instead.
TEST_P(VoucherDocTest, F2OnAnEmptySummaryCopiesTheNearestOne)
{
    auto doc = newVoucher();
    CCwBill second = entry("2001", -1, 100);
    second.GetStr(CCwBill::ColSummary).clear();
    doc->LoadRows({entry("1001", 1, 100), second});
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    int dialogs = 0;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog*) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    const int summary = doc->ColumnOf(CCwDoc::KindSummary, 0);
    view->SetCurrentCell(1, summary, 0, QStringLiteral("TEXT"));
    view->SelectCellValue();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(doc->Cell(1, CCwDoc::KindSummary, 0), QStringLiteral("摘要"));
    EXPECT_TRUE(view->IsModified());

    for (int r = 0; r < doc->RowCount(); ++r)
        doc->Rows()[r][summary].clear();
    view->SetCurrentCell(0, summary, 0, QStringLiteral("TEXT"));
    view->SelectCellValue();
    SetQoDialogRunner(previous);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindSummary, 0), QString());
}

// The header's month and day are typed over as soon as the cursor is on them: their text is
// selected on entry, so "05" typed into a full "04" replaces it instead of being refused.
TEST_P(VoucherDocTest, TypingIntoAFullHeaderFieldReplacesIt)
{
    auto doc = newVoucher();
    doc->LoadRows(balancedLines());
    const struct {
        const char* field;
        const char* typed;
        const char* date;
    } cases[] = {{"制证月", "05", "20230515"}, {"制证日", "9", "20230509"}, {"制证日", "18", "20230518"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto view = viewOn(doc.get(), QString::fromUtf8(c.field));
        // Key by key, as typed: the second key goes after the first.
        for (const char key : std::string(c.typed))
            view->TypeText(QString(QLatin1Char(key)));
        EXPECT_EQ(doc->CQoDoc::GetCellText(fieldRow, fieldPosition, fieldArea), QString::fromLatin1(c.typed));
        view->CommitCurrentCell();
        EXPECT_EQ(doc->Header().GetStr(CCwBill::ColDate), QString::fromLatin1(c.date));
    }
}

// Saving hands over the field still being edited: the class typed into "凭证字" takes its first
// free number, not the number of the class before.
TEST_P(VoucherDocTest, SavingCommitsTheFieldBeingEdited)
{
    ASSERT_EQ(save(header("20230410", "JZ0001"), balancedLines()), 2) << error().toStdString();
    auto doc = newVoucher();
    ASSERT_EQ(doc->Header().GetStr(CCwBill::ColNumber), "J0001");
    doc->LoadRows(balancedLines());
    auto view = viewOn(doc.get(), QStringLiteral("凭证字"));
    view->SetCellText(fieldRow, fieldPosition, fieldArea, QStringLiteral("JZ"));
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select CER From CWDIR1 Order By CER"), (QStringList{"JZ0001", "JZ0002"}));
}

TEST_P(VoucherDocTest, NoToTheBalanceQuestionWritesNothing)
{
    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 90)});
    answer = QoAnswerNo;
    EXPECT_EQ(doc->OnFileSave(), 0);
    EXPECT_EQ(asked, QStringList{QStringLiteral("当前凭证借贷不平，保存吗？")});
    EXPECT_EQ(count("CWDIR1"), 0);
    EXPECT_EQ(count("CWBOOK1"), 0);
}

TEST_P(VoucherDocTest, SavingANewVoucherWritesItWithItsLogLine)
{
    auto doc = newVoucher();
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColNumber), "J0001");
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 100)});
    parameter(QoParamBudgetLinesFirst, 0);
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_EQ(count("CWDIR1"), 1);
    EXPECT_EQ(column("Select DZ From CWBOOK1 Order By RN"), (QStringList{"3", "3"}));
    EXPECT_EQ(column("Select RN From CWBOOK1 Order By RN"), (QStringList{"0", "1"}));
    EXPECT_EQ(column("Select ye From CWBOOK1 Order By RN"), (QStringList{"1", "1"}));
    EXPECT_EQ(column("Select OPR1 From CWBOOK1 Order By RN"), (QStringList{"", ""}));
    EXPECT_EQ(logNotes(), QStringList{QStringLiteral("新增凭证：202304_J0001")});

    // The next new voucher takes the saved one's date, letters and the next number.
    auto next = newVoucher(doc->Conditions());
    EXPECT_EQ(next->Header().GetStr(CCwBill::ColDate), "20230415");
    EXPECT_EQ(next->Header().GetStr(CCwBill::ColNumber), "J0002");
}

// The condition lists the window writes (a new voucher's, after a save, as stored on closing)
// read and write back unchanged; the stored list carries the saved voucher's key and what the
// next new voucher and the window's options take from it, and the voucher directory hands the
// document's own entries back as they were.
TEST_P(VoucherDocTest, ConditionListsReadBackUnchanged)
{
    auto doc = newVoucher();
    QList<QStringList> written{doc->Conditions()};
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 100)});
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    written << doc->Conditions();
    doc->SetFullNames(1);
    doc->SaveConditions();
    written << doc->Conditions();
    for (const QStringList& list : std::as_const(written))
        EXPECT_EQ(QoVoucherConditions::FromList(list).ToList(), list) << list.join(u'|').toStdString();

    const QoVoucherConditions stored = QoVoucherConditions::FromList(doc->Conditions());
    EXPECT_EQ(stored.keys, QStringList{QStringLiteral("202304_J0001_")});
    EXPECT_EQ(stored.period, QStringLiteral("202304"));
    EXPECT_EQ(stored.nextLetters, QStringLiteral("J"));
    EXPECT_EQ(stored.fullNames, QStringLiteral("1"));
    auto again = newVoucher(doc->Conditions());
    EXPECT_EQ(again->FullNames(), 1);
    EXPECT_EQ(again->Header().GetStr(CCwBill::ColDate), QStringLiteral("20230415"));
    EXPECT_EQ(again->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0002"));

    CCwPzDlg dlg(&db, QoLedgerBook1, stored, 0);
    dlg.InitLinkedList();
    dlg.reject();
    QoVoucherConditions back = dlg.Conditions();
    EXPECT_TRUE(back.keys.isEmpty());
    // Only the period the dialog's combos show and the selection may differ.
    QoVoucherConditions kept = stored;
    for (QoVoucherConditions* c : {&back, &kept}) {
        c->period.clear();
        c->keys.clear();
    }
    EXPECT_EQ(back.ToList(), kept.ToList());
}

TEST_P(VoucherDocTest, ReviewedOrOtherOperatorsVouchersAreReadOnly)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
    CCwBill other = header("20230410", "J0002");
    other.GetStr(CCwBill::ColMaker) = QStringLiteral("002");
    ASSERT_EQ(save(other, balancedLines()), 2) << error().toStdString();
    EXPECT_EQ(open("202304_J0001")->IsReadOnly(), 0);
    EXPECT_EQ(open("202304_J0002")->IsReadOnly(), 1);
    {
        CQoTransaction trans(&db);
        rights->opr.SetCode(QStringLiteral("002"));
        ASSERT_TRUE(CCwBill().AuditVoucher(&db, 1, QString(), "202304", "J0001")) << error().toStdString();
        trans.Commit();
        rights->opr.SetCode(QStringLiteral("001"));
    }
    EXPECT_EQ(open("202304_J0001")->IsReadOnly(), 1);
}

TEST_P(VoucherDocTest, AnEmptiedVoucherIsDeletedAndLogged)
{
    ASSERT_EQ(save(header("20230410", "J0003"), balancedLines()), 2) << error().toStdString();
    auto doc = open("202304_J0003");
    ASSERT_EQ(doc->RowCount(), 2);
    for (QStringList& row : doc->Rows())
        for (int c = 0; c < doc->ShownCount(); ++c)
            row[c].clear();
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString();
    EXPECT_EQ(count("CWDIR1"), 0);
    EXPECT_EQ(count("CWBOOK1"), 0);
    EXPECT_TRUE(logNotes().join(u'|').contains(QStringLiteral("删除凭证："))) << logNotes().join(u'|').toStdString();
    EXPECT_EQ(doc->OpenMode(), 0);
}

TEST_P(VoucherDocTest, ARenumberedVoucherLogsBothNumbers)
{
    ASSERT_EQ(save(header("20230410", "J0003"), balancedLines()), 2) << error().toStdString();
    auto doc = open("202304_J0003");
    int side = 0, row = 0, position = 0;
    ASSERT_TRUE(doc->FindHeadFootField(QStringLiteral("凭证号"), side, row, position));
    doc->SetCellText(row, position, side ? QStringLiteral("FOOT") : QStringLiteral("HEAD"), QStringLiteral("5"));
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString();
    EXPECT_EQ(column("Select CER From CWDIR1"), QStringList{"J0005"});
    EXPECT_EQ(column("Select distinct CER From CWBOOK1"), QStringList{"J0005"});
    EXPECT_TRUE(logNotes().contains(QStringLiteral("修改凭证：202304_J0003 --> 202304_J0005")))
        << logNotes().join(u'|').toStdString();
}

// The fields of a new voucher template: the class letters stand before the number ("字第…号"), the
// date parts carry their suffixes and the footer names the maker and the reviewer. The window's
// toolbar offers "上张" and "下张" and drops the edit buttons.
TEST_P(VoucherDocTest, FieldsAndCommandTipsOfTheVoucher)
{
    auto doc = newVoucher();
    QStringList fields;
    for (const CQoFormHeadNote& n : doc->Template().headNotes)
        fields << QStringLiteral("%1%2:%3=%4").arg(n.IsTail()).arg(n.Percent()).arg(n.Note(), n.Words());
    for (const char* field : {"0658:凭证字=用户录入", "063:凭证号前导=字第", "0467:凭证号=用户录入", "072:凭证号后缀=号",
                              "0437:制证年=用户录入", "042:制证年后缀=年", "1345:出纳员=用户录入",
                              "180:制证员=制证：#cur_opr_zz", "160:审核员=审核：#cur_opr_fh"})
        EXPECT_TRUE(fields.contains(QString::fromUtf8(field))) << field << " in " << fields.join(u'|').toStdString();
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("制证：#cur_opr_zz")), QStringLiteral("制证：操作员001"));
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("审核：#cur_opr_fh")), QStringLiteral("审核："));

    struct Tip {
        int command;
        int hide;
        const char* text;
    };
    for (const Tip& t : {Tip{43012, 0, "上张\n打开上一张记账凭证"}, Tip{43013, 0, "下张\n打开下一张记账凭证"},
                         Tip{57603, 0, "保存\n保存当前记账凭证"}, Tip{57634, 1, ""}, Tip{57637, 1, ""},
                         Tip{43063, 0, "转换\n预算类分录、财务类分录互相转换"}}) {
        int hide = -1;
        QString text;
        doc->GetCommandTip(t.command, &hide, text);
        EXPECT_EQ(hide, t.hide) << t.command;
        EXPECT_EQ(text, QString::fromUtf8(t.text)) << t.command;
    }
}

// Another window opens a voucher by the options C to F in the document's unit and period; the
// year and month default to the period's.
TEST_P(VoucherDocTest, OptionsOpenTheVoucherTheyName)
{
    ASSERT_EQ(save(header("20230415", "JZ0003"), balancedLines()), 2) << error().toStdString();
    CCwpzDoc doc;
    doc.SetDb(&db);
    doc.SetModuleNumber(1);
    doc.SetDocKey(101);
    doc.InitDefaults();
    QList<CQoAtrib> options;
    EXPECT_EQ(doc.GetOptions(options), 5);
    QStringList keys;
    for (const CQoAtrib& o : std::as_const(options))
        keys << o.key;
    EXPECT_EQ(keys, (QStringList{"Z", "C", "D", "E", "F"}));

    struct Case {
        const char* period;
        const char* letters;
        const char* year;
        const char* month;
        const char* number;
        int found;
    };
    const Case cases[] = {
        {"20230401", "JZ", "", "", "3", 1},
        {"", "JZ", "2023", "04", "0003", 1},
        {"20230501", "JZ", "", "04", "3", 1},
        {"20230401", "JZ", "", "05", "3", 0},
        {"20230401", "J", "", "", "3", 0},
    };
    for (const Case& c : cases) {
        doc.SetPeriod(QString::fromLatin1(c.period), QString::fromLatin1(c.period));
        const auto set = [&options](const char* key, const char* value) {
            options[FindAtribIndex(QString::fromLatin1(key), options)].value = QString::fromLatin1(value);
        };
        set("C", c.letters);
        set("D", c.year);
        set("E", c.month);
        set("F", c.number);
        doc.Header() = CCwBill();
        EXPECT_EQ(doc.ApplyOptions(options), c.found) << c.period << " " << c.letters << c.month << c.number;
        if (c.found) {
            EXPECT_EQ(doc.Header().GetStr(CCwBill::ColNumber), QStringLiteral("JZ0003"));
            EXPECT_EQ(doc.Header().GetStr(CCwBill::ColMonth), QStringLiteral("202304"));
            EXPECT_EQ(doc.EntryMode(), 0);
        }
    }
}

// Entering the empty rate cell of a foreign-currency line fills the rate of the account's
// currency on the voucher date, and the amount follows.
TEST_P(VoucherDocTest, EnteringTheRateCellOfAForeignLineFillsTheRate)
{
    CQoPrj foreign(QStringLiteral("1402"), QString(), QStringLiteral("外币存货"), 1, 0, QString(), QString());
    foreign.SetAttribute(7, 1);
    foreign.GetStr(CQoPrj::ColCurrency) = QStringLiteral("USD");
    ASSERT_EQ(CQordsSql::Insert(foreign, &db, QoAccountLedger), 1) << error().toStdString();
    for (const auto& [day, buying] : {std::pair{"20230101", 6.9}, std::pair{"20230501", 7.1}}) {
        CWbr r;
        r.GetStr(CWbr::ColCurrency) = QStringLiteral("USD");
        r.GetStr(CWbr::ColDate) = QString::fromLatin1(day);
        r.GetDouble(CWbr::ColBuying) = buying;
        ASSERT_EQ(CQordsSql::Insert(r, &db, 0), 1) << error().toStdString();
    }
    auto doc = newVoucher();
    CCwBill line = entry(QStringLiteral("1402"), 1, 0);
    line.GetDouble(CCwBill::ColForeign) = 10;
    const QList<CQords> lines{line, entry(QStringLiteral("2001"), -1, 0)};
    doc->LoadRows(lines);
    if (doc->RecomputeFlags()) {
        ASSERT_TRUE(doc->LoadData());
        doc->ForEachHeadFootCell(1);
        doc->LoadRows(lines);
    }
    const int rate = doc->ColumnOf(CCwDoc::KindRate, 0);
    ASSERT_GE(rate, 0);
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    view->SetCurrentCell(0, rate, 0, QStringLiteral("TEXT"));
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindRate, 0), QStringLiteral("6.9"));
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindDebit, 0), QStringLiteral("69"));
    // A line without foreign currency gets no rate.
    view->SetCurrentCell(1, rate, 0, QStringLiteral("TEXT"));
    EXPECT_EQ(doc->Cell(1, CCwDoc::KindRate, 0), QString());
}

namespace {

// The voucher view recording the texts it draws in the column foot.
class FootRecordingView : public CCwpzView {
public:
    using CCwpzView::CCwpzView;
    void DrawFootText(QoViewDC& dc, const QString& text, int c1, int c2, int footRow,
                      const QString& alignment) override
    {
        foot << text;
        CCwpzView::DrawFootText(dc, text, c1, c2, footRow, alignment);
    }
    QStringList foot;
};

} // namespace

// In horizontal double entry the later half's summary column carries its own caption with its
// balance text. The picture is kept beside the test program.
TEST_P(VoucherDocTest, TheDoubleEntryFooterCaptionsEachHalf)
{
    parameter(QoParamFinancialOnRight, 0);
    auto doc = newVoucherInMode(2);
    ASSERT_EQ(doc->EntryMode(), 2);
    doc->LoadRows({entry("1001", 1, 1000), entry("2001", -1, 1000), entry("8001", 1, 80), entry("8101", -1, 70)});
    FootRecordingView view(doc.get());
    view.resize(1300, 600);
    view.OnInitialUpdate();
    const QImage image = view.grab().toImage();
    EXPECT_TRUE(image.save(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/voucher-mode2-footer-%1.png").arg(isPg() ? QStringLiteral("pg") : QStringLiteral("sqlite"))));
    EXPECT_TRUE(view.foot.contains(QStringLiteral("合计：借－贷＝￥10.00"))) << view.foot.join(u'|').toStdString();
}

namespace {

// The voucher view printing three body rows a page and recording, by the first row of each
// printed page, the header texts it draws there with their per-mille start.
class PrintRecordingView : public CCwpzView {
public:
    using CCwpzView::CCwpzView;
    int RowCount(bool printing, int height = -1) override
    {
        return printing ? 3 : CCwpzView::RowCount(printing, height);
    }
    void DrawCellText(int row, int column, int end, QoViewDC& dc, const QString& text, const QString& alignment,
                      const QString& area, int yOffset, int mode) override
    {
        if (dc.printing && NormalizeAreaName(area) == QStringLiteral("HEAD"))
            heads[dc.firstRow] << QStringLiteral("%1@%2").arg(text).arg(column);
        CCwpzView::DrawCellText(row, column, end, dc, text, alignment, area, yOffset, mode);
    }
    QMap<int, QStringList> heads;
};

} // namespace

// A voucher whose lines take two printed pages carries "(1/2)" and "(2/2)" after its number,
// and the "号" after the number stands 4 percent further right; a voucher of one page prints
// neither, and the screen never shows them.
TEST_P(VoucherDocTest, APrintedVoucherOfSeveralPagesNumbersThem)
{
    QTemporaryDir dir;
    CFakePrinterDriver printer;
    struct PaperChecks {
        PaperChecks() { InstallPaperChecks(); }
        ~PaperChecks() { SetQoPrintHooks({}); }
    } paper;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("voucher.pdf")));
    struct Case {
        int lines;
        QList<int> pageRows;
        QStringList suffixes;
        int suffixStart;
    };
    for (const Case& c : {Case{4, {0, 3}, {QStringLiteral("(1/2)"), QStringLiteral("(2/2)")}, 760},
                          Case{3, {0}, {QString()}, 720}}) {
        SCOPED_TRACE(c.lines);
        auto doc = newVoucher();
        QList<CQords> lines;
        for (int i = 0; i < c.lines; ++i)
            lines << entry(i % 2 ? QStringLiteral("2001") : QStringLiteral("1001"), i % 2 ? -1 : 1, 10);
        doc->LoadRows(lines);
        PrintRecordingView view(doc.get());
        view.resize(900, 600);
        view.OnInitialUpdate();
        int side = 0, row = 0, position = 0;
        ASSERT_TRUE(doc->FindHeadFootField(QStringLiteral("凭证号"), side, row, position));
        const QString number = view.GetCellText(row, position, QStringLiteral("HEAD"));
        ASSERT_FALSE(number.isEmpty());

        view.OnFilePrint();
        ASSERT_EQ(view.heads.keys(), c.pageRows);
        for (int p = 0; p < c.pageRows.size(); ++p) {
            const QStringList& texts = view.heads.value(c.pageRows.at(p));
            // The number field starts at 67 percent.
            EXPECT_TRUE(texts.contains(QStringLiteral("%1%2@670").arg(number, c.suffixes.at(p))))
                << texts.join(u'|').toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("号@%1").arg(c.suffixStart))) << texts.join(u'|').toStdString();
        }
        EXPECT_EQ(view.GetCellText(row, position, QStringLiteral("HEAD")), number);
    }
}

// The attachment pictures of the window: added in the dialog and written with the voucher,
// carried to its new number by a renumbering save, kept by a cancelled dialog, and only shown
// for a reviewed voucher. A file beyond the size limit is refused as it comes in.
TEST_P(VoucherDocTest, AttachmentPicturesOfTheWindow)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/voucher-picture-%1-").arg(GetParam());
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir + name;
        EXPECT_TRUE(CBlob(bytes).SaveToFile(path));
        return path;
    };
    QStringList chosen;
    bool editable = true;
    int shown = -1;
    bool accept = true;
    bool plainViewer = false;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog* dialog) {
        // A voucher that may not change shows its pictures in the plain viewer.
        if (auto* viewer = qobject_cast<CQoImageShowDlg*>(dialog)) {
            plainViewer = true;
            viewer->show();
            editable = viewer->Viewer()->IsCmdAvailable(43004);
            shown = int(viewer->Viewer()->Pictures()->size());
            return int(QDialog::Accepted);
        }
        auto* dlg = qobject_cast<CCwPzFjDlg*>(dialog);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->Viewer()->SetFileChooser([&](const QString&, bool) { return chosen.isEmpty() ? QString() : chosen.takeFirst(); });
        dlg->show();
        editable = dlg->Viewer()->IsCmdAvailable(43004);
        shown = int(dlg->Pictures().size());
        while (!chosen.isEmpty())
            dlg->OnCommand(2020);
        if (!accept)
            return int(QDialog::Rejected);
        dlg->OnOK();
        return dlg->result();
    });
    struct Restore {
        QoDialogRunner previous;
        ~Restore() { SetQoDialogRunner(previous); }
    } restore{previous};
    const auto pictures = [&] { return column(QStringLiteral("Select CER || '/' || RN || '/' || EXT From CwPzFj Order By CER,RN")); };

    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 100)});
    chosen = QStringList{file("a.jpg", "first"), file("b.png", "second"),
                         file("big.jpg", QByteArray(CCwPzFj::kMaxPictureBytes + 1, 'x'))};
    doc->OnCommand(43037);
    EXPECT_TRUE(editable);
    EXPECT_EQ(doc->Pictures().size(), 2);
    EXPECT_TRUE(told.contains(CCwPzFj::OversizeMessage())) << told.join(u'|').toStdString();
    EXPECT_TRUE(doc->PicturesChanged());
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString();
    EXPECT_EQ(pictures(), (QStringList{"J0001/1/JPG", "J0001/2/PNG"}));

    // Reopened, the dialog starts with them; cancelling changes nothing and the next save
    // leaves the table alone, even under a new number the pictures follow.
    auto reopened = open("202304_J0001");
    accept = false;
    chosen = QStringList{file("c.jpg", "third")};
    reopened->OnCommand(43037);
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(reopened->PicturesChanged());
    int side = 0, row = 0, position = 0;
    ASSERT_TRUE(reopened->FindHeadFootField(QStringLiteral("凭证号"), side, row, position));
    reopened->SetCellText(row, position, side ? QStringLiteral("FOOT") : QStringLiteral("HEAD"), QStringLiteral("5"));
    ASSERT_EQ(reopened->OnFileSave(), 1) << error().toStdString();
    EXPECT_EQ(pictures(), (QStringList{"J0005/1/JPG", "J0005/2/PNG"}));

    // Reviewed, the voucher shows its pictures without letting them change.
    {
        CQoTransaction trans(&db);
        rights->opr.SetCode(QStringLiteral("002"));
        ASSERT_TRUE(CCwBill().AuditVoucher(&db, 1, QString(), "202304", "J0005")) << error().toStdString();
        trans.Commit();
        rights->opr.SetCode(QStringLiteral("001"));
    }
    auto reviewed = open("202304_J0005");
    accept = true;
    reviewed->OnCommand(43037);
    EXPECT_TRUE(plainViewer);
    EXPECT_FALSE(editable);
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(reviewed->PicturesChanged());
}

QOLT_ENGINE_SUITE(VoucherDocTest);
