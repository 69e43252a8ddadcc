/*
 * Lets the user view and type the opening balances of one account for one unit, either as one row
 * per combination of auxiliary subjects or as one row per account. BeforeLoad finds the account
 * and whether it has sub-accounts, which fixes the layout; the column methods and QueryRows must
 * therefore run after it. QueryRows turns ledger records into text rows, and RowToRecords turns
 * those rows back into records when SaveData writes them in one transaction. An internal variant
 * limits the balances to those with a chosen counterpart unit. m_account, m_hasSub and
 * m_counterpartValid are shared by these steps and decide which columns and rows can be edited.
 */
#include "ledger/CwPrjDoc.h"

#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "controls/lists/DataFileHooks.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DebitCredit.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"
#include "views/FormAreas.h"
#include "views/FormView.h"

#include <algorithm>
#include <cmath>

namespace {

// Quantities and foreign amounts at or below this size count as zero in QueryRows, so the price or
// rate cell stays blank instead of being divided by almost nothing.
constexpr double kTiny = 1e-7;
// The remembered conditions: the account, the counterpart unit and a flag kept at "0".
enum { CondAccount, CondCounterpart, CondFlag, kConditionEntries };

// A cell's number, or 0 when the text is not a number.
double prjNumberOf(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && IsNumberText(t, 20, 10) ? StrToDouble(t) : 0.0;
}

// The sign questions remembered across attempts of one save.
enum { ConsentQuantity = 1, ConsentForeign = 2 };

} // namespace

CCwPrjDoc::CCwPrjDoc()
{
    // QueryRows writes beyond the shown columns: one cell for the row bits, then one per auxiliary
    // group. The hidden cells must cover at least 1 + kQoAuxGroups, or those writes run past the
    // row.
    m_hiddenCells = 16;
}

// One row per combination applies only to an account that carries auxiliary groups and has no
// sub-accounts. The answer rests on m_account and m_hasSub, so it changes as soon as BeforeLoad
// runs; columns built earlier may then no longer fit.
bool CCwPrjDoc::IsCombinationLayout() const
{
    return m_account.CountAuxiliaryGroups() > 0 && m_hasSub == 0;
}

// Loading, the search for removed combinations and saving all take their filter from here, so a
// save touches the same part of the book as the one shown. Without the internal variant the
// related unit is left empty.
CQoBookFilter CCwPrjDoc::BookFilter() const
{
    CQoBookFilter filter;
    filter.dataType = 0;
    filter.relatedSelection = m_internal ? 1 : 0;
    filter.relatedUnit = m_internal ? m_counterpart : QString();
    return filter;
}

void CCwPrjDoc::InitDefaults()
{
    m_hiddenCells = 16;
    // A remembered list that is too short is dropped as a whole, not padded, so the fixed
    // positions read below always exist.
    if (m_conditions.size() < kConditionEntries)
        m_conditions = QStringList(kConditionEntries, QString());
    m_accountCode = m_conditions.at(CondAccount);
    m_counterpart = m_conditions.at(CondCounterpart);
    m_docKind = 1;
    m_hasSub = 0;
    CCwDoc::InitDefaults();
    m_groups.clear();
    LoadAuxiliaryGroupList(m_db, qMax(1, m_module), m_groups, 0);
    // The request's flag wins over the document key when it is not 0. Keys 100 and 120 give the
    // ordinary balances and any other key the internal variant. The counterpart read above can
    // only be cleared after this is known.
    const int key = m_request.flag ? m_request.flag : m_docKey;
    m_internal = key == 100 || key == 120 ? 0 : 1;
    if (!m_internal)
        m_counterpart.clear();
}

bool CheckGroupAccountingRight()
{
    constexpr int kGroupAccountingRight = 50;
    return GetQoListServices().CheckModuleRight(QoModuleAccounting, kGroupAccountingRight, true) != 0;
}

// Only the internal variant has preconditions: the group accounting right and at least one
// external unit to choose as counterpart. Returning 0 stops before any conditions are used.
int CCwPrjDoc::AskConditions(int)
{
    if (!m_internal)
        return 1;
    if (!CheckGroupAccountingRight())
        return 0;
    CQodw external;
    // A data file without the table of external units has none: the message below says so.
    CQoShowErrors quiet(m_db, false);
    // A failed count is negative and takes the same path as an empty table, which is why errors
    // are silenced above and the test is for 0 or less.
    const int n = m_db->CountRecords(external.GetTableName(1), QString(), QString());
    if (n <= 0) {
        QoShowMessage(QStringLiteral("请先设置“外部集团内单位”！"), QoMsgKind::Error);
        return 0;
    }
    return 1;
}

