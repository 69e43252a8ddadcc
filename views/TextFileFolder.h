#pragma once

#include <QString>

class CQodbs;

// The folder of the last text file loaded into a form view, kept in the data file.
QString TextFileFolder(CQodbs* db);
// Replaces the kept folder in a transaction of its own (a level of the caller's); false when it
// could not be stored, the reason in the connection.
bool RememberTextFileFolder(CQodbs* db, const QString& folder);
