#pragma once

#include <QString>
#include <QVariantList>

class CCwBill;
class CQodbs;

// The save reads the voucher class's row once: the letters it numbers in come with whether
// that row was found, and a found class leaves only the flag to check.

// NumberingLetters, with *found the result of reading the class of the letters (> 0 found).
// With flagOf the class is read together with the check of that voucher's flag, one
// statement: *found is 2 where the class is found and the flag defined; where either is not,
// the class is read alone as without flagOf and the flag is left to CheckVoucherFlag.
QString NumberingLettersOfClass(CQodbs* db, int book, const QString& letters, int* found,
                                const CCwBill* flagOf = nullptr);
// The voucher's flag is defined (the accounting book); 1, or 0 with the reason.
int CheckVoucherFlag(CQodbs* db, const CCwBill& header, int book);
// The condition that the voucher's flag is defined, as CheckVoucherFlag looks it up, the
// flag's code a "?" whose value is appended to values.
QString VoucherFlagDefinedCondition(const CCwBill& header, QVariantList& values);
