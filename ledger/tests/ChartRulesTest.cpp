/*
 * Runs the save, import and conversion rules of the chart of accounts against a database and
 * checks both the returned result and the rows left in the tables. Tests mostly write starting
 * rows straight into the tables, then go through the saving or importing calls under test and read
 * back single columns or characters with SQL. The attribute text LB and the mode text CK are
 * positional, so many checks are about which character changed. Imports and conversions run inside
 * a transaction that the test itself commits; leaving the scope without a commit is how a refused
 * operation is expected to leave nothing behind. Two tests replace a global service object with a
 * local recorder and must put null back before it goes out of scope.
 */
#include "LedgerFixture.h"
#include "VoucherFixture.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "foundation/database/QoTransaction.h"
#include "shell/AdminUnitBooks.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

// The chart of accounts of the product: saving an account checks it against its parent, the
// groups and the books, and a change reaches the sub-accounts.
class ChartRulesTest : public LedgerTest {
protected:
    // Prepares the fixed auxiliary groups on top of the base fixture's database, since tests here
    // load and modify group 02 without inserting it first.
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be tested here; otherwise the install below would run on a database that may not be
        // ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
    }

    // Stores a row as it is, without the save's rules (an older program may have written it).
    void put(int nTab, const QString& code, const QString& parent, const QString& lb, const QString& ck = QString(),
             const QString& nu = QString())
    {
        // The name is built from the code, so 1002 is called 科目1002; the books refusal test looks
        // for exactly that text in its message. The direction is 1 and the class 0, until the LB
        // text assigned below replaces the attributes.
        CQoPrj a(code, parent, QStringLiteral("科目") + code, 1, 0, QString(), QString());
        a.GetStr(CQoPrj::ColAttributes) = lb;
        a.GetStr(CQoPrj::ColAuxModes) = ck;
        a.GetStr(CQoPrj::ColQuantityUnit) = nu;
        // ASSERT in a helper leaves only the helper. A failed insert marks the test as failed, but
        // the calling test goes on to its next line.
        ASSERT_EQ(CQordsSql::Insert(a, &db, nTab), 1) << db.GetLastError().toStdString();
    }
    CQoPrj load(int nTab, const QString& code)
    {
        CQoPrj r;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. When the row is missing the caller still gets a record, and the code in
        // the message tells which load failed.
        EXPECT_EQ(r.FindByUnitCode(&db, nTab, QString(), code, 0), 1) << code.toStdString();
        return r;
    }
    // The first column of the first row.
    QString text(const QString& sql)
    {
        QStringList first;
        // A missing row and an empty value both come back as an empty string, so a check that
        // expects an empty text does not prove that the row exists.
        db.QueryColumns(sql, &first, 1);
        return first.isEmpty() ? QString() : first.first();
    }
    // The digit of LB (or character of CK) of an account, 1-based as Mid counts.
    // The character is read between brackets, so that a blank survives whatever trims texts.
    QString at(const QString& column, const QString& code, int position)
    {
        // Callers pass positions from zero, as GetAttribute and SetAttribute take them, and the
        // query adds one for Mid: position 6 of LB is read as Mid(LB,7,1). The first arg call
        // fills %1 and %2 and the second fills %3.
        const QString bracketed = text(
            QStringLiteral("Select \a+(\b'['\a+\b\aMid\b(%1,%3,1)\a+\b']'\a+)\b From CWPRG10 Where KNO='%2'")
                .arg(column, code)
                .arg(position + 1));
        // Takes the brackets off again: "[1]" has three characters, so mid(1,1) leaves "1", and "[
        // ]" leaves a blank. A position past the end of the stored text gives an empty string,
        // which is why some checks below say "not 1" instead of naming a blank.
        return bracketed.mid(1, bracketed.size() - 2);
    }
};

