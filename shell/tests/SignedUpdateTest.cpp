#include "foundation/database/Qodbs.h"
#include "shell/SignedUpdate.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

// A stored program signed with a key made for the test; the client holds the public half.
class SignedUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
        ASSERT_TRUE(dir.isValid());
        master.SetKind(0);
        ASSERT_TRUE(master.CreateDatabase(dir.filePath(QStringLiteral("master.vqd")), CQoConnInfo(0)));
        ASSERT_TRUE(master.CreateTable(CVRLProgram().BuildTableDef()));
        program = dir.filePath(QStringLiteral("qolt"));
        QFile own(program);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("old program");
    }

    QString keyText() const
    {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64());
    }

    QByteArray sign(const QByteArray& bytes, const CQoProgramMarks& marks)
    {
        const QByteArray message = ProgramSignedMessage(bytes, marks);
        QByteArray sig(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()), secretKey);
        return sig;
    }

    bool store(const QByteArray& bytes, const CQoProgramMarks& marks, const QByteArray& sig)
    {
        QSqlQuery q;
        if (!master.PrepareCommand(q, QStringLiteral("Insert Into VRLProgram (Flag,Ver,Ver1,LastWriteTime,Prg,Sig) Values (?,?,?,?,?,?)")))
            return false;
        for (const QVariant& v : {QVariant(marks.productKind), QVariant(marks.version), QVariant(marks.build),
                                  QVariant(marks.lastWriteTime), QVariant(bytes), QVariant(sig)})
            q.addBindValue(v);
        return master.RunCommand(q);
    }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    QTemporaryDir dir;
    CQodbs master;
    QString program;
    MessageRecorder rec;
    CQoProgramMarks ours{3, 15, 8, QStringLiteral("20240101000000")};
    CQoProgramMarks newer{3, 15, 9, QStringLiteral("20240101000000")};
};

TEST_F(SignedUpdateTest, AValidlySignedNewerProgramIsWrittenAndTheUpdaterStarted)
{
    ASSERT_TRUE(store("new program", newer, sign("new program", newer)));
    QString started;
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
    changed.build = 10;
    QByteArray bad = sign("new program", newer);
    bad[0] = char(bad[0] ^ 1);
    const Case cases[] = {
        {"bad signature", bad, newer, keyText()},
        {"changed build", sign("new program", newer), changed, keyText()},
        {"no key", sign("new program", newer), newer, QString()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(master.Execute(QStringLiteral("Delete From VRLProgram")));
        ASSERT_TRUE(store("new program", c.stored, c.sig));
        bool started = false;
        EXPECT_EQ(UpdateProgramFrom(&master, program, ours, c.key, [&](const QString&) { started = true; return true; }), 0)
            << c.why;
        EXPECT_FALSE(started) << c.why;
        EXPECT_FALSE(QFile::exists(program + QStringLiteral("bak"))) << c.why;
    }
    EXPECT_EQ(rec.messages.size(), 3);
}

TEST_F(SignedUpdateTest, AnUpToDateClientDoesNothing)
{
    ASSERT_TRUE(store("same", ours, sign("same", ours)));
    EXPECT_EQ(UpdateProgramFrom(&master, program, ours, keyText(), nullptr), 1);
    EXPECT_TRUE(rec.messages.isEmpty());
}

} // namespace
