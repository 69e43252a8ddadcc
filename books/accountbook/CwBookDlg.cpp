/*
 * Adds the auxiliary items, page format, filters and period to the account chart dialog, and on OK
 * turns the selection into the queries of m_result, one for each book to open. InitViews loads the
 * members into the controls; after that each change runs UpdateCmdButtons, which reads them back
 * and enables what applies. StoreAccountSelection keeps m_main and the grid in step with the
 * accounts selected in the chart. CheckAndAccept prepares a single account directly and leaves
 * several accounts, or the enumeration of sub-accounts, to EnumerateBookAccounts.
 */
#include "books/accountbook/CwBookDlg.h"

#include "accounts/AccountCombos.h"
#include "books/accountbook/BookPeriodRow.h"
#include "books/accountbook/CkGrid.h"
#include "books/pages/BookAccounts.h"
#include "books/pages/BookPages.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/util/MessageSink.h"
#include "shell/ModuleIds.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

CCwBookDlg::CCwBookDlg(const QString& unit, CQodbs* db, int module, const QString& account, QWidget* parent)
    : CCwPrjDlg(db, 3, module == QoModuleCashier ? QoAccountCashier : QoAccountLedger, parent, account)
    , m_module(module)
    , m_nTab(module == QoModuleCashier ? QoAccountCashier : QoAccountLedger)
    , m_givenUnit(unit)
{
    setWindowTitle(QStringLiteral("打开账簿"));
    SetUnitCode(unit);
    SetStartCode(account);
    m_main.SetCode(account);

    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row = nullptr;

    m_gridRow = AddBookDialogRow(panel, row);
    m_grid = new CCkGrid(m_gridRow);
    m_grid->setMinimumHeight(90);
    row->addWidget(m_grid);
    box->addWidget(m_gridRow);

    m_formatRow = AddBookDialogRow(panel, row);
    auto* formatLabel = new QLabel(QStringLiteral("&Y.样  式："), m_formatRow);
    m_formatCombo = new QComboBox(m_formatRow);
    SetCtrlId(m_formatCombo, 1130);
    formatLabel->setBuddy(m_formatCombo);
    auto* columnLabel = new QLabel(QStringLiteral("&L.金额栏："), m_formatRow);
    m_columnCombo = new QComboBox(m_formatRow);
    SetCtrlId(m_columnCombo, 1135);
    columnLabel->setBuddy(m_columnCombo);
    row->addWidget(formatLabel);
    row->addWidget(m_formatCombo, 1);
    row->addWidget(columnLabel);
    row->addWidget(m_columnCombo, 1);
    box->addWidget(m_formatRow);

    m_flagRow = AddBookDialogRow(panel, row);
    m_flagLabel = new QLabel(QStringLiteral("&J.结转标志："), m_flagRow);
    SetCtrlId(m_flagLabel, 1310);
    m_flagCombo = new QComboBox(m_flagRow);
    SetCtrlId(m_flagCombo, 1212);
    m_flagLabel->setBuddy(m_flagCombo);
    row->addWidget(m_flagLabel);
    row->addWidget(m_flagCombo, 1);
    box->addWidget(m_flagRow);

    QWidget* checks = AddBookDialogRow(panel, row);
    m_auxBox = new QCheckBox(QStringLiteral("&F.明细到辅助账"), checks);
    SetCtrlId(m_auxBox, 1180);
    m_enumBox = new QCheckBox(QStringLiteral("&M.枚举子账户"), checks);
    SetCtrlId(m_enumBox, 1125);
    m_unreviewedBox = new QCheckBox(QStringLiteral("&W.包含未审核凭证"), checks);
    SetCtrlId(m_unreviewedBox, 1126);
    row->addWidget(m_auxBox);
    row->addWidget(m_enumBox);
    row->addWidget(m_unreviewedBox);
    row->addStretch(1);
    box->addWidget(checks);

    QWidget* period = AddBookDialogRow(panel, row);
    const BookPeriodRow periodRow = AddBookPeriodRow(period, row);
    m_periodBox = periodRow.byPeriod;
    m_rangeBox = periodRow.range;
    box->addWidget(period);

    // Below the chart, above the open and cancel buttons.
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->insertWidget(outer->count() - 1, panel);

    // Filling the combos in InitViews also signals changes. Without the guard ReadControls would
    // then overwrite m_format, m_group and the flags before they had been put into the controls.
    const auto update = [this] {
        if (m_initialised)
            UpdateCmdButtons();
    };
    connect(m_formatCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, update);
    connect(m_columnCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, update);
    connect(m_periodBox, &QCheckBox::toggled, this, update);
    connect(m_rangeBox, &QCheckBox::toggled, this, update);
    connect(m_enumBox, &QCheckBox::toggled, this, update);
    // This takes clicked and not toggled, so setChecked in InitViews does not set it off. The
    // account is stored first, because the box decides whether its groups are loaded.
    connect(m_auxBox, &QCheckBox::clicked, this, [this] {
        StoreAccountSelection();
        if (m_initialised)
            UpdateCmdButtons();
    });
}

