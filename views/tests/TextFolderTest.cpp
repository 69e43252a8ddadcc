#include "foundation/database/SysCsTab.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/database/tests/RecordTables.h"
#include "documents/VrlDoc.h"
#include "views/FormView.h"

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
    EXPECT_EQ(CQoFormView::TextFileFolder(&db), QString());
    ASSERT_TRUE(CQoFormView::RememberTextFileFolder(&db, QStringLiteral("/home/会计/导入")));
    const QString odd = QStringLiteral("/tmp/O'Neil's \"账\"\\x; Delete From SysCsTab");
    ASSERT_TRUE(CQoFormView::RememberTextFileFolder(&db, odd));
    EXPECT_EQ(CQoFormView::TextFileFolder(&db), odd);
    EXPECT_EQ(count(QStringLiteral("SysCsTab"), QStringLiteral("Where Cs=9139 And CsN=1")), 1);
    EXPECT_EQ(count(QStringLiteral("SysCsTab")), 1);
    EXPECT_FALSE(CQoFormView::RememberTextFileFolder(nullptr, odd));
}

QOLT_ENGINE_SUITE(TextFolder);

} // namespace
