#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Facts about the machine and plain conversions: the computer name, "ANSI" (GB18030) texts
// and their ordering, text ordering, well-known folders and temporary file names. The
// number-text conversions live in NumberText.h.

// The name of this computer as logs and exclusive-use records show it: the host name
// without its domain, at most 15 characters; "" when it cannot be had.
QString GetComputerNameText();

// The text of a zero-terminated GB18030 ("ANSI") byte string; bad bytes become U+FFFD.
QString AnsiToText(const char* text);

// The text as GB18030 bytes (the array keeps its terminating zero for C interfaces).
QByteArray ToAnsiAlloc(const QString& text);

// Both texts compared as GB18030 byte strings: -1, 0 or 1. Orders Chinese texts the way
// users of GBK systems expect (common characters by pinyin).
int CompareAnsiText(const QString& a, const QString& b);

// TRUE when a sorts strictly after b by UTF-16 code units.
bool StringGreater(const QString& a, const QString& b);

// a when StringGreater (a, b), else b.
QString MaxString(const QString& a, const QString& b);

// Kinds of GetSystemFolder.
enum QoSystemFolder {
    QoFolderWindows = 0,     // no counterpart here: ""
    QoFolderSystem = 1,      // no counterpart here: ""
    QoFolderPrograms = 2,    // where add-on programs are installed (/opt)
    QoFolderDesktop = 3,     // the user's desktop
    QoFolderStartMenu = 4,   // the user's menu entries (XDG applications folder)
    QoFolderMenuPrograms = 5, // the same
    QoFolderTemp = 6,        // the temporary folder, ending with "/"
    QoFolderCurrent = 7,     // the process's current folder
    QoFolderCommonFiles = 8, // no counterpart here: ""
};

// The folder of the kind in its full form; "" for an unknown kind or a folder that does
// not exist.
QString GetSystemFolder(int kind);

// The absolute, cleaned form of an existing path (a trailing "/" stays); "" when the path
// does not exist.
QString GetLongPath(const QString& path);

// The path itself when nothing exists there, else the first free one of the names with
// 0, 1, 2 ... put before the extension (after the name when it has none).
QString MakeUniqueFileName(const QString& path);

// The name that nameOf makes of the time stamp, or, when taken says that one is used, of the
// stamp followed by "_2", "_3" ...: copies made within one second keep apart.
QString MakeUniqueStampedName(const QString& stamp, const std::function<QString(const QString& stamp)>& nameOf,
                              const std::function<bool(const QString& name)>& taken);

// A free name "临时文件." + extension in this process's private temporary folder (made
// unique as MakeUniqueFileName does). The folder and what is left in it go when the program
// ends. "" when no private folder can be made.
QString GetTempFileNameFor(const QString& extension);
