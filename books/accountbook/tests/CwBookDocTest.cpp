/*
 * Checks the account book document without a view: its names, the reading and storing of its
 * conditions, its rows and carry rows, moves between accounts and the layout of its header. The
 * name and head-field tests pass plain values to the building functions; the others work on the
 * fixture's database, which SetUp fills with twenty lines before each test. To get a loaded book,
 * a document goes through InitDefaults, ApplyConditions, BeforeLoad and LoadData in that order,
 * and then FillBody when body rows are wanted. Later steps build on the state the earlier ones
 * leave in the document, so the tests set member choices directly only between these steps.
 */
#include "books/accountbook/BookConditions.h"
#include "books/accountbook/CwBookDoc.h"
#include "documents/FormTopWord.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

namespace {

class TestBookDoc : public CCwBookDoc {
public:
    // The key selects the book, and the same conditions can read differently under another key: a
    // blank depth gives -1 under 104 but 0 under 111.
    explicit TestBookDoc(CQodbs* db, int key = 104)
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(key);
    }
    // A drill-down opening: conditions, then the load steps of a refresh.
    bool open(const QStringList& conditions)
    {
        InitDefaults();
        // ApplyConditions answers 0 for a list without an account entry; nothing is loaded then,
        // and the caller's ASSERT_TRUE ends the test.
        if (!ApplyConditions(conditions))
            return false;
        BeforeLoad();
        LoadData();
        FillBody(1);
        return true;
    }
    QStringList summaries() const
    {
        QStringList out;
        // Column numbers are fixed, while their place in a row depends on which columns are shown,
        // so the summary's place is looked up each time.
        const int s = ShownColumnIndex(6);
        for (const QStringList& row : Rows())
            out << row.value(s);
        return out;
    }
    // Each row carries its hidden cells behind the shown ones, so a hidden cell's index moves with
    // ShownCount(). The row must exist, but a missing cell reads as an empty string.
    QString hidden(int row, int cell) const { return Rows().at(row).value(ShownCount() + cell); }
};

} // namespace

TEST(CwBookDocNames, BookNames)
{
    struct Case {
        int module, level;
        bool aux, detail;
        int structure;
        QString account;
        int cls;
        QString name;
    };
    // With detail set, structure 1 puts 明细 in brackets and structure 2 writes it plainly; without
    // detail the structure makes no difference. In module 2 the name comes from the account, cut
    // at the slash: 银行存款/工行 with class 1 gives 银行存款日记账.
    const Case cases[] = {
        {1, 0, false, true, 1, QString(), 0, QStringLiteral("总分类（明细）账")},
        {1, 0, false, true, 2, QString(), 0, QStringLiteral("总分类明细账")},
        {1, 0, false, false, 1, QString(), 0, QStringLiteral("总分类账")},
        {1, 0, false, false, 3, QString(), 0, QStringLiteral("总分类账")},
        {1, 1, false, true, 1, QString(), 0, QStringLiteral("二级明细账")},
        {1, 0, true, true, 1, QString(), 0, QStringLiteral("总分类辅助（明细）账")},
        {2, 0, false, true, 1, QStringLiteral("银行存款/工行"), 1, QStringLiteral("银行存款日记账")},
        {2, 0, false, false, 2, QStringLiteral("应收款"), 3, QStringLiteral("应收款汇总账")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCwBookDoc::MakeBookName(c.module, c.level, c.aux, c.detail, c.structure, c.account, c.cls), c.name);
}

class CwBookDocTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so it has to be
        // tested here before anything is inserted.
        if (HasFatalFailure() || IsSkipped())
            return;
        for (int i = 1; i <= 20; ++i) {
            CCwBill r = line(QString(), QStringLiteral("202303"), QStringLiteral("J%1").arg(i, 4, 10, QLatin1Char('0')),
                             QStringLiteral("1001"), i % 2 ? 1 : -1, i);
            r.GetStr(CCwBill::ColDate) = QStringLiteral("202303%1").arg(i, 2, 10, QLatin1Char('0'));
            // A line without a reviewer counts as unreviewed, and a book can be told to leave
            // those out.
            r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
            insert(r);
        }
    }
};

