#pragma once

class CQodbs;

// The connection of the open data file. The application sets it after login; until then,
// and after it is cleared, there is none.
CQodbs* GetQoDb();
void SetQoDb(CQodbs* db);
