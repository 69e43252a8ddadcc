#pragma once

#include <QString>

#include <functional>

class COpr;
class CQodbs;
class QWidget;

// The login asks for the password of a data file's administrator before it upgrades an older
// data file. The password dialog belongs to data-file maintenance, a higher layer than the
// shell, which registers a function that shows it.

// True when the typed password matches admin's stored one; db is admin's data file.
using QoComparePasswordHandler =
    std::function<bool(CQodbs* db, const COpr& admin, const QString& prompt, QWidget* parent)>;

// Registers the handler (an empty function removes it) and returns the one replaced.
QoComparePasswordHandler SetComparePasswordHandler(QoComparePasswordHandler handler);

// Runs the registered handler; false without one (the upgrade is then refused).
bool RunComparePasswordDlg(CQodbs* db, const COpr& admin, const QString& prompt, QWidget* parent);
