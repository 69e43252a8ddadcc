/*
 * Lists the pairings of budget accounts with financial accounts and lets the user add, modify,
 * delete, paste, extract or swap them. The document holds one flag, budgetFirst, which decides
 * which side takes the left pair of columns; headings, rows and the reading of rows all follow it.
 * The view keeps no records of its own: a pairing is read back from the codes in its row. The
 * dialog saves one pairing in a transaction, while paste and extraction from the vouchers share
 * one batch save. After a save the rows are filled again and the saved pairings selected.
 */
#include "books/accountchecks/ZwppDoc.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "books/accountchecks/AccountTableSaves.h"
#include "books/accountchecks/AccountTables.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/dialogs/WaitWnd.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "ledger/CwLookups.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// ----------------------------------------------------------------------------- the document

void CZwppDoc::InitDefaults()
{
    // Keeps the first saved condition. An empty one puts the budget side first, as does any number
    // other than 0; "0" puts the financial side first.
    m_conditions = m_conditions.mid(0, 1);
    if (m_conditions.isEmpty())
        m_conditions << QString();
    const QString kept = m_conditions.first().trimmed();
    budgetFirst = kept.isEmpty() || StrToInt(kept) != 0 ? 1 : 0;
}

int CZwppDoc::AskConditions(int)
{
    // The bit with value 2 stands for budget accounts in the chart. A failed detection needs its
    // own test, because a negative result such as -1 also has that bit set. Without such accounts
    // the table does not open.
    const int kinds = DetectChartAccountKinds(m_db);
    if (kinds < 0 || !(kinds & 2)) {
        QoShowMessage(QStringLiteral("当前账套没有《政府会计准则》下的预算科目"), QoMsgKind::Info);
        return 0;
    }
    return 1;
}

void CZwppDoc::SaveConditions()
{
    // Writes the order as it is now, so a swap made in the list is kept; InitDefaults reads it
    // back.
    m_conditions = QStringList{QString::number(budgetFirst)};
    CVrlDoc::SaveConditions();
}

void CZwppDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CVrlDoc::GetCommandTip(commandId, hide, text);
    // Listed commands override the base class's decision to hide or show. Paste is shown with the
    // base text, the last two cases are hidden, and other commands leave through default with the
    // base result untouched.
    int shown = 1;
    switch (commandId) {
    case QoCmd::FileNew: text = QStringLiteral("新增\n新增科目关联"); break;
    case QoCmd::FileOpen: text = QStringLiteral("修改\n修改科目关联"); break;
    case QoCmd::Delete: text = QStringLiteral("删除\n删除科目关联"); break;
    case CmdExtract: text = QStringLiteral("自动提取\n从当前账套账簿中自动提取“关联表”"); break;
    case CmdSwap: text = QStringLiteral("科目栏互换\n预算、财务科目栏位置互换"); break;
    case QoCmd::Paste: break;
    case 43030:
    case QoCmd::PrintPreview: shown = 0; break;
    default: return;
    }
    if (hide)
        *hide = shown ? 0 : 1;
}

// ----------------------------------------------------------------------------- the view

CZwppView::CZwppView(CZwppDoc* doc, QWidget* parent)
    : CQoListView(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("CZwppView"));
    SetDb(doc ? doc->Db() : nullptr);
}

void CZwppView::OnInitialUpdate()
{
    Rebuild();
    setAllColumnsShowFocus(true);
}

// The codes stand in columns 0 and 2, each with its name to the right. Everything that reads a row
// must ask here, because a swap moves the budget code.
int CZwppView::budgetColumn() const
{
    return m_doc && m_doc->budgetFirst ? 0 : 2;
}

void CZwppView::DefineColumns(QList<int>& widths, QStringList& captions)
{
    const int flag = m_doc ? m_doc->budgetFirst : 1;
    widths.clear();
    captions.clear();
    // With flag 1 the halves come as 1, 0 and with flag 0 as 0, 1. This order must match the one
    // in which FillItems writes the sides, or the headings would name the wrong accounts.
    for (int i = 0; i < 2; ++i) {
        const QString half = GetHalfCaption((i + flag) % 2);
        widths << 150 << 400;
        captions << half + QStringLiteral("科目代码") << half + QStringLiteral("科目名称");
    }
}

