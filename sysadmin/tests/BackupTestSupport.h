#pragma once

#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/records/CQoTableClass.h"
#include "foundation/records/CQords.h"
#include "shell/QoDataType.h"
#include "shell/SysTab.h"
#include "shell/tests/CoreSession.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/QoMDBBak.h"
#include "sysadmin/tests/SysAdminCoreFixture.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>

// A table of every value kind: a key, an integer, a real, a unique text of 6 characters, a long
// text and a byte stream.
class CBakDemoTable : public CQoTableClass {
public:
    CBakDemoTable() : CQoTableClass(QStringLiteral("CBakDemo")) {}
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Text(QStringLiteral("K"), QStringLiteral("键"), 10).Key()
                << Col::Int(QStringLiteral("N"), QStringLiteral("整数"))
                << Col::Number(QStringLiteral("R"), QStringLiteral("实数"), 30, 4)
                << Col::Text(QStringLiteral("T"), QStringLiteral("文本"), 6)
                << Col::LongText(QStringLiteral("M"), QStringLiteral("备注"), 500)
                << Col::Bytes(QStringLiteral("B"), QStringLiteral("图像"));
        return int(columns.size());
    }
    // A unique text, so that a data file can refuse a row of an archive.
    int GetIndexes(QList<CQoDbIndex>& indexes, int nTab) const override
    {
        CQoTableClass::GetIndexes(indexes, nTab);
        indexes << CQoDbIndex(GetTableName(nTab) + QStringLiteral("_2"), QStringLiteral("T"), true);
        return int(indexes.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("备份演示"); }
};

class CBakDemo : public CQords {
public:
    CBakDemo() : CQords(QoTableClassOf<CBakDemoTable>()) {}
};

class BakDemoModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(7, QStringLiteral("演示"), 0); }
    void GetTables(QList<CQoTable>& out) override { out << CQoTable{0, CBakDemo()}; }
};

// Every table's rows as sorted text lines, to compare two states of a data file.
inline QStringList DumpDataFile(CQodbs& db)
{
    QStringList tables;
    db.GetTableNames(tables);
    for (QString& t : tables)
        t = t.toLower();
    std::sort(tables.begin(), tables.end());
    QStringList out;
    for (const QString& t : tables) {
        QSqlQuery rs;
        if (!db.OpenRecordset(rs, QStringLiteral("Select * From ") + t)) {
            out << t + QStringLiteral(": <error>");
            continue;
        }
        QStringList rows;
        for (; !db.IsEof(rs); db.MoveNext(rs)) {
            QStringList values;
            const QSqlRecord r = rs.record();
            for (int i = 0; i < r.count(); ++i) {
                const QVariant v = rs.value(i);
                values << r.fieldName(i).toLower() + u'='
                        + (v.isNull() ? QStringLiteral("<null>")
                                      : v.typeId() == QMetaType::QByteArray
                                          ? QString::fromLatin1(v.toByteArray().toHex().left(64)) + QString::number(v.toByteArray().size())
                                          : v.toString());
            }
            values.sort();
            rows << t + u':' + values.join(u'|');
        }
        db.CloseRecordset(rs);
        rows.sort();
        out << t + QStringLiteral(" #") + QString::number(rows.size());
        out += rows;
    }
    return out;
}

// A data file of each engine with the product's tables, its identity row for 2024 with the
// identification code "ID-1", and the demonstration table. The product's modules are
// registered with a session of the fixture's own (SysAdminCoreFixture.h); a fixture of the
// windows registers them with the product's application instead.
class BackupTest : public EngineTest {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        session = installModules();
        (new BakDemoModule)->Register();
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(session->CheckTables(&db), 1) << db.GetLastError().toStdString();
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into SysTab (NA,T1,KJ,AN,PY,MM,JT,T13) "
                                              "Values ('某单位/A:B','甲','乙','ID-1',2024,2024,'202400','0')")))
            << db.GetLastError().toStdString();
        bakDir = dir.path();
        if (isPg()) {
            ASSERT_TRUE(bakFolder.isValid());
            bakDir = bakFolder.path();
        }
    }

    // Registers the product's modules; the session they are registered with.
    virtual CQoSession* installModules()
    {
        core = std::make_unique<CTestSession>();
        RegisterSysAdminModules();
        return core.get();
    }
    virtual void removeModules() { core.reset(); }
    // The server template of the product's tables and the demonstration table.
    virtual QString templateName() const { return QStringLiteral("qolt_template_backup_core"); }

    // On the server the product's tables come with a copy of a template that has them, made once
    // per run.
    QString serverDatabase() override { return ServerDatabaseWithTables(*session, templateName()); }

    void TearDown() override
    {
        CQoMDBBak::SetStepHook(nullptr);
        session = nullptr;
        removeModules();
    }

    QString bak(const QString& name) const { return bakDir + u'/' + name; }

    bool insertDemo(const QString& key, const QVariant& n, const QVariant& r, const QVariant& t, const QVariant& m,
                    const QVariant& b)
    {
        QSqlQuery q;
        if (!db.PrepareCommand(q, QStringLiteral("Insert Into BakDemo (K,N,R,T,M,B) Values (?,?,?,?,?,?)")))
            return false;
        for (const QVariant& v : {QVariant(key), n, r, t, m, b})
            q.addBindValue(v);
        return db.RunCommand(q);
    }

    bool backup(const QString& path, const QString& madeBy = QStringLiteral("管理员(101)"))
    {
        CQoMDBBak doc(&db, 3, 2024, madeBy);
        return doc.WriteArchiveFile(path);
    }

    bool restore(const QString& path, CQoQuestion* question = nullptr)
    {
        CQoMDBBak doc(&db, 3, 2024, QStringLiteral("管理员(101)"));
        return doc.ReadArchiveFile(path, CQoMDBBak::ModeRestore, question);
    }

    // Somebody else at work in the data file, which a restore cannot replace under him: a
    // reader in the middle of its work on an SQLite file, any session on the server.
    struct OtherUser {
        CQodbs db;
        QSqlQuery reading;
        bool inside = false;
        ~OtherUser() { Leave(); }
        void Leave()
        {
            if (inside && db.GetKind() == QoDbLocal) {
                db.CloseRecordset(reading);
                db.RollbackTrans(false);
            }
            inside = false;
            db.Close();
        }
    };
    bool enter(OtherUser& other)
    {
        if (!openOther(other.db))
            return false;
        other.inside = true;
        return isPg()
            || (other.db.BeginTrans() && other.db.OpenRecordset(other.reading, QStringLiteral("Select * From SysTab")));
    }

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static bool writeAll(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    // The session the modules are registered with: the fixture's own, or the application's.
    CQoSession* session = nullptr;
    std::unique_ptr<CTestSession> core;
    QTemporaryDir bakFolder;
    QString bakDir;
};
