#include "views/TableViews.h"

#include "views/CodeCardDlg.h"
#include "views/ListCtrlPrint.h"

#include "controls/app/CommandIds.h"
#include "documents/DocStandInView.h"
#include "documents/DocTemplate.h"
#include "documents/QoDoc.h"
#include "views/FormChildFrm.h"
#include "views/ForthView.h"
#include "views/PaperSizes.h"

void InstallTableViews()
{
    InstallPaperChecks();
    InstallListPrinting();
    InstallCodeCards();
    RegisterFrameToolBar(CQoDocTemplate::kResourceId,
                         {QoCmd::FileSave, 0, QoCmd::Copy, QoCmd::Cut, QoCmd::Paste, 0, QoCmd::Refresh, 0, QoCmd::Help});
    SetDefaultViewMaker([](CVrlDoc* doc) -> QWidget* {
        if (auto* table = qobject_cast<CQoDoc*>(doc))
            return new CForthView(table);
        return MakeStandInView(doc);
    });
    SetDefaultFrameMaker([]() -> CQoChildFrm* { return new CFormChildFrm(CQoDocTemplate::kResourceId); });
}
