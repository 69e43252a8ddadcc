/*
 * Edits the filter conditions of a book: the constructor builds the rows, OnInitDialog loads the
 * public members and the condition record into them, and CheckAndAccept reads them back. The owner
 * therefore sets the members after construction and before the dialog is initialised. An account
 * that is typed or picked passes through applyLookup, which replaces m_main, merges subjects typed
 * with the code into m_items and rebuilds the grid. The grid works on these members through
 * pointers, so they must be up to date before it is set up again.
 */
#include "books/accountbook/CwBookActiveDlg.h"

#include "accounts/AccountCombos.h"
#include "accounts/AccountLookup.h"
#include "books/accountbook/BookPeriodRow.h"
#include "books/accountbook/CkGrid.h"
#include "codetables/CQodw.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "shell/ModuleIds.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>

namespace {

QLabel* label(const QString& text, QWidget* parent, QHBoxLayout* row, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    row->addWidget(l);
    return l;
}

// The group a multi-column source item names ("%c %s"), -1 when it names none.
int groupOfItem(const QString& text)
{
    // "C 项目" gives 2; "  科目" begins with a space and gives -1, which keeps the fixed entries apart
    // from the groups.
    if (text.size() < 2 || text.at(1) != u' ' || text.at(0) < u'A' || text.at(0) > u'O')
        return -1;
    return text.at(0).unicode() - u'A';
}

} // namespace

