/*
 * Appends a fixed sequence of table descriptors to the caller's list, each pairing a table number
 * with its record class. The entries already in the list stay, and the order of the statements is
 * the order callers receive.
 */
#include "accounts/ManagementTables.h"

#include "accounts/CGzImage.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "calculator/QoVar.h"
#include "codetables/CQodw.h"
#include "codetables/CTabOpr.h"
#include "codetables/CVrlMonth.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "documents/FormList.h"
#include "documents/FormTopWord.h"
#include "documents/PageSet.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/records/CQords.h"
#include "shell/NoMenu.h"
#include "shell/Opr.h"
#include "shell/Pwr.h"
#include "shell/QoLog.h"
#include "shell/SysTab.h"

void GetManagementTables(QList<CQoTable>& out, const QList<CQoTable>& administration)
{
    // CQodw stands here twice, with the numbers 0 and 1, because the number tells apart the tables
    // that share a record class.
    out << CQoTable{0, CSysTab()} << CQoTable{0, CSysCsTab()} << CQoTable{0, CSysPrtCs()} << CQoTable{0, COpr()}
        << CQoTable{0, CQodw()} << CQoTable{1, CQodw()} << CQoTable{0, CPwr()} << CQoTable{0, CTabOpr()}
        << CQoTable{0, CNoMenu()} << CQoTable{0, CQoVar()} << CQoTable{0, CQoLog()} << CQoTable{0, CVrlMonth()};
    out += administration;
    out << CQoTable{0, CQoFormList()} << CQoTable{0, CQoFormFormula()} << CQoTable{0, CQoFormTopWord()}
        << CQoTable{0, CQoFormHeadNote()} << CQoTable{0, CQoPageSet()} << CQoTable{0, CQoFont()}
        << CQoTable{0, CFieldWidth()};
    out << CQoTable{QoAccountGroups, CQoPrj()};
    // Each auxiliary group has its own subject table, numbered from QoAccountSubjects upwards, so
    // the number less that base gives the group.
    for (int g = 0; g < kQoAuxGroups; ++g)
        out << CQoTable{QoAccountSubjects + g, CQoPrj()};
    out << CQoTable{6, CGzImage()} << CQoTable{0, CWbt()};
}
