/*
 * Checks the unit rules without a selector: which code is a leaf, what a record may carry, who may
 * see a unit, what is stored and imported, how two files compare and how a code list becomes a
 * condition. The tests put rows in through the fixture, then read the return value, the
 * connection's last error and the recorded messages. Error text and messages outlast a call, so
 * the case loops that read them clear them first. The unit list is cached and shared as well, and
 * the access test steers it through qoset.stale.
 */
#include "UnitFixture.h"
#include "codetables/UnitSelector.h"

#include <gtest/gtest.h>

QOLT_ENGINE_SUITE(UnitTest);

// Every module asks these before it books anything for a unit, so each answer and each message
// is part of what the operator sees.
TEST_P(UnitTest, TheLeafAndRecordChecksAcceptOnlyWhatTheModeAllows)
{
    putUnits();
    // The table holds 01, 0101, 010101 and 0102. Nothing hangs below 010101 and 0102, so they are
    // leaves; 0101 has a child. The missing 09 is refused in the same words as a parent, and the
    // empty code gets a wording without quotes.
    struct Case {
        const char* code;
        bool leaf;
        const char* leafError;
    } leafCases[] = {
        {"010101", true, ""},
        {"0102", true, ""},
        {"0101", false, "“0101”不是一个末级单位"},
        {"09", false, "“09”不是一个末级单位"},
        {"", false, "这不是一个末级单位"},
    };
    for (const Case& c : leafCases) {
        // Cleared so that the text read below belongs to this case and not to an earlier refusal.
        db.SetErrorText(QString());
        EXPECT_EQ(CheckLeafUnit(QString::fromUtf8(c.code), &db), c.leaf) << c.code;
        if (!c.leaf) {
            EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.leafError)) << c.code;
        }
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << "without a control nothing is shown";

    // Mode 0 wants an existing leaf, so 0101, 99 and the empty code each fail with their own
    // message. Mode 2 also takes a unit with sub-units and the empty code. Mode 1 lets even the
    // missing 99 pass, and mode -1 lets the parent 0101 pass.
    struct RecordCase {
        int mode;
        const char* code;
        int result;
        const char* shownText;
    } recordCases[] = {
        {1, "99", 1, ""},
        {-1, "0101", 1, ""},
        {0, "0101", 0, "0101：此单位存在下级单位！"},
        {2, "0101", 1, ""},
        {0, "010101", 1, ""},
        {0, "99", 0, "99：此单位不存在！"},
        {0, "", 0, "应该选择一个末级核算单位"},
        {2, "", 1, ""},
    };
    for (const RecordCase& c : recordCases) {
        rec.messages.clear();
        CQodw unit;
        unit.SetCode(QString::fromUtf8(c.code));
        EXPECT_EQ(CheckUnitOfRecord(unit, &db, nullptr, c.mode), c.result) << c.mode << " " << c.code;
        EXPECT_EQ(shown(), QString::fromUtf8(c.shownText)) << c.mode << " " << c.code;
        // A loaded name is expected only after a lookup that succeeded; for modes 1 and -1 and for
        // the empty code the test expects nothing of the name.
        if (c.result && c.mode != 1 && c.mode != -1 && *c.code) {
            EXPECT_FALSE(unit.GetName().isEmpty()) << "the unit is loaded: " << c.code;
        }
    }
    EXPECT_EQ(CountRecordsOfClass(QoTableClassOf<CQodwTable>(), &db, 0), 4);
}

// A data file that keeps no units is its own only unit: the empty code is a valid leaf and a
// voucher needs no unit.
TEST_P(UnitTest, WithoutUnitsTheEmptyCodeIsTheOnlyLeafAndEveryCodeIsOpen)
{
    EXPECT_TRUE(CheckLeafUnit(QString(), &db));
    CQodw unit;
    EXPECT_EQ(CheckUnitOfRecord(unit, &db, nullptr, 0), 1);
    EXPECT_TRUE(CheckUnitAccess(QString(), false));
    // No unit 01 exists here, and access is granted all the same.
    EXPECT_TRUE(CheckUnitAccess(QStringLiteral("01"), false));
    EXPECT_TRUE(rec.messages.isEmpty()) << shown().toStdString();
}

