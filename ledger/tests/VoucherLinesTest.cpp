#include "LineHelpers.h"
#include "VoucherCoreFixture.h"

#include <gtest/gtest.h>

class VoucherLinesTest : public VoucherCoreTest {
protected:
    // "number/line/account/staff/amount" of the accounting book's rows.
    QStringList bookLines()
    {
        QStringList cols[5];
        db.QueryColumns("Select CER,RN,KNO,K1,MY From CWBOOK1 Order By CER,RN", cols, 5);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1/%2/%3/%4/%5")
                       .arg(cols[0].at(i), cols[1].at(i), cols[2].at(i), cols[3].at(i))
                       .arg(cols[4].at(i).toDouble());
        return out;
    }
    QStringList billRows()
    {
        QStringList cols[4];
        db.QueryColumns("Select HDO,TT,LY,DH From CWBOOK2 Order By HDO,TT,LY,DH", cols, 4);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringList{cols[0].at(i), cols[1].at(i), cols[2].at(i), cols[3].at(i)}.join(u'/');
        return out;
    }
    // A cashier-book row made from a bill: its unit, month, source and document number.
    void billRow(const QString& unit, const QString& month, const QString& source, const QString& document)
    {
        CCwBill row = line(unit, month, QString(), QStringLiteral("1001"), 1, 10);
        row.GetStr(CCwBill::ColSource) = source;
        row.GetStr(CCwBill::ColDocument) = document;
        insert(row, QoLedgerBook2);
    }
};

