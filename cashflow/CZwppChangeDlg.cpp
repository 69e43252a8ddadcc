/*
 * Converts the lines of a voucher from budget to financial accounts or the other way round, using
 * the stored pairings. PrepareConversion decides the direction and converts each line, keeping
 * source lines, converted lines and target lists in step by index. When every line has exactly one
 * target, a question is enough and the dialog is not shown; otherwise a tree lists the targets
 * under each line. The choices are then written into the converted lines, and rows with the same
 * account are combined last. The caller must set m_source before Run, which
 * InstallPairingConversion does for the voucher editor's hook.
 */
#include "cashflow/CZwppChangeDlg.h"

#include "accounts/CQoPrj.h"
#include "cashflow/CZwpp.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CCwBill.h"
#include "ledger/CwEditorHooks.h"
#include "ledger/CwLookups.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The target text into the converted line; the groups the target account carries and the
// target leaves open keep the source line's codes.
void applyTarget(CQodbs* db, const QString& target, const CQords& source, CQords& converted)
{
    SetRecordAccountCodes(target, converted);
    CQoPrj account;
    // A target account missing from the chart is no reason for a message here; the line just keeps
    // the codes the target gave.
    CQoShowErrors quiet(db, false);
    if (account.FindByUnitCode(db, QoAccountLedger, converted.GetUnit(), converted.GetStr(CCwBill::ColAccount), 0) <= 0)
        return;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        QString& code = converted.GetStr(CCwBill::ColAux0 + g);
        // A code named by the target wins. If the target is plain 1001, its account uses group A
        // and the source line has A01, the converted line gets A01.
        if (code.isEmpty() && account.GetAuxiliaryModeAt(g) != 0)
            code = source.GetStr(CCwBill::ColAux0 + g);
    }
}

// "1001 科目1001": the composite text and the name the chart gives the entry.
QString entryCaption(CQodbs* db, const QString& unit, const QString& text)
{
    if (text.isEmpty())
        return QString();
    CQoPrj account;
    CQoShowErrors quiet(db, false);
    // An entry that fails the check is still listed, by its text alone and without a message.
    if (!account.CheckAccountEntry(db, QoAccountLedger, true, false, 0, text, unit))
        return text;
    return text + u' ' + account.GetName();
}

} // namespace

// Returns the number of targets found: 1 is a clear conversion, 0 or several need the user.
int ConvertLineByPairing(CQodbs* db, bool budgetSource, const QList<CQords>& pairings, const CQords& source,
                         CQords& converted, QStringList& alternatives)
{
    const int sourceSide = budgetSource ? CZwpp::BudgetSide : CZwpp::FinancialSide;
    const int targetSide = budgetSource ? CZwpp::FinancialSide : CZwpp::BudgetSide;
    // Starting from a copy keeps amount, direction and the other fields of the source. The account
    // codes are emptied next, so a line without a pairing comes back with no account instead of
    // its old one.
    converted = source;
    for (int c = CCwBill::ColAccount; c < CCwBill::ColAux0 + kQoAuxGroups; ++c)
        converted.GetStr(c).clear();
    alternatives.clear();
    const CCwBill line(source);
    qsizetype found = pairings.size() - 1;
    // Searches from the end, so the last matching pairing in the list decides which source account
    // counts.
    while (found >= 0 && !line.MatchesAccount(MakeBillFromPairing(pairings.at(found), sourceSide)))
        --found;
    if (found < 0)
        return 0;
    const QString sourceText = MakeBillFromPairing(pairings.at(found), sourceSide).AccountKey();
    // Collects the targets of pairings with exactly the same source text, so targets of 5001 do
    // not mix with those of 5001 with A01. For 5001 to 1001 followed by 5001 to 1002, the walk
    // applies 1002 and then 1001: the converted line ends with the first target, and prepending
    // restores the list order.
    for (qsizetype i = found; i >= 0; --i) {
        if (MakeBillFromPairing(pairings.at(i), sourceSide).AccountKey() != sourceText)
            continue;
        const QString target = MakeBillFromPairing(pairings.at(i), targetSide).AccountKey();
        applyTarget(db, target, source, converted);
        alternatives.prepend(target);
    }
    return int(alternatives.size());
}

// ---------------------------------------------------------------------------------------------
// The tree

