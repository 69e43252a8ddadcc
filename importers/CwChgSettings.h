#pragma once

#include "foundation/database/QoConnInfo.h"

#include <QList>
#include <QString>

// What the conversion dialog remembers between runs, under the program's own keys: the kind
// of database chosen, for each kind offered its data source (a folder, or an ODBC data source
// with its user and database), and the target location. The password of a source is never
// written; it lives in memory for the session only.
struct CCwChgSettings {
    // The kinds offered, in the order of the combo: Access, SQL Server, Oracle, MySQL, SyBase.
    // They are kinds of source, never kinds of data file.
    static const QList<int>& Kinds();
    // The kind's name as the list and the server dialog show it: the packages' own databases are
    // Access files and SQL Server, Oracle, MySQL and SyBase servers.
    static QString KindName(int kind);

    int dbKind = 0;
    QList<CQoConnInfo> sources;  // one per entry of Kinds(); server is the folder or data source
    QString targetFolder;

    // Reads the saved settings, with the defaults where none are saved: the default data folder
    // for Access and the target, nothing named for a data source.
    static CCwChgSettings Load();
    // Writes everything but the passwords.
    void Save() const;

    int Position() const { return int(Kinds().indexOf(dbKind)); }
};
