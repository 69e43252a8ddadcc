/*
 * Binds the system's table classes to the registry in one call, then ties the operator and unit
 * column kinds to their table names.
 */
#include "shell/SystemTables.h"

#include "codetables/CQodw.h"
#include "codetables/CQoset.h"
#include "codetables/CTabOpr.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/database/SysPrtCs.h"
#include "shell/NoMenu.h"
#include "shell/Opr.h"
#include "shell/Pwr.h"
#include "shell/QoLog.h"
#include "shell/SysTab.h"

void RegisterSystemTables()
{
    QoRegisterTableClasses<CSysTabTable, CSysCsTabTable, CSysPrtCsTable, COprTable, CPwrTable, CNoMenuTable, CQoLogTable, CQosetClass,
                           CTabOprTable>();
    // Each name is asked from its table class, so it is written nowhere here.
    QoSetKindTable(QoKindOperator, QoTableClassOf<COprTable>().GetTableName(0));
    QoSetKindTable(QoKindUnit, QoTableClassOf<CQodwTable>().GetTableName(0));
}