void CZwppView::FillItems()
{
    CQoWaitWnd wait;
    clear();
    if (!m_doc)
        return;
    QList<CQords> pairings;
    const int flag = m_doc->budgetFirst;
    if (CZwpp::SelectPairings(Db(), flag ? CZwpp::BudgetSide : CZwpp::FinancialSide, pairings) < 0)
        return;
    for (const CQords& row : std::as_const(pairings)) {
        const CZwpp pairing(row);
        QStringList texts;
        // Each side adds two texts, code and name, in step with the two columns per half from
        // DefineColumns.
        for (int side : {flag ? int(CZwpp::BudgetSide) : int(CZwpp::FinancialSide),
                         flag ? int(CZwpp::FinancialSide) : int(CZwpp::BudgetSide)}) {
            const QString key = pairing.GetSideText(side);
            CQoPrj account;
            // An empty code is not looked up. A code without an account in the ledger keeps its
            // row and shows an empty name.
            const bool found = !key.isEmpty()
                && account.CheckAccountEntry(Db(), QoAccountLedger, true, false, 0, key, m_doc->GetUnitCode());
            texts << key << (found ? account.GetName() : QString());
        }
        AddRow(texts, 0);
    }
}

void CZwppView::BuildContextMenu(QMenu* menu)
{
    // Looked up before the new commands are added, as the place to insert them. Each is added,
    // taken out and put in front of the delete command, which leaves extract ahead of swap; in a
    // menu without delete they stay where they were added.
    QAction* before = FindMenuCommand(menu, QoCmd::Delete);
    for (const auto& [id, text] : {std::pair{int(CZwppDoc::CmdExtract), QStringLiteral("从账簿中提取")},
                                   std::pair{int(CZwppDoc::CmdSwap), QStringLiteral("科目栏位置互换")}}) {
        QAction* action = AddMenuCommand(menu, id, text);
        if (before) {
            menu->removeAction(action);
            menu->insertAction(before, action);
        }
    }
    RemoveMenuCommands(menu, {QoCmd::Cut});
}

int CZwppView::IsCmdAllowed(int commandId)
{
    // Asks for the right silently, as this serves to enable commands and not to refuse an action.
    // Without a document it is false.
    const auto right = [this] {
        return m_doc && GetQoListServices().CheckModuleRight(m_doc->ModuleNumber(), 2, false) != 0;
    };
    switch (commandId) {
    case QoCmd::Cut:
        return 0;
    case QoCmd::New:
    case CZwppDoc::CmdExtract:
    case QoCmd::Paste:
    case QoCmd::Delete:
        return right();
    case QoCmd::Modify:
        return selectedItems().size() == 1 && right();
    // Swapping the columns falls here and needs no right: it changes the display and not the
    // table.
    default:
        return 1;
    }
}

int CZwppView::GetRegName(int& id, QString& title)
{
    id = CZwppDlg::kDialogId;
    title = QStringLiteral("预算、财务科目关联表");
    return 1;
}

// Builds the pairing from the row's texts, with the budget code first whatever the column order. A
// missing row gives an empty pairing.
CZwpp CZwppView::GetPairingOfItem(int item) const
{
    const QTreeWidgetItem* row = topLevelItem(item);
    if (!row)
        return CZwpp();
    return CZwpp(row->text(budgetColumn()), row->text(financialColumn()));
}

int CZwppView::SelectPairing(const CZwpp& pairing)
{
    const QString budget = pairing.GetSideText(CZwpp::BudgetSide);
    const QString financial = pairing.GetSideText(CZwpp::FinancialSide);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        // Both codes must match, since one account can stand in several pairings.
        if (row->text(budgetColumn()) == budget && row->text(financialColumn()) == financial) {
            row->setSelected(true);
            // Leaves the selection alone, so that refillSelecting can mark several rows in turn.
            setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
            return i;
        }
    }
    return -1;
}

void CZwppView::refillSelecting(const QList<CZwpp>& pairings)
{
    // Refilling the rows is enough here, as the columns have not changed; OnSwapColumns needs the
    // full rebuild.
    FillItems();
    clearSelection();
    for (const CZwpp& p : pairings)
        SelectPairing(p);
}

int CZwppView::GetCopyTexts(QStringList& texts)
{
    // Goes through the list from top to bottom, so the lines come in the order shown and not in
    // the order of selection. The budget code is put first even when the screen shows the
    // financial side first.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected()) {
            const CZwpp p = GetPairingOfItem(i);
            texts << p.GetSideText(CZwpp::BudgetSide) + u'\t' + p.GetSideText(CZwpp::FinancialSide);
        }
    }
    return int(texts.size());
}

