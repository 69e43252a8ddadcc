#include "accounts/AccountingTables.h"

#include "accounts/AccountingHooks.h"
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CMryLib.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "foundation/database/RecordTransfer.h"
#include "shell/QoDataType.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, QoAccountingTableSource>>& tableSources()
{
    static std::vector<std::pair<int, QoAccountingTableSource>> sources;
    return sources;
}

} // namespace

void AddAccountingTableSource(QoAccountingTableSource source, int moduleId)
{
    if (source)
        tableSources().emplace_back(moduleId, std::move(source));
}

void GetAccountingModuleTables(int moduleId, QList<CQoTable>& out)
{
    QList<CQoTable> ledger;
    GetLedgerServices().GetLedgerTables(moduleId, ledger);
    out << CQoTable{moduleId, CQoPrj()};
    // The module's own book first, as the account table.
    if (!ledger.isEmpty())
        out << ledger.takeFirst();
    if (moduleId == QoModuleAccounting) {
        out += ledger;
        out << CQoTable{0, CCerCls()} << CQoTable{0, CCwBz()} << CQoTable{0, CMryLib()};
    } else {
        out += ledger;
        // The summary phrases are the accounting books' table; the cashier keeps them only
        // when it stands alone.
        if (!FindDataType(1))
            out << CQoTable{0, CMryLib()};
    }
    for (const auto& [module, source] : tableSources()) {
        if (module == moduleId)
            source(out);
    }
}

int InitAccountingModuleDataFile(int moduleId, CQodbs* db)
{
    if (moduleId == QoModuleAccounting)
        return CCwBz().InsertDefaultFlags(db);
    return GetCashierHooks().CreateDefaultBanks(db) ? 1 : 0;
}

int CarryAccountingUnitCode(int moduleId, const QString& targetUnit, CQodbs* target, const QString& sourceUnit,
                            CQodbs* source)
{
    if (!target || !source)
        return 0;
    // The module's tables in the order they are carried; the voucher classes are shared by the
    // data file and are merged rather than carried per unit. The ledger tables are the
    // ledger's, which sits above this module and lists them itself.
    QList<CQoTable> tables;
    if (moduleId == QoModuleAccounting)
        tables << CQoTable{0, CCwBz()} << CQoTable{1, CQodw()} << CQoTable{0, CCerCls()};
    tables << CQoTable{moduleId, CQoPrj()};
    QList<CQoTable> ledger;
    GetLedgerServices().GetLedgerTables(moduleId, ledger);
    for (const int book : {moduleId, moduleId == QoModuleAccounting ? 11 : -1}) {
        for (const CQoTable& table : std::as_const(ledger)) {
            if (table.nTab == book)
                tables << table;
        }
    }
    for (const CQoTable& table : std::as_const(tables)) {
        const bool carried = dynamic_cast<const CCerClsTable*>(&table.record.TableClass())
            ? CCerCls().UpdateReferences(target, source)
            : UpdateReferences(table.record, table.nTab, targetUnit, target, sourceUnit, source);
        if (!carried)
            return 0;
    }
    return 1;
}
