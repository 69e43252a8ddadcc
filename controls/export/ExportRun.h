#pragma once

// The database writer of a Save As opens its file with OpenExportDatabase, declared there.
#include "controls/export/DataFileExport.h"

#include <QString>

#include <functional>

class CQodbs;

// The writers of one Save As, one per file type. Each writes the whole file at the path it is
// given (a file beside the one the user chose) and reports its own failure.
struct QoExportWriters {
    using Writer = std::function<bool(const QString& writePath)>;
    Writer text;
    Writer excel; // both workbook types: an .xls request writes today's form
    Writer database;
    Writer pdf;
};

// The step every Save As shares once the file and its type are chosen: runs the type's writer
// under the busy indicator into a file beside path, puts that file in place of path only when
// the writer succeeded, and then logs "“logTitle”导出：“path”". A file that cannot be made
// beside path is reported and nothing is written; an unknown type writes text. True when the
// file is in place.
bool RunExportWriter(const QString& path, int type, const QString& logTitle, const QoExportWriters& writers);