void CCwBookDlg::InitViews()
{
    // The book's unit, not the one the dialog remembered last.
    SetUnitCode(m_givenUnit);
    CCwPrjDlg::InitViews();
    // Any nonzero value becomes 1, the form in which ReadControls stores it too.
    m_period.rangeEndShown = m_period.rangeEndShown ? 1 : 0;

    // The grid works on the dialog's records.
    m_grid->SetDb(Db());
    m_grid->SetUnit(UnitCode());
    // No groups flag is handed over, so the grid's own 0 applies and an account without groups
    // gets no rows.
    m_grid->SetMainAccount(&m_main);
    m_grid->SetGroupList(&m_groups);
    m_grid->SetItems(&m_items);

    // The carry-forward filter, or what the module filters by instead.
    if (m_module == QoModuleCashier) {
        m_flagCombo->clear();
        m_flagCombo->addItems({QStringLiteral("本账"), QStringLiteral("对方未达"), QStringLiteral("本账未达"),
                               QStringLiteral("双方已达"), QStringLiteral("对方账")});
        m_flagCombo->setCurrentIndex(m_flagFilter >= 0 && m_flagFilter <= 4 ? m_flagFilter : 0);
        m_flagLabel->setText(QStringLiteral("&Z.对  账："));
    } else if (m_module == QoModuleBudget) {
        FillIndicatorAdjustKindCombo(m_flagCombo, &m_flagFilter);
    } else {
        FillFlagCombo(Db(), m_flagCombo, &m_flagFilter, true);
    }

    if (m_module != QoModuleAccounting) {
        m_unreviewedBox->setChecked(false);
        m_unreviewedBox->setEnabled(false);
        m_unreviewedBox->hide();
    } else {
        m_unreviewedBox->setChecked(m_withUnreviewed);
    }
    if (m_auxGroupCount == 0) {
        // Without groups in use the detail is switched off in the member too, before the box is
        // set from it below.
        m_auxDetail = false;
        m_auxBox->setEnabled(false);
        m_auxBox->hide();
    }
    m_auxBox->setChecked(m_auxDetail);
    m_enumBox->setChecked(m_enumerate);
    m_periodBox->setChecked(m_byPeriod);

    // Page formats: " 默认", then the digit and name of each.
    FillAttributeCombo(m_nTab, 10, m_formatCombo, 0);
    m_formatCombo->insertItem(0, QStringLiteral(" 默认"));
    int formatAt = 0;
    // A negative m_format ends the loop at once and leaves the default entry at index 0. A format
    // that no item begins with ends there as well, and m_format is then set to -1 so that member
    // and combo agree.
    for (int i = 1; i < m_formatCombo->count() && m_format >= 0; ++i) {
        if (m_formatCombo->itemText(i).startsWith(QString::number(m_format)))
            formatAt = i;
    }
    if (formatAt == 0)
        m_format = -1;
    m_formatCombo->setCurrentIndex(formatAt);

    // Amount columns: default, sub-accounts, then the groups in use.
    m_columnCombo->clear();
    m_columnCombo->addItem(QStringLiteral("  默认"));
    m_columnCombo->addItem(QStringLiteral("  科目"));
    if (m_auxGroupCount > 0) {
        for (int g = 0; g < kQoAuxGroups && g < m_groups.size(); ++g) {
            if (!m_groups.at(g).GetCode().isEmpty())
                m_columnCombo->addItem(QStringLiteral("%1 %2").arg(QChar(u'A' + g), m_groups.at(g).GetName()));
        }
    }
    // -1 selects the sub-accounts at index 1 and a group is sought by its letter, so 2 looks for
    // "C". Anything else, or a group that has no entry, falls back to the default entry and -3.
    int columnAt = -1;
    if (m_group == -1) {
        columnAt = 1;
    } else if (m_group >= 0) {
        // The search starts at 2, behind the two fixed entries.
        for (int i = 2; i < m_columnCombo->count(); ++i) {
            if (m_columnCombo->itemText(i).at(0) == QChar(u'A' + m_group))
                columnAt = i;
        }
    }
    if (columnAt < 0) {
        columnAt = 0;
        m_group = -3;
    }
    m_columnCombo->setCurrentIndex(columnAt);

    if (m_module == 5) {
        // The indicator ledgers choose one account and nothing of the rest.
        m_flagRow->hide();
        m_formatRow->hide();
        m_auxBox->hide();
        m_enumBox->hide();
        FinancialBox()->hide();
        BudgetBox()->hide();
        ClassCombo()->hide();
        m_unreviewedBox->show();
        m_unreviewedBox->setEnabled(true);
    }

    // The controls hold their values by now. The account is stored while m_initialised is still
    // false, and the first UpdateCmdButtons after it reads the controls and enables them to match.
    StoreAccountSelection();
    m_initialised = true;
    UpdateCmdButtons();
    // The chart keeps room for a screenful of accounts.
    List()->setMinimumHeight(220);
    Tree()->setMinimumHeight(220);
    adjustSize();
}