void FillAccountLevelCombo(QComboBox* combo, int& level)
{
    combo->clear();
    combo->addItem(QString());
    for (int i = 1; i <= 4; ++i)
        combo->addItem(QStringLiteral("%1 级").arg(i));
    // A negative level is left as it came, while a level that matches no item is set to -1 at the
    // end.
    if (level < 0) {
        combo->setCurrentIndex(0);
        return;
    }
    const QString digits = QString::number(level);
    for (int i = 1; i < combo->count(); ++i) {
        // The space after the digits makes the whole number match, not just its first digit. Level
        // 3 finds "3 级"; level 5 finds nothing, so the empty item is selected and level becomes
        // -1.
        if (combo->itemText(i).startsWith(digits + u' ')) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(0);
    level = -1;
}

CwBookActiveDlg::CwBookActiveDlg(const QString& unit, CQodbs* db, int module, const CCwBill& condition,
                                 QWidget* parent)
    : CQoVrlDlg(772, nullptr, db, parent)
    , m_condition(condition)
    , m_module(module)
    , m_givenUnit(unit)
{
    setWindowTitle(QStringLiteral("请录入账簿记录筛选条件"));
    SetUnitCode(unit);
    auto* box = new QVBoxLayout(this);
    // Each AddBookDialogRow call points this at the layout of the new row, so the widgets added
    // after a call land in that row.
    QHBoxLayout* row = nullptr;

    m_unitRow = AddBookDialogRow(this, row, box);
    auto* unitLabel = label(QStringLiteral("&U.单  位："), m_unitRow, row);
    SetCtrlId(unitLabel, 2000);
    auto* unitCombo = new QComboBox(m_unitRow);
    SetCtrlId(unitCombo, 2001);
    row->addWidget(unitCombo, 1);

    QWidget* accountRow = AddBookDialogRow(this, row, box);
    // The edit is created before its label because the label needs it as buddy for the shortcut
    // key; the order on screen comes from the addWidget calls.
    m_account = new CQoEdit(accountRow);
    SetCtrlId(m_account, 1137);
    label(QStringLiteral("&K.科  目："), accountRow, row, m_account);
    row->addWidget(m_account, 1);
    m_pick = MakePickButton(accountRow, 1047);
    row->addWidget(m_pick);
    m_accountName = new QLineEdit(accountRow);
    m_accountName->setReadOnly(true);
    SetCtrlId(m_accountName, 1138);
    row->addWidget(m_accountName, 2);

    m_gridRow = AddBookDialogRow(this, row, box);
    m_grid = new CCkGrid(m_gridRow);
    m_grid->setMinimumHeight(90);
    row->addWidget(m_grid);

    QWidget* summaryRow = AddBookDialogRow(this, row, box);
    m_summary = new CQoEdit(summaryRow);
    SetCtrlId(m_summary, 1134);
    label(QStringLiteral("&Z.摘  要："), summaryRow, row, m_summary);
    row->addWidget(m_summary, 1);

    QWidget* amountRow = AddBookDialogRow(this, row, box);
    m_low = new CQoEdit(amountRow);
    SetCtrlId(m_low, 1140);
    m_high = new CQoEdit(amountRow);
    SetCtrlId(m_high, 1141);
    label(QStringLiteral("&J.金  额："), amountRow, row, m_low);
    row->addWidget(m_low, 1);
    label(QStringLiteral("至"), amountRow, row);
    row->addWidget(m_high, 1);

    QWidget* flagRow = AddBookDialogRow(this, row, box);
    m_flagCombo = new QComboBox(flagRow);
    SetCtrlId(m_flagCombo, 1048);
    m_flagLabel = label(QStringLiteral("&B.结转标志："), flagRow, row, m_flagCombo);
    SetCtrlId(m_flagLabel, 1049);
    row->addWidget(m_flagCombo, 1);

    QWidget* multiRow = AddBookDialogRow(this, row, box);
    m_multiBox = new QCheckBox(QStringLiteral("&D.多栏式"), multiRow);
    SetCtrlId(m_multiBox, 1130);
    m_sourceCombo = new QComboBox(multiRow);
    SetCtrlId(m_sourceCombo, 1135);
    m_depthLabel = new QLabel(QStringLiteral("至"), multiRow);
    SetCtrlId(m_depthLabel, 1050);
    m_depthCombo = new QComboBox(multiRow);
    SetCtrlId(m_depthCombo, 1051);
    row->addWidget(m_multiBox);
    row->addWidget(m_sourceCombo, 1);
    row->addWidget(m_depthLabel);
    row->addWidget(m_depthCombo);

    QWidget* checks = AddBookDialogRow(this, row, box);
    m_unreviewedBox = new QCheckBox(QStringLiteral("&W.包含未审核凭证"), checks);
    SetCtrlId(m_unreviewedBox, 1126);
    m_auxBox = new QCheckBox(QStringLiteral("&F.辅助账记录"), checks);
    SetCtrlId(m_auxBox, 1180);
    m_openingBox = new QCheckBox(QStringLiteral("&Q.包括期初余额"), checks);
    SetCtrlId(m_openingBox, 1127);
    row->addWidget(m_unreviewedBox);
    row->addWidget(m_auxBox);
    row->addWidget(m_openingBox);
    row->addStretch(1);

    QWidget* period = AddBookDialogRow(this, row, box);
    // Only the two check boxes are kept; the combos of the row are updated through
    // UpdateBookPeriodRow, which is given the whole dialog.
    const BookPeriodRow periodRow = AddBookPeriodRow(period, row);
    m_periodBox = periodRow.byPeriod;
    m_rangeBox = periodRow.range;

    QWidget* buttons = AddBookDialogRow(this, row, box);
    AddOkCancelButtons(row, buttons, QStringLiteral("&O.确定")).ok->setDefault(true);

    connect(m_account, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field without typing does no lookup. The flag is cleared first, so that
        // another editingFinished during the lookup, such as from a focus change, does not start
        // it again.
        if (m_account->isModified()) {
            m_account->setModified(false);
            LookupAccount();
        }
    });
    connect(m_pick, &QPushButton::clicked, this, [this] { PickAccount(); });
    connect(m_periodBox, &QCheckBox::toggled, this, [this] { UpdatePeriodControls(); });
    connect(m_rangeBox, &QCheckBox::toggled, this, [this] { UpdatePeriodControls(); });
    connect(m_multiBox, &QCheckBox::toggled, this, [this] { UpdatePeriodControls(); });
}

QLineEdit* CwBookActiveDlg::AccountEdit() const
{
    return m_account;
}

void CwBookActiveDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // The book's unit, not the one the dialog remembered last.
    SetUnitCode(m_givenUnit);
    CQodbs* db = Db();
    // The unit row goes where the data file keeps no units.
    if (!InitUnitCombo(-1, -1, -1, 0, QStringLiteral("全部"), UnitCode()))
        m_unitRow->hide();
    // Without a database the count is 0, and the multi-column source then offers no units.
    m_unitCount = db ? db->CountRecords(CQodw().GetTableName(0), QString(), QString()) : 0;

    m_summary->SetInputFormat(QStringLiteral("STRING"), 100);
    m_summary->setMaxLength(100);
    m_summary->setText(m_textFilter);
    for (CQoEdit* edit : {m_low, m_high})
        edit->SetInputFormat(QStringLiteral("DOUBLE"), -1, 2);
    m_low->setText(m_amountRange[0]);
    m_high->setText(m_amountRange[1]);

    // What combo 1048 filters by depends on the module.
    if (m_module == 5) {
        m_flagLabel->setText(QStringLiteral("&H.文号："));
        m_flagCombo->setEditable(true);
        m_flagCombo->addItem(QString());
        // A given number becomes the second item and is selected as index 1; without one the empty
        // item at index 0 is selected. The combo is editable, so another number can be typed.
        if (!m_docNumber.isEmpty())
            m_flagCombo->addItem(m_docNumber);
        m_flagCombo->setCurrentIndex(m_docNumber.isEmpty() ? 0 : 1);
    } else if (m_module == QoModuleCashier) {
        m_flagLabel->setText(QStringLiteral("&Z.对账："));
        m_flagCombo->addItems({QStringLiteral("本账"), QStringLiteral("对方未达"), QStringLiteral("本账未达"),
                               QStringLiteral("双方已达"), QStringLiteral("对方账")});
        // A filter outside 0 to 4, such as the initial -1, selects the first entry.
        m_flagCombo->setCurrentIndex(m_flagFilter >= 0 && m_flagFilter <= 4 ? m_flagFilter : 0);
    } else if (m_module == QoModuleBudget) {
        FillIndicatorAdjustKindCombo(m_flagCombo, &m_flagFilter);
    } else {
        FillFlagCombo(db, m_flagCombo, &m_flagFilter, true);
    }

    m_unreviewedBox->setChecked(m_withUnreviewed);
    m_auxBox->setChecked(m_auxDetail);
    m_openingBox->setChecked(m_includeOpening);
    m_periodBox->setChecked(m_byPeriod);
    m_rangeBox->setChecked(m_period.rangeEndShown != 0);
    // The check box stands for format 6; any other value shows as unchecked.
    m_multiBox->setChecked(m_format == 6);

    // The account and its items from the condition record.
    QStringList codes;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        codes << m_condition.GetStr(CCwBill::ColAux0 + g);
        // Just the code is set here; the grid's first fill looks up the rest for the groups that
        // get a row.
        m_items[g] = CCwPrj();
        m_items[g].SetCode(codes.last());
    }
    m_account->setText(m_condition.GetStr(CCwBill::ColAccount));
    CQoPrj used;
    const bool anyGroups = db && used.CollectUsedModesOfTypes(db, AccountTable()) && used.CountAuxiliaryGroups() > 0;
    // With -1 the grid sees a nonzero flag and offers all groups in use even for an account that
    // carries none. With 0 the lookup below decides between 0 and 1.
    m_groupsState = anyGroups ? 0 : -1;

    m_grid->SetDb(db);
    m_grid->SetUnit(UnitCode());
    // The grid keeps the addresses of these members, so a later assignment to m_main or m_items
    // reaches it without another call. They have to be handed over before LookupAccount, which
    // sets the grid up.
    m_grid->SetMainAccount(&m_main);
    m_grid->SetGroupsFlag(&m_groupsState);
    m_grid->SetGroupList(&m_groups);
    m_grid->SetItems(&m_items);
    m_grid->SetWidths(2000, 2000, 3650);
    // Besides the account name this fills m_main and the grid, whose columns are measured next.
    LookupAccount();
    // The dialog is as wide as the grid's columns, the item name included.
    int gridWidth = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    if (m_grid->verticalHeader()->isVisible())
        gridWidth += m_grid->verticalHeader()->width();
    for (int c = 0; c < m_grid->Cols(); ++c)
        gridWidth += m_grid->columnWidth(c);
    m_grid->setMinimumWidth(gridWidth);

    // The multi-column source: units (with two or more), sub-accounts, the groups in use.
    m_sourceCombo->clear();
    if (m_unitCount >= 2)
        m_sourceCombo->addItem(QStringLiteral("  单位"));
    m_sourceCombo->addItem(QStringLiteral("  科目"));
    // The letter in front of the name is what groupOfItem turns back into the group number; group
    // 3 is listed as "D" and its name.
    for (int g = 0; g < kQoAuxGroups && g < m_groups.size(); ++g) {
        if (!m_groups.at(g).GetCode().isEmpty())
            m_sourceCombo->addItem(QStringLiteral("%1 %2").arg(QChar(u'A' + g), m_groups.at(g).GetName()));
    }
    int at = -1;
    for (int i = 0; i < m_sourceCombo->count(); ++i) {
        const QString t = m_sourceCombo->itemText(i);
        // Each entry is compared by its meaning: -1 for sub-accounts, -2 for units, otherwise the
        // group whose letter begins the item. The two leading spaces belong to the fixed texts and
        // must be the same here, where the items are added and in CheckAndAccept.
        if ((m_group == -1 && t == QStringLiteral("  科目")) || (m_group == -2 && t == QStringLiteral("  单位"))
            || (m_group >= 0 && groupOfItem(t) == m_group))
            at = i;
    }
    if (at < 0) {
        at = 0;
        m_group = -1;
    }
    m_sourceCombo->setCurrentIndex(at);
    FillAccountLevelCombo(m_depthCombo, m_depth);

    // The setChecked calls above signal only a change, so a box that already had its value would
    // leave its controls as they were without this call.
    UpdatePeriodControls();
    // The size is taken last, because the steps above show or hide the unit, grid and check box
    // parts.
    adjustSize();
}