// The record rights fill the operators column; here it is set directly on the cached units.
TEST_P(UnitTest, DataAccessFollowsTheUnitsOperatorsColumn)
{
    putUnits();
    QList<CQords>* units = GetAllUnits();
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->size(), 4);
    // With both flags down the cached list stays in use; a fresh read would lose the operators
    // written into it below.
    qoset.stale[0] = qoset.stale[1] = false;
    // GetStr gives a reference, so the assignment changes the cached unit itself and nothing in
    // the database.
    const auto setOperators = [&](const QString& code, const QString& operators) {
        for (CQords& unit : *units) {
            if (unit.GetCode() == code)
                unit.GetStr(CQodw::ColOperators) = operators;
        }
    };
    // The results fit a current operator 101. An empty column is open, "101;102" names the
    // operator, "102" does not, and "101*" is a partial hold that does not open the unit itself.
    // 0102 is judged by its own column, so the refusal on 01 does not reach it. The empty code
    // asks for all units, and one withheld unit is enough to refuse it. The unknown 99 is granted.
    struct Case {
        const char* code;
        const char* operators; // of unit 01
        bool granted;
        const char* refusal;
    } cases[] = {
        {"01", "", true, ""},
        {"01", "101;102", true, ""},
        {"01", "102", false, "当前操作员没有01(总部)的数据访问权！"},
        {"01", "101*", false, "当前操作员没有01(总部)的数据访问权！"},
        {"0102", "102", true, ""},
        {"", "102", false, "当前操作员没有全部单位的数据访问权！"},
        {"", "101", true, ""},
        {"99", "102", true, ""},
    };
    for (const Case& c : cases) {
        setOperators(QStringLiteral("01"), QString::fromUtf8(c.operators));
        db.SetErrorText(QString());
        EXPECT_EQ(CheckUnitAccess(QString::fromUtf8(c.code), false), c.granted) << c.code << " " << c.operators;
        EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.refusal)) << c.code << " " << c.operators;
    }
    EXPECT_TRUE(rec.messages.isEmpty());

    setOperators(QStringLiteral("01"), QStringLiteral("102"));
    // With true the refusal is shown as a message, where the calls with false left it in the error
    // text alone.
    EXPECT_FALSE(CheckUnitAccess(QStringLiteral("01"), true));
    EXPECT_EQ(shown(), QStringLiteral("当前操作员没有01(总部)的数据访问权！"));

    // The granted units keep what the operator holds in part, so that the tree still leads there.
    setOperators(QStringLiteral("01"), QStringLiteral("101*"));
    // 0101 now belongs to 102 alone and drops out of the granted list, while 010101 below it
    // stays. 01 stays because of its partial mark, although CheckUnitAccess refuses that unit.
    setOperators(QStringLiteral("0101"), QStringLiteral("102"));
    // Only this flag is raised: the granted list is built again from the edited units, while the
    // units themselves must not be read afresh.
    qoset.stale[1] = true;
    const QList<CQords>* granted = GetGrantedUnits();
    ASSERT_NE(granted, nullptr);
    QStringList codes;
    for (const CQords& unit : *granted)
        codes << unit.GetCode();
    EXPECT_EQ(codes, (QStringList{"01", "010101", "0102"}));
}

// Units that cannot be read prove no grant: the check refuses rather than opening every unit.
TEST_P(UnitTest, AnUnreadableUnitTableRefusesAccess)
{
    putUnits();
    // The table goes before this test first asks for the units, so GetAllUnits has to read it and
    // fails.
    ASSERT_TRUE(db.DropTable(QStringLiteral("Qodw")));
    db.SetShowErrors(false);
    // Null means the read failed, which differs from a table without units: there every code is
    // open, here even the empty code is refused.
    EXPECT_EQ(GetAllUnits(), nullptr);
    EXPECT_FALSE(CheckUnitAccess(QStringLiteral("0102"), false));
    EXPECT_FALSE(CheckUnitAccess(QString(), false));
    EXPECT_FALSE(db.GetLastError().isEmpty());
}