void CCwBookDlg::ReadControls()
{
    m_auxDetail = m_auxBox->isChecked();
    m_enumerate = m_enumBox->isChecked();
    m_withUnreviewed = m_unreviewedBox->isChecked();
    m_byPeriod = m_periodBox->isChecked();
    m_period.rangeEndShown = m_rangeBox->isChecked() ? 1 : 0;
    const QString format = m_formatCombo->currentText();
    // The default entry begins with a space and means -1; the others give the number they begin
    // with.
    m_format = format == QStringLiteral(" 默认") ? -1 : ComboLeadingNumber(format, -1);
    const QString column = m_columnCombo->currentText();
    // An empty text is caught here together with the default entry, because the last branch reads
    // the first character. There an item beginning with "C" gives 2. The formats 0 to 5 discard
    // the choice afterwards.
    if (column.isEmpty() || column == QStringLiteral("  默认"))
        m_group = -3;
    else if (column == QStringLiteral("  科目"))
        m_group = -1;
    else
        m_group = column.at(0).unicode() - u'A';
    // Only the multi-column format has amount columns to choose.
    if (m_format >= 0 && m_format <= 5)
        m_group = -3;
}

void CCwBookDlg::UpdateCmdButtons()
{
    // Until InitViews has finished, only the base dialog's part runs.
    if (m_initialised) {
        ReadControls();
        UpdateBookPeriodRow(this, m_byPeriod, m_period.rangeEndShown != 0);
        // The amount columns can be chosen for the default format and for format 6; ReadControls
        // has already set m_group to -3 for the formats 0 to 5.
        m_columnCombo->setEnabled(m_format == -1 || m_format == 6);
    }
    CCwPrjDlg::UpdateCmdButtons();
}

void CCwBookDlg::OnViewSelChanged()
{
    // The base handles the new selection first, since StoreAccountSelection takes the codes from
    // Record().
    CCwPrjDlg::OnViewSelChanged();
    StoreAccountSelection();
}

// Rebuilds m_main and the grid from the selected codes, which are joined by semicolons. The
// auxiliary groups apply to exactly one account with the detail box checked: "1122" is looked up
// with its modes, while "1122;1123" gives two codes and a record without modes, so the grid shows
// no rows.
void CCwBookDlg::StoreAccountSelection()
{
    const QString codes = Record().GetCode();
    const QStringList list = codes.split(u';', Qt::SkipEmptyParts);
    m_main = CQoPrj();
    m_main.SetCode(codes);
    if (m_auxBox->isChecked() && list.size() == 1) {
        CQoPrj found;
        // When the lookup fails, the record with just the code remains.
        if (found.FindByUnitCode(Db(), m_nTab, UnitCode(), list.first(), 0) > 0)
            m_main = found;
    }
    if (!m_auxBox->isChecked() || list.size() != 1)
        m_main.GetStr(CQoPrj::ColAuxModes).clear();
    m_grid->SetUnit(UnitCode());
    m_grid->SetupColumns();
}

QString CCwBookDlg::formatName() const
{
    QString text = m_formatCombo->currentText().trimmed();
    // Removes the number and any minus sign in front of the name, for use in the message; the
    // empty test comes first because a text of digits alone is used up completely.
    while (!text.isEmpty() && (text.at(0).isDigit() || text.at(0) == u'-'))
        text.remove(0, 1);
    return text;
}

