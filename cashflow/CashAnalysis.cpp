/*
 * Builds a table of receipts, payments and their net on the cash accounts for a chosen period.
 * AskConditions fills the base document's settings from the cash book dialog in form 1. QueryRows
 * then moves the cash filter into m_cash and runs the base query with an empty one, while
 * ComputeAmounts reads m_cash to supply the ledger lines and the opening and closing balances.
 * m_failed ties them together: a failed read sets it, and QueryRows and GetSummaryText then give
 * no figures.
 */
#include "cashflow/CashAnalysis.h"

#include "books/analysis/CkRptView.h"
#include "cashflow/CashBook.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerQueries.h"
#include "views/ViewDialogs.h"

void CZwDeshRptDoc::InitDefaults()
{
    CCwBalDoc::InitDefaults();
    SetDefaultTitle(m_template);
}

void CZwDeshRptDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetName(QStringLiteral("现金收支分析表"));
}

void CZwDeshRptDoc::DefineColumns(CQoFormList& form)
{
    // Clearing first lets the definition run again on the same form without doubling its columns.
    form.columns.clear();
    AddKeyColumns(form.columns);
    const CCwBalSettings s = Settings();
    AddBalanceColumns(s, true, QStringLiteral("收付净额"), QStringLiteral("n()"), false, form.columns);
    AddBalanceColumns(s, false, QStringLiteral("收款"), QStringLiteral("f()"), false, form.columns);
    AddBalanceColumns(s, false, QStringLiteral("付款"), QStringLiteral("fd()"), false, form.columns);
}

void CZwDeshRptDoc::BuildDefaultTopWords(CQoFormList& form)
{
    CQoDoc::BuildDefaultTopWords(form);
    AddKeyColumnBlocks(form);
}

void CZwDeshRptDoc::DefineVariables()
{
    CCwBalDoc::DefineVariables();
    // A semicolon means several joined accounts, as in "1001;1002", so no single code or name fits
    // the heading. The two variables are set after the base call so that these values are the ones
    // that stay.
    if (filters[0].GetStr(CCwBill::ColAccount).contains(u';')) {
        SetVariable(QStringLiteral("#cw_code"), QString(), QStringLiteral("科目代码"));
        SetVariable(QStringLiteral("#cw_name"), QStringLiteral("所有现金"), QStringLiteral("科目名称"));
    }
}

int CZwDeshRptDoc::AskConditions(int)
{
    CZwDeshBookDlg dlg(nullptr, m_db, filters[0].GetStr(CCwBill::ColAccount), 1);
    dlg.SetUnitCode(m_unitCode);
    dlg.SetStartCode(dlg.m_code);
    dlg.m_withUnreviewed = includeUnreviewed != 0;
    dlg.m_counterpartMode = m_counterpartMode;
    dlg.m_counterpartLevel = keyLevels[0];
    QoPeriodMembers& p = dlg.m_period;
    PutPeriod(p);
    // Cancelling leaves before any setting of the document is touched.
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;

    SetUnit(dlg.UnitCode());
    TakePeriod(p);
    includeUnreviewed = dlg.m_withUnreviewed ? 1 : 0;
    // The analysis defaults: amounts in yuan, every row, one account key.
    amountUnit = 0;
    carryFlag = -1;
    deleteEmptyRows = 0;
    classLed = 0;
    accountClassLeading = 0;
    directionFlag = 0;
    amountKind = 0;
    batchGroup = -1;
    batchItems.clear();
    batchIndex = 0;
    columnGroup = -1;
    filters[0] = CCwBill();
    filters[1] = CCwBill();
    filters[0].GetStr(CCwBill::ColAccount) = dlg.m_code;
    // Every key slot is emptied first, so the account in slot 0 is the sole row key whatever an
    // earlier run had set.
    rowKeys.fill(-1);
    keyLevels.fill(-1);
    rowKeys[0] = kQoKeyAccount;
    keyLevels[0] = dlg.m_counterpartLevel;
    m_counterpartMode = dlg.m_counterpartMode;
    StoreConditions();
    return 1;
}

