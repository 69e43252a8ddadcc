/*
 * Loads and stores the conversion dialog's choices under the program's registry path. Each
 * source's values are numbered by its place in Kinds(), which ties together the value names, the
 * sources list and the dialog's combo. Load fills one entry per kind, first with a default and
 * then with whatever was saved, and Save writes the same names back without the passwords.
 */
#include "importers/CwChgSettings.h"

#include "foundation/util/AppRegPath.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/QoRegKey.h"

const QList<int>& CCwChgSettings::Kinds()
{
    // The order is part of the saved format: SQL Server, at place 1, is stored as CwChgDlg_Rsd1.
    // Moving an entry would hand its saved values to another kind, so a new kind belongs at the
    // end.
    static const QList<int> kinds{QoDbLocal, QoDbServer, QoDbOracle, QoDbMySql, QoDbSybase};
    return kinds;
}

QString CCwChgSettings::KindName(int kind)
{
    switch (kind) {
    case QoDbLocal: return QStringLiteral("Access");
    case QoDbServer: return QStringLiteral("SQL Server");
    default: return GetDbKindName(kind);
    }
}

CCwChgSettings CCwChgSettings::Load()
{
    CCwChgSettings s;
    const QString path = GetAppRegPath();
    CQoRegKey key;
    int kind = 0;
    s.dbKind = key.ReadInt(path, QStringLiteral("CwChgDlg_Use"), &kind) ? kind : 0;
    for (int i = 0; i < Kinds().size(); ++i) {
        const int k = Kinds()[i];
        CQoConnInfo info;
        // An ODBC source has no default: the operator names his data source.
        if (k == QoDbOracle || k == QoDbMySql)
            info.SetDefaults(k);
        else if (k == QoDbLocal)
            info.server = GetDefaultDataFolder();
        QString text;
        // A saved value replaces the default set above; when the read fails the default stays.
        if (key.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("CwChgDlg_Rsd%1").arg(i), text))
            info.server = text;
        if (k != QoDbLocal) {
            if (key.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("CwChgDlg_Usr%1").arg(i), text))
                info.user = text;
            if (key.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("CwChgDlg_Cat%1").arg(i), text))
                info.catalog = text;
        }
        // Added for every kind, even with nothing saved, so that Position() is a valid index here
        // for any kind offered.
        s.sources << info;
    }
    QString target;
    s.targetFolder = key.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("CwChgDlg_Opt"), target)
                         ? target
                         : GetDefaultDataFolder();
    return s;
}

void CCwChgSettings::Save() const
{
    const QString path = GetAppRegPath();
    CQoRegKey key;
    key.WriteInt(path, QStringLiteral("CwChgDlg_Use"), dbKind);
    // Bounded by both lists: an object that was never loaded has no sources and writes only the
    // kind and the target.
    for (int i = 0; i < Kinds().size() && i < sources.size(); ++i) {
        key.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("CwChgDlg_Rsd%1").arg(i), sources[i].server);
        if (Kinds()[i] != QoDbLocal) {
            key.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("CwChgDlg_Usr%1").arg(i), sources[i].user);
            key.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("CwChgDlg_Cat%1").arg(i), sources[i].catalog);
        }
    }
    key.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("CwChgDlg_Opt"), targetFolder);
}
