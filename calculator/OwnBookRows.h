#pragma once

#include <QString>

// The cashier book keeps the bank's statement lines (reconciliation mark "2", entered against
// the bank statement) beside the unit's own entries; its balances and turnovers count the own
// rows alone ("(DZ='1' Or DZ='3')"). The condition for a ledger table by name: the cashier
// book's, empty for every other table.
QString BuildOwnBookRowsSql(const QString& table);
