/*
 * Edits the item lines of a payment-in slip in a grid and turns them into bill rows. SetAccount
 * finds the item group that the name lookup, the picker and the collecting depend on, so it
 * belongs before FillRows. FillRows moves m_rows into the cells and empties the list; from then on
 * the cells hold the data until CollectPaymentItems checks them and builds m_rows anew. Changes of
 * the content are reported through onContentChanged with a fresh total.
 */
#include "cashier/JkGrid.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CQoPrj.h"
#include "controls/grid/GridEditors.h"
#include "cashier/YsMoney.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"

CJkGrid::CJkGrid(CQodbs* db, QWidget* parent)
    : CMSFlexGrid(parent)
    , m_db(db)
{
    CreateGrid();
}

void CJkGrid::SetAccount(const QString& unit, const QString& account)
{
    m_unit = unit;
    m_account = account;
    CQoPrj prj;
    // An empty account skips the query. An account that is not found gives -1, the value the other
    // methods test before they touch item codes.
    m_group = !account.isEmpty() && prj.FindByUnitCode(m_db, QoAccountLedger, unit, account, 0) > 0
        ? prj.GetSingleAuxiliaryGroup()
        : -1;
}

CQoGridCol CJkGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    switch (col) {
    case 0:
        d.width = 300;
        d.alignment = 4;
        break;
    case 1:
        d.caption = QStringLiteral("代码");
        d.width = 1000;
        d.locked = 0;
        d.editorKind = 2;
        d.inputFormat = QStringLiteral("STRING DIGIT");
        d.maxLength = 30;
        break;
    case 2:
        d.caption = QStringLiteral("项目名称");
        d.width = 3300;
        break;
    default:
        d.caption = QStringLiteral("金额");
        d.width = 1500;
        d.locked = 0;
        d.alignment = 7;
        d.inputFormat = QStringLiteral("NUMBER");
        d.maxLength = 16;
        d.maxDecimals = 2;
        d.minDecimals = 2;
        break;
    }
    return d;
}

QString CJkGrid::itemName(const QString& code) const
{
    if (code.isEmpty() || m_group < 0)
        return QString();
    CQoPrj item;
    return item.FindByUnitCode(m_db, QoAccountSubjects + m_group, m_unit, code, 0) > 0 ? item.GetName() : QString();
}

