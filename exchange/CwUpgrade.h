#pragma once

class CQodbs;

// The accounting tables of a data file made by an earlier version brought to the current
// structure for one of the accounting modules (1 the accounting books, 2 the cashier books).
// Every step asks first which tables and columns the file has and changes only what is
// missing, so a finished step does nothing when it runs again; the whole upgrade is one
// transaction (a nested level inside the application's repair). 1, or 0 with the reason in
// the connection and nothing changed.
int UpgradeAccountingStructure(CQodbs* db, int moduleId);

// The cashier books of the source data file copied into a target that has none yet: the
// auxiliary groups and items the source's cashier book uses, the cashier accounts that have
// entries, the entries, and their operators matched by name. 1 copied; 0 when the source has
// no cashier entries or a group is used by both books; below 0 on any other failure. Whatever
// the answer, the target's last error says why, and a failure leaves the target unchanged.
int CopyCashierBooks(CQodbs* target, CQodbs* source);

// Lets the accounting modules answer the repair of an older data file and the copy of books
// with the two operations above.
void InstallAccountingUpgrade();
