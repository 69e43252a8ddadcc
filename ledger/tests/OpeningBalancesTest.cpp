#include "VoucherFixture.h"

#include "foundation/util/tests/MessageCapture.h"
#include "ledger/CwPrjDoc.h"
#include "ledger/CwPrjView.h"
#include "shell/SysTab.h"

#include <gtest/gtest.h>

namespace {

const QString kText = QStringLiteral("TEXT");

// The opening balances as the window loads them, without the window.
class TestPrjDoc : public CCwPrjDoc {
public:
    TestPrjDoc(CQodbs* db, const QString& account, int key = 100, const QString& counterpart = QString())
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(key);
        Request().flag = key;
        Conditions() = QStringList{account, counterpart, QStringLiteral("0")};
        InitDefaults();
    }
    int open()
    {
        BeforeLoad();
        if (!LoadData())
            return 0;
        FillBody(1);
        AfterLoad();
        SetReadOnlyFlag(IsReadOnly());
        return 1;
    }
    void set(int row, int kind, const QString& text)
    {
        while (m_rows.size() <= row)
            InitBlankBody();
        const int c = ShownColumnIndex(kind);
        ASSERT_GE(c, 0) << kind;
        m_rows[row][c] = text;
    }
    QString get(int row, int kind) const { return m_rows.value(row).value(ShownColumnIndex(kind)); }
    // The row's account code of the account list layout.
    int rowOf(const QString& code) const
    {
        for (int r = 0; r < m_rows.size(); ++r)
            if (get(r, KindAccount) == code)
                return r;
        return -1;
    }
};

} // namespace

class OpeningBalancesTest : public VoucherTest, public MessageCapture {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        captureMessages();
    }
    void TearDown() override
    {
        releaseMessages();
        VoucherTest::TearDown();
    }
    // An account with quantity (6) and foreign-currency (7) attributes as given.
    void kept(const QString& code, const QString& parent, int f, bool quantity, bool foreign = false)
    {
        CQoPrj a(code, parent, QStringLiteral("科目") + code, f, 0, QString(), QString());
        if (quantity) {
            a.SetAttribute(6, 1);
            a.GetStr(CQoPrj::ColQuantityUnit) = QStringLiteral("吨");
        }
        if (foreign) {
            a.SetAttribute(7, 1);
            a.GetStr(CQoPrj::ColCurrency) = QStringLiteral("USD");
        }
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    }
    // The opening rows of the accounting book: account, auxiliary B, amount, HB.
    QStringList openingRows()
    {
        QStringList cols[6];
        db.QueryColumns(QStringLiteral("Select rtrim(KNO),rtrim(K1),F*MY,rtrim(HB),rtrim(MRY),rtrim(OPR1) From CWBOOK1 "
                                       "Where ye='0' Order By KNO,K1"),
                        cols, 6);
        QStringList rows;
        for (int i = 0; i < cols[0].size(); ++i)
            rows << QStringLiteral("%1/%2/%3/%4").arg(cols[0].at(i), cols[1].at(i),
                                                     QString::number(cols[2].at(i).toDouble()), cols[3].at(i));
        rows.sort();
        return rows;
    }

    // The combinations of 1122 by staff: 001 with 50 and 002 with 30, saved in the grid.
    void saveStaffCombinations()
    {
        TestPrjDoc doc(&db, QStringLiteral("1122"));
        ASSERT_TRUE(doc.open());
        doc.set(0, CCwDoc::KindAuxiliary + 1, QStringLiteral("001"));
        doc.set(0, CCwPrjDoc::KindAmount, QStringLiteral("50"));
        doc.set(1, CCwDoc::KindAuxiliary + 1, QStringLiteral("002"));
        doc.set(1, CCwPrjDoc::KindAmount, QStringLiteral("30"));
        ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    }

};

// Opening balances are kept only in the start year's file and only while no month is closed.
TEST_P(OpeningBalancesTest, ReadOnlyOutsideTheStartYearOrAfterAMonthIsClosed)
{
    struct Case {
        int current;
        const char* closed;
        int readOnly;
        const char* reason;
    };
    for (const Case c : {Case{2023, "", 0, ""},
                         Case{2024, "", 1, "年初余额只在账套启用年度（2023年）的数据文件中录入；以后各年的年初余额由年度结转得来。"},
                         Case{2023, "202303", 1, "已有月份月结，年初余额不能再修改；要修改，须先在 管理 › 设置 › 月结 中取消月结。"}}) {
        QoDataFileHooks hooks;
        hooks.startYear = [] { return 2023; };
        const int current = c.current;
        hooks.currentYear = [current] { return current; };
        SetQoDataFileHooks(hooks);
        app->SysTab().GetStr(CSysTab::ColClosed) = QString::fromLatin1(c.closed);
        TestPrjDoc doc(&db, QStringLiteral("1001"));
        ASSERT_TRUE(doc.open());
        EXPECT_EQ(doc.ReadOnlyFlag(), c.readOnly) << c.current << ' ' << c.closed;
        // A grey grid says why nothing can be typed.
        EXPECT_EQ(doc.ReadOnlyReason(), QString::fromUtf8(c.reason)) << c.current << ' ' << c.closed;
    }
    app->SysTab().GetStr(CSysTab::ColClosed).clear();
}

