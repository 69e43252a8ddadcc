#include "sysadmin/NewDataFile.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/Leftovers.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/BookDirNames.h"
#include "shell/DataFileNames.h"
#include "shell/Opr.h"
#include "shell/QoApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QString trimSeparators(QString path)
{
    path = path.trimmed();
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString randomTag()
{
    return QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
}

// Refuses with the message and names the input to focus.
int refuse(const QString& text, QoNewFileField field, CNewDataFileResult& result)
{
    result.refusal = text;
    result.focus = field;
    return 0;
}

// A new data file under construction: a temporary SQLite file beside the final one, or a
// temporary database of the server. Whatever is left at the end is removed.
class CNewFileBuild {
public:
    CNewFileBuild(int kind, const CQoConnInfo& info, const QString& finalName)
        : m_kind(kind), m_info(info), m_final(finalName), m_db(kind)
    {
        if (kind == QoDbServer) {
            m_temp = finalName + QStringLiteral("_new_") + randomTag();
        } else {
            m_temp = finalName + u'.' + randomTag() + QStringLiteral(".tmp");
            // What a killed creation left in this folder goes before the next one starts.
            const QFileInfo target(finalName);
            RemoveOwnLeftovers(target.absolutePath(), QStringLiteral(".+\\.%1\\.[0-9a-f]{8}\\.tmp")
                                                          .arg(QRegularExpression::escape(target.suffix())));
        }
    }
    ~CNewFileBuild() { discard(); }

    CQodbs& db() { return m_db; }
    QString error() const { return m_error; }

    bool create()
    {
        if (m_kind == QoDbServer) {
            if (!m_db.CreateDatabase(m_temp, m_info))
                return fail();
            m_created = true;
            return true;
        }
        // The file is made and held first, so that no clean-up takes it while it is built; an
        // empty file is an empty SQLite database.
        if (!m_hold.Create(m_temp, 0644)) {
            m_error = QStringLiteral("“%1”创建失败").arg(m_temp);
            return false;
        }
        m_created = true;
        return m_db.Open(m_temp, m_info) || fail();
    }

    // Gives the finished file its final name; a file or database that took the name in the
    // meantime is never replaced.
    bool finish()
    {
        m_db.Close();
        if (m_kind != QoDbServer) {
            if (!QFile::rename(m_temp, m_final)) {
                m_error = QStringLiteral("%1 --> %2，改名失败").arg(m_temp, m_final);
                return false;
            }
            m_created = false;
            // Held until it has its final name; the connection is closed, so its locks are not
            // lost with the descriptor.
            m_hold.Release();
            return true;
        }
        CQodbs master(m_kind);
        if (!master.Open(QLatin1String(kQoMaintenanceDb), m_info))
            return fail(master);
        if (!master.Execute(QStringLiteral("Alter Database %1 Rename To %2").arg(m_temp, m_final)))
            return fail(master);
        m_created = false;
        return true;
    }

    bool fail() { return fail(m_db); }
    bool fail(CQodbs& from)
    {
        if (m_error.isEmpty())
            m_error = from.GetLastError();
        return false;
    }

private:
    void discard()
    {
        if (!m_created)
            return;
        m_db.Close();
        if (m_kind == QoDbServer) {
            CQodbs dropper(m_kind);
            dropper.DropDatabase(m_temp, m_info);
        } else {
            for (const char* tail : {"", "-journal", "-wal", "-shm"})
                QFile::remove(m_temp + QLatin1String(tail));
            m_hold.Release();
        }
        m_created = false;
    }

    int m_kind;
    CQoConnInfo m_info;
    QString m_final;
    QString m_temp;
    CQoHeldFile m_hold;
    CQodbs m_db;
    QString m_error;
    bool m_created = false;
};

} // namespace

