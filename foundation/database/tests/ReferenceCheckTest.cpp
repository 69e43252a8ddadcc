/*
 * Checks how account codes are guarded, renamed, deleted and copied together with the rows that
 * refer to them. SetUp creates four small tables, fills three of them and registers their list
 * through SetQoListServices, from which the functions under test learn which columns refer to
 * accounts. A test then builds an account record in memory, passes it to one of those functions
 * and compares the returned value, the last error and the remaining rows. The expected values are
 * worked out from the SetUp rows, so a change there shifts the results of many tests.
 */
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/RecordTransfer.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/database/tests/RecordTables.h"

namespace {

// Four tables of the kind the modules declare: units, a coded account table kept per unit,
// voucher rows that refer to accounts twice, and balances that go with their account.
CQoDbCol textCol(const char* field, const char* caption, int width, int kind = QoKindNormal, bool key = false)
{
    return Col::Text(field, caption, width).Key(key).Kind(kind);
}

class CRtUnitTable : public CQoList {
public:
    CRtUnitTable() : CQoList(QStringLiteral("CRtUnit")) {}
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << textCol("KNO", "单位代码", 12, QoKindCode, true) << textCol("NA", "单位名称", 40, QoKindName);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("单位"); }
};

class CRtAcctTable : public CQoList {
public:
    // The SQL and the relations below call this table RtAcct, without the leading C of the class
    // name.
    CRtAcctTable() : CQoList(QStringLiteral("CRtAcct")) {}
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << textCol("KNO", "科目代码", 20, QoKindCode, true) << textCol("FNO", "父码", 20, QoKindParent)
                << textCol("NA", "科目名称", 40, QoKindName);
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return true; }
    bool IsHierarchical() const override { return true; }
    bool IsCodeSet() const override { return true; }
    QString GetCaption(int) const override { return QStringLiteral("科目"); }
};

// Referring tables: the columns named in refs refer to accounts.
class CRtRowsBase : public CQoList {
public:
    CRtRowsBase(const char* name, const char* caption, bool cascade)
        : CQoList(QString::fromLatin1(name)), m_caption(QString::fromUtf8(caption)), m_cascade(cascade)
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        // DF has the same width as KM because both hold account codes. NF is text of year kind,
        // which the period deletion test relies on.
        columns << Col::Int("ID", "序号").Key() << textCol("KM", "科目", 20)
                << textCol("DF", "对方科目", 20) << textCol("NF", "年度", 4, QoKindYear);
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return true; }
    QString GetCaption(int) const override { return m_caption; }
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override
    {
        CQoList::GetFieldRelations(db, nTab, relations);
        // The last argument marks a cascade relation. Such rows do not count as use of the account
        // and are deleted with it, whereas a plain relation blocks the code.
        relations << CFieldRalate("RtAcct", "KM", QString(), m_cascade);
        // A cascade table declares KM alone, so its DF column is no reference to an account.
        if (!m_cascade)
            relations << CFieldRalate("RtAcct", "DF", QString(), false);
        return int(relations.size());
    }

private:
    QString m_caption;
    bool m_cascade;
};

class CRtVoucherTable : public CRtRowsBase {
public:
    CRtVoucherTable() : CRtRowsBase("CRtVoucher", "凭证", false) {}
};
class CRtBalanceTable : public CRtRowsBase {
public:
    CRtBalanceTable() : CRtRowsBase("CRtBalance", "余额", true) {}
};
// Declared by a module but absent from older data files.
class CRtLaterTable : public CRtRowsBase {
public:
    CRtLaterTable() : CRtRowsBase("CRtLater", "预算", false) {}
};
// A referring table whose update the data file refuses.
class CRtLockedTable : public CRtRowsBase {
public:
    CRtLockedTable() : CRtRowsBase("CRtLocked", "锁定", false) {}
};

