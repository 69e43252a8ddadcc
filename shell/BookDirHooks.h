#pragma once

#include <QString>

#include <functional>

class COpr;
class CQoConnInfo;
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

// "修改账套号" on a server account set: the renumbering dialog of data-file maintenance, for
// the account set current (year -1 for all its years) on the server that info reaches. True
// on OK with *next the new number.
using QoRenumberHandler =
    std::function<bool(const CQoConnInfo& info, const QString& current, int year, QString* next, QWidget* parent)>;
QoRenumberHandler SetRenumberHandler(QoRenumberHandler handler);
// False (and nothing shown) without a handler.
bool RunRenumberDlg(const CQoConnInfo& info, const QString& current, int year, QString* next, QWidget* parent);

// "附加数据文件 ..." of the login's list of local data files: the attach dialog of data-file
// maintenance, taking data files into the root folder. True on OK (the list is filled again).
using QoAttachHandler = std::function<bool(const QString& root, QWidget* parent)>;
QoAttachHandler SetAttachHandler(QoAttachHandler handler);
// False (and nothing shown) without a handler.
bool RunAttachDlg(const QString& root, QWidget* parent);
