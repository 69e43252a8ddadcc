/*
 * Keeps one plain pointer to the current connection and never deletes it.
 */
#include "foundation/database/QoCurrentDb.h"

namespace {
CQodbs* g_current = nullptr;
}

CQodbs* GetQoDb()
{
    return g_current;
}

void SetQoDb(CQodbs* db)
{
    g_current = db;
}
