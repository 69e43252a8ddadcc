#include "CashFlowCoreFixture.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/util/QoQuestion.h"
#include "shell/QoDataType.h"

namespace {

QStringList codesOf(const QList<CQords>& items)
{
    QStringList out;
    for (const CQords& item : items)
        out << item.GetCode();
    return out;
}

QStringList entryPairs(const QList<CQords>& rows)
{
    QStringList out;
    for (const CQords& row : rows)
        out << row.GetStr(CGovDifferPrg::ColDebit) + u'/' + row.GetStr(CGovDifferPrg::ColCredit);
    return out;
}

CCwBill record(const QString& item, int f, double amount)
{
    CCwBill r;
    r.GetStr(CCwBill::ColAccount) = item;
    r.GetLong(CCwBill::ColDirection) = f;
    r.GetDouble(CCwBill::ColAmount) = amount;
    return r;
}

} // namespace

// The list a new data file takes depends on the table type and, for cash-flow items, on the
// kind of unit; every item hangs under the code without its last character.
TEST(CashFlowDefaults, ListsByTableAndUnitType)
{
    struct Case {
        int tableType;
        int unitType;
        int count;
        const char16_t* firstName;
    };
    const Case cases[] = {
        {QoDifferenceItems, 0, 20, u"重要事项的差异"},
        {QoDifferenceItems, 1, 20, u"重要事项的差异"},
        {QoCashFlowItems, 1, 31, u"日常活动产生的现金流量"},
        {QoCashFlowItems, 0, 31, u"经营活动产生的现金流量"},
        {QoCashFlowItems, 7, 31, u"经营活动产生的现金流量"},
    };
    for (const Case& c : cases) {
        QList<CQords> items;
        EXPECT_EQ(CCashFlow::FillDefaultItems(c.tableType, c.unitType, items), c.count) << c.tableType << c.unitType;
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items.first().GetName(), QString::fromUtf16(c.firstName));
        for (const CQords& item : items)
            EXPECT_EQ(item.GetParent(), item.GetCode().chopped(1)) << item.GetCode().toStdString();
    }
    QList<CQords> differences;
    CCashFlow::FillDefaultItems(QoDifferenceItems, 0, differences);
    EXPECT_EQ(codesOf(differences).last(), QStringLiteral("2"));
    EXPECT_EQ(CCashFlow(differences.at(4)).GetStr(CCashFlow::ColAccounts), QStringLiteral("-4603"));
    EXPECT_EQ(CCashFlow(differences.at(10)).GetLong(CCashFlow::ColDirection), -1);
    QStringList types;
    EXPECT_EQ(CCashFlow::GetUnitTypes(types), 2);
    EXPECT_EQ(types, (QStringList{QStringLiteral("企业"), QStringLiteral("行政事业")}));
}

