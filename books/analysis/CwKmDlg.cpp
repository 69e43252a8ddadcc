/*
 * Runs the dialog that picks a unit pattern, an account pattern and one code per auxiliary group
 * for an analysis table. Opening it copies the filter record into the edits and the grid's items,
 * and accepting it copies them back, so cancelling leaves the record's patterns and auxiliary
 * codes as the opening step left them. In between, the first unit code decides where the account
 * is looked up, and the account found decides which auxiliary codes survive. The caller must set
 * the groups and the grid flag before the dialog opens.
 */
#include "books/analysis/CwKmDlg.h"

#include "accounts/AccountLookup.h"
#include "books/accountbook/BookPeriodRow.h"
#include "books/accountbook/CkGrid.h"
#include "codetables/CQoDwDlg.h"
#include "codetables/CQodw.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "views/ViewDialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

CCwKmDlg::CCwKmDlg(const QString& unit, CQodbs* db, int bookKind, const CCwBill& given, QWidget* parent)
    : CQoAppDlg(878, nullptr, db, parent)
    , filter(given)
    , m_bookKind(bookKind)
    , m_givenUnit(unit)
{
    setWindowTitle(QStringLiteral("选择科目"));
    SetUnitCode(unit);
    auto* box = new QVBoxLayout(this);
    QHBoxLayout* row = nullptr;

    m_unitRow = AddBookDialogRow(this, row, box);
    m_unitEdit = new CQoEdit(m_unitRow);
    SetCtrlId(m_unitEdit, 1074);
    auto* unitLabel = new QLabel(QStringLiteral("&W.单位："), m_unitRow);
    SetCtrlId(unitLabel, 1073);
    unitLabel->setBuddy(m_unitEdit);
    row->addWidget(unitLabel);
    row->addWidget(m_unitEdit, 1);
    row->addWidget(MakePickButton(m_unitRow, 1075));

    QWidget* accountRow = AddBookDialogRow(this, row, box);
    m_accountEdit = new CQoEdit(accountRow);
    SetCtrlId(m_accountEdit, 1070);
    auto* accountLabel = new QLabel(QStringLiteral("&K.科目："), accountRow);
    accountLabel->setBuddy(m_accountEdit);
    row->addWidget(accountLabel);
    row->addWidget(m_accountEdit, 1);
    row->addWidget(MakePickButton(accountRow, 1071));

    QWidget* nameRow = AddBookDialogRow(this, row, box);
    m_accountName = new QLineEdit(nameRow);
    m_accountName->setReadOnly(true);
    SetCtrlId(m_accountName, 1072);
    row->addWidget(m_accountName, 1);

    m_gridRow = AddBookDialogRow(this, row, box);
    m_grid = new CCkGrid(m_gridRow);
    SetCtrlId(m_grid, 1069);
    m_grid->setMinimumHeight(160);
    row->addWidget(m_grid);

    QWidget* buttons = AddBookDialogRow(this, row, box);
    auto* ok = new QPushButton(QStringLiteral("确认(&S)"), buttons);
    SetCtrlId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&X)"), buttons);
    SetCtrlId(cancel, 2);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    // Room for the grid's three columns (1200, 2000 and 4500 twips) without scrolling.
    setMinimumWidth(560);

    // Both handlers stay quiet until OnInitDialog has filled the edits; it then calls them itself,
    // once each.
    connect(m_unitEdit, &QLineEdit::textChanged, this, [this] {
        if (m_initialised)
            OnUnitChanged();
    });
    connect(m_accountEdit, &QLineEdit::textChanged, this, [this] {
        // The lookups are handed this edit, and text they write into it would otherwise start
        // another lookup inside the running one.
        if (m_initialised && !m_inLookup)
            OnAccountChanged();
    });
}

int CCwKmDlg::accountTable() const
{
    return m_bookKind == 2 ? QoAccountCashier : QoAccountLedger;
}

