/*
 * Supplies the data type object of each module, either from a maker installed at run time or from
 * a built-in class that does little more than name itself. Makers have to be installed before
 * MakeDataType is called for their module, as objects already made are not replaced.
 */
#include "shell/ModuleDataTypes.h"

#include "foundation/database/SysCsTab.h"
#include "shell/NoMenu.h"
#include "shell/Opr.h"
#include "shell/Pwr.h"
#include "shell/QoLog.h"
#include "shell/SysTab.h"

#include <QHash>

namespace {

QHash<int, QoDataTypeMaker>& makers()
{
    // Created at the first call, so a maker may be installed even during static initialisation,
    // whatever its order.
    static QHash<int, QoDataTypeMaker> installed;
    return installed;
}

} // namespace

void SetDataTypeMaker(int moduleId, QoDataTypeMaker maker)
{
    if (maker)
        makers().insert(moduleId, maker);
    else
        makers().remove(moduleId);
}

CQoDataType* MakeDataType(int moduleId)
{
    // An id without a maker yields a null pointer here and goes on to the switch. Each call makes
    // a new object, and an unknown id gives null.
    if (const QoDataTypeMaker maker = makers().value(moduleId))
        return maker();
    switch (moduleId) {
    case QoModuleManagement: return new CQoSysDataType;
    case QoModuleAccounting: return new CZwStandInDataType;
    case QoModuleCashier: return new CXmStandInDataType;
    case QoModuleReports: return new CBbStandInDataType;
    case QoModuleBudget: return new CZbStandInDataType;
    default: return nullptr;
    }
}

void CQoSysDataType::RegisterTemplates()
{
    SetIdentity(QoModuleManagement, QStringLiteral("管理"), 308);
}

void CQoSysDataType::GetTables(QList<CQoTable>& out)
{
    // Appends to the list, so tables already in it stay.
    out << CQoTable{0, CSysTab()} << CQoTable{0, CSysCsTab()} << CQoTable{0, COpr()} << CQoTable{0, CPwr()}
        << CQoTable{0, CNoMenu()} << CQoTable{0, CQoLog()};
}

void CZwStandInDataType::RegisterTemplates()
{
    SetIdentity(QoModuleAccounting, QStringLiteral("会计账务"), 309);
}

void CXmStandInDataType::RegisterTemplates()
{
    SetIdentity(QoModuleCashier, QStringLiteral("出纳账务"), 310);
}

void CBbStandInDataType::RegisterTemplates()
{
    SetIdentity(QoModuleReports, QStringLiteral("报表"), 304);
}

void CZbStandInDataType::RegisterTemplates()
{
    SetIdentity(QoModuleBudget, QStringLiteral("预算"), 309);
}
