#pragma once

#include <QString>

// Path texts. Both "/" and "\" separate folders, so paths carried over from older settings
// still split where they should; paths the functions build use "/". File names compare with
// their case, as the file system does.

// TRUE when the path is the folder itself or lies somewhere below it. Trailing separators
// of either text do not matter; /data does not hold /database.
bool IsPathUnder(const QString& folder, const QString& path);

// The extension of the file name in upper case, without its dot; "" when the name has none
// (a dot in a folder name does not count).
QString GetFileExt(const QString& path);

// The part after the last separator, without its extension unless keepExtension is set.
QString GetFileNameOfPath(const QString& path, bool keepExtension);

// The text before the last separator; "" for a bare file name.
QString GetFolderOfPath(const QString& path);

// The full path of what a possibly relative path (wildcards "*" and "?" allowed in its last
// part) names when taken from the base folder: the first match, absolute and cleaned. When
// nothing matches, the path without its trailing separators.
QString GetFullPathFrom(const QString& path, const QString& baseFolder);

// An absolute path expressed from the base folder ("./", "../x/f.txt", ...). Relative paths
// come back unchanged, and so does a path whose only common folder with the base is the root.
QString MakeRelativePath(const QString& path, const QString& baseFolder);