void CwBookActiveDlg::applyLookup(const CQords& found, int answer)
{
    // A failed lookup leaves an empty account, so that the groups of the former one do not stay in
    // force.
    m_main = answer > 0 ? CQoPrj(found) : CQoPrj();
    // Subjects typed after the code ("1122\B001") become the items of their groups.
    QString code = m_account->text().trimmed();
    QStringList codes;
    SplitAccountCodes(code, codes);
    for (int g = 0; g < kQoAuxGroups && g < codes.size(); ++g) {
        // An empty entry leaves the item of its group alone, so items chosen in the grid survive
        // when the typed code does not name their group.
        if (!codes.at(g).isEmpty()) {
            m_items[g] = CCwPrj();
            m_items[g].SetCode(codes.at(g));
        }
    }
    // The state -1 describes the module's accounts as a whole and is not changed by one account;
    // only 0 and 1 follow the account.
    if (m_groupsState >= 0)
        m_groupsState = m_main.CountAuxiliaryGroups() > 0 ? 1 : 0;
    if (m_groupsState == 0) {
        // The box is unchecked as well as hidden, because CheckAndAccept reads it even when it
        // can't be seen. Showing it again does not restore the check.
        m_auxBox->setChecked(false);
        m_auxBox->hide();
    } else {
        m_auxBox->show();
    }
    m_grid->SetUnit(UnitCode());
    // The account, the items and the flag must be settled before this, since the grid reads them
    // through its pointers. The number of rows it then has decides whether the grid is shown.
    m_grid->SetupColumns();
    m_gridRow->setVisible(m_grid->Rows() > m_grid->FixedRows());
}

void CwBookActiveDlg::LookupAccount()
{
    CQords found;
    const int answer = LookupAccountFromEdit(UnitCode(), Db(), AccountTable(), m_account, m_accountName, &found);
    // This runs whatever the answer, so a typed code that is not found still resets the account
    // and the grid.
    applyLookup(found, answer);
    // During initialisation the focus is left alone.
    if (!IsInInit())
        m_account->setFocus();
}

