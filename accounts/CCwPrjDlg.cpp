/*
 * Shows the account table, the auxiliary subjects or their groups as a list and a tree, and runs
 * the account commands on the selection. The views find the dialog through owner(), filter fetched
 * rows by its side and class, and hand the conversions and the direction change back to it. The
 * dialog keeps the filters in m_side and m_class, where -1 means no filter, and refills the views
 * after a change. It holds the two compatible, so that a chosen class is not hidden by the side.
 * In ordinary use (purpose 0) the choices are read when the views are set up and written when the
 * dialog is destroyed.
 */
#include "accounts/CCwPrjDlg.h"

#include "accounts/AccountCombos.h"
#include "accounts/AccountingHooks.h"
#include "accounts/CCwPrjModifyDlg.h"
#include "accounts/CCwPrjModifyMultDlg.h"
#include "accounts/CWbtDlg.h"
#include "accounts/CwDataType.h"

#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CheckListDlg.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// RunAccountCommand compares the first two ids as plain numbers, so a change here has to be made
// there as well.
constexpr int kCmdToAuxiliary = 43565;
constexpr int kCmdRevokeAuxiliary = 43566;
constexpr int kCmdAlignDirections = 43560;
constexpr int kCmdDeleteOpening = 43556;

// The class digit of a row, -1 when its attribute text holds none.
int classOf(const CQords& row)
{
    // The class is the second character: a text starting with 17 gives 7, while a text of one
    // character gives -1.
    const QString lb = CQoPrj(row).GetStr(CQoPrj::ColAttributes);
    return lb.size() >= 2 && lb.at(1).isDigit() ? lb.at(1).digitValue() : -1;
}

bool accountCommandsOffered(int nTab, bool canWrite)
{
    return IsAccountType(nTab) && canWrite && CheckUnitAccess(QString(), false);
}

void addAccountCommands(QMenu* menu, bool withConversions)
{
    // The commands go in front of Delete. If the menu has no Delete, Qt appends them at the end.
    QAction* del = FindMenuCommand(menu, QoCmd::Delete);
    const auto insert = [&](int id, const QString& text) { menu->insertAction(del, MakeCommandAction(menu, id, text)); };
    if (withConversions) {
        insert(kCmdToAuxiliary, QStringLiteral("子目辅助科目化"));
        insert(kCmdRevokeAuxiliary, QStringLiteral("撤销辅助核算"));
    }
    insert(kCmdAlignDirections, QStringLiteral("使一级科目与其子科目的方向保持一致"));
}

int readSetting(const QString& name, int fallback)
{
    // Starts at the fallback, so a read that stores nothing returns it.
    int value = fallback;
    CQoRegKey().ReadInt(GetAppRegPath(), name, &value);
    return value;
}

} // namespace

// Keeps the rows of one class or, when no class is given, of one side: 0 for classes below 7, 1
// for 7 and above. The result tells whether a class from 7 up was present before filtering. Rows
// of classes 1 and 7 with side 0 leave the first row and still return true.
bool FilterAccountRows(QList<CQords>& rows, int side, int accountClass)
{
    const int effectiveSide = accountClass < 0 ? side : -1;
    bool budget = false;
    // Runs from the end so that removing a row does not shift those still to be tested.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        const int d = classOf(rows.at(i));
        // Noted before the row can be removed; otherwise choosing side 0 would make the side boxes
        // disappear and leave no way back.
        if (d >= 7)
            budget = true;
        // A row without a class digit counts as class 0 and so belongs to side 0.
        const int c = d < 0 ? 0 : d;
        if (accountClass >= 0) {
            if (c != accountClass)
                rows.removeAt(i);
        } else if (effectiveSide >= 0 && (c >= 7 ? 1 : 0) != effectiveSide) {
            rows.removeAt(i);
        }
    }
    return budget;
}

// ---------------------------------------------------------------------------------------------
// List and tree

template <class View>
CCwPrjDlg* CCwPrjChartView<View>::owner() const
{
    // Null when the view's parent is not this dialog, so callers test the result.
    return qobject_cast<CCwPrjDlg*>(this->parentWidget());
}

template <class View>
void CCwPrjChartView<View>::OnRowsFetched(QList<CQords>& rows)
{
    // Only the ledger accounts are filtered; other tables keep their rows and leave the dialog's
    // budget flag alone.
    if (CCwPrjDlg* dlg = owner(); dlg && this->TableType() == QoAccountLedger)
        dlg->SetHasBudgetClasses(FilterAccountRows(rows, dlg->SideFilter(), dlg->ClassFilter()));
}

