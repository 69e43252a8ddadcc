#pragma once

#include <QString>

#include <functional>

class COpr;
class QWidget;

// What the login dialog hands to the new-data-file dialog of data-file maintenance and what it
// reads back. The shell cannot reach that dialog itself (it lives in a higher layer), so the
// higher layer registers a function that shows it.
struct CYearFileNewRequest {
    // In: kind and server of the new data file, the caller's current data file (or the file
    // to start from) and the year-carry flag (1: year-end carry forward, confirmed at once).
    int kind = 0;
    QString name;
    QString server;
    int yearCarry = 0;
    // In: 0 new data file or year-end carry forward (by the flag), 1 conversion, 2 new from
    // template, 3 merge; the source of modes 1 to 3.
    int mode = 0;
    int sourceKind = 0;
    QString sourceServer;
    QString sourceName;
    bool sourceValid = false;
    // Out, after OK: the new data file and whether the caller should log in at once as "101".
    QString resultServer;
    QString resultName;
    bool loginAsAdmin = false;
};

// Shows the new-data-file dialog; true when it ended with OK (a data file was made).
using QoYearFileNewHandler = std::function<bool(CYearFileNewRequest& request, QWidget* parent)>;
// Asks for the password of the administrator of a data file before an upgrade; true when the
// typed password matches admin's stored one.
using QoComparePasswordHandler = std::function<bool(const COpr& admin, const QString& prompt, QWidget* parent)>;

// Registers the handlers (an empty function removes one) and returns the one replaced.
QoYearFileNewHandler SetYearFileNewHandler(QoYearFileNewHandler handler);
QoComparePasswordHandler SetComparePasswordHandler(QoComparePasswordHandler handler);

// Runs the registered handler; false without one (the command then does nothing).
bool RunYearFileNewDlg(CYearFileNewRequest& request, QWidget* parent);
bool RunComparePasswordDlg(const COpr& admin, const QString& prompt, QWidget* parent);
