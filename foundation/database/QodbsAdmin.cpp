#include "foundation/database/Qodbs.h"

#include "foundation/database/QodbsNative.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/FormatNow.h"
#include "foundation/util/SystemHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

namespace {

bool isMaintenance(const QString& name)
{
    return name.trimmed().compare(QLatin1String(kQoMaintenanceDb), Qt::CaseInsensitive) == 0;
}

// Server database names are kept in lower case, as the server folds unquoted names.
QString serverName(const QString& name)
{
    return name.trimmed().toLower();
}

} // namespace

bool CQodbs::DatabaseExists(const QString& name)
{
    if (m_engine == QoSqlEngine::Sqlite)
        return QFileInfo(name).isFile();
    if (!IsOpen())
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select count(*) from pg_database where datname = ?"));
    q.addBindValue(serverName(name));
    if (!q.exec() || !q.next()) {
        ReportSqlError(QString(), true, q.lastError());
        return false;
    }
    return q.value(0).toInt() > 0;
}

bool CQodbs::IsLocalServer()
{
    if (m_engine == QoSqlEngine::Sqlite)
        return true;
    QString host = m_info.server.trimmed();
    const qsizetype comma = host.lastIndexOf(u',');
    if (comma >= 0)
        host = host.left(comma).trimmed();
    // A socket folder, or no host at all, is this computer.
    if (host.isEmpty() || host.startsWith(u'/') || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        return true;
    static const QStringList loopback = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    return loopback.contains(host, Qt::CaseInsensitive) || host.compare(GetComputerNameText(), Qt::CaseInsensitive) == 0;
}

QString CQodbs::GetDatabaseFile(const QString& database)
{
    if (m_engine == QoSqlEngine::Sqlite)
        return QFileInfo(database).isFile() ? QFileInfo(database).absoluteFilePath() : QString();
    // A server database has no file of its own that a caller could use: its name stands for it.
    return DatabaseExists(database) ? serverName(database) : QString();
}

bool CQodbs::ForceSingleUser(const QString& database)
{
    if (m_engine == QoSqlEngine::Sqlite)
        return true;
    if (!IsOpen())
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                             "where datname = ? and pid <> pg_backend_pid()"));
    q.addBindValue(serverName(database));
    if (!q.exec()) {
        ReportSqlError(QString(), true, q.lastError());
        return false;
    }
    return true;
}

bool CQodbs::DropDatabase(const QString& name, const CQoConnInfo& info)
{
    Close();
    if (m_engine == QoSqlEngine::Sqlite)
        return ShellDeleteFile(name, false);
    if (!IsSqlIdentifier(name.trimmed()) || isMaintenance(name)) {
        ReportError(QStringLiteral("数据库名称“%1”不合规则！").arg(name));
        return false;
    }
    if (!Open(QLatin1String(kQoMaintenanceDb), info, false))
        return false;
    if (!DatabaseExists(name)) {
        Close();
        ReportError(QStringLiteral("数据库“%1”不存在！").arg(name));
        return false;
    }
    ForceSingleUser(name);
    const bool ok = Execute(QStringLiteral("Drop Database ") + serverName(name));
    Close();
    return ok;
}

bool CQodbs::RecreateDatabase(const CQoConnInfo& info)
{
    if (!IsOpen())
        return false;
    const QString name = GetDataFileName(true);
    return DropDatabase(name, info) && CreateDatabase(name, info);
}

bool CQodbs::ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword)
{
    Q_UNUSED(oldPassword);
    // A data file has no password of its own.
    if (m_engine != QoSqlEngine::Postgres)
        return true;
    const QString role = user.isEmpty() ? m_info.user : user;
    if (!IsSqlIdentifier(role)) {
        ReportError(QStringLiteral("用户名“%1”不合规则！").arg(role));
        return false;
    }
    if (newPassword.isEmpty())
        return Execute(QStringLiteral("Alter Role %1 Password NULL").arg(role));
    if (!CheckThread())
        return false;
    // The server's statement log and error reports would keep a password sent as text; the
    // verifier made here is all the server needs to check a login.
    const QString verifier = PostgresPasswordVerifier(m_db, role.toLower(), newPassword);
    if (verifier.isEmpty()) {
        const QString why = PostgresConnectionMessage(m_db);
        ReportError(QStringLiteral("用户“%1”的密码未能设置！").arg(role) + (why.isEmpty() ? QString() : u'\n' + why));
        return false;
    }
    return ExecuteSecret(QStringLiteral("Alter Role %1 Password %2").arg(role, QuoteText(verifier)));
}

bool CQodbs::CheckCopyTarget(const QString& source, const QString& target, QString* sourceFile)
{
    if (!IsLocalServer()) {
        ReportError(QStringLiteral("不是本地数据库不能执行此功能"));
        return false;
    }
    if (source.isEmpty() || target.isEmpty())
        return false;
    if (m_engine == QoSqlEngine::Sqlite) {
        if (QFileInfo::exists(target)) {
            ReportError(QStringLiteral("目标数据文件“%1”已存在").arg(target));
            return false;
        }
        if (sourceFile)
            *sourceFile = GetDatabaseFile(source);
        return true;
    }
    if (!IsSqlIdentifier(target.trimmed()) || !IsSqlIdentifier(source.trimmed())) {
        ReportError(QStringLiteral("数据库名称“%1”不合规则！").arg(IsSqlIdentifier(source.trimmed()) ? target : source));
        return false;
    }
    if (DatabaseExists(target)) {
        ReportError(QStringLiteral("目标数据库“%1”已存在").arg(target));
        return false;
    }
    const QString file = GetDatabaseFile(source);
    if (sourceFile)
        *sourceFile = file;
    return true;
}

