/*
 * Turns the chosen conditions into a ledger whose amount columns come from the data. The
 * conditions go from the stored list into members, through the dialog, and back into the list.
 * Column building reads the entries of the column group, gives each amount column its item code as
 * formula, and keeps the entries for the heading blocks. Loading then collects those formulas from
 * the shown columns as query patterns, so the columns must be in place before the rows are
 * queried.
 */
#include "budget/KhBookDoc.h"

#include "accounts/CQoPrj.h"
#include "books/accountbook/TopWordBlocks.h"
#include "budget/KhBookDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "documents/FormTopWord.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/ReplaceTrim.h"
#include "ledger/LedgerQueries.h"
#include "views/ViewDialogs.h"

#include <optional>

void CKhBookDoc::InitDefaults()
{
    // A list of another length keeps what it has: the entries it lacks take their defaults.
    while (m_conditions.size() < KhCondCount)
        m_conditions << QString();
    while (m_conditions.size() > KhCondCount)
        m_conditions.removeLast();
    // The two loops together leave exactly KhCondCount entries, so each index below is valid.
    const QStringList& c = m_conditions;
    sPeriod = c.at(KhCondPeriod);
    nGroup = ConditionNumber(c.at(KhCondRowGroup), 0);
    nColumnGroup = ConditionNumber(c.at(KhCondColumnGroup), 0);
    nLevel = ConditionNumber(c.at(KhCondLevel), 0);
    bTotal = ConditionNumber(c.at(KhCondTotal), 0);
    bDropEmpty = ConditionNumber(c.at(KhCondDropEmpty), 1);
    sBudgetUnit = c.at(KhCondBudgetUnit);
    // The row headings reach the top level of the row group.
    sCode.clear();
    nBookKind = KindUnit;
    nDataColumns = 7;
    // The modes are gathered for accounts beginning with 3, the same accounts BuildColumnGroups
    // filters on; the dialog uses them to fill its group lists.
    if (m_db)
        prjUsed.CollectUsedModes(m_db, QoAccountProject, QStringLiteral("Where Left(KNO,1)='3'"));
    CQoDoc::InitDefaults();
}

int CKhBookDoc::AskConditions(int ask)
{
    if (!ask || !m_db)
        return 0;
    // The dialog gets a copy of the unit code, and its members are taken over after acceptance, so
    // cancelling leaves the document as it was.
    QString unit = m_unitCode;
    CKhBookDlg dlg(&unit, m_db);
    PutPeriod(dlg);
    dlg.prjUsed = prjUsed;
    dlg.nRowGroup = nGroup;
    dlg.nColumnGroup = nColumnGroup;
    dlg.nLevel = nLevel;
    dlg.bTotal = bTotal;
    dlg.bDropEmpty = bDropEmpty;
    dlg.sBudgetUnit = sBudgetUnit;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    TakePeriodAndUnit(dlg);
    nGroup = dlg.nRowGroup;
    nColumnGroup = dlg.nColumnGroup;
    nLevel = dlg.nLevel;
    bTotal = dlg.bTotal;
    bDropEmpty = dlg.bDropEmpty;
    sBudgetUnit = dlg.sBudgetUnit;
    return 1;
}

void CKhBookDoc::SaveConditions()
{
    // The order must follow the KhCond enumeration, because InitDefaults reads the entries back by
    // those indexes.
    m_conditions = {sPeriod,
                    QString::number(nGroup),
                    QString::number(nColumnGroup),
                    QString::number(nLevel),
                    QString::number(bTotal),
                    QString::number(bDropEmpty),
                    sBudgetUnit};
    CQoDoc::SaveConditions();
}

int CKhBookDoc::GetFormNumber()
{
    return nColumnGroup;
}

int CKhBookDoc::UsesSavedTemplatePart(int part)
{
    return part == 1 || part == 2 ? 0 : 1;
}

// ----------------------------------------------------------------------------- columns

QList<CQords> CKhBookDoc::BuildColumnGroups()
{
    QList<CQords> entries;
    if (!m_db)
        return entries;
    CQoSummaryFilter filter;
    filter.book = QoLedgerBook4;
    filter.unit = m_unitCode;
    filter.patterns.include.GetStr(CCwBill::ColAccount) = QStringLiteral("3");
    // Auxiliary group 2 holds the budget unit, the same group the dialog checks the code against.
    filter.patterns.include.GetStr(CCwBill::ColAux0 + 2) = sBudgetUnit;
    filter.keyOrder = {nGroup};
    // 去空栏 looks at the rows the ledger shows: its year from the first month to the chosen one.
    if (sPeriod.size() >= 6) {
        // Period 202405 gives the months 202401 to 202405; a period under six characters sets no
        // months here.
        filter.monthFrom = sPeriod.left(4) + QStringLiteral("01");
        filter.monthTo = sPeriod.left(6);
    }
    // No level chosen: every level of the column group.
    const int levelLimit = nLevel > 0 ? nLevel : -1;
    // Errors stay hidden until this function returns. A failed build gives an empty list, dropping
    // entries already collected.
    CQoShowErrors quiet(m_db, false);
    if (BuildDistributionColumns(m_db, filter, nColumnGroup, levelLimit, bDropEmpty != 0, bTotal != 0, entries) < 0)
        entries.clear();
    return entries;
}

void CKhBookDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    AddTextColumns(form.columns);
    m_columnEntries = BuildColumnGroups();
    m_columnsBuilt = true;
    for (qsizetype i = 0; i < m_columnEntries.size(); ++i) {
        const CQords& entry = m_columnEntries.at(i);
        const QString code = entry.GetStr(CQoPrj::ColCode);
        // A 合计 entry has the same code in both fields, so the test for unequal codes below keeps
        // its column even if a child of that parent comes next.
        const QString parent = entry.GetStr(CQoPrj::ColParent);
        // A parent followed by its children heads their block and has no column of its own.
        if (i + 1 < m_columnEntries.size() && parent != code
            && m_columnEntries.at(i + 1).GetStr(CQoPrj::ColParent) == code)
            continue;
        // The code ends the column's text as its formula: name X and code 501 give
        // X/NUMBER/RIGHT/1/0/501. QueryRows reads it back from there.
        AddFormColumn(form.columns, kAmountColumn, 1212, 2, 2,
                      entry.GetStr(CQoPrj::ColName) + QStringLiteral("/NUMBER/RIGHT/1/0/") + code);
    }
}

void CKhBookDoc::BuildDefaultTopWords(CQoFormList& form)
{
    if (!m_columnsBuilt) {
        m_columnEntries = BuildColumnGroups();
        m_columnsBuilt = true;
    }
    QList<CwTopWordItem> items;
    int deepest = 0;
    for (const CQords& entry : std::as_const(m_columnEntries)) {
        CwTopWordItem item;
        item.level = int(entry.GetLong(CQoPrj::ColLevel));
        item.code = entry.GetStr(CQoPrj::ColCode);
        item.parent = entry.GetStr(CQoPrj::ColParent);
        item.name = entry.GetStr(CQoPrj::ColName);
        deepest = std::max(deepest, item.level);
        items << item;
    }
    // Levels count from 0, so a deepest level of 2 needs 3 heading rows; there are at least 2.
    form.SetTopNum(std::max(2, deepest + 1));
    const int before = ShownColumnIndex(kAmountColumn, &form);
    if (before < 1 || items.isEmpty()) {
        CQoDoc::BuildDefaultTopWords(form);
        return;
    }
    // The amount headings are made in a form of their own, because wrapping them may raise the row
    // count, which must be final before the base class builds its headings.
    CQoFormList amounts;
    amounts.SetTopNum(form.TopNum());
    int index = 0;
    int column = before;
    AddTopWordBlocks(index, before, column, items, amounts);
    form.SetTopNum(std::max(form.TopNum(), WrapTopWords(amounts.topWords)));
    CQoDoc::BuildDefaultTopWords(form);
    // Of the base class's headings, those before the first amount column stay, and the amount
    // blocks take the place of the rest.
    while (form.topWords.size() > before)
        form.topWords.removeLast();
    form.topWords << amounts.topWords;
}

// ----------------------------------------------------------------------------- header and footer

void CKhBookDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 0, 0, 46, 1, 0, QStringLiteral("时间"), QStringLiteral("#zb_time"));
    AddFormHeadNote(n, 0, 0, 0, 1, 0, QStringLiteral("预算单位"), QStringLiteral("预算单位：#zb_kh"));
    AddIndicatorFooterNotes(n);
}

void CKhBookDoc::AdjustTemplate(CQoFormList& form)
{
    CZbBookDoc::AdjustTemplate(form);
    if (!m_db || &form != &m_template)
        return;
    CQoFormList own(m_db, form.Flag(), form.FormNumber());
    {
        CQoShowErrors quiet(m_db, false);
        // With no stored notes, or on a read error, the form keeps the notes it has.
        if (own.LoadHeadNotes(GetFormNumber()) <= 0)
            return;
    }
    const QList<CQoFormHeadNote> before = form.headNotes;
    form.headNotes = own.headNotes;
    // Fields that no longer match the ledger's own are not taken.
    if (!MergeDefaultHeadNotes())
        form.headNotes = before;
}

void CKhBookDoc::DefineVariables()
{
    CQoDoc::DefineVariables();
    DefinePeriodVariable();
    SetVariable(QStringLiteral("#zb_kh"), sBudgetUnit + u' ' + CodeName(QoAccountSubjects + 2, sBudgetUnit),
                QStringLiteral("预算单位"));
}

// ----------------------------------------------------------------------------- loading

void CKhBookDoc::QueryRows()
{
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_db)
        return;
    CQoWaitWnd busy;
    // The count starts again at every load, or the amount columns of earlier loads would add up.
    // Three shown amount columns make it 10.
    nDataColumns = 7;
    QList<int> positions = DataColumnPositions();
    // Every shown amount column adds its code patterns and its place.
    QStringList patterns;
    for (int p = 0; p < m_shownCount; ++p) {
        const CQoFormFormula& column = m_template.columns.at(m_columnMap.at(p));
        if (!column.IsNumber())
            continue;
        patterns << RemoveChars(column.GetFormula(), QStringLiteral(" \t\r\n"));
        positions << p;
        ++nDataColumns;
    }
    // It is held in an optional so that hiding can end at the reset, before ShowQueryError
    // reports.
    std::optional<CQoShowErrors> quiet(std::in_place, m_db, false);
    QList<CQords> items;
    CQoPrj reader;
    int n = reader.FindByUnitCode(m_db, QoAccountSubjects + nGroup, m_unitCode, QString(), 1, &items);
    CZbLedgerLines lines;
    if (n >= 0)
        n = QueryUnitLedger(m_db, m_unitCode, sPeriod, nGroup, nColumnGroup, sBudgetUnit, patterns, items, lines);
    quiet.reset();
    if (n < 0) {
        // An empty ledger would read as "no distributions": say what went wrong instead.
        ShowQueryError();
        return;
    }
    FillRows(positions, lines);
}
