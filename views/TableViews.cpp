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
    // Besides the editing buttons the frame carries every shared document command; the document
    // hides those it does not offer (CVrlDoc::GetCommandTip), so a document that offers, say,
    // 43029 gets its button without a frame of its own.
    QList<int> buttons{QoCmd::FileSave, 0, QoCmd::Copy, QoCmd::Cut, QoCmd::Paste, 0, QoCmd::Refresh, 0};
    for (int command : {43007, 43012, 43013, 43026, 43027, 43029})
        buttons << command;
    for (int command = 43034; command <= 43038; ++command)
        buttons << command;
    for (int command = 43040; command <= 43047; ++command)
        buttons << command;
    buttons << 43050 << 43063 << 43067 << QoCmd::Help;
    RegisterFrameToolBar(CQoDocTemplate::kResourceId, buttons);
    SetDefaultViewMaker([](CVrlDoc* doc) -> QWidget* {
        if (auto* table = qobject_cast<CQoDoc*>(doc))
            return new CForthView(table);
        return MakeStandInView(doc);
    });
    SetDefaultFrameMaker([]() -> CQoChildFrm* { return new CFormChildFrm(CQoDocTemplate::kResourceId); });
}
