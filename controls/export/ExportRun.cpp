/*
 * Picks the writer for a file type, runs it on the export file's write path, and commits only when
 * it returns true.
 */
#include "controls/export/ExportRun.h"

#include "controls/app/SaveAs.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/util/MessageSink.h"

bool RunExportWriter(const QString& path, int type, const QString& logTitle, const QoExportWriters& writers)
{
    const QoExportWriters::Writer* writer = &writers.text;
    switch (type) {
    case QoSaveAsXls:
    case QoSaveAsXlsx: writer = &writers.excel; break;
    case QoSaveAsDatabase: writer = &writers.database; break;
    case QoSaveAsPdf: writer = &writers.pdf; break;
    default: break;
    }
    CQoExportFile file(path);
    if (!file.IsOpen()) {
        QoShowMessage(QStringLiteral("创建“%1”失败！").arg(path), QoMsgKind::Error);
        return false;
    }
    bool written = false;
    {
        CQoWaitWnd wait;
        // An empty std::function tests false, so a type without a writer fails here instead of
        // throwing.
        written = *writer && (*writer)(file.WritePath());
    }
    return written && file.CommitAndLog(logTitle);
}
