#pragma once

#include "foundation/database/Qodbs.h"

#include <QString>

// How a renumbering of a server account set ended.
enum class QoRenumberResult {
    Done,
    // Somebody is connected to a database of the set: nothing was renamed.
    InUse,
    // Nothing was renamed (or, for one year, what the failed rename left); why in the
    // connection's last error.
    Failed,
};

// Gives the server account set numbered current the number next: the database of one year
// (year >= 0, named extension, number and year) or every database of the set (year -1; one per
// year when yearly, else the one named extension and number). admin is a connection to the
// server; the set's databases change their names in one transaction. Any connection to a
// database of the set, the caller's own included, makes it refuse.
QoRenumberResult RenumberAccountSet(CQodbs& admin, const QString& extension, const QString& current,
                                    const QString& next, int year, bool yearly);
