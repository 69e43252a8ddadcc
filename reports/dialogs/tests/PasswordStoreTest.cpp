/*
 * Saves a report with passwords to a real database and loads it again, to show that hashes are
 * stored and still verify. The fixture creates the tables first; the test then sets the passwords,
 * saves, reads the raw columns by SQL and finally loads the report into a second object.
 */
#include "calculator/QoVar.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/dialogs/QobbPsdSetDlg.h"
#include "reports/model/CQobbDocState.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/ReportTables.h"

#include <gtest/gtest.h>

class PasswordStoreTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        QList<CQoTable> tables;
        GetReportTables(tables);
        tables << CQoTable{0, CQoVar()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
    }
};

// The report table receives the hashes only, whole, and the passwords still match after a load
// in another letter case.
TEST_P(PasswordStoreTest, OnlyHashesReachTheReportTable)
{
    CQobbDocState doc;
    CQobb& t = doc.Table();
    t.nRowNum = t.nColNum = 1;
    t.cellTexts = {QString()};
    t.sMasterName = QStringLiteral("加密报表");
    ASSERT_TRUE(ApplyReportPasswords(doc, {false, true, "Read7"}, {false, true, "Write9"}, HashPassword));
    ASSERT_EQ(SaveReport(t, QString(), QString(), 5, QString(), &db), 1) << db.GetLastError().toStdString();

    QStringList columns[2];
    ASSERT_GT(db.QueryColumns(QStringLiteral("Select sReadPsd, sWritePsd From BbInfo Where nNo=5"), columns, 2), 0);
    const QStringList stored{columns[0].value(0), columns[1].value(0)};
    // The raw columns are searched for both passwords without regard to case, so an upper-cased
    // copy would be found too.
    for (const QString& s : stored) {
        EXPECT_TRUE(s.startsWith("$argon2")) << s.toStdString();
        EXPECT_FALSE(s.contains("Read7", Qt::CaseInsensitive));
        EXPECT_FALSE(s.contains("Write9", Qt::CaseInsensitive));
    }

    CQobb loaded;
    ASSERT_EQ(LoadReport(loaded, QString(), QString(), 5, QString(), false, &db), 1);
    EXPECT_TRUE(VerifyPassword("rEAD7", loaded.sReadPsd));
    EXPECT_TRUE(VerifyPassword("WRITE9", loaded.sWritePsd));
    // The write password must not match the read hash, which would happen if the two columns were
    // swapped.
    EXPECT_FALSE(VerifyPassword("Write9", loaded.sReadPsd));
}

QOLT_ENGINE_SUITE(PasswordStoreTest);
