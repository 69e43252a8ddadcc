/*
 * Answers questions about a data file and its years through replaceable hooks, falling back to the
 * connection itself or today's date. The hooks live in one static object shared by the whole
 * program; SetQoDataFileHooks swaps the full set and returns the old one, so a caller can put it
 * back.
 */
#include "controls/lists/DataFileHooks.h"

#include "foundation/database/Qodbs.h"

#include <QDate>

namespace {
QoDataFileHooks& hooks()
{
    static QoDataFileHooks h;
    return h;
}
} // namespace

QoDataFileHooks SetQoDataFileHooks(QoDataFileHooks h)
{
    QoDataFileHooks old = hooks();
    hooks() = std::move(h);
    return old;
}

bool IsDataFileOpen(const CQodbs* db)
{
    if (!db)
        return false;
    // A null connection has been answered above and never reaches the hook.
    return hooks().isOpen ? hooks().isOpen(db) : db->IsOpen();
}

int DataFileKind(const CQodbs* db)
{
    if (!IsDataFileOpen(db))
        return 0;
    return hooks().kind ? hooks().kind(db) : db->GetKind();
}

QString DataFileIdentity(const CQodbs* db)
{
    // Without an open file the identity is empty, and the hook is not asked.
    if (!IsDataFileOpen(db))
        return QString();
    if (hooks().identity)
        return hooks().identity(db);
    // The local file's path, or the server and the database name: never a user or a password.
    if (db->IsLocalDataFile())
        return db->GetDataFileName(true);
    return db->GetConnInfo().server + QLatin1Char('/') + db->GetDataFileName(true);
}

std::shared_ptr<CQodbs> LoginToDataFile(int kind, const QString& identity, QWidget* parent)
{
    // Without a login hook the result is null, which ParseClipboardHeader reports as LoginRefused.
    if (!hooks().loginToDataFile)
        return nullptr;
    return hooks().loginToDataFile(kind, identity, parent);
}

int GetStartYear()
{
    return hooks().startYear ? hooks().startYear() : QDate::currentDate().year();
}

int GetCurrentYear()
{
    return hooks().currentYear ? hooks().currentYear() : QDate::currentDate().year();
}

int IsYearlyDataFile()
{
    return hooks().isYearlyDataFile ? hooks().isYearlyDataFile() : 0;
}
