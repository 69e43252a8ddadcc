/*
 * Runs whole-database operations for a connection: looking up, dropping, renaming, copying and
 * swapping databases. Calls go to m_driver with this connection passed along, so the driver can
 * work through it. Without a driver, simple questions get a neutral answer, while several of the
 * changing operations report the unsupported kind and fail. Larger operations are built from
 * smaller ones here: recreating is a drop followed by a create, and renaming a set lists the
 * pairs, checks them, then renames.
 */
#include "foundation/database/Qodbs.h"

#include "foundation/database/QoDbDriver.h"
#include "foundation/util/FormatNow.h"

// Each operation is the engine's own (a file, or a database of the server): the connection
// refuses what its engine has no driver for and leaves the rest to the driver.

namespace {

const QString kNoDriver = QStringLiteral("不支持的数据库类型：%1");

} // namespace

bool CQodbs::DatabaseExists(const QString& name)
{
    // False also covers a connection without a driver, so it does not prove that the database is
    // absent.
    return m_driver && m_driver->DatabaseExists(*this, name);
}

bool CQodbs::IsLocalServer()
{
    // No driver counts as local, so CheckCopyTarget gets past its locality test and reports the
    // missing driver instead.
    return m_driver == nullptr || m_driver->IsLocalServer(m_info);
}

QString CQodbs::GetDatabaseFile(const QString& database)
{
    return m_driver ? m_driver->DatabaseFile(*this, database) : QString();
}

bool CQodbs::ForceSingleUser(const QString& database)
{
    return m_driver && m_driver->ForceSingleUser(*this, database);
}

bool CQodbs::DropDatabase(const QString& name, const CQoConnInfo& info)
{
    // The connection is closed before the driver is looked for, so it is given up even when the
    // call is then refused.
    Close();
    if (m_driver == nullptr) {
        ReportError(kNoDriver.arg(GetDbKindName(m_kind)));
        return false;
    }
    return m_driver->DropDatabase(*this, name, info);
}

bool CQodbs::DeleteDataFile(const QString& name, const CQoConnInfo& info)
{
    Close();
    if (m_driver == nullptr) {
        ReportError(kNoDriver.arg(GetDbKindName(m_kind)));
        return false;
    }
    return m_driver->DeleteDataFile(*this, name, info);
}

bool CQodbs::RecreateDatabase(const CQoConnInfo& info)
{
    if (!IsOpen())
        return false;
    // The name must be read while the connection is open, because DropDatabase closes it first. If
    // the drop succeeds and the create fails, the old database is already gone.
    const QString name = GetDataFileName(true);
    return DropDatabase(name, info) && CreateDatabase(name, info);
}

bool CQodbs::ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword)
{
    Q_UNUSED(oldPassword);
    // A data file without a driver has no password of its own either.
    return m_driver == nullptr || m_driver->ChangePassword(*this, user, newPassword);
}

bool CQodbs::CheckCopyTarget(const QString& source, const QString& target, QString* sourceFile)
{
    if (!IsLocalServer()) {
        ReportError(QStringLiteral("不是本地数据库不能执行此功能"));
        return false;
    }
    // An empty name fails without an error text being set here.
    if (source.isEmpty() || target.isEmpty())
        return false;
    if (m_driver == nullptr) {
        ReportError(kNoDriver.arg(GetDbKindName(m_kind)));
        return false;
    }
    return m_driver->CheckCopyTarget(*this, source, target, sourceFile);
}

bool CQodbs::RenameDatabase(const QString& oldName, const QString& newName)
{
    if (m_driver == nullptr) {
        ReportError(kNoDriver.arg(GetDbKindName(m_kind)));
        return false;
    }
    return m_driver->RenameDatabase(*this, oldName, newName);
}

