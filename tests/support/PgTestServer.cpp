#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <libpq-fe.h>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::unique_ptr<PgTestServer>& instance()
{
    static std::unique_ptr<PgTestServer> server;
    return server;
}

// Stops the server once all tests of the program have run.
class PgTestEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (instance())
            instance()->stop();
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PgTestEnvironment);

QString binDir()
{
    const QByteArray fromEnv = qgetenv("QOLT_PG_BIN");
    return fromEnv.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : QString::fromLocal8Bit(fromEnv);
}

} // namespace

struct PgTestServer::Impl {
    bool running = false;
    QString reason;
    std::unique_ptr<QTemporaryDir> dir;
    QString dataDir;
    int port = 5432;
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
    std::unique_ptr<QProcess> server;
    int databases = 0;

    // Runs the child as the cluster's owner; the server also dies with this program.
    void prepare(QProcess& p, bool dieWithParent) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        env.remove(QStringLiteral("PGDATA"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir->path());
        const bool sw = switchUser;
        const uid_t u = uid;
        const gid_t g = gid;
        p.setChildProcessModifier([sw, u, g, dieWithParent] {
            if (sw) {
                if (setgroups(0, nullptr) != 0 || setgid(g) != 0 || setuid(u) != 0)
                    _exit(126);
            }
            // After the change of user, which would clear it.
            if (dieWithParent)
                prctl(PR_SET_PDEATHSIG, SIGQUIT);
        });
    }

    bool connect(const QString& database, PGconn*& conn) const
    {
        const QByteArray host = dir->path().toUtf8();
        const QByteArray portText = QByteArray::number(port);
        const QByteArray db = database.toUtf8();
        const char* keys[] = {"host", "port", "dbname", "user", "connect_timeout", nullptr};
        const char* values[] = {host.constData(), portText.constData(), db.constData(), "postgres", "5", nullptr};
        conn = PQconnectdbParams(keys, values, 0);
        return PQstatus(conn) == CONNECTION_OK;
    }
};

PgTestServer& PgTestServer::shared()
{
    std::unique_ptr<PgTestServer>& server = instance();
    if (!server) {
        server.reset(new PgTestServer);
        server->start();
    }
    return *server;
}

PgTestServer::PgTestServer()
    : d(std::make_unique<Impl>())
{
}

PgTestServer::~PgTestServer()
{
    stop();
}

bool PgTestServer::isRunning() const
{
    return d->running;
}

QString PgTestServer::skipReason() const
{
    return d->reason;
}

QString PgTestServer::host() const
{
    return d->dir ? d->dir->path() : QString();
}

int PgTestServer::port() const
{
    return d->port;
}

QString PgTestServer::logFile() const
{
    return d->dir ? d->dir->path() + QStringLiteral("/server.log") : QString();
}

QString PgTestServer::user() const
{
    return QStringLiteral("postgres");
}

void PgTestServer::start()
{
    const QString bin = binDir();
    if (!QFileInfo(bin + QStringLiteral("/initdb")).isExecutable()
        || !QFileInfo(bin + QStringLiteral("/postgres")).isExecutable()) {
        d->reason = QStringLiteral("PostgreSQL 15 server binaries not found in %1 (set QOLT_PG_BIN); "
                                   "the PostgreSQL cases are skipped")
                        .arg(bin);
        return;
    }
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (pw == nullptr) {
            d->reason = QStringLiteral("running as root and there is no \"postgres\" user to run initdb as; "
                                       "the PostgreSQL cases are skipped");
            return;
        }
        d->switchUser = true;
        d->uid = pw->pw_uid;
        d->gid = pw->pw_gid;
    }
    d->dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qolt-pg-XXXXXX"));
    if (!d->dir->isValid()
        || (d->switchUser && chown(QFile::encodeName(d->dir->path()).constData(), d->uid, d->gid) != 0)) {
        d->reason = QStringLiteral("no temporary folder for the PostgreSQL test cluster");
        return;
    }
    d->dataDir = d->dir->path() + QStringLiteral("/data");

    QProcess initdb;
    d->prepare(initdb, false);
    initdb.setProcessChannelMode(QProcess::MergedChannels);
    initdb.start(bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), d->dataDir, QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-A"),
                  QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("-N")});
    if (!initdb.waitForFinished(120000) || initdb.exitStatus() != QProcess::NormalExit || initdb.exitCode() != 0) {
        d->reason = QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(initdb.readAll());
        return;
    }

    d->server = std::make_unique<QProcess>();
    d->prepare(*d->server, true);
    d->server->setProcessChannelMode(QProcess::MergedChannels);
    d->server->setStandardOutputFile(d->dir->path() + QStringLiteral("/server.log"));
    d->server->start(bin + QStringLiteral("/postgres"),
                     {QStringLiteral("-D"), d->dataDir, QStringLiteral("-k"), d->dir->path(), QStringLiteral("-p"),
                      QString::number(d->port), QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                      QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                      QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"), QStringLiteral("full_page_writes=off"),
                      QStringLiteral("-c"), QStringLiteral("shared_buffers=16MB")});
    if (!d->server->waitForStarted(30000)) {
        d->reason = QStringLiteral("the PostgreSQL server did not start");
        return;
    }
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && d->server->state() == QProcess::Running) {
        PGconn* conn = nullptr;
        const bool ok = d->connect(QStringLiteral("postgres"), conn);
        PQfinish(conn);
        if (ok) {
            d->running = true;
            return;
        }
        QThread::msleep(50);
    }
    QFile log(d->dir->path() + QStringLiteral("/server.log"));
    log.open(QIODevice::ReadOnly);
    d->reason = QStringLiteral("the PostgreSQL server did not accept connections: ") + QString::fromLocal8Bit(log.readAll());
    stop();
}

bool PgTestServer::exec(const QString& database, const QString& sql, QString* error)
{
    if (!d->running)
        return false;
    PGconn* conn = nullptr;
    bool ok = d->connect(database, conn);
    if (ok) {
        PGresult* res = PQexec(conn, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(res);
        ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        PQclear(res);
    }
    if (!ok && error)
        *error = QString::fromUtf8(PQerrorMessage(conn));
    PQfinish(conn);
    return ok;
}

QString PgTestServer::createDatabase()
{
    const QString name = QStringLiteral("qolt_test_%1").arg(++d->databases);
    return exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" STRATEGY = FILE_COPY")) ? name : QString();
}

void PgTestServer::stop()
{
    if (d->server) {
        if (d->server->state() != QProcess::NotRunning) {
            // Fast shutdown: open test connections are ended rather than waited for.
            ::kill(pid_t(d->server->processId()), SIGINT);
            if (!d->server->waitForFinished(30000)) {
                d->server->kill();
                d->server->waitForFinished(5000);
            }
        }
        d->server.reset();
    }
    d->running = false;
    d->dir.reset();
}
