/*
 * Checks the layout of the analysis tables on a small ledger: stored templates adapted to other
 * row keys, head fields and variables, option lists, and the header blocks of the distribution
 * table. Each test sets conditions or fields on a document, calls InitDefaults so that they take
 * effect or defaults are filled in, and then loads it or asks for a single part of the form.
 * Header blocks are compared as sorted text, so their order in the list doesn't matter.
 */
#include "books/analysis/CwBalDoc.h"
#include "books/analysis/tests/AnalysisTestDoc.h"
#include "ledger/tests/VoucherFixture.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

namespace {

// Runs the load steps of a document without a view. Members are reached through this-> because the
// base class depends on the template parameter, and unqualified names would not be looked up
// there.
template <typename Base>
class LayoutDoc : public AnalysisTestDoc<Base> {
public:
    using AnalysisTestDoc<Base>::AnalysisTestDoc;
    // The order matters: the body is filled from the data just loaded. A failed LoadData returns
    // false before the body is touched, so tests assert on the result.
    bool load()
    {
        this->BeforeLoad();
        if (!this->LoadData())
            return false;
        this->FillBody(1);
        this->AfterLoad();
        return true;
    }
    QString variable(const QString& name) const
    {
        for (const QoDocVariable& v : this->Variables())
            if (v.name == name)
                return v.value;
        return QStringLiteral("<none>");
    }
};

// Writes each block as first column:first row-last column:last row and its words, counted from 1
// and inclusive. "3:1-4:1" is thus one row high over columns 3 and 4. Sorting is by text, so
// column 10 would come before column 2.
QStringList layoutBlockTexts(const QList<CQoFormTopWord>& blocks)
{
    QStringList out;
    for (const CQoFormTopWord& b : blocks)
        out << QStringLiteral("%1:%2-%3:%4 %5").arg(b.Col1()).arg(b.Row1()).arg(b.Col2()).arg(b.Row2()).arg(b.Words());
    out.sort();
    return out;
}

// Keeps the order of the list, so a comparison checks the order of the options as well as their
// presence.
QStringList keys(const QList<CQoAtrib>& list)
{
    QStringList out;
    for (const CQoAtrib& a : list)
        out << a.key;
    return out;
}

// Changes the value of an option that must already be offered. The assertion keeps a missing key,
// index -1, from being used on the list, but it leaves only this helper: the calling test records
// the failure and goes on.
void setOption(QList<CQoAtrib>& list, const QString& key, const QString& value)
{
    const int i = FindAtribIndex(key, list);
    ASSERT_GE(i, 0) << key.toStdString();
    list[i].value = value;
}

} // namespace

class CkRptLayoutTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A fatal failure or skip in the base SetUp leaves only that function, so it has to be
        // checked here before anything is posted.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Opening balances: 500 debit on 1001 and 500 credit on 2001. The March entries below move
        // 30 from 1001 to 100201, which leaves 470 on 1001.
        post("20230101", "1001", 1, 500, "0");
        post("20230101", "2001", -1, 500, "0");
        post("20230310", "100201", 1, 30);
        post("20230310", "1001", -1, 30);
    }
    // Inserts one ledger row; f is 1 for debit and -1 for credit, and ye is "0" for an opening
    // balance. The period is the first six characters of the date, so "20230310" gives "202303".
    void post(const QString& date, const QString& account, int f, double amount, const QString& ye = "1")
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J0001"), account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetStr(CCwBill::ColFlag) = QStringLiteral("0");
        insert(r);
    }
};