template <class View>
void CCwPrjChartView<View>::BuildContextMenu(QMenu* menu)
{
    // The base menu comes first because its Delete entry marks where the account commands are
    // inserted.
    View::BuildContextMenu(menu);
    if (accountCommandsOffered(this->TableType(), writable()))
        addAccountCommands(menu, conversionsApply());
}

template <class View>
int CCwPrjChartView<View>::IsCmdAllowed(int commandId)
{
    if (commandId == kCmdToAuxiliary || commandId == kCmdRevokeAuxiliary)
        return accountCommandsOffered(this->TableType(), writable()) && conversionsApply();
    if (commandId == kCmdAlignDirections)
        return accountCommandsOffered(this->TableType(), writable());
    return View::IsCmdAllowed(commandId);
}

template <class View>
bool CCwPrjChartView<View>::RunCommand(int commandId)
{
    if (commandId == kCmdToAuxiliary || commandId == kCmdRevokeAuxiliary || commandId == kCmdAlignDirections) {
        // The permission is tested again because a command need not come from the menu. The result
        // is true even when it is refused, which keeps the base class from handling the same id.
        if (IsCmdAllowed(commandId) && CheckYearOpen())
            if (CCwPrjDlg* dlg = owner())
                dlg->RunAccountCommand(commandId);
        return true;
    }
    return View::RunCommand(commandId);
}

// The member templates are defined in this source file, so the two view types in use are
// instantiated here for the linker.
template class CCwPrjChartView<CQosetList>;
template class CCwPrjChartView<CQosetTree>;

bool CCwPrjList::balancesShown() const
{
    CCwPrjDlg* dlg = owner();
    // The balance option counts only while the panel's table is the one this list shows.
    return dlg && dlg->Panel().balanceOption != 0 && dlg->Panel().tab == TableType();
}

void CCwPrjList::OnRowsFetched(QList<CQords>& rows)
{
    // Filtering goes first, so balances are asked only for the rows that remain.
    CCwPrjChartView<CQosetList>::OnRowsFetched(rows);
    CCwPrjDlg* dlg = owner();
    if (!dlg || !balancesShown() || rows.isEmpty())
        return;
    // The balances under the list's position: the root of the multi-level list, else the
    // level shown.
    const QString position = dlg->Panel().mode == 1 ? Root().GetCode() : Record().GetParent();
    // Without balances (a failed query, or units whose module is absent) the columns stay empty.
    GetLedgerServices().QueryAccountBalances(Db(), TableType(), OwnerUnit(), position, rows);
}

// Keeps the connection and the auxiliary groups for CellText, which receives neither. The groups
// are read once per build instead of once per cell, and cleared first so that those of another
// unit do not linger.
void CCwPrjList::OnBuildingRows(CQodbs* db)
{
    m_buildDb = db;
    m_groups.clear();
    if (IsAccountType(TableType()) && db)
        CQoPrj().FindByUnitCode(db, QoAccountGroups, OwnerUnit(), QString(), 2, &m_groups);
}

int CCwPrjList::ListColumns(CQoDbColArray& columns) const
{
    // Uses the same test as OnRowsFetched, so the balance columns appear exactly when their values
    // are asked for.
    return CQoPrj().GetListColumns(TableType(), columns, balancesShown());
}

QString CCwPrjList::CellText(const CQoset& row, int column) const
{
    const CQoPrj account(row);
    QString text;
    // When the account has no text of its own for the column, the general record supplies it.
    if (!account.GetCellText(text, m_buildDb, TableType(), column, &m_groups))
        account.CQoset::GetCellText(text, TableType(), column, true);
    return text;
}

bool CCwPrjTree::writable() const
{
    return CCwPrj().SetClass().CheckRight(TableType(), u'W', false) != 0;
}

// Opening balances are deleted only while they are shown, in the start year before any month
// is closed, by an operator who may change them.
bool CCwPrjTree::balancesShown() const
{
    // Inside the dialog the panel's option decides; the tree's own flag serves only a tree used
    // without the dialog.
    if (CCwPrjDlg* dlg = owner())
        return dlg->Panel().balanceOption != 0;
    return m_balancesShown != 0;
}

