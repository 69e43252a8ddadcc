/*
 * Leads the operator from the chosen position to the finished import. ImportCodeTableFromExcel
 * proposes a code, shows the dialog and passes its sheet to RunCodeTableImport, which imports on
 * the connection its task supplies. Between the constructor and Sheet the descriptors carry their
 * optional flag in computed, and Sheet turns it back before the import reads them.
 */
#include "codetables/CQosetImportDlg.h"

#include "codetables/CodeSheetImport.h"
#include "controls/lists/CtrlThread.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

CQosetImportDlg::CQosetImportDlg(QWidget* parent, CQodbs* db, const CQoset& record, int nTab, int listOption)
    : CQoImportDlg(parent, db), m_record(record), m_tab(nTab)
{
    CQoDbColArray columns;
    m_record.GetExportColumns(db, nTab, columns, listOption);
    QString help = m_record.ReplaceTerms(QStringLiteral("从Excel文件的第一张工作表中导入##rds@，工作表可有下列栏目："), nTab);
    for (CQoDbCol& column : columns) {
        // The grid marks an optional column by its computed flag.
        column.computed = column.optional;
        column.width = -1;
        // The help text lists each caption with 可选 for optional or 必有 for required.
        help += QStringLiteral("\n    %1（%2）").arg(column.caption, column.optional ? QStringLiteral("可选") : QStringLiteral("必有"));
        Columns() << column;
    }
    SetText(help);
}

int CQosetImportDlg::MatchesCaption(const CQoDbCol& column, const QString& text)
{
    return m_record.MatchesImportCaption(m_tab, column, text) ? 1 : 0;
}

CQoImportSheet CQosetImportDlg::Sheet() const
{
    CQoImportSheet sheet;
    // The cast only gives access to Columns(); the loop copies each descriptor and leaves the
    // grid's own unchanged.
    auto* self = const_cast<CQosetImportDlg*>(this);
    for (const CQoDbCol& column : self->Columns()) {
        CQoDbCol c = column;
        // The flag must be read before the next line clears it.
        c.optional = column.computed;
        c.computed = false;
        sheet.columns << c;
    }
    for (const CQoImportRow& row : Rows())
        sheet.rows << CQords(row);
    sheet.captionRow = NameRow();
    sheet.lastRow = LastRow();
    return sheet;
}

bool RunCodeTableImport(CQodbs* db, QWidget* parent, const CQoset& record, int nTab, const QString& unit,
                        int listOption, CQoImportSheet& sheet)
{
    CCtrlThread task(db, parent);
    task.m_title = record.ReplaceTerms(QStringLiteral("从Excel中导入##rds@"), nTab);
    // The routine captures the arguments by reference, so they must outlive it; exec below runs
    // while they are still in scope.
    task.m_routine = [&](CCtrlThread& self, CQodbs* own) {
        // Without a connection of its own the task ends as failed and imports nothing.
        if (own == nullptr) {
            self.SetResult(0);
            return;
        }
        // The worker imports into its own copy: the window's record is not touched while it runs.
        QString report;
        const bool done = ImportCodeTableSheet(own, record, nTab, unit, listOption, sheet,
                                               [&self](const QString& text, int maximum, int position) {
                                                   // The returned value goes straight back to the
                                                   // import, where false stops it and the rows are
                                                   // rolled back.
                                                   return self.ShowProgress(text, maximum, position);
                                               },
                                               &report);
        self.SetFinalMessage(report);
        self.SetResult(done ? 1 : 0);
    };
    return task.exec() == QDialog::Accepted;
}

bool ImportCodeTableFromExcel(QWidget* owner, CQodbs* db, const CQoset& record, int nTab, const QString& unit,
                              const QString& parent, int listOption)
{
    if (db == nullptr)
        return false;
    CQoset position(record);
    position.SetUnit(unit);
    position.SetParent(parent);
    QString code;
    // When no code column is assigned, numbering starts from this proposed code, so failing to get
    // one ends the command before the dialog opens.
    if (!position.ProposeNextCode(db, nTab, unit, parent, code)) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return false;
    }
    // Must come before the dialog is built, because the dialog copies the record.
    position.SetCode(code);
    CQosetImportDlg dialog(owner, db, position, nTab, listOption);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Kept as a variable because the import changes it: it removes unassigned columns and may add
    // one for generated codes.
    CQoImportSheet sheet = dialog.Sheet();
    return RunCodeTableImport(db, owner, position, nTab, unit, listOption, sheet);
}