// This product links no data files of other kinds: a stored type is always the default, and
// only the two summary modes stay.
TEST_P(UnitTest, SavingAndImportingKeepOnlyKnownDataFileTypesAndSummaryModes)
{
    // Whatever file type goes in, -1 is stored. The summary modes 0 and 1 are kept, and others
    // such as 2 or -7 fall back to -1.
    struct Case {
        int ext;
        int hz;
        int storedExt;
        int storedHz;
    } cases[] = {{3, 2, -1, -1}, {0, 0, -1, 0}, {-5, 1, -1, 1}, {-1, -7, -1, -1}};
    int n = 0;
    for (const Case& c : cases) {
        CQodw unit;
        // Gives 01, 02, 03 and 04, a new code for each case. A tenth case would make the
        // three-character 010.
        const QString code = QStringLiteral("0%1").arg(++n);
        unit.SetCode(code);
        unit.SetName(QStringLiteral("单位") + code);
        unit.GetStr(CQodw::ColShortName) = code;
        unit.GetLong(CQodw::ColFileType) = c.ext;
        unit.GetLong(CQodw::ColSummaryMode) = c.hz;
        int sameName = 1;
        ASSERT_EQ(unit.InsertRecord(&db, 0, sameName), 1) << db.GetLastError().toStdString();
        EXPECT_EQ(scalar(QStringLiteral("Select EXT From Qodw Where KNO='%1'").arg(code)).toInt(), c.storedExt) << n;
        EXPECT_EQ(scalar(QStringLiteral("Select HZ From Qodw Where KNO='%1'").arg(code)).toInt(), c.storedHz) << n;
    }

    // The summary mode is taken as a word or as a number: "科目转换" and "1" both give 1, "直接" gives
    // 0, and unknown or empty text gives -1. The file type gives -1 even for "vqd".
    struct Cell {
        int column;
        const char* text;
        int value;
    } cells[] = {
        {CQodw::ColSummaryMode, "科目转换", 1}, {CQodw::ColSummaryMode, "直接", 0}, {CQodw::ColSummaryMode, "x", -1},
        {CQodw::ColSummaryMode, "", -1},        {CQodw::ColSummaryMode, "1", 1},   {CQodw::ColFileType, "vqd", -1},
        {CQodw::ColFileType, "", -1},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(CQodw::ImportedModeValue(c.column, QString::fromUtf8(c.text)), c.value) << c.text;

    // A sheet row: code, name, short name and the summary mode as a word.
    CQoDbColArray sheet;
    for (int column : {int(CQodw::ColCode), int(CQodw::ColName), int(CQodw::ColShortName), int(CQodw::ColSummaryMode)}) {
        CQoDbCol descriptor;
        descriptor.tag = column;
        // The size is read before the append, so width carries the cell's position in the row: 0,
        // 1, 2 and 3, with the summary mode in cell 3. The order of the columns here must match
        // the order of the cells in row.
        descriptor.width = int(sheet.size());
        sheet << descriptor;
    }
    CQords row(QList<CQov>{CQov("09"), CQov("导入单位"), CQov("导入"), CQov("科目转换")});
    // Code, name and short name are set by hand but the summary mode is not, so the 1 read back at
    // the end has to come from the row's word.
    CQodw imported;
    imported.SetCode(QStringLiteral("09"));
    imported.SetName(QStringLiteral("导入单位"));
    imported.GetStr(CQodw::ColShortName) = QStringLiteral("导入");
    ASSERT_EQ(imported.InsertImportedRow(&db, 0, sheet, row), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("Select HZ From Qodw Where KNO='09'")), QStringLiteral("1"));
}

TEST_P(UnitTest, ListsShowNoLinkedDataFilesAndExternalUnitsNoOperators)
{
    const auto fields = [](int nTab) {
        CQodw unit;
        CQoDbColArray columns;
        unit.GetListColumns(nTab, columns);
        QStringList out;
        for (const CQoDbCol& c : columns)
            out << c.field;
        return out;
    };
    // Neither list has EXT or HZ, and the second differs from the first only by the missing OPR.
    EXPECT_EQ(fields(0), (QStringList{"KNO", "NA", "JA", "MAR", "MGR", "TEL", "ADR", "OPR", "NT"}));
    EXPECT_EQ(fields(1), (QStringList{"KNO", "NA", "JA", "MAR", "MGR", "TEL", "ADR", "NT"}));

    CQodw unit;
    QString text;
    const struct {
        int column;
        int value;
        const char* text;
    } modes[] = {{CQodw::ColSummaryMode, -1, "默认"}, {CQodw::ColSummaryMode, 0, "直接"},
                 {CQodw::ColSummaryMode, 1, "科目转换"}, {CQodw::ColFileType, -1, "默认"}};
    // Each case writes the raw number into the record, and GetCellText has to turn it into the
    // word. The value -1 reads the same for both columns.
    for (const auto& m : modes) {
        unit.GetLong(m.column) = m.value;
        ASSERT_TRUE(unit.GetCellText(text, 0, m.column, true));
        EXPECT_EQ(text, QString::fromUtf8(m.text)) << m.column << " " << m.value;
    }
}