// A stored summary template built class-led with four shown key columns, a turnover pair under
// one block: opened flat, its key columns are made again and stored, the amount columns and
// their blocks stay, moved left by the two key columns fewer.
TEST_P(CkRptLayoutTest, StoredTemplateOfOtherKeysIsAdapted)
{
    CQoFormList stored(&db, 110, 0);
    stored.SetName(QStringLiteral("账务汇总表"));
    stored.SetTopNum(2);
    AddFormColumn(stored.columns, 185, 1414, 0, 0, QStringLiteral("科目/STRING/LEFT"));
    AddFormColumn(stored.columns, 186, 202, 0, 0, QStringLiteral("科目1级/STRING/MID"));
    AddFormColumn(stored.columns, 187, 202, 0, 0, QStringLiteral("科目2级/STRING/MID"));
    AddFormColumn(stored.columns, 101, 3030, 0, 0, QStringLiteral("名    称/STRING/LEFT"));
    AddFormColumn(stored.columns, 100, 1515, 2, 2, QStringLiteral("借方/NUMBER/RIGHT/0211/0/f()"));
    AddFormColumn(stored.columns, 100, 1515, 2, 2, QStringLiteral("贷方/NUMBER/RIGHT/0211/0/fd()"));
    // Both corners are inclusive and counted from 1. The key blocks below fill both header rows,
    // while 本期发生额 takes row 1 over columns 5 and 6 with its two captions in row 2.
    const auto block = [](int c1, int r1, int c2, int r2, const QString& text) {
        CQoFormTopWord b;
        b.Set(c1, r1, c2, r2, text);
        return b;
    };
    stored.topWords = {block(1, 1, 1, 2, "科目"), block(2, 1, 2, 2, "一级"), block(3, 1, 3, 2, "二级"),
                       block(4, 1, 4, 2, "名称"), block(5, 1, 6, 1, "本期发生额"), block(5, 2, 5, 2, "借方"),
                       block(6, 2, 6, 2, "贷方")};
    // Saved under key 110 before the document is created, because the load has to find this
    // template in the database.
    ASSERT_TRUE(stored.SaveTemplateAs(&db, 110, 0, true)) << db.GetLastError().toStdString();

    MessageRecorder recorder;
    LayoutDoc<CCkRptDoc> doc(&db, 110);
    doc.InitDefaults();
    // No condition asks for class-led, so the document is flat while the template is not; this
    // mismatch is what makes the load adapt it.
    ASSERT_EQ(doc.classLed, 0);
    ASSERT_TRUE(doc.load());
    EXPECT_EQ(doc.captions(), (QStringList{"科目", "科目名称", "借方", "贷方"}));
    // The four key blocks give way to a single one over columns 1 and 2, and 5:1-6:1 becomes
    // 3:1-4:1.
    EXPECT_EQ(layoutBlockTexts(doc.Template().topWords),
              (QStringList{"1:1-2:2 科目", "3:1-4:1 本期发生额", "3:2-3:2 借方", "4:2-4:2 贷方"}));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    // Finds the row by the account code in its first column; -1 means absent and is caught before
    // it serves as an index.
    const int r1001 = [&] {
        for (int r = 0; r < doc.RowCount(); ++r)
            if (doc.Rows().at(r).value(0) == QStringLiteral("1001"))
                return r;
        return -1;
    }();
    ASSERT_GE(r1001, 0);
    // Index 3 is the credit column: the 30 of March alone, since the opening 500 is no turnover.
    EXPECT_EQ(doc.Rows().at(r1001).value(3), QStringLiteral("30"));

    // What is stored now is the adapted template: a second opening keeps it as it is.
    CQoFormList again(&db, 110, 0);
    ASSERT_EQ(again.LoadColumns(0), 4);
    // The flat name column has type 186, the same number as the first level column of the old
    // template, so the type alone doesn't tell the two layouts apart.
    EXPECT_EQ(again.columns.at(1).Type(), 186);
    EXPECT_EQ(again.columns.at(2).GetFormula(), QStringLiteral("f()"));
    ASSERT_GT(again.LoadTopWords(0), 0);
    EXPECT_EQ(layoutBlockTexts(again.topWords), layoutBlockTexts(doc.Template().topWords));

    // Class-led again: the common name column is back and the template follows.
    doc.Conditions()[8] = QStringLiteral("1");
    doc.InitDefaults();
    ASSERT_TRUE(doc.load());
    EXPECT_EQ(doc.captions(), (QStringList{"科目", "名    称", "借方", "贷方"}));
    // Eight columns are stored although captions() lists four, so the two counts can't be compared
    // with each other.
    ASSERT_EQ(again.LoadColumns(0), 8);
}

