#include "foundation/database/DataFileBuild.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>

namespace {

QString randomTag()
{
    return QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
}

} // namespace

CQoDataFileBuild::CQoDataFileBuild(int kind, const CQoConnInfo& info, const QString& finalName)
    : m_kind(kind), m_info(info), m_final(finalName), m_db(kind)
{
    if (kind == QoDbServer) {
        m_temp = finalName + QStringLiteral("_new_") + randomTag();
    } else {
        m_temp = finalName + u'.' + randomTag() + QStringLiteral(".tmp");
        // What a killed build left in this folder goes before the next one starts.
        const QFileInfo target(finalName);
        RemoveOwnLeftovers(target.absolutePath(), QStringLiteral(".+\\.%1\\.[0-9a-f]{8}\\.tmp")
                                                      .arg(QRegularExpression::escape(target.suffix())));
    }
}

CQoDataFileBuild::~CQoDataFileBuild() { discard(); }

bool CQoDataFileBuild::Create()
{
    if (m_kind == QoDbServer) {
        if (!m_db.CreateDatabase(m_temp, m_info))
            return Fail();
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
    return m_db.Open(m_temp, m_info) || Fail();
}

bool CQoDataFileBuild::Finish(bool replace)
{
    m_db.Close();
    if (m_kind != QoDbServer) {
        // rename(2) replaces the target in one step; QFile::rename never replaces one.
        const bool renamed = replace ? std::rename(QFile::encodeName(m_temp).constData(),
                                                   QFile::encodeName(m_final).constData()) == 0
                                     : QFile::rename(m_temp, m_final);
        if (!renamed) {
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
        return Fail(master);
    if (!master.Execute(QStringLiteral("Alter Database %1 Rename To %2").arg(m_temp, m_final)))
        return Fail(master);
    m_created = false;
    return true;
}

bool CQoDataFileBuild::Fail(CQodbs& from)
{
    if (m_error.isEmpty())
        m_error = from.GetLastError();
    return false;
}

void CQoDataFileBuild::discard()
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
