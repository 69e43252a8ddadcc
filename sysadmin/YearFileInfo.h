#pragma once

#include "shell/SysTab.h"

class CQodbs;

// What the data-file information writes into the data file.
struct CYearFileInfoChange {
    int logSwitch = 1;
    int mode = 0;          // year-end carry-over: 0 simple, 1 advanced
    int newStartYear = 0;  // the start year to save
    bool carryOver = false; // move the start year there with the in-file balance carry-over
};

// Writes the record's identity row, the parameter row of the log switch and carry-over mode,
// and the log line "修改了数据文件信息", after the carry-over when one is due: all in one
// transaction that holds the data file alone during a carry-over. 1 saved; 0 a step failed and
// everything was rolled back; -1 the transaction could not begin. Nothing is changed unless 1;
// the reason is the connection's last error.
int SaveYearFileInfo(CQodbs* db, CSysTab& record, const CYearFileInfoChange& change);