// Pads or cuts the list to exactly three entries, so {"1001"} becomes {"1001", "", ""}. The
// counterpart is taken over only in the internal variant, although the remembered list keeps
// whatever was passed.
int CCwPrjDoc::ApplyConditions(QStringList conditions)
{
    while (conditions.size() < kConditionEntries)
        conditions << QString();
    m_conditions = conditions.mid(0, kConditionEntries);
    m_accountCode = m_conditions.at(CondAccount);
    m_counterpart = m_internal ? m_conditions.at(CondCounterpart) : QString();
    return 1;
}

void CCwPrjDoc::FillBody(int)
{
    CCwDoc::FillBody(1);
}

// Returns 1 when the balances have a usable counterpart. The ordinary variant needs none and
// clears it; the internal one needs a code for which the check answers exactly 1, so an empty code
// or any other answer gives 0.
int CCwPrjDoc::CheckCounterpartUnit()
{
    if (!m_internal) {
        m_counterpart.clear();
        return 1;
    }
    if (m_counterpart.isEmpty())
        return 0;
    CQodw external;
    return external.CheckCode(m_db, 1, QString(), m_counterpart) == 1 ? 1 : 0;
}

// The form number is refreshed only when no rule forbids typing; on a read-only sheet m_formNumber
// keeps its earlier value.
int CCwPrjDoc::IsReadOnly()
{
    if (!ReadOnlyReason().isEmpty())
        return 1;
    RecomputeFlags();
    return 0;
}

// Why the balances cannot be typed now, in the order the rules are checked; empty when they can.
// Typing into the grey grid shows it in the status bar.
QString CCwPrjDoc::ReadOnlyReason()
{
    if (GetCurrentYear() != GetStartYear())
        return QStringLiteral("年初余额只在账套启用年度（%1年）的数据文件中录入；以后各年的年初余额由年度结转得来。")
            .arg(GetStartYear());
    if (GetClosedMonth() > 0)
        return QStringLiteral("已有月份月结，年初余额不能再修改；要修改，须先在 管理 › 设置 › 月结 中取消月结。");
    if (!QoListClassOf(m_account).CheckRight(qMax(1, m_module), u'Y', false))
        return QStringLiteral("您没有修改年初余额的权限！");
    if (!CheckLeafUnit(m_unitCode, m_db))
        return QStringLiteral("年初余额只能录入到末级核算单位。");
    if (m_account.CountAuxiliaryGroups() > 0 && m_hasSub)
        return QStringLiteral("此科目有下级科目，请在下级科目中录入年初余额。");
    // This relies on the result stored by the last QueryRows or SaveData, so a new counterpart
    // counts only after the rows have been queried again.
    if (!m_counterpartValid)
        return QStringLiteral("请先选择一个对方单位，再录入内部交易的年初余额。");
    return QString();
}

// Sets m_accountList, m_account and m_hasSub for the current code. With no code there is no
// account, and m_hasSub says whether the unit has accounts at all; with an unknown code both are
// reset, so nothing of the previous account remains.
void CCwPrjDoc::BeforeLoad()
{
    const int type = qMax(1, m_module);
    m_accountList.clear();
    CCwPrj finder;
    const int n = qMax(0, finder.FindByUnitCode(m_db, type, m_unitCode, m_accountCode, 1, &m_accountList));
    if (m_accountCode.isEmpty()) {
        m_account = CCwPrj();
        m_hasSub = n > 0 ? 1 : 0;
    } else if (n == 0 || m_accountList.isEmpty()) {
        m_account = CCwPrj();
        m_hasSub = 0;
    } else {
        // The first entry of the list is taken as the account itself, so the search has to return
        // it ahead of its sub-accounts.
        m_account = CCwPrj(m_accountList.first());
        CCwPrj select;
        m_hasSub = select.SelectByCode(m_accountCode, m_accountList, 3) > 0 ? 1 : 0;
    }
    // This is the negated combination test. A combination account keeps its own attributes; for
    // the others the sub-accounts are searched only while the quantity (6) or currency (7)
    // attribute is still off.
    if (!(m_account.CountAuxiliaryGroups() > 0 && m_hasSub == 0)
        && (m_account.GetAttribute(6) == 0 || m_account.GetAttribute(7) == 0)) {
        // A parent shows the quantity and currency columns its direct sub-accounts need; the
        // account's own row in the data file stays as it is.
        QList<CQords> children;
        CCwPrj select;
        select.SelectByCode(m_accountCode, m_accountList, 2, &children);
        for (const CQords& c : std::as_const(children)) {
            const CQoPrj child(c);
            if (child.GetAttribute(6))
                m_account.SetAttribute(6, 1);
            if (child.GetAttribute(7))
                m_account.SetAttribute(7, 1);
        }
    }
}

