#pragma once

#include "codetables/CQoset.h"
#include "codetables/CTabOpr.h"
#include "codetables/QosetServices.h"

#include "foundation/database/QoListServices.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/tests/DbTestFixture.h"

#include <utility>

// A coded tree table kept per unit, as the modules declare them: code column 20 wide.
class CTestCodeClass : public CQosetClass {
public:
    explicit CTestCodeClass(const QString& className = QStringLiteral("CTestCode"))
        : CQosetClass(className)
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQosetClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", 20).Kind(QoKindCode).ListWidth(80)
                << Col::Text("FNO", "父码", 20).Kind(QoKindParent)
                << Col::Text("NA", "名称", 40).Kind(QoKindName).ListWidth(120)
                << Col::Number("MY", "金额", 18, 2).ListWidth(60) << Col::Text("TEL", "总账科目", 20);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("测试科目"); }
    bool HasUnitColumn() const override { return true; }
    bool IsHierarchical() const override { return true; }
    QString GetTerm(const QString& placeholder, int nTab) const override
    {
        // Words of their own, as the unit table says them.
        static const QHash<QString, QString> words{{"##rds@", "单位"}, {"##father@", "上级单位"},
                                                   {"##sub@", "下级单位"}, {"##name@", "单位名称"}};
        return words.value(placeholder, CQosetClass::GetTerm(placeholder, nTab));
    }
};

