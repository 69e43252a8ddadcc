#pragma once

#include "codetables/CQoset.h"

#include <QString>

class CQodbs;

// Imports the sheet under the record's parent (the record prepared as for adding there) in a
// transaction of its own that is kept only when every row went in, with its log line. Nothing
// is shown: report receives what the operator is to be told, the import's summary or the
// refusal. The caller's record is not changed. true when the rows were imported.
bool ImportCodeTableSheet(CQodbs* db, const CQoset& record, int nTab, const QString& unit, int listOption,
                          CQoImportSheet& sheet, const CQoset::ImportProgress& progress, QString* report);
