#pragma once

// The account tables of the books as templates of the accounting modules: the book code check
// (508, both modules), the budget/financial pairing table (114) and the combination rules
// (509) of the accounting books, and the cashier–accounting correspondence (510) of the
// cashier.
void InstallAccountTables();