int CCwPrjTree::IsCmdAllowed(int commandId)
{
    if (commandId == kCmdDeleteOpening) {
        return balancesShown() && GetClosedYear() == GetStartYear() && GetClosedMonth() <= 0 &&
               CCwPrj().SetClass().CheckRight(TableType(), u'Y', false) != 0;
    }
    if (commandId == kCmdToAuxiliary || commandId == kCmdRevokeAuxiliary)
        return currentItem() != nullptr;
    if (commandId == kCmdAlignDirections)
        return 1;
    return CCwPrjChartView<CQosetTree>::IsCmdAllowed(commandId);
}

void CCwPrjTree::BuildContextMenu(QMenu* menu)
{
    CCwPrjChartView<CQosetTree>::BuildContextMenu(menu);
    if (IsAccountType(TableType()) && IsCmdAllowed(kCmdDeleteOpening))
        menu->insertAction(FindMenuCommand(menu, QoCmd::Delete),
                           MakeCommandAction(menu, kCmdDeleteOpening, QStringLiteral("删除年初余额")));
}

bool CCwPrjTree::RunCommand(int commandId)
{
    if (commandId == kCmdDeleteOpening) {
        if (IsCmdAllowed(commandId) && CheckYearOpen()) {
            // The dialog refills its views after the delete, while a tree standing alone refreshes
            // only itself.
            if (CCwPrjDlg* dlg = owner())
                dlg->DeleteSelectedOpeningBalances();
            else
                DeleteSelectedOpeningBalances();
        }
        return true;
    }
    return CCwPrjChartView<CQosetTree>::RunCommand(commandId);
}

void CCwPrjTree::SetOpeningFilter(int internal, const QString& counterpart)
{
    m_internal = internal ? 1 : 0;
    // The counterpart has a meaning only together with the internal flag; dropping it keeps an
    // earlier value out of a later delete.
    m_counterpart = m_internal ? counterpart : QString();
}

bool CCwPrjTree::DeleteOpeningBalancesOf(const QString& unit, const QString& code)
{
    CQodbs* db = Db();
    if (!db)
        return false;
    CQoQuestion question;
    // Emptied first, so that a text found afterwards comes from this delete.
    db->SetErrorText(QString());
    const int done = AskAndRetry(question, [&] {
        return GetLedgerServices().DeleteOpeningBalances(db, TableType(), unit, code, m_internal, m_counterpart,
                                                         &question);
    });
    // A question still pending means that the operator has not agreed, which is no error. A
    // message is shown only for a real failure that left a text.
    if (!done && !question.IsPending() && !db->GetLastError().isEmpty())
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
    return done != 0;
}

bool CCwPrjTree::DeleteSelectedOpeningBalances()
{
    StoreSelection();
    // The record may hold several selected codes joined by the separator; only the first is used.
    const QString code = Record().GetCode().section(kCodeListSeparator, 0, 0);
    if (!DeleteOpeningBalancesOf(OwnerUnit(), code))
        return false;
    // Puts the single code in place of the stored selection, so that SelectRecordCode can find it
    // again once the items are rebuilt.
    Record().SetCode(code);
    emit commandDone();
    FillItems();
    SelectRecordCode();
    // Called last, when the tree already shows the state after the delete.
    if (m_onDeleted)
        m_onDeleted();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The dialog

CCwPrjDlg::CCwPrjDlg(CQodbs* db, int purpose, int typeCode, QWidget* parent, const QString& code)
    : CQosetDlg(874, CCwPrj(), db, typeCode % 10000, purpose, QString(), parent, new CCwPrjList, new CCwPrjTree)
    , m_groupMode(typeCode >= 10000)
{
    // Adding 10000 to the table number asks for the group selector: 11000 means table 1000 with
    // the selector, 1000 the same table without it.
    const int nTab = typeCode % 10000;
    // The groups belong to the data file, and so does the staff outside the group selector.
    if (nTab == QoAccountGroups || (nTab == QoAccountSubjects + 1 && !m_groupMode))
        Panel().unitSetting = 0;
    auto* row = new QHBoxLayout;
    m_groupLabel = new QLabel(QStringLiteral("辅助科目组："), this);
    m_groupCombo = new QComboBox(this);
    SetCtrlId(m_groupCombo, 1301);
    m_financial = new QCheckBox(QStringLiteral("财务"), this);
    SetCtrlId(m_financial, 1165);
    m_budget = new QCheckBox(QStringLiteral("预算"), this);
    SetCtrlId(m_budget, 1166);
    m_classCombo = new QComboBox(this);
    SetCtrlId(m_classCombo, 1241);
    row->addWidget(m_groupLabel);
    row->addWidget(m_groupCombo, 1);
    row->addWidget(m_financial);
    row->addWidget(m_budget);
    row->addWidget(m_classCombo, 1);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertLayout(1, row);
    // Both activated here and clicked below fire on the operator's action only, so setting the
    // combo or the boxes from code does not call these handlers again.
    connect(m_classCombo, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // The first entry stands for no class filter; the others begin with their class digit.
        ChooseClass(index <= 0 ? -1 : m_classCombo->itemText(index).left(1).toInt());
    });
    connect(m_financial, &QCheckBox::clicked, this, [this] { ClickSide(0); });
    connect(m_budget, &QCheckBox::clicked, this, [this] { ClickSide(1); });
    connect(m_groupCombo, qOverload<int>(&QComboBox::activated), this, [this](int) {
        const QString text = m_groupCombo->currentText();
        // The entry begins with the group letter, so A gives group 0 and B gives 1.
        if (!text.isEmpty())
            ChooseGroup(text.at(0).unicode() - u'A');
    });
    SetItemDialog(new CCwPrjModifyDlg(db, this));
    if (!code.isEmpty())
        SetStartCode(code);
}

