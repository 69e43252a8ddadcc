#pragma once

#include <QString>

class CQodbs;
class CQords;
class CQosetClass;

// What the coded tables ask of the subsystems above them: the modules' consent to a change,
// the organisation units and their grants. The application installs its own; until then every
// module consents, no unit table is known and no unit is granted.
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
};

// The installed services (a default one when none is installed); not owned.
CQosetServices& GetQosetServices();
void SetQosetServices(CQosetServices* services);
