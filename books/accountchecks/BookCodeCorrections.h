#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// The rows of the book code check (unit, faulty code with its group letter, "", the code
// found, the number of codes beginning with it), read for their corrections.

// The faulty code without its group letter.
QString BookCheckBadCode(const CQords& row);
// The code table the faulty code belongs to: the module's chart for an account, 1000 + group
// for an auxiliary code.
int BookCheckTableType(const CQords& row, int module);
QString BookCheckUnit(const CQords& row);
// Whether the book holds the code although the chart lacks it (else it is no leaf).
bool BookCheckCodeMissing(const CQords& row);

// One faulty code of the book and the code the operator typed for it.
struct CwBookCodeCorrection {
    QString unit;
    QString badCode;
    int tableType = 0;
    QString correction;
};

CwBookCodeCorrection MakeBookCodeCorrection(const CQords& row, int module, const QString& correction);

// The correction's check in the row's code table and unit: 1 a code it may take; 0 (missing)
// or above 1 (a code with codes under it) not, the reason in the connection; below 0 when the
// chart cannot be read.
int CheckBookCodeCorrection(CQodbs* db, const CwBookCodeCorrection& c);

// Rewrites the module's book from each faulty code to its correction, in the row's own unit
// only (a sub-unit with the same code has a check row of its own), in one transaction: a
// statement that fails undoes the ones before it. A correction whose check is not 1 is left
// out. The indexes of the corrections written in *corrected; false with the reason in the
// connection, nothing written.
bool ApplyBookCodeCorrections(CQodbs* db, int module, const QList<CwBookCodeCorrection>& corrections,
                              QList<int>* corrected);