// Each refusal of the save rules, with the message the operator reads.
TEST_P(ChartRulesTest, RefusedSavesGiveTheirMessages)
{
    // The rows are chosen so that each refusal has its cause in the data: 1401 has 1 at attribute
    // 0, 1405 and its sub-account have 1 at attribute 6 with a unit, and the voucher line puts
    // 1002 into the books.
    put(QoAccountLedger, "1002", "", "0000000");
    put(QoAccountLedger, "1401", "", "1000000"); // 存货成本 (data interface 1)
    put(QoAccountLedger, "1405", "", "0000001", "", "吨");
    put(QoAccountLedger, "140501", "1405", "0000001", "", "吨");
    insert(line("", "202401", "0001", "1002", 1, 100));

    struct Case {
        const char* name;
        // The save is kept as a function and not run while the table is built, so that the loop
        // can take its snapshot before the attempt and compare after it.
        std::function<bool()> save;
        QString message;
    };
    const std::vector<Case> cases{
        {"group 15",
         [&] {
             CQoPrj g(QStringLiteral("15"), QString(), QStringLiteral("项目"), 1, 9, QString(), QString());
             return g.InsertInTrans(&db, QoAccountGroups) != 0;
         },
         QStringLiteral("辅助科目组的代码只能是00～14！")},
        {"report code 12A",
         [&] {
             CQoPrj a(QStringLiteral("1003"), QString(), QStringLiteral("存放"), 1, 0, QString(), QString());
             a.GetStr(CQoPrj::ColReportCode) = QStringLiteral("12A");
             return a.InsertInTrans(&db, QoAccountLedger) != 0;
         },
         QStringLiteral("报出科目代码只能是数字！")},
        {"inventory cost with quantities",
         [&] {
             CQoPrj old = load(QoAccountLedger, "1401");
             CQoPrj a = old;
             // Attribute 0 of 1401 is already 1, so switching on attribute 6 creates the forbidden
             // pair. The unit is filled in as well, which leaves the pair itself as the reason for
             // the refusal.
             a.SetAttribute(6, 1);
             a.GetStr(CQoPrj::ColQuantityUnit) = QStringLiteral("吨");
             return a.ModifyInTrans(&db, QoAccountLedger, old) != 0;
         },
         QStringLiteral("存货成本科目不能带数量核算！")},
        {"first-level budget project",
         [&] {
             CQoPrj p(QStringLiteral("41"), QString(), QStringLiteral("项目"), 1, 8, QString(), QString());
             // Calls the code and name check directly instead of a full save. The empty parent is
             // what makes 41 a first-level project.
             return p.ValidateCodeName(&db, QoAccountProject, true, nullptr) != 0;
         },
         QStringLiteral("不能增加一级项目")},
        {"groups under a quantity ancestor",
         [&] {
             CQoPrj old = load(QoAccountLedger, "140501");
             CQoPrj a = old;
             // The message is about an ancestor: 1405 above this account carries quantities, and
             // that rules out groups on 140501.
             a.SetAuxiliaryMode(0, 1);
             return a.ModifyInTrans(&db, QoAccountLedger, old) != 0;
         },
         QStringLiteral("父目中有带数量或外币核算的科目，不能设置辅助核算！")},
        {"changed modes of an account in the books",
         [&] {
             CQoPrj old = load(QoAccountLedger, "1002");
             CQoPrj a = old;
             // The same change would not meet this rule on an account without book lines; the line
             // inserted at the top of the test is what makes 1002 count as used.
             a.SetAuxiliaryMode(0, 1);
             return a.ModifyInTrans(&db, QoAccountLedger, old) != 0;
         },
         QStringLiteral("辅助核算模式被改动，但科目已在下列表中被使用：\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Joins three texts into one snapshot: the number of accounts, the number of groups and
        // the modes of 1002. An inserted account, an inserted group or a changed mode makes the
        // text after the attempt differ from this one.
        const QString before = text("Select Count(*) From CWPRG10") + text("Select Count(*) From CWPRG_FZ_GRP") +
                               text("Select CK From CWPRG10 Where KNO='1002'");
        EXPECT_FALSE(c.save());
        // Compares only the beginning, because the books refusal goes on after its line break with
        // the places where the account is used.
        EXPECT_TRUE(db.GetLastError().startsWith(c.message)) << db.GetLastError().toStdString();
        EXPECT_EQ(text("Select Count(*) From CWPRG10") + text("Select Count(*) From CWPRG_FZ_GRP") +
                      text("Select CK From CWPRG10 Where KNO='1002'"),
                  before);
    }
    // The books refusal names the ledger table and its account column.
    CQoPrj old = load(QoAccountLedger, "1002");
    CQoPrj a = old;
    a.SetAuxiliaryMode(0, 1);
    EXPECT_FALSE(a.ModifyInTrans(&db, QoAccountLedger, old));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("1002(科目1002)已在"))) << db.GetLastError().toStdString();
    EXPECT_TRUE(db.GetLastError().contains(u'(')) << db.GetLastError().toStdString();
}

// What the save completes: a sub-account takes the parent's quantity accounting and unit, a
// fixed group its own class and no quantities, a first-level account keeps its data interface
// only when modified.
TEST_P(ChartRulesTest, SaveCompletesTheRecord)
{
    put(QoAccountLedger, "1405", "", "0000001", "", "吨");
    // Direction 0 and no quantity attribute are given on purpose, so the values read back must
    // come from the save: attribute 6 and the unit from 1405, and a stored direction of 1, the one
    // 1405 was put with.
    CQoPrj sub(QStringLiteral("140501"), QStringLiteral("1405"), QStringLiteral("原料"), 0, 0, QString(), QString());
    ASSERT_TRUE(sub.InsertInTrans(&db, QoAccountLedger)) << db.GetLastError().toStdString();
    EXPECT_EQ(at("LB", "140501", 6), QStringLiteral("1"));
    EXPECT_EQ(text("Select NU From CWPRG10 Where KNO='140501'"), QStringLiteral("吨"));
    EXPECT_EQ(text("Select F From CWPRG10 Where KNO='140501'"), QStringLiteral("1"));

    // Every changed value here is one the save must replace: class 5 becomes 2, attribute 6 goes
    // back to 0, and the report code "c" becomes the group's own code 02. The letter is
    // overwritten rather than refused, unlike the 12A of an ordinary account.
    CQoPrj group(QStringLiteral("02"), QString(), QStringLiteral("应付单位"), 1, 5, QString(), QString());
    group.SetAttribute(6, 1);
    group.GetStr(CQoPrj::ColReportCode) = QStringLiteral("c");
    CQoPrj oldGroup = load(QoAccountGroups, "02");
    EXPECT_TRUE(group.ModifyInTrans(&db, QoAccountGroups, oldGroup)) << db.GetLastError().toStdString();
    const CQoPrj saved = load(QoAccountGroups, "02");
    EXPECT_EQ(saved.GetAttribute(6), 0);
    EXPECT_EQ(saved.GetAttribute(1), 2);
    EXPECT_EQ(saved.GetStr(CQoPrj::ColReportCode), QStringLiteral("02"));

    CQoPrj fresh(QStringLiteral("1601"), QString(), QStringLiteral("固定资产"), 1, 0, QString(), QString());
    // The same value is tried twice. On insert attribute 0 is dropped to 0; on the later
    // modification of the stored account the 2 is kept. That order also gives the parent a value
    // to hand down to its first sub-account.
    fresh.SetAttribute(0, 2);
    ASSERT_TRUE(fresh.InsertInTrans(&db, QoAccountLedger)) << db.GetLastError().toStdString();
    EXPECT_EQ(load(QoAccountLedger, "1601").GetAttribute(0), 0);
    CQoPrj old = load(QoAccountLedger, "1601");
    CQoPrj changed = old;
    changed.SetAttribute(0, 2);
    ASSERT_TRUE(changed.ModifyInTrans(&db, QoAccountLedger, old)) << db.GetLastError().toStdString();
    EXPECT_EQ(load(QoAccountLedger, "1601").GetAttribute(0), 2);
    // Its first sub-account takes the data interface; the parent loses it.
    CQoPrj first(QStringLiteral("160101"), QStringLiteral("1601"), QStringLiteral("房屋"), 1, 0, QString(), QString());
    ASSERT_TRUE(first.InsertInTrans(&db, QoAccountLedger)) << db.GetLastError().toStdString();
    EXPECT_EQ(load(QoAccountLedger, "1601").GetAttribute(0), 0);
    EXPECT_EQ(load(QoAccountLedger, "160101").GetAttribute(0), 2);
}

