#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/database/DataFileLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QThread>

using DatabaseAdmin = EngineTest;
QOLT_ENGINE_SUITE(DatabaseAdmin);

TEST_P(DatabaseAdmin, CreatingOverAnExistingDataFileIsRefused)
{
    ASSERT_TRUE(db.Execute("Create Table T(N \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into T(N) Values(1)"));
    db.Close();
    CQodbs other(kind);
    EXPECT_FALSE(other.CreateDatabase(catalog, info));
    EXPECT_FALSE(other.IsOpen());
    EXPECT_TRUE(other.GetLastError().startsWith(isPg() ? "目标数据库" : "目标数据文件"));
    ASSERT_TRUE(db.Open(catalog, info));
    EXPECT_EQ(count("T"), 1);
    EXPECT_TRUE(db.DatabaseExists(catalog));
    EXPECT_FALSE(db.DatabaseExists(isPg() ? QString("no_such_db") : dir.filePath("none.vqd")));
    EXPECT_TRUE(db.IsLocalServer());
    EXPECT_FALSE(db.GetDatabaseFile(catalog).isEmpty());
}

TEST_P(DatabaseAdmin, CopyRenameAndDropADataFile)
{
    ASSERT_TRUE(db.Execute("Create Table T(N \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into T(N) Values(3)"));
    QString copy;
    ASSERT_TRUE(db.CopyDatabase("a", &copy)) << db.GetLastError().toStdString();
    // The copy is stamped with fourteen digits and the suffix.
    if (isPg()) {
        EXPECT_TRUE(QRegularExpression("^" + catalog + "_\\d{14}_a$").match(copy).hasMatch()) << copy.toStdString();
    } else {
        EXPECT_TRUE(QRegularExpression("/账套\\(\\d{14}_a\\)\\.VQD$").match(copy).hasMatch()) << copy.toStdString();
    }
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(count("T"), 1);
    // The copy holds the rows.
    CQodbs other(kind);
    ASSERT_TRUE(other.Open(copy, info));
    EXPECT_EQ(scalar("Select N From T", &other), "3");
    other.Close();
    // Renamed to a name that is free; a taken one is refused.
    const QString renamed = isPg() ? catalog + "_r" : dir.filePath("改名.vqd");
    db.Close();
    if (isPg()) {
        ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
    }
    db.SetErrorText(QString());
    EXPECT_FALSE(db.RenameDatabase(copy, catalog));
    EXPECT_FALSE(db.GetLastError().isEmpty());
    ASSERT_TRUE(db.RenameDatabase(copy, renamed)) << db.GetLastError().toStdString();
    ASSERT_TRUE(other.Open(renamed, info));
    EXPECT_EQ(scalar("Select N From T", &other), "3");
    other.Close();
    // Dropped: it no longer exists.
    ASSERT_TRUE(db.DropDatabase(renamed, info)) << db.GetLastError().toStdString();
    if (isPg()) {
        ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
    }
    EXPECT_FALSE(db.DatabaseExists(renamed));
    EXPECT_FALSE(db.DropDatabase("x;drop database postgres", info));
}

// Two copies stamped with the same second (two backups in quick succession): the second is
// made beside the first under a name of its own, and the first keeps what it copied.
TEST_P(DatabaseAdmin, TwoCopiesOfTheSameSecondKeepApart)
{
    ASSERT_TRUE(db.Execute("Create Table T(N \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into T(N) Values(1)"));
    const QString source = db.GetDataFileName(true);
    const QString stamp = QStringLiteral("20261216154440");
    QStringList copies;
    for (int i = 0; i < 3; ++i) {
        QString copy;
        ASSERT_TRUE(db.GetDriver()->CopyDatabase(db, source, stamp, QStringLiteral("_a"), copy))
            << db.GetLastError().toStdString();
        copies << copy;
        ASSERT_TRUE(db.IsOpen());
        ASSERT_TRUE(db.Execute("Insert Into T(N) Values(1)"));
    }
    const QString head = isPg() ? catalog + "_" : dir.filePath(QStringLiteral("账套("));
    const QString end = isPg() ? QStringLiteral("_a") : QStringLiteral("_a).VQD");
    EXPECT_EQ(copies, (QStringList{head + stamp + end, head + stamp + "_2" + end, head + stamp + "_3" + end}));
    // Each copy holds the rows of its own moment.
    for (int i = 0; i < copies.size(); ++i) {
        CQodbs other(kind);
        ASSERT_TRUE(other.Open(copies.at(i), info)) << other.GetLastError().toStdString();
        EXPECT_EQ(scalar("Select Count(*) From T", &other), QString::number(i + 1));
        other.Close();
    }
    if (isPg()) {
        for (const QString& copy : copies)
            PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("drop database ") + copy);
    }
}