bool CQodbs::RenameDatabase(const QString& oldName, const QString& newName)
{
    if (m_engine == QoSqlEngine::Sqlite) {
        Close();
        // A rename never replaces another data file.
        if (QFileInfo::exists(newName) || !QFile::rename(oldName, newName)) {
            ReportError(QStringLiteral("%1 --> %2，改名失败").arg(oldName, newName));
            return false;
        }
        return true;
    }
    if (!isMaintenance(GetDataFileName(true)) || !IsOpen()) {
        const CQoConnInfo info = m_info;
        if (!Open(QLatin1String(kQoMaintenanceDb), info, false))
            return false;
    }
    if (!CheckCopyTarget(oldName, newName, nullptr))
        return false;
    if (!DatabaseExists(oldName)) {
        ReportError(QStringLiteral("%1 --> %2，改名失败").arg(oldName, newName));
        return false;
    }
    ForceSingleUser(oldName);
    return Execute(QStringLiteral("Alter Database %1 Rename To %2").arg(serverName(oldName), serverName(newName)));
}

bool CQodbs::RenameDatabaseSet(const QString& oldCode, const QString& newCode, const QString& prefix, bool yearSuffix)
{
    const int length = int(prefix.size() + oldCode.size()) + (yearSuffix ? 4 : 0);
    QStringList oldNames, newNames;
    if (m_engine == QoSqlEngine::Sqlite) {
        // The prefix may begin with a folder; the data files of the set sit in it.
        const QFileInfo pattern(prefix + oldCode);
        const QString head = QFileInfo(prefix).fileName();
        const int plain = int(head.size() + oldCode.size()) + (yearSuffix ? 4 : 0);
        const QDir folder = pattern.absoluteDir();
        for (const QFileInfo& f : folder.entryInfoList(QDir::Files, QDir::Name)) {
            const QString base = f.completeBaseName();
            if (!base.startsWith(pattern.fileName()) || base.size() != plain)
                continue;
            oldNames << f.absoluteFilePath();
            QString renamed = head + newCode + base.mid(pattern.fileName().size());
            if (!f.suffix().isEmpty())
                renamed += u'.' + f.suffix();
            newNames << folder.absoluteFilePath(renamed);
        }
    } else {
        if (!IsSqlIdentifier(prefix + oldCode) || !IsSqlIdentifier(prefix + newCode)) {
            ReportError(QStringLiteral("数据库名称“%1”不合规则！").arg(prefix + newCode));
            return false;
        }
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("select datname from pg_database where datname like ? escape '\\' "
                                 "and length(datname) = ? order by datname"));
        QString like = serverName(prefix + oldCode);
        like.replace(u'\\', QStringLiteral("\\\\")).replace(u'_', QStringLiteral("\\_")).replace(u'%', QStringLiteral("\\%"));
        q.addBindValue(like + u'%');
        q.addBindValue(length);
        if (!q.exec()) {
            ReportSqlError(QString(), true, q.lastError());
            return false;
        }
        while (q.next()) {
            const QString name = q.value(0).toString();
            oldNames << name;
            newNames << serverName(prefix + newCode) + name.mid(prefix.size() + oldCode.size());
        }
    }
    for (int i = 0; i < oldNames.size(); ++i) {
        if (!CheckCopyTarget(oldNames[i], newNames[i], nullptr))
            return false;
    }
    for (int j = 0; j < oldNames.size(); ++j) {
        if (RenameDatabase(oldNames[j], newNames[j]))
            continue;
        const QString cause = GetLastError();
        // The pair that failed may have half happened; each is tried back regardless.
        for (int k = j; k >= 0; --k)
            RenameDatabase(newNames[k], oldNames[k]);
        SetErrorText(cause);
        return false;
    }
    return true;
}

bool CQodbs::CopyDatabase(const QString& suffix, QString* target)
{
    if (!IsOpen())
        return false;
    const QString source = GetDataFileName(true);
    const QString stamp = FormatNow(QStringLiteral("%Y%m%d%H%M%S"));
    const QString tail = suffix.isEmpty() ? QString() : u'_' + suffix;
    QString to = target ? *target : QString();
    if (m_engine == QoSqlEngine::Sqlite) {
        if (to.isEmpty()) {
            const QFileInfo f(source);
            const QString ext = f.suffix().toUpper();
            to = QStringLiteral("%1(%2%3).%4").arg(f.path() + u'/' + f.completeBaseName(), stamp, tail, ext);
        }
        if (target)
            *target = to;
        // Copied through the engine, so that a file in use is copied consistently.
        if (!backupSqlite(to, false)) {
            ReportError(QStringLiteral("%1 --> %2，复制失败").arg(source, to));
            return false;
        }
        return true;
    }
    if (to.isEmpty())
        to = serverName(source) + u'_' + stamp + serverName(tail);
    to = serverName(to);
    if (target)
        *target = to;
    const CQoConnInfo info = m_info;
    if (!Open(QLatin1String(kQoMaintenanceDb), info, false))
        return false;
    bool ok = CheckCopyTarget(source, to, nullptr);
    if (ok) {
        // The server copies a database only while nobody is connected to it.
        ForceSingleUser(source);
        ok = Execute(QStringLiteral("Create Database %1 Template %2").arg(to, serverName(source)));
    }
    const bool reopened = Open(source, info, false);
    return ok && reopened;
}