// The sub-accounts are stored with short attribute and mode texts, as an older program wrote
// them: a changed position still lands where it belongs.
TEST_P(ChartRulesTest, ChangesReachTheSubAccounts)
{
    // LB holds one character here although position 6 and position 10 are changed later, so the
    // save has to lengthen the text before it can write at the right place.
    put(QoAccountLedger, "1001", "", "0");
    put(QoAccountLedger, "100101", "1001", "0");
    put(QoAccountLedger, "1122", "", "0");
    put(QoAccountLedger, "112201", "1122", "0", " ");
    put(QoAccountLedger, "5001", "", "0");
    put(QoAccountLedger, "500101", "5001", "0");
    // Group 05 is inserted directly, so that position 5 of CK has a group behind it when the mode
    // of 1122 is set further down.
    CQoPrj group5(QStringLiteral("05"), QString(), QStringLiteral("项目"), 1, 9, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(group5, &db, QoAccountGroups), 1);

    // Loads the stored row twice over, as the old state and as the copy to change, and saves
    // through ModifyInTrans. The save needs both, since it works out from the difference what has
    // to reach the sub-accounts.
    const auto modify = [&](const QString& code, const std::function<void(CQoPrj&)>& change) {
        CQoPrj old = load(QoAccountLedger, code);
        CQoPrj a = old;
        change(a);
        EXPECT_TRUE(a.ModifyInTrans(&db, QoAccountLedger, old)) << db.GetLastError().toStdString();
    };
    // Switching attribute 6 on goes down to 100101, whose text "0" has to grow to seven
    // characters. The gap is filled with zeros, which the check of position 1 confirms.
    modify("1001", [](CQoPrj& a) { a.SetAttribute(6, 1); });
    EXPECT_EQ(at("LB", "100101", 6), QStringLiteral("1"));
    EXPECT_EQ(at("LB", "100101", 1), QStringLiteral("0"));
    // Switching it off does not go down: 1001 returns to 0 while 100101 keeps the 1 it received
    // before. A parent without quantities may therefore have sub-accounts with them.
    modify("1001", [](CQoPrj& a) { a.SetAttribute(6, 0); });
    EXPECT_EQ(at("LB", "1001", 6), QStringLiteral("0"));
    EXPECT_EQ(at("LB", "100101", 6), QStringLiteral("1"));

    // Attribute 10 belongs to the account alone. The sub-account is only checked for "not 6",
    // because its short text may have no character at that position.
    modify("5001", [](CQoPrj& a) { a.SetAttribute(10, 6); });
    EXPECT_EQ(at("LB", "5001", 10), QStringLiteral("6"));
    EXPECT_NE(at("LB", "500101", 10), QStringLiteral("6"));

    // The value 2 passed to SetAuxiliaryMode is stored as the character 1 in CK, for the account
    // and for its sub-account alike.
    modify("1122", [](CQoPrj& a) { a.SetAuxiliaryMode(5, 2); });
    EXPECT_EQ(at("CK", "1122", 5), QStringLiteral("1"));
    EXPECT_EQ(at("CK", "112201", 5), QStringLiteral("1"));
    // The sub-account started with a single blank in CK. Simply appending the mark would put it at
    // position 1, so the positions before 5 are checked to be unmarked.
    for (int g = 0; g < 5; ++g)
        EXPECT_NE(at("CK", "112201", g), QStringLiteral("1")) << g;
}

