/*
 * Pastes a copied catalogue record, either as a whole new report or as sub-table structure below
 * the selected item. Both ways use the first clipboard line only, read from the data file it was
 * copied in, write to the current one, then rebuild the tree and select the result.
 */
#include "reports/module/BbDataType.h"

#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/ClipboardRecord.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "reports/storage/BbTables.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"

int CBbDataType::PasteReport(int structureOnly, QTreeWidgetItem* item)
{
    CQoApp* app = GetQoApp();
    if (!app || !app->CheckModuleRight(QoModuleReports, 1, 0)) {
        QoShowMessage(QStringLiteral("你没有报表目录操作权！"), QoMsgKind::Error);
        return 0;
    }
    CQodbs* db = app->GetDb();
    if (!db)
        return 0;
    CQoWaitWnd wait;
    // A record of another data file comes with that file opened through its ordinary login.
    QStringList lines;
    QoClipboardSource clip;
    if (ReadClipboardLines(GetFunctionTree(), kBbClipboardFormat, db, lines, clip) <= 0 || lines.isEmpty())
        return 0;
    // For a record of another file the connection is held by clip, so clip must live until the
    // copying below is done.
    CQodbs* source = clip.sameDb ? db : clip.other.get();
    if (!source || !source->IsOpen())
        return 0;
    const QString line = lines.first();
    // "4\t01" gives report 4 and sub-table "01"; "4\t" gives report 4 and an empty sub-table
    // number, which means the whole report.
    const int srcNo = StrToInt(line.section(u'\t', 0, 0));
    const QString srcSub = line.section(u'\t', 1);

    QStringList key;
    if (structureOnly == 0) {
        // Only a whole report becomes a new report.
        if (!srcSub.isEmpty())
            return 0;
        int newNo = 0;
        CQoTransaction trans(db, CQoTransaction::ShowErrors);
        if (!trans || !CQobbDir::CopyReport(srcNo, &newNo, source, db) || !trans.Commit())
            return 0;
        key << QString::number(newNo);
    } else {
        // The module item and the root give less than 1: they name no report to paste under.
        if (ParseReportTreePath(key, item) < 1)
            return 0;
        int dstNo = -1;
        QString dstSub;
        BuildReportKey(key, dstNo, dstSub);
        if (!CQobbDir::CopySubTablesInTrans(srcNo, srcSub, dstNo, dstSub, db, source))
            return 0;
    }
    wait.Hide();
    RefreshTree();
    SelectReportItem(key);
    return 1;
}
