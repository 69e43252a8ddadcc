/*
 * Sums chosen vouchers by account and shows the totals as a read-only table. AskConditions lets
 * the user pick the vouchers and keeps their keys, unit and period; QueryRows then sums them for
 * the accounts directly under m_parent and refills the body. DefineVariables turns the keys and
 * the attachment total into the texts that the head notes print. To show another level, the parent
 * account is set first and the rows are queried again.
 */
#include "vouchers/CwpzSumDoc.h"

#include "accounts/CQoPrj.h"
#include "codetables/PeriodChecks.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "views/ViewDialogs.h"
#include "vouchers/CwPzDlg.h"
#include "vouchers/VoucherConditions.h"

namespace {

// The condition texts the summary keeps of the voucher directory's.
constexpr int kSummaryConditions = 20;

// A key as the header shows it: without the empty unit part.
QString shownKey(const QString& key)
{
    // A key without a unit ends in its separator: "202403_12_" becomes "202403_12", while
    // "202403_12_01" stays as it is.
    QString k = key.trimmed();
    while (k.endsWith(u'_'))
        k.chop(1);
    return k;
}

} // namespace

CCwpzSumDoc::CCwpzSumDoc()
{
    // InitDefaults sets these two values again, so a change has to be made in both places.
    m_hiddenCells = 1;
    m_docKind = 2;
}

// The summary covers one month, which becomes both ends of the period.
void CCwpzSumDoc::SetChosenVouchers(const QString& keys, const QString& month)
{
    m_vouchers = keys;
    SetPeriod(month, month);
}

QString CCwpzSumDoc::RowAccount(int row) const
{
    const int column = ColumnOf(KindAccount, 0);
    // ColumnOf gives a negative column when the layout has no account column, and the cursor may
    // stand on a row that does not exist.
    if (column < 0 || row < 0 || row >= m_rows.size())
        return QString();
    return m_rows.at(row).value(column).trimmed();
}

bool CCwpzSumDoc::HasSeveralSubAccounts(const QString& code)
{
    if (code.isEmpty() || !m_db)
        return false;
    // A count of one, zero or below zero answers false, so a failed count simply leaves the way
    // down closed.
    CQoPrj counter;
    return counter.CountByCode(m_db, qMax(1, m_module), m_unitCode, code, 3) > 1;
}

// Looks along the account's path for codes that are a true beginning of the given one; the last
// match stays. With the path 1001, 100101, 10010101 and the code 10010101, the parent is first
// 1001 and then 100101. This relies on the path running from the top downwards. A first-level
// account finds no match and returns true with an empty parent.
bool CCwpzSumDoc::ParentOf(const QString& code, QString& parent)
{
    parent.clear();
    QList<CQords> path;
    CQoPrj reader;
    if (reader.LoadPath(m_db, qMax(1, m_module), m_unitCode, code, path) < 0)
        return false;
    for (const CQords& r : std::as_const(path)) {
        const QString c = CQoPrj(r).GetCode();
        if (c != code && code.startsWith(c))
            parent = c;
    }
    return true;
}

void CCwpzSumDoc::ShowPendingError()
{
    const QString error = m_db ? m_db->GetLastError() : QString();
    QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
}

// ----------------------------------------------------------------------------- opening

void CCwpzSumDoc::InitDefaults()
{
    m_hiddenCells = 1;
    m_parent.clear();
    // A list shorter than the summary needs is taken as not yet filled. A complete one is kept, so
    // the conditions chosen last are offered again.
    if (m_conditions.size() < kSummaryConditions) {
        QoVoucherConditions fresh;
        fresh.period = m_db ? m_db->GetServerTime(QStringLiteral("%Y%m%d")) : QString();
        fresh.date = CompleteDateText(QString());
        fresh.flagFilter = QStringLiteral("-1");
        m_conditions = fresh.ToList();
    }
    m_attachments = 0;
    m_docKind = 2;
    const int kinds = m_db ? DetectChartAccountKinds(m_db) : -1;
    // The sign is tested before the bit because -1 has every bit set: -1 & 2 is 2, and a failed
    // detection would otherwise count as a budget chart.
    m_budgetChart = kinds >= 0 && (kinds & 2) ? 1 : 0;
    CCwDoc::InitDefaults();
}

