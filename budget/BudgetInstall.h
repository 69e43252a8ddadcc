#pragma once

// The indicator subsystem at start-up: the voucher save's indicator check and the accounting
// views' indicator balance dialog, both inert until a module of type number 5 is registered;
// and the indicator book CWBOOK4 with its own columns among the accounting books' tables.
void InstallBudget();