CCwPrjDlg::~CCwPrjDlg()
{
    saveSettings();
}

void CCwPrjDlg::InitViews()
{
    const int nTab = TableType();
    // The selector makes sense only for subject tables, so the mode is dropped for any other. This
    // also keeps saveSettings from storing such a table as the last group.
    if (m_groupMode && !IsAuxSubjectTable(nTab))
        m_groupMode = false;
    if (m_groupMode) {
        int chosen = nTab;
        // Only ordinary use returns to the group shown last; with another purpose the caller's
        // table stands. A stored number that is no subject table is ignored below.
        if (Panel().purpose == 0)
            chosen = readSetting(QStringLiteral("CwPrjDlg_FzGrp"), nTab);
        if (!IsAuxSubjectTable(chosen))
            chosen = nTab;
        int group = chosen - QoAccountSubjects;
        // The picker gets the group by pointer, so the table is set from it only after this call.
        FillAuxiliaryGroupPicker(Panel().db, m_groupCombo, &group);
        SetTableVariant(QoAccountSubjects + group);
    } else {
        m_groupLabel->hide();
        m_groupCombo->hide();
    }
    if (TableType() == QoAccountLedger) {
        if (Panel().purpose == 0) {
            m_side = readSetting(QStringLiteral("CwPrjDlg_Fly"), -1);
            m_class = readSetting(QStringLiteral("CwPrjDlg_Lb1"), -1);
        }
        // Stored settings may hold anything, so values outside -1 to 1 for the side and -1 to 9
        // for the class fall back to no filter.
        if (m_side < -1 || m_side > 1)
            m_side = -1;
        if (m_class < -1 || m_class > 9)
            m_class = -1;
        FillAttributeCombo(QoAccountLedger, 1, m_classCombo, 1);
        int index = 0;
        for (int i = 1; i < m_classCombo->count(); ++i) {
            if (m_classCombo->itemText(i).left(1).toInt() == m_class)
                index = i;
        }
        m_classCombo->setCurrentIndex(m_class < 0 ? 0 : index);
        syncSideBoxes();
    } else {
        m_side = -1;
        m_class = -1;
        m_hasBudget = false;
    }
    // Comes last, so the table and the filters are settled before the base sets up the views.
    CQosetDlg::InitViews();
}

void CCwPrjDlg::UpdateCmdButtons()
{
    CQosetDlg::UpdateCmdButtons();
    const bool ledger = TableType() == QoAccountLedger;
    m_classCombo->setVisible(ledger);
    m_classCombo->setEnabled(ledger);
    // The side boxes are of use only when the chart has classes from 7 up. The row fetch sets that
    // flag, so this has to run again after a refill, as reloadViews does.
    const bool sides = ledger && m_hasBudget;
    m_financial->setVisible(sides);
    m_financial->setEnabled(sides);
    m_budget->setVisible(sides);
    m_budget->setEnabled(sides);
}

