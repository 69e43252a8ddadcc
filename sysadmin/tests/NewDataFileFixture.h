#pragma once

#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/QoQuestion.h"
#include "shell/tests/CoreSession.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/NewDataFile.h"
#include "sysadmin/tests/SysAdminCoreFixture.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// The product's modules, and a place for new data files of each engine: a fresh folder, or a
// fresh account-set number on the test server. The modules are registered with a session of the
// fixture's own (SysAdminCoreFixture.h); the cases of the windows register them with the
// product's application instead.
class NewDataFileCase : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        kind = GetParam();
        if (kind == QoDbServer) {
            QOLT_REQUIRE_PG();
            info = PgTestInfo();
            // Other cases of the run make and list server data files at the same time.
            names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
            number = QString::number(PgTestServer::shared().nextNumber());
        } else {
            ASSERT_TRUE(dir.isValid());
            info = CQoConnInfo(QoDbLocal);
        }
        session = installModules();
    }

    // Registers the product's modules; the session they are registered with.
    virtual CQoSession* installModules()
    {
        core = std::make_unique<CTestSession>();
        RegisterSysAdminModules();
        return core.get();
    }
    virtual void removeModules() { core.reset(); }

    void TearDown() override
    {
        opened.Close();
        session = nullptr;
        removeModules();
        if (kind == QoDbServer && PgTestServer::shared().isRunning()) {
            for (const QString& name : listServerDatabases())
                PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("drop database ") + name);
        }
    }

    CNewDataFileInput input(const QString& year = QStringLiteral("2024"), const QString& password = QStringLiteral("abc123"),
                            const QString& confirm = QStringLiteral("ABC123")) const
    {
        CNewDataFileInput s;
        s.kind = kind;
        s.info = info;
        s.location = dir.path() + QStringLiteral("/账套");
        s.number = number;
        s.year = year;
        s.password = password;
        s.confirm = confirm;
        return s;
    }

    QString finalName(const QString& year = QStringLiteral("2024")) const
    {
        return kind == QoDbServer ? QStringLiteral("vqd") + number + year : dir.path() + QStringLiteral("/账套/") + year + QStringLiteral(".vqd");
    }

    // Every database of this test's number, or every file of the data folder: what a
    // creation left behind.
    QStringList leftovers()
    {
        if (kind == QoDbServer)
            return listServerDatabases();
        return QDir(dir.path() + QStringLiteral("/账套")).entryList(QDir::Files | QDir::Hidden);
    }

    QStringList listServerDatabases()
    {
        CQodbs master(QoDbServer);
        QStringList names;
        if (master.Open(QStringLiteral("postgres"), info))
            master.QueryColumns(QStringLiteral("Select datname From pg_database Where datname Like 'vqd%1%' Order By datname")
                                    .arg(number),
                                &names, 1);
        return names;
    }

    bool exists(const QString& name)
    {
        if (kind != QoDbServer)
            return QFileInfo::exists(name);
        return listServerDatabases().contains(name);
    }

    bool openCreated(const QString& name)
    {
        opened.SetKind(kind);
        return opened.Open(name, info);
    }

    QString scalar(const QString& sql)
    {
        QStringList col;
        return opened.QueryColumns(sql, &col, 1) == 1 ? col.first() : QStringLiteral("<none>");
    }

    // Creates as the dialog does, the refusal collected for the case instead of shown.
    int create(const CNewDataFileInput& s, QString* created = nullptr, QoNewFileField* focus = nullptr,
               CQoQuestion* question = nullptr)
    {
        CNewDataFileResult result;
        const int done = CreateNewDataFile(s, result, question);
        if (!result.refusal.isEmpty())
            refusals << result.refusal;
        if (created)
            *created = result.created;
        if (focus)
            *focus = result.focus;
        return done;
    }

    int kind = 0;
    std::unique_ptr<PgTestLock> names;
    QString number;
    QTemporaryDir dir;
    CQoConnInfo info;
    MessageRecorder rec;
    QStringList refusals;
    // The session the modules are registered with: the fixture's own, or the application's.
    CQoSession* session = nullptr;
    std::unique_ptr<CTestSession> core;
    CQodbs opened;
};
