#pragma once

#include "foundation/database/QoConnInfo.h"

#include <QString>

// Why a data file may not be deleted, converted, merged into or upgraded now: it is the one
// this program is logged into (also while a re-login has it closed), or another program holds
// it (the lock every connection takes on a local file; the sessions of a server database).
// doing names the operation in the message ("删除", "转换" ...). Empty when the file is free.
QString DataFileInUseReason(int kind, const QString& name, const CQoConnInfo& info, const QString& doing);
