/*
 * Follows a signed program from the server computer to its installation on a client.
 * PublishProgramTo stores it in VRLProgram, UpdateProgramFrom writes it beside the client's
 * program with "bak" added to the name, and InstallSignedProgram or InstallAndRestartProgram
 * checks it once more and puts it in place. The signature covers the bytes together with the
 * program marks, so a change to either one breaks it. The fixture makes a key pair for each case
 * and uses a local data file as the server's database, and MessageRecorder collects the messages
 * that would be shown.
 */
#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/SignedUpdate.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

// A stored program signed with a key made for the test; the client holds the public half.
class SignedUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // libsodium has to be initialised before keys are made. It returns 1 when that was already
        // done, as in a second case of the same run, so only a negative result is an error.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
        ASSERT_TRUE(dir.isValid());
        master.SetKind(0);
        ASSERT_TRUE(master.CreateDatabase(dir.filePath(QStringLiteral("master.vqd")), CQoConnInfo(0)));
        ASSERT_TRUE(master.CreateTable(CVRLProgram().BuildTableDef()));
        program = dir.filePath(QStringLiteral("qolt"));
        QFile own(program);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        // The destructor of QFile closes the file at the end of SetUp, so the text is on disk when
        // a case begins.
        own.write("old program");
    }

    QString keyText() const
    {
        // The key is raw bytes and may contain zeros, so its length is passed. sizeof gives the
        // full length because the member is an array, not a pointer.
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64());
    }

    QByteArray sign(const QByteArray& bytes, const CQoProgramMarks& marks)
    {
        // Bytes and marks are joined into one message by the program's own function, so the test
        // signs the same layout that is checked later.
        const QByteArray message = ProgramSignedMessage(bytes, marks);
        // The buffer needs its full size beforehand, since libsodium writes straight into it. A
        // detached signature has a fixed length, so the length output can be null.
        QByteArray sig(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()), secretKey);
        return sig;
    }

    // Inserts the row without looking at the signature, which lets a case store one that does not
    // match.
    bool store(const QByteArray& bytes, const CQoProgramMarks& marks, const QByteArray& sig)
    {
        QSqlQuery q;
        if (!master.PrepareCommand(q, QStringLiteral("Insert Into VRLProgram (Flag,Ver,Ver1,LastWriteTime,Prg,Sig) Values (?,?,?,?,?,?)")))
            return false;
        // The values are bound by position, so this order has to follow the column list of the
        // statement.
        for (const QVariant& v : {QVariant(marks.productKind), QVariant(marks.version), QVariant(marks.build),
                                  QVariant(marks.lastWriteTime), QVariant(bytes), QVariant(sig)})
            q.addBindValue(v);
        return master.RunCommand(q);
    }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // Members are destroyed in reverse order, so the folder is removed only after the database
    // object declared below it is gone.
    QTemporaryDir dir;
    CQodbs master;
    QString program;
    MessageRecorder rec;
    // The two differ only in the build, 8 against 9, so the build alone is enough to make a
    // program newer.
    CQoProgramMarks ours{3, 15, 8, QStringLiteral("20240101000000")};
    CQoProgramMarks newer{3, 15, 9, QStringLiteral("20240101000000")};
};

TEST_F(SignedUpdateTest, AValidlySignedNewerProgramIsWrittenAndTheUpdaterStarted)
{
    ASSERT_TRUE(store("new program", newer, sign("new program", newer)));
    QString started;
    // The result 2 means that the new program was written and the starter called with its path.
    EXPECT_EQ(UpdateProgramFrom(&master, program, ours, keyText(), [&](const QString& p) { started = p; return true; }), 2);
    EXPECT_EQ(started, program + QStringLiteral("bak"));
    QFile written(started);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("new program"));
}

