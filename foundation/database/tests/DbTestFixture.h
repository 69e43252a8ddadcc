#pragma once

#include "foundation/database/Qodbs.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// Connection facts of the private test server.
inline CQoConnInfo PgTestInfo()
{
    CQoConnInfo info(QoDbServer);
    info.server = PgTestServer::shared().host() + u',' + QString::number(PgTestServer::shared().port());
    info.user = PgTestServer::shared().user();
    info.password.clear();
    return info;
}

// The same cases run on an SQLite data file (kind 0) and on a PostgreSQL database (kind 1),
// each with a fresh, open, empty data file and a recorder of the messages shown.
class EngineTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Deleted copies go to a recycle bin of the test's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(TestEnv::tempRoot() + QStringLiteral("/data")));
        kind = GetParam();
        db.SetKind(kind);
        if (kind == QoDbServer) {
            QOLT_REQUIRE_PG();
            info = PgTestInfo();
            catalog = serverDatabase();
            ASSERT_FALSE(catalog.isEmpty());
        } else {
            ASSERT_TRUE(dir.isValid());
            info = CQoConnInfo(QoDbLocal);
            catalog = dir.filePath(QStringLiteral("账套.vqd"));
            ASSERT_TRUE(db.CreateDatabase(catalog, info)) << db.GetLastError().toStdString();
        }
        ASSERT_TRUE(db.Open(catalog, info)) << db.GetLastError().toStdString();
        ASSERT_TRUE(rec.messages.isEmpty());
    }

    bool isPg() const { return kind == QoDbServer; }

    // The database a PostgreSQL case starts from: a new empty one unless a fixture starts
    // from a copy of a template.
    virtual QString serverDatabase() { return PgTestServer::shared().createDatabase(); }

    // Opens a second connection to the same data file.
    bool openOther(CQodbs& other) const
    {
        other.SetKind(kind);
        return other.Open(catalog, info);
    }

    // The first column of the first row, as text ("<none>" when no row, "<error>" on failure).
    QString scalar(const QString& sql, CQodbs* on = nullptr)
    {
        QStringList col;
        const int n = (on ? on : &db)->QueryColumns(sql, &col, 1);
        if (n < 0)
            return QStringLiteral("<error>");
        return n == 0 ? QStringLiteral("<none>") : col.first();
    }

    int count(const QString& table, const QString& where = QString())
    {
        const QString t = scalar(QStringLiteral("Select Count(*) From ") + table + (where.isEmpty() ? QString() : u' ' + where));
        bool ok = false;
        const int n = t.toInt(&ok);
        return ok ? n : -1;
    }

    int kind = 0;
    QTemporaryDir dir;
    CQoConnInfo info;
    QString catalog;
    MessageRecorder rec;
    CQodbs db;
};

inline std::string EngineName(const ::testing::TestParamInfo<int>& p)
{
    return p.param == QoDbServer ? "PostgreSQL" : "SQLite";
}

#define QOLT_ENGINE_SUITE(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(int(QoDbLocal), int(QoDbServer)), EngineName)
