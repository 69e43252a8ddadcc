/*
 * Checks how a physical table is compared with its declaration, reported on and rebuilt, and how
 * rows are copied into a second database. CRpItemTable supplies the declaration. The repair tests
 * create an RpItem that fits it or differs from it, then look at the returned flags, the findings
 * left in the last error and the table itself. The copy test fills one connection, copies into
 * another and compares the contents, including copies that must fail.
 */
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/database/QoTransaction.h"

namespace {

// Code, name, a decimal amount, a picture and a note; indexed by code.
class CRpItemTable : public CQoTableClass {
public:
    CRpItemTable()
        : CQoTableClass(QStringLiteral("CRpItem"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        // CALC is computed: it belongs to the declaration but does not become a column in the
        // database, and a repair does not report it as missing.
        columns << Col::Text("KNO", "编码", 10).Kind(QoKindCode)
                << Col::Text("NA", "名称", 20).Kind(QoKindName)
                << Col::Number("AMT", "金额", 15, 2)
                << Col::Bytes("PIC", "图片")
                << Col::Text("NOTE", "备注", 30)
                << Col::Text("CALC", "计算", 5).Computed();
        return int(columns.size());
    }
};

CQoTable itemEntry()
{
    return CQoTable{0, CQords(QoTableClassOf<CRpItemTable>())};
}

} // namespace

using TableRepair = EngineTest;
QOLT_ENGINE_SUITE(TableRepair);

TEST_P(TableRepair, DeclaredTableIsCreatedWithItsIndexesAndComparesEqual)
{
    const CQoTableDef def = itemEntry().record.BuildTableDef(0);
    ASSERT_TRUE(db.CreateTable(def)) << db.GetLastError().toStdString();
    EXPECT_EQ(db.TableOrColumnExists("RpItem:CALC"), 0);
    QStringList indexes;
    EXPECT_EQ(db.GetColumnIndexNames("RpItem", "KNO", indexes), 1);
    EXPECT_EQ(db.RepairTable(itemEntry(), false), 0);
    // A decimal column of another width with the same scale is accepted.
    ASSERT_TRUE(db.Execute("Drop Table RpItem"));
    ASSERT_TRUE(db.Execute("Create Table RpItem(KNO \aChar\b(10), NA \aChar\b(20), AMT \aNumeric(12,2)\b, "
                           "PIC \aImage\b, NOTE \aChar\b(30))"));
    EXPECT_EQ(db.RepairTable(itemEntry(), false), 0);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(TableRepair, ReportWithoutFixChangesNothing)
{
    ASSERT_TRUE(db.Execute("Create Table RpItem(KNO \aChar\b(10), NA \aChar\b(8), AMT \aNumeric(15,3)\b, "
                           "PIC \aImage\b, extra \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into RpItem(KNO,NA,extra) Values('01','现金',7)"));
    // The result is a sum of flags, here 28: 8 stands for the undeclared column, and 4 and 16
    // cover the changed and the missing ones between them. The findings are left as text in the
    // last error even though nothing failed.
    EXPECT_EQ(db.RepairTable(itemEntry(), false), 4 | 8 | 16);
    EXPECT_EQ(db.GetLastError(), "字段：RpItem.NA(varchar(8)->varchar(20))\n"
                                 "字段：RpItem.AMT(numeric(15,3)->numeric(15,2))\n"
                                 "缺字段：RpItem.NOTE\n"
                                 "冗余字段：RpItem.extra\n");
    CQoDbColArray cols;
    EXPECT_EQ(db.GetTableColumns("RpItem", cols), 5);
}

TEST_P(TableRepair, RebuildKeepsTheRowsOfEveryDeclaredColumn)
{
    // The undeclared column stands first, so rows copied by position instead of by column name
    // would end up shifted.
    ASSERT_TRUE(db.Execute("Create Table RpItem(extra \aLong\b, KNO \aChar\b(10), NA \aChar\b(8), "
                           "AMT \aNumeric(15,2)\b, PIC \aImage\b)"));
    ASSERT_TRUE(db.Execute("Create Index RpItem9 On RpItem(NA)"));
    ASSERT_TRUE(db.Execute("Insert Into RpItem(extra,KNO,NA,AMT) Values(7,'01','现金',12.5)"));
    ASSERT_TRUE(db.Execute("Insert Into RpItem(extra,KNO,NA,AMT) Values(8,'02','银行存款',3)"));
    EXPECT_EQ(db.RepairTable(itemEntry(), true), 4 | 16) << db.GetLastError().toStdString();
    // The undeclared column went with the rebuild and is not listed.
    EXPECT_EQ(db.GetLastError(), "字段：RpItem.NA(varchar(8)->varchar(20))\n缺字段：RpItem.NOTE\n");
    EXPECT_EQ(count("RpItem"), 2);
    EXPECT_EQ(scalar("Select NA From RpItem Where KNO='02'"), "银行存款");
    EXPECT_EQ(scalar("Select AMT From RpItem Where KNO='01'").toDouble(), 12.5);
    // Neither the undeclared column nor the rebuild's working table may remain; the argument holds
    // both names, separated by a semicolon.
    EXPECT_EQ(db.TableOrColumnExists("RpItem:extra;ReCreate_Temp_RpItem"), 0);
    QStringList indexes;
    EXPECT_EQ(db.GetColumnIndexNames("RpItem", "KNO", indexes), 1);
    EXPECT_EQ(db.RepairTable(itemEntry(), false), 0);
}

TEST_P(TableRepair, FailedRebuildLeavesTheTableAsItWas)
{
    // A leftover rebuild table stops the rebuild before anything changes.
    ASSERT_TRUE(db.Execute("Create Table RpItem(KNO \aChar\b(10), NA \aChar\b(8), AMT \aNumeric(15,2)\b, "
                           "PIC \aImage\b, NOTE \aChar\b(30))"));
    ASSERT_TRUE(db.Execute("Insert Into RpItem(KNO,NA) Values('01','现金')"));
    // This is the name the rebuild gives its working table. Since it is taken, RepairTable returns
    // -1, and NA keeps its width of 8 and its row.
    ASSERT_TRUE(db.Execute("Create Table ReCreate_Temp_RpItem(KNO \aChar\b(10))"));
    ASSERT_TRUE(db.Execute("Insert Into ReCreate_Temp_RpItem(KNO) Values('only')"));
    EXPECT_EQ(db.RepairTable(itemEntry(), true), -1);
    CQoDbColArray cols;
    QStringList types;
    db.GetTableColumns("RpItem", cols, &types);
    EXPECT_EQ(types.value(1), "varchar(8)");
    EXPECT_EQ(count("RpItem"), 1);
    // The list repair reports the leftover and keeps it: it may hold the only copy of rows.
    rec.messages.clear();
    QList<CQoTable> list{itemEntry()};
    // With RpItem gone, the list repair has two findings: 1 for the missing table, which it
    // creates, and 2 for the leftover, which it only reports.
    ASSERT_TRUE(db.Execute("Drop Table RpItem"));
    EXPECT_EQ(db.RepairTables(list, true), 1 | 2) << db.GetLastError().toStdString();
    EXPECT_EQ(db.GetLastError().section('\n', 0, 0), "缺表：RpItem");
    // Engines differ in the letter case they return for an unquoted name, so it is compared in
    // capitals.
    EXPECT_EQ(db.GetLastError().section('\n', 1, 1).toUpper(), "冗余表：RECREATE_TEMP_RPITEM");
    EXPECT_EQ(count("ReCreate_Temp_RpItem"), 1);
    QStringList indexes;
    EXPECT_EQ(db.GetColumnIndexNames("RpItem", "KNO", indexes), 1);
    // Named by the caller, it goes.
    EXPECT_EQ(db.RepairTables(list, true, {"recreate_temp_rpitem"}), 2);
    // The lower-case name given by the caller matched the table whatever its case. Removing it
    // still returned 2, since the result tells what was found; only the next pass returns 0.
    EXPECT_EQ(db.TableOrColumnExists("ReCreate_Temp_RpItem"), 0);
    EXPECT_EQ(db.RepairTables(list, false), 0);
}

TEST_P(TableRepair, CopyTableAndWholeDataFile)
{
    ASSERT_TRUE(db.CreateTable(itemEntry().record.BuildTableDef(0)));
    ASSERT_TRUE(db.Execute("Create Table Other(N \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into Other(N) Values(5)"));
    // Each %1 is replaced by the number, so the rows run from 01, 名1, 1.25, n1 to 03, 名3, 3.25,
    // n3.
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into RpItem(KNO,NA,AMT,NOTE) Values('0%1','名%1',%1.25,'n%1')").arg(i)));
    // The picture sits between other columns and holds a zero byte.
    ASSERT_TRUE(db.Execute(isPg() ? "Update RpItem Set PIC='\\x0001ff007a'::bytea Where KNO='02'"
                                  : "Update RpItem Set PIC=X'0001ff007a' Where KNO='02'"));
    CQodbs target;
    CQoConnInfo targetInfo = info;
    QString targetName;
    QTemporaryDir other;
    // A server database comes from the test server ready to open, while a file has to be created
    // first, with the engine kind set before that.
    if (isPg()) {
        targetName = PgTestServer::shared().createDatabase();
    } else {
        targetName = other.filePath("copy.vqd");
        target.SetKind(kind);
        ASSERT_TRUE(target.CreateDatabase(targetName, targetInfo));
    }
    target.SetKind(kind);
    ASSERT_TRUE(target.Open(targetName, targetInfo));
    ASSERT_TRUE(target.CreateTable(itemEntry().record.BuildTableDef(0)));
    ASSERT_TRUE(target.Execute("Create Table Other(N \aLong\b)"));
    EXPECT_EQ(target.CopyTable(&db, "RpItem", "KNO<>'03'"), 2);
    // Read through the table, the copy takes the same rows.
    ASSERT_TRUE(target.Execute("Delete From RpItem"));
    EXPECT_EQ(target.CopyTable(&db, "RpItem", "KNO<>'03'", CQodbs::CopyRead::Through), 2);
    EXPECT_EQ(scalar("Select Count(*) From RpItem Where KNO='03'", &target), "0");
    // NOTE comes after PIC, so finding n2 in its place shows that the zero bytes of the picture
    // did not cut off or shift what follows.
    EXPECT_EQ(scalar("Select NA || '/' || NOTE From RpItem Where KNO='02'", &target), "名2/n2");
    EXPECT_EQ(scalar(isPg() ? "Select encode(PIC,'hex') From RpItem Where KNO='02'"
                            : "Select hex(PIC) From RpItem Where KNO='02'", &target).toLower(), "0001ff007a");
    // A failing copy leaves nothing of itself: Other has no column K.
    ASSERT_TRUE(target.Execute("Drop Table Other"));
    ASSERT_TRUE(target.Execute("Create Table Other(K \aLong\b)"));
    ASSERT_TRUE(target.Execute("Delete From RpItem"));
    rec.messages.clear();
    EXPECT_EQ(target.CopyAllTables(&db), -1);
    EXPECT_EQ(scalar("Select Count(*) From Other", &target), "0");
    ASSERT_TRUE(target.Execute("Drop Table Other"));
    ASSERT_TRUE(target.Execute("Create Table Other(N \aLong\b)"));
    // This counts tables, RpItem and Other, not the four rows in them.
    EXPECT_EQ(target.CopyAllTables(&db), 2);
    EXPECT_EQ(scalar("Select Count(*) From RpItem", &target), "3");
    EXPECT_EQ(scalar("Select N From Other", &target), "5");
    EXPECT_FALSE(target.CopyTable(&db, "RpItem;drop", QString()) >= 0);

    // Many rows go across in a few statements, every value as it was, empty ones too; an empty
    // table is refused by a target without its columns, as a full one is.
    ASSERT_TRUE(db.Execute("Create Table Many(N \aLong\b,T \aChar\b(10),M \aNumeric(18,2)\b)"));
    ASSERT_TRUE(target.Execute("Create Table Many(N \aLong\b,T \aChar\b(10),M \aNumeric(18,2)\b)"));
    constexpr int kRows = 2500;
    CQoTransaction fill(&db);
    // The function fills one row per call, with r running from 0 to 2499. Multiples of 7 get a
    // null text, and quarters fit two decimals exactly, so the sums can be compared without
    // rounding.
    ASSERT_EQ(db.RunCommandRows("Insert Into Many(N,T,M) Values(?,?,?)", kRows,
                                [](int r, QVariantList& values) {
                                    values << r << (r % 7 == 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(QStringLiteral("t%1").arg(r)))
                                           << r * 0.25;
                                }),
              1);
    ASSERT_TRUE(fill.Commit());
    {
        CQodbs::StatementCounter sent;
        EXPECT_EQ(target.CopyTable(&db, "Many", QString()), kRows) << target.GetLastError().toStdString();
        // Fewer than 20 statements for 2500 rows means well over a hundred rows in each on
        // average; copying row by row would fail here.
        EXPECT_LT(sent.Count(), 20);
    }
    // Count(T) skips nulls, so it gives 2142 of 2500: 358 of the numbers from 0 to 2499 are
    // multiples of 7.
    const QString facts = "Select Count(*) || '/' || Sum(N) || '/' || Count(T) || '/' || Sum(M) From Many";
    EXPECT_EQ(scalar(facts, &target), scalar(facts));
    EXPECT_EQ(scalar("Select T From Many Where N=2498", &target), "t2498");
    // 2499 is 7 times 357, so its text was null and has to arrive as null, not as an empty string.
    EXPECT_EQ(scalar("Select Count(*) From Many Where N=2499 And T Is Null", &target), "1");
    ASSERT_TRUE(target.Execute("Create Table Empty(K \aLong\b)"));
    ASSERT_TRUE(db.Execute("Create Table Empty(N \aLong\b)"));
    EXPECT_EQ(target.CopyTable(&db, "Empty", QString()), -1);
}
