/*
 * Checks the tables a new ledger data file holds, the names and meanings the ledger record answers
 * for its kinds, and the way formulas find the chart's tables through the ledger. The database
 * tests work on the fixture's open database, write rows through its line and insert helpers and
 * read them back with column, count and scalar. A test that needs rows or a full data file makes
 * them in its own body before it reads. LedgerKinds needs no database, as it asks a plain CCwBill.
 */
#include "LedgerFixture.h"

#include "accounts/CQoPrj.h"
#include "calculator/AccountTables.h"
#include "calculator/CaculateChild.h"
#include "calculator/tests/ChildFormula.h"

#include <gtest/gtest.h>

class LedgerSchemaTest : public LedgerTest { };

TEST_P(LedgerSchemaTest, NewDataFileHoldsTheLedgerAndAccountTables)
{
    ASSERT_TRUE(app->InitNewDataFile(&db, 2026)) << db.GetLastError().toStdString();
    QStringList names;
    ASSERT_GE(db.GetTableNames(names), 0);
    // Names are compared in upper case, because engines differ in the case in which they report an
    // unquoted name.
    for (QString& n : names)
        n = n.toUpper();
    QStringList expected{"CWBOOK1", "CWBOOK2", "CWBOOK5", "CWDIR1", "CWDIR5", "CWBOOKC", "CWBOOKD",
                         "CWPRG10", "CWPRG20", "CWPRG_FZ_GRP", "CERCLS", "CWBZ"};
    // Fifteen auxiliary tables, CWPRG_FZ0 to CWPRG_FZ14, one for each of the columns K0 to K14 of
    // a book row.
    for (int g = 0; g < 15; ++g)
        expected << QStringLiteral("CWPRG_FZ%1").arg(g);
    for (const QString& table : std::as_const(expected))
        EXPECT_TRUE(names.contains(table)) << table.toStdString();
    // The first rows: the four groups and the two carry-forward flags.
    EXPECT_EQ(column("Select KNO From CWPRG_FZ_GRP Order By KNO"), (QStringList{"00", "01", "02", "03"}));
    EXPECT_EQ(column("Select RN From CwBz Order By RN"), (QStringList{"0", "1"}));
}

TEST_P(LedgerSchemaTest, ColumnsAndIndexesOfTheMainTables)
{
    CQoDbColArray stored;
    // 38 is the length of the list below: 8 names up to KNO, the 15 columns K0 to K14 and 15 more
    // from OPR0 to HB. A column added to the table changes both.
    ASSERT_EQ(db.GetTableColumns(QStringLiteral("CWBOOK1"), stored), 38);
    QStringList fields;
    for (const CQoDbCol& c : std::as_const(stored))
        fields << c.field.toUpper();
    QStringList expected{"HDO", "T", "TT", "CER", "DH", "MRY", "MRYCK", "KNO"};
    for (int i = 0; i < 15; ++i)
        expected << QStringLiteral("K%1").arg(i);
    expected << "OPR0" << "OPR1" << "OPR2" << "LY" << "BZ" << "JC" << "YE" << "DZ" << "PN" << "RN" << "F" << "MY"
             << "NU" << "WB" << "HB";
    // The lists are compared in order, so a column that moved fails as well as a missing one.
    EXPECT_EQ(fields, expected);

    // Gives the indexes that hold the column, in upper case and sorted, so that neither the
    // engine's case nor the order of its answer matters.
    const auto indexes = [&](const char* table, const char* column) {
        QStringList out;
        db.GetColumnIndexNames(QString::fromLatin1(table), QString::fromLatin1(column), out);
        for (QString& n : out)
            n = n.toUpper();
        out.sort();
        return out;
    };
    EXPECT_EQ(indexes("CWBOOK1", "CER"), (QStringList{"CWBOOK1_3", "CWBOOK1_4"}));
    EXPECT_EQ(indexes("CWBOOK1", "KNO"), (QStringList{"CWBOOK1_1", "CWBOOK1_2"}));
    EXPECT_EQ(indexes("CWDIR1", "HDO"), (QStringList{"CWDIR1_1", "CWDIR1_2", "CWDIR1_4"}));
    EXPECT_EQ(indexes("CWBOOK2", "CER"), QStringList());
    EXPECT_EQ(indexes("CWPRG10", "KNO"), (QStringList{"CWPRG10_1", "CWPRG10_2"}));

    CQoDbColArray accounts;
    // The level and the granted operators are computed, never stored.
    ASSERT_EQ(db.GetTableColumns(QStringLiteral("CWPRG10"), accounts), 16);
    EXPECT_EQ(accounts.at(1).field.toUpper(), QStringLiteral("KNO"));
    EXPECT_EQ(accounts.at(15).field.toUpper(), QStringLiteral("NT"));
}