TEST_F(SignedUpdateTest, ABadSignatureAChangedBuildOrNoKeyWritesNothing)
{
    struct Case {
        const char* why;
        QByteArray sig;
        CQoProgramMarks stored;
        QString key;
    };
    CQoProgramMarks changed = newer;
    // The row will claim build 10 while the signature was made for build 9, so the message rebuilt
    // from the row no longer fits.
    changed.build = 10;
    QByteArray bad = sign("new program", newer);
    // One flipped bit is enough to make the whole signature invalid, while its length stays right.
    bad[0] = char(bad[0] ^ 1);
    const Case cases[] = {
        {"bad signature", bad, newer, keyText()},
        {"changed build", sign("new program", newer), changed, keyText()},
        {"no key", sign("new program", newer), newer, QString()},
    };
    for (const Case& c : cases) {
        // Leaves only the row of this case in the table, so a refusal cannot come from an earlier
        // one.
        ASSERT_TRUE(master.Execute(QStringLiteral("Delete From VRLProgram")));
        ASSERT_TRUE(store("new program", c.stored, c.sig));
        bool started = false;
        EXPECT_EQ(UpdateProgramFrom(&master, program, ours, c.key, [&](const QString&) { started = true; return true; }), 0)
            << c.why;
        EXPECT_FALSE(started) << c.why;
        EXPECT_FALSE(QFile::exists(program + QStringLiteral("bak"))) << c.why;
    }
    // One message for each refused row; a refusal is not silent on the client.
    EXPECT_EQ(rec.messages.size(), 3);
}

TEST_F(SignedUpdateTest, AnUpToDateClientDoesNothing)
{
    ASSERT_TRUE(store("same", ours, sign("same", ours)));
    // The starter may be null here, because a client with equal marks has nothing to start and the
    // result is 1.
    EXPECT_EQ(UpdateProgramFrom(&master, program, ours, keyText(), nullptr), 1);
    EXPECT_TRUE(rec.messages.isEmpty());
}

// The server computer stores its program only with a valid release signature, once; a client
// takes it with its signature file, and the updater's check moves it over the program and starts
// it; a program that fails the check is removed and nothing is started.
TEST_F(SignedUpdateTest, OnlyAValidlySignedProgramIsPublishedAndInstalled)
{
    const QString release = dir.filePath(QStringLiteral("release/qolt"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(release).path()));
    {
        // The block closes the file, so its content is written out before publishing reads it.
        QFile out(release);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("new program");
    }
    // Unsigned, then signed for other bytes: nothing stored.
    EXPECT_EQ(PublishProgramTo(&master, release, newer, keyText()), 0);
    // A release without a signature file is passed over silently; one with a signature that does
    // not fit is reported below.
    EXPECT_TRUE(rec.messages.isEmpty());
    // The signature is genuine but belongs to other bytes, so the release now has a signature file
    // that must still be refused.
    ASSERT_TRUE(WriteProgramSignature(release, newer, sign("other program", newer)));
    EXPECT_EQ(PublishProgramTo(&master, release, newer, keyText()), 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("当前软件没有有效的签名，没有存入服务器供客户端更新！")});
    QStringList rows;
    master.QueryColumns(QStringLiteral("Select Count(*) From VRLProgram"), &rows, 1);
    EXPECT_EQ(rows, QStringList{QStringLiteral("0")});
    rec.messages.clear();

    // Signed: stored once, with the publishing message; not again while it is current.
    ASSERT_TRUE(WriteProgramSignature(release, newer, sign("new program", newer)));
    CQoProgramMarks read;
    // The marks are read back from the signature file; the signature itself is not wanted, hence
    // the null.
    ASSERT_TRUE(ReadProgramSignature(release, &read, nullptr));
    EXPECT_EQ(read.build, 9);
    // Without a key even a valid signature does not count. Nothing was stored, or the next call
    // could not return 1.
    EXPECT_EQ(PublishProgramTo(&master, release, newer, QString()), 0);
    EXPECT_EQ(PublishProgramTo(&master, release, newer, keyText()), 1);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("以当前软件更新数据库中软件，以备客户端更新。")});
    // The stored row now has the same marks, so the second call neither stores nor reports
    // anything.
    EXPECT_EQ(PublishProgramTo(&master, release, newer, keyText()), 0);
    EXPECT_EQ(rec.messages.size(), 1);
    rec.messages.clear();

    // A client takes it; the updater's check replaces the client's program in one rename.
    EXPECT_EQ(UpdateProgramFrom(&master, program, ours, keyText(), [](const QString&) { return true; }), 2);
    const QString written = program + QStringLiteral("bak");
    // The signature file travels with the program, so the updater can check it without a database.
    EXPECT_TRUE(QFile::exists(ProgramSignatureFile(written)));
    // Without a key the installation is refused and the written file removed, which is why it has
    // to be fetched again below.
    EXPECT_FALSE(InstallSignedProgram(written, program, QString()));
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_EQ(UpdateProgramFrom(&master, program, ours, keyText(), [](const QString&) { return true; }), 2);
    {
        // Changed after the client's check: the updater refuses it and removes it.
        QFile tamper(written);
        // A single appended byte makes the content differ from what was signed.
        ASSERT_TRUE(tamper.open(QIODevice::Append));
        tamper.write("!");
    }
    QStringList started;
    QByteArray startedBytes;
    // Reads the file at the moment of the start, which shows whether the new program was already
    // in place by then.
    const auto starter = [&](const QString& path) {
        started << path;
        QFile f(path);
        startedBytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return true;
    };
    // The result 1 means refused: nothing is started, the program and its signature file are both
    // removed, and the installed program keeps its old content.
    EXPECT_EQ(InstallAndRestartProgram(written, program, keyText(), starter), 1);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(QFile::exists(written));
    EXPECT_FALSE(QFile::exists(ProgramSignatureFile(written)));
    QFile own(program);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("old program"));
    // Closed before the installation and opened again after it, because a handle kept across a
    // rename would still show the old file.
    own.close();

    // Installed, the new program is started in place of the one that ended for it.
    EXPECT_EQ(UpdateProgramFrom(&master, program, ours, keyText(), [](const QString&) { return true; }), 2);
    // Here 0 means success, unlike in UpdateProgramFrom, where 0 is a refusal.
    EXPECT_EQ(InstallAndRestartProgram(written, program, keyText(), starter), 0);
    EXPECT_EQ(started, QStringList{program});
    EXPECT_EQ(startedBytes, QByteArray("new program"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("new program"));
    EXPECT_FALSE(QFile::exists(written));
    // The signature file has moved along with the program and is now found beside the installed
    // one.
    ASSERT_TRUE(ReadProgramSignature(program, &read, nullptr));
    EXPECT_EQ(read.build, 9);
    rec.messages.clear();
}

