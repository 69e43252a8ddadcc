#pragma once

#include "foundation/records/CQoTableClass.h"
#include "foundation/records/CQords.h"

#include <QByteArray>
#include <QString>

#include <functional>

class CQodbs;

// The newest program, stored in the server's maintenance database for the clients
// "VRLProgram" ("最新软件"): 0 Flag product kind, 1 Ver version, 2 Ver1 build, 3 LastWriteTime
// "yyyymmddhhmmss", 4 Prg the program's bytes, 5 Sig the Ed25519 signature over the bytes and
// the marks, made at release with a key that never enters the program or a data file.
class CVRLProgramTable : public CQoTableClass {
public:
    CVRLProgramTable() : CQoTableClass(QStringLiteral("CVRLProgram")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
};

class CVRLProgram : public CQords {
public:
    enum { ColFlag = 0, ColVer = 1, ColVer1 = 2, ColTime = 3, ColPrg = 4, ColSig = 5 };
    CVRLProgram();

    // The login's calls with the running program. On the server computer: stores the program
    // for the clients when it is newer than the stored copy and carries a valid release
    // signature; 1 when stored. On a client: 1 when nothing needed doing, 0 when the update was
    // refused or failed, 2 when the newer program was written and the updater started (the
    // caller ends the program).
    static int PublishProgram(CQodbs* db);
    static int UpdateProgram(CQodbs* db);
};

// What a program's signature covers: its bytes, then its marks.
struct CQoProgramMarks {
    int productKind = 0;
    int version = 0;
    int build = 0;
    QString lastWriteTime;
};
QByteArray ProgramSignedMessage(const QByteArray& program, const CQoProgramMarks& marks);
// Whether signature is a valid Ed25519 signature of the program and marks under the public key
// (32 bytes, base64 as the settings hold it). An empty or malformed key verifies nothing.
bool VerifyProgramSignature(const QByteArray& program, const CQoProgramMarks& marks, const QByteArray& signature,
                            const QString& publicKey);
// The release signature of a program, kept beside it in "<program>.sig": the marks it was
// signed with and the signature. Written by the release tool (qolt-sign), whose private key
// never enters the program, a data file or the repository.
QString ProgramSignatureFile(const QString& programPath);
bool ReadProgramSignature(const QString& programPath, CQoProgramMarks* marks, QByteArray* signature);
bool WriteProgramSignature(const QString& programPath, const CQoProgramMarks& marks, const QByteArray& signature);

// A connection to the server's maintenance database ("master" is "postgres"): db itself when
// it is that one, else spare opened there with db's connection facts. 0 after the message
// "无法打开“master”数据库！".
int OpenMasterDb(CQodbs* db, CQodbs* spare, CQodbs** result);

// The server computer's side: stores the program at programPath with its release signature
// when the stored copy is older (a lower build or an earlier time). Nothing is stored without a
// signature that verifies under publicKey, or for another product or version than ours.
// 1 when a copy was stored.
int PublishProgramTo(CQodbs* master, const QString& programPath, const CQoProgramMarks& ours,
                     const QString& publicKey);

// The updater's side: checks the program written at newPath (with its signature file) again
// under publicKey and only then moves it over target in one rename, its signature file after
// it. A program that fails the check is removed with its signature file.
bool InstallSignedProgram(const QString& newPath, const QString& target, const QString& publicKey);

// The updater's work for reason 1: installs the program written at newPath over target as
// InstallSignedProgram does and then starts the new program through start. 0 when the program
// was replaced and started, 1 when the install was refused (nothing started), 2 when the
// replaced program could not be started.
using QoProgramStarter = std::function<bool(const QString& program)>;
int InstallAndRestartProgram(const QString& newPath, const QString& target, const QString& publicKey,
                             const QoProgramStarter& start);

// The public key of the settings ("UpdateKey" under the application's path, or under path);
// "" when none.
QString ReadUpdatePublicKey(const QString& path = QString());

// The client's side: when the stored program is newer than ours (higher build, or same-or-lower
// build with a later file time) and validly signed under publicKey, writes it beside our
// program (path + "bak", with its signature file) and starts the updater; 1 when nothing needed doing, 0 when the update
// was refused or failed (message shown; nothing written), 2 when the updater was started.
using QoUpdaterLauncher = std::function<bool(const QString& newProgram)>;
int UpdateProgramFrom(CQodbs* master, const QString& programPath, const CQoProgramMarks& ours,
                      const QString& publicKey, const QoUpdaterLauncher& launch);
