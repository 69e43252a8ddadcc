#pragma once

#include <sqlite3.h>

#include <QString>

// The Access functions that importers' statements call on an Access source, answering as Access
// does: CDbl of a date is its day number from 1899-12-30, Format knows the date patterns
// (yyyy, mm, dd, hh, nn, ss) and numeric ones ("0.00"), Str puts a blank before a number that
// is not negative, CStr does not, Year and Month take a date. Dates are held as the text
// "yyyy-MM-dd HH:mm:ss". Registered on the source's connection only, beside the common ones.
bool RegisterAccessFunctions(sqlite3* db, QString* error);
