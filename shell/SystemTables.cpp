#include "shell/SystemTables.h"

#include "codetables/CQoset.h"
#include "codetables/CTabOpr.h"
#include "foundation/database/SysCsTab.h"
#include "shell/NoMenu.h"
#include "shell/Opr.h"
#include "shell/Pwr.h"
#include "shell/QoLog.h"
#include "shell/SysTab.h"

void RegisterSystemTables()
{
    QoRegisterTableClasses<CSysTabTable, CSysCsTabTable, COprTable, CPwrTable, CNoMenuTable, CQoLogTable, CQosetClass,
                           CTabOprTable>();
}