// Two saves of one voucher number: the directory's unique key refuses the second, which a
// count inside the saving transaction could not see on a server.
TEST_P(LedgerSchemaTest, DirectoryRefusesASecondRowOfOneVoucher)
{
    insert(line(QString(), "202603", "0001", QString(), 1, 10), QoLedgerDir1);
    // The amount differs from the first row's, so the refusal comes from the voucher the two share
    // and not from equal rows.
    CCwBill again = line(QString(), "202603", "0001", QString(), 1, 20);
    // Insert is called directly because a refusal is the wanted result here; 1 is its answer for a
    // stored row.
    EXPECT_NE(CQordsSql::Insert(again, &db, QoLedgerDir1), 1);
    // Another unit or another month makes another voucher: with the first row these two give the 3
    // counted below.
    insert(line(QStringLiteral("02"), "202603", "0001", QString(), 1, 10), QoLedgerDir1);
    insert(line(QString(), "202604", "0001", QString(), 1, 10), QoLedgerDir1);
    EXPECT_EQ(count("CWDIR1"), 3);
    // The book keeps many lines of one voucher.
    insert(line(QString(), "202603", "0001", "1001", 1, 10));
    insert(line(QString(), "202603", "0001", "4001", -1, 10));
    EXPECT_EQ(count("CWBOOK1"), 2);
}

TEST_P(LedgerSchemaTest, AmountsAreRoundedToTheirDecimals)
{
    // MY keeps two decimals and NU six: 12.3456 is read back as 12.35 and 1.2345678 as 1.234568.
    CCwBill row = line(QString(), "202603", "0001", "1001", 1, 12.3456);
    row.GetDouble(CCwBill::ColQuantity) = 1.2345678;
    insert(row);
    EXPECT_EQ(scalar("Select MY From CWBOOK1").toDouble(), 12.35);
    EXPECT_EQ(scalar("Select NU From CWBOOK1").toDouble(), 1.234568);
}

TEST(LedgerKinds, NamesCaptionsAndMeanings)
{
    EXPECT_EQ(CCwBill::GetBookTableName(false, 1, 0), QStringLiteral("CWBOOK1"));
    EXPECT_EQ(CCwBill::GetBookTableName(true, 1, 0), QStringLiteral("CWDIR1"));
    EXPECT_EQ(CCwBill::GetBookTableName(false, 1, 1), QStringLiteral("CWBOOKC"));
    EXPECT_EQ(CCwBill::GetBookTableName(false, 1, 2), QStringLiteral("CWBOOKD"));
    EXPECT_EQ(CCwBill::GetBookTableName(true, 5, 0), QStringLiteral("CWDIR5"));
    // Kind 2 with the directory asked for has no CWDIR name; the table name and the caption both
    // come back as CwBill.
    EXPECT_EQ(CCwBill::GetBookTableName(true, 2, 0), QStringLiteral("CwBill"));
    EXPECT_EQ(CCwBill::GetBookTableCaption(true, 2, 0), QStringLiteral("CwBill"));
    const CCwBill r;
    EXPECT_FALSE(r.UsesUnit(15));
    EXPECT_EQ(r.GetOrderBy(15), QStringLiteral(" Order By KNO"));
    EXPECT_EQ(r.GetOrderBy(1), QStringLiteral(" Order By KNO,HDO"));
    for (int kind : {1, 11, 101, 201})
        EXPECT_EQ(r.GetTypeNo(kind), 1);
    EXPECT_EQ(r.GetTypeNo(15), 5);
    const CQoDbColArray columns = r.GetColumns();
    // One column more than the 38 stored in CWBOOK1, so the record and the table do not have the
    // same width.
    EXPECT_EQ(columns.size(), 39);
    // What the reconciliation column means depends on the kind: kind 2 explains the marks 1, 2 and
    // 3, while kind 1 answers that the column is not used.
    EXPECT_EQ(r.GetColumnUseText(nullptr, 2, columns.at(CCwBill::ColReconcile)), QStringLiteral("1本账达，2 对方达，3 双方达"));
    EXPECT_EQ(r.GetColumnUseText(nullptr, 1, columns.at(CCwBill::ColReconcile)), QStringLiteral("不使用"));
    EXPECT_EQ(r.GetColumnUseText(nullptr, 101, columns.at(CCwBill::ColQuantity)), QStringLiteral("不使用"));
    EXPECT_EQ(r.GetColumnUseText(nullptr, 15, columns.at(CCwBill::ColUnit)), QStringLiteral("不使用"));
    const auto relatesToClasses = [&](int kind) {
        QList<CFieldRalate> rels;
        r.GetFieldRelations(nullptr, kind, rels);
        for (const CFieldRalate& rel : rels)
            if (rel.table == QLatin1String("CerCls"))
                return true;
        return false;
    };
    EXPECT_FALSE(relatesToClasses(5));
    EXPECT_FALSE(relatesToClasses(15));
    EXPECT_TRUE(relatesToClasses(2));
    EXPECT_TRUE(relatesToClasses(11));
}

