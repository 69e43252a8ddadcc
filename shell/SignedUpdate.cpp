#include "shell/SignedUpdate.h"

#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"

#include <QSaveFile>
#include <QSqlQuery>
#include <QtEndian>

#include <sodium.h>

int CVRLProgramTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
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

QByteArray ProgramSignedMessage(const QByteArray& program, const CQoProgramMarks& marks)
{
    QByteArray message = program;
    auto add32 = [&message](qint32 v) {
        char le[4];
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
    if (key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES || sodium_init() < 0)
        return false;
    const QByteArray message = ProgramSignedMessage(program, marks);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       quint64(message.size()), reinterpret_cast<const unsigned char*>(key.constData()))
        == 0;
}

QString ReadUpdatePublicKey()
{
    QString key;
    CQoRegKey reg;
    reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("UpdateKey"), key);
    return key.trimmed();
}

int UpdateProgramFrom(CQodbs* master, const QString& programPath, const CQoProgramMarks& ours,
                      const QString& publicKey, const QoUpdaterLauncher& launch)
{
    if (master == nullptr || !master->IsOpen())
        return 0;
    const QString where = QStringLiteral(" From VRLProgram Where Flag=%1 And Ver=%2").arg(ours.productKind).arg(ours.version);
    QSqlQuery rs;
    if (!master->OpenRecordset(rs, QStringLiteral("Select Count(*),Max(Ver1),Max(LastWriteTime)") + where))
        return 0;
    const int stored = rs.value(0).toInt();
    const int build = rs.value(1).toInt();
    const QString time = rs.value(2).toString();
    master->CloseRecordset(rs);
    if (stored == 0 || (build <= ours.build && time <= ours.lastWriteTime))
        return 1;
    if (!master->OpenRecordset(rs, QStringLiteral("Select Flag,Ver,Ver1,LastWriteTime,Prg,Sig") + where
                                       + QStringLiteral(" Order By Ver1 Desc,LastWriteTime Desc")))
        return 0;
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
    QSaveFile out(programPath + QStringLiteral("bak"));
    if (!out.open(QIODevice::WriteOnly) || out.write(program) != program.size() || !out.commit())
        return 0;
    QFile::setPermissions(out.fileName(), QFile::permissions(programPath) | QFileDevice::ExeOwner);
    return launch && launch(out.fileName()) ? 2 : 0;
}