CZwppChangeTree::CZwppChangeTree(CZwppChangeDlg* dlg)
    : CQoTreeCtrl(dlg)
    , m_dlg(dlg)
{
    setHeaderHidden(true);
    SetContextMenuOn(0);
}

int CZwppChangeTree::CanChangeCheck(QTreeWidgetItem* item, int check)
{
    // While the tree is being filled, the program itself sets the checks, including that of a
    // single target, which the rules below would refuse.
    if (m_dlg->IsInitialising())
        return 1;
    int line = -1;
    int alternative = -1;
    if (!m_dlg->FindLineItem(item, line, alternative) || alternative < 0)
        return 0;
    // A checked target stays checked: choosing another one is what unchecks it.
    if (check != 0 || m_dlg->m_alternatives.value(line).size() < 2)
        return 0;
    // Clears the line's checks before the new one is allowed, so its targets behave like radio
    // buttons.
    SetTreeItemCheck(this, item->parent(), 0);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The dialog

CZwppChangeDlg::CZwppChangeDlg(const QString& unit, CQodbs* db, QWidget* parent)
    : CQoVrlDlg(962, nullptr, db, parent)
    , m_unit(unit)
{
    setWindowTitle(QStringLiteral("预算、财务分录互相转换"));
    auto* box = new QVBoxLayout(this);
    m_tree = new CZwppChangeTree(this);
    m_tree->SetDb(db);
    SetCtrlId(m_tree, IdTree);
    m_tree->setMinimumSize(360, 240);
    box->addWidget(m_tree, 1);
    auto* row = new QHBoxLayout;
    box->addLayout(row);
    AddOkCancelButtons(row, this);
}

// Marks the stop as an error with a text to show. The false becomes the 0 of PrepareConversion.
bool CZwppChangeDlg::refuse(const QString& message)
{
    Db()->SetErrorText(message);
    m_refused = true;
    return false;
}

// Returns 1 to go on and 0 to stop; m_refused tells an error, which Run shows, from the user
// declining the question.
int CZwppChangeDlg::PrepareConversion()
{
    CQodbs* db = Db();
    m_refused = false;
    m_needsChoice = false;
    m_converted.clear();
    m_alternatives.clear();
    // Must come before the counting below, which reads the class from each line.
    if (FillLineAccountClasses(db, QoLedgerBook1, m_source) < 0) {
        m_refused = true;
        return 0;
    }
    const int budget = CountLinesByKind(true, m_source);
    const int financial = CountLinesByKind(false, m_source);
    // The direction is taken for the voucher as a whole, so lines of both kinds leave no single
    // source side.
    if (budget > 0 && financial > 0)
        return refuse(QStringLiteral("当前凭证中%1、%2两类分录都有，不能再转换").arg(GetHalfCaption(1), GetHalfCaption(0)));
    if (budget == 0 && financial == 0)
        return refuse(QStringLiteral("没有分录行"));
    m_budgetSource = budget > 0;
    QList<CQords> pairings;
    int found = 0;
    {
        // Silent because Run shows the error itself; the block ends the silence right after the
        // select.
        CQoShowErrors quiet(db, false);
        found = CZwpp::SelectPairings(db, m_budgetSource ? CZwpp::BudgetSide : CZwpp::FinancialSide, pairings);
    }
    // A table that cannot be read says why, not that nothing is set up.
    if (found < 0) {
        m_refused = true;
        return 0;
    }
    if (found == 0)
        return refuse(QStringLiteral("没有设置预算、财务会计科目关联"));
    for (const CQords& line : std::as_const(m_source)) {
        CQords converted;
        QStringList alternatives;
        // A line with no target also sets the flag, so the tree shows it to the user instead of
        // the conversion passing unseen. Its entries are appended all the same, to keep the
        // indexes in step.
        if (ConvertLineByPairing(db, m_budgetSource, pairings, line, converted, alternatives) != 1)
            m_needsChoice = true;
        m_converted << converted;
        m_alternatives << alternatives;
    }
    const QString from = GetHalfCaption(m_budgetSource ? 1 : 0);
    const QString to = GetHalfCaption(m_budgetSource ? 0 : 1);
    // Asked only when the tree will not be shown.
    if (!m_needsChoice
        && QoAskQuestion(QStringLiteral("真的要把当前凭证中的%1分录转换成%2分录吗？").arg(from, to), QoMsgYesNoCancel)
            != QoAnswerYes)
        return 0;
    setWindowTitle(QStringLiteral("%1分录转%2分录").arg(from, to));
    return 1;
}

bool CZwppChangeDlg::Run()
{
    if (!PrepareConversion()) {
        // After a "no" or a cancel there is nothing to report, so only a refusal shows a message.
        if (m_refused)
            Db()->ShowLastError();
        return false;
    }
    // Every line has its one target: nothing to choose.
    if (!m_needsChoice)
        return CheckAndAccept() != 0;
    return exec() == QDialog::Accepted;
}

void CZwppChangeDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    fillTree();
}