TEST_P(OpeningBalancesTest, AccountListStartsOnTheAmountColumnAndShowsSubAccounts)
{
    TestPrjDoc doc(&db, QStringLiteral("1002"));
    ASSERT_TRUE(doc.open());
    EXPECT_FALSE(doc.IsCombinationLayout());
    ASSERT_EQ(doc.RowCount(), 1);
    EXPECT_EQ(doc.get(0, CCwDoc::KindAccount), "100201");
    CCwPrjView view(&doc);
    view.LoadLayout();
    EXPECT_EQ(view.CursorColumn(), doc.ShownColumnIndex(CCwPrjDoc::KindAmount));
    EXPECT_EQ(view.CursorArea(), kText);
    // Enter goes down the amount column of an account without quantities or currencies.
    EXPECT_EQ(view.EnterMovesDown(), 1);

    // A parent's own row, with sub-accounts, is a total and cannot be edited.
    TestPrjDoc all(&db, QString());
    ASSERT_TRUE(all.open());
    const int parent = all.rowOf(QStringLiteral("1002"));
    const int leaf = all.rowOf(QStringLiteral("1001"));
    const int grouped = all.rowOf(QStringLiteral("1122"));
    ASSERT_GE(parent, 0);
    ASSERT_GE(leaf, 0);
    ASSERT_GE(grouped, 0);
    EXPECT_FALSE(all.IsRowEditable(parent));
    EXPECT_FALSE(all.IsRowEditable(grouped));
    EXPECT_TRUE(all.IsRowEditable(leaf));
}

// A saved row is the account's opening row of the accounting book, and the save is logged.
TEST_P(OpeningBalancesTest, SavedBalanceIsTheOpeningRowOfTheBookAndIsLogged)
{
    TestPrjDoc doc(&db, QStringLiteral("1001"));
    ASSERT_TRUE(doc.open());
    ASSERT_EQ(doc.ReadOnlyFlag(), 0);
    ASSERT_EQ(doc.RowCount(), 1);
    doc.set(0, CCwPrjDoc::KindAmount, QStringLiteral("1234.5"));
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(openingRows(), QStringList{"1001//1234.5/"});
    EXPECT_EQ(column(QStringLiteral("Select MRY From CWBOOK1 Where ye='0'")), QStringList{"    年初余额"});
    EXPECT_EQ(column(QStringLiteral("Select TT From CWBOOK1 Where ye='0'")), QStringList{"202301"});
    EXPECT_TRUE(column(QStringLiteral("Select sNote From QoLog")).contains(
        QStringLiteral("保存年初余额，科目：1001 -- 1,234.50")));

    // Read back, the balance is what was typed.
    TestPrjDoc again(&db, QStringLiteral("1001"));
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.get(0, CCwPrjDoc::KindAmount), "1234.5");
}

// The books and balance tables read reviewed rows only: an opening row counts as reviewed, as
// the rows carried forward do, so an entered balance is part of every opening balance.
TEST_P(OpeningBalancesTest, EnteredBalanceIsReadByTheReviewedRowsQueries)
{
    TestPrjDoc doc(&db, QStringLiteral("2001"));
    ASSERT_TRUE(doc.open());
    doc.set(0, CCwPrjDoc::KindAmount, QStringLiteral("80"));
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select OPR1 From CWBOOK1 Where ye='0'")), QStringList{"101"});
    const QStringList sum = column(QStringLiteral("Select Sum(F*MY) From CWBOOK1 Where OPR1<>'' And (TT<'2023' Or YE='0') "
                                                  "And KNO Like '2001%'"));
    EXPECT_DOUBLE_EQ(sum.value(0).toDouble(), -80);
    CCwBill row;
    row.GetStr(CCwBill::ColAccount) = QStringLiteral("2001");
    ASSERT_EQ(row.GetOpeningBalance(&db, 1, QString()), 1) << error().toStdString();
    EXPECT_DOUBLE_EQ(row.GetLong(CCwBill::ColDirection) * row.GetDouble(CCwBill::ColAmount), -80);
}