TEST_P(CwBookDocTest, ConditionListsAndDrillDown)
{
    TestBookDoc doc(&db);
    // A list of two entries is too short to be a stored one: InitDefaults replaces it with the 37
    // default entries instead of padding it, so the 1001 at position 0 is gone.
    doc.Conditions() = QStringList{QStringLiteral("1001"), QStringLiteral("x")};
    doc.InitDefaults();
    ASSERT_EQ(doc.Conditions().size(), 37);
    EXPECT_EQ(doc.Conditions().at(33), QStringLiteral("1"));
    EXPECT_TRUE(doc.Conditions().at(0).isEmpty());
    EXPECT_EQ(doc.ChosenFormat(), -1);
    EXPECT_EQ(doc.ColumnOption(), -3);

    EXPECT_EQ(doc.ApplyConditions({QString()}), 0);
    struct Case {
        QString group;
        int option;
        int format;
    };
    // The third entry picks the column grouping: 15 and 16 become options -1 and -2, while 3 is
    // taken as it is, all with format 6. The last case, -1, comes after three that set format 6,
    // so it also shows that a new list resets the format left by the previous one.
    for (const Case& c : {Case{QStringLiteral("15"), -1, 6}, Case{QStringLiteral("16"), -2, 6},
                          Case{QStringLiteral("3"), 3, 6}, Case{QStringLiteral("-1"), -1, -1}}) {
        ASSERT_EQ(doc.ApplyConditions({QString(), QStringLiteral("1122\\B001"), c.group}), 1);
        EXPECT_EQ(doc.ColumnOption(), c.option) << c.group.toStdString();
        EXPECT_EQ(doc.ChosenFormat(), c.format) << c.group.toStdString();
        EXPECT_TRUE(doc.m_chosenAuxDetail);
    }
    // Entries 3 and 4 are the first and last date, and the empty group before them keeps them in
    // place. 20230315 is split so that its 15 lands in m_days[1]. The account count of 1 shows
    // that each call replaces the accounts instead of adding to those of the calls before.
    ASSERT_EQ(doc.ApplyConditions({QString(), QStringLiteral("1001"), QString(), QStringLiteral("20230301"),
                                   QStringLiteral("20230315")}),
              1);
    EXPECT_TRUE(doc.ByPeriod());
    EXPECT_EQ(doc.m_year, QStringLiteral("2023"));
    EXPECT_EQ(doc.m_days[1], QStringLiteral("15"));
    EXPECT_EQ(doc.AccountCount(), 1);
}