// Reloads the rows after the conditions change and rebuilds the columns only when needed. Moving
// between two accounts with the same auxiliary modes and the same quantity and currency attributes
// keeps the present columns.
void CCwPrjDoc::Requery()
{
    const int oldSub = m_hasSub;
    BeforeLoad();
    // m_previous is the account QueryRows last loaded. A change in m_hasSub matters only for an
    // account with auxiliary groups, because only there does it switch the layout. m_shownCount is
    // 0 before any columns exist, which forces the first build.
    const bool rebuild = m_account.GetStr(CQoPrj::ColAuxModes) != m_previous.GetStr(CQoPrj::ColAuxModes)
        || (m_account.CountAuxiliaryGroups() > 0 && oldSub != m_hasSub)
        || m_account.GetAttribute(6) != m_previous.GetAttribute(6)
        || m_account.GetAttribute(7) != m_previous.GetAttribute(7) || m_shownCount == 0;
    if (rebuild)
        LoadData();
    FillBody(1);
    AfterLoad();
    // This comes last because the read-only rules depend on the account found by BeforeLoad and on
    // m_counterpartValid, which QueryRows sets.
    m_readOnly = IsReadOnly();
}

int CCwPrjDoc::queryCombinations(QList<CQords>& out)
{
    CCwBill query;
    return query.BuildBalanceQuery(m_db, qMax(1, m_module), m_account.GetLong(CQoPrj::ColDirection), m_unitCode,
                                   m_account.GetCode(), BookFilter(), out, 1);
}

