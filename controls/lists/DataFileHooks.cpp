#include "controls/lists/DataFileHooks.h"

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
    return db && hooks().isOpen && hooks().isOpen(db);
}

int DataFileKind(const CQodbs* db)
{
    return IsDataFileOpen(db) && hooks().kind ? hooks().kind(db) : 0;
}

QString DataFileIdentity(const CQodbs* db)
{
    return IsDataFileOpen(db) && hooks().identity ? hooks().identity(db) : QString();
}

std::shared_ptr<CQodbs> LoginToDataFile(int kind, const QString& identity, QWidget* parent)
{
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
