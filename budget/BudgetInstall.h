#pragma once

// The indicator subsystem at start-up: the voucher save's indicator check and the accounting
// views' indicator balance dialog. Both stay inert until a module of type number 5 is
// registered.
void InstallBudget();
