#pragma once

#include <QString>

class CQodbs;
class CYsZb;

// The checks of an indicator document's header that its save runs before anything is written.

// The document number as it is stored: five digits, or a capital letter and four digits ("12"
// gives "00012", "A12" gives "A0012"). False with the message for the operator when the
// number cannot be one; the number is then unchanged.
bool NormalizeIndicatorNumber(QString& number, QString& message);

// The formal number (word and number) of the header: none for budget revenue (kind 11, whose
// word and number are cleared); otherwise a positive number of a registered word that no
// other document of the unit and year carries. The duplicate count is skipped when a stored
// document (saved, else null) keeps its word and number. 1 when it passes; 0 refused with the
// message as the connection's last error and field the header column to correct (WNZ or
// WNO); -1 when the data file cannot be read (the error is the connection's).
int CheckIndicatorFormalNumber(CQodbs* db, CYsZb& header, const CYsZb* saved, int& field);
