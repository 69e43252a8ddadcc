#pragma once

// The members of a zip file written by a test (a workbook's sheets and styles), read whole.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unzip.h>

namespace zipinspect {

// The member's bytes; empty when the file or the member cannot be read.
inline QByteArray Member(const QString& path, const char* name)
{
    QByteArray out;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return out;
    if (unzLocateFile(zip, name, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return out;
}

inline bool HasMember(const QString& path, const char* name)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    const bool found = zip && unzLocateFile(zip, name, 0) == UNZ_OK;
    if (zip)
        unzClose(zip);
    return found;
}

} // namespace zipinspect