// A condition list as the book stored it is read into the book's choices and written back the
// same on closing; an empty multi-column depth reads 0 in the cash receipts and payments book
// and -1 in the others.
TEST_P(CwBookDocTest, StoredConditionListsReadAndWriteBackUnchanged)
{
    // Puts the account at 0, blanks at 1 to 15 and the given entries from 16 on. The given part
    // must have 21 entries to reach the full 37; a shorter list would not be read as a stored one.
    const auto list = [](const QString& account, const QStringList& from16) {
        QStringList l{account};
        l += QStringList(15, QString());
        return l + from16;
    };
    struct Case {
        int key;
        QStringList stored;
        int format, option, depth;
        QString months, days, text;
        bool written; // the list is one the book writes itself
    };
    // Positions count from 16 within the second list. In the first case entry 22 is the format 6,
    // 23 the option -1, 26 and 27 the months 03 and 05, 32 the depth 3, and 34 and 35 the days 01
    // and 15. The last two cases leave all of these blank to show what a blank reads as.
    const Case cases[] = {
        {104,
         list("1001", {"1", "1", "0", "1", "", "", "6", "-1", "2", "2023", "03", "05", "2", "", "", "", "3", "0", "01",
                       "15", ""}),
         6, -1, 3, "03-05", "01-15", "", true},
        {105,
         list("1002", {"0", "1", "0", "0", "", "", "0", "-3", "-1", "2023", "01", "12", "1", "办公", "100", "900", "-1",
                       "1", "", "", ""}),
         0, -3, -1, "01-12", "-", "办公", true},
        {111, list("1001;1002", QStringList(21, QString())), -1, -3, 0, "-", "-", "", false},
        {104, list("1001", QStringList(21, QString())), -1, -3, -1, "-", "-", "", false},
    };
    for (const Case& c : cases) {
        TestBookDoc doc(&db, c.key);
        doc.Conditions() = c.stored;
        doc.InitDefaults();
        const std::string at = std::to_string(c.key) + " " + c.stored.join(u'|').toStdString();
        EXPECT_EQ(doc.ConditionRecord().GetStr(CCwBill::ColAccount), c.stored.at(0)) << at;
        EXPECT_EQ(doc.ChosenFormat(), c.format) << at;
        EXPECT_EQ(doc.ColumnOption(), c.option) << at;
        EXPECT_EQ(doc.m_depth, c.depth) << at;
        EXPECT_EQ(doc.m_months[0] + u'-' + doc.m_months[1], c.months) << at;
        EXPECT_EQ(doc.m_days[0] + u'-' + doc.m_days[1], c.days) << at;
        EXPECT_EQ(doc.m_textFilter, c.text) << at;
        doc.SaveConditions();
        if (c.written) {
            EXPECT_EQ(doc.Conditions(), c.stored) << at;
        }
        // The blank lists are checked here too: whatever was just saved must pass through the
        // condition record without loss.
        EXPECT_EQ(QoBookConditions::FromList(doc.Conditions()).ToList(), doc.Conditions()) << at;
    }
}

TEST_P(CwBookDocTest, RowsHiddenCellsAndCarryRows)
{
    TestBookDoc doc(&db);
    ASSERT_TRUE(doc.open({QString(), QStringLiteral("1001")}));
    EXPECT_EQ(doc.BookName(), QStringLiteral("总分类（明细）账"));
    // Twenty voucher lines and the total of March; the account has no opening line in this data.
    ASSERT_EQ(doc.RowCount(), 21);
    EXPECT_EQ(doc.hidden(0, CCwBookDoc::HidNumber), QStringLiteral("J0001"));
    EXPECT_EQ(doc.hidden(0, CCwBookDoc::HidLineType), QStringLiteral("0"));
    EXPECT_EQ(doc.hidden(20, CCwBookDoc::HidLineType), QStringLiteral("2"));
    EXPECT_EQ(doc.summaries().at(20), QStringLiteral("    本月合计"));
    const QStringList before = doc.summaries();

    // Four rows a page are too few for carry rows, so the book is left as it was.
    doc.InsertCarryRows(4);
    EXPECT_EQ(doc.summaries(), before);

    doc.InsertCarryRows(10);
    const QStringList printed = doc.summaries();
    ASSERT_GT(printed.size(), 21);
    EXPECT_EQ(printed.at(9), QStringLiteral("  过次页"));
    EXPECT_EQ(printed.at(10), QStringLiteral("  承前页"));
    EXPECT_EQ(printed.at(19), QStringLiteral("  过次页"));
    EXPECT_EQ(printed.at(20), QStringLiteral("  承前页"));
    // The carried sums are those of the lines before: debits 1+3+5+7+9, credits 2+4+6+8.
    const int debit = doc.ShownColumnIndex(14);
    const int credit = doc.ShownColumnIndex(19);
    EXPECT_EQ(doc.Rows().at(9).at(debit), QStringLiteral("25"));
    EXPECT_EQ(doc.Rows().at(9).at(credit), QStringLiteral("20"));
    // The sums run on from the start of the book and do not restart on a page: the odd amounts 1
    // to 17 add up to 81.
    EXPECT_EQ(doc.Rows().at(19).at(debit), QStringLiteral("81"));
    EXPECT_EQ(doc.hidden(9, CCwBookDoc::HidLineType), QStringLiteral("9"));

    doc.RemoveCarryRows();
    EXPECT_EQ(doc.summaries(), before);
}

QOLT_ENGINE_SUITE(CwBookDocTest);

