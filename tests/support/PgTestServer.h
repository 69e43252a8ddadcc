#pragma once

#include <QString>

#include <functional>
#include <memory>

// The PostgreSQL 15 server of the tests. Under ctest one cluster serves the whole run: a setup
// test starts it and leaves its facts in the folder named by QOLT_PG_CLUSTER, a cleanup test
// stops it, and every test program connects to it. A test program run by hand starts a private
// cluster of its own instead: initialised in a temporary folder, reached through a Unix socket
// in that folder, stopped and removed when the program's tests end. initdb refuses root, so
// under root the cluster runs as the unprivileged "postgres" user. Where the server binaries
// are missing there is no server, and skipReason() says why.
class PgTestServer {
public:
    // The server of this test program: the run's shared cluster, or a private one.
    static PgTestServer& shared();

    bool isRunning() const;
    QString skipReason() const;

    // Connection facts: the socket folder serves as the host name.
    QString host() const;
    int port() const;
    QString user() const;

    // A new empty database whose name no other test program of the run gets; "" on failure.
    QString createDatabase();
    // A new database copied from the template of that name. The first caller of the run builds
    // the template: build() gets an empty database of that name and fills it. The template is
    // built once, under a lock, however many test programs ask at the same time. "" when the
    // template or the copy cannot be made.
    QString createDatabaseFrom(const QString& templateName, const std::function<bool(const QString& database)>& build);
    // A number from 1000 up that no other test program of the run gets.
    int nextNumber();
    // Runs one statement on a database as the cluster's superuser; false on failure.
    bool exec(const QString& database, const QString& sql, QString* error = nullptr);
    // The file that receives the server's log (its standard error).
    QString logFile() const;

    void stop();
    ~PgTestServer();

    // The run's shared cluster, for the ctest fixture: starts a fresh one (after stopping what
    // an earlier, killed run left behind) and writes its facts into the folder; without the
    // server binaries it writes the reason instead and still succeeds.
    static bool startSharedCluster(const QString& factsFolder, QString* message);
    // Stops the shared cluster whose facts are in the folder and removes it and its facts.
    static void stopSharedCluster(const QString& factsFolder);

private:
    friend class PgTestLock;
    PgTestServer();
    void start();
    bool attach(const QString& factsFolder);
    bool lock(const QString& name, bool take);

    struct Impl;
    std::unique_ptr<Impl> d;
};

// Holds a lock that every test program sharing the server sees, from construction to
// destruction (or to the end of the program). Cases that make or list databases under the
// program's own fixed names (vqd...) take it, so that parallel cases neither take each other's
// names nor see each other's files.
class PgTestLock {
public:
    explicit PgTestLock(const QString& name);
    ~PgTestLock();
    PgTestLock(const PgTestLock&) = delete;
    PgTestLock& operator=(const PgTestLock&) = delete;
    bool isHeld() const { return m_held; }

private:
    QString m_name;
    bool m_held = false;
};

// The lock of the server's data-file names (vqd + number + year).
inline const QString kPgDataFileNamesLock = QStringLiteral("vqd data file names");

// In a test: skip with the reason when the server is not available.
#define QOLT_REQUIRE_PG()                                                                      \
    do {                                                                                       \
        if (!PgTestServer::shared().isRunning())                                               \
            GTEST_SKIP() << PgTestServer::shared().skipReason().toStdString();                 \
    } while (0)