// The head fields of the filters in two columns, 时间 on the middle row, the footer fields;
// the link words of the filters.
TEST_P(CkRptLayoutTest, HeadFieldsAndLinkWords)
{
    LayoutDoc<CCkRptDoc> doc(&db, 110);
    doc.Conditions()[24] = QStringLiteral("1001");
    doc.InitDefaults();
    CQoFormList form;
    doc.DefineHeadNotes(form);
    QStringList fields;
    // Written as footer flag/row/percent/use and text, in list order. The percent is the
    // horizontal place: 0 left, 45 for 时间, 70 right.
    for (const CQoFormHeadNote& f : form.headNotes)
        fields << QStringLiteral("%1/%2/%3/%4 %5").arg(f.IsTail()).arg(f.Row()).arg(f.Percent()).arg(f.IsUse()).arg(f.Note());
    // Three fields beside 时间 split into two on the left and one on the right, and the single right
    // one sits on the lower row.
    EXPECT_EQ(fields, (QStringList{"0/1/45/10 时间", "0/0/0/11 编表单位", "0/1/0/11 科目", "0/1/70/11 金额单位",
                                   "1/0/50/1 页码", "1/0/51/1 套打页码", "1/0/0/1 主管", "1/0/80/1 制表"}));
    doc.DefineVariables();
    EXPECT_EQ(doc.variable(QStringLiteral("#cw_code")), QStringLiteral("1001"));
    EXPECT_EQ(doc.variable(QStringLiteral("#cw_name")), QStringLiteral("科目1001"));
    // Nothing is excluded yet, so the link words are defined but empty.
    EXPECT_EQ(doc.variable(QStringLiteral("#cw_link")), QString());
    EXPECT_EQ(doc.variable(QStringLiteral("#dw_link")), QString());

    // Four fields: two rows on each side.
    doc.filters[1].GetStr(CCwBill::ColUnit) = QStringLiteral("01");
    doc.filters[1].GetStr(CCwBill::ColAccount) = QStringLiteral("100201");
    // The form is used again, and the head fields of the first call must be replaced, not added
    // to. 科目 now moves to the right side because 单位 takes its place on the left.
    doc.DefineHeadNotes(form);
    fields.clear();
    for (const CQoFormHeadNote& f : form.headNotes)
        if (!f.IsTail())
            fields << QStringLiteral("%1/%2 %3").arg(f.Row()).arg(f.Percent()).arg(f.Note());
    EXPECT_EQ(fields, (QStringList{"1/45 时间", "0/0 编表单位", "1/0 单位", "0/70 科目", "1/70 金额单位"}));
    // The variables hold values worked out at the time of the call, so they have to be defined
    // again after each change of the filters.
    doc.DefineVariables();
    // The account has an allowed and an excluded code, so the word follows a comma; the unit is
    // only excluded, so its word stands alone.
    EXPECT_EQ(doc.variable(QStringLiteral("#cw_link")), QStringLiteral("，排除"));
    EXPECT_EQ(doc.variable(QStringLiteral("#dw_link")), QStringLiteral("排除"));
    EXPECT_EQ(doc.variable(QStringLiteral("#no_cw_name")), QStringLiteral("科目100201"));
    // A list of codes names nothing.
    doc.filters[1].GetStr(CCwBill::ColAccount) = QStringLiteral("100201;2001");
    doc.DefineVariables();
    EXPECT_EQ(doc.variable(QStringLiteral("#no_cw_name")), QString());
}

