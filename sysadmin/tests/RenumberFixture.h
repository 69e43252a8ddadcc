#pragma once

#include "foundation/database/tests/DbTestFixture.h"
#include "sysadmin/AccountSetRenumber.h"

#include <gtest/gtest.h>

#include <QStringList>

// Account-set numbers belong to server data files only; the cases make databases of their own
// under an extension no other test program uses, so that listing a set finds only theirs.
class ModifyRNTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure() || !isPg())
            return;
        ext = QStringLiteral("rn%1x").arg(PgTestServer::shared().nextNumber());
        db.Close();
        ASSERT_TRUE(admin.Open(QLatin1String(kQoMaintenanceDb), info)) << admin.GetLastError().toStdString();
    }
    void TearDown() override
    {
        if (isPg()) {
            QStringList all;
            admin.GetDatabaseNames(all);
            for (const QString& name : all) {
                if (name.startsWith(ext))
                    PgTestServer::shared().exec(QStringLiteral("postgres"),
                                                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            }
        }
        EngineTest::TearDown();
    }
    void make(const QString& tail)
    {
        CQodbs maker(kind);
        ASSERT_TRUE(maker.CreateDatabase(ext + tail, info)) << maker.GetLastError().toStdString();
    }
    // The databases of this case's extension, by name.
    QStringList names()
    {
        QStringList all, ours;
        EXPECT_GE(admin.GetDatabaseNames(all), 0);
        for (const QString& name : all) {
            if (name.startsWith(ext))
                ours << name.mid(ext.size());
        }
        return ours;
    }

    QString ext;
    CQodbs admin{QoDbServer};
};