TEST_P(ChartRulesTest, MovingAGroupMovesItsModeColumn)
{
    // Three shapes of mode text: a mark at position 6 only, marks at 0, 6 and 9, and a text that
    // ends before position 6. The first has seven characters and must grow to nine to hold
    // position 8.
    put(QoAccountLedger, "1122", "", "0", "      1");
    put(QoAccountLedger, "1123", "", "0", "1     1  1");
    put(QoAccountLedger, "1124", "", "0", "1");
    CQoPrj table;
    // Position 6 must end up blank and position 8 marked, with the other positions left alone:
    // 1123 keeps its marks at 0 and 9, so this is a move within the text and not a shift of what
    // follows. 1124 had nothing at 6 and gains nothing at 8.
    ASSERT_EQ(table.MoveAuxiliaryModePosition(&db, QoAccountLedger, 6, 8), 1) << db.GetLastError().toStdString();
    for (const char* code : {"1122", "1123"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(at("CK", code, 6), QStringLiteral(" "));
        EXPECT_EQ(at("CK", code, 8), QStringLiteral("1"));
    }
    EXPECT_EQ(at("CK", "1123", 0), QStringLiteral("1"));
    EXPECT_EQ(at("CK", "1123", 9), QStringLiteral("1"));
    EXPECT_EQ(at("CK", "1124", 0), QStringLiteral("1"));
    EXPECT_NE(at("CK", "1124", 8), QStringLiteral("1"));
}

TEST_P(ChartRulesTest, ChartKindsAndCommonModes)
{
    // The result adds up what the chart holds. An empty chart gives 0, an account of class 0 gives
    // 1, and adding one of class 8 gives 3. The class is the second character of LB, so "08" is
    // class 8 with attribute 0 at 0.
    EXPECT_EQ(DetectChartAccountKinds(&db), 0);
    put(QoAccountLedger, "1001", "", "00");
    EXPECT_EQ(DetectChartAccountKinds(&db), 1);
    // With the result at 1 the books are refused and a message is set; once the budget account
    // raises it to 3 they pass.
    EXPECT_FALSE(RequireAdminUnitBooks(&db));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("当前账套不是行政事业账账套，不能使用此功能"));
    put(QoAccountLedger, "7201", "", "08");
    EXPECT_EQ(DetectChartAccountKinds(&db), 3);
    EXPECT_TRUE(RequireAdminUnitBooks(&db));

    // Between 1122 and 2202 there are three accounts without sub-accounts, 112201, 112202 and
    // 2202, which agrees with the expected 3. Position 0 is 1 in all of them and stays 1. Position
    // 1 is 1, absent and 2, so they do not share it and the result has 0 there.
    put(QoAccountLedger, "1122", "", "0", "11");
    put(QoAccountLedger, "112201", "1122", "0", "11");
    put(QoAccountLedger, "112202", "1122", "0", "1");
    put(QoAccountLedger, "2202", "", "0", "12");
    QString modes;
    EXPECT_EQ(GetCommonAuxiliaryModes(&db, modes, QString(), QoAccountLedger, "1122", "2202"), 3)
        << db.GetLastError().toStdString();
    EXPECT_EQ(modes.left(2), QStringLiteral("10"));

    CQoPrj nearest;
    // The search starts at the given account and climbs to its ancestors until the column has a
    // value. No unit is stored yet, so it gives 0; after the update it gives 1 and the record
    // holds 1122, the parent.
    EXPECT_EQ(nearest.SelectNearestWithValue(&db, QoAccountLedger, "NU", QString(), "112201"), 0);
    ASSERT_TRUE(db.Execute("Update CWPRG10 Set NU='个' Where KNO='1122'"));
    EXPECT_EQ(nearest.SelectNearestWithValue(&db, QoAccountLedger, "NU", QString(), "112201"), 1);
    EXPECT_EQ(nearest.GetCode(), QStringLiteral("1122"));
    // A column argument that is not a plain column name gives -1, distinct from the 0 for "nothing
    // found".
    EXPECT_EQ(nearest.SelectNearestWithValue(&db, QoAccountLedger, "NU;drop", QString(), "112201"), -1);
}

