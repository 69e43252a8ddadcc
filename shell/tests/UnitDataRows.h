#pragma once

#include "codetables/CQodw.h"
#include "codetables/CQoset.h"
#include "codetables/CTabOpr.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/RecordTransfer.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/records/CQoDbCol.h"
#include "foundation/util/AppRegPath.h"
#include "shell/AppSession.h"
#include "shell/Opr.h"
#include "shell/QoDataType.h"
#include "shell/SysTab.h"
#include "shell/UnitData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QUuid>

// The units, their charts and books the unit data cases of the window program and of the core
// program work on, in the session's data file.

// A coded table kept per unit, as the accounting modules' charts are.
class CUdCodeTable : public CQosetClass {
public:
    CUdCodeTable()
        : CQosetClass(QStringLiteral("CUdCode"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQosetClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", 20).Kind(QoKindCode) << Col::Text("FNO", "父码", 20).Kind(QoKindParent)
                << Col::Text("NA", "名称", 40).Kind(QoKindName);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("单位科目"); }
    bool HasUnitColumn() const override { return true; }
    bool IsHierarchical() const override { return true; }
};

// Booked rows of a unit.
class CUdBookTable : public CQoTableClass {
public:
    CUdBookTable()
        : CQoTableClass(QStringLiteral("CUdBook"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Int("N", "序号").Key() << Col::Text("KM", "科目", 20);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("单位账簿"); }
    bool HasUnitColumn() const override { return true; }
};

// A module that keeps the units and, per unit, a chart and a book; it carries both when a
// unit's data come from another data file.
class UnitBooksModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(5, QStringLiteral("单位账务"), 0); }
    void GetTables(QList<CQoTable>& out) override
    {
        out << CQoTable{0, CQodw()} << CQoTable{1, CQodw()} << CQoTable{0, CQords(QoTableClassOf<CUdCodeTable>())}
            << CQoTable{0, CQords(QoTableClassOf<CUdBookTable>())} << CQoTable{0, CVrlMonth()} << CQoTable{0, CTabOpr()};
    }
    int ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source) override
    {
        carried << sourceUnit + QStringLiteral(">") + targetUnit;
        for (const CQords& record : {CQords(QoTableClassOf<CUdCodeTable>()), CQords(QoTableClassOf<CUdBookTable>())}) {
            if (!UpdateReferences(record, 0, targetUnit, target, sourceUnit, source))
                return 0;
        }
        return 1;
    }
    QStringList carried;
};

// The unit data cases' data file on the fixture's connection: the module's tables, the
// administrator logged in and the identity of 2026; the helpers put units, codes and books
// and read them back.
template <class Base>
class UnitDataCases : public Base {
protected:
    // Run once the session has its module registered and the fixture's data file is open.
    void enterUnitData(CQoSession& session)
    {
        ASSERT_EQ(session.CheckTables(&this->db), 1) << this->db.GetLastError().toStdString();
        SetQoDb(&this->db);
        session.SysTab().db = &this->db;
        session.SysTab().SetYear(2026);
        COpr admin;
        admin.SetCode(QStringLiteral("101"));
        admin.SetName(QStringLiteral("管理员"));
        QList<CQords> operators{admin};
        ASSERT_TRUE(COpr::InsertRecords(&this->db, operators)) << this->db.GetLastError().toStdString();
        session.SysTab().Operator().SetCode(QStringLiteral("101"));
        ASSERT_TRUE(this->db.Execute("Insert Into SysTab(NA,PY) Values('总部账套','2026')"))
            << this->db.GetLastError().toStdString();
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void leaveUnitData(CQoSession* session)
    {
        SetAppRegPath(QString());
        SetQoDb(nullptr);
        if (session)
            session->SysTab().db = nullptr;
    }

    void putUnit(const QString& code, const QString& parent, const QString& name, CQodbs* on = nullptr)
    {
        CQodw unit;
        unit.SetCode(code);
        unit.SetParent(parent);
        unit.SetName(name);
        unit.GetStr(CQodw::ColShortName) = name;
        unit.GetStr(CQodw::ColMaster) = QStringLiteral("负责人") + code;
        unit.GetStr(CQodw::ColManager) = QStringLiteral("主管") + code;
        ASSERT_EQ(CQordsSql::Insert(unit, on ? on : &this->db, 0), 1) << (on ? on : &this->db)->GetLastError().toStdString();
    }
    void putCode(const QString& unit, const QString& code, const QString& name, CQodbs* on = nullptr)
    {
        CQoset row(QoTableClassOf<CUdCodeTable>());
        row.InitSchema();
        row.SetUnit(unit);
        row.SetCode(code);
        row.SetName(name);
        ASSERT_EQ(CQordsSql::Insert(row, on ? on : &this->db, 0), 1) << (on ? on : &this->db)->GetLastError().toStdString();
    }
    void putBook(const QString& unit, int n, CQodbs* on = nullptr)
    {
        ASSERT_TRUE((on ? on : &this->db)->Execute(QStringLiteral("Insert Into UdBook(HDO,N,KM) Values(%1,%2,'1001')")
                                                 .arg(QuoteText(unit))
                                                 .arg(n)));
    }
    // 01 总部 with 0101 本部 and 0102 分部, 02 外地; books of 01, 0101, 0102 and 02; a public
    // code and one private code of 0101 and of 02.
    void putGroup()
    {
        putUnit("01", "", "总部");
        putUnit("0101", "01", "本部");
        putUnit("0102", "01", "分部");
        putUnit("02", "", "外地");
        int n = 0;
        for (const char* unit : {"01", "0101", "0102", "02"})
            putBook(unit, ++n);
        putCode("", "1001", "现金");
        putCode("0101", "1002", "本部存款");
        putCode("02", "1003", "外地存款");
    }
    QStringList rowsOf(CQodbs* on, const QString& sql)
    {
        QStringList out;
        on->QueryColumns(sql, &out, 1);
        for (QString& s : out)
            s = s.trimmed();
        return out;
    }
    QStringList units(CQodbs* on) { return rowsOf(on, "Select rtrim(KNO)\a+\b'/'\a+\brtrim(FNO) From Qodw Order By KNO"); }
    QStringList books(CQodbs* on) { return rowsOf(on, "Select rtrim(HDO)\a+\b'/'\a+\bN From UdBook Order By N"); }
    QStringList codes(CQodbs* on)
    {
        return rowsOf(on, "Select rtrim(HDO)\a+\b'/'\a+\brtrim(KNO) From UdCode Order By KNO");
    }
    CQodw unit(const QString& code)
    {
        CQodw u;
        EXPECT_GT(u.LoadByCode(&this->db, code), 0) << code.toStdString();
        return u;
    }
    // An exported data file opened the way an import opens it.
    bool openExported(CQodbs& file, const QString& folder)
    {
        return OpenImportSource(file, QDir(folder).filePath(QStringLiteral("2026.") + GetQoSession()->GetDataFileExt()));
    }

};
