#include "controls/dialogs/QoImageRecords.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"

#include <gtest/gtest.h>

class QoImageTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(db.CreateTable(CQoImage().BuildTableDef(0))) << db.GetLastError().toStdString();
    }
};

// The pictures of an object are stored numbered 1, 2, ... in list order, items without bytes
// left out, and read back in that order; another object's pictures stay apart.
TEST_P(QoImageTest, PicturesAreNumberedInListOrder)
{
    CQoImage table;
    const QList<CQoBlobItem> items{
        {CBlob(QByteArray("first")), "JPG"}, {CBlob(QByteArray()), "BMP"}, {CBlob(QByteArray("third")), "PDF"}};
    ASSERT_TRUE(table.SavePictures(&db, QString(), QStringLiteral("001"), items)) << db.GetLastError().toStdString();
    ASSERT_TRUE(table.SavePictures(&db, QString(), QStringLiteral("0011"), {{CBlob(QByteArray("other")), "BMP"}}));
    QStringList numbers;
    db.QueryColumns(QStringLiteral("Select RN From QoImage Where KNO='001' Order By RN"), &numbers, 1);
    EXPECT_EQ(numbers, (QStringList{"1", "2"}));
    QList<CQoBlobItem> read;
    ASSERT_EQ(table.LoadPictures(&db, QString(), QStringLiteral("001"), read), 2);
    EXPECT_EQ(read.at(0).bytes.Bytes(), QByteArray("first"));
    EXPECT_EQ(read.at(1).extension, QStringLiteral("PDF"));
    // A code holding a quote is a value, not SQL.
    EXPECT_EQ(table.LoadPictures(&db, QString(), QStringLiteral("0' Or '1'='1"), read), 0);
    EXPECT_EQ(table.DeletePictures(&db, QString(), QStringLiteral("001")), 2);
    EXPECT_EQ(table.LoadPictures(&db, QString(), QStringLiteral("0011"), read), 1);
}

QOLT_ENGINE_SUITE(QoImageTest);
