/*
 * Stands in the chain of voucher services: it builds cash-flow and difference records and checks
 * account rules itself, and hands the other requests to the services installed before it. Those
 * are held by reference and must outlive this object. The file also registers the subsystem's
 * tables, once per run of the program.
 */
#include "cashflow/CashFlowServices.h"

#include "accounts/AccountingTables.h"
#include "cashflow/CZwPrjRuler.h"
#include "cashflow/CZwpp.h"
#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "cashflow/GovDifferPrg.h"
#include "cashflow/VoucherDifferences.h"
#include "codetables/CodeProposals.h"
#include "foundation/database/Qodbs.h"

// Only a result of exactly 1 counts as built; 0 and negative results both become false.
bool CCashFlowVoucherServices::BuildCashFlowRecords(CQodbs* db, bool acceptNoCash, bool carryForward,
                                                    QList<CQords>& records)
{
    return BuildVoucherCashFlow(db, acceptNoCash, carryForward, records) == 1;
}

int CCashFlowVoucherServices::BuildDifferenceRecords(CQodbs* db, const QList<CQords>& lines, QList<CQords>& records)
{
    // A difference setup not made yet keeps no voucher from being saved: it gets no records,
    // and the save's error text stays as it was.
    const QString kept = db->GetLastError();
    // A result of 0 means no records and no error, so the text saved above is put back. A negative
    // result passes through with its own error text, which the caller needs.
    const int n = BuildVoucherDifferences(db, true, lines, records);
    if (n == 0)
        db->SetErrorText(kept);
    return n;
}

bool CCashFlowVoucherServices::CheckEntryRules(CQodbs* db, const QList<CQords>& lines)
{
    return CheckVoucherAccountRules(db, lines);
}

// Passed on unchanged, as are the unit check and the picture calls below; a rule added here would
// run ahead of the earlier services.
int CCashFlowVoucherServices::CheckIndicatorControl(CQodbs* db, const CCwBill& header, const QList<CQords>& lines,
                                                    bool isNew, const QString& oldMonth, const QString& oldNumber)
{
    return m_next.CheckIndicatorControl(db, header, lines, isNew, oldMonth, oldNumber);
}

bool CCashFlowVoucherServices::RequireAdminUnitBooks(CQodbs* db)
{
    return m_next.RequireAdminUnitBooks(db);
}

int CCashFlowVoucherServices::DeletePictures(CQodbs* db, const QString& unit, const QString& month,
                                             const QString& number)
{
    return m_next.DeletePictures(db, unit, month, number);
}

bool CCashFlowVoucherServices::InsertPictures(CQodbs* db, const QString& unit, const QString& month,
                                              const QString& number, const QList<CQords>& pictures)
{
    return m_next.InsertPictures(db, unit, month, number, pictures);
}

void InstallCashFlowTables()
{
    // A second call must do nothing, or the table sources below would be added twice and list
    // their tables twice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QoRegisterTableClasses<CCashFlowTable, CCashFlowPrgTable, CGovDifferPrgTable, CZwPrjRulerTable>();
    // The items are proposed codes only below their first level.
    for (const int tableType : {int(QoCashFlowItems), int(QoDifferenceItems)})
        SetFirstLevelNumberedByHand(CCashFlow::GetTableName(tableType));
    QoRegisterTableClasses<CZwppTable>();
    // The records are made inside the callback each time it runs. CCashFlow is listed twice
    // because one class serves two table types, the cash-flow items and the difference items.
    AddAccountingTableSource([](QList<CQoTable>& out) {
        out << CQoTable{QoCashFlowItems, CCashFlow()} << CQoTable{QoDifferenceItems, CCashFlow()}
            << CQoTable{0, CCashFlowPrg()} << CQoTable{0, CGovDifferPrg()} << CQoTable{0, CZwPrjRuler()};
    });
    AddAccountingTableSource([](QList<CQoTable>& out) { out << CQoTable{0, CZwpp()}; });
}

// The first call fixes which services stand behind this object; later calls return the same object
// whatever has been installed since. Services that should be reached through it must therefore be
// installed before that call. Being static, it stays valid for those who keep its address.
CQoVoucherServices& CashFlowVoucherServices()
{
    // Made once, in front of the services installed before it.
    static CCashFlowVoucherServices services(GetVoucherServices());
    return services;
}