TEST_P(DatabaseAdmin, RenamingASetOfDataFilesIsAllOrNothing)
{
    db.Close();
    CQodbs maker(kind);
    QStringList made;
    for (const char* year : {"2023", "2024"}) {
        const QString name = isPg() ? QStringLiteral("zt01%1").arg(year) : dir.filePath(QStringLiteral("zt01%1.vqd").arg(year));
        ASSERT_TRUE(maker.CreateDatabase(name, info)) << maker.GetLastError().toStdString();
        made << name;
    }
    maker.Close();
    const QString prefix = isPg() ? QString("zt") : dir.filePath("zt");
    const auto exists = [&](const QString& code, const char* year) {
        CQodbs probe(kind);
        if (isPg() && !probe.Open(kQoMaintenanceDb, info))
            return false;
        return probe.DatabaseExists(isPg() ? "zt" + code + year : dir.filePath("zt" + code + year + ".vqd"));
    };
    if (isPg()) {
        ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
    }
    // A taken target name stops the whole set before anything moves.
    ASSERT_TRUE(maker.CreateDatabase(isPg() ? QString("zt052024") : dir.filePath("zt052024.vqd"), info));
    maker.Close();
    rec.messages.clear();
    EXPECT_FALSE(db.RenameDatabaseSet("01", "05", prefix, true));
    EXPECT_TRUE(exists("01", "2023"));
    EXPECT_FALSE(exists("05", "2023"));
    ASSERT_TRUE(db.DropDatabase(isPg() ? QString("zt052024") : dir.filePath("zt052024.vqd"), info));
    if (isPg()) {
        ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
    }
    EXPECT_TRUE(db.RenameDatabaseSet("01", "05", prefix, true)) << db.GetLastError().toStdString();
    EXPECT_TRUE(exists("05", "2023"));
    EXPECT_TRUE(exists("05", "2024"));
    EXPECT_FALSE(exists("01", "2024"));
}

// Renaming never ends somebody's session: while anyone works in a database it keeps its name
// and the session goes on.
TEST_P(DatabaseAdmin, ARenameWaitsForEveryUserToLeave)
{
    if (!isPg()) {
        GTEST_SKIP() << "a data file of its own has no sessions to count";
    }
    const QString base = QStringLiteral("zu%1x").arg(PgTestServer::shared().nextNumber());
    CQodbs maker(kind);
    for (const char* year : {"2023", "2024"}) {
        ASSERT_TRUE(maker.CreateDatabase(base + "01" + year, info)) << maker.GetLastError().toStdString();
    }
    maker.Close();
    CQodbs user(kind);
    ASSERT_TRUE(user.Open(base + "012024", info));
    db.Close();
    ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
    EXPECT_EQ(db.CountOtherSessions({base + "012023", base + "012024"}), 1);
    EXPECT_FALSE(db.RenameDatabase(base + "012024", base + "052024"));
    EXPECT_FALSE(db.RenameDatabaseSet("01", "05", base, true));
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_TRUE(user.Execute("Create Table T(N \aLong\b)")) << user.GetLastError().toStdString();
    EXPECT_TRUE(db.DatabaseExists(base + "012023"));
    EXPECT_TRUE(db.DatabaseExists(base + "012024"));
    EXPECT_FALSE(db.DatabaseExists(base + "052023"));
    user.Close();
    // The server ends a closed session a moment later.
    for (int i = 0; i < 600 && db.CountOtherSessions({base + "012024"}) != 0; ++i)
        QThread::msleep(50);
    EXPECT_EQ(db.CountOtherSessions({base + "012024"}), 0);
    ASSERT_TRUE(db.RenameDatabaseSet("01", "05", base, true)) << db.GetLastError().toStdString();
    EXPECT_TRUE(db.DatabaseExists(base + "052023"));
    EXPECT_TRUE(db.DatabaseExists(base + "052024"));
    for (const char* year : {"2023", "2024"})
        PgTestServer::shared().exec("postgres", "DROP DATABASE IF EXISTS " + base + "05" + year);
}

