#pragma once

class CQodbs;

// The line number (RN) that follows every row of the cashier book: rows of one day show in the
// order they were entered, from the register, the multi-column book or a bill. 1, or 0 when
// the book cannot be read (the reason in the connection).
int NextRegisterLine(CQodbs* db, int& line);