TEST_P(OpeningBalancesTest, CombinationTypedTwiceIsRefusedOnTheSecondRow)
{
    TestPrjDoc doc(&db, QStringLiteral("1122"));
    ASSERT_TRUE(doc.open());
    ASSERT_TRUE(doc.IsCombinationLayout());
    ASSERT_GE(doc.ShownColumnIndex(CCwDoc::KindAuxiliary + 1), 0);
    doc.set(0, CCwDoc::KindAuxiliary + 1, QStringLiteral("001"));
    doc.set(0, CCwPrjDoc::KindAmount, QStringLiteral("10"));
    doc.set(1, CCwDoc::KindAuxiliary + 1, QStringLiteral("002"));
    doc.set(1, CCwPrjDoc::KindAmount, QStringLiteral("20"));
    doc.set(2, CCwDoc::KindAuxiliary + 1, QStringLiteral("001"));
    doc.set(2, CCwPrjDoc::KindAmount, QStringLiteral("30"));
    EXPECT_EQ(doc.SaveData(0), 0);
    EXPECT_EQ(told, QStringList{"出现相同的辅助核算项组合！"});
    EXPECT_EQ(doc.ErrorCell(), QPoint(0, 2));
    EXPECT_TRUE(openingRows().isEmpty());
}

// A combination cleared from the grid has its opening balance removed on saving.
TEST_P(OpeningBalancesTest, DeletedCombinationRowZeroesItsBalance)
{
    saveStaffCombinations();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(openingRows(), (QStringList{"1122/001/50/", "1122/002/30/"}));
    TestPrjDoc doc(&db, QStringLiteral("1122"));
    ASSERT_TRUE(doc.open());
    ASSERT_EQ(doc.RowCount(), 2);
    // The loaded combination shows its subject's code and name.
    EXPECT_EQ(doc.Rows()[0].value(doc.ShownCount() + 2), QStringLiteral("001 职员001"));
    for (QString& cell : doc.Rows()[1])
        cell.clear();
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(openingRows(), QStringList{"1122/001/50/"});
}