namespace {

// Another program that holds the file's advisory lock (shared, or exclusive) until killed; the
// command it runs does not inherit the lock and ends with the test's end of its input.
struct LockHolder {
    QProcess process;
    bool start(const QString& file, bool exclusive)
    {
        process.start(QStringLiteral("flock"), {QStringLiteral("-o"), exclusive ? QStringLiteral("-x") : QStringLiteral("-s"), file,
                                                QStringLiteral("-c"), QStringLiteral("echo held; exec cat")});
        return process.waitForReadyRead(5000) && process.readAll().startsWith("held");
    }
    ~LockHolder()
    {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

// A delete asked for by the operator never takes a data file from under somebody who works in
// it: not from another connection of this program, not from another program, not from another
// session of the server. Once they are gone the file goes (to the trash, with its journal).
TEST_P(DatabaseAdmin, ADataFileInUseIsNeverDeleted)
{
    QString name = catalog;
    if (isPg()) {
        name = QStringLiteral("zd%1x2024").arg(PgTestServer::shared().nextNumber());
        CQodbs maker(kind);
        ASSERT_TRUE(maker.CreateDatabase(name, info)) << maker.GetLastError().toStdString();
    }
    db.Close();
    const QString trash = TestEnv::tempRoot() + QStringLiteral("/data/Trash/files/");
    qsizetype trashedBefore = 0;
    CQodbs user(kind);
    ASSERT_TRUE(user.Open(name, info));
    ASSERT_TRUE(user.Execute("Create Table T(N \aLong\b)"));
    CQodbs admin(kind);
    EXPECT_FALSE(admin.DeleteDataFile(name, info));
    EXPECT_FALSE(admin.GetLastError().isEmpty());
    EXPECT_TRUE(user.Execute("Insert Into T(N) Values(1)")) << user.GetLastError().toStdString();
    user.Close();

    if (!isPg()) {
        LockHolder reader;
        ASSERT_TRUE(reader.start(name, false));
        EXPECT_FALSE(admin.DeleteDataFile(name, info));
        // Another program's shared hold does not stand in the way of working in the file.
        ASSERT_TRUE(user.Open(name, info)) << user.GetLastError().toStdString();
        EXPECT_EQ(scalar("Select N From T", &user), "1");
        user.Close();
    }
    if (isPg()) {
        ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
        for (int i = 0; i < 600 && db.CountOtherSessions({name}) != 0; ++i)
            QThread::msleep(50);
        db.Close();
    } else {
        // A journal beside the file belongs to it and must not outlive it.
        trashedBefore = QDir(trash).entryList(QDir::Files).size();
        QFile journal(name + "-journal");
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.close();
    }
    ASSERT_TRUE(admin.DeleteDataFile(name, info)) << admin.GetLastError().toStdString();
    if (isPg()) {
        ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
        EXPECT_FALSE(db.DatabaseExists(name));
        return;
    }
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_FALSE(QFileInfo::exists(name + "-journal"));
    // The file and its journal, under names of the trash's choosing.
    EXPECT_EQ(QDir(trash).entryList(QDir::Files).size(), trashedBefore + 2);
    EXPECT_FALSE(admin.DeleteDataFile(name, info));
}

// While another program has a local data file alone, it is not opened at all.
TEST_P(DatabaseAdmin, ADataFileHeldAloneElsewhereDoesNotOpen)
{
    if (isPg()) {
        GTEST_SKIP() << "the server keeps its own account of its sessions";
    }
    db.Close();
    {
        LockHolder deleter;
        ASSERT_TRUE(deleter.start(catalog, true));
        CQodbs user(kind);
        EXPECT_FALSE(user.Open(catalog, info));
        EXPECT_TRUE(user.GetLastError().contains(QStringLiteral("独占"))) << user.GetLastError().toStdString();
    }
    EXPECT_TRUE(db.Open(catalog, info)) << db.GetLastError().toStdString();
}

namespace {

// The descriptors of this process that are open on the file, by its path.
int descriptorsOn(const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    int n = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        const QString target = fd.symLinkTarget();
        if (!wanted.isEmpty() && (target == wanted || target == wanted + QStringLiteral(" (deleted)")))
            ++n;
    }
    return n;
}

} // namespace

// A data file is let go once the work on it has ended: closing the last connection of the
// program, or taking the file alone and giving it back, leaves no descriptor open on it.
TEST_P(DatabaseAdmin, NoDescriptorStaysOpenOnADataFileNobodyWorksIn)
{
    if (isPg()) {
        GTEST_SKIP() << "a server database is no file of this computer";
    }
    ASSERT_GT(descriptorsOn(catalog), 0);
    CQodbs second(kind);
    ASSERT_TRUE(second.Open(catalog, info));
    db.Close();
    EXPECT_GT(descriptorsOn(catalog), 0) << "the second connection still works in it";
    second.Close();
    EXPECT_EQ(descriptorsOn(catalog), 0);
    {
        CQoDataFileAlone alone(catalog);
        EXPECT_TRUE(alone);
    }
    EXPECT_EQ(descriptorsOn(catalog), 0);
    // Held alone by another program: the refusal leaves nothing open either.
    {
        LockHolder deleter;
        ASSERT_TRUE(deleter.start(catalog, true));
        CQoDataFileAlone refused(catalog);
        EXPECT_FALSE(refused);
        CQodbs user(kind);
        EXPECT_FALSE(user.Open(catalog, info));
        EXPECT_EQ(descriptorsOn(catalog), 0);
    }
    ASSERT_TRUE(db.Open(catalog, info)) << db.GetLastError().toStdString();
}

namespace {

QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// Whether a SCRAM-SHA-256 verifier ("SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>")
// is the one of this (ASCII) password: the server would let it log in.
bool verifierMatches(const QString& verifier, const QByteArray& password)
{
    const QStringList parts = verifier.split(u'$');
    if (parts.size() != 3 || parts[0] != QStringLiteral("SCRAM-SHA-256"))
        return false;
    const QStringList cost = parts[1].split(u':');
    const QStringList keys = parts[2].split(u':');
    if (cost.size() != 2 || keys.size() != 2)
        return false;
    const int iterations = cost[0].toInt();
    const QByteArray salt = QByteArray::fromBase64(cost[1].toLatin1());
    // PBKDF2 with HMAC-SHA-256, one block.
    QByteArray u = hmac(password, salt + QByteArray("\0\0\0\1", 4));
    QByteArray salted = u;
    for (int i = 1; i < iterations; ++i) {
        u = hmac(password, u);
        for (int j = 0; j < salted.size(); ++j)
            salted[j] = char(salted[j] ^ u[j]);
    }
    const QByteArray storedKey = QCryptographicHash::hash(hmac(salted, "Client Key"), QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, "Server Key");
    return iterations > 0 && keys[0].toLatin1() == storedKey.toBase64() && keys[1].toLatin1() == serverKey.toBase64();
}

} // namespace

// A role's new password must not reach the server as text: a statement log, or an error report
// that quotes the statement, would keep it for anyone who reads the server's logs.
TEST_P(DatabaseAdmin, ARolePasswordReachesTheServerOnlyAsAVerifier)
{
    const QString password = QStringLiteral("Qz7kWv3pLm");
    if (!isPg()) {
        // A data file has no password of its own.
        EXPECT_TRUE(db.ChangePassword(QString(), QString(), password));
        return;
    }
    PgTestServer& server = PgTestServer::shared();
    ASSERT_TRUE(server.exec(QStringLiteral("postgres"),
                            QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(catalog)));
    ASSERT_TRUE(server.exec(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS qolt_pw_role")));
    ASSERT_TRUE(server.exec(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE qolt_pw_role LOGIN")));
    db.Close();
    ASSERT_TRUE(db.Open(catalog, info)) << db.GetLastError().toStdString();

    ASSERT_TRUE(db.ChangePassword(QStringLiteral("QOLT_PW_ROLE"), QString(), password)) << db.GetLastError().toStdString();
    const QString stored = scalar(QStringLiteral("Select rolpassword From pg_authid Where rolname = 'qolt_pw_role'"));
    EXPECT_TRUE(verifierMatches(stored, password.toLatin1())) << stored.toStdString();
    EXPECT_FALSE(verifierMatches(stored, QByteArrayLiteral("Qz7kWv3pLn")));

    // The statement was logged, with the verifier and without the password.
    QFile log(server.logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << server.logFile().toStdString();
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains(stored.toLatin1()));
    EXPECT_FALSE(text.contains(password.toLatin1()));
    EXPECT_TRUE(rec.messages.isEmpty());

    // An empty password takes the role's password away.
    ASSERT_TRUE(db.ChangePassword(QStringLiteral("qolt_pw_role"), password, QString()));
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From pg_authid Where rolname = 'qolt_pw_role' And rolpassword Is Null")),
              QStringLiteral("1"));
    db.Close();
    server.exec(QStringLiteral("postgres"), QStringLiteral("DROP ROLE qolt_pw_role"));
}
