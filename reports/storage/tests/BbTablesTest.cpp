/*
 * Checks the record classes of the BbInfo tables at two levels. The plain TEST cases look at
 * declarations, default values, generated Where texts and in-memory comparison without opening a
 * database. The TEST_P cases run against the engine fixture's `db`, where the condition texts are
 * proved by the rows they find, and stored values are read back both through the records and
 * through raw SQL. BbTablesTest creates the report tables before each case, while the repair test
 * at the end starts without them and builds an older BbInfo itself.
 */
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"

#include "foundation/database/RecordSql.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/ModuleDataTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Decodes a literal explicitly as UTF-8, so the Chinese names don't depend on an implicit
// conversion.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The fields of a declaration, in order.
QStringList fieldsOf(const CQords& record)
{
    QStringList out;
    for (const CQoDbCol& column : record.GetColumns())
        out << column.field;
    return out;
}

} // namespace

// ---- Declarations and conditions (no database) ----

TEST(BbTablesDeclarationTest, ColumnsAndKeyPositionsOfEveryTable)
{
    // Each record is held as a plain CQords, so the checks below also show that table name,
    // columns and table class survive without the concrete C++ type.
    struct Case {
        CQords record;
        QString table;
        QStringList fields;
        // Zero-based positions in `fields`; -1 means the table has no sub-table number. In BbInfo6
        // HDO comes first, which moves nNo to 1 and sSubNo to 2.
        int reportNo;
        int subNo;
    };
    // CBbInfo7 and CQobbDir are two record classes over the same table, so BbInfo7 appears twice
    // with identical expectations.
    const Case cases[] = {
        {CBbInfo(), "BbInfo", {"nNo", "sNa", "sCopyRight", "sWritePsd", "sReadPsd", "nRowNum", "nColNum", "DEPTAB"}, 0, -1},
        {CBbInfo1(), "BbInfo1", {"nNo", "rectBound", "rectStatic", "sizePaper", "bIsRowFirst", "nScrFact", "nLpFact"}, 0, -1},
        {CBbInfo2(), "BbInfo2", {"nNo", "sFlg", "sValue"}, 0, -1},
        {CBbInfo3(), "BbInfo3", {"nNo", "sFlg", "nxy", "nValue"}, 0, -1},
        {CBbInfo4(), "BbInfo4", {"nNo", "sFlg", "nx", "ny", "sValue"}, 0, -1},
        {CBbInfo5(), "BbInfo5", {"nNo", "sFlg", "nx", "ny", "sValue"}, 0, -1},
        {CBbInfo6(), "BbInfo6", {"HDO", "nNo", "sSubNo", "nx", "ny", "sValue", "DEP"}, 1, 2},
        {CBbInfo7(), "BbInfo7", {"nNo", "sSubNo", "sNa", "srptNo"}, 0, 1},
        {CQobbDir(), "BbInfo7", {"nNo", "sSubNo", "sNa", "srptNo"}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        const CQords& record = c.record;
        // The cast is unchecked: a record may join this list only if its table class derives from
        // CBbBaseTable.
        const auto& table = static_cast<const CBbBaseTable&>(record.TableClass());
        EXPECT_EQ(record.GetTableName(), c.table);
        EXPECT_EQ(fieldsOf(record), c.fields);
        EXPECT_EQ(table.GetReportNoColumn(), c.reportNo);
        EXPECT_EQ(table.GetSubNoColumn(), c.subNo);
        EXPECT_EQ(record.GetTypeNo(), 3);
        EXPECT_TRUE(record.IsUnitStrict());
        EXPECT_EQ(record.GetInt(c.reportNo), 1) << "nNo starts at 1";
    }
}

TEST(BbTablesDeclarationTest, NewRecordsHoldTheirDefaults)
{
    CBbInfo header;
    EXPECT_EQ(header.GetStr(CBbInfo::ColCopyRight), "Qobb-> 8.0");
    // Wide enough for a salted password hash.
    EXPECT_EQ(header.GetColumnWidth(CBbInfo::ColWritePsd), 128);
    EXPECT_EQ(header.GetColumnWidth(CBbInfo::ColReadPsd), 128);
    CBbInfo1 page;
    EXPECT_EQ(page.GetStr(CBbInfo1::ColBound), "200 200 200 200");
    EXPECT_EQ(page.GetStr(CBbInfo1::ColStatic), "1 2 1 1");
    EXPECT_EQ(page.GetStr(CBbInfo1::ColPaper), "2100 2970");
    EXPECT_EQ(page.GetLong(CBbInfo1::ColRowFirst), 0);
    EXPECT_EQ(page.GetLong(CBbInfo1::ColScrFact), 100);
    EXPECT_EQ(page.GetLong(CBbInfo1::ColLpFact), 100);
}

// GetReportWhere puts in a condition only for the columns a table has, so the header ignores the
// sub-table, unit and DEP arguments. A number of -1 drops the nNo condition, but an empty text is
// a value to match: it yields DEP='' or sSubNo='', not a missing condition. If nothing remains,
// the result is empty, without even the word Where. Apostrophes are doubled, so N'1 becomes
// 'N''1'.
TEST(BbTablesDeclarationTest, ReportConditions)
{
    struct Case {
        const char* what;
        // A pointer to the common base lets one array hold different record classes.
        std::unique_ptr<CBbBase> record;
        int nNo;
        QString subNo, unit, dep;
        QString where;
    };
    Case cases[] = {
        {"cells of a unit", std::make_unique<CBbInfo6>(), 5, "N2023", "01", "", "Where nNo=5 And sSubNo='N2023' And HDO='01' And DEP=''"},
        {"all page breaks", std::make_unique<CBbInfo2>(), -1, "", "", "", ""},
        {"directory masters", std::make_unique<CBbInfo7>(), -1, "", "", "", "Where sSubNo=''"},
        {"header", std::make_unique<CBbInfo>(), 4, "N2023", "01", "x", "Where nNo=4"},
        {"quotes escaped", std::make_unique<CBbInfo6>(), 1, "N'1", "0'1", "a'", "Where nNo=1 And sSubNo='N''1' And HDO='0''1' And DEP='a'''"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.record->GetReportWhere(c.nNo, c.subNo, c.unit, c.dep), c.where) << c.what;

    CBbInfo4 formats;
    // The flag is passed as a number but compared as quoted text, because sFlg is a text column.
    EXPECT_EQ(formats.GetKeyWhere(3, 2), "Where nNo=3 And sFlg='2'");
}

// IsSameContent skips what merely says where a record belongs. Directory entries with different
// nNo and sSubNo are equal until srptNo differs; cells with different HDO and DEP are equal until
// their position nx differs.
TEST(BbTablesDeclarationTest, RecordsCompareByReportContent)
{
    CBbInfo7 a, b;
    a.SetReportNo(1);
    b.SetReportNo(2);
    a.SetSubNo("N2023");
    b.SetSubNo("N2024");
    // GetStr returns a reference into the record, so the chained assignment writes the same name
    // into both.
    a.GetStr(CBbInfo7::ColName) = b.GetStr(CBbInfo7::ColName) = u("资产负债表");
    EXPECT_TRUE(a.IsSameContent(b));
    b.GetStr(CBbInfo7::ColReportNo) = "7";
    EXPECT_FALSE(a.IsSameContent(b));

    CBbInfo6 x, y;
    x.SetUnit("01");
    y.SetUnit("02");
    x.GetStr(CBbInfo6::ColDep) = "A";
    x.GetStr(CBbInfo6::ColValue) = y.GetStr(CBbInfo6::ColValue) = "12.5";
    EXPECT_TRUE(x.IsSameContent(y));
    y.GetLong(CBbInfo6::ColX) = 2;
    EXPECT_FALSE(x.IsSameContent(y));

    // The header counts every column but the number.
    CBbInfo h1, h2;
    h2.SetReportNo(9);
    EXPECT_TRUE(h1.IsSameContent(h2));
    h2.GetStr(CBbInfo::ColKinds) = "10";
    EXPECT_FALSE(h1.IsSameContent(h2));
}

// FindReportRecord returns the index of the match in the list and loads that row into the record
// it is called on; -1 means no match.
TEST(BbTablesDeclarationTest, FindReportRecordMatchesNumberAndExactSubTable)
{
    QList<CQords> list;
    // Deduction turns each literal into a const char*, so all three pairs have one type and can
    // share an initializer list.
    for (const auto& [no, sub] : {std::pair{4, "N2023"}, std::pair{4, "N2023\\Y01"}, std::pair{5, "N2023\\Y01"}}) {
        CBbInfo7 e;
        e.SetReportNo(no);
        e.SetSubNo(sub);
        list << e;
    }
    CBbInfo7 found;
    // Index 0 has the same number but only the beginning of the sub-table number, so the search
    // must go on to index 1.
    EXPECT_EQ(found.FindReportRecord(list, 4, "N2023\\Y01"), 1);
    EXPECT_EQ(found.GetSubNo(), "N2023\\Y01");
    // Report 5 exists only as N2023\Y01; the shorter N2023 must not be taken for it.
    EXPECT_EQ(found.FindReportRecord(list, 5, "N2023"), -1);
    // A table without sub-table numbers matches the number alone.
    QList<CQords> headers;
    CBbInfo h;
    h.SetReportNo(4);
    headers << h;
    CBbInfo header;
    EXPECT_EQ(header.FindReportRecord(headers, 4, "whatever"), 0);
    EXPECT_EQ(header.GetSubNo(), "");
}

TEST(BbTablesDeclarationTest, ReportModuleListsTheEightTables)
{
    // Must come before MakeDataType, which can build the module only once its maker is registered.
    InstallReportTables();
    std::unique_ptr<CQoDataType> module(MakeDataType(QoModuleReports));
    ASSERT_TRUE(module);
    QList<CQoTable> tables;
    module->GetTables(tables);
    QStringList names;
    for (const CQoTable& t : tables)
        names << t.record.GetTableName(t.nTab);
    // The comparison covers order as well as names, and BbInfo7 is listed once although two record
    // classes use it.
    EXPECT_EQ(names, QStringList({"BbInfo", "BbInfo1", "BbInfo2", "BbInfo3", "BbInfo4", "BbInfo5", "BbInfo6", "BbInfo7"}));
    // The lookup by table name ignores case.
    EXPECT_TRUE(QoFindTableClassByTable("bbinfo6"));
    // Clears the maker again as the last step, after everything that needs the module, so later
    // tests don't find it registered.
    SetDataTypeMaker(QoModuleReports, nullptr);
}

// ---- On both engines ----

class BbTablesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A fatal assertion or a skip in the base SetUp leaves only that function, so it has to be
        // checked here before `db` is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        QList<CQoTable> tables;
        GetReportTables(tables);
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
    }
    // Adds one directory entry, to the fixture's database unless `on` names another. It returns
    // void because the ASSERT macros need that; a failure ends this helper, not the calling test.
    void entry(int nNo, const QString& subNo, CQodbs* on = nullptr)
    {
        CBbInfo7 e;
        e.SetReportNo(nNo);
        e.SetSubNo(subNo);
        e.GetStr(CBbInfo7::ColName) = u("表") + subNo;
        ASSERT_EQ(e.Insert(on ? on : &db), 1) << (on ? on : &db)->GetLastError().toStdString();
    }
    // Returns the matching directory entries as "number:sub-table" in the record's own sort order,
    // so tests can compare rows and order at once. An empty `where` reads the whole table. The
    // check is an EXPECT because ASSERT can't be used in a function that returns a value.
    QStringList subNos(const QString& where, CQodbs* on = nullptr)
    {
        QList<CQords> rows;
        CBbInfo7 e;
        EXPECT_GE(CQordsSql::Select(e, on ? on : &db, 0, where + e.GetOrderBy(), &rows), 0);
        QStringList out;
        for (const CQords& r : rows)
            out << QStringLiteral("%1:%2").arg(r.GetLong(CBbInfo7::ColNo)).arg(r.GetStr(CBbInfo7::ColSubNo));
        return out;
    }
};

