/*
 * Lists the report record types as tables and registers their classes, with a small data type
 * class that hands the same list to the report module.
 */
#include "reports/storage/ReportTables.h"

#include "reports/storage/BbTables.h"
#include "shell/ModuleDataTypes.h"

namespace {

// 报表 with its tables, until the module's own data type takes its place.
class CBbTablesDataType : public CBbStandInDataType {
public:
    void GetTables(QList<CQoTable>& out) override { GetReportTables(out); }
};

} // namespace

void GetReportTables(QList<CQoTable>& out)
{
    out << CQoTable{0, CBbInfo()} << CQoTable{0, CBbInfo1()} << CQoTable{0, CBbInfo2()} << CQoTable{0, CBbInfo3()}
        << CQoTable{0, CBbInfo4()} << CQoTable{0, CBbInfo5()} << CQoTable{0, CBbInfo6()} << CQoTable{0, CBbInfo7()};
}

void InstallReportTables()
{
    // Guards only the registration of the classes against a second call; the maker is set at every
    // call.
    static bool registered = false;
    if (!registered) {
        registered = true;
        QoRegisterTableClasses<CBbInfoTable, CBbInfo1Table, CBbInfo2Table, CBbInfo3Table, CBbInfo4Table,
                               CBbInfo5Table, CBbInfo6Table, CBbInfo7Table>();
    }
    SetDataTypeMaker(QoModuleReports, []() -> CQoDataType* { return new CBbTablesDataType; });
}
