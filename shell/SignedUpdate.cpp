/*
 * Passes a signed program from the server computer to the clients through the VRLProgram table of
 * the maintenance database. PublishProgramTo checks the running program against its signature file
 * and makes it the stored copy; UpdateProgramFrom fetches the newest stored copy for the same
 * product and version, checks it and writes it beside the running program for the updater.
 * InstallAndRestartProgram then checks the written file once more, renames it over the old program
 * and starts it. These steps share VerifyProgramSignature, which covers the marks as well as the
 * bytes, so a row or signature file whose build or time was altered is refused.
 */
#include "shell/SignedUpdate.h"

#include "foundation/database/QoConnInfo.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSqlQuery>
#include <QtEndian>

#include <sodium.h>

#include <cstdio>

int CVRLProgramTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    // The order follows the Col enum of CVRLProgram and the select list in UpdateProgramFrom.
    // Fourteen characters hold a time such as 20240315093000.
    columns << Col::Int(QStringLiteral("Flag"), QStringLiteral("软件ID")) << Col::Int(QStringLiteral("Ver"), QStringLiteral("版本ID"))
            << Col::Int(QStringLiteral("Ver1"), QStringLiteral("次版本号"))
            << Col::Text(QStringLiteral("LastWriteTime"), QStringLiteral("最后修改时间"), 14)
            << Col::Bytes(QStringLiteral("Prg"), QStringLiteral("程序")) << Col::Bytes(QStringLiteral("Sig"), QStringLiteral("签名"));
    return int(columns.size());
}

QString CVRLProgramTable::GetCaption(int) const
{
    return QStringLiteral("最新软件");
}

CVRLProgram::CVRLProgram() : CQords(QoTableClassOf<CVRLProgramTable>()) { }

namespace {

// The running program's marks: its product, version and build, and the time it was signed
// with (the file's own time when it carries no signature).
CQoProgramMarks runningMarks(const QString& programPath)
{
    CQoProgramMarks ours;
    // Without a session the product, version and build stay 0.
    if (CQoSession* app = GetQoSession()) {
        ours.productKind = app->ProductKind();
        ours.version = app->GetVersionNumber();
        ours.build = app->GetBuildNumber();
    }
    CQoProgramMarks signedMarks;
    // The signed time comes first because a file's own time can change when it is copied, and the
    // newer-or-older comparisons below would then judge the same release differently.
    ours.lastWriteTime = ReadProgramSignature(programPath, &signedMarks, nullptr) ? signedMarks.lastWriteTime
                                                                                  : GetFileModifiedTime(programPath);
    return ours;
}

} // namespace

int CVRLProgram::PublishProgram(CQodbs* db)
{
    const QString key = ReadUpdatePublicKey();
    // Tested before any connection is made: without a key nothing could be verified, so publishing
    // ends quietly.
    if (key.isEmpty())
        return 0;
    const QString program = QCoreApplication::applicationFilePath();
    CQodbs spare;
    CQodbs* master = nullptr;
    if (!OpenMasterDb(db, &spare, &master))
        return 0;
    return PublishProgramTo(master, program, runningMarks(program), key);
}

int CVRLProgram::UpdateProgram(CQodbs* db)
{
    CQodbs spare;
    CQodbs* master = nullptr;
    if (!OpenMasterDb(db, &spare, &master))
        return 0;
    CQoSession* app = GetQoSession();
    const QString program = QCoreApplication::applicationFilePath();
    // The launcher ignores the path it is given and only passes reason 1 to the session. Without a
    // session it answers false, and the update reports 0.
    return UpdateProgramFrom(master, program, runningMarks(program), ReadUpdatePublicKey(),
                             [app](const QString&) { return app && app->LaunchUpdater(1); });
}

QByteArray ProgramSignedMessage(const QByteArray& program, const CQoProgramMarks& marks)
{
    // Layout: program bytes, product, version and build as 32-bit numbers, the length of the time
    // text, then the text. With a 14-character time this adds 4*4+14 = 30 bytes to the program.
    // The signing side must build exactly the same bytes, so a change of order or width makes
    // existing signatures fail.
    QByteArray message = program;
    auto add32 = [&message](qint32 v) {
        char le[4];
        // A fixed byte order gives the same message on every processor: build 258 becomes 02 01 00
        // 00.
        qToLittleEndian(v, le);
        message.append(le, 4);
    };
    add32(marks.productKind);
    add32(marks.version);
    add32(marks.build);
    const QByteArray time = marks.lastWriteTime.toUtf8();
    add32(qint32(time.size()));
    message += time;
    return message;
}

