#pragma once

// The indicator subsystem's services at start-up: the voucher save's indicator check, inert
// until a module of type number 5 is registered, and the table classes of the indicator book
// CWBOOK4 and the notice texts. The budget module itself (which lists those tables) comes with
// InstallBudgetModule (budget/ZbDataType.h).
void InstallBudgetServices();
// The services, then the accounting views' indicator balance dialog (inert as the check) and
// the indicator ledgers' windows; defined with the windows (qolt_budget_ui).
void InstallBudget();
