#include "BudgetRecordFixture.h"

// The indicator book of a data file the application upgrades.
class IndicatorDocumentTest : public BudgetRecordTest {};

// A data file holds the indicator book with the indicator's columns; one made when the book
// had the plain ledger columns gets them added by the schema repair, its rows kept.
TEST_P(IndicatorDocumentTest, TheIndicatorBookCarriesItsOwnColumns)
{
    QStringList fields;
    CQoDbColArray stored;
    ASSERT_EQ(db.GetTableColumns(QStringLiteral("CWBOOK4"), stored), 58);
    for (const CQoDbCol& c : std::as_const(stored))
        fields << c.field.toUpper();
    EXPECT_EQ(fields.mid(37, 5), (QStringList{"HB", "WNZ", "WNO", "TP", "DM"}));
    EXPECT_FALSE(fields.contains("TXT"));
    // Code reads every column at the place the declaration puts it.
    for (const CQords& record : {CQords(CYsZb()), CQords(CYsZbText())}) {
        const CQoDbColArray columns = record.GetColumns();
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).namedPos >= 0) {
                EXPECT_EQ(columns.at(i).namedPos, i) << columns.at(i).field.toStdString();
            }
        }
    }
    EXPECT_EQ(CYsZb().GetColumns().size(), CYsZb::ColNote + 1);

    ASSERT_TRUE(db.DropTable(QStringLiteral("CWBOOK4")));
    CQoTableDef old = CCwBill().BuildTableDef(QoLedgerBook5);
    old.name = QStringLiteral("CWBOOK4");
    old.indexes.clear();
    ASSERT_TRUE(db.CreateTable(old)) << error().toStdString();
    CCwBill plain;
    plain.SetUnit(QStringLiteral("01"));
    plain.GetStr(CCwBill::ColMonth) = QStringLiteral("202304");
    plain.GetStr(CCwBill::ColDocument) = QStringLiteral("A0001");
    plain.GetStr(CCwBill::ColAccount) = QStringLiteral("2201");
    plain.GetDouble(CCwBill::ColAmount) = 100;
    ASSERT_EQ(CQordsSql::Insert(plain, &db, QoLedgerBook5), 1) << error().toStdString();
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWBOOK4 Select * From CWBOOK5")));
    ASSERT_EQ(app->RepairTables(&db, 0, 0), 1) << error().toStdString();
    EXPECT_EQ(db.GetCommitMessage(), "");
    ASSERT_EQ(db.GetTableColumns(QStringLiteral("CWBOOK4"), stored), 58);
    CYsZb summary;
    ASSERT_EQ(summary.LoadDocumentSummary(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("A0001")), 1)
        << error().toStdString();
    EXPECT_EQ(summary.GetDouble(CCwBill::ColAmount), 100);
    EXPECT_EQ(summary.GetStr(CYsZb::ColWord), "");
}

QOLT_ENGINE_SUITE(IndicatorDocumentTest);
