#pragma once

#include "shell/ModuleIds.h"

#include <QList>
#include <QString>

#include <functional>

class CQodbs;
struct CQoTable;

// The tables of the two book-keeping modules (QoModuleAccounting the accounting books,
// QoModuleCashier the cashier's), which their module objects list.

// Tables of an accounting module (the accounting books, module 1, unless another is named) that
// subsystems above it keep, such as the entry templates of the vouchers or the cashier's bill
// book; each source appends its tables when its module lists its own.
using QoAccountingTableSource = std::function<void(QList<CQoTable>& out)>;
void AddAccountingTableSource(QoAccountingTableSource source, int moduleId = QoModuleAccounting);

// The module's tables: its accounts, its book and the ledger's other tables, the voucher
// classes, carry-forward flags and summary phrases of the accounting books, then what the
// sources above add.
void GetAccountingModuleTables(int moduleId, QList<CQoTable>& out);
// The module's first rows of a new data file: the carry-forward flags of the accounting books,
// the default banks of the cashier's; 0 when they could not be written.
int InitAccountingModuleDataFile(int moduleId, CQodbs* db);
// The unit data import of the module: the rows of the source unit in the module's tables of the
// source data file carried into the target unit of the target data file, table by table, inside
// the caller's transaction; 0 at the first table that fails, the reason in the target.
int CarryAccountingUnitCode(int moduleId, const QString& targetUnit, CQodbs* target, const QString& sourceUnit,
                            CQodbs* source);