// The reason names the files as the connections give them, the one with units first.
TEST_P(UnitTest, ComparingTheUnitsOfTwoDataFilesBeforeAMerge)
{
    CQodbs other;
    other.SetKind(kind);
    QString otherName;
    // A PostgreSQL database comes ready from the shared test server, while the other kinds first
    // create a file in the fixture's directory. Both are then opened the same way.
    if (isPg()) {
        otherName = PgTestServer::shared().createDatabase();
    } else {
        otherName = dir.filePath(QStringLiteral("另一账套.vqd"));
        ASSERT_TRUE(other.CreateDatabase(otherName, info)) << other.GetLastError().toStdString();
    }
    ASSERT_TRUE(other.Open(otherName, info)) << other.GetLastError().toStdString();
    // The definition comes from CQodw itself, so the table has the columns that class works with.
    ASSERT_TRUE(other.CreateTable(CQodw().BuildTableDef(0)));
    const QString ours = db.GetDataFileName(true);
    const QString theirs = other.GetDataFileName(true);
    // A failing ASSERT_TRUE in here leaves only the lambda and not the test; it is allowed because
    // the lambda returns nothing.
    const auto reset = [&] {
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From Qodw")));
        ASSERT_TRUE(other.Execute(QStringLiteral("Delete From Qodw")));
    };

    EXPECT_TRUE(CompareUnitsOfFiles(&db, &other)) << "neither file has units";

    // The last argument sends the unit to the second file; without it the unit goes to the
    // fixture's own database.
    putUnit("01", "", "总部", 0, &other);
    EXPECT_FALSE(CompareUnitsOfFiles(&db, &other));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("“%1”带集团核算，但“%2”不集团核算").arg(theirs, ours));

    reset();
    putUnit("01", "", "总部");
    EXPECT_FALSE(CompareUnitsOfFiles(&db, &other));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("“%1”带集团核算，但“%2”不集团核算").arg(ours, theirs));

    // 总帐 and 总账 are one name; a unit only in the first file does not matter.
    reset();
    putUnit("01", "", "总帐");
    putUnit("02", "", "分部");
    putUnit("01", "", "总账", 0, &other);
    EXPECT_TRUE(CompareUnitsOfFiles(&db, &other)) << db.GetLastError().toStdString();

    // A unit only in the second file does.
    putUnit("03", "", "三部", 0, &other);
    EXPECT_FALSE(CompareUnitsOfFiles(&db, &other));
    EXPECT_EQ(db.GetLastError(), ours + QStringLiteral("中没有03(三部)"));

    reset();
    putUnit("01", "", "总部");
    putUnit("01", "", "分部", 0, &other);
    EXPECT_FALSE(CompareUnitsOfFiles(&db, &other));
    // The second file's unit is named first, here 分部, then the one of the first file.
    EXPECT_EQ(db.GetLastError(), QStringLiteral("两数据文件中01(分部)、01(总部)名称不一致"));

    // Builds on the rows above. Renaming our 01 to 分部 removes the name difference, so what remains
    // is that our 01 now has a child while theirs has none. That 0101 exists only in the first
    // file does not matter.
    putUnit("0101", "01", "本部");
    EXPECT_TRUE(db.Execute(QStringLiteral("Update Qodw Set NA='分部' Where KNO='01'")));
    EXPECT_FALSE(CompareUnitsOfFiles(&db, &other));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("01(分部)在“%1”中是末级，但在“%2”中不是").arg(theirs, ours));

    // A failed read of the second file reaches the first connection.
    ASSERT_TRUE(other.DropTable(QStringLiteral("Qodw")));
    other.SetShowErrors(false);
    db.SetErrorText(QString());
    EXPECT_FALSE(CompareUnitsOfFiles(&db, &other));
    EXPECT_FALSE(db.GetLastError().isEmpty());
    other.Close();
}

// The condition reaches the database as escaped prefixes: a quote, "%" or "_" in a code is
// just a character.
TEST_P(UnitTest, ACodeListConditionMatchesTheListedPrefixesLiterally)
{
    // The list holds neighbours that a wrong pattern would catch. An unescaped "%" or "_" would
    // bring in 0x9 and 0y9, and a search anywhere in the code would find 203 inside 2030.
    const QStringList units{"01", "0101", "0102", "02", "0203", "020301", "0204", "2030",
                            "0'1", "0'12", "0%9", "0x9", "0_9", "0y9"};
    int n = 0;
    for (const QString& unit : units)
        book(++n, unit, QStringLiteral("1001"));
    const auto matched = [&](const QString& list) {
        QString condition;
        BuildCodeListCondition(condition, list, QStringLiteral("HDO"));
        // The condition is appended right after "1=1", so it has to bring its own leading And.
        QStringList found = column(QStringLiteral("Select HDO From TestBook Where 1=1") + condition +
                                   QStringLiteral(" Order By HDO"));
        // Sorted again because databases may order signs such as "%" and "_" by their own
        // collation, while this sort goes by character value.
        found.sort();
        return found;
    };
    // 01 brings 0101 and 0102 along, and 0203 brings 020301 but not 0204. The empty entry between
    // the semicolons must be skipped, since an empty prefix would match every row.
    EXPECT_EQ(matched(QStringLiteral("01;;0203")), (QStringList{"01", "0101", "0102", "0203", "020301"}));
    EXPECT_EQ(matched(QStringLiteral("0'1;0%;0_")), (QStringList{"0%9", "0'1", "0'12", "0_9"}));
    QString none;
    // A list of separators alone adds no condition, so the query stays unrestricted.
    BuildCodeListCondition(none, QStringLiteral(";;"), QStringLiteral("HDO"));
    EXPECT_TRUE(none.isEmpty());
}