// The options of the balance tables: B to F for every kind, "b" only for kinds 0, 1, 2 and 6;
// applied, they set the row keys, filters, flag, amount unit and direction, and the table
// follows them at its next load.
TEST_P(CkRptLayoutTest, OptionsAreOfferedAndApplied)
{
    LayoutDoc<CCwBalDoc> doc(&db, 106, 1);
    doc.InitDefaults();
    // Set to something other than -1 so that the reset by ApplyOptions can be seen further down.
    doc.batchGroup = kQoKeyUnit;
    QList<CQoAtrib> list;
    doc.GetOptions(list);
    EXPECT_EQ(keys(list), (QStringList{"Z", "B", "C", "D", "E", "F", "b"}));
    EXPECT_EQ(list.at(FindAtribIndex(QStringLiteral("B"), list)).defaultValue, QStringLiteral("科目"));
    const CQoAtrib& flags = list.at(FindAtribIndex(QStringLiteral("E"), list));
    EXPECT_EQ(flags.choices.size(), 2u) << "the data file's carry-forward flags";
    EXPECT_EQ(list.at(FindAtribIndex(QStringLiteral("F"), list)).choices.size(), 7u);

    // The number in full-width brackets is the level: this text gives the account as row key and 1
    // as its level.
    setOption(list, QStringLiteral("B"), QStringLiteral("科目（1）"));
    setOption(list, QStringLiteral("C"), QStringLiteral("1001;1002"));
    setOption(list, QStringLiteral("D"), QStringLiteral("100201"));
    setOption(list, QStringLiteral("E"), QStringLiteral("0"));
    setOption(list, QStringLiteral("F"), QStringLiteral("1"));
    setOption(list, QStringLiteral("b"), QStringLiteral("1"));
    ASSERT_EQ(doc.ApplyOptions(list), 1);
    EXPECT_EQ(doc.rowKeys[0], kQoKeyAccount);
    EXPECT_EQ(doc.keyLevels[0], 1);
    EXPECT_EQ(doc.filters[0].GetStr(CCwBill::ColAccount), QStringLiteral("1001;1002"));
    EXPECT_EQ(doc.filters[1].GetStr(CCwBill::ColAccount), QStringLiteral("100201"));
    EXPECT_EQ(doc.carryFlag, 0);
    EXPECT_EQ(doc.amountUnit, 1);
    EXPECT_EQ(doc.directionFlag, 1);
    EXPECT_EQ(doc.batchGroup, -1);
    ASSERT_TRUE(doc.load());
    EXPECT_EQ(doc.captions(), (QStringList{"科目", "科目名称", "余额方向", "余额"}));
    // 1001 alone: 100201 is excluded and 1002 has nothing else; whole yuan.
    ASSERT_EQ(doc.RowCount(), 1);
    EXPECT_EQ(doc.Rows().at(0).value(0), QStringLiteral("1001"));
    // The opening 500 less the 30 credited in March.
    EXPECT_EQ(doc.Rows().at(0).value(3), QStringLiteral("470"));
    EXPECT_EQ(doc.variable(QStringLiteral("#jedw")), QStringLiteral("元"));

    // Options left out reset the filters, the flag and the unit; kind 3 offers no "b" and
    // keeps the direction off.
    LayoutDoc<CCwBalDoc> turnover(&db, 106, 3);
    turnover.InitDefaults();
    QList<CQoAtrib> other;
    turnover.GetOptions(other);
    // Keys are case-sensitive: "B" is offered for this kind too and must not be found as "b".
    EXPECT_EQ(FindAtribIndex(QStringLiteral("b"), other), -1);
    // Added by hand to show that ApplyOptions ignores the direction for a kind that doesn't offer
    // it.
    other << CQoAtrib(QStringLiteral("b"), QString(), QString());
    other.last().value = QStringLiteral("1");
    // Filled beforehand, since a filter that was empty from the start would not show the reset.
    turnover.filters[0].GetStr(CCwBill::ColAccount) = QStringLiteral("1001");
    turnover.ApplyOptions(other);
    EXPECT_EQ(turnover.directionFlag, 0);
    EXPECT_EQ(turnover.filters[0].GetStr(CCwBill::ColAccount), QString());
    EXPECT_EQ(turnover.carryFlag, -1);

    // The distribution table's own options.
    LayoutDoc<CCwBalMultDoc> spread(&db, 107);
    spread.InitDefaults();
    QList<CQoAtrib> items;
    spread.GetOptions(items);
    for (const char* key : {"b", "d", "f", "g", "h"})
        EXPECT_GE(FindAtribIndex(QString::fromLatin1(key), items), 0) << key;
    setOption(items, QStringLiteral("b"), QStringLiteral("2"));
    // The column group is passed as a key number; 15 is read back below as kQoKeyAccount.
    setOption(items, QStringLiteral("d"), QStringLiteral("15"));
    setOption(items, QStringLiteral("f"), QStringLiteral("-1"));
    setOption(items, QStringLiteral("g"), QStringLiteral("2"));
    setOption(items, QStringLiteral("h"), QStringLiteral("1"));
    spread.ApplyOptions(items);
    EXPECT_EQ(spread.amountColumnKind, 2);
    EXPECT_EQ(spread.columnGroup, kQoKeyAccount);
    EXPECT_EQ(spread.amountDirection, -1);
    EXPECT_EQ(spread.columnLevel, 2);
    EXPECT_EQ(spread.totalColumn, 1);
}

