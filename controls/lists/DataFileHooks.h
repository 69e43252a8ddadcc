#pragma once

#include <QString>

#include <functional>
#include <memory>

class CQodbs;
class QWidget;

// What trees, lists and the unit and period dialogs need to know of the open data file. Whether
// a connection is open, its kind and its identity come from the connection itself unless a hook
// says otherwise; the login to another data file and the years of the open one are installed by
// the application shell (without them no other data file opens and the years are the
// calendar year).
//
// A data file is named by a non-secret identity only: the local file's path, or server, port
// and database name. No user name or password ever passes through here.
struct QoDataFileHooks {
    // Whether the connection is open.
    std::function<bool(const CQodbs* db)> isOpen;
    // 0 the local data file, 1 the server data file.
    std::function<int(const CQodbs* db)> kind;
    // The non-secret identity of the connection's data file.
    std::function<QString(const CQodbs* db)> identity;
    // Opens another data file for a paste through the ordinary login (the operator proves who
    // he is there); none when the login is refused or cancelled.
    std::function<std::shared_ptr<CQodbs>(int kind, const QString& identity, QWidget* parent)> loginToDataFile;
    // The start year (SysTab MM) and the current year (SysTab PY) of the open data file.
    std::function<int()> startYear;
    std::function<int()> currentYear;
    // Nonzero when the program keeps one data file per year.
    std::function<int()> isYearlyDataFile;
};

// Installs the hooks and returns the ones they replace.
QoDataFileHooks SetQoDataFileHooks(QoDataFileHooks hooks);

bool IsDataFileOpen(const CQodbs* db);
int DataFileKind(const CQodbs* db);
QString DataFileIdentity(const CQodbs* db);
std::shared_ptr<CQodbs> LoginToDataFile(int kind, const QString& identity, QWidget* parent);
// Without an open data file the start and current years are the calendar year.
int GetStartYear();
int GetCurrentYear();
int IsYearlyDataFile();
