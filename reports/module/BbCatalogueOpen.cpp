/*
 * Handles creating, changing and opening from a catalogue item. Each handler turns the item into a
 * report number and sub-table number and lets a dialog supply what the key does not hold, such as
 * a new sub-table number or the unit. New and open end in OpenReportDocument, while modify ends in
 * a rebuilt tree with the changed entry selected. A cancelled dialog returns 0 before any of this
 * happens.
 */
#include "reports/module/BbDataType.h"

#include "controls/lists/SelectionDlgs.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "reports/dialogs/CQobbSaveDlg.h"
#include "reports/document/CQobbDoc.h"
#include "reports/document/ReportTemplate.h"
#include "reports/model/CQobb.h"
#include "reports/model/CQobbPsdCheck.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"
#include "shell/QoApp.h"

#include <QDialog>

// 新增, 修改 and 打开 of the catalogue: a new report, a new sub-table of a report, a change of a
// directory entry, and a report or sub-table opened in its window.

namespace {

// Shows the refusal itself, so callers just return. The text arrives as UTF-8 bytes and is decoded
// only when it is needed.
bool allowed(int right, const char* refusal)
{
    CQoApp* app = GetQoApp();
    if (app && app->CheckModuleRight(QoModuleReports, right, 0))
        return true;
    QoShowMessage(QString::fromUtf8(refusal), QoMsgKind::Error);
    return false;
}

} // namespace

int CBbDataType::OnTreeNew(QTreeWidgetItem* item)
{
    if (!allowed(1, "你没有报表目录操作权！"))
        return 0;
    QStringList key;
    const int depth = ParseReportTreePath(key, item);
    if (depth < 0)
        return 0;
    // On the module node a whole new report is made. It has no number yet, hence -1, and it needs
    // the format right 3 in addition to right 1.
    if (depth == 0) {
        if (!allowed(3, "你没有报表格式操作权！"))
            return 0;
        OpenReportDocument(-1, QString(), QString(), QString(), false);
        return 1;
    }
    if (!allowed(4, "你没有报表子表编辑、计算权！"))
        return 0;
    int nNo = -1;
    QString sSubNo;
    BuildReportKey(key, nNo, sSubNo);
    // The first argument is 1 for a new sub-table and 0 in OnTreeModify, where an existing entry
    // is changed.
    CQobbSaveDlg dlg(1, nNo, sSubNo);
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    if (CQobbDoc* doc = OpenReportDocument(nNo, dlg.SubNo(), dlg.UnitCode(), QString(), false)) {
        // OpenReportDocument takes no name or sub-report number, so both are set on the open
        // document. SetTitle comes last, after the fields have their values.
        doc->Table().sSubName = dlg.SubName();
        doc->Table().srptNo = dlg.SubReportNo();
        doc->SetTitle();
    }
    return 1;
}

int CBbDataType::OnTreeModify(QTreeWidgetItem* item)
{
    if (!allowed(1, "你没有报表目录操作权！"))
        return 0;
    QStringList key;
    if (ParseReportTreePath(key, item) < 1)
        return 0;
    int nNo = -1;
    QString sSubNo;
    BuildReportKey(key, nNo, sSubNo);
    CQodbs* db = GetAppDb();
    CQobb header;
    if (!db || LoadReportHeader(header, nNo, db) <= 0)
        return 0;
    if (!header.sWritePsd.isEmpty()
        && !CQobbDoc::VerifyPassword(header, false, nullptr, ReportPasswordLabel(nNo, header.sMasterName)))
        return 0;
    CQobbSaveDlg dlg(0, nNo, sSubNo);
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    // The dialog may have changed the number, so the key is rebuilt from its answers; the old key
    // might no longer be found after the refresh.
    SplitReportKey(key, dlg.MasterNo(), dlg.SubNo());
    RefreshTree();
    SelectReportItem(key);
    return 1;
}

int CBbDataType::OnTreeOpen(QTreeWidgetItem* item)
{
    QStringList key;
    if (ParseReportTreePath(key, item) < 1)
        return 0;
    int nNo = -1;
    QString sSubNo;
    BuildReportKey(key, nNo, sSubNo);
    CQodbs* db = GetAppDb();
    CBbInfo info;
    if (!db || info.SelectReportRows(db, nNo, QString(), QString(), QString()) <= 0)
        return 0;
    const QString hostTable = info.GetStr(CBbInfo::ColDepTab).trimmed();
    CQoTable entry;
    if (!hostTable.isEmpty()) {
        QList<CQoTable> tables;
        GetQoApp()->GetTables(tables);
        // A report that names a host table absent from the table list is not opened.
        if (!FindTableEntryByName(entry, hostTable, tables))
            return 0;
    }
    QString unit;
    QString host;
    // A whole report opens without a unit or host. A sub-table asks for both when it has a host
    // table, and otherwise only for the unit, which the dialog receives by pointer.
    if (!sSubNo.isEmpty()) {
        if (!hostTable.isEmpty()) {
            CQoTwoCheckDlg dlg(entry.nTab, QString(), db);
            dlg.m_allUnitsText = QStringLiteral("汇总表");
            if (dlg.exec() != QDialog::Accepted)
                return 0;
            unit = dlg.UnitCode();
            host = dlg.Code();
        } else {
            CQoDwCheckDlg dlg(&unit, db, 2, QStringLiteral("汇总表"));
            if (dlg.exec() != QDialog::Accepted)
                return 0;
        }
    }
    OpenReportDocument(nNo, sSubNo, unit, host, false);
    return 1;
}
