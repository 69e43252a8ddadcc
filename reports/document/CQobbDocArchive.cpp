#include "reports/document/CQobbDoc.h"

#include "codetables/CQoArchive.h"
#include "controls/export/PdfWriter.h"
#include "controls/lists/CtrlThread.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "reports/storage/BbPeriods.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

int CQobbDoc::ProvideReports(CQoArchive& entry, QList<CQoArchive>& entries, CCtrlThread* task, CQoPdfDoc& pdf)
{
    // The archive's unit walk: the chosen unit and every unit below it, the report without a
    // unit first when the whole data file was chosen.
    SetArchivePdf(&pdf);
    const qsizetype before = entries.size();
    const int pages = ExportToArchive(1, entry, entries, task, 0);
    SetArchivePdf(nullptr);
    // The walk repeats the report's entry, without pages, before each unit's chapter. The
    // archive holds that entry already, and in its catalogue the last of equal chapter codes
    // stands: a repeated copy would hide the pages of the report without a unit.
    for (qsizetype i = entries.size() - 1; i >= before; --i) {
        if (entries[i].Code() == entry.Code())
            entries.removeAt(i);
    }
    // The unit chapters follow the entry's own pages.
    int next = entry.FirstPage() + entry.PageCount();
    for (qsizetype i = before; i < entries.size(); ++i) {
        entries[i].SetFirstPage(next);
        next += entries[i].PageCount();
    }
    return pages;
}

int CQobbDoc::ExportAll(CQoArchive& entry, QList<CQoArchive>&, CCtrlThread* task, int)
{
    if (!m_archivePdf)
        return -1;
    HDO = GetUnitCode();
    return ProvideReportTables(entry, task, *m_archivePdf);
}

int CQobbDoc::ProvideReportTables(CQoArchive& entry, CCtrlThread* task, CQoPdfDoc& pdf)
{
    CQodbs* db = m_db;
    if (!db)
        return -1;
    nNo = StrToInt(GetDelimitedField(entry.Id(), 1, u'_'));
    CQobb& table = Table();
    {
        CBbInfo header;
        if (header.SelectReportRows(db, nNo, QString(), QString(), QString()) < 1)
            return -1;
        ApplyHeaderRecord(table, header);
    }
    // Days, ten-day periods and half months are left out of the archive.
    QStringList codes;
    QStringList names;
    const int year = GetCurrentYear();
    BuildPeriodList(table, codes, names, year, year);
    QStringList periods;
    for (const QString& code : std::as_const(codes)) {
        if (code.count(u'\\') < 2)
            periods << code;
    }

    sSubNo.clear();
    DEP.clear();
    if (::LoadReport(table, HDO, QString(), nNo, QString(), false, db) < 1)
        return -1;
    QList<CQoTable> tables;
    if (CQoApp* app = GetQoApp())
        app->GetTables(tables);
    QStringList hosts;
    if (ListSecondaryHosts(table, db, HDO, QString(), tables, hosts) < 0)
        return -1;

    for (const QString& period : std::as_const(periods)) {
        sSubNo = period;
        for (const QString& host : std::as_const(hosts)) {
            DEP = host;
            // A sub-table never filled in prints as the master table with empty figures.
            CQobb values;
            if (::LoadReport(values, HDO, host, nNo, period, true, db) < 0)
                return -1;
            QStringList figures;
            values.GetCellPartArray(figures, 0);
            if (figures.size() != table.CellCount())
                figures = QStringList(table.CellCount(), QString());
            table.SetCellPartArray(figures, 3);
            if (task
                && !task->ShowProgress(
                    QStringLiteral("正在导出：%1(%2)\\%3").arg(nNo).arg(table.sMasterName, period)))
                return -1;
            if (WriteReportPages(table, entry, pdf) != 1)
                return -1;
        }
    }
    return entry.PageCount();
}