void CCwKmDlg::OnInitDialog()
{
    CQoAppDlg::OnInitDialog();
    SetUnitCode(m_givenUnit);
    // The loops bring the list to exactly 15 entries, one per auxiliary column: 17 groups lose the
    // last two, 3 groups gain 12 blank ones.
    while (groups.size() > 15)
        groups.removeLast();
    while (groups.size() < 15)
        groups << CQoPrj();
    // A leaf unit has no sub-units to choose among.
    if (CheckLeafUnit(m_givenUnit, Db())) {
        // The hidden row must not carry a pattern nobody can see. With the text empty,
        // OnUnitChanged falls back to the dialog's unit and CheckAndAccept writes an empty unit
        // back.
        filter.GetStr(CCwBill::ColUnit).clear();
        m_unitRow->hide();
    }
    if (gridFlag == 0) {
        m_grid->setEnabled(false);
        m_gridRow->hide();
    }
    for (int g = 0; g < 15; ++g) {
        m_items[g] = CCwPrj();
        m_items[g].SetCode(filter.GetStr(CCwBill::ColAux0 + g));
    }
    m_grid->SetDb(Db());
    // The grid gets the addresses of members of this dialog, and CheckAndAccept reads the
    // auxiliary codes from m_items, not from the grid.
    m_grid->SetMainAccount(&m_account);
    m_grid->SetGroupsFlag(&gridFlag);
    m_grid->SetGroupList(&groups);
    m_grid->SetItems(&m_items);
    m_grid->SetWidths(1200, 2000, 4500);
    m_unitEdit->setText(filter.GetStr(CCwBill::ColUnit));
    m_accountEdit->setText(filter.GetStr(CCwBill::ColAccount));
    // Set only after both texts are in place. The unit handler then has to run first, because the
    // account lookup uses the m_lookupUnit it sets.
    m_initialised = true;
    OnUnitChanged();
    OnAccountChanged();
    adjustSize();
}

int CCwKmDlg::OnUnitChanged()
{
    const QString pattern = m_unitEdit->text().trimmed();
    // "01;02" looks accounts up in 01, while an empty text or ";02" has an empty first part and
    // uses the dialog's unit.
    const QString first = pattern.section(u';', 0, 0).trimmed();
    m_lookupUnit = first.isEmpty() ? m_givenUnit : first;
    m_grid->SetUnit(m_lookupUnit);
    return CQoAppDlg::OnUnitChanged();
}

void CCwKmDlg::OnPickUnit()
{
    CQoDwDlg dlg(Db(), 0, true, m_unitEdit->text().trimmed(), this);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return;
    // The picked code replaces the whole pattern. Setting an unchanged text emits no signal, so
    // the explicit call below covers picking the same unit again.
    m_unitEdit->setText(dlg.Record().GetCode());
    OnUnitChanged();
}

void CCwKmDlg::applyLookup(const CQords& found, int answer)
{
    m_lookup = answer;
    // Zero or a negative answer resets the account to a blank one, so the grid never keeps the
    // columns of an account that no longer matches the text.
    m_account = answer > 0 ? CQoPrj(found) : CQoPrj();
    if (gridFlag) {
        m_grid->SetUnit(m_lookupUnit);
        m_grid->SetupColumns();
    }
}

void CCwKmDlg::OnAccountChanged()
{
    CQords found;
    int answer = 0;
    // A list of codes or a pattern names no single account.
    const QString text = m_accountEdit->text().trimmed();
    m_inLookup = true;
    // "1001;1002" skips the lookup and leaves the answer at 0, which clears the name and makes
    // CheckAndAccept keep every auxiliary code.
    if (!text.isEmpty() && !text.contains(u';'))
        answer = LookupAccountFromEdit(m_lookupUnit, Db(), accountTable(), m_accountEdit, m_accountName, &found,
                                       false);
    else
        m_accountName->clear();
    m_inLookup = false;
    applyLookup(found, answer);
    if (!IsInInit())
        m_accountEdit->setFocus();
}

void CCwKmDlg::OnPickAccount()
{
    CQords found;
    m_inLookup = true;
    const int answer =
        PickAccountIntoEdit(m_lookupUnit, Db(), accountTable(), 2, false, m_accountEdit, m_accountName, &found);
    m_inLookup = false;
    // An answer of 0 leaves the account found earlier, and its grid columns, as they were.
    if (answer != 0)
        applyLookup(found, answer);
    m_accountEdit->setFocus();
}

bool CCwKmDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case 1075:
        OnPickUnit();
        return true;
    case 1071:
        OnPickAccount();
        return true;
    default:
        return CQoAppDlg::OnCommand(commandId);
    }
}

int CCwKmDlg::CheckAndAccept()
{
    for (int g = 0; g < 15; ++g) {
        QString& code = filter.GetStr(CCwBill::ColAux0 + g);
        // Without a single known account all codes are kept. With one, a group whose mode is 0
        // loses its code, so the filter does not ask for a group the account does not carry.
        if (m_lookup <= 0 || m_account.GetAuxiliaryModeAt(g) != 0)
            code = m_items.at(g).GetCode().trimmed();
        else
            code.clear();
    }
    filter.GetStr(CCwBill::ColUnit) = m_unitEdit->text().trimmed();
    filter.GetStr(CCwBill::ColAccount) = m_accountEdit->text().trimmed();
    return 1;
}
