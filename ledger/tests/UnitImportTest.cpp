#include "LedgerCoreFixture.h"

#include "accounts/CCerCls.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

// The accounting modules' part of the unit data import: a unit's rows of another data file of
// the same engine come into a unit of the open one under its code.
class UnitImportTest : public LedgerCoreTest {
protected:
    void SetUp() override
    {
        LedgerCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        source.SetKind(kind);
        const QString name = isPg() ? PgTestServer::shared().createDatabase() : dir.filePath(QStringLiteral("源.vqd"));
        if (!isPg()) {
            ASSERT_TRUE(source.CreateDatabase(name, info)) << source.GetLastError().toStdString();
        }
        ASSERT_TRUE(source.Open(name, info)) << source.GetLastError().toStdString();
        ASSERT_TRUE(session->CheckTables(&source)) << source.GetLastError().toStdString();
        books = FindDataType(1);
        cashier = FindDataType(2);
        ASSERT_NE(books, nullptr);
        ASSERT_NE(cashier, nullptr);

        // The source: units 05 and 06 with lines of both books, a voucher of 05 in the
        // directory, an account of its own for 05; the voucher class both data files know.
        for (const QString& unit : {QStringLiteral("05"), QStringLiteral("06")}) {
            for (int book : {QoLedgerBook1, QoLedgerBook2}) {
                CCwBill row = line(unit, "202603", "0001", "1001", 1, 100);
                ASSERT_EQ(CQordsSql::Insert(row, &source, book), 1) << source.GetLastError().toStdString();
            }
        }
        CCwBill voucher = line("05", "202603", "0001", QString(), 1, 100);
        ASSERT_EQ(CQordsSql::Insert(voucher, &source, QoLedgerDir1), 1) << source.GetLastError().toStdString();
        CQoPrj own(QStringLiteral("1009"), QString(), QStringLiteral("五分厂备用金"), 1, 0, QString(), QString());
        own.SetUnit(QStringLiteral("05"));
        ASSERT_EQ(CQordsSql::Insert(own, &source, QoAccountLedger), 1) << source.GetLastError().toStdString();
        for (CQodbs* on : {&source, &db}) {
            CCerCls cls;
            cls.GetStr(CCerCls::ColLetters) = QStringLiteral("J");
            cls.GetStr(CCerCls::ColName) = QStringLiteral("记账");
            ASSERT_EQ(cls.Insert(on), 1) << on->GetLastError().toStdString();
        }
        // The open data file's own lines of unit 02.
        insert(line("02", "202603", "0001", "1001", 1, 7));
    }

    // The rows of the open data file, "unit/account" or "unit/code" each, in order.
    QStringList rows(const QString& table, const QString& column)
    {
        return this->column(
            QStringLiteral("Select rtrim(HDO)\a+\b'/'\a+\brtrim(%1) From %2 Order By HDO, %1").arg(column, table));
    }
    QStringList snapshot()
    {
        return rows("CWBOOK1", "KNO") + rows("CWBOOK2", "KNO") + rows("CWDIR1", "CER") + rows("CWPRG10", "KNO")
            + QStringList{scalar("Select Count(*) From CerCls")};
    }
    // One module's import in the caller's transaction, committed when it succeeds.
    int import(CQoDataType* module, const QString& to, const QString& from)
    {
        CQoTransaction trans(&db);
        const int done = module->ChangeUnitCode(to, &db, from, &source);
        if (done)
            trans.Commit();
        return done;
    }

    CQodbs source;
    CQoDataType* books = nullptr;
    CQoDataType* cashier = nullptr;
};

TEST_P(UnitImportTest, TheUnitsRowsComeUnderTheNewCode)
{
    ASSERT_EQ(import(books, "0301", "05"), 1) << db.GetLastError().toStdString();
    ASSERT_EQ(import(cashier, "0301", "05"), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(rows("CWBOOK1", "KNO"), (QStringList{"02/1001", "0301/1001"}));
    EXPECT_EQ(rows("CWBOOK2", "KNO"), (QStringList{"0301/1001"}));
    EXPECT_EQ(rows("CWDIR1", "CER"), (QStringList{"0301/0001"}));
    EXPECT_EQ(column("Select rtrim(HDO) From CWPRG10 Where KNO='1009'"), (QStringList{"0301"}));
    // The class both know is not doubled; the source keeps its rows.
    EXPECT_EQ(scalar("Select Count(*) From CerCls"), QStringLiteral("1"));
    EXPECT_EQ(scalar("Select Count(*) From CWBOOK1 Where HDO='05'", &source), QStringLiteral("1"));
}

// A table that fails part-way (the source lacks the voucher directory, the last table of the
// accounting books) leaves the open data file as it was once the caller rolls back.
TEST_P(UnitImportTest, AFailureChangesNothing)
{
    const QStringList before = snapshot();
    ASSERT_TRUE(source.Execute("Drop Table CWDIR1"));
    EXPECT_EQ(import(books, "0301", "05"), 0);
    EXPECT_EQ(snapshot(), before);

    // The voucher classes of one side only cannot be merged.
    ASSERT_TRUE(db.Execute("Delete From CerCls"));
    const QStringList empty = snapshot();
    EXPECT_EQ(import(books, "0301", "06"), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("源账套中有凭证分类，目标账套中没有凭证分类"));
    EXPECT_EQ(snapshot(), empty);
}

QOLT_ENGINE_SUITE(UnitImportTest);
