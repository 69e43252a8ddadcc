#include "ExchangeFixture.h"

#include "exchange/CwUpgrade.h"
#include "shell/ModuleIds.h"

#include <algorithm>

namespace {

// The budget indicators as far as the upgrade asks for them: registered, nothing more.
class CUpgradeBudgetStub : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(QoModuleBudget, QStringLiteral("预算"), 0); }
};

// A module in the budget indicators' place that is not them.
class CUpgradeOtherStub : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(90, QStringLiteral("其他"), 0); }
};

} // namespace

// A data file of the current structure that a script turns back into the earlier one: the
// tables the accounting upgrade touches, in their old form, with rows that show each
// conversion. The product's modules are registered, the budget indicators among them.
class CwUpgradeTest : public XmlExchangeTest {
protected:
    void SetUp() override
    {
        XmlExchangeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        accounting = FindDataType(QoModuleAccounting);
        cashier = FindDataType(QoModuleCashier);
        ASSERT_TRUE(accounting && cashier);
    }
    void TearDown() override
    {
        CQodbs::SetStatementFault(nullptr);
        SetAccountingUpgradeHandler({});
        SetBooksCopyHandler({});
        XmlExchangeTest::TearDown();
    }

    void run(const QString& sql) { ASSERT_TRUE(db.Execute(sql)) << sql.toStdString() << db.GetLastError().toStdString(); }
    void item(int group, const QString& code, const QString& parent, const QString& lb = QString())
    {
        CQoPrj s(code, parent, QStringLiteral("项") + code, 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(s, &db, QoAccountSubjects + group), 1) << db.GetLastError().toStdString();
        if (!lb.isEmpty())
            run(QStringLiteral("Update CWPRG_FZ%1 Set LB='%2' Where KNO='%3'").arg(group).arg(lb, code));
    }