// The distribution table over the accounts down to the second level: 1002 becomes a block over
// its sub-account, the key columns share one block.
TEST_P(CkRptLayoutTest, DistributionHeaderBlocks)
{
    LayoutDoc<CCwBalMultDoc> doc(&db, 107);
    doc.Conditions()[43] = QStringLiteral("1");
    // The same choice as options "d" and "g" above, this time through the condition list: columns
    // by account, down to level 2. It has to be in place before InitDefaults.
    doc.Conditions()[84] = QStringLiteral("15");
    doc.Conditions()[85] = QStringLiteral("2");
    doc.Conditions()[82] = QStringLiteral("1");
    doc.InitDefaults();
    CQoFormList form(&db, 107, 0);
    doc.SetDefaultTitle(form);
    doc.DefineColumns(form);
    // The first two columns are keys, so a third proves that the ledger gave at least one amount
    // column.
    ASSERT_GT(form.columns.size(), 2);
    // The blocks are derived from the columns, so DefineColumns has to come first.
    doc.BuildDefaultTopWords(form);
    QString message;
    // The header is checked against the number of shown columns, not of all columns, and the
    // message gives the reason if it doesn't fit.
    EXPECT_EQ(CheckTopWords(ShownColumnCount(form.columns), form.TopNum(), form.topWords, &message), 1)
        << message.toStdString() << " " << layoutBlockTexts(form.topWords).join(u'|').toStdString();
    // 1001 in column 3, then 1002 over its sub-account in column 4.
    const QStringList texts = layoutBlockTexts(form.topWords);
    // The keys take columns 1 and 2 and 1001 takes 3. The block of 1002 is one column wide because
    // it has a single sub-account, and one row high to leave row 2 for that sub-account.
    const auto found = std::find_if(form.topWords.begin(), form.topWords.end(), [](const CQoFormTopWord& b) {
        return b.Col1() == 4 && b.Col2() == 4 && b.Row1() == 1 && b.Row2() == 1;
    });
    // Must be fatal, as the next check dereferences the iterator.
    ASSERT_NE(found, form.topWords.end()) << texts.join(u'|').toStdString();
    EXPECT_TRUE(found->Words().contains(QStringLiteral("1002"))) << texts.join(u'|').toStdString();
}

// The TEST_P bodies run only for a suite that is instantiated, which this does for the database
// engines.
QOLT_ENGINE_SUITE(CkRptLayoutTest);