class TableList : public CQoListServices {
public:
    // Hands out a copy of the current list at each call, so a table that a test adds after SetUp
    // is seen by the next function that asks.
    void GetTables(QList<CQoTable>& out, int) override { out = tables; }
    CQords* GetDataFileRecord() override { return dataFile; }
    CQords* GetOperatorRecord() override { return op; }
    template <class T>
    void add()
    {
        tables << CQoTable{0, CQords(QoTableClassOf<T>())};
    }
    QList<CQoTable> tables;
    // Neither record is owned here. Both stay null until a test sets them.
    CQords* dataFile = nullptr;
    CQords* op = nullptr;
};

// The record is built in memory and need not exist in RtAcct: code 02 is never inserted there, yet
// the tests check its use.
CQords acct(const QString& unit, const QString& code, const QString& name)
{
    CQords r(QoTableClassOf<CRtAcctTable>());
    r.SetUnit(unit);
    r.SetCode(code);
    r.SetName(name);
    return r;
}

class ReferenceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone. Without
        // this check the lines below would go on with a database that may not be open.
        if (HasFatalFailure() || IsSkipped())
            return;
        services.add<CRtUnitTable>();
        services.add<CRtAcctTable>();
        services.add<CRtVoucherTable>();
        services.add<CRtBalanceTable>();
        SetQoListServices(&services);
        for (const CQoTable& t : services.tables)
            ASSERT_TRUE(CreateTestTable(db, t.record)) << db.GetLastError().toStdString();
        // 0103 is a sub-code of 01. 0A1 and 0_ are there as a pair: read as a Like pattern, 0_
        // would also match the start of 0A1.
        for (const char* code : {"01", "0103", "05", "0A1", "0_"})
            ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into RtAcct(HDO,KNO,NA) Values('01','%1','账')").arg(code)));
        // Unit 011 begins with 01 and unit 02 repeats code 0103, so a check that compares units by
        // prefix or ignores them gives wrong results.
        addRows("RtVoucher", {{"01", "0103", "02"}, {"01", "0A1", ""}, {"011", "0103", ""}, {"02", "0103", ""}});
        addRows("RtBalance", {{"01", "0103", ""}, {"01", "01", ""}, {"02", "0103", ""}});
    }
    // The registered pointer refers to a member of this fixture, so it is cleared before the
    // fixture is destroyed.
    void TearDown() override { SetQoListServices(nullptr); }

    struct Row {
        const char* unit;
        const char* km;
        const char* df;
        const char* year = "2022";
    };
    void addRows(const QString& table, const QList<Row>& rows, CQodbs* on = nullptr)
    {
        // Numbering continues from the row count, which keeps ID unique as long as no rows were
        // deleted before.
        int id = count(table) + 1;
        // The codes go in through one arg call with several values, so a percent sign followed by
        // a digit inside a code is not taken for a placeholder.
        for (const Row& r : rows)
            ASSERT_TRUE((on ? on : &db)->Execute(QStringLiteral("Insert Into %1(HDO,ID,KM,DF,NF) Values('%2',%3,'%4','%5','%6')")
                                                     .arg(table, r.unit)
                                                     .arg(id++)
                                                     .arg(EscapeLiteral(r.km), EscapeLiteral(r.df), r.year)));
    }
    // Every row of a table as "unit/km/df", in order.
    QStringList rows(const QString& table, CQodbs* on = nullptr)
    {
        // The explicit order makes the result comparable on either engine, since SQL promises no
        // row order without it. ID settles ties between equal rows.
        QStringList cols[3];
        (on ? on : &db)->QueryColumns(QStringLiteral("Select HDO,KM,DF From %1 Order By HDO,KM,DF,ID").arg(table), cols, 3);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << cols[0][i] + u'/' + cols[1][i] + u'/' + cols[2][i];
        return out;
    }

    TableList services;
};

} // namespace

