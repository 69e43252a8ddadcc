#pragma once

// The data files the benchmarks measure: one per engine, made and filled once per run.

#include "foundation/database/Qodbs.h"
#include "tests/support/PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

// A folder in memory where there is one, so the disk does not weigh on the figures.
inline QTemporaryDir& BenchFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/qolt-bench-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/qolt-bench-XXXXXX"));
    return dir;
}

// Drops a data file the benchmark made for one repetition. A local file is removed for good: the
// program's own drop puts it in the trash, and a benchmark repeating a carry-over would fill
// the memory folder's trash with a copy per repetition.
inline bool DropBenchDataFile(int kind, const QString& name, const CQoConnInfo& info)
{
    if (kind == QoDbServer) {
        CQodbs dropper(kind);
        return dropper.DropDatabase(name, info);
    }
    bool removed = QFile::remove(name);
    for (const char* side : {"-wal", "-shm", "-journal"})
        QFile::remove(name + QLatin1String(side));
    return removed;
}

// One open data file of the engine, filled by fill the first time it is asked for; null where
// the engine is not available or the filling failed (said on stderr). A server database needs
// the run's shared test server.
inline CQodbs* BenchDataFile(int kind, const QString& fileName, const std::function<bool(CQodbs&)>& fill)
{
    static CQodbs* files[2] = {nullptr, nullptr};
    static bool tried[2] = {false, false};
    if (tried[kind])
        return files[kind];
    tried[kind] = true;
    auto* db = new CQodbs(kind);
    CQoConnInfo info(kind);
    QString name;
    if (kind == QoDbServer) {
        if (!PgTestServer::shared().isRunning())
            return nullptr;
        info.server = PgTestServer::shared().host() + u',' + QString::number(PgTestServer::shared().port());
        info.user = PgTestServer::shared().user();
        name = PgTestServer::shared().createDatabase();
    } else {
        name = BenchFolder().filePath(fileName);
        if (!db->CreateDatabase(name, info))
            return nullptr;
    }
    if (name.isEmpty() || !db->Open(name, info) || !fill(*db)) {
        fprintf(stderr, "%s\n", qPrintable(db->GetLastError()));
        return nullptr;
    }
    files[kind] = db;
    return db;
}