// Fills m_rows with cell texts and m_rowFlags with one mark string per row. Both are cleared
// first, so a failed query leaves an empty grid rather than the rows of another account.
void CCwPrjDoc::QueryRows()
{
    m_counterpartValid = CheckCounterpartUnit();
    m_previous = m_account;
    m_rows.clear();
    m_rowFlags.clear();
    // Another account's rows: what was typed for the one before was saved or given up.
    ForgetViewEdits();
    const int type = qMax(1, m_module);
    const bool combination = IsCombinationLayout();
    QList<CQords> results;
    int accountBits = 0;
    if (combination) {
        if (queryCombinations(results) < 0)
            return;
        accountBits = (m_account.GetAttribute(0) ? RowInterface : 0) | (m_account.GetAttribute(6) ? RowQuantity : 0)
            | (m_account.GetAttribute(7) ? RowForeign : 0);
    } else {
        QList<CQords> report;
        CCwPrj select;
        // An account that is alone in the list is reported as its own single row. Otherwise the
        // report holds its direct sub-accounts, or the matching level for an empty code.
        if (m_accountList.size() == 1 && m_accountList.first().GetCode() == m_accountCode)
            report = m_accountList;
        else
            select.SelectByCode(m_accountCode, m_accountList, 2, &report);
        CCwBill query;
        if (query.QueryOpeningBalancesOfUnits(m_db, type, m_unitCode, m_accountCode, BookFilter(), report, results) < 0)
            return;
    }
    // A column that is not shown has a negative index, so each use below has to test it before
    // writing to the row.
    const int cDir = ShownColumnIndex(KindDirection);
    const int cCode = ShownColumnIndex(KindAccount);
    const int cName = ShownColumnIndex(KindName);
    const int cQty = ShownColumnIndex(KindQuantity);
    const int cPrice = ShownColumnIndex(KindPrice);
    const int cFor = ShownColumnIndex(KindForeign);
    const int cRate = ShownColumnIndex(KindRate);
    const int cAmt = ShownColumnIndex(KindAmount);
    for (const CQords& r : std::as_const(results)) {
        const CCwBill result(r);
        QStringList row;
        QString marks;
        NewBlankRow(row, marks);
        int bits = accountBits;
        if (combination) {
            for (int i = 0; i < kQoAuxGroups; ++i) {
                const int c = ShownColumnIndex(KindAuxiliary + i);
                if (m_account.GetAuxiliaryModeAt(i) == 0 || c < 0)
                    continue;
                const QString code = result.GetStr(CCwBill::ColAux0 + i).trimmed();
                row[c] = code;
                CQoPrj subject;
                QString checked = code;
                // The check gets a copy of the code, so the cell and the hidden text keep the code
                // as stored. Any answer but 1 marks the cell, while any positive answer still
                // supplies a name; an answer of 2 therefore gives a cell that is both marked and
                // named.
                const int answer = subject.CheckAccount(m_db, QoAccountSubjects + i, &checked, &m_unitCode, 0);
                if (answer != 1 && c < marks.size())
                    marks[c] = u'1';
                if (answer > 0)
                    row[m_shownCount + 1 + i] = QStringLiteral("%1 %2").arg(code, subject.GetName());
            }
            if (cDir >= 0)
                row[cDir] = DebitCreditText(int(m_account.GetLong(CQoPrj::ColDirection)));
        } else {
            CCwPrj account;
            const QString code = result.GetStr(CCwBill::ColAccount).trimmed();
            // A code missing from the list leaves a blank account: the row still shows its code
            // and balances, but has no name and no attribute bits.
            const int found = CCwPrj::FindCodeInArray(code, m_accountList);
            if (found >= 0)
                account = CCwPrj(m_accountList.at(found));
            if (cCode >= 0)
                row[cCode] = code;
            if (cName >= 0)
                row[cName] = account.GetName();
            if (cDir >= 0)
                row[cDir] = DebitCreditText(int(account.GetLong(CQoPrj::ColDirection)));
            CCwPrj select;
            bits = (account.GetAttribute(0) ? RowInterface : 0) | (account.GetAttribute(6) ? RowQuantity : 0)
                | (account.GetAttribute(7) ? RowForeign : 0)
                | (select.SelectByCode(code, m_accountList, 3) > 0 ? RowSubAccounts : 0)
                | (account.CountAuxiliaryGroups() > 0 ? RowGroups : 0);
        }
        // The bits travel as text in the first hidden cell, where RowBits reads them back; the
        // "code name" texts of the auxiliary groups follow in the cells after it.
        row[m_shownCount] = QString::number(bits);
        const double my = result.GetDouble(CCwBill::ColAmount);
        const double nu = result.GetDouble(CCwBill::ColQuantity);
        const double wb = result.GetDouble(CCwBill::ColForeign);
        if (cQty >= 0)
            row[cQty] = DoubleToText(nu);
        // Price and rate are not read from the ledger but derived from the amount: 1200 with a
        // quantity of 4 gives a price of 300. RowToRecords does not read them back either.
        if (cPrice >= 0 && std::fabs(nu) > kTiny)
            row[cPrice] = DoubleToText(my / nu);
        if (cFor >= 0)
            row[cFor] = DoubleToText(wb);
        if (cRate >= 0 && std::fabs(wb) > kTiny)
            row[cRate] = DoubleToText(my / wb);
        if (cAmt >= 0)
            row[cAmt] = DoubleToText(my);
        m_rows << row;
        m_rowFlags << marks;
    }
}

int CCwPrjDoc::RowBits(int row) const
{
    int bits = StrToInt(m_rows.value(row).value(m_shownCount));
    // In the combination layout all rows belong to the same account, so its attributes are added
    // here. A row whose hidden cell was never filled by QueryRows thus gets the same bits as a
    // loaded one.
    if (IsCombinationLayout())
        bits |= (m_account.GetAttribute(0) ? RowInterface : 0) | (m_account.GetAttribute(6) ? RowQuantity : 0)
            | (m_account.GetAttribute(7) ? RowForeign : 0);
    return bits;
}

// Even on an editable sheet, rows flagged as interface accounts, as having sub-accounts or as
// having auxiliary groups stay locked. In the combination layout the groups bit is not set, so
// those rows can be typed into.
bool CCwPrjDoc::IsRowEditable(int row) const
{
    if (m_readOnly)
        return false;
    return (RowBits(row) & (RowInterface | RowSubAccounts | RowGroups)) == 0;
}

