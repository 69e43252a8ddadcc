#pragma once

// The indicator subsystem at start-up: the voucher save's indicator check and the accounting
// views' indicator balance dialog, both inert until a module of type number 5 is registered;
// and the table classes of the indicator book CWBOOK4 and the notice texts. The budget module
// itself (which lists those tables) comes with InstallBudgetModule (budget/ZbDataType.h).
void InstallBudget();