// Every line takes the class of its account, the unit's own account before the common one,
// whether the lines name a few accounts or many.
TEST_P(VoucherLinesTest, EachLineTakesTheClassOfItsAccount)
{
    for (int i = 0; i < 12; ++i)
        account(QString::number(5101 + i), QString(), 1, i % 9);
    CQoPrj own(QStringLiteral("5101"), QString(), QStringLiteral("单位科目"), 1, 4, QString(), QString());
    own.SetUnit(QStringLiteral("01"));
    ASSERT_EQ(CQordsSql::Insert(own, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    for (const int accounts : {3, 12}) {
        SCOPED_TRACE(accounts);
        QList<CQords> lines;
        QList<int> expected;
        for (int i = 0; i < accounts; ++i) {
            lines << entry(QString::number(5101 + i), 1, 1);
            expected << i % 9;
        }
        lines << entry(QStringLiteral("5101"), -1, 1, QStringLiteral("01")) << entry(QStringLiteral("9999"), -1, 1);
        expected << 4 << 0;
        ASSERT_EQ(FillLineAccountClasses(&db, 1, lines), lines.size()) << db.GetLastError().toStdString();
        QList<int> classes;
        for (const CQords& line : std::as_const(lines))
            classes << int(line.GetLong(CCwBill::ColClass));
        EXPECT_EQ(classes, expected);
    }
}

TEST_P(VoucherLinesTest, LinesOfOneAccountAndDirectionCombinePerUnit)
{
    parameter(24, 0);
    CCwBill counted = voucherLine("01:1122\\B001", 1, 2);
    counted.GetDouble(CCwBill::ColQuantity) = 3;
    QList<CQords> rows{voucherLine("01:1122\\B001", 1, 10), voucherLine("02:1122\\B001", 1, 5),
                       voucherLine("01:1122\\B001", -1, 3), voucherLine("01:1122\\B002", 1, 4), counted};
    rows[0].GetDouble(CCwBill::ColQuantity) = 1;
    CombineSameAccountRows(rows, &db);
    EXPECT_EQ(describeLines(rows), (QStringList{"01:1122\\B001 1 12 |", "02:1122\\B001 1 5 |", "01:1122\\B001 -1 3 |",
                                                "01:1122\\B002 1 4 |"}));
    EXPECT_EQ(rows.at(0).GetDouble(CCwBill::ColQuantity), 4);
}

TEST_P(VoucherLinesTest, ImportedVoucherKeepsItsAuxiliaryCodes)
{
    const QList<CQords> read{entry("1122", 1, 60, QString(), "001"), entry("2001", -1, 100),
                             entry("1122", 1, 40, QString(), "002")};
    QList<CQords> details = read;
    QList<CQords> mains;
    OrderVoucherLines(mains, details);
    ASSERT_EQ(WriteImportedVoucher(&db, header("20230420", "J0005"), mains, details), 1) << error().toStdString();
    EXPECT_EQ(bookLines(), (QStringList{"J0005/0/1122/001/60", "J0005/1/1122/002/40", "J0005/2/2001//100"}));
    EXPECT_EQ(column("Select TT From CWBOOK1 Where RN=2"), QStringList{"202304"});

    // The insert of the lines (one statement for all three) fails: the importer hears of it
    // and rolls back.
    CQodbs::SetStatementFault([&](const QString& sql) {
        return sql.trimmed().startsWith(QLatin1String("Insert"), Qt::CaseInsensitive);
    });
    CQoShowErrors quiet(&db, false);
    CQoTransaction trans(&db);
    EXPECT_EQ(WriteImportedVoucher(&db, header("20230420", "J0006"), mains, details), 0);
    trans.Rollback(false);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(count("CWBOOK1"), 3);
}

// A conversion writes a new data file in its transaction while the program has none open (or
// another one): the lines' unit follows the parameter of the file they are written to, where
// each voucher keeps one unit the voucher's.
TEST_P(VoucherLinesTest, LineRowsFollowTheParameterOfTheFileTheyAreWrittenTo)
{
    parameter(QoParamOneUnitPerVoucher, 1);
    CCwBill voucher = header("20230420", "J0007", QStringLiteral("01"));
    const QList<CQords> lines {entry("1001", 1, 10, QStringLiteral("02")), entry("2001", -1, 10, QStringLiteral("02"))};
    SetQoDb(nullptr);
    CQoTransaction trans(&db);
    const QList<CQords> rows = voucher.VoucherLineRows(&db, lines);
    // The save's own copy of the header onto the lines reads it there too.
    QList<CQords> saved = lines;
    voucher.ApplyHeaderToLines(&db, saved, {});
    trans.Rollback(false);
    SetQoDb(&db);
    ASSERT_EQ(rows.size(), 2);
    for (const CQords& row : rows)
        EXPECT_EQ(row.GetUnit(), QStringLiteral("01"));
    ASSERT_EQ(saved.size(), 2);
    for (const CQords& row : saved)
        EXPECT_EQ(row.GetUnit(), QStringLiteral("01"));
}

TEST_P(VoucherLinesTest, BillGeneratedRowsOfTheBillAndYearGo)
{
    billRow("01", "202304", "1", "100123");
    billRow("01", "202312", "1", "100123");
    billRow("01", "202212", "1", "100123");
    billRow("01", "202401", "1", "100123");
    billRow("01", "202304", "0", "100123");
    billRow("01", "202304", "1", "1001234");
    billRow("02", "202304", "1", "100123");
    billRow("0101", "202304", "1", "100123");
    billRow("01", "202305", "1", "2001'2");
    CCwBill scratch;
    ASSERT_NE(scratch.DeleteBillGeneratedRows(&db, 2, "01", "20230415", 1, 0, "0123"), 0) << error().toStdString();
    EXPECT_EQ(billRows(),
              (QStringList{"01/202212/1/100123", "01/202304/0/100123", "01/202304/1/1001234", "01/202305/1/2001'2",
                           "01/202401/1/100123", "0101/202304/1/100123", "02/202304/1/100123"}));
    // A quote in the bill number is a literal.
    ASSERT_NE(scratch.DeleteBillGeneratedRows(&db, 2, "01", "2023", 2, 0, "01'2"), 0) << error().toStdString();
    EXPECT_EQ(count("CWBOOK2"), 6);
}

QOLT_ENGINE_SUITE(VoucherLinesTest);
