#include "reports/module/BbDataType.h"

#include "codetables/CQoArchive.h"
#include "controls/app/SaveAs.h"
#include "controls/export/ExcelWorkbook.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoProvide.h"
#include "foundation/util/TextPieces.h"
#include "reports/document/CQobbDoc.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"

int CBbDataType::GetProvidableItems(CQodbs* db, QList<CQoArchive>& items)
{
    return ListReportArchiveEntries(db, m_moduleId, items);
}

int CBbDataType::GetProvideItemInfo(CQodbs* db, CQoArchive& entry, QList<CQoArchive>& subEntries, CCtrlThread* task,
                                    CQoPdfDoc& pdf)
{
    if (GetDelimitedField(entry.Id(), 0, u'_') != QLatin1String(kBbArchiveClass))
        return 0;
    // The report is read on the archive run's own connection.
    CQobbDoc doc;
    doc.SetDb(db);
    return doc.ProvideReports(entry, subEntries, task, pdf);
}

int CBbDataType::GetProvideFormats(CQodbs* db, QList<CQoProvide>& items)
{
    return ListReportProvideFormats(db, m_moduleId, items);
}

int CBbDataType::ProvideItem(CQodbs* db, const CQoProvide& item, CQoProvideTarget& target)
{
    if (item.key != QLatin1String(kBbProvideGroup))
        return target.ok ? 1 : 0;
    const auto fail = [&target]() {
        target.ok = false;
        return 0;
    };
    const QString year = target.year.isEmpty() ? QString::number(GetCurrentYear()) : target.year;
    const QString sSubNo = ProvidedSubTableNo(year, target.month);
    // Written beside its place and put there only when every sheet is in it: a workbook
    // missing a report is never left behind as if it were complete.
    CQoExportFile file(target.folder + u'/' + target.baseName + QStringLiteral("(报表).xlsx"));
    if (!file.IsOpen())
        return fail();
    CQoExcelBook book(file.WritePath());
    if (!book.Book())
        return fail();
    int sheets = 0;
    for (const CQoProvide& report : item.subItems) {
        if (report.state == 0)
            continue;
        const int nNo = StrToInt(GetDelimitedField(report.key, 1, u'_'));
        CQobb bb;
        const int loaded = LoadReport(bb, target.unit, QString(), nNo, sSubNo, false, db);
        if (loaded < 0)
            return fail();
        if (loaded == 0)
            continue;
        // A report loads with empty figures where the unit has none for the period; such a
        // sub-table does not exist and gets no sheet.
        CBbInfo6 figure;
        const int stored = figure.SelectReportRows(db, nNo, sSubNo, target.unit, QString());
        if (stored < 0)
            return fail();
        if (stored == 0)
            continue;
        if (WriteReportSheet(bb, book, 3, ReportSheetName(nNo, report.caption)) != 1)
            return fail();
        ++sheets;
    }
    if (sheets == 0)
        return target.ok ? 1 : 0;
    if (!book.Save() || !file.Commit())
        return fail();
    return target.ok ? 1 : 0;
}