TEST(CashFlowDefaults, EntryRowsFromAccountLists)
{
    struct Case {
        const char* accounts;
        QStringList pairs;
    };
    const Case cases[] = {
        {"13;1811-10;1201", {"13/10", "13/1201", "1811/10", "1811/1201"}},
        {"-4603", {"/4603"}},
        {"1212;2305;1219-4", {"1212/4", "2305/4", "1219/4"}},
        {"5301", {"5301/"}},
        // A repeated account and one under another of its side are given once.
        {"10;10;1001-4", {"10/4"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QList<CQords> rows{CGovDifferPrg()};
        EXPECT_EQ(BuildDifferenceEntryRows(QStringLiteral("1122"), QString::fromUtf8(c.accounts), rows),
                  int(c.pairs.size()))
            << c.accounts;
        EXPECT_EQ(entryPairs(rows), c.pairs) << c.accounts;
        for (const CQords& row : std::as_const(rows))
            EXPECT_EQ(row.GetStr(CGovDifferPrg::ColItem), QStringLiteral("1122"));
    }
}

// A record counts for its item and every item above it, never for a longer code; the sum
// shows a flow the item's own way as positive.
TEST(CashFlowDefaults, ItemSumsFollowCodesAndDirection)
{
    const QList<CQords> records{record("1111", 1, 100), record("21", 1, 50), record("121", -1, 30),
                                record("121", 1, 10)};
    struct Case {
        const char* item;
        int direction;
        double amount;
    };
    const Case cases[] = {
        // 121 lies under 1 as well: 100 in, 30 out, 10 back.
        {"1", 1, 80},  {"11", 1, 100}, {"111", 1, 100}, {"1111", 1, 100}, {"2", 1, 50},
        {"21", 1, 50},  {"211", 1, 0},
        // An outflow item: its credit lines of cash show positive, a refund lowers them.
        {"121", -1, 20}, {"12", -1, 20},
    };
    for (const Case& c : cases) {
        CCashFlow item;
        item.SetCode(QString::fromLatin1(c.item));
        item.GetLong(CCashFlow::ColDirection) = c.direction;
        const CQords sum = SumCashFlowItemRecords(item, records);
        EXPECT_NEAR(sum.GetDouble(CCwBill::ColAmount), c.amount, 1e-9) << c.item;
        EXPECT_EQ(sum.GetLong(CCwBill::ColDirection), 1);
    }
}

TEST(CashFlowDefaults, TemplateDirectionMustAgree)
{
    CQodbs db;
    for (const int type : {int(QoCashFlowItems), int(QoDifferenceItems)}) {
        CCashFlow mine;
        mine.SetCode(QStringLiteral("11"));
        CCashFlow theirs(mine);
        EXPECT_EQ(mine.SetClass().CompareTemplateRecord(&db, &db, type, mine, theirs), 1);
        theirs.GetLong(CCashFlow::ColDirection) = -1;
        EXPECT_EQ(mine.SetClass().CompareTemplateRecord(&db, &db, type, mine, theirs), 0);
        EXPECT_TRUE(db.GetLastError().contains(type == QoCashFlowItems ? QStringLiteral("现金流向不一致")
                                                                        : QStringLiteral("差异方向不一致")))
            << db.GetLastError().toStdString();
    }
}

TEST_P(CashFlowCoreTest, TablesAreTheAccountingModules)
{
    QList<CQoTable> tables;
    ASSERT_NE(FindDataType(1), nullptr);
    FindDataType(1)->GetTables(tables);
    QStringList names;
    for (const CQoTable& t : std::as_const(tables))
        names << t.record.GetTableName(t.nTab);
    for (const char* name : {"CashFlow", "GovDiffer", "GovDifferPrg"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
        EXPECT_GE(count(QString::fromLatin1(name)), 0) << name;
    }
}

// A new first-level item is numbered by hand: no code is proposed beside 1 and 2, while a
// new item under 1 gets the next code of its level.
TEST_P(CashFlowCoreTest, CodesAreProposedOnlyBelowTheFirstLevel)
{
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
    const struct {
        const char* parent;
        bool proposed;
        const char* code;
    } cases[] = {{"", false, ""}, {"1", true, "13"}, {"11", true, "115"}};
    for (const auto& c : cases) {
        CCashFlow fresh;
        QString code;
        EXPECT_EQ(fresh.ProposeNextCode(&db, QoCashFlowItems, QString(), QString::fromLatin1(c.parent), code) != 0,
                  c.proposed)
            << c.parent;
        EXPECT_EQ(code, QString::fromLatin1(c.code)) << c.parent;
    }
}

// The defaults replace whatever list was there; the difference items bring their entry
// accounts, one row per pair, for the leaf items with account lists only.
TEST_P(CashFlowCoreTest, InstallingDefaultsReplacesTheLists)
{
    CCashFlow stale;
    stale.SetCode(QStringLiteral("9"));
    stale.SetName(QStringLiteral("旧项目"));
    for (const int type : {int(QoCashFlowItems), int(QoDifferenceItems)})
        ASSERT_EQ(CQordsSql::Insert(stale, &db, type), 1) << error().toStdString();
    QList<CQords> old;
    BuildDifferenceEntryRows(QStringLiteral("9"), QStringLiteral("1001-2001"), old);
    ASSERT_GT(CQordsSql::InsertRecords(CGovDifferPrg(), &db, 0, old), 0) << error().toStdString();

    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
    EXPECT_EQ(count("CashFlow"), 31);
    EXPECT_EQ(scalar("Select NA From CashFlow Where KNO='1'"), QStringLiteral("日常活动产生的现金流量"));
    EXPECT_EQ(count("GovDifferPrg"), 1) << "the cash-flow list leaves the entry accounts alone";

    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoDifferenceItems, 0, &db)) << error().toStdString();
    EXPECT_EQ(count("GovDiffer"), 20);
    EXPECT_EQ(count("GovDiffer", "Where KNO='9'"), 0);
    EXPECT_EQ(scalar("Select F From GovDiffer Where KNO='1224'"), QStringLiteral("-1"));
    EXPECT_EQ(rows("Select Distinct KNO From GovDifferPrg Order By KNO", 1),
              (QStringList{"1111", "1112", "1121", "1122", "1123", "1124", "1211", "1212", "1221", "1222", "1223",
                           "1224"}));
    EXPECT_EQ(count("GovDifferPrg"), 48);
    EXPECT_EQ(rows("Select PNO,QNO From GovDifferPrg Where KNO='1112'", 2), QStringList{"/4603"});

    CGovDifferPrg entries;
    QList<CQords> selected;
    EXPECT_EQ(entries.SelectByItem(&db, QStringLiteral("1122"), selected), 4);
    EXPECT_EQ(entryPairs(selected), (QStringList{"13/10", "13/1201", "1811/10", "1811/1201"}));
    selected.clear();
    // An item's rows come with those of its sub-items, in the table's order.
    EXPECT_EQ(entries.SelectByItem(&db, QStringLiteral("11"), selected), 3 + 1 + 4 + 4 + 12 + 4);
    EXPECT_EQ(selected.first().GetStr(CGovDifferPrg::ColItem), QStringLiteral("1111"));
    EXPECT_EQ(selected.last().GetStr(CGovDifferPrg::ColItem), QStringLiteral("1124"));
}

// A failure half-way leaves its reason, and the caller's transaction takes back what was done.
TEST_P(CashFlowCoreTest, InstallingDefaultsFailsWhole)
{
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoDifferenceItems, 0, &db)) << error().toStdString();
    failEachStatement([this] { return CCashFlow::InstallDefaultItems(QoDifferenceItems, 1, &db); },
                      [this] {
                          return rows("Select KNO,NA,F From GovDiffer Order By KNO", 3)
                              + rows("Select KNO,PNO,QNO From GovDifferPrg Order By KNO,PNO,QNO", 3);
                      });
}