// Moving between accounts: one move group asks nothing, the last code answers 2, a book of
// several accounts does not move.
TEST_P(CwBookDocTest, MoveAccount)
{
    TestBookDoc doc(&db);
    ASSERT_TRUE(doc.open({QString(), QStringLiteral("1001")}));
    EXPECT_EQ(doc.MoveAccount(true), 1);
    EXPECT_EQ(doc.Accounts().first().GetStr(CCwBill::ColAccount), QStringLiteral("1002"));
    EXPECT_EQ(doc.MoveAccount(false), 1);
    EXPECT_EQ(doc.Accounts().first().GetStr(CCwBill::ColAccount), QStringLiteral("1001"));
    // 1001 is the first code, so there is nothing before it: the answer is 2 and the current
    // account stays.
    EXPECT_EQ(doc.MoveAccount(false), 2);
    EXPECT_EQ(doc.Accounts().first().GetStr(CCwBill::ColAccount), QStringLiteral("1001"));
    // A second entry, even for the same account, makes this a book of several accounts.
    doc.Accounts() << doc.Accounts().first();
    EXPECT_EQ(doc.MoveAccount(true), 0);
}

// Header fields in two columns; the period at the middle row, position 45.
TEST(CwBookDocNames, HeadFieldsLayout)
{
    CCwPrj main;
    main.SetCode(QStringLiteral("1122"));
    // Fifteen items without codes; only those given a code below get a head field. Index 1 appears
    // as grpB and index 3 as grpD.
    QList<CCwPrj> items(15);
    items[1].SetCode(QStringLiteral("001"));
    items[3].SetCode(QStringLiteral("d1"));
    CQoFormList form;
    // A footer note already in the form must survive: it stays first in the list, with its tail
    // flag set, and the head fields follow it.
    AddFormHeadNote(form.headNotes, 1, 0, 0, 1, 0, QStringLiteral("主管"), QStringLiteral("会计主管：#co_manager"));
    BuildBookHeadFields(form, items, main, true, 0);
    QStringList placed;
    for (const CQoFormHeadNote& f : form.headNotes)
        placed << QStringLiteral("%1 %2 %3 %4").arg(f.IsTail()).arg(f.GetLong(CQoFormHeadNote::ColRow)).arg(f.Position()).arg(f.GetStr(CQoFormHeadNote::ColWords));
    // Each entry reads tail flag, row, position, words. The account stands alone in row 0, and the
    // two items share row 1 at positions 0 and 70 with the period between them.
    EXPECT_EQ(placed, (QStringList{QStringLiteral("1 0 0 会计主管：#co_manager"), QStringLiteral("0 1 45 #book_time"),
                                   QStringLiteral("0 0 0 科目：#prg_main"), QStringLiteral("0 1 0 #prg_grpB：#prg_fzB"),
                                   QStringLiteral("0 1 70 #prg_grpD：#prg_fzD")}));
}

namespace {

// "c1,r1-c2,r2 words" of each header block, in order.
QStringList describeBlocks(const CQoFormList& form)
{
    QStringList out;
    for (const CQoFormTopWord& b : form.topWords) {
        // QRect's right and bottom are inclusive, so a block over a single cell reads like
        // "3,1-3,1".
        const QRect r = b.GetRect();
        out << QStringLiteral("%1,%2-%3,%4 %5").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom()).arg(b.GetStr(CQoFormTopWord::ColWords));
    }
    return out;
}

} // namespace