void CJkGrid::FillRows()
{
    for (int c = 0; c < 4; ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    // With no group from the account, the first filled auxiliary column of the first row decides
    // for the whole slip: if ColAux0 + 4 is the first one with a code, group 4 is used for the
    // rows below.
    int group = m_group;
    // A stored slip whose account no longer has one item group still shows its codes.
    for (int g = 0; group < 0 && !m_rows.isEmpty() && g < 15; ++g) {
        if (!m_rows.first().GetStr(CYsMoney::ColAux0 + g).isEmpty())
            group = g;
    }
    // itemName reads m_group, so the fallback group is lent to it during the loop and taken back
    // afterwards; ItemGroup() still answers -1 for such an account.
    const int saved = m_group;
    m_group = group;
    for (const CQords& row : std::as_const(m_rows)) {
        const int r = Rows();
        InsertRow(r);
        SetTextMatrix(r, 3, QString::number(row.GetDouble(CYsMoney::ColAmount), 'f', 2));
        if (group >= 0) {
            const QString code = row.GetStr(CYsMoney::ColAux0 + group);
            SetTextMatrix(r, 1, code);
            SetTextMatrix(r, 2, itemName(code));
        }
    }
    m_group = saved;
    m_rows.clear();
}

void CJkGrid::OnCellChanged(int, int)
{
    if (!onContentChanged)
        return;
    bool free = true;
    double total = 0;
    for (int r = FixedRows(); r < Rows(); ++r) {
        if (!TextMatrix(r, 1).trimmed().isEmpty())
            free = false;
        total += TextMatrix(r, 3).remove(u',').toDouble();
    }
    const QString text = DoubleToText(total);
    onContentChanged(free, text.isEmpty() ? QStringLiteral("0") : text);
}

void CJkGrid::EndCellEdit()
{
    // The base call comes first because the name lookup reads the code from the cell, not from the
    // editor.
    CMSFlexGrid::EndCellEdit();
    if (Col() == 1 && m_group >= 0)
        SetTextMatrix(Row(), 2, itemName(TextMatrix(Row(), 1).trimmed()));
}

void CJkGrid::ToggleCheck()
{
    CMSFlexGrid::ToggleCheck();
    const int row = Row();
    if (Col() != 1 || m_group < 0 || row < FixedRows())
        return;
    CQoGridEdit* edit = EditEditor();
    // While the editor is open its text is newer than the cell's, so the picker starts from the
    // editor.
    const bool editing = edit && edit->isVisibleTo(viewport());
    QString code = (editing ? edit->text() : TextMatrix(row, 1)).trimmed();
    if (!PickItemCode(m_group, code))
        return;
    // With an open editor the choice takes the normal way through EndCellEdit, which also fills in
    // the name. Without one the cells are written directly, and the change report and the trailing
    // blank row have to be requested by hand.
    if (editing) {
        edit->setText(code);
        EndCellEdit();
        return;
    }
    SetTextMatrix(row, 1, code);
    SetTextMatrix(row, 2, itemName(code));
    OnCellChanged(row, 1);
    AppendBlankRowIfNeeded();
}

bool CJkGrid::PickItemCode(int group, QString& code)
{
    CCwPrjDlg dlg(m_db, 1, QoAccountSubjects + group, this, code);
    dlg.SetUnitCode(m_unit);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    code = dlg.Record().GetCode();
    return !code.isEmpty();
}

bool CJkGrid::fail(int row, int col, const QString& message)
{
    // An empty message means that the connection already holds the reason, which must not be
    // overwritten.
    if (!message.isEmpty())
        m_db->SetErrorText(message);
    setFocus();
    SetSelection(col, row, col, row);
    return false;
}

bool CJkGrid::CollectPaymentItems(const CYsMoney& bill)
{
    m_rows.clear();
    CQoPrj account;
    if (account.CheckCode(m_db, QoAccountLedger, m_unit, m_account) != 1) {
        if (m_db->GetLastError().isEmpty())
            m_db->SetErrorText(QStringLiteral("缴款会计科目“%1”不存在，或非末级！").arg(m_account));
        return false;
    }
    // The group is looked up again at collecting time, so the codes go into the column that the
    // account's current record calls for.
    SetAccount(m_unit, m_account);
    if (m_group < 0) {
        m_db->SetErrorText(QStringLiteral("支出项目会计科目需要带“应付单位”以外的辅助核算！"));
        return false;
    }
    for (int r = FixedRows(); r < Rows(); ++r) {
        if (IsRowEmpty(r))
            continue;
        CYsMoney item(bill);
        item.GetDouble(CYsMoney::ColAmount) = TextMatrix(r, 3).remove(u',').toDouble();
        // Zero, negative and unreadable amounts stop here; with two decimals the smallest accepted
        // amount is 0.01. After a failure m_rows may hold the lines before the bad one, so it is
        // complete only when the result is true.
        if (item.GetDouble(CYsMoney::ColAmount) < 0.001)
            return fail(r, 3, QStringLiteral("未录入有效的金额！"));
        const QString code = TextMatrix(r, 1).trimmed();
        if (code.isEmpty())
            return fail(r, 1, QStringLiteral("未录入缴款项目！"));
        // Clearing the old error first lets the test below tell a message set by CheckCode from
        // one left by an earlier call.
        m_db->SetErrorText(QString());
        if (CQoPrj().CheckCode(m_db, QoAccountSubjects + m_group, m_unit, code) != 1)
            return fail(r, 1, m_db->GetLastError().isEmpty() ? QStringLiteral("缴款项目“%1”不存在，或非末级！").arg(code)
                                                            : QString());
        item.GetStr(CYsMoney::ColAux0 + m_group) = code;
        m_rows << item;
    }
    return true;
}
