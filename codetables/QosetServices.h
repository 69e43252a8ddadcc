#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;
class CQords;
class CQosetClass;
struct CQoTable;

// What the coded tables ask of the subsystems above them: the modules' consent to a change,
// the organisation units and their grants, and what the period checks need to know of the open
// data file and its modules. The application installs its own; until then every module
// consents, no unit table is known, no unit is granted, no module is registered and there is
// no month-end closing (so every period is open).
class CQosetServices {
public:
    virtual ~CQosetServices() = default;
    // Every registered module's consent (operation 0 add, 1 change, 2 delete); 0 at the first
    // refusal, whose module leaves its own message in the connection.
    virtual int CheckAllModules(CQodbs* db, int nTab, int operation, const CQords& record, const CQords* other);
    // The class of the internal-unit table (its table type 0), or null when none is known.
    virtual const CQosetClass* GetUnitTableClass();
    // Nonzero when the operator (empty: the current one) is granted the unit (empty: the
    // whole unit tree).
    virtual int CheckUnitGrant(CQodbs* db, const QString& oprCode, const QString& unit);
    // The codes of the data file's operators in code order; false when they cannot be read
    // (no operator table is known until the application installs one).
    virtual bool LoadOperatorCodes(CQodbs* db, QStringList& out);

    // ---- The open data file's periods ----
    // Nonzero when the product closes months (and with them years).
    virtual int HasMonthEndClosing();
    // The closed period "yyyymm" of the open data file; reload reads the data file's identity
    // row again first.
    virtual QString GetClosedPeriodText(bool reload);
    // The data file of the year after the open one when it exists, else "".
    virtual QString GetNextYearFileName();

    // ---- Modules ----
    // The tables of the registered module with that number; false when there is none.
    virtual bool GetModuleTables(int module, QList<CQoTable>& out);
    // The name of the module's accounting period ("会计月") and its number (204 for the
    // accounting modules); -1 and no name without one.
    virtual int GetPeriodName(int module, QString* name);

    // ---- Units ----
    // The unit caches are stale (0 all units, 1 the units granted to the current operator)
    // until marked loaded; the application marks them stale again when units or grants change.
    virtual bool IsUnitCacheStale(int which);
    virtual void SetUnitCacheLoaded(int which);
    // Marks both unit caches stale, so that the next unit selector reads the units again.
    virtual void MarkUnitCachesStale();
    // Whether the operator may choose a unit in the unit selectors.
    virtual bool AllowsUnitChoice();
    // The application's word for an internal unit.
    virtual QString GetUnitTerm();

    // ---- The template data file ----
    // The data file of the open year of the account set that controls the connection's data
    // file (its code tables keep to that template); "" when none is set.
    virtual QString GetMasterDataFileName(CQodbs* db);
    // Offers a backup of the open data file before the named operation changes it beyond
    // undoing: 1 the caller may go on, 0 it stops (without an application: 1).
    virtual int OfferBackupBeforeChange(const QString& operation);
};

// The installed services (a default one when none is installed); not owned.
CQosetServices& GetQosetServices();
void SetQosetServices(CQosetServices* services);