void CZwppChangeDlg::fillTree()
{
    // Lets CanChangeCheck accept the checks set during the filling; it must be reset at the end,
    // or the user could uncheck targets freely.
    m_initialising = true;
    m_tree->clear();
    for (int i = 0; i < m_source.size(); ++i) {
        auto* lineItem = new QTreeWidgetItem(m_tree);
        lineItem->setText(0, entryCaption(Db(), m_unit, CCwBill(m_source.at(i)).AccountKey()));
        SetTreeItemStateImage(lineItem, 1);
        const QStringList& alternatives = m_alternatives.at(i);
        for (const QString& target : alternatives) {
            auto* child = new QTreeWidgetItem(lineItem);
            child->setText(0, entryCaption(Db(), m_unit, target));
            SetTreeItemStateImage(child, 1);
        }
        // A line without targets has no child to check. The first child is the target that
        // ConvertLineByPairing left in the converted line, so tree and data agree from the start.
        if (!alternatives.isEmpty()) {
            SetTreeItemCheck(m_tree, lineItem->child(0), 1);
            lineItem->setExpanded(true);
        }
    }
    m_initialising = false;
}

// Gives the line's index and the target's index under it, -1 for the line item itself. False for a
// null item or a line outside the converted ones, and then the indexes must not be used.
bool CZwppChangeDlg::FindLineItem(QTreeWidgetItem* item, int& line, int& alternative) const
{
    if (!item)
        return false;
    if (!item->parent()) {
        line = m_tree->indexOfTopLevelItem(item);
        alternative = -1;
    } else {
        line = m_tree->indexOfTopLevelItem(item->parent());
        alternative = item->parent()->indexOfChild(item);
    }
    return line >= 0 && line < m_converted.size();
}

void CZwppChangeDlg::ApplyChoices()
{
    for (int i = 0; i < m_converted.size() && i < m_tree->topLevelItemCount(); ++i) {
        const QStringList& alternatives = m_alternatives.at(i);
        // With fewer than two targets there was nothing to choose, and the line stays as
        // PrepareConversion left it.
        if (alternatives.size() < 2)
            continue;
        QTreeWidgetItem* lineItem = m_tree->topLevelItem(i);
        for (int k = 0; k < lineItem->childCount() && k < alternatives.size(); ++k) {
            if (GetTreeItemCheck(lineItem->child(k)) > 0)
                SetRecordAccountCodes(alternatives.at(k), m_converted[i]);
        }
    }
}

int CZwppChangeDlg::CheckAndAccept()
{
    // Run also comes here without showing the dialog; the tree is then empty and must not be
    // consulted.
    if (m_needsChoice)
        ApplyChoices();
    // Has to follow the choices: they decide which rows share an account, and they find the rows
    // by source index, which combining may upset.
    CombineSameAccountRows(m_converted, Db());
    return 1;
}

void InstallPairingConversion()
{
    // Changes a copy of the current hooks and puts it back, so the other hooks stay installed.
    QoCwEditorHooks hooks = CwEditorHooks();
    hooks.convertBudgetLines = [](CQodbs* db, const QList<CQords>& lines, QList<CQords>& converted, QWidget* parent) {
        // The unit of the first line stands for the whole voucher. An empty list gives an empty
        // unit and is then refused in PrepareConversion.
        CZwppChangeDlg dlg(lines.isEmpty() ? QString() : lines.first().GetUnit(), db, parent);
        dlg.m_source = lines;
        if (!dlg.Run())
            return false;
        // Reached only after acceptance, so the caller's list is untouched when the conversion is
        // refused or cancelled.
        converted = dlg.m_converted;
        return true;
    };
    SetCwEditorHooks(hooks);
}