// Converts the non-blank grid rows into ledger records and stops at the first problem with 0,
// leaving errorCell as (column, row) for the cursor. It can run several times within one save, so
// it starts by emptying the records and withdrawing the pending question.
int CCwPrjDoc::RowToRecords(QList<CQords>& records, QPoint& errorCell, CQoQuestion& question)
{
    records.clear();
    question.Withdraw();
    const int type = qMax(1, m_module);
    bool notLeaf = false;
    if (!m_accountCode.isEmpty()) {
        CCwPrj check;
        // A negative answer is a failed check, 0 an unknown code, and above 1 an account that is
        // not a leaf. Only a leaf with auxiliary groups is converted by combinations.
        const int answer = check.CheckCode(m_db, type, m_unitCode, m_accountCode);
        if (answer < 0)
            return 0;
        if (answer == 0) {
            m_db->SetErrorText(QStringLiteral("科目：%1不存在！").arg(m_accountCode));
            return 0;
        }
        if (answer > 1)
            notLeaf = true;
        CCwPrj found;
        if (found.FindByUnitCode(m_db, type, m_unitCode, m_accountCode, 0) > 0) {
            // The attributes shown for a parent follow its sub-accounts; keep those.
            const int q = m_account.GetAttribute(6), w = m_account.GetAttribute(7);
            m_account = found;
            if (notLeaf) {
                m_account.SetAttribute(6, q);
                m_account.SetAttribute(7, w);
            }
        }
    }
    const bool combination = m_account.CountAuxiliaryGroups() > 0 && !notLeaf;
    const int cCode = ShownColumnIndex(KindAccount);
    const int cQty = ShownColumnIndex(KindQuantity);
    const int cFor = ShownColumnIndex(KindForeign);
    const int cAmt = ShownColumnIndex(KindAmount);
    for (int r = 0; r < m_rows.size(); ++r) {
        if (IsRowBlank(r))
            continue;
        const QStringList& cells = m_rows.at(r);
        CCwBill record;
        record.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
        record.GetStr(CCwBill::ColAccount) = m_account.GetCode();
        record.GetLong(CCwBill::ColDirection) = m_account.GetLong(CQoPrj::ColDirection);
        errorCell = QPoint(0, r);
        CQoPrj rowAccount(m_account);
        if (combination) {
            for (int i = 0; i < kQoAuxGroups; ++i) {
                const int c = ShownColumnIndex(KindAuxiliary + i);
                const bool carried = m_account.GetAuxiliaryModeAt(i) != 0;
                // The account was read again above, while the columns come from the earlier load.
                // If a group is carried without a column, or has a column but is no longer
                // carried, its subject cannot be matched to a cell, so the save is refused.
                if ((c >= 0) != carried) {
                    m_db->SetErrorText(QStringLiteral("辅助核算模式发生了变化！"));
                    return 0;
                }
                if (!carried)
                    continue;
                QString code = cells.value(c).trimmed();
                record.GetStr(CCwBill::ColAux0 + i) = code;
                CQoPrj subject;
                if (subject.CheckAccount(m_db, QoAccountSubjects + i, &code, &m_unitCode, 0) != 1) {
                    errorCell = QPoint(c, r);
                    return 0;
                }
            }
        } else {
            if (cCode < 0) {
                m_db->SetErrorText(QStringLiteral("无科目代码栏！"));
                return 0;
            }
            QString code = cells.value(cCode).trimmed();
            record.GetStr(CCwBill::ColAccount) = code;
            CQoPrj found;
            if (found.CheckAccount(m_db, type, &code, &m_unitCode, 0) == 0) {
                errorCell = QPoint(cCode, r);
                return 0;
            }
            // An account kept by combinations shows their total here; written back as one
            // row without subjects it would count its balance twice.
            if (found.CountAuxiliaryGroups() > 0)
                continue;
            record.GetLong(CCwBill::ColDirection) = found.GetLong(CQoPrj::ColDirection);
            rowAccount = found;
        }
        double nu = cQty >= 0 ? prjNumberOf(cells.value(cQty)) : 0.0;
        double wb = cFor >= 0 ? prjNumberOf(cells.value(cFor)) : 0.0;
        // The amount is kept to two decimals, so 10.004 is stored as 10.00; quantity and foreign
        // amount are not rounded here. The next two tests drop values the row's own account does
        // not keep, which can happen when a parent shows those columns for another sub-account.
        const double my = RoundDecimal(2, cAmt >= 0 ? prjNumberOf(cells.value(cAmt)) : 0.0);
        if (!rowAccount.GetAttribute(6))
            nu = 0;
        if (!rowAccount.GetAttribute(7))
            wb = 0;
        record.GetDouble(CCwBill::ColAmount) = my;
        record.GetDouble(CCwBill::ColQuantity) = nu;
        record.GetDouble(CCwBill::ColForeign) = wb;
        errorCell = QPoint(qMax(0, cAmt), r);
        // An amount of 500 with a quantity of -3 gives a product of -1 and raises the question; a
        // zero on either side does not. Consent is not tied to a row, so one yes covers the
        // remaining rows of this save. The error text is emptied so that a refusal shows no extra
        // error message.
        if (Sign(my) * Sign(nu) < 0 && !question.IsGranted(ConsentQuantity)) {
            m_db->SetErrorText(QString());
            question.Raise(QStringLiteral("数量、金额不同号！"), ConsentQuantity);
            return 0;
        }
        if (Sign(my) * Sign(wb) < 0 && !question.IsGranted(ConsentForeign)) {
            m_db->SetErrorText(QString());
            question.Raise(QStringLiteral("外币金额、本位币金额不同号！"), ConsentForeign);
            return 0;
        }
        record.SetUnit(m_unitCode);
        record.GetStr(CCwBill::ColRelatedUnit) = m_counterpart;
        // The grid row the record came from, for the duplicate check's cursor.
        record.GetLong(CCwBill::ColLine) = r;
        records << record;
    }
    return 1;
}