int CCwBookDlg::CheckAndAccept()
{
    ReadControls();
    const QString flag = m_flagCombo->currentText();
    // These two modules use the number their item begins with; for the others the position in the
    // list is the filter.
    if (m_module == QoModuleAccounting || m_module == QoModuleBudget)
        m_flagFilter = ComboLeadingNumber(flag, -1);
    else
        m_flagFilter = m_flagCombo->currentIndex();

    // The selection is stored before Record() is read, so that the codes below are those selected
    // now.
    StoreSelection();
    const QString selected = Record().GetCode();
    const QStringList codes = selected.split(u';', Qt::SkipEmptyParts);
    // The grid's items count only for the groups the one account carries.
    if (codes.size() == 1 && m_auxDetail && m_main.GetCode() != codes.first())
        StoreAccountSelection();
    // Items are kept only for groups the account carries and only with the detail on, so nothing
    // left from an earlier selection gets into the query.
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (!m_auxDetail || m_main.GetAuxiliaryModeAt(g) == 0)
            m_items[g] = CCwPrj();
    }

    m_result.clear();
    const int n = int(codes.size());
    // Nothing selected is refused, and module 5 takes exactly one account.
    if (n == 0 || (m_module == 5 && n != 1))
        return 0;

    CCwBill query;
    query.SetUnit(UnitCode());
    query.GetStr(CCwBill::ColAccount) = codes.join(u';');
    // With several accounts the item codes stay empty, since the grid describes the groups of a
    // single account.
    for (int g = 0; g < kQoAuxGroups; ++g)
        query.GetStr(CCwBill::ColAux0 + g) = n > 1 ? QString() : m_items.at(g).GetCode().trimmed();
    const int nBook = m_module == QoModuleCashier ? 2 : 1;

    // One account without enumeration is checked at once, so the operator can correct it while the
    // dialog is open. On success m_result gets the query as built here, not the prepared copy in
    // book.
    if (n == 1 && !m_enumerate) {
        CwBookAccount book;
        book.key = query;
        book.keepAuxLines = m_auxDetail;
        book.format = m_format;
        book.columnOption = m_group;
        if (PrepareBookAccount(Db(), nBook, false, book)) {
            m_result << query;
            return 1;
        }
        QString message = DescribeBookAccountError(Db(), book);
        if (message.isEmpty())
            message = QStringLiteral("未知错误信息！");
        QoShowMessage(message, QoMsgKind::Error);
        // An error that names a group sends the focus to the grid, any other to the account list.
        if (CwErrorGroup(book.error) >= 0)
            m_grid->setFocus();
        else
            GetLinkedList()->setFocus();
        return 0;
    }

    CwBookLayout layout;
    layout.db = Db();
    layout.nFormat = m_format;
    layout.bByPeriod = m_byPeriod;
    layout.bKeepAuxLines = m_auxDetail;
    layout.sYear = m_period.year;
    layout.sMonths[0] = m_period.monthFrom;
    layout.sMonths[1] = m_period.monthTo;
    layout.sDays[0] = m_period.dayFrom;
    layout.sDays[1] = m_period.dayTo;
    layout.nColumnOption = m_group;
    int found = 0;
    {
        // The block ends the wait window's life before the question or message below appears.
        CQoWaitWnd wait;
        found = EnumerateBookAccounts(layout, nBook, query, m_withUnreviewed, m_flagFilter, m_format, m_group,
                                      m_enumerate, m_result);
    }
    if (found > 0) {
        const int answer = QoAskQuestion(
            QStringLiteral("适合指定条件的账页的账户共有%1个，要打开他们吗？").arg(found), QoMsgYesNoCancel);
        // Any answer but yes empties the result, so the caller finds no books left from a declined
        // batch.
        if (answer == QoAnswerYes)
            return 1;
        m_result.clear();
        return 0;
    }
    m_result.clear();
    // With the default format the message gives empty accounts as the reason; with a chosen format
    // it may also be that no account has that format, so the text names it.
    if (m_format < 0)
        QoShowMessage(QStringLiteral("成批打开：指定条件的账户全为空账户！"), QoMsgKind::Error);
    else
        QoShowMessage(QStringLiteral("成批打开：指定条件的账户中没有默认样式为“%1”的账户，").arg(formatName())
                          + QStringLiteral("或虽有此种样式账户，但是空账户！"),
                      QoMsgKind::Error);
    m_formatCombo->setFocus();
    return 0;
}