// Saving the list of top-level accounts leaves the combinations of an account with groups as
// they are: its row is their total, not a balance of its own.
TEST_P(OpeningBalancesTest, AccountListKeepsTheCombinationsOfAGroupedAccount)
{
    saveStaffCombinations();
    ASSERT_FALSE(HasFatalFailure());
    TestPrjDoc all(&db, QString());
    ASSERT_TRUE(all.open());
    const int grouped = all.rowOf(QStringLiteral("1122"));
    ASSERT_GE(grouped, 0);
    EXPECT_DOUBLE_EQ(all.get(grouped, CCwPrjDoc::KindAmount).toDouble(), 80);
    all.set(all.rowOf(QStringLiteral("1001")), CCwPrjDoc::KindAmount, QStringLiteral("9"));
    ASSERT_EQ(all.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(openingRows(), (QStringList{"1001//9/", "1122/001/50/", "1122/002/30/"}));
}

// The sign question is asked once per save however many rows differ, and No writes nothing.
TEST_P(OpeningBalancesTest, QuantitySignQuestionIsAskedOncePerSave)
{
    kept(QStringLiteral("1403"), QString(), 1, false);
    kept(QStringLiteral("140301"), QStringLiteral("1403"), 1, true);
    kept(QStringLiteral("140302"), QStringLiteral("1403"), 1, true);
    for (const int reply : {int(QoAnswerNo), int(QoAnswerYes)}) {
        answer = reply;
        asked.clear();
        TestPrjDoc doc(&db, QStringLiteral("1403"));
        ASSERT_TRUE(doc.open());
        // The parent shows the quantity columns its sub-accounts need.
        ASSERT_GE(doc.ShownColumnIndex(CCwDoc::KindQuantity), 0);
        ASSERT_EQ(doc.RowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            doc.set(r, CCwPrjDoc::KindAmount, QStringLiteral("100"));
            doc.set(r, CCwDoc::KindQuantity, QStringLiteral("-2"));
        }
        EXPECT_EQ(doc.SaveData(0), reply == QoAnswerYes ? 1 : 0);
        EXPECT_EQ(asked, QStringList{"数量、金额不同号！"});
        EXPECT_EQ(openingRows().size(), reply == QoAnswerYes ? 2 : 0);
    }
}

// Totals count credit balances as negative.
TEST_P(OpeningBalancesTest, TotalsOfMixedDirectionsAreNetted)
{
    kept(QStringLiteral("1003"), QString(), 1, false);
    kept(QStringLiteral("100301"), QStringLiteral("1003"), 1, false);
    kept(QStringLiteral("100302"), QStringLiteral("1003"), -1, false);
    TestPrjDoc doc(&db, QStringLiteral("1003"));
    ASSERT_TRUE(doc.open());
    doc.set(doc.rowOf(QStringLiteral("100301")), CCwPrjDoc::KindAmount, QStringLiteral("100"));
    doc.set(doc.rowOf(QStringLiteral("100302")), CCwPrjDoc::KindAmount, QStringLiteral("30"));
    QStringList totals;
    doc.BuildTotalsRow(0, -1, totals);
    EXPECT_DOUBLE_EQ(totals.value(doc.ShownColumnIndex(CCwPrjDoc::KindAmount)).toDouble(), 70);
}

// The internal-transaction part keeps its rows against the counterpart unit, apart from the
// plain opening balances.
TEST_P(OpeningBalancesTest, InternalTransactionPartKeepsTheCounterpartUnit)
{
    {
        TestPrjDoc none(&db, QStringLiteral("1001"), 115, QStringLiteral("01"));
        EXPECT_EQ(none.AskConditions(1), 0);
        EXPECT_EQ(told, QStringList{"请先设置“外部集团内单位”！"});
    }
    CQodw external;
    if (db.TableOrColumnExists(external.GetTableName(1)) != 1) {
        ASSERT_TRUE(db.CreateTable(external.BuildTableDef(1))) << error().toStdString();
    }
    external.SetCode(QStringLiteral("01"));
    external.SetName(QStringLiteral("外部一"));
    external.GetStr(CQodw::ColShortName) = QStringLiteral("外部一");
    ASSERT_EQ(CQordsSql::Insert(external, &db, 1), 1) << error().toStdString();

    TestPrjDoc all(&db, QStringLiteral("1001"), 115, QString());
    EXPECT_EQ(all.AskConditions(1), 1);
    ASSERT_TRUE(all.open());
    EXPECT_EQ(all.ReadOnlyFlag(), 1);
    EXPECT_EQ(all.ReadOnlyReason(), QStringLiteral("请先选择一个对方单位，再录入内部交易的年初余额。"));

    TestPrjDoc doc(&db, QStringLiteral("1001"), 115, QStringLiteral("01"));
    ASSERT_TRUE(doc.open());
    ASSERT_EQ(doc.ReadOnlyFlag(), 0);
    doc.set(0, CCwPrjDoc::KindAmount, QStringLiteral("70"));
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(openingRows(), QStringList{"1001//70/01"});

    TestPrjDoc plain(&db, QStringLiteral("1001"));
    ASSERT_TRUE(plain.open());
    EXPECT_DOUBLE_EQ(plain.get(0, CCwPrjDoc::KindAmount).toDouble(), 0);
    plain.set(0, CCwPrjDoc::KindAmount, QStringLiteral("5"));
    ASSERT_EQ(plain.SaveData(0), 1) << told.join(u'|').toStdString();
    // Each part replaces only its own rows.
    EXPECT_EQ(openingRows(), (QStringList{"1001//5/", "1001//70/01"}));
    TestPrjDoc internal(&db, QStringLiteral("1001"), 115, QStringLiteral("01"));
    ASSERT_TRUE(internal.open());
    EXPECT_EQ(internal.get(0, CCwPrjDoc::KindAmount), "70");
}

// The header fields expand to the account and the start year, and the stored conditions keep
// the unit beside the account, the counterpart and the book category.
TEST_P(OpeningBalancesTest, HeaderShowsTheAccountAndStartYearAndTheUnitIsStored)
{
    app->SysTab().GetLong(CSysTab::ColFirstYear) = 2023;
    unit(QStringLiteral("01"), QStringLiteral("一分部"));
    TestPrjDoc doc(&db, QStringLiteral("1001"));
    doc.SetUnit(QStringLiteral("01"));
    ASSERT_TRUE(doc.open());
    QStringList words;
    for (const CQoFormHeadNote& note : doc.Template().headNotes)
        words << doc.ExpandVariables(note.Words());
    EXPECT_TRUE(words.contains(QStringLiteral("2023 年度"))) << words.join(u'|').toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("科目：1001 科目1001"))) << words.join(u'|').toStdString();
    const QStringList stored = doc.BuildStoredConditions();
    ASSERT_GE(stored.size(), 7);
    EXPECT_EQ(stored.at(1), QStringLiteral("01"));
    EXPECT_EQ(stored.mid(stored.size() - 3), (QStringList{"1001", "", "0"}));
}