// Checks everything before the first write, then saves all records in one transaction. Returns 1
// only after the commit; on failure the typed values stay in the grid, because the edits are
// forgotten only at the very end. A mode other than 0 saves nothing.
int CCwPrjDoc::SaveData(int mode)
{
    if (mode)
        return 0;
    const auto goTo = [this](QPoint cell) {
        m_errorCell = cell;
        if (auto* view = qobject_cast<CQoFormView*>(FindView("CQoFormView")))
            view->SetCurrentCell(cell.y(), cell.x(), 0, kText);
    };
    const auto showError = [this] {
        const QString text = m_db->GetLastError();
        if (!text.isEmpty())
            QoShowMessage(text, QoMsgKind::Error);
    };
    QList<CQords> records;
    QPoint cell(-1, -1);
    CQoQuestion question;
    m_db->SetErrorText(QString());
    // Each attempt runs the whole conversion again, now with the consents given so far. The
    // records in use afterwards therefore come from one complete pass.
    const int converted = AskAndRetry(question, [&] {
        m_db->SetErrorText(QString());
        return RowToRecords(records, cell, question);
    });
    if (!converted) {
        goTo(cell);
        showError();
        return 0;
    }
    // The rows removed for not being leaves are told after the commit, in its notice.
    CQoTransaction trans(m_db);
    if (!trans) {
        showError();
        return 0;
    }
    // The rollback comes before the message, so the transaction is not held open while the user
    // reads it.
    const auto fail = [&] {
        trans.Rollback(false);
        showError();
        return 0;
    };
    // Two rows with the same unit and account combination would compete for one balance. The
    // cursor goes to the later one through its stored grid row, since skipped blank rows shift the
    // numbering: with row 1 blank, record 1 comes from row 2.
    for (int i = 0; i < records.size(); ++i) {
        for (int j = i + 1; j < records.size(); ++j) {
            const CCwBill a(records.at(i));
            if (a.GetUnit() == CCwBill(records.at(j)).GetUnit() && a.SameAccount(records.at(j), false)) {
                goTo(QPoint(0, int(records.at(j).GetLong(CCwBill::ColLine))));
                m_db->SetErrorText(QStringLiteral("出现相同的辅助核算项组合！"));
                return fail();
            }
        }
    }
    if (IsCombinationLayout()) {
        // A combination no longer in the grid has its opening balance removed.
        QList<CQords> existing;
        if (queryCombinations(existing) < 0)
            return fail();
        for (const CQords& e : std::as_const(existing)) {
            bool matched = false;
            for (const CQords& r : std::as_const(records)) {
                if (CCwBill(r).SameAccount(e, false)) {
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            // The removal is a record with the same subjects and zero values, saved like the
            // others. It is added after the duplicate check, and only in the combination layout,
            // where a missing row means that the user took it out.
            CCwBill zero(e);
            zero.GetDouble(CCwBill::ColAmount) = 0;
            zero.GetDouble(CCwBill::ColQuantity) = 0;
            zero.GetDouble(CCwBill::ColForeign) = 0;
            zero.SetUnit(m_unitCode);
            zero.GetStr(CCwBill::ColRelatedUnit) = m_counterpart;
            records << zero;
        }
    }
    m_counterpartValid = CheckCounterpartUnit();
    if (!m_counterpartValid)
        return fail();
    CQodw unit;
    if (unit.CheckCode(m_db, 0, QString(), m_unitCode) != 1)
        return fail();
    const int type = qMax(1, m_module);
    const CQoBookFilter filter = BookFilter();
    // Each row is saved and logged by the ledger; the rows are kept together.
    for (const CQords& r : std::as_const(records)) {
        CCwBill record(r);
        if (!record.SaveOpeningBalances(m_db, type, record.GetUnit(), 1, filter))
            return fail();
    }
    if (!trans.Commit()) {
        showError();
        return 0;
    }
    ForgetViewEdits();
    return 1;
}

void CCwPrjDoc::DefineVariables()
{
    SetVariable(QStringLiteral("#cw_code"), m_account.GetCode(), QStringLiteral("科目代码"));
    SetVariable(QStringLiteral("#cw_name"), m_account.GetName(), QStringLiteral("科目名称"));
    QString counterpart;
    if (!m_counterpart.isEmpty()) {
        CQodw external;
        if (external.FindByTypeCode(m_db, 1, m_counterpart, 0) > 0)
            counterpart = QStringLiteral("(%1)").arg(external.GetName());
    }
    // The brackets belong to the value, because the head note joins the unit name and #hb_name
    // directly; without a counterpart nothing is left behind it.
    SetVariable(QStringLiteral("#hb_name"), counterpart, QStringLiteral("对方单位"));
}

void CCwPrjDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base class answers first and the cases below override it. The hide pointer may be null,
    // so it is tested before each write.
    CCwDoc::GetCommandTip(commandId, hide, text);
    const auto enable = [&](const QString& prompt) {
        text = prompt;
        if (hide)
            *hide = 0;
    };
    switch (commandId) {
    case 43030: case 57605: case 57643: case 57644:
        if (hide)
            *hide = 1;
        break;
    case 43043: enable(QStringLiteral("查找科目")); break;
    case 43044: enable(QStringLiteral("查账")); break;
    case 57600: enable(QStringLiteral("新增科目")); break;
    case 57601: enable(QStringLiteral("修改科目")); break;
    case 57603: enable(QStringLiteral("保存余额")); break;
    default: break;
    }
}

void CCwPrjDoc::SaveConditions()
{
    // The order must follow the condition enum, since InitDefaults and ApplyConditions read the
    // entries by position.
    m_conditions = QStringList{m_accountCode, m_counterpart, QStringLiteral("0")};
    CCwDoc::SaveConditions();
}

void CCwPrjDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.SetPackedFlags(0);
    form.SetName(QStringLiteral("年初科目余额") + (m_internal ? QStringLiteral("（内部交易部分）") : QString()));
}

void CCwPrjDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    QList<CQoFormFormula>& c = form.columns;
    if (IsCombinationLayout()) {
        for (int i = 0; i < kQoAuxGroups; ++i) {
            if (m_account.GetAuxiliaryModeAt(i) == 0)
                continue;
            // A group without an entry in the loaded list is headed by a letter: index 0 gives A,
            // index 2 gives C.
            const QString name = m_groups.size() > i ? CQoPrj(m_groups.at(i)).GetName() : QString(QChar(u'A' + i));
            AddFormColumn(c, KindAuxiliary + i, 2530, 0, 0, name + QStringLiteral("/STRING/LEFT"));
        }
    } else {
        AddFormColumn(c, KindAccount, 1030, 0, 0, QStringLiteral("科目代码/STRING/LEFT"));
        AddFormColumn(c, KindName, 3099, 0, 0, QStringLiteral("科目名称/STRING/LEFT"));
    }
    AddFormColumn(c, KindDirection, 303, 0, 0, QStringLiteral("方\\向/STRING/MID/0211"));
    const QString s = m_account.GetStr(CQoPrj::ColQuantityUnit).trimmed().isEmpty() ? QStringLiteral("0200")
                                                                                     : QStringLiteral("0210");
    const QString t = m_account.GetStr(CQoPrj::ColCurrency).trimmed().isEmpty() ? QStringLiteral("0200")
                                                                                : QStringLiteral("0210");
    if (m_account.GetAttribute(6)) {
        AddFormColumn(c, KindQuantity, 1018, 0, 4, QStringLiteral("数量/NUMBER/RIGHT/") + s);
        AddFormColumn(c, KindPrice, 1018, 2, 4, QStringLiteral("单价/NUMBER/RIGHT/") + s);
    }
    if (m_account.GetAttribute(7)) {
        AddFormColumn(c, KindForeign, 1018, 0, 4, QStringLiteral("外币/NUMBER/RIGHT/") + t);
        AddFormColumn(c, KindRate, 1018, 2, 4, QStringLiteral("汇率/NUMBER/RIGHT/") + t);
    }
    AddFormColumn(c, KindAmount, 1218, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
}