void CwBookActiveDlg::PickAccount()
{
    CQords found;
    const int answer =
        PickAccountIntoEdit(UnitCode(), Db(), AccountTable(), 2, false, m_account, m_accountName, &found);
    // An answer of 0 leaves the account, its items and the grid as they were, unlike a typed code
    // that is not found.
    if (answer != 0)
        applyLookup(found, answer);
    m_account->setFocus();
}

// Works from the boxes and not from the members, which take the operator's choices only in
// CheckAndAccept. It serves the period, range and multi-column boxes alike, so a change to one
// refreshes them together.
void CwBookActiveDlg::UpdatePeriodControls()
{
    UpdateBookPeriodRow(this, m_periodBox->isChecked(), m_rangeBox->isChecked());
    const bool multi = m_multiBox->isChecked();
    m_sourceCombo->setEnabled(multi);
    m_depthCombo->setEnabled(multi);
    m_depthLabel->setVisible(multi);
}

// Writes the controls into the members on the way, so a refusal at the end returns 0 with most
// members already holding the new values. The document should use them only after a result of 1.
int CwBookActiveDlg::CheckAndAccept()
{
    m_withUnreviewed = m_unreviewedBox->isChecked();
    m_auxDetail = m_auxBox->isChecked();
    m_includeOpening = m_openingBox->isChecked();
    m_byPeriod = m_periodBox->isChecked();
    m_format = m_multiBox->isChecked() ? 6 : 0;

    const QString source = m_sourceCombo->currentText();
    const int sourceGroup = groupOfItem(source);
    if (sourceGroup >= 0)
        m_group = sourceGroup;
    else if (source == QStringLiteral("  单位"))
        m_group = -2;
    else
        m_group = -1;
    // Columns by auxiliary group turn the auxiliary detail on even when its box is unchecked.
    if (m_format == 6 && m_group >= 0)
        m_auxDetail = true;
    // "3 级" gives 3 and the empty item gives -1, the same value that selects it again.
    m_depth = ComboLeadingNumber(m_depthCombo->currentText(), -1);

    if (m_module == 5) {
        m_docNumber = m_flagCombo->currentText().trimmed();
    } else if (m_module == QoModuleAccounting || m_module == QoModuleBudget) {
        // The accounting and budget filters are the number their item begins with, not its
        // position; for the cashier module the position in the fixed list, 0 to 4, is the filter.
        m_flagFilter = ComboLeadingNumber(m_flagCombo->currentText(), -1);
    } else {
        m_flagFilter = m_flagCombo->currentIndex();
    }

    m_textFilter = m_summary->text();
    QString low = m_low->text().remove(u',').trimmed();
    QString high = m_high->text().remove(u',').trimmed();
    // Limits entered the wrong way round are exchanged: 500 to 200 becomes 200 to 500. An empty
    // upper limit would count as 0 here, so it is tested first and 500 with no upper limit stays
    // as entered.
    if (!high.isEmpty() && low.toDouble() > high.toDouble())
        std::swap(low, high);
    m_amountRange[0] = low;
    m_amountRange[1] = high;

    // The account part of the edit; its subjects come from the grid.
    QString code = m_account->text().trimmed();
    QStringList ignored;
    SplitAccountCodes(code, ignored);
    m_condition.GetStr(CCwBill::ColAccount) = code;
    const bool carries = m_main.CountAuxiliaryGroups() > 0;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        QString& kg = m_condition.GetStr(CCwBill::ColAux0 + g);
        // A group the account does not carry loses its code, so an item left from a former account
        // can't narrow the book. For an account that carries no groups the items are kept, since
        // the grid may offer them in the state -1.
        if (carries && m_main.GetAuxiliaryModeAt(g) == 0) {
            kg.clear();
            // An amount column for each item of a group needs an account that carries the group,
            // so this choice is refused and the focus goes to the source.
            if (m_format == 6 && g == m_group) {
                QoShowMessage(QStringLiteral("主科目不带此组辅助核算，不能以此为金额栏！"), QoMsgKind::Error);
                m_sourceCombo->setFocus();
                return 0;
            }
        } else {
            kg = m_items.at(g).GetCode().trimmed();
        }
    }
    m_condition.SetUnit(UnitCode());
    return 1;
}