// An item stored without its window: its row and its entry rows together, or, when an entry
// row cannot be written, neither; the default list likewise replaces the whole table or none.
TEST_P(CashFlowCoreTest, AnItemIsStoredWithItsEntryRowsOrNotAtAll)
{
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoDifferenceItems, 0, &db)) << error().toStdString();
    EXPECT_FALSE(db.IsInTransaction());
    const auto state = [this] {
        return rows("Select KNO,NA From GovDiffer Where KNO='11'", 2)
            + rows("Select KNO,PNO,QNO From GovDifferPrg Order By KNO,PNO,QNO", 3);
    };
    CCashFlow unchanged;
    ASSERT_EQ(CQordsSql::Select(unchanged, &db, QoDifferenceItems, QStringLiteral("Where KNO='11'")), 1);
    CGovDifferPrg entry;
    entry.GetStr(CGovDifferPrg::ColDebit) = QStringLiteral("1001");
    entry.GetStr(CGovDifferPrg::ColCredit) = QStringLiteral("2001");
    const QList<CQords> entries{entry};
    CQoShowErrors quiet(&db, false);
    CQoQuestion question;

    const QStringList before = state();
    CCashFlow renamed = unchanged;
    renamed.GetStr(CCashFlow::ColName) = QStringLiteral("改名的项目");
    CQodbs::SetStatementFault([](const QString& sql) {
        return sql.contains(QStringLiteral("GovDifferPrg"), Qt::CaseInsensitive)
            && sql.trimmed().startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive);
    });
    EXPECT_LE(SaveCashFlowItem(&db, QoDifferenceItems, renamed, &unchanged, &entries, question), 0);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_FALSE(question.IsPending());
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(state(), before);

    renamed = unchanged;
    renamed.GetStr(CCashFlow::ColName) = QStringLiteral("改名的项目");
    ASSERT_GT(SaveCashFlowItem(&db, QoDifferenceItems, renamed, &unchanged, &entries, question), 0)
        << error().toStdString();
    EXPECT_EQ(rows("Select KNO,NA From GovDiffer Where KNO='11'", 2), QStringList{"11/改名的项目"});
    EXPECT_EQ(rows("Select KNO,PNO,QNO From GovDifferPrg Where KNO Like '11%'", 3), QStringList{"11/1001/2001"});

    const QStringList stored = state();
    int inserts = 0;
    CQodbs::SetStatementFault([&inserts](const QString& sql) {
        return sql.trimmed().startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive) && ++inserts == 2;
    });
    EXPECT_FALSE(CCashFlow::InstallDefaultItems(QoDifferenceItems, 0, &db));
    CQodbs::SetStatementFault(nullptr);
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(state(), stored);
}

// A difference item's entry rows, stored without the window: they take the item's code and
// replace the rows of the item and its sub-items; a failing statement changes nothing.
TEST_P(CashFlowCoreTest, DifferenceEntryRowsReplaceTheItemsRows)
{
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoDifferenceItems, 0, &db)) << error().toStdString();
    QList<CQords> entries;
    for (const char* debit : {"1001", "1002"}) {
        CGovDifferPrg row;
        row.GetStr(CGovDifferPrg::ColItem) = QStringLiteral("9");
        row.GetStr(CGovDifferPrg::ColDebit) = QString::fromLatin1(debit);
        row.GetStr(CGovDifferPrg::ColCredit) = QStringLiteral("2001");
        entries << row;
    }
    const int others = count("GovDifferPrg", "Where KNO Not Like '11%'");
    ASSERT_TRUE(SaveDifferenceEntryRows(&db, QStringLiteral("11"), entries)) << error().toStdString();
    EXPECT_EQ(rows("Select KNO,PNO,QNO From GovDifferPrg Where KNO Like '11%' Order By PNO", 3),
              (QStringList{"11/1001/2001", "11/1002/2001"}));
    EXPECT_EQ(count("GovDifferPrg", "Where KNO Not Like '11%'"), others);

    failEachStatement([&] { return SaveDifferenceEntryRows(&db, QStringLiteral("12"), entries); },
                      [this] { return rows("Select KNO,PNO,QNO From GovDifferPrg Order By KNO,PNO,QNO", 3); });
}

QOLT_ENGINE_SUITE(CashFlowCoreTest);