TEST_P(BbTablesTest, EveryTableIsCreatedWithItsColumns)
{
    QList<CQoTable> tables;
    GetReportTables(tables);
    for (const CQoTable& t : tables) {
        CQoDbColArray stored;
        ASSERT_GT(db.GetTableColumns(t.record.GetTableName(), stored), 0) << t.record.GetTableName().toStdString();
        QStringList names;
        for (const CQoDbCol& c : stored)
            names << c.field;
        // Both sides are lowered because PostgreSQL folds unquoted column names to lower case.
        EXPECT_EQ(names.join(',').toLower(), fieldsOf(t.record).join(',').toLower());
    }
    // A password hash fits.
    CBbInfo header;
    header.GetStr(CBbInfo::ColWritePsd) = QString(128, u'h');
    EXPECT_EQ(header.Insert(&db), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(scalar("Select sWritePsd From BbInfo").size(), 128);
}

// The default value of a format depends on its flag: "0 0" is skipped for flag 1 but written for
// flag 7. The comparison is by exact text, so " 1 1" with its leading blank is written although "1
// 1" is not.
TEST_P(BbTablesTest, RecordsHoldingTheirDefaultAreNotWritten)
{
    struct Case {
        int flag;
        const char* value;
        bool written;
    };
    const Case formats[] = {
        {0, "1 1", false}, {1, "0 0", false}, {2, "16777215", false}, {3, "0 0", false},
        {4, "0 0", false}, {5, "0 0", false}, {6, "2 2", false},
        {2, "16777215 16777215", true}, {0, "1 2", true}, {6, "2 3", true},
        {7, "0 0", true}, {0, " 1 1", true},
    };
    int expected = 0;
    for (const Case& c : formats) {
        CBbInfo4 f;
        f.GetStr(CBbInfo4::ColFlag) = QString::number(c.flag);
        f.GetStr(CBbInfo4::ColValue) = c.value;
        // Insert reports 1 even when it skips the row, so only the row count below tells whether
        // something was stored.
        EXPECT_EQ(f.Insert(&db), 1) << c.flag << " " << c.value << db.GetLastError().toStdString();
        // Adds 0 or 1, making a running total over the cases; it ends at 5.
        expected += c.written;
        EXPECT_EQ(count("BbInfo4"), expected) << "flag " << c.flag << " value '" << c.value << "'";
    }

    CBbInfo5 emptyText;
    EXPECT_EQ(emptyText.Insert(&db), 1);
    CBbInfo6 emptyValue;
    EXPECT_EQ(emptyValue.Insert(&db), 1);
    EXPECT_EQ(count("BbInfo5") + count("BbInfo6"), 0);
    // The header and directory are always written.
    CBbInfo header;
    EXPECT_EQ(header.Insert(&db), 1);
    EXPECT_EQ(count("BbInfo"), 1);
}

TEST_P(BbTablesTest, ApostrophesOfCellTextsAreStoredAsControlCharacters)
{
    CBbInfo5 text;
    text.SetReportNo(2);
    text.GetStr(CBbInfo5::ColValue) = "'a'";
    ASSERT_EQ(text.Insert(&db), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(text.GetStr(CBbInfo5::ColValue), "'a'") << "the record keeps what the user typed";
    // Raw SQL bypasses the record's conversion and shows the stored form: 0x0F, a, 0x0F.
    EXPECT_EQ(scalar("Select sValue From BbInfo5"), QString(QChar(0x0F)) + u'a' + QChar(0x0F));

    // Both ways of reading, by report and by a free condition, have to turn the control characters
    // back.
    CBbInfo5 read;
    ASSERT_EQ(read.SelectReportRows(&db, 2, QString(), QString(), QString()), 1);
    EXPECT_EQ(read.GetStr(CBbInfo5::ColValue), "'a'");
    CBbInfo5 selected;
    ASSERT_EQ(selected.Select(&db, "Where nNo=2"), 1);
    EXPECT_EQ(selected.GetStr(CBbInfo5::ColValue), "'a'");
}

TEST_P(BbTablesTest, CellTextLongerThanItsColumnIsRefusedNotCut)
{
    CBbInfo6 cell;
    cell.GetStr(CBbInfo6::ColValue) = QString(251, u'9');
    // Zero and negative results both count as refusal; the empty table then proves that no
    // shortened text was stored.
    EXPECT_LT(cell.Insert(&db), 1);
    EXPECT_EQ(count("BbInfo6"), 0);
    cell.GetStr(CBbInfo6::ColValue) = QString(250, u'9');
    EXPECT_EQ(cell.Insert(&db), 1) << db.GetLastError().toStdString();
}

TEST_P(BbTablesTest, SubTablePrefixMatchesOnlyTheSubTablesBelowIt)
{
    // N20231 shares the leading characters of N2023 without lying below it, and N2023% holds a
    // Like wildcard as ordinary text. Taken as a pattern, that last one would match five of these
    // six rows.
    for (const char* sub : {"", "N2023", "N2023\\Y01", "N2023\\Y01\\R01", "N20231", "N2023%"})
        entry(4, sub);
    entry(5, "N2023\\Y01");
    CBbInfo7 e;
    // "\" is Like's escape on PostgreSQL: unescaped, this prefix would find nothing below N2023.
    EXPECT_EQ(subNos(e.GetReportLikeWhere(4, "N2023\\", "", "")), QStringList({"4:N2023\\Y01", "4:N2023\\Y01\\R01"}));
    // With -1 the search spans all reports, and without a trailing backslash the prefix also finds
    // the entry N2023\Y01 itself.
    EXPECT_EQ(subNos(e.GetReportLikeWhere(-1, "N2023\\Y01", "", "")),
              QStringList({"4:N2023\\Y01", "4:N2023\\Y01\\R01", "5:N2023\\Y01"}));
    // A wildcard in a prefix matches only itself.
    EXPECT_EQ(subNos(e.GetReportLikeWhere(4, "N2023%", "", "")), QStringList({"4:N2023%"}));
    // An empty prefix sets no limit here, unlike in GetReportWhere, where it matches only an empty
    // sub-table number.
    EXPECT_EQ(subNos(e.GetReportLikeWhere(4, "", "", "")).size(), 6);
}

TEST_P(BbTablesTest, UnitAndHostPrefixesOfCells)
{
    const std::tuple<const char*, const char*, int> cells[] = {
        {"01", "A1", 1}, {"0101", "A2", 2}, {"02", "A1", 3}, {"01_", "B", 4}};
    for (const auto& [unit, dep, x] : cells) {
        CBbInfo6 c;
        c.SetUnit(unit);
        c.GetStr(CBbInfo6::ColDep) = dep;
        c.GetLong(CBbInfo6::ColX) = x;
        // A cell with an empty value would be skipped by Insert and the counts below would be too
        // low.
        c.GetStr(CBbInfo6::ColValue) = "1";
        ASSERT_EQ(c.Insert(&db), 1) << db.GetLastError().toStdString();
    }
    CBbInfo6 c;
    // Report 1 is the default number of a new record, so the cells inserted above belong to it.
    // Prefix 01 finds 01, 0101 and 01_; adding DEP prefix A leaves out the one with B.
    EXPECT_EQ(count("BbInfo6", c.GetReportLikeWhere(1, "", "01", "")), 3);
    EXPECT_EQ(count("BbInfo6", c.GetReportLikeWhere(1, "", "01", "A")), 2);
    // An unescaped underscore would stand for one arbitrary character and find 0101 too, giving 2.
    EXPECT_EQ(count("BbInfo6", c.GetReportLikeWhere(1, "", "01_", "")), 1);
    // Deletes just the cell with nx 1, the one holding unit 01 and DEP A1.
    EXPECT_EQ(c.DeleteReportRows(&db, 1, "", "01", "A1"), 1);
    EXPECT_EQ(count("BbInfo6"), 3);
}

// GetPeriodColumns supplies SQL expressions that cut year and month out of sSubNo. The cells and
// the directory share the year expression, but the directory has no month.
TEST_P(BbTablesTest, PeriodExpressionsOfSubTableNumbers)
{
    CQoPeriodCols periods;
    ASSERT_TRUE(CBbInfo6().GetPeriodColumns(&db, 0, periods));
    CQoPeriodCols dirPeriods;
    ASSERT_TRUE(CBbInfo7().GetPeriodColumns(&db, 0, dirPeriods));
    EXPECT_EQ(dirPeriods.year, periods.year);
    EXPECT_TRUE(dirPeriods.month.isEmpty());
    EXPECT_FALSE(CBbInfo5().GetPeriodColumns(&db, 0, periods) && !periods.year.isEmpty());

    // The CBbInfo5 call above was given the same object, so the expressions are fetched again
    // before use.
    ASSERT_TRUE(CBbInfo6().GetPeriodColumns(&db, 0, periods));
    // The letter before the month doesn't matter, and a further level is ignored: N2024\J02 gives
    // 202402 and N2024\Y12\R31 gives 202412. Without a month level only the year remains.
    const std::pair<const char*, const char*> cases[] = {
        {"N2023\\Y05", "202305"}, {"N2023", "2023"}, {"N2024\\J02", "202402"}, {"N2024\\Y12\\R31", "202412"}};
    int x = 0;
    for (const auto& [sub, month] : cases) {
        CBbInfo6 c;
        c.SetSubNo(sub);
        c.GetLong(CBbInfo6::ColX) = ++x;
        c.GetStr(CBbInfo6::ColValue) = "1";
        ASSERT_EQ(c.Insert(&db), 1) << db.GetLastError().toStdString();
        // The texts are joined, never added as numbers ("2023"+"05" would be 2028).
        EXPECT_EQ(scalar("Select " + periods.month + " From BbInfo6 Where nx=" + QString::number(x)).trimmed(), month) << sub;
        EXPECT_EQ(scalar("Select " + periods.year + " From BbInfo6 Where nx=" + QString::number(x)), QString(month).left(4));
    }
}

TEST_P(BbTablesTest, SelectAndDeleteOneReport)
{
    for (int no : {3, 4}) {
        for (int y = 1; y <= 3; ++y) {
            CBbInfo3 r;
            r.SetReportNo(no);
            r.GetStr(CBbInfo3::ColFlag) = "R";
            r.GetLong(CBbInfo3::ColXY) = y;
            r.GetLong(CBbInfo3::ColValue) = 50 + y;
            ASSERT_EQ(r.Insert(&db), 1) << db.GetLastError().toStdString();
        }
    }
    CBbInfo3 r;
    QList<CQords> rows;
    EXPECT_EQ(r.SelectReportRowsOrdered(&db, &rows, 4, "", "", ""), 3);
    EXPECT_EQ(r.SelectReportRowsOrdered(&db, &rows, -1, "", "", ""), 6);
    // Without a list, the row found is loaded into the record itself, as the next check shows.
    EXPECT_GE(r.SelectReportRows(&db, 3, "", "", ""), 1);
    EXPECT_EQ(r.GetReportNo(), 3);
    EXPECT_EQ(r.DeleteReportRows(&db, 4, "", "", ""), 3);
    EXPECT_EQ(count("BbInfo3"), 3);
    // No condition at all never empties a table.
    EXPECT_LT(r.DeleteReportRows(&db, -1, "", "", ""), 1);
    EXPECT_EQ(count("BbInfo3"), 3);
}

TEST_P(BbTablesTest, DirectoryListsTheMasterEntriesAndTravelsWithoutSubTables)
{
    // Entered with report 4 before report 2, so the directory must sort to return them as 2, 4.
    entry(4, "N2023");
    entry(4, "");
    entry(2, "");
    entry(2, "N2024\\Y01");
    QList<CQords> masters;
    ASSERT_EQ(LoadReportDirectory(&db, &masters), 2);
    EXPECT_EQ(masters.at(0).GetLong(CBbInfo7::ColNo), 2);
    EXPECT_EQ(masters.at(1).GetLong(CBbInfo7::ColNo), 4);

    // A second data file on the same engine.
    CQodbs target;
    // The engine kind has to be set before the database is created or opened.
    target.SetKind(kind);
    QString other;
    if (isPg()) {
        other = PgTestServer::shared().createDatabase();
    } else {
        other = dir.filePath(QStringLiteral("另一账套.vqd"));
        ASSERT_TRUE(target.CreateDatabase(other, info)) << target.GetLastError().toStdString();
    }
    ASSERT_TRUE(target.Open(other, info)) << target.GetLastError().toStdString();
    // The new database has no tables yet, so the target table must exist before rows are copied
    // into it.
    ASSERT_TRUE(target.CreateTable(CBbInfo7().BuildTableDef(0))) << target.GetLastError().toStdString();
    ASSERT_TRUE(CQobbDir().CopyWholeTable(&db, &target)) << target.GetLastError().toStdString();
    // Of the four source entries only the two with an empty sub-table number arrive.
    EXPECT_EQ(subNos("", &target), QStringList({"2:", "4:"}));
    target.Close();
}

QOLT_ENGINE_SUITE(BbTablesTest);

// Derives from EngineTest directly: with the tables of BbTablesTest already created, the Create
// Table below would clash with the existing BbInfo.
class BbTablesOfADataFileTest : public EngineTest {};

// A data file of the older form keeps its passwords in columns of 20: the repair widens them
// so that a password hash fits, and keeps what they hold.
TEST_P(BbTablesOfADataFileTest, TheRepairWidensNarrowPasswordColumns)
{
    ASSERT_TRUE(db.Execute("Create Table BbInfo(nNo integer, sNa varchar(20), sCopyRight varchar(10), "
                           "sWritePsd varchar(20), sReadPsd varchar(20), nRowNum integer, nColNum integer, "
                           "DEPTAB varchar(60))"))
        << db.GetLastError().toStdString();
    // Stored before the repair, so reading it afterwards shows that widening kept the row.
    ASSERT_TRUE(db.Execute("Insert Into BbInfo(nNo,sWritePsd) Values(3,'old')"));
    ASSERT_GE(db.RepairTable(CQoTable{0, CBbInfo()}, true), 0) << db.GetLastError().toStdString();
    EXPECT_EQ(scalar("Select sWritePsd From BbInfo Where nNo=3"), "old");
    CBbInfo header;
    header.SetReportNo(4);
    // Fills both password columns to their full 128 characters, so the insert succeeds only if the
    // repair widened both.
    header.GetStr(CBbInfo::ColWritePsd) = header.GetStr(CBbInfo::ColReadPsd) = QString(128, u'h');
    EXPECT_EQ(header.Insert(&db), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(scalar("Select sReadPsd From BbInfo Where nNo=4").size(), 128);
}

QOLT_ENGINE_SUITE(BbTablesOfADataFileTest);