void CZwDeshRptDoc::QueryRows()
{
    // The rows are keyed over the whole chart; the cash accounts bound only the amounts.
    m_cash = filters[0];
    filters[0] = CCwBill();
    // Failure flag and balances start afresh, because ComputeAmounts sets the flag but does not
    // clear it, and it can return before reading the balances.
    m_failed = false;
    m_opening = m_closing = 0;
    CCwBalDoc::QueryRows();
    // The filter has to come back even after a failure: DefineVariables reads the account from it,
    // and AskConditions offers it in the next dialog.
    filters[0] = m_cash;
    if (m_failed) {
        // No figures rather than zeros that are not.
        m_rows.clear();
        m_rowFlags.clear();
        m_db->ShowLastError();
    }
}

void CZwDeshRptDoc::ComputeAmounts(CQoPeriodAmounts& amounts)
{
    const int book = ModuleBook();
    const QString table = CCwBill::GetBookTableName(false, book, 0);
    // The cash accounts' rows of the unit; the period bounds are calendar days.
    LedgerSelection cash = BookSelection(book, m_unitCode, m_cash, true, true, -1, 0, includeUnreviewed != 0, 0);
    cash.byDates = true;
    // Without a range, periodTo serves as both start and end.
    const QString from = rangeFlag ? periodFrom : periodTo;
    // Movements, opening and closing are separate copies of the cash selection, so a bound or row
    // kind set on one does not reach the others.
    LedgerSelection movements = cash;
    movements.rows = LedgerSelection::Movements;
    movements.from = from;
    movements.to = periodTo;
    const QString where = CombineConditions(1, BuildLedgerWhere(movements).Inline(), QString(), 2);
    // Errors stay silent in this scope; QueryRows shows the last one after the base query has
    // finished.
    CQoShowErrors quiet(m_db, false);
    QList<CQords> lines;
    CCwBill reader;
    if (reader.SelectBookRecords(m_db, book, 0, where, QStringLiteral("Order By T,HDO,CER,RN"), lines) < 0) {
        m_failed = true;
        return;
    }
    // Every list filled here gets exactly one entry per line, so the same index means the same
    // ledger line in all of them. Skipping an entry in one list would shift its later values to
    // the wrong lines.
    for (const CQords& line : std::as_const(lines)) {
        for (int g = 0; g < kQoAuxGroups; ++g)
            amounts.texts[g] << line.GetStr(CCwBill::ColAux0 + g).trimmed();
        amounts.texts[kQoKeyAccount] << line.GetStr(CCwBill::ColAccount).trimmed();
        amounts.texts[kQoKeyUnit] << line.GetUnit().trimmed();
        amounts.texts[17] << line.GetStr(CCwBill::ColFlag).trimmed();
        amounts.texts[18] << QStringLiteral("0");
        amounts.texts[19] << QStringLiteral("0");
        amounts.texts[20] << QStringLiteral("A");
        const int f = line.GetLong(CCwBill::ColDirection);
        const double amount = ScaleAmount(line.GetDouble(CCwBill::ColAmount), amountUnit);
        // A line of 100 with a positive direction gives 0, 100, 0, 0, 0, 0, 0; with a negative
        // direction the 100 stands in slot 2 instead.
        for (int j = 0; j < 7; ++j)
            amounts.numbers[j] << ((j == 1 && f > 0) || (j == 2 && f < 0) ? amount : 0.0);
    }
    LedgerSelection opening = cash;
    opening.from = from;
    opening.broughtForward = true;
    LedgerSelection closing = cash;
    closing.to = periodTo;
    // The first arg call fills the table name and leaves the condition's place open, so the same
    // text serves both balances. Multiplying by F signs the amounts: 500 with F 1 and 200 with F
    // -1 sum to 300.
    const QString sum = QStringLiteral("Sum(F*MY) From %1 Where %2").arg(table);
    if (m_db->QueryDouble(sum.arg(BuildLedgerWhere(opening).Inline()), m_opening) < 0
        || m_db->QueryDouble(sum.arg(BuildLedgerWhere(closing).Inline()), m_closing) < 0)
        m_failed = true;
}

QString CZwDeshRptDoc::GetSummaryText(int, const QStringList&, int)
{
    if (m_failed)
        return QString();
    return QStringLiteral("(余额：%1 ～ %2)")
        .arg(FormatNumberPrefixed(0, 2, 2, true, QString(), m_opening),
             FormatNumberPrefixed(0, 2, 2, true, QString(), m_closing));
}

CQoDocTemplate* MakeCashAnalysisTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CZwDeshRptDoc; }, nullptr, MakeAnalysisView, 138, 1);
}