void CCwPrjDlg::syncSideBoxes()
{
    // No side filter is shown as both boxes checked, the same state ClickSide reads back as -1.
    m_financial->setChecked(m_side == -1 || m_side == 0);
    m_budget->setChecked(m_side == -1 || m_side == 1);
}

void CCwPrjDlg::reloadViews()
{
    // The selection is stored before the refill rebuilds the items it refers to.
    StoreSelection();
    RefillViews();
    if (List())
        List()->ShowParentPath();
    UpdateCmdButtons();
    if (QWidget* view = GetLinkedList())
        view->setFocus();
}

void CCwPrjDlg::ChooseClass(int accountClass)
{
    m_class = accountClass;
    int index = 0;
    for (int i = 1; i < m_classCombo->count(); ++i) {
        if (accountClass >= 0 && m_classCombo->itemText(i).left(1).toInt() == accountClass)
            index = i;
    }
    m_classCombo->setCurrentIndex(index);
    // With class 8 chosen while m_side is 0, the class gives 1 against 0. Left alone, the boxes
    // would claim a side that the rows shown do not belong to.
    if (m_class >= 0 && m_side >= 0 && (m_class >= 7 ? 1 : 0) != m_side) {
        // A class of the other side brings that side in: both are shown.
        m_side = -1;
        syncSideBoxes();
    }
    reloadViews();
}

void CCwPrjDlg::ClickSide(int side)
{
    const int before = m_side;
    if (!m_financial->isChecked() && !m_budget->isChecked()) {
        // The last checked box cannot be cleared: the click swaps to the side not shown.
        const int other = before == 0 ? 1 : 0;
        (other == 0 ? m_financial : m_budget)->setChecked(true);
    }
    // Not needed, because the boxes already show the state after the click.
    Q_UNUSED(side);
    m_side = m_financial->isChecked() && m_budget->isChecked() ? -1 : m_financial->isChecked() ? 0 : 1;
    // The latest choice wins: here the class gives way to the side, whereas in ChooseClass the
    // side gives way to the class.
    if (m_class >= 0 && m_side >= 0 && (m_class >= 7 ? 1 : 0) != m_side) {
        m_class = -1;
        m_classCombo->setCurrentIndex(0);
    }
    reloadViews();
}

void CCwPrjDlg::ChooseGroup(int group)
{
    // Choosing the group already shown does nothing and so keeps the position in the list.
    if (group < 0 || group >= kQoAuxGroups || QoAccountSubjects + group == TableType())
        return;
    SetTableVariant(QoAccountSubjects + group);
    // The old parent code belongs to the previous group, so the list goes back to its root.
    if (List())
        List()->Record().SetParent(List()->Root().GetCode());
    reloadViews();
}

void CCwPrjDlg::saveSettings()
{
    // Written at most once, and only in ordinary use, so a dialog opened for another purpose does
    // not replace the remembered view.
    if (m_saved || Panel().purpose != 0)
        return;
    m_saved = true;
    CQoRegKey reg;
    if (TableType() == QoAccountLedger) {
        reg.WriteInt(GetAppRegPath(), QStringLiteral("CwPrjDlg_Fly"), m_side);
        reg.WriteInt(GetAppRegPath(), QStringLiteral("CwPrjDlg_Lb1"), m_class);
    }
    if (m_groupMode)
        reg.WriteInt(GetAppRegPath(), QStringLiteral("CwPrjDlg_FzGrp"), TableType());
}

bool CCwPrjDlg::RunAccountCommand(int commandId)
{
    StoreSelection();
    // Works on a copy, because the Prepare methods load and change the account they are called on.
    CCwPrj account(Record());
    const QString code = account.GetCode().section(kCodeListSeparator, 0, 0);
    const QString unit = List() ? List()->OwnerUnit() : QString();
    const int done = commandId == 43565   ? convertAuxiliary(account, unit, code, false)
                     : commandId == 43566 ? convertAuxiliary(account, unit, code, true)
                                          : alignDirections();
    if (done) {
        // Refilling may move the record, so it is saved and put back before the view looks up the
        // selection.
        const CQoset kept(Record());
        RefillViews();
        Record().Copy(kept);
        if (Panel().mode == 2 && Tree())
            Tree()->SelectRecordCode();
        else if (List())
            List()->RestoreSelection();
    }
    return done != 0;
}

