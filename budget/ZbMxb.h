#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;
class CQoPrj;
class CQords;
class CYsZb;

// Column identifiers of the indicator detail table (the template column's type modulo 100).
enum {
    ZbMxbDate = 1,       // 月日
    ZbMxbNumber = 2,     // 单号
    ZbMxbWord = 3,       // 文号
    ZbMxbSummary = 4,    // 摘要
    ZbMxbAmount = 5,     // 金额
    ZbMxbMaker = 6,      // 操作
    ZbMxbAuditor = 7,    // 审核
    ZbMxbCode = 10,      // + group: the code; + 15 the budget item
    ZbMxbLeafName = 30,  // + group: the item's own name
    ZbMxbFullName = 50,  // + group: the names from the top level down, joined by "/"
    ZbMxbLevelName = 70, // + group: the name at the level its column gives
};
inline constexpr int kZbMxbItemGroup = 15; // the budget item's place among the groups

// The report groups: the groups the budget items of the business kinds (";"-separated,
// empty for all) use, those of group kinds 2, 4 and 5 added, or only the selected group
// among those. Without kinds and selected group, the available groups. false when the
// budget items cannot be read.
bool CollectDetailGroups(CQodbs* db, int selectedGroup, const QString& kinds, const QList<CQords>& groupList,
                         const CQoPrj& available, CQoPrj& report);

// The indicator rows of the unit (and the units under it) that the conditions select: T the
// period (a year, a month or a day), KNO the business kinds (";"-separated), the selected
// group's code, K0 and K2 (when the report groups hold those groups), MRY a text contained in
// the summary or title, WNZ and WNO (-1: any number) the formal document number. One row per
// indicator row with a value per shown column (columns and levels: the identifier and the
// last field of the column's specification of each shown column), then KNO, K0 to K14, the
// year, DH and RN. Every text reaches the SQL escaped. The number of rows, -1 on failure.
int QueryIndicatorDetailRows(CQodbs* db, const CYsZb& conditions, const QString& unit, const CQoPrj& report,
                             int selectedGroup, const QList<int>& columns, const QStringList& levels,
                             QList<CQords>& rows);