    // The rows the current structure still takes, then the script that makes the structure old.
    void makeOldDataFile()
    {
        // Payable units: one code does not begin with "0", so the level grows; receivable
        // units all begin with "0" and keep theirs.
        item(2, QStringLiteral("1"), QString());
        item(2, QStringLiteral("101"), QStringLiteral("1"));
        item(2, QStringLiteral("2"), QString());
        item(3, QStringLiteral("01"), QString());
        item(3, QStringLiteral("02"), QString());
        // Items of groups 0 to 5 whose class the old link kinds set.
        item(0, QStringLiteral("1001"), QString(), QStringLiteral("00000"));
        item(0, QStringLiteral("2001"), QString(), QStringLiteral("00000"));
        CCwBill row = line(QString(), QStringLiteral("202301"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 10);
        row.GetStr(CCwBill::ColAux0 + 2) = QStringLiteral("101");
        row.GetStr(CCwBill::ColInternal) = QStringLiteral("1");
        insert(row);
        account(QStringLiteral("5001"), QString(), 1, 0);
        account(QStringLiteral("5101"), QString(), 1, 0);
        account(QStringLiteral("5201"), QString(), 1, 0);
        account(QStringLiteral("5301"), QString(), 1, 0);
        const struct {
            const char* code;
            const char* lb;
        } classes[] = {{"5001", "16000"}, {"5101", "19000"}, {"5201", "15000"}, {"5301", "18200"}};
        for (const auto& c : classes)
            run(QStringLiteral("Update CWPRG10 Set LB='%1' Where KNO='%2'").arg(QLatin1String(c.lb), QLatin1String(c.code)));

        const char* script[] = {
            "Drop Table If Exists ToZw",
            "Create Table ToZw (HDO varchar(30), LB integer, KNO0 varchar(30), KNO1 varchar(30), KNO2 varchar(30), "
            "KNO3 varchar(30), ZNO varchar(30))",
            "Insert Into ToZw (HDO,LB,KNO0,KNO1,KNO2,KNO3,ZNO) Values ('',717,'A','','','','1001')",
            "Drop Table If Exists AUTDIR",
            "Create Table AUTDIR (N integer, NA varchar(40))",
            "Insert Into AUTDIR (N,NA) Values (7,'结转收入')",
            "Drop Table If Exists AUTCER",
            "Create Table AUTCER (N integer, RN integer, MRY varchar(100))",
            "Insert Into AUTCER (N,RN,MRY) Values (7,12,'收入')",
            "Drop Table If Exists CwPzFj",
            "Drop Index If Exists CWBOOK1_2",
            "Alter Table CWBOOK1 Drop Column HB",
            "Drop Index If Exists CWBOOK2_2",
            "Alter Table CWBOOK2 Drop Column HB",
            "Drop Index If Exists CWDIR1_2",
            "Alter Table CWDIR1 Drop Column HB",
            "Drop Index If Exists CWDIR1_5",
            "Drop Index If Exists CWBOOKC_2",
            "Alter Table CWBOOKC Drop Column HB",
            "Insert Into CWBOOKC (HDO,TT,CER,KNO,F,MY) Values ('','202301','J0001','1101',1,10)",
            "Drop Table If Exists QoPageSet",
            "Create Table QoPageSet (nNo integer, FromPage integer, ToPage integer)",
            "Insert Into QoPageSet (nNo,FromPage,ToPage) Values (1,1,1)",
            "Drop Table If Exists CashFlow",
            "Create Table CashFlow (KNO varchar(20), FNO varchar(20), NA varchar(255))",
            "Insert Into CashFlow (KNO,FNO,NA) Values ('1','','现金流量')",
            "Insert Into CashFlow (KNO,FNO,NA) Values ('11','1','经营活动')",
            "Insert Into CashFlow (KNO,FNO,NA) Values ('1101','11','收到的现金')",
            "Insert Into CashFlow (KNO,FNO,NA) Values ('1121','11','支付的现金')",
            "Drop Table If Exists CashFlowPrg",
            "Create Table CashFlowPrg (KNO varchar(20), IDX varchar(1), PNO varchar(30))",
            "Insert Into CashFlowPrg (KNO,IDX,PNO) Values ('1101','0','1001')",
            "Insert Into CashFlowPrg (KNO,IDX,PNO) Values ('2121','1','1002')",
            "Drop Table If Exists BbInfo5",
            "Create Table BbInfo5 (nNo integer, nx integer, ny integer, sFlg varchar(1), sValue varchar(250))",
            "Insert Into BbInfo5 (nNo,nx,ny,sFlg,sValue) Values (1,1,1,'1','xjf(1101)+xjnd(\"1102\")')",
            "Insert Into BbInfo5 (nNo,nx,ny,sFlg,sValue) Values (1,2,1,'1','iif(xjfj(1201)>0,''是'',''否'')')",
            "Insert Into BbInfo5 (nNo,nx,ny,sFlg,sValue) Values (1,3,1,'1','xjx(1101)+f(1101)')",
            "Drop Table If Exists PCH3",
            "Create Table PCH3 (KNO varchar(10))",
            "Insert Into PCH3 (KNO) Values ('1')",
            "Alter Table HBDW Drop Column AN",
        };
        for (const char* sql : script)
            run(QString::fromUtf8(sql));
        for (const char* chart : {"CWPRG10", "CWPRG20"}) {
            for (const char* column : {"PID", "SEX", "XL", "NTV", "TT0", "TT1"})
                run(QStringLiteral("Alter Table %1 Add Column %2 varchar(18)").arg(QLatin1String(chart), QLatin1String(column)));
        }
    }

    // Both modules in one transaction, as the application's repair runs them.
    int upgrade()
    {
        CQoTransaction trans(&db);
        if (!trans || !accounting->UpgradeDataFile(&db, 0, 0) || !cashier->UpgradeDataFile(&db, 0, 0))
            return 0;
        return trans.Commit() ? 1 : 0;
    }

    QStringList rows(const QString& sql, int columns) { return ExchangeRows(db, sql, columns); }
    void writeIncomeRows();

    // The columns of the touched tables and all their rows, to compare before and after.
    QStringList snapshot()
    {
        QStringList out;
        QStringList tables{"ToZw", "AUTDIR", "AUTCER", "CWBOOK1", "CWBOOK2", "CWDIR1", "CWBOOKC", "QoPageSet",
                           "CashFlow", "CashFlowPrg", "BbInfo5", "HBDW", "CWPRG10", "CWPRG20"};
        for (int g = 0; g <= 5; ++g)
            tables << QStringLiteral("CWPRG_FZ%1").arg(g);
        for (const QString& table : std::as_const(tables)) {
            if (db.TableOrColumnExists(table) != 1) {
                out << table + QStringLiteral(" -");
                continue;
            }
            CQoDbColArray columns;
            EXPECT_GE(db.GetTableColumns(table, columns), 0) << table.toStdString();
            QStringList names;
            for (const CQoDbCol& c : std::as_const(columns))
                names << c.field.toLower();
            names.sort();
            out << table + u':' + names.join(u',');
            QStringList cols[64];
            const int n = int(qMin<qsizetype>(names.size(), 64));
            db.QueryColumns(QStringLiteral("Select %1 From %2").arg(names.mid(0, n).join(u','), table), cols, n);
            QStringList lines;
            for (int r = 0; n > 0 && r < cols[0].size(); ++r) {
                QStringList values;
                for (int c = 0; c < n; ++c)
                    values << cols[c].at(r).trimmed();
                lines << values.join(u'|');
            }
            lines.sort();
            out << lines;
        }
        return out;
    }

    CQoDataType* accounting = nullptr;
    CQoDataType* cashier = nullptr;
};

// The same without the budget indicators: the module registered in their place has another id.
class CwUpgradeWithoutBudgetTest : public CwUpgradeTest {
protected:
    void SetUp() override
    {
        SetDataTypeMaker(QoModuleBudget, [] { return static_cast<CQoDataType*>(new CUpgradeOtherStub); });
        CwUpgradeTest::SetUp();
    }
    void TearDown() override
    {
        CwUpgradeTest::TearDown();
        SetDataTypeMaker(QoModuleBudget, nullptr);
    }
};

TEST_P(CwUpgradeWithoutBudgetTest, ACurrentDataFileIsLeftAsItIs)
{
    ASSERT_EQ(FindDataType(QoModuleBudget), nullptr);
    item(2, QStringLiteral("1"), QString());
    account(QStringLiteral("5001"), QString(), 1, 6);
    const QStringList before = snapshot();
    ASSERT_EQ(upgrade(), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(snapshot(), before);
}

TEST_P(CwUpgradeTest, AnOldDataFileIsBroughtToTheCurrentStructureOnce)
{
    makeOldDataFile();
    ASSERT_EQ(upgrade(), 1) << db.GetLastError().toStdString();

    EXPECT_EQ(db.TableOrColumnExists(QStringLiteral("ToZw:KNO4;CWBOOK1:HB;CWBOOK2:HB;CWDIR1:HB;CWBOOKC:HB;HBDW:AN;"
                                                    "CashFlowPrg:Hide;CashFlowPrg:IDX;CWPRG10:PID;CWPRG10:TT1;"
                                                    "CWPRG20:PID;AUTDIR:N;AUTCER:N;AUTCER:RN")),
              0x7f);
    EXPECT_EQ(rows(QStringLiteral("Select DN,NA From AUTDIR"), 2), QStringList{"007|结转收入"});
    EXPECT_EQ(rows(QStringLiteral("Select DN,FN,MRY From AUTCER"), 3), QStringList{"007|012|收入"});
    // The payable units' first level grew, with the book's reference; the receivable units stay.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,FNO From CWPRG_FZ2 Order By KNO"), 2),
              (QStringList{"01|", "0101|01", "02|"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO From CWPRG_FZ3 Order By KNO"), 1), (QStringList{"01", "02"}));
    EXPECT_EQ(rows(QStringLiteral("Select K2,jc From CWBOOK1"), 2), QStringList{"0101|0"});
    // Classes 6 and up in the current numbering.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,LB From CWPRG10 Where KNO In ('5001','5101','5201','5301') Order By KNO"), 2),
              (QStringList{"5001|13000", "5101|17000", "5201|15000", "5301|16200"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,FNO,F From CashFlow Order By KNO"), 3),
              (QStringList{"1||1", "101|1|1", "121|1|-1"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,F,Prg,Hide,PNO From CashFlowPrg Order By KNO"), 5),
              (QStringList{"101|1|1|0|1001", "121|-1|2|0|1002"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO From CWBOOKC"), 1), QStringList{"101"});
    EXPECT_EQ(rows(QStringLiteral("Select sValue From BbInfo5 Order By nx"), 1),
              (QStringList{"xjf(101)+xjnd(\"102\")", "iif(xjfj(201)>0,'是','否')", "xjx(1101)+f(1101)"}));
    EXPECT_EQ(rows(QStringLiteral("Select FromPage,ToPage From QoPageSet"), 2), QStringList{"0|0"});
    // The old link kinds met PCH3: the items of groups 0 to 5 beginning with "1" are class 1.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,LB From CWPRG_FZ0 Order By KNO"), 2),
              (QStringList{"1001|01000", "2001|00000"}));
    // With the budget indicators the cashier chart gains its income accounts.
    EXPECT_EQ(count(QStringLiteral("CWPRG20")), 5);
    // The directory gains the index of month, date and number.
    QStringList dateIndexes;
    ASSERT_GE(db.GetColumnIndexNames(QStringLiteral("CWDIR1"), QStringLiteral("T"), dateIndexes), 0);
    EXPECT_TRUE(dateIndexes.contains(QStringLiteral("CWDIR1_5"), Qt::CaseInsensitive)) << dateIndexes.join(u',').toStdString();

    // Done steps do nothing the second time.
    const QStringList after = snapshot();
    ASSERT_EQ(upgrade(), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(snapshot(), after);
}

// A failure in any step leaves the old data file as it was; the next run does all of it.
TEST_P(CwUpgradeTest, AFailedStepLeavesTheOldStructureForTheNextRun)
{
    makeOldDataFile();
    const QStringList old = snapshot();
    const char* faults[] = {
        "alter table autdir drop column n",     // step 1, its last statement
        "delete from cashflow where",           // step 2, the cash-flow items
        "update bbinfo5 set svalue",            // step 2, the report formulas
        "alter table cwprg10 drop column pid",  // step 3, the chart's marker column
        "hbdw add",                             // step 5
        "alter table cwbook2 add",              // the cashier module's step 2
    };
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        const QString needle = QString::fromLatin1(fault);
        bool met = false;
        CQodbs::SetStatementFault([&](const QString& sql) {
            if (!sql.toLower().simplified().contains(needle))
                return false;
            met = true;
            return true;
        });
        EXPECT_EQ(upgrade(), 0);
        CQodbs::SetStatementFault(nullptr);
        EXPECT_TRUE(met);
        EXPECT_EQ(snapshot(), old);
    }
    ASSERT_EQ(upgrade(), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(db.TableOrColumnExists(QStringLiteral("ToZw:KNO4;CWBOOK1:HB;CWBOOK2:HB;HBDW:AN;CWPRG10:PID;AUTDIR:N")),
              15);
    EXPECT_EQ(rows(QStringLiteral("Select KNO,LB From CWPRG10 Where KNO In ('5001','5101') Order By KNO"), 2),
              (QStringList{"5001|13000", "5101|17000"}));
}

// The repair of the application runs the upgrade in its transaction: a failure undoes it with
// the tables the repair made.
TEST_P(CwUpgradeTest, TheRepairOfTheApplicationRunsTheUpgrade)
{
    makeOldDataFile();
    const QStringList old = snapshot();
    CQodbs::SetStatementFault([](const QString& sql) { return sql.toLower().contains(QStringLiteral("update bbinfo5")); });
    EXPECT_EQ(app->RepairTables(&db, 0, 0), 0);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(snapshot(), old);
    EXPECT_EQ(db.TableOrColumnExists(QStringLiteral("CwPzFj")), 0);

    ASSERT_EQ(app->RepairTables(&db, 0, 0), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,LB From CWPRG10 Where KNO='5001'"), 2), QStringList{"5001|13000"});
    EXPECT_EQ(rows(QStringLiteral("Select sValue From BbInfo5 Where nx=1"), 1), QStringList{"xjf(101)+xjnd(\"102\")"});
}

// The accounting book's rows without account that the cashier's upgrade looks at, with the
// amounts 10, 20, ... in this order: K5, K6, K7, K2 and jc.
void CwUpgradeTest::writeIncomeRows()
{
    const struct {
        const char* groups;
        const char* jc;
    } books[] = {
        {"|||", "0"}, {"||71|21", "0"}, {"51||71|22", "1"}, {"|61||", "1"}, {"||72|", "1"}, {"||73|", "2"},
    };
    int n = 0;
    for (const auto& b : books) {
        ++n;
        const QStringList k = QString::fromLatin1(b.groups).split(u'|');
        CCwBill row = line(QString(), QStringLiteral("202301"), QStringLiteral("J%1").arg(n, 4, 10, QLatin1Char('0')),
                           QString(), 1, 10 * n);
        row.GetStr(CCwBill::ColAux0 + 5) = k[0];
        row.GetStr(CCwBill::ColAux0 + 6) = k[1];
        row.GetStr(CCwBill::ColAux0 + 7) = k[2];
        row.GetStr(CCwBill::ColAux0 + 2) = k[3];
        row.GetStr(CCwBill::ColInternal) = QString::fromLatin1(b.jc);
        row.GetStr(CCwBill::ColFlag) = QStringLiteral("1");
        insert(row);
    }
}

// Without the budget indicators the cashier's upgrade leaves both books and its chart alone.
TEST_P(CwUpgradeWithoutBudgetTest, TheCashierKeepsItsBooksWithoutTheBudgetIndicators)
{
    writeIncomeRows();
    ASSERT_EQ(cashier->UpgradeDataFile(&db, 0, 0), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("CWPRG20")), 0);
    EXPECT_EQ(count(QStringLiteral("CWBOOK1")), 6);
    EXPECT_EQ(count(QStringLiteral("CWBOOK2")), 0);
}

// With them the cashier books get their income accounts and the accounting book's rows
// without account that belong to them.
TEST_P(CwUpgradeTest, TheCashierTakesItsIncomeRowsWithTheBudgetIndicators)
{
    ASSERT_NE(FindDataType(QoModuleBudget), nullptr);
    writeIncomeRows();
    ASSERT_EQ(cashier->UpgradeDataFile(&db, 0, 0), 1) << db.GetLastError().toStdString();
    QList<CQords> accounts;
    CQoPrj reader;
    ASSERT_EQ(CQordsSql::Select(reader, &db, QoAccountCashier, QStringLiteral("Order By KNO"), &accounts), 5);
    QStringList chartRows;
    for (const CQords& r : std::as_const(accounts)) {
        const CQoPrj a(r);
        QString groups;
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (a.GetAuxiliaryModeAt(g) == 1)
                groups += QChar(u'A' + g);
        }
        chartRows << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(a.GetCode().trimmed(), a.GetParent().trimmed(), a.GetName().trimmed(), groups)
                         .arg(a.GetAttribute(1));
    }
    EXPECT_EQ(chartRows, (QStringList{"01||本级上划收入|H|2", "02||下级单位收入|C|2", "0201|02|一般公共预算收入|CF|2",
                                      "0202|02|政府性基金预算收入|CG|2", "0203|02|上解收入|CH|2"}));
    const QString book2 = QStringLiteral("Select KNO,K2,K5,K6,K7,bz,MY From CWBOOK2 Order By MY");
    EXPECT_EQ(rows(book2, 7), (QStringList{"01||||71|1|20", "0201|22|51||71|0|30", "0202|||61||0|40",
                                           "0203||||72|0|50"}));
    EXPECT_EQ(rows(QStringLiteral("Select MY From CWBOOK1 Order By MY"), 1), (QStringList{"10", "60"}));

    // A second run adds no account twice and finds no row left to move.
    const QStringList chart = rows(QStringLiteral("Select KNO,NA,LB,CK From CWPRG20 Order By KNO"), 4);
    ASSERT_EQ(cashier->UpgradeDataFile(&db, 0, 0), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,LB,CK From CWPRG20 Order By KNO"), 4), chart);
    EXPECT_EQ(rows(book2, 7).size(), 4);
    EXPECT_EQ(count(QStringLiteral("CWBOOK1")), 2);
}

// A row stored without any account code (NULL rather than empty) is no row without account:
// it stays in the accounting book, beside a row whose account is empty, which moves.
TEST_P(CwUpgradeTest, ARowStoredWithoutAccountCodeStaysInTheAccountingBook)
{
    ASSERT_NE(FindDataType(QoModuleBudget), nullptr);
    for (const char* number : {"J0001", "J0002"}) {
        CCwBill row = line(QString(), QStringLiteral("202301"), QString::fromLatin1(number), QString(), 1, 10);
        row.GetStr(CCwBill::ColAux0 + 7) = QStringLiteral("71");
        row.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        insert(row);
    }
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set KNO=NULL Where CER='J0002'")));
    ASSERT_EQ(cashier->UpgradeDataFile(&db, 0, 0), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select CER From CWBOOK1"), 1), QStringList{"J0002"});
    EXPECT_EQ(rows(QStringLiteral("Select CER,KNO From CWBOOK2"), 2), QStringList{"J0001|01"});
}

// A failed insert into the cashier book leaves the rows in the accounting book.
TEST_P(CwUpgradeTest, AFailedMoveKeepsTheRowsInTheAccountingBook)
{
    writeIncomeRows();
    CQodbs::SetStatementFault([](const QString& sql) { return sql.toLower().contains(QStringLiteral("into cwbook2")); });
    EXPECT_EQ(cashier->UpgradeDataFile(&db, 0, 0), 0);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(count(QStringLiteral("CWBOOK1")), 6);
    EXPECT_EQ(count(QStringLiteral("CWBOOK2")), 0);
    EXPECT_EQ(count(QStringLiteral("CWPRG20")), 0);
}
QOLT_ENGINE_SUITE(CwUpgradeTest);
QOLT_ENGINE_SUITE(CwUpgradeWithoutBudgetTest);