// "查账" opens the book of the row's account over the start year: the account cell of the
// account list, or the document's account with the row's subject in the combination layout.
TEST_P(OpeningBalancesTest, AccountBookFollowsTheRowsAccount)
{
    saveStaffCombinations();
    ASSERT_FALSE(HasFatalFailure());
    TestPrjDoc combination(&db, QStringLiteral("1122"));
    ASSERT_TRUE(combination.open());
    CCwPrjView grid(&combination);
    grid.LoadLayout();
    grid.SetCurrentCell(1, combination.ShownColumnIndex(CCwPrjDoc::KindAmount), 0, kText);
    EXPECT_EQ(grid.AccountBookConditions(),
              (QStringList{"", "1122\\B002", "-3", "202301", "202312"}));

    TestPrjDoc list(&db, QStringLiteral("1002"));
    ASSERT_TRUE(list.open());
    CCwPrjView rows(&list);
    rows.LoadLayout();
    EXPECT_EQ(rows.AccountBookConditions().value(1), QStringLiteral("100201"));
    EXPECT_TRUE(rows.IsCmdAvailable(CCwPrjView::CmdFindAccount));
}

// ----------------------------------------------------------------------------- grid arithmetic

TEST_P(OpeningBalancesTest, UnitPricesAndRatesFollowTheAmount)
{
    kept(QStringLiteral("1405"), QString(), 1, true, true);
    TestPrjDoc doc(&db, QStringLiteral("1405"));
    ASSERT_TRUE(doc.open());
    CCwPrjView view(&doc);
    view.LoadLayout();
    struct Case {
        int kind;
        const char* text;
        const char* quantity;
        const char* price;
        int expectKind;
        const char* expected;
    };
    const Case cases[] = {
        {CCwPrjDoc::KindAmount, "100", "4", "", CCwDoc::KindPrice, "25"},
        {CCwDoc::KindPrice, "2.5", "3", "2.5", CCwPrjDoc::KindAmount, "7.5"},
        {CCwPrjDoc::KindAmount, "-100", "4", "", CCwDoc::KindPrice, "0"},
    };
    for (const Case& c : cases) {
        doc.set(0, CCwDoc::KindQuantity, QString::fromLatin1(c.quantity));
        doc.set(0, CCwDoc::KindPrice, QString::fromLatin1(c.price));
        doc.set(0, c.kind, QString::fromLatin1(c.text));
        view.RecalculateRow(0, QString::fromLatin1(c.text), 0, doc.ShownColumnIndex(c.kind));
        // A zero price is shown as an empty cell.
        EXPECT_DOUBLE_EQ(doc.get(0, c.expectKind).toDouble(), QString::fromLatin1(c.expected).toDouble()) << c.text;
    }
    // A foreign amount and rate give the amount.
    doc.set(0, CCwDoc::KindForeign, QStringLiteral("10"));
    doc.set(0, CCwDoc::KindRate, QStringLiteral("7.1"));
    view.RecalculateRow(0, QStringLiteral("7.1"), 0, doc.ShownColumnIndex(CCwDoc::KindRate));
    EXPECT_EQ(doc.get(0, CCwPrjDoc::KindAmount), "71");
}

TEST_P(OpeningBalancesTest, FooterShowsTheTotalInItsDirection)
{
    TestPrjDoc doc(&db, QStringLiteral("1001"));
    ASSERT_TRUE(doc.open());
    CCwPrjView view(&doc);
    view.LoadLayout();
    const int amount = doc.ShownColumnIndex(CCwPrjDoc::KindAmount);
    const int direction = doc.ShownColumnIndex(CCwPrjDoc::KindDirection);
    struct Case {
        const char* total;
        double shown;
        const char* word;
    };
    for (const Case c : {Case{"-100", 100, "贷"}, Case{"0", 0, "平"}, Case{"30", 30, "借"}}) {
        QStringList totals(doc.ShownCount(), QString());
        totals[amount] = QString::fromLatin1(c.total);
        const QStringList texts = view.FootTexts(totals);
        EXPECT_DOUBLE_EQ(texts.value(amount).toDouble(), c.shown) << c.total;
        EXPECT_EQ(texts.value(direction), QString::fromUtf8(c.word)) << c.total;
    }
}

QOLT_ENGINE_SUITE(OpeningBalancesTest);