// The header blocks of the default template: 借方/贷方 and 余额 over the amounts, the year
// over month and day in a period book, two-row groups over the quantity and amount columns;
// every header cell is covered once.
TEST_P(CwBookDocTest, DefaultHeaderBlocks)
{
    struct Case {
        const char* name;
        int format;
        bool period;
        QStringList expected;
    };
    const Case cases[] = {
        {"amounts", -1, false, {QStringLiteral("借方"), QStringLiteral("贷方"), QStringLiteral("余  额")}},
        {"period", -1, true, {QStringLiteral("#fy"), QStringLiteral("月"), QStringLiteral("日")}},
        {"quantities", 2, false,
         {QStringLiteral("借          方"), QStringLiteral("贷          方"), QStringLiteral("余          额"),
          QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")}},
    };
    for (const Case& c : cases) {
        TestBookDoc doc(&db);
        doc.InitDefaults();
        QStringList conditions{QString(), QStringLiteral("1001")};
        if (c.period)
            conditions << QString() << QStringLiteral("20230301") << QStringLiteral("20230331");
        ASSERT_TRUE(doc.ApplyConditions(conditions));
        // Set after ApplyConditions, which writes the format itself, and before BeforeLoad and
        // LoadData, so that the template is built for it.
        doc.m_chosenFormat = c.format;
        doc.BeforeLoad();
        ASSERT_TRUE(doc.LoadData());
        const CQoFormList& form = doc.Template();
        QString message;
        EXPECT_TRUE(CheckTopWords(doc.ShownCount(), form.TopNum(), form.topWords, &message))
            << c.name << ": " << message.toStdString() << " " << describeBlocks(form).join(u'|').toStdString();
        QStringList words;
        for (const CQoFormTopWord& b : form.topWords)
            words << b.GetStr(CQoFormTopWord::ColWords);
        for (const QString& w : c.expected)
            EXPECT_TRUE(words.contains(w)) << c.name << ": " << w.toStdString() << " in "
                                           << describeBlocks(form).join(u'|').toStdString();
        if (c.period) {
            // ShownColumnIndex counts from 0 and the header blocks from 1, so index 1 is block
            // column 2.
            const int month = doc.ShownColumnIndex(3) + 1;
            const int day = doc.ShownColumnIndex(4) + 1;
            // The year lies in header row 1 from the month column to the day column, with 月 in row
            // 2 beneath it.
            EXPECT_TRUE(describeBlocks(form).contains(QStringLiteral("%1,1-%2,1 #fy").arg(month).arg(day)));
            EXPECT_TRUE(describeBlocks(form).contains(QStringLiteral("%1,2-%1,2 月").arg(month)));
        }
    }
}

// A multi-column book of 1002's sub-accounts: the sub-account's caption over its column, 合计
// over the balance, and the blocks cover the header once.
TEST_P(CwBookDocTest, MultiColumnHeaderBlocks)
{
    CCwBill r = line(QString(), QStringLiteral("202303"), QStringLiteral("J0100"), QStringLiteral("100201"), 1, 5);
    r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
    insert(r);
    TestBookDoc doc(&db);
    // Group 15 gives format 6 with column option -1, the multi-column layout; 100201 is the one
    // sub-account that gets a column.
    ASSERT_TRUE(doc.open({QString(), QStringLiteral("1002"), QStringLiteral("15")}));
    ASSERT_EQ(doc.Format(), 6);
    ASSERT_EQ(doc.MultiColumnCount(), 1);
    const CQoFormList& form = doc.Template();
    QString message;
    EXPECT_TRUE(CheckTopWords(doc.ShownCount(), form.TopNum(), form.topWords, &message))
        << message.toStdString() << " " << describeBlocks(form).join(u'|').toStdString();
    const int balance = doc.ShownColumnIndex(24) + 1;
    const QStringList blocks = describeBlocks(form);
    // 合计 has no parent caption above it, so its block takes the whole height of the header, from
    // row 1 to TopNum().
    EXPECT_TRUE(blocks.contains(QStringLiteral("%1,1-%1,%2 合  计").arg(balance).arg(form.TopNum())))
        << blocks.join(u'|').toStdString();
    // The parent account spans its sub-account's column above it; the long caption is wrapped.
    EXPECT_TRUE(blocks.contains(QStringLiteral("%1,1-%1,1 科目1002").arg(balance + 1))) << blocks.join(u'|').toStdString();
    // The sub-account's column follows directly after the balance, and its caption fills the rows
    // below the parent's. The backslash marks the break in 科目100201: 科目10, then 0201.
    EXPECT_TRUE(blocks.contains(QStringLiteral("%1,2-%1,%2 科目10\\0201").arg(balance + 1).arg(form.TopNum())))
        << blocks.join(u'|').toStdString();
}
