/*
 * Checks the bank form templates: which forms a kind lists, which fields a form key yields, and
 * what remains once a layout is loaded for a printer. A form key carries its kind in the hundreds
 * digit, so 8302 is kind 3. The default fields come as three parallel lists, with the variables on
 * offer first and the placed layout after them. Loading keeps the placed part alone, and that is
 * why the counts of the last test match the placed counts of the key table.
 */
#include "cashier/ZpPrint.h"

#include "cashier/YsBank.h"
#include "cashier/tests/CashierFixture.h"

#include <gtest/gtest.h>

namespace {

class BankFormTemplates : public CashierTest {
protected:
    void SetUp() override
    {
        CashierTest::SetUp();
        // A failed assertion or a skip in the base SetUp returns only from that function, so it is
        // tested here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The five banks created here are the five forms that kinds 1 and 3 list, such as 8101 to
        // 8105.
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << db.GetLastError().toStdString();
    }
    // Three parallel lists: one index describes one entry in all of them.
    struct Fields {
        QStringList names, contents, numbers;
        // The entries of the variable list (offered, not placed) and the placed layout.
        qsizetype offered() const { return std::count_if(names.begin(), names.end(), isOffered); }
        // The ending tells the two parts apart. A placed name can end in "\b\b\b200", which does
        // not match because its last character is 0.
        static bool isOffered(const QString& name) { return name.endsWith(QStringLiteral("\b\b\b2")); }
        // The name of the first entry showing the content.
        QString nameOf(const QString& content) const
        {
            // The search runs from the front, so a content that is both offered and placed gives
            // the offered entry. The caption is the part of the name before the first \b.
            const qsizetype i = contents.indexOf(content);
            return i < 0 ? QString() : names.at(i).section(u'\b', 0, 0);
        }
    };
    // The printer object starts as kind 1 whatever the key. GetDefaultFields is expected to switch
    // it to the key's own kind: 8305 % 1000 / 100 is 3.
    Fields fieldsOf(int key)
    {
        Fields f;
        CZpPrint print(&db, 1);
        const int n = print.GetDefaultFields(key, f.names, f.contents, f.numbers);
        EXPECT_EQ(n, int(f.names.size()));
        EXPECT_EQ(print.Kind(), key % 1000 / 100);
        return f;
    }
};

TEST_P(BankFormTemplates, EachKindListsItsFormsOnTheirPaper)
{
    struct Case {
        int kind;
        QStringList lists, names;
        QString paper;
    };
    const QStringList banks{"工行", "建行", "农行", "中行", "农村信用社"};
    const Case cases[] = {
        {1, {"8101", "8102", "8103", "8104", "8105"}, banks, QStringLiteral("2100 2970 775 630 1")},
        {3, {"8301", "8302", "8303", "8304", "8305"}, banks, QStringLiteral("2100 2970")},
        {2, {"8200", "8201"}, {"收付款单据", "付款单据"}, QStringLiteral("2100 2970 0 0 0")},
        {6, {"8600"}, {"缴款单"}, QStringLiteral("2100 2970 0 0 0")},
    };
    for (const Case& c : cases) {
        CZpPrint print(&db, c.kind);
        QStringList lists, names, papers;
        EXPECT_EQ(print.GetDefaultPages(lists, names, papers), int(c.lists.size()));
        EXPECT_EQ(lists, c.lists) << c.kind;
        EXPECT_EQ(names, c.names) << c.kind;
        // All forms of a kind share one paper, so the expected list repeats the same text once per
        // form.
        EXPECT_EQ(papers, QStringList(c.lists.size(), c.paper)) << c.kind;
    }
    CZpPrint cheque(&db, 1);
    QString right;
    EXPECT_EQ(cheque.GetKindCode(right), QStringLiteral("52"));
    EXPECT_EQ(cheque.GetLogTask(), 52);
    EXPECT_EQ(cheque.GetLogType(), 2);
}

// Every key offers the variables of its kind and places the layout of its kind and bank.
TEST_P(BankFormTemplates, TheKeyChoosesTheVariablesAndTheLayout)
{
    struct Case {
        int key;
        int offered;
        int placed;
        QString first; // the first placed field's content
    };
    const Case cases[] = {
        {8106, 32, 23, QStringLiteral("#YY")},     // a cheque of any bank
        {8200, 31, 11, QStringLiteral("#yy")},     // receipt documents
        {8201, 31, 11, QStringLiteral("#yy")},
        {8302, 90, 10, QStringLiteral("人民币")},  // cash deposit slips: 59 note variables
        {8303, 90, 18, QStringLiteral("#yy")},
        {8304, 90, 8, QStringLiteral("#fhmna")},
        {8305, 90, 33, QStringLiteral("#yy")},
        {8306, 90, 39, QStringLiteral("#yy")},     // other banks
        {8401, 34, 15, QStringLiteral("#yy")},     // transfer deposit slips
        {8402, 34, 29, QStringLiteral("#yy")},
        {8502, 32, 14, QStringLiteral("人民币")},  // remittance slips
        {8509, 32, 15, QStringLiteral("#yy")},
        {8600, 35, 23, QStringLiteral("#yy年#mm月#dd日")},
        {8003, 32, 0, QString()},                  // allocation vouchers: variables only
    };
    for (const Case& c : cases) {
        const Fields f = fieldsOf(c.key);
        EXPECT_EQ(f.offered(), c.offered) << c.key;
        // Whatever is not offered is placed. For 8600 that is 58 entries less 35 offered, which
        // leaves 23.
        EXPECT_EQ(f.names.size() - f.offered(), c.placed) << c.key;
        EXPECT_EQ(f.contents.size(), f.names.size());
        EXPECT_EQ(f.numbers.size(), f.names.size());
        // The offered entries lead, so the index equal to their count is the first placed field.
        // Key 8003 places nothing, and value() past the end gives an empty string, as its row
        // expects.
        EXPECT_EQ(f.contents.value(c.offered), c.first) << c.key;
        // The offered entries come first, without a place.
        for (int i = 0; i < c.offered; ++i) {
            EXPECT_TRUE(Fields::isOffered(f.names.at(i))) << c.key << " " << i;
            EXPECT_TRUE(f.numbers.at(i).isEmpty()) << c.key << " " << i;
        }
        // The hundreds digit decides whether this variable is present: kinds 0, 1 and 5 have it,
        // as 8003, 8106 and 8502 show, and the other kinds in the table do not.
        EXPECT_EQ(f.contents.contains(QStringLiteral("#mima")), c.key / 100 % 10 == 0 || c.key / 100 % 10 == 1
                                                                      || c.key / 100 % 10 == 5)
            << c.key;
    }
}

TEST_P(BankFormTemplates, NamesFollowTheKindsCaptions)
{
    struct Case {
        int key;
        QString content;
        QString name;
    };
    // One content can carry different captions. #fhmna changes between kinds, as in 8101 and 8302,
    // and even within kind 2 between 8200 and 8201.
    const Case cases[] = {
        {8101, "#fhmna", "付款单位名"}, {8101, "#shmna", "收款单位名"}, {8101, "#sky", "收款人"},
        {8101, "#yt", "用途"},          {8302, "#fhmna", "收款单位名"}, {8302, "#shmna", "进款单位名"},
        {8302, "#sky", "进账人"},       {8302, "#yt", "款项来源"},      {8600, "#shmna", "缴款单位名"},
        {8200, "#fhmna", "收款单位名"}, {8201, "#fhmna", "付款单位名"}, {8200, "#sky", "付款人"},
        {8302, "#s100y", "100元券张数"}, {8302, "#e5j", "5角券金额(有小数点)"}, {8302, "#q1f", "1分券金额(去角分位)"},
        {8302, "#sh", "现金钞张数合计"}, {8401, "#pjhm", "票据号码"},  {8600, "#xmnje", "项目金额(不要小数点)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldsOf(c.key).nameOf(c.content), c.name) << c.key << " " << c.content.toStdString();

    // The grids of cash deposit slips place the note variables under the variable list's names.
    const Fields grid = fieldsOf(8305);
    // The last match is needed because the same content also stands earlier among the offered
    // entries, where the numbers are empty.
    const qsizetype at = grid.contents.lastIndexOf(QStringLiteral("#n5j"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(grid.names.at(at), QStringLiteral("5角券金额(无小数点)\b\b\b200"));
    EXPECT_EQ(grid.numbers.at(at), QStringLiteral("1130 545 14 400 5200 0 宋体"));
    const Fields other = fieldsOf(8306);
    EXPECT_EQ(other.numbers.at(other.contents.lastIndexOf(QStringLiteral("#q1y"))),
              QStringLiteral("635 1240 16 400 8200 0 宋体"));
    // The layout ends with these three fields in this order, so a field appended after them would
    // fail here.
    EXPECT_EQ(other.contents.mid(other.contents.size() - 3), (QStringList{"#fjxx1", "#fjxx2", "#fjxx3"}));
}

// Installed on a printer, the layout values and item columns of a payment-in slip stay with the
// fields, the variable list does not; the cheque's fields keep their spacing and 暂不打印.
TEST_P(BankFormTemplates, InstalledLayoutsKeepTheirFurtherValues)
{
    CZpPrint slip(&db, 6);
    QList<CQoPrintData> fields;
    // The 23 fields are the placed ones of key 8600; its 35 offered variables are gone, so index 0
    // is now the first placed field.
    ASSERT_EQ(slip.LoadFields(&db, 8600, QStringLiteral("A"), fields), 23) << db.GetLastError().toStdString();
    EXPECT_EQ(fields.at(15).extraText, QStringLiteral("01"));
    EXPECT_EQ(fields.at(15).content, QStringLiteral("4"));
    EXPECT_EQ(fields.at(15).kind, 1);
    EXPECT_EQ(fields.at(18).extraText, QStringLiteral("50"));
    EXPECT_EQ(fields.at(18).caption, QStringLiteral("项目码"));
    EXPECT_EQ(fields.at(18).alignment, 1);

    // A bank beyond the defaults lists its own cheque form, on the cheque's paper.
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into XmBank(KNO,NA) Values('06','交行')")));
    CZpPrint cheque(&db, 1);
    // The list is used again for the cheque, and emptying it keeps the count and the indexes below
    // free of the slip's fields.
    fields.clear();
    ASSERT_EQ(cheque.LoadFields(&db, 8106, QStringLiteral("A"), fields), 23);
    EXPECT_EQ(fields.at(3).content, QStringLiteral("#dh"));
    EXPECT_EQ(fields.at(3).notPrinted, 1);
    EXPECT_EQ(fields.at(3).alignment, 2);
    EXPECT_EQ(fields.at(8).content, QStringLiteral("#nje"));
    EXPECT_EQ(fields.at(8).spacing, 6);
    EXPECT_EQ(fields.at(8).fontWidth, 5);
    EXPECT_EQ(fields.at(14).printWidth, 24);
    // The paper is read back through a separate object after the cheque's fields were loaded. Its
    // values are the third to fifth numbers of the cheque paper "2100 2970 775 630 1": offsets 775
    // and 630, orientation 1.
    CQoPrint reader(&db, 8106);
    ASSERT_EQ(reader.LoadPaper(&db, 8106, QStringLiteral("A")), 1);
    EXPECT_EQ(reader.offsetX, 775);
    EXPECT_EQ(reader.offsetY, 630);
    EXPECT_EQ(reader.orientation, 1);
}

QOLT_ENGINE_SUITE(BankFormTemplates);

} // namespace
