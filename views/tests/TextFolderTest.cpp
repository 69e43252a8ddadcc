#include "foundation/database/QoTransaction.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/database/tests/RecordTables.h"
#include "documents/VrlDoc.h"
#include "views/TextFileFolder.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// The folder of the last loaded text file, kept in the parameter table of each engine.
class TextFolder : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(CreateTestTable(db, CSysCsTab()));
    }
};

// The row is replaced, never doubled, and a folder with quotes and a backslash is stored as it is.
TEST_P(TextFolder, TheFolderRowIsReplacedWithItsTextIntact)
{
    EXPECT_EQ(TextFileFolder(&db), QString());
    ASSERT_TRUE(RememberTextFileFolder(&db, QStringLiteral("/home/会计/导入")));
    const QString odd = QStringLiteral("/tmp/O'Neil's \"账\"\\x; Delete From SysCsTab");
    ASSERT_TRUE(RememberTextFileFolder(&db, odd));
    EXPECT_EQ(TextFileFolder(&db), odd);
    EXPECT_EQ(count(QStringLiteral("SysCsTab"), QStringLiteral("Where Cs=9139 And CsN=1")), 1);
    EXPECT_EQ(count(QStringLiteral("SysCsTab")), 1);
    EXPECT_FALSE(RememberTextFileFolder(nullptr, odd));

    // A folder that cannot be written keeps the one kept before.
    const CQodbs::StatementFault old = CQodbs::SetStatementFault(
        [](const QString& sql) { return sql.trimmed().startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive); });
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(RememberTextFileFolder(&db, QStringLiteral("/elsewhere")));
    }
    CQodbs::SetStatementFault(old);
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(TextFileFolder(&db), odd);
}

QOLT_ENGINE_SUITE(TextFolder);

} // namespace