// Formulas know no table of the chart by name: the ledger gives them the chart's tables and,
// for a secondary host, the column of the ledger rows that holds its codes.
TEST_P(LedgerSchemaTest, FormulasFindTheChartThroughTheLedger)
{
    ASSERT_TRUE(app->InitNewDataFile(&db, 2026)) << db.GetLastError().toStdString();
    // The two accounts go into different charts, 1001 into the accounting one and 1002 into the
    // cashier's, so km and xmkm each have to read the right chart to find a name.
    CQoPrj cash(QStringLiteral("1001"), QString(), QStringLiteral("库存现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    CQoPrj bank(QStringLiteral("1002"), QString(), QStringLiteral("银行存款"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(bank, &db, QoAccountCashier), 1) << db.GetLastError().toStdString();
    CCaculateChild calc;
    EXPECT_EQ(RunChildFormula(calc, QStringLiteral("km(1001,\"\")")), QStringLiteral("库存现金"));
    EXPECT_EQ(RunChildFormula(calc, QStringLiteral("xmkm(1002,\"\")")), QStringLiteral("银行存款"));
    // The group's name is read from the new file rather than written here. The check that follows
    // keeps a missing name from agreeing with an empty answer of the formula.
    const QString group = column(QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO='01'")).value(0);
    ASSERT_FALSE(group.isEmpty());
    EXPECT_EQ(RunChildFormula(calc, QStringLiteral("fzkm(\"B\",\"\")")), group);

    struct Case {
        const char* table;
        const char* column;
    };
    // The case of a table's name does not count, and the digits after CWPRG_FZ choose the column:
    // cwprg_fz14 gives K14. A table whose codes no ledger column holds gives an empty name.
    const Case cases[] = {
        {"CWPRG10", "KNO"},  {"cwprg20", "KNO"},  {"CWPRG40", "KNO"},   {"CWPRG50", "KNO"},   {"CashFlow", "KNO"},
        {"CWPRG_FZ0", "K0"}, {"CWPRG_FZ1", "K1"}, {"cwprg_fz14", "K14"}, {"CWPRG_FZ_GRP", ""}, {"GovDiffer", ""},
        {"CWDIR1", ""},      {"CerCls", ""},      {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAccountTables()->GetLedgerCodeColumn(QString::fromLatin1(c.table)), QString::fromLatin1(c.column))
            << c.table;
}

// A TEST_P case runs only for the parameters an instantiation gives it, so the suite has to be
// named here. LedgerKinds is a plain TEST and runs without it.
QOLT_ENGINE_SUITE(LedgerSchemaTest);
