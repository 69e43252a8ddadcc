#pragma once

class CQodbs;

// The system parameter row (its CS) that records that a data file's old indicator tables were
// converted, so that a second upgrade leaves them alone.
inline constexpr int kQoOldIndicatorsConvertedCs = 9157;

// Converts the indicator tables of the earlier data-file structure (YsZb, YsZbDir and the text
// tables YsZbFile0 to YsZbFile3), which it only reads: the auxiliary groups get their kinds,
// the six first-level budget items are created, the old rows become rows of the indicator book
// CWBOOK4 and the old texts notice texts, group 11 takes the code 00 and six template numbers
// of the module move to their new ones. All of it runs in one transaction (a level inside the
// caller's) together with the row that marks the conversion as done. 1 on success, when the
// data file has no YsZb or when it was converted before; 0 when a step fails, with nothing
// changed and the reason in the connection's last error.
int ConvertOldIndicatorTables(CQodbs* db);
