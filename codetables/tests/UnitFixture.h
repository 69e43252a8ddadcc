#pragma once

#include "CodeTableFixture.h"

#include "codetables/CQodw.h"
#include "foundation/database/QoCurrentDb.h"

// The organisation units on an open data file of each engine, which is the application's
// current data file, with operator 101 logged in. Every case starts with stale unit caches.
class UnitTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        // The units are found by table name, as the module's list registers them in the program.
        QoRegisterTableClasses<CQodwTable>();
        CodeTableTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (int nTab : {0, 1})
            ASSERT_TRUE(db.CreateTable(CQodw().BuildTableDef(nTab))) << db.GetLastError().toStdString();
        ASSERT_TRUE(create(CTabOpr())) << db.GetLastError().toStdString();
        SetQoDb(&db);
        qoset.unitTable = &QoTableClassOf<CQodwTable>();
        services.operatorRecord = &opr;
        opr.SetCode(QStringLiteral("101"));
    }
    void TearDown() override
    {
        SetQoDb(nullptr);
        CodeTableTest::TearDown();
    }
    // A unit written directly, its short name its name.
    void putUnit(const QString& code, const QString& parent, const QString& name, int nTab = 0, CQodbs* on = nullptr)
    {
        CQodw unit;
        unit.SetCode(code);
        unit.SetParent(parent);
        unit.SetName(name);
        unit.GetStr(CQodw::ColShortName) = name;
        ASSERT_EQ(CQordsSql::Insert(unit, on ? on : &db, nTab), 1) << (on ? on : &db)->GetLastError().toStdString();
    }
    // 01 总部 with 0101 本部 (itself holding 010101 一处) and 0102 分部.
    void putUnits()
    {
        putUnit("01", "", "总部");
        putUnit("0101", "01", "本部");
        putUnit("010101", "0101", "一处");
        putUnit("0102", "01", "分部");
    }
    // The units of putUnits and public parents of the test chart for a unit's paste: 01 资产
    // holding 0101 现金, and 02 负债 with nothing under it.
    void putPublicParents()
    {
        putUnits();
        put("", "01", "", "资产");
        put("", "0101", "01", "现金");
        put("", "02", "", "负债");
    }
    // What a paste under 02 by unit 0102 asks.
    inline static const QString kPublicCopyQuestion =
        QStringLiteral("此单位是公有单位吗？\n\n选“是”，公有单位\n选“否”，当前单位的私有单位");
    QString shown() const { return rec.messages.join(u'|'); }

    CQoset opr = TestFlat();
};