// "master" is the server's maintenance database; a local data file has none.
TEST(OpenMasterDbTest, TheServersMaintenanceDatabaseOrAMessage)
{
    MessageRecorder rec;
    QTemporaryDir dir;
    CQodbs local;
    local.SetKind(0);
    ASSERT_TRUE(local.CreateDatabase(dir.filePath(QStringLiteral("a.vqd")), CQoConnInfo(0)));
    CQodbs spare;
    CQodbs* master = nullptr;
    // The local file leaves the output null and gives a message, so callers must not use the
    // pointer after a 0.
    EXPECT_EQ(OpenMasterDb(&local, &spare, &master), 0);
    EXPECT_EQ(master, nullptr);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("无法打开“master”数据库！")});
    local.Close();

    QOLT_REQUIRE_PG();
    CQodbs db(QoDbServer);
    ASSERT_TRUE(db.Open(PgTestServer::shared().createDatabase(), PgTestInfo())) << db.GetLastError().toStdString();
    EXPECT_EQ(OpenMasterDb(&db, &spare, &master), 1);
    // The connection handed out is the caller's own spare object, so it lasts only as long as that
    // object.
    EXPECT_EQ(master, &spare);
    EXPECT_EQ(spare.GetDataFileName(true), QStringLiteral("postgres"));
    CQodbs* again = nullptr;
    // A connection that is already on the maintenance database is returned itself. No spare is
    // needed then, and null may be passed for it.
    EXPECT_EQ(OpenMasterDb(&spare, nullptr, &again), 1);
    EXPECT_EQ(again, &spare);
    // Still the one message from the local file; the two successful calls added none.
    EXPECT_EQ(rec.messages.size(), 1);
}

} // namespace