void CZwppView::InsertPastedItems(const QStringList& lines, bool cut, int, CQodbs*)
{
    // Cut rows are ignored; a pairing is taken over as a copy.
    if (!cut)
        PasteRows(lines);
}

// Shared by paste and extraction. False tells the caller to leave the list as it is; true can
// still mean that some pairings failed.
bool CZwppView::saveEach(const QList<CZwpp>& pairings, QList<CZwpp>& saved)
{
    int failed = 0;
    if (!SaveAccountPairingsEach(Db(), pairings, &saved, &failed))
        return false;
    // A message appears when a single pairing was given and failed. If two of five fail, none is
    // shown, and the three saved ones end up selected.
    if (failed && pairings.size() == 1)
        Db()->ShowLastError();
    return true;
}

void CZwppView::PasteRows(const QStringList& lines)
{
    if (!m_doc || !CheckYearOpen())
        return;
    QList<CZwpp> saved;
    if (saveEach(PairingsFromLines(lines), saved))
        refillSelecting(saved);
}

// Works in three steps: collect the pairings from the vouchers, ask with their number, then save
// them. Nothing is written before the user agrees.
void CZwppView::OnExtract()
{
    if (!m_doc || !IsCmdEnabled(CZwppDoc::CmdExtract) || !CheckYearOpen())
        return;
    QList<CQords> found;
    int n = 0;
    {
        // The block ends the wait window before the error message or the question comes up.
        CQoWaitWnd wait;
        n = CZwpp::CollectPairingsFromVouchers(Db(), found);
    }
    // Zero found ends quietly; a negative count is a failure and shows the error.
    if (n <= 0) {
        if (n < 0)
            Db()->ShowLastError();
        return;
    }
    if (!AskAccountTableQuestion(QStringLiteral("从当前会计账簿中提取到%1").arg(n)
                                 + QStringLiteral("条预算、财务科目关联，是否把它们加到关联表中？")))
        return;
    QList<CZwpp> pairings;
    for (const CQords& row : std::as_const(found))
        pairings << CZwpp(row);
    QList<CZwpp> saved;
    // Declared outside the block so that the refill, which opens a wait window of its own, runs
    // after this one is gone.
    bool ran = false;
    {
        CQoWaitWnd wait;
        ran = saveEach(pairings, saved);
    }
    if (ran)
        refillSelecting(saved);
}

void CZwppView::OnSwapColumns()
{
    if (!m_doc)
        return;
    m_doc->budgetFirst = m_doc->budgetFirst ? 0 : 1;
    // The headings change along with the rows, so the columns have to be defined again.
    Rebuild();
}

bool CZwppView::RunCommand(int commandId)
{
    switch (commandId) {
    case CZwppDoc::CmdExtract: OnExtract(); return true;
    case CZwppDoc::CmdSwap: OnSwapColumns(); return true;
    default: return CQoListView::RunCommand(commandId);
    }
}

void CZwppView::AddItem()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::New) || !CheckYearOpen())
        return;
    // Each round starts from the pairing saved last, so several accounts can be paired with the
    // same counterpart by changing one side. The first round starts empty, and cancelling ends the
    // loop.
    CZwpp start;
    for (;;) {
        CZwppDlg dlg(m_doc->GetUnitCode(), Db(), true, start, this);
        if (RunAccountTableDialog(dlg) != QDialog::Accepted)
            return;
        start = dlg.Saved();
        refillSelecting({start});
    }
}

void CZwppView::ModifyItem()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::Modify) || !CheckYearOpen())
        return;
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    if (chosen.size() != 1)
        return;
    // The pairing read from the row becomes the dialog's m_old, the record that the save replaces.
    CZwppDlg dlg(m_doc->GetUnitCode(), Db(), false, GetPairingOfItem(indexOfTopLevelItem(chosen.first())), this);
    if (RunAccountTableDialog(dlg) == QDialog::Accepted)
        refillSelecting({dlg.Saved()});
}

void CZwppView::OnDelete()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::Delete) || !CheckYearOpen())
        return;
    if (!AskAccountTableQuestion(QStringLiteral("真的要删除所选择的科目关联吗？")))
        return;
    // Gathered before anything is deleted, because the pairings exist in the view just as row
    // texts and FillItems clears them.
    QList<CZwpp> chosen;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            chosen << GetPairingOfItem(i);
    }
    int failed = 0;
    DeleteAccountPairingsEach(Db(), chosen, &failed);
    if (failed && chosen.size() == 1)
        Db()->ShowLastError();
    // Runs after failures too, so the list shows what the table really holds.
    FillItems();
}

