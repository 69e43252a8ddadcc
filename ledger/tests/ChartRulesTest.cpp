#include "LedgerFixture.h"

#include "accounts/CQoPrj.h"

#include <gtest/gtest.h>

#include <functional>

// The chart of accounts of the product: saving an account checks it against its parent, the
// groups and the books, and a change reaches the sub-accounts.
class ChartRulesTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
    }

    // Stores a row as it is, without the save's rules (an older program may have written it).
    void put(int nTab, const QString& code, const QString& parent, const QString& lb, const QString& ck = QString(),
             const QString& nu = QString())
    {
        CQoPrj a(code, parent, QStringLiteral("科目") + code, 1, 0, QString(), QString());
        a.GetStr(CQoPrj::ColAttributes) = lb;
        a.GetStr(CQoPrj::ColAuxModes) = ck;
        a.GetStr(CQoPrj::ColQuantityUnit) = nu;
        ASSERT_EQ(CQordsSql::Insert(a, &db, nTab), 1) << db.GetLastError().toStdString();
    }
    CQoPrj load(int nTab, const QString& code)
    {
        CQoPrj r;
        EXPECT_EQ(r.FindByUnitCode(&db, nTab, QString(), code, 0), 1) << code.toStdString();
        return r;
    }
    QString text(const QString& sql) { return db.GetText(sql); }
    // The digit of LB (or character of CK) of an account, 1-based as Mid counts.
    QString at(const QString& column, const QString& code, int position)
    {
        return text(QStringLiteral("Select %1 From CWPRG10 Where KNO='%2'").arg(column, code)).mid(position, 1);
    }
};