TEST_P(ChartRulesTest, GroupingTexts)
{
    struct Case {
        QString text;
        QList<int> groupings;
        QList<int> levels;
        int count;
    };
    // Letters count from A as 0, so P is 15, and a level may follow directly or in brackets. 部门
    // gives the same grouping as A. The P after 部门(2) comes out with level 2 although it names
    // none. The full-width comma separates like the ordinary one. An unknown text gives the same
    // 15 and -1 as 科目余额, and only the count of 0 tells them apart.
    const std::vector<Case> cases{
        {QStringLiteral("A,部门(2),P"), {0, 0, 15}, {0, 2, 2}, 3},
        {QStringLiteral("b3"), {1}, {3}, 1},
        {QStringLiteral("02"), {2}, {-1}, 1},
        {QStringLiteral("科目余额"), {15}, {-1}, 1},
        {QStringLiteral("A，B"), {0, 1}, {0, 0}, 2},
        {QStringLiteral("无此项"), {15}, {-1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QList<int> groupings;
        QList<int> levels;
        EXPECT_EQ(ParseGroupingList(&db, c.text, groupings, levels), c.count);
        // The lists come back with a fixed length of 17 whatever the text holds, so only the
        // leading entries are compared. The size is asserted first because those comparisons rely
        // on it.
        ASSERT_EQ(groupings.size(), 17);
        EXPECT_EQ(groupings.mid(0, c.groupings.size()), c.groupings);
        EXPECT_EQ(levels.mid(0, c.levels.size()), c.levels);
    }
}

// The government chart goes into a new data file through the account sheet: its classes and
// directions arrive, the chart reads as one with budget accounts, and the classification of
// an imported chart agrees with it (资金结存 stays a debit account).
TEST_P(ChartRulesTest, GovernmentChartThroughTheAccountSheet)
{
    QFile file(QStringLiteral(QOLT_LEDGER_TEST_DATA "/gov-chart-of-accounts.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Translates the class names of the data file into the digit stored as the second character of
    // LB. A name not in this table would give an empty text and show up as a mismatch in the
    // check.
    const QHash<QString, QString> classOf{{"资产", "0"},   {"负债", "1"},     {"净资产", "3"},   {"收入", "5"},
                                          {"费用", "6"},   {"预算收入", "7"}, {"预算支出", "8"}, {"预算结余", "9"}};
    CQoImportSheet sheet;
    // The first row of a sheet holds the captions, by which the columns are matched; the accounts
    // follow from the second row on.
    sheet.rows << CQords(QList<CQov>{QStringLiteral("代码"), QStringLiteral("科目名称"), QStringLiteral("类别"), QStringLiteral("方向")});
    QHash<QString, QPair<QString, QString>> expected;
    QTextStream in(&file);
    in.readLine();
    while (!in.atEnd()) {
        // A plain split without any handling of quotes, so a field of the data file must not
        // contain a comma. Lines with fewer than five fields are passed over.
        const QStringList f = in.readLine().split(u',');
        if (f.size() < 5)
            continue;
        sheet.rows << CQords(QList<CQov>{f.at(0), f.at(1), classOf.value(f.at(3)), f.at(4)});
        expected.insert(f.at(0), {classOf.value(f.at(3)), f.at(4) == QStringLiteral("借") ? "1" : "-1"});
    }
    // The expected values are keyed by code, so a code that appears twice in the data file would
    // lower this number just as a lost line would.
    ASSERT_EQ(expected.size(), 103);
    CCwPrj account;
    // The columns have to be in the sheet before matching, since matching ties them to the
    // captions of its first row. The import afterwards relies on that result.
    account.GetExportColumns(&db, QoAccountLedger, sheet.columns, 0);
    QStringList missing;
    ASSERT_TRUE(account.MatchImportColumns(QoAccountLedger, sheet, &missing)) << missing.join(u',').toStdString();
    {
        // The import runs in the caller's transaction. The block ends it before the checks, so
        // they look at committed rows.
        CQoTransaction trans(&db);
        ASSERT_TRUE(account.ImportFromExcel(&db, QoAccountLedger, QString(), QString(), 1, QString(), 0, sheet))
            << db.GetLastError().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    // Used twice, after the import and again after the classification, so the second run shows
    // that classifying changed no class and no direction. Comparing the row count with 103 and
    // looking up each code shows that no foreign account is in the chart.
    const auto check = [&] {
        QStringList cols[3];
        ASSERT_EQ(db.QueryColumns("Select KNO,LB,F From CWPRG10", cols, 3), 103);
        for (int i = 0; i < 103; ++i) {
            SCOPED_TRACE(cols[0].at(i).toStdString());
            ASSERT_TRUE(expected.contains(cols[0].at(i)));
            EXPECT_EQ(cols[1].at(i).mid(1, 1), expected.value(cols[0].at(i)).first);
            EXPECT_EQ(cols[2].at(i).trimmed(), expected.value(cols[0].at(i)).second);
        }
    };
    check();
    EXPECT_EQ(DetectChartAccountKinds(&db), 3);
    ASSERT_EQ(FindStandardAccounts(&db, true), 1) << db.GetLastError().toStdString();
    check();
    // These two directions are written out here and do not depend on what the data file says:
    // neighbouring budget accounts with opposite directions, which a rule based on the class alone
    // would get wrong.
    EXPECT_EQ(text("Select F From CWPRG10 Where KNO='8001'"), QStringLiteral("1"));
    EXPECT_EQ(text("Select F From CWPRG10 Where KNO='8101'"), QStringLiteral("-1"));
}

// A sheet row's cells as the account sheet reads them.
TEST_P(ChartRulesTest, AccountSheetCells)
{
    CCwPrj prototype;
    CQoDbColArray columns;
    prototype.GetExportColumns(&db, QoAccountLedger, columns, 0);
    // The exported columns have no amount, so one is added by hand; its tag marks it as the amount
    // for the import.
    CQoDbCol amount(QString(), QStringLiteral("金额"), QoTypeVarWChar);
    amount.tag = QoSheetAmount;
    columns << amount;
    struct Case {
        QString code;
        QString direction;
        QString amount;
        int f;
        QString error;
    };
    // A direction may be a word or a number. For a number the sign counts, so -0.5 gives -1, and 0
    // gives 1. Thousands separators in the amount are accepted, while 12a and the word 上 fail the
    // row with the cell's text in the message. The field f has no meaning where an error is given.
    const std::vector<Case> cases{
        {"1001", "贷", "", -1, {}},
        {"1002", "-0.5", "", -1, {}},
        {"1011", "0", "1,234.50", 1, {}},
        {"1021", "借", "12a", 0, QStringLiteral("金额“12a”无效！")},
        {"1031", "上", "", 0, QStringLiteral("方向“上”无效！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Each case gets its own sheet, because matching and the loop below change its columns.
        CQoImportSheet sheet;
        sheet.columns = columns;
        sheet.rows << CQords(QList<CQov>{QStringLiteral("代码"), QStringLiteral("科目名称"), QStringLiteral("方向"),
                                         QStringLiteral("金额")})
                   << CQords(QList<CQov>{c.code, QStringLiteral("科目") + c.code, c.direction, c.amount});
        ASSERT_TRUE(prototype.MatchImportColumns(QoAccountLedger, sheet));
        // 3 is the zero-based position of the amount cell in the rows above, after code, name and
        // direction. It is set after matching so that the matching cannot replace it.
        for (CQoDbCol& column : sheet.columns) {
            if (column.tag == QoSheetAmount)
                column.width = 3;
        }
        CCwPrj account;
        CQoTransaction trans(&db);
        const int result = account.ImportFromExcel(&db, QoAccountLedger, QString(), QString(), 1, QString(), 0, sheet);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(db.GetLastError().contains(c.error)) << db.GetLastError().toStdString();
            // Leaves the scope without a commit, so a refused row must not remain in the chart;
            // the count after the loop confirms this for 1021 and 1031.
            continue;
        }
        ASSERT_EQ(result, 1) << db.GetLastError().toStdString();
        ASSERT_TRUE(trans.Commit());
        EXPECT_EQ(text(QStringLiteral("Select F From CWPRG10 Where KNO='%1'").arg(c.code)).toInt(), c.f);
    }
    // The amount "1,234.50" of account 1011 arrives in the ledger table as 1234.5, with the
    // separator removed.
    EXPECT_DOUBLE_EQ(text("Select Sum(MY) From CWBOOK1 Where KNO='1011'").toDouble(), 1234.5);
    EXPECT_EQ(text("Select Count(*) From CWPRG10 Where KNO In ('1021','1031')"), QStringLiteral("0"));
}

// The opening balance of a payable unit read from the sheet goes to the module that keeps
// those balances; its refusal fails the row.
TEST_P(ChartRulesTest, UnitBalancesFromTheSheetGoToTheirModule)
{
    struct Recording : CQoLedgerServices {
        // Writes down each call as one text and gives back the answer chosen by the test, so the
        // same object plays an accepting and a refusing module.
        int NotifyOpeningBalanceChange(int type, int f, const QString& unit, const QString& code, const QString& oldCode,
                                       double amount) override
        {
            calls << QStringLiteral("%1/%2/%3/%4/%5/%6").arg(type).arg(f).arg(unit, code, oldCode).arg(amount);
            return answer;
        }
        QStringList calls;
        int answer = 1;
    } recording;
    // The services are set to a local object, so they must be reset before the test returns. The
    // checks in between are EXPECT and not ASSERT, which lets the test reach the reset after a
    // failed check.
    SetLedgerServices(&recording);
    const int nTab = QoAccountSubjects + 2;
    CCwPrj prototype;
    CQoDbColArray columns;
    prototype.GetExportColumns(&db, nTab, columns, 0);
    CQoDbCol amount(QString(), QStringLiteral("金额"), QoTypeVarWChar);
    amount.tag = QoSheetAmount;
    columns << amount;
    const auto import = [&](const QString& code, const QString& money) {
        CQoImportSheet sheet;
        sheet.columns = columns;
        QList<CQov> captions;
        QList<CQov> cells;
        // Builds captions and cells in one pass over the same columns, so both rows keep the same
        // length and order whatever columns the table exports. Columns other than amount, code and
        // name stay empty.
        for (const CQoDbCol& column : std::as_const(columns)) {
            captions << column.caption;
            cells << (column.tag == QoSheetAmount      ? money
                      : column.tag == CQoPrj::ColCode ? code
                      : column.tag == CQoPrj::ColName ? QStringLiteral("单位") + code
                                                      : QString());
        }
        sheet.rows << CQords(captions) << CQords(cells);
        EXPECT_TRUE(prototype.MatchImportColumns(nTab, sheet));
        CCwPrj row;
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        const int result = row.ImportFromExcel(&db, nTab, QString(), QString(), 1, QString(), 0, sheet);
        // Commits only an accepted row. For a refused one the transaction ends uncommitted, and
        // the count for 003 relies on that.
        if (result)
            trans.Commit();
        return result;
    };
    EXPECT_EQ(import(QStringLiteral("001"), QStringLiteral("1,000")), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(import(QStringLiteral("002"), QString()), 1) << db.GetLastError().toStdString();
    // The comparison covers the whole list, so it also proves that unit 002 with its empty amount
    // caused no call. Read in order, the text is type, direction 1, empty unit, code 001, empty
    // old code and the amount 1000.
    EXPECT_EQ(recording.calls, QStringList{QStringLiteral("1002/1//001//1000")});
    recording.answer = 0;
    EXPECT_EQ(import(QStringLiteral("003"), QStringLiteral("5")), 0);
    EXPECT_EQ(text("Select Count(*) From CWPRG_FZ2 Where KNO='003'"), QStringLiteral("0"));
    SetLedgerServices(nullptr);
}

// Sub-accounts become the subjects of a group and back; the books follow, and a failure at
// any statement leaves the chart and the books as they were. 1001 of the voucher chart with the sub-accounts 100101 and 100102, one voucher line each.
class SubAccountsToAuxiliaryTest : public VoucherTest {
protected:
    // Gives 1001 two sub-accounts with one book line each, on opposite sides and with different
    // voucher numbers, so every line can be followed through the conversion.
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        account(QStringLiteral("100101"), QStringLiteral("1001"), 1, 0);
        account(QStringLiteral("100102"), QStringLiteral("1001"), 1, 0);
        insert(line("", "202401", "0001", "100101", 1, 100));
        insert(line("", "202401", "0002", "100102", -1, 40));
    }
    // The accounts under 1001, the subjects of group C and the book lines.
    QStringList state()
    {
        // Flattens three tables into one list, with "--" closing each section, so that a single
        // comparison covers chart, subjects and books. The queries are ordered to keep the list
        // stable. Values are trimmed, so a mode mark at position 2 of CK appears simply as "1".
        QStringList all;
        for (const char* sql : {"Select KNO,FNO,CK From CWPRG10 Where KNO Like '1001%' Order By KNO",
                                "Select KNO,FNO,NA From CWPRG_FZ2 Order By KNO", "Select KNO,K2,CER From CWBOOK1 Order By CER"}) {
            QStringList cols[3];
            db.QueryColumns(QString::fromLatin1(sql), cols, 3);
            for (int i = 0; i < cols[0].size(); ++i)
                all << cols[0].at(i).trimmed() + u'/' + cols[1].at(i).trimmed() + u'/' + cols[2].at(i).trimmed();
            all << QStringLiteral("--");
        }
        return all;
    }
    void failEachStatement(const std::function<int()>& work)
    {
        // The base class name is required: this one-argument function hides the two-argument one
        // it calls. The wrapper turns the int result into a bool and supplies state() as what must
        // be unchanged after a failure.
        VoucherTest::failEachStatement([&] { return work() != 0; }, [this] { return state(); });
    }
};

TEST_P(SubAccountsToAuxiliaryTest, SubAccountsBecomeSubjectsAndBack)
{
    CCwPrj account;
    {
        CQoTransaction trans(&db);
        ASSERT_EQ(account.SubAccountsToAuxiliary(&db, QoAccountLedger, QString(), "1001", 2), 1)
            << db.GetLastError().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    // The part of the code after 1001 becomes the subject's code, so 100101 turns into subject 01
    // with its name kept. Its book line moves to 1001 and carries 01 in K2.
    EXPECT_EQ(state(), (QStringList{"1001//1", "--", "01//科目100101", "02//科目100102", "--", "1001/01/0001",
                                    "1001/02/0002", "--"}));
    {
        CQoTransaction trans(&db);
        ASSERT_EQ(account.RevokeAuxiliaryGroup(&db, QoAccountLedger, QString(), "1001", 2), 1)
            << db.GetLastError().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    const QStringList revoked = state();
    // The mode of 1001 is now a 0 and not a blank, and the accounts are back under their old
    // codes. Entries 4 to 6, two subjects and their "--", are stepped over; the books starting at
    // 7 show that the subjects stay in their table after the revocation.
    EXPECT_EQ(revoked.mid(0, 4), (QStringList{"1001//0", "100101/1001/0", "100102/1001/0", "--"}));
    EXPECT_EQ(revoked.mid(7), (QStringList{"100101//0001", "100102//0002", "--"}));
}

TEST_P(SubAccountsToAuxiliaryTest, AFailingStatementLeavesChartAndBooks)
{
    failEachStatement([&] { return CCwPrj().SubAccountsToAuxiliary(&db, QoAccountLedger, QString(), "1001", 2); });
    {
        // The failing runs must leave the chart unconverted, so a complete conversion is committed
        // here to give the revocation below something to undo.
        CQoTransaction trans(&db);
        ASSERT_EQ(CCwPrj().SubAccountsToAuxiliary(&db, QoAccountLedger, QString(), "1001", 2), 1);
        ASSERT_TRUE(trans.Commit());
    }
    failEachStatement([&] { return CCwPrj().RevokeAuxiliaryGroup(&db, QoAccountLedger, QString(), "1001", 2); });
}

// A subject whose sub-account code would not fit the code column fails the revocation.
TEST_P(SubAccountsToAuxiliaryTest, RevocationFailsWhenASubAccountCannotBeStored)
{
    {
        CQoTransaction trans(&db);
        ASSERT_EQ(CCwPrj().SubAccountsToAuxiliary(&db, QoAccountLedger, QString(), "1001", 2), 1);
        ASSERT_TRUE(trans.Commit());
    }
    // With 1001 in front, 28 characters make a sub-account code of 32. The subject is inserted
    // directly and before the snapshot, so it belongs to the state that must survive the failed
    // revocation.
    CQoPrj longer(QString(28, u'9'), QString(), QStringLiteral("长代码"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(longer, &db, QoAccountSubjects + 2), 1) << db.GetLastError().toStdString();
    const QStringList before = state();
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        EXPECT_EQ(CCwPrj().RevokeAuxiliaryGroup(&db, QoAccountLedger, QString(), "1001", 2), 0);
    }
    EXPECT_EQ(state(), before);
}

// The texts of the account lists.
TEST_P(ChartRulesTest, ListCellTexts)
{
    // Fills a blank record and asks for the text of one column. The calls sit in the table of
    // cases, so the texts are already made when the loop compares them.
    const auto cell = [](int nTab, int column, const std::function<void(CQoPrj&)>& fill) {
        CQoPrj a;
        fill(a);
        QString out;
        a.GetCellText(out, nTab, column, true);
        return out;
    };
    // A balance row of an account kept in tons: the quantity in ADR, the amount in NT.
    const auto balance = [](const char* quantity, const char* amount) {
        // Captures by copy, because the returned function is called after balance has ended and
        // its parameters are gone.
        return [=](CQoPrj& a) {
            a.SetAttribute(6, 1);
            a.GetStr(CQoPrj::ColQuantityUnit) = QStringLiteral("吨");
            a.GetStr(CQoPrj::ColAddress) = QString::fromUtf8(quantity);
            a.GetStr(CQoPrj::ColNote) = QString::fromUtf8(amount);
        };
    };
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    // The unit follows attribute 6: set without a unit it reads 未定, and a unit without the
    // attribute is not shown. The price is amount by quantity, 2,500.00 / 1,000 = 2.50, and stays
    // empty for quantity 0. Letters count from A as 0, so column set 2 gives 多栏式C and group 03
    // gives D.
    const std::vector<Case> cases{
        {"debit", cell(1, CQoPrj::ColDirection, [](CQoPrj& a) { a.SetInt(CQoPrj::ColDirection, 1); }), "借"},
        {"credit", cell(1, CQoPrj::ColDirection, [](CQoPrj& a) { a.SetInt(CQoPrj::ColDirection, -1); }), "贷"},
        {"level", cell(1, CQoPrj::ColDirection, [](CQoPrj& a) { a.SetInt(CQoPrj::ColDirection, 0); }), "平"},
        {"unit not set", cell(1, CQoPrj::ColQuantityUnit, [](CQoPrj& a) { a.SetAttribute(6, 1); }), "未定"},
        {"no quantities", cell(1, CQoPrj::ColQuantityUnit, [](CQoPrj& a) { a.GetStr(CQoPrj::ColQuantityUnit) = "吨"; }), ""},
        {"unit price", cell(1, 1003, balance("1,000", "2,500.00")), "2.50"},
        {"no price without quantity", cell(1, 1003, balance("0", "2,500.00")), ""},
        {"multi-column", cell(1, 2081,
                              [](CQoPrj& a) {
                                  a.SetAttribute(10, 6);
                                  a.GetStr(CQoPrj::ColColumns) = "2";
                              }),
         "多栏式C"},
        {"amounts", cell(1, 2081, [](CQoPrj&) {}), "金额式"},
        {"group letter", cell(100, 2084, [](CQoPrj& a) { a.SetCode("03"); }), "D"},
        {"special account", cell(1, 2080, [](CQoPrj& a) { a.SetAttribute(9, 8); }), "现金"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected.toUtf8())) << c.name;
}

// A row imported from another data file is held against the target's chart: the target
// account's groups, no current-account accounting for a new private account, and the target
// parent's class and attribute 3.
TEST_P(ChartRulesTest, ImportedRowsAreCheckedAgainstTheTarget)
{
    const CQosetClass& table = CQoPrj().SetClass();
    // The "B" gives the target account group 1, while the imported row has no group, so the two
    // disagree. Setting mode 1 on the row below removes the difference and the same call passes.
    CQoPrj target(QStringLiteral("1122"), QString(), QStringLiteral("应收账款"), 1, 0, QStringLiteral("B"), QString());
    CQoPrj row(QStringLiteral("1122"), QString(), QStringLiteral("应收账款"), 1, 0, QString(), QString());
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(table.CheckImportTarget(&db, QoAccountCashier, row, nullptr, target));
    }
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("与目标科目辅助核算模式不一致！"))) << db.GetLastError().toStdString();
    row.SetAuxiliaryMode(1, 2);
    EXPECT_TRUE(table.CheckImportTarget(&db, QoAccountCashier, row, nullptr, target));

    CQoPrj privateRow(QStringLiteral("112201"), QStringLiteral("1122"), QStringLiteral("往来"), 1, 0, QString(), QString());
    // The empty target record stands for an account that has no counterpart in the target's chart,
    // which makes the row private; attribute 8 is then not allowed.
    privateRow.SetAttribute(8, 1);
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(table.CheckImportTarget(&db, QoAccountLedger, privateRow, nullptr, CQoPrj()));
    }
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("导入后成为私有科目，不能带往来核算属性！")));

    // The parent's class 3 and its "keep earlier books" flag reach the row; its other
    // attributes stay the row's own.
    CQoPrj parent(QStringLiteral("3001"), QString(), QStringLiteral("净资产"), -1, 3, QString(), QString());
    parent.SetAttribute(3, 1);
    CQoPrj child(QStringLiteral("300101"), QStringLiteral("3001"), QStringLiteral("累计盈余"), -1, 0, QString(), QString());
    child.SetAttribute(6, 1);
    // The call not only checks but also writes: class and attribute 3 of the parent are copied
    // into the row passed in, so callers must store the row as it is after the call.
    ASSERT_TRUE(table.CheckImportTarget(&db, QoAccountLedger, child, &parent, CQoPrj()));
    EXPECT_EQ(child.GetAttribute(1), 3);
    EXPECT_EQ(child.GetAttribute(3), 1);
    EXPECT_EQ(child.GetAttribute(6), 1);
    // Other tables pass as they are.
    CQoPrj project(QStringLiteral("3101"), QStringLiteral("31"), QStringLiteral("项目"), 1, 0, QString(), QString());
    ASSERT_TRUE(table.CheckImportTarget(&db, QoAccountProject, project, &parent, CQoPrj()));
    EXPECT_EQ(project.GetAttribute(1), 0);
}

// An account's currency must be one of the currencies; the list shows its name.
TEST_P(ChartRulesTest, AccountCurrencyMustExist)
{
    put(QoAccountLedger, "1002", "", "0000000");
    // Runs the same change before and after the currency exists. The first attempt is refused and
    // stores nothing, so the second starts from the same account and only the new currency decides
    // the outcome.
    const auto save = [&] {
        CQoPrj old = load(QoAccountLedger, "1002");
        CQoPrj a = old;
        a.SetAttribute(7, 1);
        a.GetStr(CQoPrj::ColCurrency) = QStringLiteral("USD");
        return a.ModifyInTrans(&db, QoAccountLedger, old) != 0;
    };
    EXPECT_FALSE(save());
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("代码为“USD”的外币不存在！"))) << db.GetLastError().toStdString();
    CWbt usd;
    usd.SetCode(QStringLiteral("USD"));
    usd.SetName(QStringLiteral("美元"));
    usd.GetStr(CWbt::ColUnit) = QStringLiteral("元");
    ASSERT_TRUE(usd.InsertInTrans(&db, 0)) << db.GetLastError().toStdString();
    EXPECT_TRUE(save()) << db.GetLastError().toStdString();
    QString text;
    // This form of GetCellText takes the database, which it needs to turn the stored code USD into
    // the currency's name.
    load(QoAccountLedger, "1002").GetCellText(text, &db, QoAccountLedger, CQoPrj::ColCurrency, nullptr);
    EXPECT_EQ(text, QStringLiteral("美元"));
    // A currency without its unit of value is refused.
    CWbt eur;
    eur.SetCode(QStringLiteral("EUR"));
    eur.SetName(QStringLiteral("欧元"));
    EXPECT_FALSE(eur.InsertInTrans(&db, 0));
}