// ----------------------------------------------------------------------------- the dialog

CZwppDlg::CZwppDlg(const QString& unit, CQodbs* db, bool addMode, const CZwpp& pairing, QWidget* parent)
    : CQoVrlDlg(kDialogId, nullptr, db, parent), m_unit(unit), m_addMode(addMode ? 1 : 0), m_old(pairing)
{
    setWindowTitle(QStringLiteral("%1：预算、财务科目关联").arg(addMode ? QStringLiteral("新增") : QStringLiteral("修改")));
    auto* layout = new QVBoxLayout(this);
    QString format;
    GetAccountInputFormat(format, true, -1, false);
    // Builds one half of the dialog and hands its two fields back through the reference
    // parameters. It is called once for each side, which keeps both halves alike.
    const auto side = [&](const QString& caption, int editId, int pickId, int nameId, CQoEdit*& edit, QLineEdit*& name,
                          const QString& text) {
        auto* box = new QGroupBox(caption, this);
        auto* grid = new QGridLayout(box);
        edit = new CQoEdit(box);
        SetCtrlId(edit, editId);
        edit->SetInputFormat(format, 255);
        edit->setMaxLength(255);
        // Set before textChanged is connected, so it triggers no lookup; the constructor fills
        // both names at its end instead.
        edit->setText(text);
        auto* pick = new QPushButton(QStringLiteral("…"), box);
        SetCtrlId(pick, pickId);
        name = new QLineEdit(box);
        name->setReadOnly(true);
        SetCtrlId(name, nameId);
        grid->addWidget(new QLabel(QStringLiteral("代码："), box), 0, 0);
        grid->addWidget(edit, 0, 1);
        grid->addWidget(pick, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("名称："), box), 1, 0);
        grid->addWidget(name, 1, 1, 1, 2);
        layout->addWidget(box);
        // The slots run long after this call, so they capture these pointers by value.
        CQoEdit* e = edit;
        QLineEdit* n = name;
        connect(e, &QLineEdit::textChanged, this, [this, e, n] { refreshName(e, n); });
        connect(pick, &QPushButton::clicked, this,
                [this, e, n] { PickAccountIntoEdit(m_unit, Db(), QoAccountLedger, 1, true, e, n); });
    };
    side(QStringLiteral("预算科目"), IdBudget, IdPickBudget, IdBudgetName, m_budget, m_budgetName,
         pairing.GetSideText(CZwpp::BudgetSide));
    side(QStringLiteral("财务科目"), IdFinancial, IdPickFinancial, IdFinancialName, m_financial, m_financialName,
         pairing.GetSideText(CZwpp::FinancialSide));
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);
    refreshName(m_budget, m_budgetName);
    refreshName(m_financial, m_financialName);
}

// Runs at each change of the text, and therefore also for codes that are still half typed.
void CZwppDlg::refreshName(CQoEdit* edit, QLineEdit* name)
{
    LookupAccountFromEdit(m_unit, Db(), QoAccountLedger, edit, name, nullptr, false);
}

// Returns 1 after a commit and 0 to keep the dialog open with its input.
int CZwppDlg::CheckAndAccept()
{
    CQodbs* db = Db();
    CZwpp pairing(m_budget->text().trimmed(), m_financial->text().trimmed());
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // The order matters: a pairing that fails validation is not saved, and one that fails to save
    // is not committed. Any of the three failures leads to the rollback below.
    if (CQordsSql::Validate(pairing, db, 0) && pairing.SaveAccountPairing(db, m_addMode != 0, m_old) && trans.Commit()) {
        // Set after the commit, so the list does not select a pairing that was rolled back.
        m_new = pairing;
        return 1;
    }
    // The rollback comes before the message, so no transaction waits on the user. Afterwards the
    // error field decides the focus: "K" leads to the budget code, anything else to the financial
    // code.
    trans.Rollback(false);
    db->ShowLastError();
    (db->GetErrorField() == QLatin1String("K") ? m_budget : m_financial)->setFocus();
    return 0;
}

CQoDocTemplate* MakePairingTableTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CZwppDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  // The view is made for a document of this type; for another type
                                  // the result is null.
                                  auto* pairing = qobject_cast<CZwppDoc*>(doc);
                                  return pairing ? new CZwppView(pairing) : nullptr;
                              },
                              CZwppDoc::kTemplateKey, 1);
}
