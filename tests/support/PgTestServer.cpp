/*
 * Gives each test program a PostgreSQL server to work on, and lets a setup and a cleanup step
 * manage one cluster for many programs. On first use a program reads the facts file that the setup
 * left and attaches to that cluster; if there is none or it does not answer, the program
 * initialises and runs a private one. Statements on the maintenance database go through one
 * long-lived session, which also holds the advisory locks, while other databases get a connection
 * per statement. A sequence in the cluster hands out the numbers that keep database names apart
 * between programs. At the end a program drops its databases from a shared cluster, or shuts its
 * private server down and deletes the folder.
 */
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <libpq-fe.h>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Hands out the holder without filling it, so that the teardown can see whether a test ever asked
// for a server instead of starting one just to stop it.
std::unique_ptr<PgTestServer>& instance()
{
    static std::unique_ptr<PgTestServer> server;
    return server;
}

// Stops the server, or gives back the databases this program made on the shared one, once all
// tests of the program have run.
class PgTestEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (instance())
            instance()->stop();
    }
};

// Registered during static initialisation, before main() runs the tests. Googletest takes
// ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PgTestEnvironment);

// Created once per cluster, by start() or startSharedCluster(), and read by nextNumber(); both
// creators must keep using the same name.
const char kNamesSequence[] = "qolt_test_names";

QString binDir()
{
    const QByteArray fromEnv = qgetenv("QOLT_PG_BIN");
    return fromEnv.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : QString::fromLocal8Bit(fromEnv);
}

QString factsFile(const QString& folder)
{
    return folder + QStringLiteral("/facts");
}

// Who owns and runs a cluster: this user, or "postgres" when this is root.
struct ClusterOwner {
    // uid and gid mean something only when switchUser is true; otherwise the child keeps the user
    // of this program.
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Whether a cluster can be made here; the reason when not.
bool findOwner(ClusterOwner& owner, QString& reason)
{
    const QString bin = binDir();
    // All three are required up front because the private path runs postgres directly while the
    // shared path goes through pg_ctl; both need initdb.
    if (!QFileInfo(bin + QStringLiteral("/initdb")).isExecutable()
        || !QFileInfo(bin + QStringLiteral("/postgres")).isExecutable()
        || !QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable()) {
        reason = QStringLiteral("PostgreSQL 15 server binaries not found in %1 (set QOLT_PG_BIN); "
                                "the PostgreSQL cases are skipped")
                     .arg(bin);
        return false;
    }
    if (geteuid() == 0) {
        // getpwnam() returns storage that a later call may overwrite, so the two ids are copied
        // out at once.
        const passwd* pw = getpwnam("postgres");
        if (pw == nullptr) {
            reason = QStringLiteral("running as root and there is no \"postgres\" user to run initdb as; "
                                    "the PostgreSQL cases are skipped");
            return false;
        }
        owner.switchUser = true;
        owner.uid = pw->pw_uid;
        owner.gid = pw->pw_gid;
    }
    return true;
}

// Runs the child as the cluster's owner; with dieWithParent the server also dies with this
// program.
void prepare(QProcess& p, const ClusterOwner& owner, const QString& folder, bool dieWithParent)
{
    // LC_ALL=C keeps the messages of the tools untranslated, and without PGDATA only the -D
    // argument decides which cluster is used.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("PGDATA"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    // Merging puts standard error into the same stream: initdb's complaints end up in the failure
    // reason, and the private server's log, which goes to standard error, ends up in server.log.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The modifier runs in the child at start(), after this function has returned, so it carries
    // its own copy of the owner.
    const ClusterOwner o = owner;
    p.setChildProcessModifier([o, dieWithParent] {
        if (o.switchUser) {
            // The order matters: once setuid() has given up root, the groups and the gid could no
            // longer be changed. A failure leaves through _exit(), which skips the exit handlers
            // inherited from the parent, and the caller sees exit code 126.
            if (setgroups(0, nullptr) != 0 || setgid(o.gid) != 0 || setuid(o.uid) != 0)
                _exit(126);
        }
        // After the change of user, which would clear it.
        if (dieWithParent)
            prctl(PR_SET_PDEATHSIG, SIGQUIT);
    });
}

// A fresh folder for a cluster, owned by its owner.
std::unique_ptr<QTemporaryDir> makeClusterFolder(const ClusterOwner& owner)
{
    // The "qolt-pg-" prefix and the place directly under the temporary path are what
    // isClusterFolder() tests, so change them together. Keep the path short as well: it also holds
    // the Unix socket, whose full path the system limits to roughly a hundred bytes.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qolt-pg-XXXXXX"));
    // The folder is created for its creator alone, so without the chown the "postgres" user could
    // not enter it. When the chown fails, the unique_ptr removes the folder again on return.
    if (!dir->isValid() || (owner.switchUser && chown(QFile::encodeName(dir->path()).constData(), owner.uid, owner.gid) != 0))
        return nullptr;
    return dir;
}

bool initCluster(const QString& folder, const ClusterOwner& owner, QString& reason)
{
    QProcess initdb;
    prepare(initdb, owner, folder, false);
    // Trust authentication fits connectTo(), which sends no password. The superuser name given
    // with -U must match the default user in ClusterFacts and Impl, and -N skips the final sync to
    // disk.
    initdb.start(binDir() + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), folder + QStringLiteral("/data"), QStringLiteral("-U"), QStringLiteral("postgres"),
                  QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("-N")});
    if (!initdb.waitForFinished(120000) || initdb.exitStatus() != QProcess::NormalExit || initdb.exitCode() != 0) {
        reason = QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(initdb.readAll());
        return false;
    }
    return true;
}