// The voucher save builds the budget-to-financial difference records only for the books of an
// administrative unit, which the chart tells by its budget accounts (8001 and 8101 here).
class AdminUnitBooksVoucherTest : public VoucherTest {};

TEST_P(AdminUnitBooksVoucherTest, DifferencesOnlyWhereTheChartHoldsBudgetAccounts)
{
    struct Counting : CQoVoucherServices {
        // Counts how often the save asks for difference records and supplies none. The save is
        // still expected to succeed, so an empty answer is no failure.
        int BuildDifferenceRecords(CQodbs*, const QList<CQords>&, QList<CQords>& records) override
        {
            ++asked;
            records.clear();
            return 0;
        }
        int asked = 0;
    } counting;
    SetVoucherServices(&counting);
    // Clears a message left by the preparations, so that the last check on the error text concerns
    // the saves of this test.
    db.SetErrorText(QString());
    EXPECT_GT(save(header("20230105", "J0001"), balancedLines()), 0) << error().toStdString();
    EXPECT_EQ(counting.asked, 1);
    // Removes the budget accounts between two otherwise alike saves. The counter staying at 1
    // shows that the chart is looked at again for the second save.
    EXPECT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG10 Where KNO In ('8001','8101')")));
    EXPECT_GT(save(header("20230106", "J0002"), balancedLines()), 0) << error().toStdString();
    EXPECT_EQ(counting.asked, 1);
    // Asking is no refusal: the save leaves no message of it behind.
    EXPECT_FALSE(error().contains(QStringLiteral("行政事业"))) << error().toStdString();
    // The counter is a local object, so the services must be reset before it goes out of scope.
    SetVoucherServices(nullptr);
}

// Tests written with TEST_P run only for a suite that has been instantiated, so a new fixture
// class needs its own line here as well.
QOLT_ENGINE_SUITE(ChartRulesTest);
QOLT_ENGINE_SUITE(SubAccountsToAuxiliaryTest);
QOLT_ENGINE_SUITE(AdminUnitBooksVoucherTest);
