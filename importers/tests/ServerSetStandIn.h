#pragma once

#include "importers/tests/OdbcStandIn.h"

// Databases of packages that keep a set per SQL Server database, on a stand-in server under the
// data source "njx_source". The T-SQL the importers send is common to both; only the database
// list is turned into PostgreSQL's.
class ServerSetStandIn : public OdbcStandIn {
public:
    ServerSetStandIn() : OdbcStandIn(QStringLiteral("njx_source")) {}
};
