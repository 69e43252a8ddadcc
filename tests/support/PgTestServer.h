#pragma once

#include <QString>

#include <memory>

// A private PostgreSQL 15 cluster for the tests of one program: initialised in a temporary
// folder, reached through a Unix socket in that folder, started on first use and stopped and
// removed when the program's tests end. initdb refuses root, so under root the cluster runs
// as the unprivileged "postgres" user. Where the server binaries are missing it does not
// start, and skipReason() says why.
class PgTestServer {
public:
    // The one server of this test program.
    static PgTestServer& shared();

    bool isRunning() const;
    QString skipReason() const;

    // Connection facts: the socket folder serves as the host name.
    QString host() const;
    int port() const;
    QString user() const;

    // A new empty database; its name, or "" when it could not be made.
    QString createDatabase();
    // Runs one statement on a database as the cluster's superuser; false on failure.
    bool exec(const QString& database, const QString& sql, QString* error = nullptr);
    // The file that receives the server's log (its standard error).
    QString logFile() const;

    void stop();
    ~PgTestServer();

private:
    PgTestServer();
    void start();

    struct Impl;
    std::unique_ptr<Impl> d;
};

// In a test: skip with the reason when the server is not available.
#define QOLT_REQUIRE_PG()                                                                      \
    do {                                                                                       \
        if (!PgTestServer::shared().isRunning())                                               \
            GTEST_SKIP() << PgTestServer::shared().skipReason().toStdString();                 \
    } while (0)