// A server for tests: no network, nothing waits for the disk.
QStringList serverOptions(const QString& folder, int port)
{
    // With no TCP address the port only names the socket file in the folder, so clusters in
    // different folders can all use 5432 side by side. start() passes these items as separate
    // arguments, but startSharedCluster() joins them with spaces for pg_ctl, so no item may
    // contain a space.
    return {QStringLiteral("-k"), folder, QStringLiteral("-p"), QString::number(port), QStringLiteral("-c"),
            QStringLiteral("listen_addresses="), QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
            QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"), QStringLiteral("full_page_writes=off"),
            QStringLiteral("-c"), QStringLiteral("shared_buffers=32MB"), QStringLiteral("-c"),
            QStringLiteral("max_connections=200")};
}

PGconn* connectTo(const QString& host, int port, const QString& user, const QString& database)
{
    // Named locals keep the converted bytes alive while the pointer array below refers to them.
    const QByteArray h = host.toUtf8();
    const QByteArray p = QByteArray::number(port);
    const QByteArray u = user.toUtf8();
    const QByteArray db = database.toUtf8();
    // The two arrays are matched by position and both end with a null pointer. A host that begins
    // with a slash is taken by libpq as a socket folder.
    const char* keys[] = {"host", "port", "dbname", "user", "connect_timeout", nullptr};
    const char* values[] = {h.constData(), p.constData(), db.constData(), u.constData(), "5", nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq allocates a connection object even when connecting fails, so it has to be freed
        // here too. On success the caller owns the connection.
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

// Runs one statement; its first value, or nothing on failure.
std::optional<QString> run(PGconn* conn, const QString& sql, QString* error)
{
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(res);
    std::optional<QString> out;
    if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
        // Three outcomes are kept apart: no value when the statement failed, a null string when it
        // worked but gave no row, and otherwise the first column of the first row.
        out = st == PGRES_TUPLES_OK && PQntuples(res) > 0 && PQnfields(res) > 0 ? QString::fromUtf8(PQgetvalue(res, 0, 0))
                                                                                : QString();
    } else if (error) {
        *error = QString::fromUtf8(PQerrorMessage(conn));
    }
    // The value was copied into a QString above, so the result can be freed before returning.
    PQclear(res);
    return out;
}

bool isIdentifier(const QString& name)
{
    // Template names are pasted into SQL both bare and inside quotes, so only names that need no
    // quoting or case folding pass: "tpl_1" is accepted, "Tpl-1" is not.
    static const QRegularExpression rule(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return rule.match(name).hasMatch();
}

// What the setup of a run leaves for the test programs: where the cluster is, or why there is
// none. One "key=value" per line.
struct ClusterFacts {
    // A non-empty reason means that there is no usable server and takes precedence over the host.
    // The folder is recorded separately because the cleanup needs it in either case.
    QString host;
    int port = 5432;
    QString user = QStringLiteral("postgres");
    QString folder;
    QString reason;

    bool read(const QString& factsFolder)
    {
        QFile f(factsFile(factsFolder));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            // Only the first '=' separates, so "reason=a=b" gives the value "a=b". Lines without a
            // key are passed over, and unknown keys are ignored.
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            const QString key = line.left(eq);
            const QString value = line.mid(eq + 1);
            if (key == QLatin1String("host"))
                host = value;
            else if (key == QLatin1String("port"))
                port = value.toInt();
            else if (key == QLatin1String("user"))
                user = value;
            else if (key == QLatin1String("folder"))
                folder = value;
            else if (key == QLatin1String("reason"))
                reason = value;
        }
        // A file that names neither a host, a reason nor a folder counts as unreadable, which
        // makes attach() fail and the program fall back to a private cluster.
        return !host.isEmpty() || !reason.isEmpty() || !folder.isEmpty();
    }

    bool write(const QString& factsFolder) const
    {
        QDir().mkpath(factsFolder);
        // QSaveFile replaces the old file only on commit(), so a program reading at the same
        // moment gets either the old facts or the new ones, never half a file.
        QSaveFile f(factsFile(factsFolder));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        QTextStream out(&f);
        if (!folder.isEmpty())
            out << "folder=" << folder << '\n';
        if (!reason.isEmpty()) {
            // Server messages run over several lines, and a line break here would cut the reason
            // off at its first line when it is read back.
            out << "reason=" << QString(reason).replace(u'\n', u' ') << '\n';
        } else {
            out << "host=" << host << '\n' << "port=" << port << '\n' << "user=" << user << '\n';
        }
        // Text still in the stream's buffer would miss the commit.
        out.flush();
        return f.commit();
    }
};

// A folder this support made: only such a folder is ever removed from a facts file.
bool isClusterFolder(const QString& folder)
{
    // Guards the recursive delete: /tmp/qolt-pg-Ab12Cd passes when /tmp is the temporary path,
    // while an empty path or a folder deeper down does not. Setup and cleanup must therefore run
    // with the same temporary path, or the folder is left standing.
    const QFileInfo info(folder);
    return info.isDir() && info.fileName().startsWith(QLatin1String("qolt-pg-"))
        && info.absolutePath() == QFileInfo(QDir::tempPath()).absoluteFilePath();
}

// Ends the server of a cluster folder at once (its data is thrown away) and waits until it is
// gone. The process is checked to be that folder's server before it is signalled: an old pid
// may belong to someone else by now.
void killServer(const QString& folder)
{
    // The server writes its process id on the first line of this file; without the file there is
    // nothing to stop.
    QFile pidFile(folder + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    const pid_t pid = pid_t(QString::fromLatin1(pidFile.readLine()).trimmed().toLongLong());
    if (pid <= 0)
        return;
    // The data folder was given to the server with -D, so it appears in the command line of the
    // right process.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(QFile::encodeName(folder + QStringLiteral("/data"))))
        return;
    ::kill(pid, SIGQUIT);
    // SIGQUIT asks PostgreSQL for an immediate shutdown. The server is not a child of this process
    // and cannot be waited for, so it is polled: signal 0 delivers nothing and only tells whether
    // the process exists. After 20 seconds SIGKILL follows, with up to 5 more seconds of polling.
    QDeadlineTimer deadline(20000);
    while (::kill(pid, 0) == 0 && !deadline.hasExpired())
        QThread::msleep(20);
    if (::kill(pid, 0) == 0) {
        ::kill(pid, SIGKILL);
        QDeadlineTimer last(5000);
        while (::kill(pid, 0) == 0 && !last.hasExpired())
            QThread::msleep(20);
    }
}

} // namespace

// Either running is true, with attached telling a shared cluster from a private one, or running is
// false and reason may say why.
struct PgTestServer::Impl {
    bool running = false;
    bool attached = false; // to the run's shared cluster
    QString reason;
    QString host;
    int port = 5432;
    QString user = QStringLiteral("postgres");
    // A private cluster only.
    ClusterOwner owner;
    // Declared before the server so that it is destroyed after it: the process must be gone before
    // its data folder is deleted.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QProcess> server;
    // On the shared cluster: what this program made, to drop when it ends.
    QStringList created;
    // Templates this program has already seen finished; for these createDatabaseFrom() skips both
    // the query and the lock.
    QSet<QString> templates;
    // One session on the maintenance database serves every statement there and holds the
    // locks: a new connection costs the server a process of its own.
    PGconn* admin = nullptr;

    PGconn* connect(const QString& database) const { return connectTo(host, port, user, database); }

    // The session stays owned by Impl, so callers must not finish it. libpq notices a lost link
    // only when it is used, so the call after a failure is the one that reconnects. Advisory locks
    // of the lost session are gone by then, because the server releases them when a session ends.
    PGconn* adminConnection()
    {
        if (admin && PQstatus(admin) != CONNECTION_OK) {
            PQfinish(admin);
            admin = nullptr;
        }
        if (!admin)
            admin = connect(QStringLiteral("postgres"));
        return admin;
    }

    void closeAdmin()
    {
        if (admin)
            PQfinish(admin);
        admin = nullptr;
    }

    std::optional<QString> value(const QString& database, const QString& sql, QString* error = nullptr)
    {
        // Session state such as SET or temporary tables lasts between calls only on the
        // maintenance database. Elsewhere the connection is closed straight after the statement,
        // so it cannot stand in the way of copying or dropping that database.
        const bool maintenance = database == QLatin1String("postgres");
        PGconn* conn = maintenance ? adminConnection() : connect(database);
        if (!conn) {
            if (error)
                *error = QStringLiteral("no connection to the test server");
            return std::nullopt;
        }
        std::optional<QString> out = run(conn, sql, error);
        if (!maintenance)
            PQfinish(conn);
        return out;
    }

    // A lock of the whole run, held by this program's maintenance session until given back or
    // until the program ends.
    bool advisoryLock(const QString& name, bool take)
    {
        // Advisory locks are local to one database, so every program must take them through
        // "postgres" to see the others. Taking blocks without a time limit until the holder lets
        // go. The same session may take a lock again, but must then give it back as often. Names
        // are hashed to an integer; two that collide merely wait for each other.
        PGconn* conn = adminConnection();
        if (!conn)
            return false;
        const QByteArray key = name.toUtf8();
        const char* params[] = {key.constData()};
        PGresult* res = PQexecParams(conn, take ? "select pg_advisory_lock(hashtext($1))" : "select pg_advisory_unlock(hashtext($1))",
                                     1, nullptr, params, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK;
        PQclear(res);
        return ok;
    }
};

PgTestServer& PgTestServer::shared()
{
    std::unique_ptr<PgTestServer>& server = instance();
    // The object is kept even when no server came up, so later calls return the same skip reason
    // instead of trying the whole start again.
    if (!server) {
        server.reset(new PgTestServer);
        const QByteArray facts = qgetenv("QOLT_PG_CLUSTER");
        if (facts.isEmpty() || !server->attach(QString::fromLocal8Bit(facts)))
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
    return d->host;
}

int PgTestServer::port() const
{
    return d->port;
}

QString PgTestServer::logFile() const
{
    // The server's socket folder is its cluster folder, whether this process started the
    // cluster or attached to the one the test run started.
    return d->host.isEmpty() ? QString() : d->host + QStringLiteral("/server.log");
}

QString PgTestServer::user() const
{
    return d->user;
}

bool PgTestServer::attach(const QString& factsFolder)
{
    ClusterFacts facts;
    if (!facts.read(factsFolder))
        return false;
    // A recorded reason counts as an answer: true is returned with running still false, so the
    // tests skip and no private cluster is tried.
    if (!facts.reason.isEmpty()) {
        d->reason = facts.reason;
        return true;
    }
    d->host = facts.host;
    d->port = facts.port;
    d->user = facts.user;
    if (!d->adminConnection()) {
        fprintf(stderr, "The shared PostgreSQL test cluster (%s) does not answer; starting a private one.\n",
                qPrintable(facts.host));
        return false;
    }
    // Set only after the session has answered. Were it set earlier, the private server started as
    // a fallback would be treated by stop() as a shared one and left alone.
    d->attached = true;
    d->running = true;
    return true;
}

// Every early return leaves running false and a reason for skipReason(). Once the process is up,
// the failure paths call stop(), which also removes the folder.
void PgTestServer::start()
{
    if (!findOwner(d->owner, d->reason))
        return;
    d->dir = makeClusterFolder(d->owner);
    if (!d->dir) {
        d->reason = QStringLiteral("no temporary folder for the PostgreSQL test cluster");
        return;
    }
    d->host = d->dir->path();
    if (!initCluster(d->host, d->owner, d->reason))
        return;

    d->server = std::make_unique<QProcess>();
    prepare(*d->server, d->owner, d->host, true);
    d->server->setStandardOutputFile(d->host + QStringLiteral("/server.log"));
    d->server->start(binDir() + QStringLiteral("/postgres"),
                     QStringList{QStringLiteral("-D"), d->host + QStringLiteral("/data")} + serverOptions(d->host, d->port));
    // This only tells that the process exists. The server accepts connections some time later,
    // hence the polling below, which also ends early if the process exits.
    if (!d->server->waitForStarted(30000)) {
        d->reason = QStringLiteral("the PostgreSQL server did not start");
        return;
    }
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && d->server->state() == QProcess::Running) {
        if (PGconn* conn = d->adminConnection()) {
            // A new cluster has no such sequence yet, so it is created before running becomes true
            // and nextNumber() may ask for it.
            const bool ok = run(conn, QStringLiteral("create sequence %1 start 1000").arg(QLatin1String(kNamesSequence)),
                                &d->reason)
                                .has_value();
            d->running = ok;
            if (!ok)
                stop();
            return;
        }
        QThread::msleep(50);
    }
    // Read before stop(), which deletes the folder with the log in it.
    QFile log(d->host + QStringLiteral("/server.log"));
    log.open(QIODevice::ReadOnly);
    d->reason = QStringLiteral("the PostgreSQL server did not accept connections: ") + QString::fromLocal8Bit(log.readAll());
    stop();
}

bool PgTestServer::exec(const QString& database, const QString& sql, QString* error)
{
    return d->running && d->value(database, sql, error).has_value();
}

int PgTestServer::nextNumber()
{
    if (!d->running)
        return 0;
    // nextval() never gives the same number to two sessions, which is what keeps parallel programs
    // apart. The sequence starts at 1000, so 0 is free to mean failure.
    const std::optional<QString> n =
        d->value(QStringLiteral("postgres"), QStringLiteral("select nextval('%1')").arg(QLatin1String(kNamesSequence)));
    return n ? n->toInt() : 0;
}

QString PgTestServer::createDatabase()
{
    const int n = nextNumber();
    if (n <= 0)
        return QString();
    const QString name = QStringLiteral("qolt_test_%1").arg(n);
    // FILE_COPY copies the template's files instead of writing each block to the log; the
    // checkpoints it needs are cheap with fsync off.
    if (!exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" STRATEGY = FILE_COPY")))
        return QString();
    // Noted only once the database exists; stop() drops the noted names from a shared cluster. The
    // first number, 1000, gives "qolt_test_1000".
    d->created << name;
    return name;
}

