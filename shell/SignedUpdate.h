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
// The public key of the settings ("UpdateKey" under the application's path); "" when none.
QString ReadUpdatePublicKey();

// The client's side: when the stored program is newer than ours (higher build, or same-or-lower
// build with a later file time) and validly signed under publicKey, writes it beside our
// program (path + "bak") and starts the updater; 1 when nothing needed doing, 0 when the update
// was refused or failed (message shown; nothing written), 2 when the updater was started.
using QoUpdaterLauncher = std::function<bool(const QString& newProgram)>;
int UpdateProgramFrom(CQodbs* master, const QString& programPath, const CQoProgramMarks& ours,
                      const QString& publicKey, const QoUpdaterLauncher& launch);
