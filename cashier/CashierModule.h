#pragma once

// Installs the cashier: its services (InstallCashierServices), the bill windows and the tree
// commands 资金账户 and 银行 with the cashier's books and tables.
void InstallCashier();
// Takes back what InstallCashier installed (the tables stay registered).
void UninstallCashier();