// Repeats the choices of DefineColumns by column kind, so a column added there needs a case here
// as well; unknown kinds are hidden.
int CCwPrjDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    const int k = form.columns.value(column).Identifier();
    const bool combination = IsCombinationLayout();
    if (k == KindAccount || k == KindName)
        return combination ? 0 : 1;
    if (k >= KindAuxiliary && k < KindAuxiliary + kQoAuxGroups)
        return combination && m_account.GetAuxiliaryModeAt(k - KindAuxiliary) != 0 ? 1 : 0;
    if (k == KindQuantity || k == KindPrice)
        return m_account.GetAttribute(6) ? 1 : 0;
    if (k == KindForeign || k == KindRate)
        return m_account.GetAttribute(7) ? 1 : 0;
    if (k == KindDirection || k == KindAmount)
        return 1;
    return 0;
}

void CCwPrjDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 0, 0, 0, 10, 0, QStringLiteral("科目"), QStringLiteral("科目：#cw_code #cw_name"));
    AddFormHeadNote(n, 0, 0, 45, 0, 0, QStringLiteral("起始年度"), QStringLiteral("#by 年度"));
    AddFormHeadNote(n, 1, 0, 0, 10, 0, QStringLiteral("单位"), QStringLiteral("单位：#co_name#hb_name"));
    AddFormHeadNote(n, 1, 0, 80, 1, 0, QStringLiteral("主管名"), QStringLiteral("会计主管：#co_manager"));
}

int CCwPrjDoc::UsesSavedTemplatePart(int part)
{
    return part == 0 || part == 3 ? 1 : 0;
}

// Adds one row to the running sums. In the signed columns a row whose direction text is that of -1
// is subtracted, so 500 one way and 200 the other total 300. Without a direction column everything
// is added. Rounding to six decimals at each step keeps binary remainders from building up.
void CCwPrjDoc::AddRowToTotals(const QStringList& row, QList<double>& sums)
{
    const int cDir = ShownColumnIndex(KindDirection);
    const double sign = cDir >= 0 && row.value(cDir).trimmed() == DebitCreditText(-1) ? -1.0 : 1.0;
    for (int p = 0; p < m_shownCount && p < sums.size(); ++p) {
        const int m = m_columnMap[p];
        if (!IsNumberColumn(p) || m_totalMode.value(m) != 1)
            continue;
        const int k = KindOf(p);
        const bool signedColumn = k == KindQuantity || k == KindForeign || k == KindAmount || k == 12 || k == 13
            || k == 22;
        sums[p] = RoundDecimal(6, sums[p] + (signedColumn ? sign : 1.0) * StrToDouble(row.value(p)));
    }
}

int CCwPrjDoc::GetFormNumber()
{
    return m_formNumber;
}

// Packs the layout into one number: 1 for combinations, 2 for quantity, 4 for currency and 8 for
// each auxiliary group. A combination account with quantity and two groups gives 1 + 2 + 16 = 19.
// Returns 1 when the number changed.
int CCwPrjDoc::RecomputeFlags()
{
    const int old = m_formNumber;
    m_formNumber = (IsCombinationLayout() ? 1 : 0) + 2 * (m_account.GetAttribute(6) ? 1 : 0)
        + 4 * (m_account.GetAttribute(7) ? 1 : 0) + 8 * m_account.CountAuxiliaryGroups();
    return m_formNumber != old ? 1 : 0;
}

QString CCwPrjDoc::GetCellText(int row, int column, const QString& area)
{
    // Calls the CQoDoc version by name, so any handling that CCwDoc adds does not apply here.
    return CQoDoc::GetCellText(row, column, area);
}

QString CCwPrjDoc::GetRowPeriodText(int)
{
    // Opening balances are typed only in the start year, so each row reports that year whatever
    // its index.
    return QString::number(GetStartYear());
}