// Each refusal of the save rules, with the message the operator reads.
TEST_P(ChartRulesTest, RefusedSavesGiveTheirMessages)
{
    put(QoAccountLedger, "1002", "", "0000000");
    put(QoAccountLedger, "1401", "", "01000000000001"); // 存货成本 (data interface 1)
    put(QoAccountLedger, "1405", "", "0000001", "", "吨");
    put(QoAccountLedger, "140501", "1405", "0000001", "", "吨");
    insert(line("", "202401", "0001", "1002", 1, 100));

    struct Case {
        const char* name;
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
             a.SetAttribute(6, 1);
             a.GetStr(CQoPrj::ColQuantityUnit) = QStringLiteral("吨");
             return a.ModifyInTrans(&db, QoAccountLedger, old) != 0;
         },
         QStringLiteral("存货成本科目不能带数量核算！")},
        {"first-level budget project",
         [&] {
             CQoPrj p(QStringLiteral("41"), QString(), QStringLiteral("项目"), 1, 8, QString(), QString());
             return p.ValidateCodeName(&db, QoAccountProject, true, nullptr) != 0;
         },
         QStringLiteral("不能增加一级项目")},
        {"groups under a quantity ancestor",
         [&] {
             CQoPrj old = load(QoAccountLedger, "140501");
             CQoPrj a = old;
             a.SetAuxiliaryMode(0, 1);
             return a.ModifyInTrans(&db, QoAccountLedger, old) != 0;
         },
         QStringLiteral("父目中有带数量或外币核算的科目，不能设置辅助核算！")},
        {"changed modes of an account in the books",
         [&] {
             CQoPrj old = load(QoAccountLedger, "1002");
             CQoPrj a = old;
             a.SetAuxiliaryMode(0, 1);
             return a.ModifyInTrans(&db, QoAccountLedger, old) != 0;
         },
         QStringLiteral("辅助核算模式被改动，但科目已在下列表中被使用：\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = text("Select Count(*) From CWPRG10") + text("Select Count(*) From CWPRG_FZ_GRP") +
                               text("Select CK From CWPRG10 Where KNO='1002'");
        EXPECT_FALSE(c.save());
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
    CQoPrj sub(QStringLiteral("140501"), QStringLiteral("1405"), QStringLiteral("原料"), 0, 0, QString(), QString());
    ASSERT_TRUE(sub.InsertInTrans(&db, QoAccountLedger)) << db.GetLastError().toStdString();
    EXPECT_EQ(at("LB", "140501", 6), QStringLiteral("1"));
    EXPECT_EQ(text("Select NU From CWPRG10 Where KNO='140501'"), QStringLiteral("吨"));
    EXPECT_EQ(text("Select F From CWPRG10 Where KNO='140501'"), QStringLiteral("1"));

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
    put(QoAccountLedger, "1001", "", "0");
    put(QoAccountLedger, "100101", "1001", "0");
    put(QoAccountLedger, "1122", "", "0");
    put(QoAccountLedger, "112201", "1122", "0", " ");
    put(QoAccountLedger, "5001", "", "0");
    put(QoAccountLedger, "500101", "5001", "0");
    CQoPrj group5(QStringLiteral("05"), QString(), QStringLiteral("项目"), 1, 9, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(group5, &db, QoAccountGroups), 1);

    const auto modify = [&](const QString& code, const std::function<void(CQoPrj&)>& change) {
        CQoPrj old = load(QoAccountLedger, code);
        CQoPrj a = old;
        change(a);
        EXPECT_TRUE(a.ModifyInTrans(&db, QoAccountLedger, old)) << db.GetLastError().toStdString();
    };
    modify("1001", [](CQoPrj& a) { a.SetAttribute(6, 1); });
    EXPECT_EQ(at("LB", "100101", 6), QStringLiteral("1"));
    EXPECT_EQ(at("LB", "100101", 1), QStringLiteral("0"));
    modify("1001", [](CQoPrj& a) { a.SetAttribute(6, 0); });
    EXPECT_EQ(at("LB", "1001", 6), QStringLiteral("0"));
    EXPECT_EQ(at("LB", "100101", 6), QStringLiteral("1"));

    modify("5001", [](CQoPrj& a) { a.SetAttribute(10, 6); });
    EXPECT_EQ(at("LB", "5001", 10), QStringLiteral("6"));
    EXPECT_NE(at("LB", "500101", 10), QStringLiteral("6"));

    modify("1122", [](CQoPrj& a) { a.SetAuxiliaryMode(5, 2); });
    EXPECT_EQ(at("CK", "1122", 5), QStringLiteral("1"));
    EXPECT_EQ(at("CK", "112201", 5), QStringLiteral("1"));
    EXPECT_EQ(text("Select CK From CWPRG10 Where KNO='112201'").left(5).trimmed(), QString());
}

TEST_P(ChartRulesTest, MovingAGroupMovesItsModeColumn)
{
    put(QoAccountLedger, "1122", "", "0", "      1");
    put(QoAccountLedger, "1123", "", "0", "1     1  1");
    put(QoAccountLedger, "1124", "", "0", "1");
    CQoPrj table;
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
    EXPECT_EQ(DetectChartAccountKinds(&db), 0);
    put(QoAccountLedger, "1001", "", "00");
    EXPECT_EQ(DetectChartAccountKinds(&db), 1);
    put(QoAccountLedger, "7201", "", "08");
    EXPECT_EQ(DetectChartAccountKinds(&db), 3);

    put(QoAccountLedger, "1122", "", "0", "11");
    put(QoAccountLedger, "112201", "1122", "0", "11");
    put(QoAccountLedger, "112202", "1122", "0", "1");
    put(QoAccountLedger, "2202", "", "0", "12");
    QString modes;
    EXPECT_EQ(GetCommonAuxiliaryModes(&db, modes, QString(), QoAccountLedger, "1122", "2202"), 3)
        << db.GetLastError().toStdString();
    EXPECT_EQ(modes.left(2), QStringLiteral("10"));

    CQoPrj nearest;
    EXPECT_EQ(nearest.SelectNearestWithValue(&db, QoAccountLedger, "NU", QString(), "112201"), 0);
    ASSERT_TRUE(db.Execute("Update CWPRG10 Set NU='个' Where KNO='1122'"));
    EXPECT_EQ(nearest.SelectNearestWithValue(&db, QoAccountLedger, "NU", QString(), "112201"), 1);
    EXPECT_EQ(nearest.GetCode(), QStringLiteral("1122"));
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
        ASSERT_EQ(groupings.size(), 17);
        EXPECT_EQ(groupings.mid(0, c.groupings.size()), c.groupings);
        EXPECT_EQ(levels.mid(0, c.levels.size()), c.levels);
    }
}

QOLT_ENGINE_SUITE(ChartRulesTest);
