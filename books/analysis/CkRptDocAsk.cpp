/*
 * Moves the report's query conditions between the document's fields and the dialogs that edit
 * them. The summary table runs its dialog here from start to end; the interest, ageing and
 * turnover tables get a put step and a take step to place around theirs. Both routes share the
 * period conversion and finish by storing the fields as conditions. The formula chooser at the end
 * works apart from these fields.
 */
#include "books/analysis/CkRptDlg.h"
#include "books/analysis/CkRptDoc.h"
#include "books/analysis/CwFxDlg.h"
#include "calculator/FunctionDlg.h"

#include "views/ViewDialogs.h"

int CCkRptDoc::AskConditions(int)
{
    CCkRptDlg dlg(m_unitCode, m_db);
    dlg.title = m_template.GetName().isEmpty() ? GetTitle() : m_template.GetName();
    dlg.bookKind = ModuleBook();
    dlg.groups = groups;
    // The auxiliary groups in use: without them (and without units) there is nothing to spread
    // over columns or to step through.
    int auxGroups = 0;
    for (int g = 0; g < 15 && g < groups.size(); ++g)
        if (!groups.at(g).GetCode().isEmpty())
            ++auxGroups;
    dlg.groupCount = auxGroups;
    dlg.reportFamily = reportFamily;
    dlg.subKind = subKind;
    dlg.filters[0] = filters[0];
    dlg.filters[1] = filters[1];
    dlg.includeUnreviewed = includeUnreviewed;
    dlg.rowKeys = rowKeys;
    dlg.keyLevels = keyLevels;
    dlg.carryFlag = carryFlag;
    dlg.amountUnit = amountUnit;
    dlg.deleteEmptyRows = deleteEmptyRows;
    dlg.dynamicHead = dynamicHead;
    dlg.classLed = classLed;
    dlg.batchGroup = batchGroup;
    dlg.batchLevel = batchLevel;
    dlg.includeIntermediate = includeIntermediate;
    dlg.amountKind = amountKind;
    dlg.directionFlag = directionFlag;
    dlg.accountClassLeading = accountClassLeading;
    dlg.amountColumnKind = amountColumnKind;
    dlg.amountDirection = amountDirection;
    dlg.columnGroup = columnGroup;
    dlg.columnLevel = columnLevel;
    dlg.removeEmptyColumns = removeEmptyColumns;
    dlg.totalColumn = totalColumn;
    dlg.unitText = unitText;

    PutPeriod(dlg.m_period);

    // A cancel returns before any field is written, so the old conditions stay in force. A field
    // added to this dialog has to be copied both above and below this call, or the user's answer
    // is lost.
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;

    SetUnit(dlg.UnitCode());
    TakePeriod(dlg.m_period);
    filters[0] = dlg.filters[0];
    filters[1] = dlg.filters[1];
    includeUnreviewed = dlg.includeUnreviewed;
    rowKeys = dlg.rowKeys;
    keyLevels = dlg.keyLevels;
    carryFlag = dlg.carryFlag;
    amountUnit = dlg.amountUnit;
    deleteEmptyRows = dlg.deleteEmptyRows;
    dynamicHead = dlg.dynamicHead;
    classLed = dlg.classLed;
    batchGroup = dlg.batchGroup;
    batchLevel = dlg.batchLevel;
    includeIntermediate = dlg.includeIntermediate;
    batchItems = dlg.batchItems;
    // The batch items come back as a new list, so an index kept from the old one could point at
    // another code or past the end.
    batchIndex = 0;
    amountKind = dlg.amountKind;
    directionFlag = dlg.directionFlag;
    accountClassLeading = dlg.accountClassLeading;
    amountColumnKind = dlg.amountColumnKind;
    amountDirection = dlg.amountDirection;
    columnGroup = dlg.columnGroup;
    columnLevel = dlg.columnLevel;
    removeEmptyColumns = dlg.removeEmptyColumns;
    totalColumn = dlg.totalColumn;
    StoreConditions();
    return 1;
}

void CCkRptDoc::PutPeriod(QoPeriodMembers& p) const
{
    // The single period of a report is its closing one.
    const QString from = rangeFlag ? periodFrom : periodTo;
    // Periods are digits cut by position: four for the year, two for the month, the rest for the
    // day. With rangeFlag 1, "202401" to "202403" gives the year "2024", the months "01" and "03"
    // and empty days.
    p.year = p.yearFrom = p.yearTo = from.left(4);
    p.monthFrom = from.mid(4, 2);
    p.dayFrom = from.mid(6);
    p.monthTo = periodTo.mid(4, 2);
    p.dayTo = periodTo.mid(6);
    p.rangeEndShown = rangeFlag;
}

void CCkRptDoc::TakePeriod(const QoPeriodMembers& p)
{
    // One year serves both ends: "2024" with the months "01" and "03" and no days gives "202401"
    // and "202403".
    const QString year = p.year.isEmpty() ? p.yearFrom : p.year;
    rangeFlag = p.rangeEndShown;
    periodFrom = year + p.monthFrom + p.dayFrom;
    periodTo = year + p.monthTo + p.dayTo;
}

void CCkRptDoc::PutAnalysisDialog(CCwFxDlg& dlg) const
{
    dlg.bookKind = ModuleBook();
    dlg.groups = groups;
    dlg.groupCount = groupCount;
    dlg.filters[0] = filters[0];
    dlg.filters[1] = filters[1];
    dlg.includeUnreviewed = includeUnreviewed;
    dlg.rowKeys = rowKeys;
    dlg.keyLevels = keyLevels;
    PutPeriod(dlg.m_period);
}

void CCkRptDoc::TakeAnalysisDialog(const CCwFxDlg& dlg)
{
    SetUnit(dlg.UnitCode());
    TakePeriod(dlg.m_period);
    filters[0] = dlg.filters[0];
    filters[1] = dlg.filters[1];
    includeUnreviewed = dlg.includeUnreviewed;
    rowKeys = dlg.rowKeys;
    keyLevels = dlg.keyLevels;
    // Runs last because it also stores the conditions, which must already hold the unit, period,
    // filters and row keys taken above.
    ApplyFixedAnalysisSettings();
}

// Overwrites only the settings these dialogs do not show; the filters, row keys, levels, period
// and includeUnreviewed keep what the user answered.
void CCkRptDoc::ApplyFixedAnalysisSettings()
{
    amountUnit = 0;
    carryFlag = -1;
    deleteEmptyRows = 1;
    dynamicHead = 1;
    classLed = 1;
    batchGroup = -1;
    batchLevel = -1;
    includeIntermediate = 1;
    batchItems.clear();
    batchIndex = 0;
    amountColumnKind = 1;
    amountDirection = 1;
    amountKind = 0;
    columnGroup = -1;
    columnLevel = -1;
    removeEmptyColumns = 1;
    totalColumn = 0;
    StoreConditions();
}

QString CCkRptDoc::EditFormulaText(int* asked, const QString& formula)
{
    // A null asked skips the announcing step and opens the wizard at once.
    if (asked && *asked == 0) {
        *asked = 1;
        return formula;
    }
    CQoFunctionDlg dlg;
    dlg.SetMode(QoWizardSummary);
    dlg.SetFormula(formula);
    return QoRunDialog(&dlg) == QDialog::Accepted ? dlg.Formula() : formula;
}