QString PgTestServer::createDatabaseFrom(const QString& templateName,
                                         const std::function<bool(const QString& database)>& build)
{
    if (!d->running || !isIdentifier(templateName))
        return QString();
    const QString postgres = QStringLiteral("postgres");
    // The template flag doubles as the mark of completion because it is set last: no row means
    // never begun, "f" means begun but not finished, "t" means ready to copy.
    const QString isReady =
        QStringLiteral("select datistemplate from pg_database where datname = '%1'").arg(templateName);
    // The first look is taken without the lock, so a finished template costs no waiting. Anything
    // else, a failed query included, goes on to the lock and is asked again there.
    if (!d->templates.contains(templateName) && d->value(postgres, isReady) != QStringLiteral("t")) {
        const PgTestLock lock(QStringLiteral("template ") + templateName);
        if (!lock.isHeld())
            return QString();
        // Another program may have built it while this one waited.
        const std::optional<QString> ready = d->value(postgres, isReady);
        if (!ready)
            return QString();
        if (*ready != QLatin1String("t")) {
            // What a builder killed half-way left is built again.
            exec(postgres, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(templateName));
            if (!exec(postgres, QStringLiteral("CREATE DATABASE %1").arg(templateName)))
                return QString();
            // The lock is held throughout, so other programs that want this template wait until
            // build() returns.
            const bool built = build(templateName);
            // A copy needs the template without connections; none may come later.
            exec(postgres, QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                          "where datname = '%1' and pid <> pg_backend_pid()")
                               .arg(templateName));
            // One statement both marks the template as finished and closes it to connections, so
            // others cannot see it ready while it is still open. If either step fails the database
            // is dropped, and the next caller starts from nothing.
            if (!built
                || !exec(postgres, QStringLiteral("ALTER DATABASE %1 WITH IS_TEMPLATE true ALLOW_CONNECTIONS false")
                                       .arg(templateName))) {
                exec(postgres, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(templateName));
                return QString();
            }
        }
    }
    d->templates.insert(templateName);
    const int n = nextNumber();
    if (n <= 0)
        return QString();
    const QString name = QStringLiteral("qolt_test_%1").arg(n);
    if (!exec(postgres, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY = FILE_COPY").arg(name, templateName)))
        return QString();
    d->created << name;
    return name;
}

// May be called repeatedly: the teardown calls it and the destructor does so again, finding
// nothing left to do.
void PgTestServer::stop()
{
    if (d->attached) {
        // The shared cluster stays for the other programs; what this one made goes.
        if (d->running) {
            // Must come before running is cleared, since exec() refuses to work without it. FORCE
            // ends connections that a test left open, which would otherwise block the drop.
            for (const QString& name : std::as_const(d->created))
                exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        }
        d->created.clear();
        d->running = false;
        d->closeAdmin();
        return;
    }
    d->closeAdmin();
    if (d->server) {
        if (d->server->state() != QProcess::NotRunning) {
            // Fast shutdown: open test connections are ended rather than waited for.
            ::kill(pid_t(d->server->processId()), SIGINT);
            // A server that has not finished within 30 seconds is killed, so that the folder below
            // is not deleted under a live process.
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

// The facts file goes through two stages: first the folder with a "being started" reason, then the
// folder with the host. Whatever happens in between, stopSharedCluster() can find the folder
// through the file.
bool PgTestServer::startSharedCluster(const QString& factsFolder, QString* message)
{
    // What a killed earlier run left behind goes first.
    stopSharedCluster(factsFolder);
    ClusterFacts facts;
    ClusterOwner owner;
    if (!findOwner(owner, facts.reason)) {
        if (message)
            *message = facts.reason;
        // Counts as success if the reason could be written: the test programs then read it in
        // attach() and skip their cases.
        return facts.write(factsFolder);
    }
    const std::unique_ptr<QTemporaryDir> dir = makeClusterFolder(owner);
    if (!dir) {
        if (message)
            *message = QStringLiteral("no temporary folder for the PostgreSQL test cluster");
        return false;
    }
    // The folder outlives this program: the cleanup of the run removes it.
    dir->setAutoRemove(false);
    facts.folder = dir->path();
    facts.host = dir->path();
    // Recorded before the server starts, so that a cleanup always finds what to remove.
    facts.reason = QStringLiteral("the shared PostgreSQL test cluster is being started");
    if (!facts.write(factsFolder)) {
        // Removed directly because without a facts file stopSharedCluster() would not know of this
        // folder.
        QDir(facts.folder).removeRecursively();
        if (message)
            *message = QStringLiteral("cannot write the facts of the PostgreSQL test cluster in ") + factsFolder;
        return false;
    }
    QString reason;
    bool ok = initCluster(facts.folder, owner, reason);
    if (ok) {
        // pg_ctl leaves the server running in a session of its own when it returns.
        QProcess ctl;
        prepare(ctl, owner, facts.folder, false);
        // With -w pg_ctl returns only when the server is ready or 60 seconds have passed; the 90
        // seconds below are longer so that pg_ctl can report its own timeout. The -l file takes
        // the server's output, so the server does not keep hold of this program's pipe.
        ctl.start(binDir() + QStringLiteral("/pg_ctl"),
                  {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-D"),
                   facts.folder + QStringLiteral("/data"), QStringLiteral("-l"), facts.folder + QStringLiteral("/server.log"),
                   QStringLiteral("-o"), serverOptions(facts.folder, facts.port).join(u' ')});
        ok = ctl.waitForFinished(90000) && ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
        if (!ok) {
            // The log has to be read here, since the failure path below removes the folder.
            QFile log(facts.folder + QStringLiteral("/server.log"));
            log.open(QIODevice::ReadOnly);
            reason = QStringLiteral("the PostgreSQL server did not start: ") + QString::fromLocal8Bit(ctl.readAll())
                + QString::fromLocal8Bit(log.readAll());
        }
    }
    if (ok) {
        PGconn* conn = connectTo(facts.host, facts.port, facts.user, QStringLiteral("postgres"));
        // run() fills in the reason only when the statement fails. PQfinish() accepts the null
        // connection of the other case.
        ok = conn && run(conn, QStringLiteral("create sequence %1 start 1000").arg(QLatin1String(kNamesSequence)), &reason);
        if (!conn)
            reason = QStringLiteral("the PostgreSQL server does not accept connections");
        PQfinish(conn);
    }
    if (!ok) {
        stopSharedCluster(factsFolder);
        if (message)
            *message = reason;
        return false;
    }
    // With the reason gone, write() records the host instead, and from this commit on test
    // programs can attach.
    facts.reason.clear();
    if (!facts.write(factsFolder)) {
        stopSharedCluster(factsFolder);
        if (message)
            *message = QStringLiteral("cannot write the facts of the PostgreSQL test cluster in ") + factsFolder;
        return false;
    }
    if (message)
        *message = QStringLiteral("PostgreSQL test cluster running in %1").arg(facts.folder);
    return true;
}

void PgTestServer::stopSharedCluster(const QString& factsFolder)
{
    ClusterFacts facts;
    // Works without a facts file and with one that holds only a reason: an empty folder name fails
    // the check, and just the file is removed. The server is stopped first because it still writes
    // into the folder.
    if (facts.read(factsFolder) && isClusterFolder(facts.folder)) {
        killServer(facts.folder);
        QDir(facts.folder).removeRecursively();
    }
    QFile::remove(factsFile(factsFolder));
}

bool PgTestServer::lock(const QString& name, bool take)
{
    return d->running && d->advisoryLock(name, take);
}

PgTestLock::PgTestLock(const QString& name)
    : m_name(name)
{
    // This may start the server and may wait for another holder. It stays false when there is no
    // server or the lock could not be taken, so callers have to ask isHeld().
    m_held = PgTestServer::shared().lock(name, true);
}

PgTestLock::~PgTestLock()
{
    // Given back only when taken, through the same maintenance session, since the server lets no
    // other session release it.
    if (m_held)
        PgTestServer::shared().lock(m_name, false);
}