bool VerifyProgramSignature(const QByteArray& program, const CQoProgramMarks& marks, const QByteArray& signature,
                            const QString& publicKey)
{
    const QByteArray key = QByteArray::fromBase64(publicKey.trimmed().toLatin1());
    // libsodium takes the key and signature as bare pointers and reads a fixed number of bytes
    // from each, so both sizes must be checked first. sodium_init may be called repeatedly: it
    // returns 1 when already initialised, and only a negative value is a failure.
    if (key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES || sodium_init() < 0)
        return false;
    const QByteArray message = ProgramSignedMessage(program, marks);
    // The library answers 0 for a valid signature and -1 otherwise.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       quint64(message.size()), reinterpret_cast<const unsigned char*>(key.constData()))
        == 0;
}

QString ReadUpdatePublicKey(const QString& path)
{
    QString key;
    CQoRegKey reg;
    reg.ReadString(QoRegRoot::CurrentUser, path.isEmpty() ? GetAppRegPath() : path, QStringLiteral("UpdateKey"), key);
    return key.trimmed();
}

QString ProgramSignatureFile(const QString& programPath)
{
    return programPath + QStringLiteral(".sig");
}

bool ReadProgramSignature(const QString& programPath, CQoProgramMarks* marks, QByteArray* signature)
{
    QFile file(ProgramSignatureFile(programPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Lines may come in any order; unknown names are ignored and a repeated name keeps its last
    // value.
    QHash<QByteArray, QByteArray> values;
    // A signature file is a few short lines; anything longer is not one.
    for (int n = 0; n < 16 && !file.atEnd(); ++n) {
        const QByteArray line = file.readLine(4096).trimmed();
        // Split at the first '=' only, so the padding '=' at the end of a base64 signature stays
        // part of the value. A line that starts with '=' has no name and is skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    bool ok[3] = {false, false, false};
    CQoProgramMarks m;
    m.productKind = values.value("kind").toInt(&ok[0]);
    m.version = values.value("version").toInt(&ok[1]);
    m.build = values.value("build").toInt(&ok[2]);
    m.lastWriteTime = QString::fromLatin1(values.value("time"));
    const QByteArray sig = QByteArray::fromBase64(values.value("signature"));
    // A missing number fails here as well, since an absent entry is empty text and toInt reports
    // false for it. The time is checked for its length alone.
    if (!ok[0] || !ok[1] || !ok[2] || m.lastWriteTime.size() != 14 || sig.size() != crypto_sign_BYTES)
        return false;
    // The outputs are set only after the whole file was accepted, and either pointer may be null
    // when the caller does not need that part.
    if (marks)
        *marks = m;
    if (signature)
        *signature = sig;
    return true;
}

bool WriteProgramSignature(const QString& programPath, const CQoProgramMarks& marks, const QByteArray& signature)
{
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a short or
    // failed write leaves an earlier signature file untouched.
    QSaveFile out(ProgramSignatureFile(programPath));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = "kind=" + QByteArray::number(marks.productKind) + "\nversion=" + QByteArray::number(marks.version)
        + "\nbuild=" + QByteArray::number(marks.build) + "\ntime=" + marks.lastWriteTime.toLatin1()
        + "\nsignature=" + signature.toBase64() + '\n';
    return out.write(text) == text.size() && out.commit();
}

int OpenMasterDb(CQodbs* db, CQodbs* spare, CQodbs** result)
{
    // A missing argument is refused without a message; the other failures below tell the operator.
    if (db == nullptr || result == nullptr)
        return 0;
    const QString master = QString::fromLatin1(kQoMaintenanceDb);
    // Only a server has a maintenance database; a data file of this computer never names one.
    if (db->GetKind() != QoDbServer) {
        QoShowMessage(QStringLiteral("无法打开“master”数据库！"), QoMsgKind::Error);
        return 0;
    }
    if (db->GetDataFileName(true).compare(master, Qt::CaseInsensitive) == 0) {
        *result = db;
        return 1;
    }
    if (spare != nullptr) {
        // On success through this branch the result points at spare, so the caller must keep spare
        // alive for as long as it uses the result.
        spare->SetKind(db->GetKind());
        // Keeps Open's own error off the screen while this block runs, so the operator sees just
        // the one message below.
        CQoShowErrors quiet(spare, false);
        if (spare->Open(master, db->GetConnInfo())) {
            *result = spare;
            return 1;
        }
    }
    QoShowMessage(QStringLiteral("无法打开“master”数据库！"), QoMsgKind::Error);
    return 0;
}

namespace {

// What VRLProgram holds for our product and version: rows, highest build, latest time.
bool storedMarks(CQodbs* master, const CQoProgramMarks& ours, int* rows, int* build, QString* time)
{
    QSqlQuery rs;
    // An aggregate query returns one row even when nothing matches: the count is then 0 and the
    // maxima are null, which read as 0 and an empty text. The two maxima are taken independently
    // of each other.
    if (!master->OpenRecordset(rs, QStringLiteral("Select Count(*),Max(Ver1),Max(LastWriteTime) From VRLProgram "
                                                  "Where Flag=%1 And Ver=%2")
                                       .arg(ours.productKind)
                                       .arg(ours.version)))
        return false;
    *rows = rs.value(0).toInt();
    *build = rs.value(1).toInt();
    *time = rs.value(2).toString();
    master->CloseRecordset(rs);
    return true;
}

QByteArray readProgram(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int PublishProgramTo(CQodbs* master, const QString& programPath, const CQoProgramMarks& ours,
                     const QString& publicKey)
{
    if (master == nullptr || !master->IsOpen() || publicKey.isEmpty())
        return 0;
    CQoProgramMarks marks;
    QByteArray signature;
    // A program without its release signature is never offered to the clients.
    if (!ReadProgramSignature(programPath, &marks, &signature))
        return 0;
    const QByteArray program = readProgram(programPath);
    // The marks in the signature file must equal those of the running program, so a signature file
    // left over from another build cannot vouch for this one. Unlike a missing signature file, a
    // mismatch is reported.
    if (program.isEmpty() || marks.productKind != ours.productKind || marks.version != ours.version
        || marks.build != ours.build || !VerifyProgramSignature(program, marks, signature, publicKey)) {
        QoShowMessage(QStringLiteral("当前软件没有有效的签名，没有存入服务器供客户端更新！"), QoMsgKind::Error);
        return 0;
    }
    if (master->TableOrColumnExists(QStringLiteral("VRLProgram")) <= 0 && !master->CreateTable(CVRLProgram().BuildTableDef()))
        return 0;
    int rows = 0, build = 0;
    QString time;
    if (!storedMarks(master, marks, &rows, &build, &time))
        return 0;
    // The stored copy is kept only when neither its build nor its time is behind. Stored 120
    // against ours 121 is replaced, and so is stored 120 against a build 119 signed later; equal
    // marks store nothing. Comparing the times as text works because the fixed yyyymmddhhmmss form
    // sorts in time order.
    if (rows > 0 && build >= marks.build && time >= marks.lastWriteTime)
        return 0;
    QoShowMessage(QStringLiteral("以当前软件更新数据库中软件，") + QStringLiteral("以备客户端更新。"), QoMsgKind::Info);
    CQoTransaction trans(master);
    // Empties the whole table, not just this product and version, so after the commit it holds the
    // one new row. Deletion and insertion share a transaction, so the old copy is not given up
    // before the new one is in.
    if (!trans || !master->Execute(QStringLiteral("Delete From VRLProgram")))
        return 0;
    QSqlQuery q;
    if (!master->PrepareCommand(q, QStringLiteral("Insert Into VRLProgram (Flag,Ver,Ver1,LastWriteTime,Prg,Sig) "
                                                  "Values (?,?,?,?,?,?)")))
        return 0;
    // The values are bound by position and must stay in the order of the column list above.
    for (const QVariant& v : {QVariant(marks.productKind), QVariant(marks.version), QVariant(marks.build),
                              QVariant(marks.lastWriteTime), QVariant(program), QVariant(signature)})
        q.addBindValue(v);
    // Commit is reached only when the insert succeeded.
    return master->RunCommand(q) && trans.Commit() ? 1 : 0;
}

bool InstallSignedProgram(const QString& newPath, const QString& target, const QString& publicKey)
{
    CQoProgramMarks marks;
    QByteArray signature;
    const QByteArray program = readProgram(newPath);
    // The order matters: ReadProgramSignature fills the marks and signature that the verification
    // then uses.
    const bool valid = !program.isEmpty() && ReadProgramSignature(newPath, &marks, &signature)
        && VerifyProgramSignature(program, marks, signature, publicKey);
    if (!valid) {
        // A refused program is removed together with its signature file, so neither can be picked
        // up by a later install.
        QFile::remove(newPath);
        QFile::remove(ProgramSignatureFile(newPath));
        return false;
    }
    // Done before the rename, so the program can be run from the moment it appears under its final
    // name.
    QFile::setPermissions(newPath, QFile::permissions(newPath) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    // One rename: the program in place is the old one or the new one whole.
    if (::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    ::rename(QFile::encodeName(ProgramSignatureFile(newPath)).constData(),
             QFile::encodeName(ProgramSignatureFile(target)).constData());
    return true;
}

int InstallAndRestartProgram(const QString& newPath, const QString& target, const QString& publicKey,
                             const QoProgramStarter& start)
{
    // A refusal returns before start is called, so an unverified program is never launched from
    // here.
    if (!InstallSignedProgram(newPath, target, publicKey))
        return 1;
    // The program ended to be replaced; the user gets it back, now the new one.
    return start && start(target) ? 0 : 2;
}

int UpdateProgramFrom(CQodbs* master, const QString& programPath, const CQoProgramMarks& ours,
                      const QString& publicKey, const QoUpdaterLauncher& launch)
{
    if (master == nullptr || !master->IsOpen())
        return 0;
    // No table yet: no program has been stored for the clients.
    if (master->TableOrColumnExists(QStringLiteral("VRLProgram")) <= 0)
        return 1;
    const QString where = QStringLiteral(" From VRLProgram Where Flag=%1 And Ver=%2").arg(ours.productKind).arg(ours.version);
    QSqlQuery rs;
    // This first query reads only counts and marks, so the usual case, nothing newer, does not
    // transfer the program's bytes.
    if (!master->OpenRecordset(rs, QStringLiteral("Select Count(*),Max(Ver1),Max(LastWriteTime)") + where))
        return 0;
    const int stored = rs.value(0).toInt();
    const int build = rs.value(1).toInt();
    const QString time = rs.value(2).toString();
    master->CloseRecordset(rs);
    // An update is due when either mark is ahead: ours 120 against stored 121, or the same build
    // with a later time. Equal marks end here with 1.
    if (stored == 0 || (build <= ours.build && time <= ours.lastWriteTime))
        return 1;
    // Several rows may match; the highest build wins, and among equal builds the latest time.
    if (!master->OpenRecordset(rs, QStringLiteral("Select Flag,Ver,Ver1,LastWriteTime,Prg,Sig") + where
                                       + QStringLiteral(" Order By Ver1 Desc,LastWriteTime Desc")))
        return 0;
    // The marks come from the stored row, not from ours, because the signature was made over the
    // marks of that program.
    CQoProgramMarks marks;
    marks.productKind = rs.value(0).toInt();
    marks.version = rs.value(1).toInt();
    marks.build = rs.value(2).toInt();
    marks.lastWriteTime = rs.value(3).toString();
    const QByteArray program = rs.value(4).toByteArray();
    const QByteArray signature = rs.value(5).toByteArray();
    master->CloseRecordset(rs);
    // Nothing is written unless the program is the one the release key signed.
    if (publicKey.isEmpty()) {
        QoShowMessage(QStringLiteral("没有设置软件更新的公钥，不能从服务器上更新软件！"), QoMsgKind::Error);
        return 0;
    }
    if (program.isEmpty() || !VerifyProgramSignature(program, marks, signature, publicKey)) {
        QoShowMessage(QStringLiteral("服务器上的软件没有有效的签名，没有更新软件！"), QoMsgKind::Error);
        return 0;
    }
    QoShowMessage(QStringLiteral("当前软件的版本低，正在从服务器上更新软件！"), QoMsgKind::Info);
    // The suffix is appended without a dot, so "qo" becomes "qobak". Writing into the program's
    // own folder keeps the file on the same file system, which the updater's rename needs.
    QSaveFile out(programPath + QStringLiteral("bak"));
    if (!out.open(QIODevice::WriteOnly) || out.write(program) != program.size() || !out.commit())
        return 0;
    // The updater checks the program again with the same marks and signature.
    if (!WriteProgramSignature(out.fileName(), marks, signature)) {
        // Without its signature file the updater would refuse the program, so the copy is taken
        // away again.
        QFile::remove(out.fileName());
        return 0;
    }
    QFile::setPermissions(out.fileName(), QFile::permissions(programPath) | QFileDevice::ExeOwner);
    // 2 tells the caller to end, since the running program is about to be replaced. An empty
    // launch function counts as a failed start.
    return launch && launch(out.fileName()) ? 2 : 0;
}