// Returns 1 only when the dialog was accepted with at least one voucher chosen. Cancelling leaves
// conditions, unit and vouchers untouched, whereas accepting replaces them even if nothing was
// selected.
int CCwpzSumDoc::AskConditions(int)
{
    CCwPzDlg dlg(m_db, QoLedgerBook1, QoVoucherConditions::FromList(m_conditions), 1);
    dlg.SetParallel(m_budgetChart != 0, 0);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    m_conditions = dlg.Conditions().ToList();
    SetUnit(dlg.UnitCode());
    SetChosenVouchers(dlg.SelectedKeys(), dlg.Conditions().period);
    return CountDelimitedFields(m_vouchers, u';') >= 1 ? 1 : 0;
}

void CCwpzSumDoc::FillBody(int)
{
    CCwDoc::FillBody(1);
}

void CCwpzSumDoc::QueryRows()
{
    // Cleared before anything can fail, so an error leaves an empty table and not the rows of an
    // earlier selection.
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_db)
        return;
    QList<CQords> found;
    int attachments = 0;
    int n = -1;
    {
        // The query writes its keys as work rows; rolling back takes them away again.
        CQoTransaction trans(m_db, CQoTransaction::ShowErrors);
        if (!trans)
            return;
        CCwBill query;
        // The result is read into memory here, so it outlives the rollback below.
        n = query.QueryVoucherSummary(m_db, QoLedgerBook1, m_vouchers, m_unitCode, m_parent, found);
        // The attachment total comes back in the query object itself, not in the rows. It stays in
        // a local until the query is known to have succeeded.
        attachments = int(query.GetLong(CCwBill::ColAttachments));
        CQoShowErrors quiet(m_db, false);
        trans.Rollback(false);
    }
    // Tested only after the rollback, so the work rows are removed on a failure too.
    if (n < 0) {
        ShowPendingError();
        return;
    }
    m_attachments = attachments;
    const int type = qMax(1, m_module);
    const int codeColumn = ColumnOf(KindAccount, 0);
    const int nameColumn = ColumnOf(KindName, 0);
    const int debitColumn = ColumnOf(KindDebit, 0);
    const int creditColumn = ColumnOf(KindCredit, 0);
    for (const CQords& r : std::as_const(found)) {
        QStringList row;
        QString marks;
        NewBlankRow(row, marks);
        const QString code = r.GetStr(CCwBill::ColAccount).trimmed();
        CQoPrj account;
        // An account that cannot be found leaves the name empty, but its row and totals are still
        // shown.
        const QString name = account.FindByUnitCode(m_db, type, m_unitCode, code, 0) > 0 ? account.GetName() : QString();
        const auto put = [&row](int column, const QString& text) {
            // A layout may lack a column, for which ColumnOf gives a negative index; the value is
            // then dropped.
            if (column >= 0 && column < row.size())
                row[column] = text;
        };
        put(codeColumn, code);
        put(nameColumn, name);
        // The name is also kept in the hidden cell, where it is available even if the layout has
        // no name column.
        put(HiddenIndex(0, HidName), name);
        // In this result the amount column carries the debit total and the quantity column the
        // credit total.
        put(debitColumn, DoubleToText(r.GetDouble(CCwBill::ColAmount)));
        put(creditColumn, DoubleToText(r.GetDouble(CCwBill::ColQuantity)));
        m_rows << row;
        m_rowFlags << QString();
    }
    // Runs after the query because #fjsu takes the attachment total set above.
    DefineVariables();
}

// ----------------------------------------------------------------------------- layout

void CCwpzSumDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("记账凭证汇总表"));
    form.SetPackedFlags(0);
    form.SetTopNum(1);
}

void CCwpzSumDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    QList<CQoFormFormula>& c = form.columns;
    AddFormColumn(c, KindAccount, 1414, 0, 0, QStringLiteral("会计科目/CLASSNOSTRING/LEFT/00000"));
    AddFormColumn(c, 100 + KindName, 4550, 0, 0, QStringLiteral("科目名称/STRING/LEFT/00000"));
    AddFormColumn(c, KindDebit, 1515, 2, 2, QStringLiteral("借方发生额/NUMBER/RIGHT"));
    AddFormColumn(c, KindCredit, 1515, 2, 2, QStringLiteral("贷方发生额/NUMBER/RIGHT"));
}

int CCwpzSumDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    // The name column was added with the identifier 100 + KindName, so it gets 2 here like any
    // column that is not one of the three tested.
    const int k = form.columns.value(column).Identifier();
    return k == KindAccount || k == KindDebit || k == KindCredit ? 1 : 2;
}

void CCwpzSumDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 0, 0, 0, 10, 0, QStringLiteral("主体名"), QString());
    // #pzh0, #pzh1, #pzsu and #fjsu in these notes must match the names set in DefineVariables.
    AddFormHeadNote(n, 0, 0, 39, 1, 0, QStringLiteral("凭证号"), QStringLiteral("#pzh0～#pzh1"));
    AddFormHeadNote(n, 0, 0, 70, 1, 0, QStringLiteral("汇总凭证、附件数"), QStringLiteral("汇总凭证：#pzsu张、附件：#fjsu张"));
    AddFormHeadNote(n, 1, 0, 0, 1, 0, QStringLiteral("主管名"), QStringLiteral("会计主管：#co_manager"));
    AddFormHeadNote(n, 1, 0, 50, 1, 0, QStringLiteral("制表员"), QStringLiteral("制表：#cur_opr_name"));
    AddFormHeadNote(n, 1, 0, 90, 1, 0, QStringLiteral("页码"), QStringLiteral("#normal_print- #pp/#pt -"));
    AddFormHeadNote(n, 1, 0, 91, 1, 0, QStringLiteral("套打页码"), QStringLiteral("#print_without_line#pp/#pt"));
}

void CCwpzSumDoc::DefineVariables()
{
    CCwDoc::DefineVariables();
    const int count = CountDelimitedFields(m_vouchers, u';');
    SetVariable(QStringLiteral("#pzh0"), shownKey(m_vouchers.section(u';', 0, 0)), QStringLiteral("起始凭证号"));
    // With three keys the last one is section 2. With none, qMax keeps the index at 0 and the text
    // is empty.
    SetVariable(QStringLiteral("#pzh1"), shownKey(m_vouchers.section(u';', qMax(0, count - 1), qMax(0, count - 1))),
                QStringLiteral("终止凭证号"));
    SetVariable(QStringLiteral("#pzsu"), QString::number(count), QStringLiteral("汇总凭证数"));
    SetVariable(QStringLiteral("#fjsu"), QString::number(m_attachments), QStringLiteral("汇总附件数"));
}

// ----------------------------------------------------------------------------- texts

QString CCwpzSumDoc::GetRowPeriodText() const
{
    // "202403" gives "2024".
    return m_periodBegin.left(4);
}

void CCwpzSumDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base class goes first, so its texts for these two ids are overwritten below.
    CCwDoc::GetCommandTip(commandId, hide, text);
    if (commandId != CmdBackToParent && commandId != CmdIntoSubAccounts)
        return;
    text = commandId == CmdBackToParent ? QStringLiteral("返父目") : QStringLiteral("进子目");
    // The caller may pass no hide flag; where there is one, both commands are marked as shown.
    if (hide)
        *hide = 0;
}

// In the columns from the account up to kind 9 the tip is the card of the row's account. Other
// columns, other areas and rows without an account give none.
QString CCwpzSumDoc::GetCellTip(int row, int column, const QString& area, int*)
{
    if (area != QLatin1String("TEXT") || ColumnOf(KindAccount, 0) < 0)
        return QString();
    const int k = KindOf(column);
    if (k < KindAccount || k > 9)
        return QString();
    const QString code = RowAccount(row);
    if (code.isEmpty())
        return QString();
    CQoPrj account;
    return account.FormatAsText(m_db, qMax(1, m_module), m_unitCode, code);
}
