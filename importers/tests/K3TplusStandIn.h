#pragma once

#include "importers/tests/OdbcStandIn.h"

// A stand-in SQL Server for the 金蝶K3 and 用友畅捷T+ tests under the data source "k3tp_source".
class K3TplusStandIn : public OdbcStandIn {
public:
    K3TplusStandIn() : OdbcStandIn(QStringLiteral("k3tp_source"), &OdbcStandIn::DateDigits) {}
};