// A coded table whose records are granted to chosen operators through its operators column.
class CTestRightsClass : public CTestCodeClass {
public:
    CTestRightsClass()
        : CTestCodeClass(QStringLiteral("CTestRights"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CTestCodeClass::GetColumns(columns);
        columns << CQoDbCol("OPRS", "授权操作员", QoTypeWChar, 0, 0, 0, CQov(QString()), false, true, QoKindOperators,
                            200);
        return int(columns.size());
    }
    bool HasOperatorRights(int) const override { return true; }
};

// A flat coded table without units.
class CTestFlatClass : public CQosetClass {
public:
    CTestFlatClass()
        : CQosetClass(QStringLiteral("CTestFlat"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQosetClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", 10).Kind(QoKindCode).ListWidth(80)
                << Col::Text("NA", "名称", 40).Kind(QoKindName).ListWidth(120);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("测试项目"); }
};

// Booked rows that refer to the coded table (codes per unit) and to the flat table.
class CTestBookClass : public CQoTableClass {
public:
    CTestBookClass()
        : CQoTableClass(QStringLiteral("CTestBook"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Int("N", "序号").Key() << Col::Text("KMDM", "科目代码", 20) << Col::Text("XMDM", "项目代码", 10);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("测试账簿"); }
    bool HasUnitColumn() const override { return true; }
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override
    {
        CQoTableClass::GetFieldRelations(db, nTab, relations);
        relations << CFieldRalate(QStringLiteral("TestCode"), QStringLiteral("KMDM"))
                  << CFieldRalate(QStringLiteral("TestFlat"), QStringLiteral("XMDM"));
        return int(relations.size());
    }
};

// The internal units, in their own words.
class CTestUnitClass : public CQosetClass {
public:
    CTestUnitClass()
        : CQosetClass(QStringLiteral("CTestUnit"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQosetClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", 12).Kind(QoKindCode).ListWidth(80)
                << Col::Text("FNO", "父码", 12).Kind(QoKindParent)
                << Col::Text("NA", "名称", 40).Kind(QoKindName).ListWidth(120);
        return int(columns.size());
    }
    bool IsHierarchical() const override { return true; }
    QString GetTerm(const QString& placeholder, int nTab) const override
    {
        return placeholder == QLatin1String("##rds@") ? QStringLiteral("内部单位")
                                                       : CQosetClass::GetTerm(placeholder, nTab);
    }
};

inline CQoset TestCode(const QString& unit = QString(), const QString& code = QString(),
                       const QString& parent = QString(), const QString& name = QString())
{
    CQoset r(QoTableClassOf<CTestCodeClass>());
    r.InitSchema();
    r.SetUnit(unit);
    r.SetCode(code);
    r.SetParent(parent);
    r.SetName(name);
    return r;
}

inline CQoset TestFlat(const QString& code = QString(), const QString& name = QString())
{
    CQoset r(QoTableClassOf<CTestFlatClass>());
    r.InitSchema();
    r.SetCode(code);
    r.SetName(name);
    return r;
}

// The application's side as the engine sees it: the log lines written and the table list
// of the test's modules.
class CTestListServices : public CQoListServices {
public:
    int CheckModuleRight(int module, int right, bool) override { return module == 0 && right == 10 && allUnits; }
    bool WriteQoLog(CQodbs* db, int logType, int taskId, const QString& note) override
    {
        if (logFails)
            return false;
        logs << note;
        logKinds << QStringLiteral("%1/%2").arg(logType).arg(taskId);
        // A writer that lets a failed statement pass: a server transaction is spoilt by it.
        if (spoilTransaction)
            db->Execute(QStringLiteral("Insert Into Nowhere(A) Values(1)"));
        return true;
    }
    void GetTables(QList<CQoTable>& out, int) override { out = tables; }
    CQords* GetOperatorRecord() override { return operatorRecord; }
    bool allUnits = true;
    bool logFails = false;
    bool spoilTransaction = false;
    QStringList logs;
    // "log type/task" of each line.
    QStringList logKinds;
    QList<CQoTable> tables;
    // The logged-in operator, when a test has one.
    CQords* operatorRecord = nullptr;
};

// Services that also grant the tables' write right, as the case says.
class CTestWriteServices : public CTestListServices {
public:
    int CheckModuleRight(int module, int right, bool show) override
    {
        return right == 10 ? CTestListServices::CheckModuleRight(module, right, show) : write;
    }
    bool write = true;
};

// The subsystems above as the engine sees them: modules that may refuse, a unit table and unit
// grants.
class CTestQosetServices : public CQosetServices {
public:
    int CheckAllModules(CQodbs* db, int, int operation, const CQords&, const CQords*) override
    {
        operations << operation;
        if (refuse < 0 || operation != refuse)
            return 1;
        db->SetErrorText(QStringLiteral("模块不同意！"));
        return 0;
    }
    const CQosetClass* GetUnitTableClass() override { return unitTable; }
    int CheckUnitGrant(CQodbs*, const QString&, const QString& unit) override { return grantedUnits.contains(unit); }
    bool LoadOperatorCodes(CQodbs*, QStringList& out) override
    {
        out = operatorsFail ? QStringList() : operatorCodes;
        return !operatorsFail;
    }
    int HasMonthEndClosing() override { return monthEnd; }
    QString GetClosedPeriodText(bool) override { return closed; }
    QString GetNextYearFileName() override { return nextYearFile; }
    bool GetModuleTables(int module, QList<CQoTable>& out) override
    {
        if (!moduleTables.contains(module))
            return false;
        out += moduleTables.value(module);
        return true;
    }
    int GetPeriodName(int, QString* name) override
    {
        if (name)
            *name = periodName;
        return periodNumber;
    }
    bool IsUnitCacheStale(int which) override { return stale[which & 1]; }
    void SetUnitCacheLoaded(int which) override { stale[which & 1] = false; }
    void MarkUnitCachesStale() override { stale[0] = stale[1] = true; }
    int refuse = -1;
    QList<int> operations;
    // The data file's operators.
    QStringList operatorCodes{"101", "102", "103"};
    bool operatorsFail = false;
    const CQosetClass* unitTable = nullptr;
    QStringList grantedUnits;
    // The periods of the open data file and its modules.
    int monthEnd = 1;
    QString closed;
    QString nextYearFile;
    QHash<int, QList<CQoTable>> moduleTables;
    QString periodName = QStringLiteral("会计月");
    int periodNumber = 204;
    bool stale[2] = {true, true};
};

class CodeTableTest : public EngineTest {
protected:
    void SetUp() override
    {
        SetQoListServices(&services);
        SetQosetServices(&qoset);
        // Messages name the tables and columns by the captions of their registered classes.
        QoRegisterTableClasses<CTestCodeClass, CTestFlatClass, CTestBookClass, CTestUnitClass, CTabOprTable>();
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (const CQords& r : tableRecords()) {
            // A server database is a copy of a template that has the tables already.
            if (!isPg()) {
                ASSERT_TRUE(create(r)) << db.GetLastError().toStdString();
            }
            services.tables << CQoTable{0, r};
        }
    }
    // The coded table, the flat table and the book that refers to both.
    static QList<CQords> tableRecords()
    {
        CQords book(QoTableClassOf<CTestBookClass>());
        book.InitSchema();
        return {TestCode(), TestFlat(), book};
    }
    QString serverDatabase() override
    {
        return PgTestServer::shared().createDatabaseFrom(QStringLiteral("qolt_template_codetables"), [](const QString& name) {
            CQodbs maker(QoDbServer);
            bool ok = maker.Open(name, PgTestInfo());
            for (const CQords& r : tableRecords())
                ok = ok && maker.CreateTable(r.BuildTableDef(0));
            maker.Close();
            return ok;
        });
    }
    void TearDown() override
    {
        SetQosetServices(nullptr);
        SetQoListServices(nullptr);
        EngineTest::TearDown();
    }
    QString lastLog() const { return services.logs.isEmpty() ? QString() : services.logs.last(); }
    bool create(const CQords& record) { return db.CreateTable(record.BuildTableDef(0)); }
    // Rows written directly, without the checks under test. The small public chart most cases
    // start from: 01 资产 (0101 现金 with 010101 库存现金, 0102 银行) and 02 负债.
    void putChart()
    {
        put("", "01", "", "资产");
        put("", "0101", "01", "现金");
        put("", "010101", "0101", "库存现金");
        put("", "0102", "01", "银行");
        put("", "02", "", "负债");
    }
    void put(const QString& unit, const QString& code, const QString& parent, const QString& name)
    {
        CQoset r = TestCode(unit, code, parent, name);
        ASSERT_TRUE(CQordsSql::Insert(r, &db, 0)) << db.GetLastError().toStdString();
    }
    void putFlat(const QString& code, const QString& name)
    {
        CQoset r = TestFlat(code, name);
        ASSERT_TRUE(CQordsSql::Insert(r, &db, 0)) << db.GetLastError().toStdString();
    }
    void book(int n, const QString& unit, const QString& account, const QString& item = QString())
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into TestBook(HDO,N,KMDM,XMDM) Values(%1,%2,%3,%4)")
                                   .arg(QuoteText(unit)).arg(n).arg(QuoteText(account), QuoteText(item))));
    }
    // The internal units 01 with its leaves 0101 and 0102, installed as the unit table.
    void useUnitTable()
    {
        CQoset table(QoTableClassOf<CTestUnitClass>());
        table.InitSchema();
        ASSERT_TRUE(create(table)) << db.GetLastError().toStdString();
        const std::pair<const char*, const char*> units[] = {{"01", ""}, {"0101", "01"}, {"0102", "01"}};
        for (const auto& [code, parent] : units) {
            CQoset u(QoTableClassOf<CTestUnitClass>());
            u.InitSchema();
            u.SetCode(code);
            u.SetParent(parent);
            u.SetName(QStringLiteral("单位"));
            ASSERT_TRUE(CQordsSql::Insert(u, &db, 0)) << db.GetLastError().toStdString();
        }
        qoset.unitTable = &QoTableClassOf<CTestUnitClass>();
    }
    CTestListServices services;
    CTestQosetServices qoset;
    QStringList column(const QString& sql)
    {
        QStringList out;
        db.QueryColumns(sql, &out, 1);
        for (QString& s : out)
            s = s.trimmed();
        return out;
    }
};