int CCwPrjDlg::convertAuxiliary(CCwPrj& account, const QString& unit, const QString& code, bool revoking)
{
    CQodbs* db = Panel().db;
    const int nTab = TableType();
    QList<QoAuxGroupChoice> choices;
    QList<CQords> subAccounts;
    db->SetErrorText(QString());
    // Group -1 asks for the groups that qualify. The change itself checks again with the chosen
    // group, inside its transaction.
    const int ready = revoking ? account.PrepareRevokeAuxiliaryGroup(db, nTab, unit, code, -1, &choices)
                               : account.PrepareSubAccountsToAuxiliary(db, nTab, unit, code, -1, subAccounts, &choices);
    if (!ready) {
        db->ShowLastError();
        return 0;
    }
    QStringList captions;
    for (const QoAuxGroupChoice& choice : std::as_const(choices))
        captions << choice.caption;
    const int chosen = ShowCheckListDlg(revoking ? QStringLiteral("请选择要撤销的辅助核算组") : QStringLiteral("请选择辅助科目组"),
                                        QString(), captions, 0);
    // An index outside the choices means that nothing was chosen, and the command ends without a
    // message.
    if (chosen < 0 || chosen >= choices.size())
        return 0;
    const int group = choices.at(chosen).group;
    int changed = 0;
    {
        // The inner block ends this setting before ShowLastError runs, so a failure is reported
        // here, once.
        CQoShowErrors quiet(db, false);
        changed = revoking ? account.RevokeAuxiliaryGroup(db, nTab, unit, code, group)
                           : account.SubAccountsToAuxiliary(db, nTab, unit, code, group);
    }
    if (!changed)
        db->ShowLastError();
    return changed ? 1 : 0;
}

int CCwPrjDlg::alignDirections()
{
    CQodbs* db = Panel().db;
    CQoQuestion question;
    int changed = 0;
    db->SetErrorText(QString());
    const int done =
        AskAndRetry(question, [&] { return AlignSubAccountDirections(db, TableType(), question, changed); });
    if (!done) {
        // Declined, nothing to say; after a Yes the change failed.
        if (question.IsGranted(kAlignDirectionsConsent))
            db->ShowLastError();
        return 0;
    }
    // Zero changed accounts still counts as done and gets its own message.
    QoShowMessage(changed > 0 ? QStringLiteral("一共修改了%1个子目的方向！").arg(changed)
                              : QStringLiteral("已经全部一致，不必修改！"),
                  QoMsgKind::Info);
    return 1;
}

bool CCwPrjDlg::DeleteSelectedOpeningBalances()
{
    StoreSelection();
    const QString code = Record().GetCode().section(kCodeListSeparator, 0, 0);
    // The base dialog hands out the general tree type, while the delete exists only in the account
    // tree.
    auto* tree = dynamic_cast<CCwPrjTree*>(Tree());
    if (!tree || !tree->DeleteOpeningBalancesOf(tree->OwnerUnit(), code))
        return false;
    RefillViews();
    if (Tree()) {
        // The refill comes first, then the code is set and selected among the new items.
        Tree()->Record().SetCode(code);
        Tree()->SelectRecordCode();
    }
    return true;
}

int OpenAccountingSetupDialog(int code)
{
    CQoApp* app = GetQoApp();
    CQodbs* db = app ? app->GetDb() : nullptr;
    // The rates dialog is reached through a registered runner; without one the call returns 0, as
    // for an unknown code.
    if (code == 37)
        return GetRatesDialogRunner() ? GetRatesDialogRunner()(db) : 0;
    if (code == 38) {
        CWbtDlg dlg(db, QApplication::activeWindow());
        dlg.exec();
        return 1;
    }
    if (code != 39 && code != 40)
        return 0;
    // Code 39 opens the auxiliary groups. Code 40 passes 11000, which the constructor splits into
    // table 1000 and the group selector.
    CCwPrjDlg dlg(db, 0, code == 39 ? int(QoAccountGroups) : 11000, QApplication::activeWindow());
    dlg.exec();
    return 1;
}

bool CCwPrjList::ModifySeveral()
{
    // The dialog gets the address of a local copy, so nothing it writes there reaches the list's
    // own unit.
    QString unit = OwnerUnit();
    CCwPrjModifyMultDlg dlg(&unit, Db(), Record().GetCode(), TableType(), this);
    return dlg.exec() == QDialog::Accepted;
}
