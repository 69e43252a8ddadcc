#pragma once

#include <QString>

class CCwBill;
class CQodbs;

// The save reads the voucher class's row once: the letters it numbers in come with whether
// that row was found, and a found class leaves only the flag to check.

// NumberingLetters, with *found the result of reading the class of the letters (> 0 found).
QString NumberingLettersOfClass(CQodbs* db, int book, const QString& letters, int* found);
// The voucher's flag is defined (the accounting book); 1, or 0 with the reason.
int CheckVoucherFlag(CQodbs* db, const CCwBill& header, int book);