int CreateNewDataFile(const CNewDataFileInput& input, CNewDataFileResult& result, CQoQuestion* question)
{
    result = CNewDataFileResult();
    if (question)
        question->Withdraw();
    CQoApp* app = GetQoApp();
    if (!app)
        return 0;
    const bool server = input.kind == QoDbServer;

    const QString location = trimSeparators(input.location);
    if (!server) {
        if (location.isEmpty())
            return refuse(QStringLiteral("位置为空！"), QoNewFileField::Location, result);
        // The login opens only what this rule accepts; a file made elsewhere could not be opened.
        if (!IsAcceptableAccountFolder(location))
            return refuse(QStringLiteral("指定的账套夹不正确！"), QoNewFileField::Location, result);
        const QFileInfo where(location);
        if (where.exists() && !where.isDir())
            return refuse(QStringLiteral("“%1”是一个已存在的文件！").arg(location), QoNewFileField::Location, result);
    } else if (!allDigits(input.number.trimmed())) {
        return refuse(QStringLiteral("序号应该是数字！"), QoNewFileField::Number, result);
    }

    const QString yearText = input.year.trimmed();
    const int year = allDigits(yearText) ? yearText.toInt() : 0;
    if (year < 1900 || year > 9999)
        return refuse(QStringLiteral("年度有误！"), QoNewFileField::Year, result);

    // A new data file never starts with an administrator anyone could log in as.
    QString folded;
    QString foldedConfirm;
    if (input.password.isEmpty())
        return refuse(QStringLiteral("管理员密码不能为空！"), QoNewFileField::Password, result);
    if (!FoldPassword(input.password, folded))
        return refuse(QStringLiteral("密码只能由数字和字母组成，最长为%1位！").arg(kQoPasswordMaxLength),
                      QoNewFileField::Password, result);
    if (!FoldPassword(input.confirm, foldedConfirm) || folded != foldedConfirm)
        return refuse(QStringLiteral("两次输入不一致！请重新确认。"), QoNewFileField::Confirm, result);

    const QString year4 = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    const QString place = server ? input.number.trimmed() : location;
    QString finalName;
    QString previousName;
    BuildDataFileName(finalName, server ? 1 : 0, place, year4);
    BuildDataFileName(previousName, server ? 1 : 0, place, QStringLiteral("%1").arg(year - 1, 4, 10, QLatin1Char('0')));

    CQodbs master(input.kind);
    bool exists = false;
    bool previousExists = false;
    if (server) {
        if (!master.Open(QLatin1String(kQoMaintenanceDb), input.info)) {
            return refuse(QStringLiteral("无法连接到数据源：%1！").arg(input.info.server) + u'\n' + master.GetLastError(),
                          QoNewFileField::None, result);
        }
        exists = master.DatabaseExists(finalName);
        previousExists = master.DatabaseExists(previousName);
        master.Close();
    } else {
        exists = QFileInfo::exists(finalName);
        previousExists = QFileInfo(previousName).isFile();
    }
    if (exists)
        return refuse(QStringLiteral("下列数据文件已存在：\n%1！").arg(finalName), QoNewFileField::Year, result);
    if (AreDataFilesYearly() && previousExists) {
        refuse(QStringLiteral("上年度数据文件“%1”已存在，应执行年度结转！").arg(previousName), QoNewFileField::Year, result);
        return -2;
    }

    if (question && !question->IsGranted(1)) {
        question->Raise(QStringLiteral("真的要创建吗？"), 1);
        return 0;
    }

    if (!server && !QDir().mkpath(location))
        return refuse(QStringLiteral("创建下列数据文件失败：\n%1！").arg(finalName), QoNewFileField::Location, result);

    CNewFileBuild build(input.kind, input.info, finalName);
    CQodbs& db = build.db();
    bool ok = build.create();
    ok = ok && (app->CheckTables(&db) != 0 || build.fail());
    ok = ok && (app->InitNewDataFile(&db, year) != 0 || build.fail());
    if (ok && !UpdateEncodedPassword(COpr(), &db, kOprAdministrator, input.password)) {
        if (db.GetLastError().isEmpty())
            db.SetErrorText(QStringLiteral("管理员“101”的密码未能写入"));
        ok = build.fail();
    }
    ok = ok && (app->WriteDataFileVersion(&db) != 0 || build.fail());
    ok = ok && build.finish();
    if (!ok) {
        QString text = QStringLiteral("创建下列数据文件失败：\n%1！").arg(finalName);
        if (!build.error().isEmpty())
            text += u'\n' + build.error();
        return refuse(text, QoNewFileField::Year, result);
    }
    result.created = finalName;
    return 1;
}