TEST_P(ReferenceTest, InUseMessageNamesEveryPlaceInTheTablesWords)
{
    // The name in the message comes from this record, as the stored row of 0103 has a different
    // one.
    CQords a = acct("01", "0103", "现金");
    EXPECT_EQ(CheckCodeInTables(a, &db, 0), 1);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("科目：0103(现金)已在凭证(科目)中被使用"));
    // The error field is the account's own code column, not the KM column where the use was found.
    EXPECT_EQ(db.GetErrorField(), QStringLiteral("KNO"));
    // The opposite-account column makes a second place.
    CQords b = acct("01", "02", "银行");
    // No KM begins with 02 yet. The use is found in DF, which holds 02 from SetUp and now 0201 as
    // well.
    addRows("RtVoucher", {{"01", "0104", "0201"}});
    EXPECT_EQ(CheckCodeInTables(b, &db, 0), 1);
    addRows("RtVoucher", {{"01", "02", ""}});
    // Still 1 with two places in use, so the result is not a count of places.
    EXPECT_EQ(CheckCodeInTables(b, &db, 0), 1);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("科目：02(银行)已在凭证(科目)，凭证(对方科目)中被使用"));
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(ReferenceTest, InUseCases)
{
    // With subtree set, codes that begin with the given code count as well. For example, 02/0103
    // gives 1 through the voucher row of that unit, while 011/0104 gives 0 because that unit holds
    // 0103 alone.
    struct Case {
        const char* unit;
        const char* code;
        bool subtree;
        QStringList skip;
        int expected;
    } cases[] = {
        {"01", "01", true, {}, 1},               // a sub-code is referred to
        {"01", "01", false, {}, 0},              // only the exact code; the cascade row does not count
        {"01", "0103", true, {"rtvoucher"}, 0},  // skipped tables, compared without case
        {"011", "0104", true, {}, 0},
        {"01", "0_", true, {}, 0},               // "_" matches only itself, not the "A" of 0A1
        {"01", "0%", true, {}, 0},
        {"01", "0'1", true, {}, 0},
        {"0", "0103", true, {}, 0},              // unit "0" is not a prefix of "01" or "011"
        {"02", "0103", false, {}, 1},
        {"01", "", true, {}, 0},                 // an empty code never stands for every row
    };
    for (const Case& c : cases) {
        CQords a = acct(c.unit, c.code, "名");
        EXPECT_EQ(CheckInUse(a, &db, 0, c.subtree, false, c.skip), c.expected) << c.unit << "/" << c.code;
    }
    // The restricted check considers only relations of kind bit 1.
    EXPECT_EQ(CheckInUse(acct("01", "0103", "名"), &db, 0, true, true), 0);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(ReferenceTest, CodesInUseAreSelected)
{
    CQords a = acct("01", "", "");
    QList<CQords> used;
    // The result equals the number of accounts selected. 05 is missing because no row refers to
    // it, and 02 because it appears in DF but is no row of RtAcct.
    ASSERT_EQ(BuildReferenceCheckSql(a, &db, 0, &used), 3) << db.GetLastError().toStdString();
    QStringList codes;
    for (const CQords& r : used)
        codes << r.GetCode();
    // 01 through its sub-code 0103; "0_" is no pattern for "0A1".
    EXPECT_EQ(codes, QStringList({"01", "0103", "0A1"}));
    // Without the vouchers just the balances remain, and their cascade relation does not count as
    // use.
    ASSERT_EQ(BuildReferenceCheckSql(a, &db, 0, &used, {"RtVoucher"}), 0);
}

TEST_P(ReferenceTest, ChangingCodeRewritesEveryReferringTable)
{
    services.add<CRtLaterTable>();  // declared, never created: forgiven
    const CQords previous = acct("01", "01", "账");
    const CQords changed = acct("01", "05", "账");
    // The leading 01 is exchanged and the rest kept, so 0103 becomes 0503. 0A1 and the DF value 02
    // do not begin with 01 and stay, as do the rows of units 011 and 02.
    ASSERT_TRUE(ReplaceCodePrefix(changed, &db, 0, previous, true)) << db.GetLastError().toStdString();
    EXPECT_EQ(rows("RtVoucher"), QStringList({"01/0503/02", "01/0A1/", "011/0103/", "02/0103/"}));
    EXPECT_EQ(rows("RtBalance"), QStringList({"01/05/", "01/0503/", "02/0103/"}));
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(ReferenceTest, CodeWithQuoteIsReplacedAsItself)
{
    addRows("RtVoucher", {{"01", "0'1", "0'19"}});
    // The old code has three characters but four once its quote is doubled for SQL, so the tail
    // must be cut by the plain length: 0'19 keeps its 9 and becomes 7%19. The %1 in the new code
    // must survive as text too.
    ASSERT_TRUE(ReplaceCodePrefix(acct("01", "7%1", ""), &db, 0, acct("01", "0'1", ""), true, "RtVoucher"));
    EXPECT_EQ(rows("RtVoucher"), QStringList({"01/0103/02", "01/0A1/", "01/7%1/7%19", "011/0103/", "02/0103/"}));
}

TEST_P(ReferenceTest, FailureHalfWayLeavesEveryTableAsItWas)
{
    services.add<CRtLockedTable>();
    // SetUp has already created its tables, so one added afterwards must be created here.
    ASSERT_TRUE(CreateTestTable(db, services.tables.last().record));
    addRows("RtLocked", {{"01", "0103", ""}, {"01", "0503", ""}});
    // Renaming 01 to 05 would turn 0103 into 0503, which the second row already holds, so the
    // unique index refuses the update.
    ASSERT_TRUE(db.Execute("Create Unique Index RtLocked_9 On RtLocked(KM)"));
    const QStringList vouchers = rows("RtVoucher"), balances = rows("RtBalance"), locked = rows("RtLocked");
    // Clears any earlier text, so that the error found below must come from this call.
    db.SetErrorText(QString());
    EXPECT_FALSE(ReplaceCodePrefix(acct("01", "05", ""), &db, 0, acct("01", "01", ""), true));
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_EQ(rows("RtVoucher"), vouchers);
    EXPECT_EQ(rows("RtBalance"), balances);
    EXPECT_EQ(rows("RtLocked"), locked);
    // The failed call must also close its transaction, or later work on this connection would run
    // inside it.
    EXPECT_FALSE(db.IsInTransaction());
}

TEST_P(ReferenceTest, CascadeRowsGoWithTheirCode)
{
    // Removes the balance rows of 01 and of its sub-code 0103 in unit 01. The voucher relation is
    // not a cascade, so all four vouchers stay.
    ASSERT_TRUE(DeleteReferencingRows(acct("01", "01", ""), &db, 0));
    EXPECT_EQ(rows("RtBalance"), QStringList({"02/0103/"}));
    EXPECT_EQ(count("RtVoucher"), 4);
    // A missing cascade table fails the deletion.
    ASSERT_TRUE(db.Execute("Alter Table RtBalance Rename To RtGone"));
    // Unlike the rename, which forgives a declared table that was never created, deletion must
    // report the missing table.
    EXPECT_FALSE(DeleteReferencingRows(acct("02", "01", ""), &db, 0));
    EXPECT_FALSE(db.IsInTransaction());
}

TEST_P(ReferenceTest, PeriodDeletion)
{
    addRows("RtBalance", {{"01", "01", "", "2021"}, {"01", "01", "", "2023"}, {"01", "01", "", "0005"}, {"01", "01", "", ""}});
    const CQords balance(QoTableClassOf<CRtBalanceTable>());
    // A bound of -1 is open. Of seven rows, the three from 2022 and the one from 2023 go, in
    // whichever unit they are, leaving 2021, 0005 and the empty year.
    ASSERT_TRUE(DeletePeriodRange(balance, &db, 0, 0, 2022, -1));
    EXPECT_EQ(count("RtBalance"), 3);
    // The number 5 has to match the stored text 0005, so years are compared in four-digit form.
    ASSERT_TRUE(DeletePeriodRange(balance, &db, 0, 0, 5, 5));
    EXPECT_EQ(count("RtBalance", "Where NF='2021'"), 1);
    // Rows without a year belong to every year: an upper bound alone keeps them too.
    ASSERT_TRUE(DeletePeriodRange(balance, &db, 0, 0, -1, 2021));
    EXPECT_EQ(count("RtBalance"), 1);
    EXPECT_EQ(count("RtBalance", "Where NF=''"), 1);
    // A table without a year deletes nothing.
    EXPECT_TRUE(DeletePeriodRange(acct("", "", ""), &db, 0, 0, -1, -1));
    EXPECT_EQ(count("RtAcct"), 5);
}

TEST_P(ReferenceTest, OneUnitCopyBetweenDataFiles)
{
    CQodbs dest;
    dest.SetKind(kind);
    // The server creates a database and returns its name, whereas the other engine needs a file
    // path and creates the file in the next step.
    QString name = isPg() ? PgTestServer::shared().createDatabase() : dir.filePath("目标.vqd");
    if (!isPg()) {
        ASSERT_TRUE(dest.CreateDatabase(name, info));
    }
    ASSERT_TRUE(dest.Open(name, info)) << dest.GetLastError().toStdString();
    const CQords voucher(QoTableClassOf<CRtVoucherTable>());
    ASSERT_TRUE(CreateTestTable(dest, voucher));
    // The destination's own rows, among them a real unit "X".
    ASSERT_TRUE(dest.Execute("Insert Into RtVoucher(HDO,ID,KM,DF,NF) Values('01',50,'09','',''),('X',51,'08','','')"));
    // Copies the source rows of unit 01 into the destination as unit 05. Source units 011 and 02
    // are left out, and the destination's own row of unit 01 keeps its unit.
    ASSERT_TRUE(UpdateReferences(voucher, 0, "05", &dest, "01", &db)) << dest.GetLastError().toStdString();
    EXPECT_EQ(rows("RtVoucher", &dest), QStringList({"01/09/", "05/0103/02", "05/0A1/", "X/08/"}));
    // A failing copy (the source lacks the table) leaves the destination as it was.
    const QStringList before = rows("RtVoucher", &dest);
    ASSERT_TRUE(db.Execute("Drop Table RtVoucher"));
    EXPECT_FALSE(UpdateReferences(voucher, 0, "06", &dest, "01", &db));
    EXPECT_EQ(rows("RtVoucher", &dest), before);
    ASSERT_TRUE(CreateTestTable(dest, acct("", "", "")));
    // The source comes first here and the destination second, the reverse of UpdateReferences. All
    // five accounts are copied, without a choice of unit.
    EXPECT_TRUE(CopyWholeTable(acct("", "", ""), &db, &dest, 0));
        EXPECT_EQ(scalar("Select Count(*) From RtAcct", &dest), QStringLiteral("5"));
}

TEST_P(ReferenceTest, CurrentRecordsComeFromTheApplication)
{
    // With no records set, the answers are empty strings and nothing fails.
    EXPECT_EQ(GetCurrentUnitName(), QString());
    EXPECT_EQ(GetCurrentOperatorCode(), QString());
    // Account records serve here because the functions tested need no more than a code and a name.
    CQords file = acct("", "2024", "澜启单位");
    CQords op = acct("", "001", "张三");
    services.dataFile = &file;
    services.op = &op;
    EXPECT_EQ(GetCurrentUnitName(), QStringLiteral("澜启单位"));
    EXPECT_EQ(GetCurrentOperatorCode(), QStringLiteral("001"));
    EXPECT_EQ(GetCurrentOperatorName(), QStringLiteral("张三"));
    // The caller gets the application's own record, not a copy.
    EXPECT_EQ(GetCurrentDataFile(), &file);
}

// Parameterized tests run only when a suite is instantiated for them, which is what supplies the
// engine to each test.
QOLT_ENGINE_SUITE(ReferenceTest);
