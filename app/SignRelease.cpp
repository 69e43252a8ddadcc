#include "shell/SignedUpdate.h"

#include "foundation/util/FileHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <sodium.h>

#include <cstdio>

// The release tool: makes the key pair of the program's updates and signs a released program.
// The secret key stays in a file of the release manager's (mode 0600), never in the program, a
// data file or the repository; the public key goes into the "UpdateKey" setting of the clients.
//
//   qolt-sign keygen SECRET-FILE                          prints the public key
//   qolt-sign sign SECRET-FILE PROGRAM KIND VERSION BUILD writes PROGRAM.sig
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (sodium_init() < 0)
        return 1;
    if (args.size() == 2 && args.at(0) == QStringLiteral("keygen")) {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        QFile out(args.at(1));
        if (out.exists() || !out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s (an existing key is never overwritten)\n", qPrintable(args.at(1)));
            return 1;
        }
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const bool ok = out.write(reinterpret_cast<const char*>(sk), sizeof sk) == qint64(sizeof sk);
        sodium_memzero(sk, sizeof sk);
        if (!ok || !out.flush())
            return 1;
        std::printf("%s\n", QByteArray(reinterpret_cast<const char*>(pk), sizeof pk).toBase64().constData());
        return 0;
    }
    if (args.size() == 6 && args.at(0) == QStringLiteral("sign")) {
        QFile keyFile(args.at(1));
        if (!keyFile.open(QIODevice::ReadOnly))
            return 1;
        QByteArray sk = keyFile.readAll();
        QFile programFile(args.at(2));
        if (sk.size() != crypto_sign_SECRETKEYBYTES || !programFile.open(QIODevice::ReadOnly)) {
            sodium_memzero(sk.data(), size_t(sk.size()));
            return 1;
        }
        const QByteArray program = programFile.readAll();
        CQoProgramMarks marks;
        marks.productKind = args.at(3).toInt();
        marks.version = args.at(4).toInt();
        marks.build = args.at(5).toInt();
        marks.lastWriteTime = GetFileModifiedTime(args.at(2));
        const QByteArray message = ProgramSignedMessage(program, marks);
        QByteArray sig(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
                             reinterpret_cast<const unsigned char*>(sk.constData()));
        sodium_memzero(sk.data(), size_t(sk.size()));
        return WriteProgramSignature(args.at(2), marks, sig) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: qolt-sign keygen SECRET-FILE | qolt-sign sign SECRET-FILE PROGRAM KIND VERSION BUILD\n");
    return 2;
}