bool CQodbs::RenameDatabaseSet(const QString& oldCode, const QString& newCode, const QString& prefix, bool yearSuffix)
{
    if (m_driver == nullptr) {
        ReportError(kNoDriver.arg(GetDbKindName(m_kind)));
        return false;
    }
    QStringList oldNames, newNames;
    if (!ListDatabaseSet(oldCode, newCode, prefix, yearSuffix, oldNames, newNames))
        return false;
    // Every pair is checked before the first rename, so a refused pair leaves the whole set
    // untouched. The two lists are matched by index.
    for (int i = 0; i < oldNames.size(); ++i) {
        if (!CheckCopyTarget(oldNames[i], newNames[i], nullptr))
            return false;
    }
    // A returned value, even false, is the driver's final answer for the whole set; only an empty
    // optional leads to the pair-by-pair loop.
    if (const std::optional<bool> renamed = m_driver->RenameDatabases(*this, oldNames, newNames))
        return *renamed;
    for (int j = 0; j < oldNames.size(); ++j) {
        if (RenameDatabase(oldNames[j], newNames[j]))
            continue;
        // Renaming back can overwrite the last error, so the first cause is saved here and set
        // again afterwards. With three pairs and a failure at j = 2, pairs 2, 1 and 0 are tried
        // back in that order.
        const QString cause = GetLastError();
        // The pair that failed may have half happened; each is tried back regardless.
        for (int k = j; k >= 0; --k)
            RenameDatabase(newNames[k], oldNames[k]);
        SetErrorText(cause);
        return false;
    }
    return true;
}

bool CQodbs::ListDatabaseSet(const QString& oldCode, const QString& newCode, const QString& prefix, bool yearSuffix,
                             QStringList& oldNames, QStringList& newNames)
{
    oldNames.clear();
    newNames.clear();
    if (m_driver == nullptr) {
        ReportError(kNoDriver.arg(GetDbKindName(m_kind)));
        return false;
    }
    return m_driver->ListDatabaseSet(*this, oldCode, newCode, prefix, yearSuffix, oldNames, newNames);
}

int CQodbs::CountOtherSessions(const QStringList& databases)
{
    return m_driver ? m_driver->CountOtherSessions(*this, databases) : 0;
}

bool CQodbs::CopyDatabase(const QString& suffix, QString* target)
{
    if (!IsOpen() || m_driver == nullptr)
        return false;
    const QString source = GetDataFileName(true);
    const QString stamp = FormatNow(QStringLiteral("%Y%m%d%H%M%S"));
    const QString tail = suffix.isEmpty() ? QString() : u'_' + suffix;
    // The target works both ways: the caller's value goes in, and whatever the driver leaves in it
    // is handed back, even after a failure.
    QString to = target ? *target : QString();
    const bool ok = m_driver->CopyDatabase(*this, source, stamp, tail, to);
    if (target)
        *target = to;
    return ok;
}

int CQodbs::GetDatabaseNames(QStringList& out)
{
    out.clear();
    // -1 with an empty list means the engine could not be asked.
    if (m_driver == nullptr || !IsOpen())
        return -1;
    return m_driver->ListDatabases(*this, out);
}

QString CQodbs::SideDatabaseName(const QString& tag) const
{
    return m_driver ? m_driver->SideDatabaseName(m_info.catalog, tag) : QString();
}

bool CQodbs::RemoveSideDatabase(const QString& tag)
{
    if (m_driver == nullptr || !IsOpen())
        return false;
    return m_driver->RemoveSideDatabase(*this, SideDatabaseName(tag), m_info);
}

bool CQodbs::ReplaceWithSideDatabase(const QString& tag)
{
    if (m_driver == nullptr || !IsOpen())
        return false;
    const CQoConnInfo info = m_info;
    const QString live = info.catalog;
    // The connection is reopened under the live name whether or not the swap worked. A failed swap
    // keeps its own error over anything the reopening reports; after a good swap, an error from
    // Open stands. False can therefore also mean swapped but not reopened.
    const bool swapped = m_driver->ReplaceDatabase(*this, live, SideDatabaseName(tag), info);
    const KeptError kept = keepError();
    const bool reopened = Open(live, info, false);
    if (!swapped)
        restoreError(kept);
    return swapped && reopened;
}
