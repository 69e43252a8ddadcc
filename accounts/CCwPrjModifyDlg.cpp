/*
 * Edits one row of the account tables, whether an account, an auxiliary group or an auxiliary
 * subject, in a single form whose rows are shown or hidden by table type. Loading copies the
 * record into m_account, takes over what the parent dictates, fills the widgets and copies the
 * result back to the record. Accepting runs the other way: collect reads the widgets into
 * m_account and from there into the record, and only then does the base class check it. Saving
 * passes the record on together with the opening balance and the photographs, which live outside
 * it. m_openingEditable, decided while loading, governs whether the opening fields are shown,
 * enabled and saved, and m_shownValues remembers their last values so that an edit can be told
 * from a recalculation.
 */
#include "accounts/CCwPrjModifyDlg.h"

#include "accounts/AccountCombos.h"
#include "accounts/AccountSave.h"
#include "accounts/AccountingHooks.h"
#include "accounts/CCwPrjDlg.h"
#include "accounts/CGzImage.h"
#include "codetables/CQodw.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/NewCtrl.h"
#include "controls/dialogs/DlgLayout.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Drops grouping commas before converting, so "1,234.50" gives 1234.5. Empty or unreadable text
// gives 0, which callers therefore cannot tell from a typed zero.
double valueOf(const QString& text)
{
    QString plain = text.trimmed();
    plain.remove(u',');
    return plain.toDouble();
}

QString numberText(double value, int minDecimals, int maxDecimals)
{
    return FormatNumberPrefixed(0, minDecimals, maxDecimals, false, QString(), value).trimmed();
}

} // namespace

// Creates the widgets for every table type at once, because the type's rows are chosen later, in
// fillFields. The numeric ids identify the controls within the dialog.
CCwPrjModifyDlg::CCwPrjModifyDlg(CQodbs* db, QWidget* parent)
    : CQosetModifyDlg(762, db, parent)
{
    const auto edit = [this](int id) { return NewCtrl<QLineEdit>(this, id); };
    const auto combo = [this](int id) { return NewCtrl<QComboBox>(this, id); };
    m_class = combo(1241);
    m_quantity = new QCheckBox(QStringLiteral("&U.需数量核算，数量单位："), this);
    SetCtrlId(m_quantity, 1248);
    m_unit = edit(1249);
    m_currency = new QCheckBox(QStringLiteral("&W.需外币核算，币种："), this);
    SetCtrlId(m_currency, 1250);
    m_currencyCombo = combo(1251);
    // The indexes matter beyond naming: a quantity or foreign amount is directly followed by its
    // price or rate, and OnOpeningValueChanged finds the partner field by adding or subtracting 1.
    m_opening[Quantity] = edit(1271);
    m_opening[UnitPrice] = edit(1274);
    m_opening[Foreign] = edit(1275);
    m_opening[Rate] = edit(1278);
    m_opening[Amount] = edit(1279);
    m_direction = combo(1267);
    m_pageFormat = combo(1263);
    m_columns = combo(1286);
    m_keep = new QCheckBox(QStringLiteral("&B.保留以前年度账簿记录"), this);
    SetCtrlId(m_keep, 1269);
    m_groups = new QListWidget(this);
    SetCtrlId(m_groups, 1032);
    m_report = edit(1259);
    m_note = edit(1265);
    m_manager = edit(1280);
    m_tel = edit(1282);
    m_address = edit(1261);
    m_credit = edit(1415);
    m_link = edit(1266);
    m_linkLabel = new QLabel(this);
    m_linkPick = new QPushButton(QStringLiteral("..."), this);
    m_source = edit(1287);
    m_sourcePick = new QPushButton(QStringLiteral("..."), this);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    const auto label = [this](const QString& text) { return new QLabel(text, this); };
    rows->addWidget(addRow(QStringLiteral("class"), QStringLiteral("&L.类别："), {m_class}));
    rows->addWidget(addRow(QStringLiteral("accounting"), QString(), {m_quantity, m_unit, m_currency, m_currencyCombo}));
    rows->addWidget(addRow(QStringLiteral("opening"), QString(),
                           {label(QStringLiteral("&V.数量：")), m_opening[Quantity], label(QStringLiteral("&J.单价：")),
                            m_opening[UnitPrice], label(QStringLiteral("&U.外币金额：")), m_opening[Foreign],
                            label(QStringLiteral("&K.汇    率：")), m_opening[Rate]}));
    // The opening amount sits in the direction row, not in the opening row, so hiding the opening
    // row does not hide it. Wherever the opening row is switched, the amount has to be switched as
    // well.
    rows->addWidget(addRow(QStringLiteral("direction"), QStringLiteral("&Y.余额方向："), {m_direction, m_opening[Amount]}));
    rows->addWidget(addRow(QStringLiteral("format"), QStringLiteral("&G.账页格式："), {m_pageFormat, m_columns, m_keep}));
    rows->addWidget(addRow(QStringLiteral("groups"), QStringLiteral("&F.辅助核算："), {m_groups}));
    rows->addWidget(addRow(QStringLiteral("link"), QString(), {m_linkLabel, m_link, m_linkPick}));
    rows->addWidget(addRow(QStringLiteral("source"), QStringLiteral("&Y.指标来源："), {m_source, m_sourcePick}));
    rows->addWidget(addRow(QStringLiteral("report"), QStringLiteral("&H.报出科目："),
                           {m_report, label(QStringLiteral("注：报出数据时如果不改变科目代码，不需要录入"))}));
    rows->addWidget(addRow(QStringLiteral("contacts"), QStringLiteral("&L.负 责 人："),
                           {m_manager, label(QStringLiteral("&Y.电    话：")), m_tel}));
    rows->addWidget(addRow(QStringLiteral("unit"), QStringLiteral("&E.信用额度："),
                           {m_credit, label(QStringLiteral("元  &A.地    址：")), m_address}));
    rows->addWidget(addRow(QStringLiteral("note"), QStringLiteral("&Z.备注："), {m_note}));
    // The staff photographs: the viewer stays a child of the dialog itself, which hands it
    // the picture buttons and page keys.
    m_photos = new CQoImageShow(QStringLiteral("照片"), this);
    SetCtrlId(m_photos, 1090);
    // The viewer receives the address of m_pictures, so later loads refill the same list and then
    // only reset the index and redraw.
    m_photos->SetPictures(&m_pictures);
    auto* photoButtons = new QWidget(this);
    auto* photoBox = new QHBoxLayout(photoButtons);
    photoBox->setContentsMargins(0, 0, 0, 0);
    for (const auto& [id, text] : std::vector<std::pair<int, QString>>{{2023, QStringLiteral("↑")},
                                                                      {2020, QStringLiteral("增")},
                                                                      {2021, QStringLiteral("换")},
                                                                      {2022, QStringLiteral("删")},
                                                                      {2024, QStringLiteral("↓")}}) {
        auto* button = new QPushButton(text, photoButtons);
        SetCtrlId(button, id);
        photoBox->addWidget(button);
    }
    m_photoButtons = photoButtons;
    rows->addWidget(m_photos, 1);
    rows->addWidget(photoButtons);
    // Below code and name; a hidden row takes no room.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertLayout(1, rows);

    // The link is picked from the general ledger and the indicator source from the budget chart,
    // whichever table is being edited.
    connect(m_linkPick, &QPushButton::clicked, this, [this] { pickAccount(m_link, QoAccountLedger); });
    connect(m_sourcePick, &QPushButton::clicked, this, [this] { pickAccount(m_source, QoAccountBudget); });
    // clicked, activated and textEdited fire for the operator's actions only, not for setChecked,
    // setCurrentIndex or setText. Code that fills the widgets must therefore call these handlers
    // itself, as fillFields does at its end.
    connect(m_quantity, &QCheckBox::clicked, this, [this] { OnAccountingChecked(); });
    connect(m_currency, &QCheckBox::clicked, this, [this] { OnAccountingChecked(); });
    connect(m_pageFormat, qOverload<int>(&QComboBox::activated), this, [this] { OnPageFormatChosen(); });
    connect(m_direction, qOverload<int>(&QComboBox::activated), this, [this] { OnDirectionChosen(); });
    for (QLineEdit* e : m_opening)
        connect(e, &QLineEdit::textEdited, this, [this] { OnOpeningValueChanged(); });
}

// Puts the widgets side by side and registers the row under its name for showRow. Line edits and
// lists take the spare width. A widget that is itself a label becomes the pending label for the
// control after it, so in the opening row each caption leads to its own field, while a closing
// remark, as in the report row, gets no buddy.
QWidget* CCwPrjModifyDlg::addRow(const QString& name, const QString& label, const QList<QWidget*>& widgets)
{
    auto* row = new QWidget(this);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    // A label's letter leads to the control after it, so it is shown as a mnemonic, not as "&".
    QLabel* pending = nullptr;
    if (!label.isEmpty()) {
        pending = new QLabel(label, row);
        box->addWidget(pending);
    }
    for (QWidget* w : widgets) {
        w->setParent(row);
        box->addWidget(w, qobject_cast<QLineEdit*>(w) || qobject_cast<QListWidget*>(w) ? 1 : 0);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            pending = l;
            continue;
        }
        if (pending && !pending->buddy())
            pending->setBuddy(w);
        // Cleared after each control, so a second control such as the "..." button does not take
        // over the label of the first.
        pending = nullptr;
    }
    m_rows.insert(name, row);
    return row;
}

void CCwPrjModifyDlg::showRow(const QString& name, bool on)
{
    if (QWidget* row = m_rows.value(name))
        row->setVisible(on);
}

// Tests isHidden rather than isVisible, so the answer is right even before the dialog itself is on
// screen. An unknown name counts as not shown.
bool CCwPrjModifyDlg::IsRowShown(const QString& name) const
{
    const QWidget* row = m_rows.value(name);
    return row && !row->isHidden();
}

// The order counts: the parent row is settled first, because the defaults, the opening-balance
// decision and fillFields all read it. Returns 0 without touching the fields when the base class
// cannot load.
int CCwPrjModifyDlg::LoadItem()
{
    if (!CQosetModifyDlg::LoadItem())
        return 0;
    const int nTab = TableType();
    const bool adding = Mode() == ModeAdd;
    m_account = CCwPrj(Record());
    m_parentRow = CQoPrj(ParentRecord());
    if (m_parentRow.GetCode().isEmpty() && IsAuxSubjectTable(nTab)) {
        // A first-level subject takes its group's accounting as its parent's.
        CQoPrj group;
        // The group's code is the table's distance from QoAccountSubjects in two digits: table
        // QoAccountSubjects + 1 looks up "01".
        if (group.FindByTypeCode(Db(), QoAccountGroups, QStringLiteral("%1").arg(nTab - QoAccountSubjects, 2, 10, QLatin1Char('0')), 0) > 0) {
            m_parentRow = group;
            // The emptied code keeps the subject first-level: tests for a real parent still fail,
            // while the group's quantity and currency attributes can be read from m_parentRow.
            m_parentRow.SetCode(QString());
        }
    }
    if (adding) {
        m_account.SetPageFormatDefault(nTab, m_parentRow);
        if (!m_parentRow.GetCode().isEmpty())
            m_account.SetInt(CQoPrj::ColDirection, m_parentRow.GetInt(CQoPrj::ColDirection));
        for (const int position : {0, 8, 9})
            m_account.SetAttribute(position, 0);
    }
    // The opening balance can be edited only for ledger, cashier and unit tables, on a new row or
    // one whose stored attribute 0 is zero, and under a parent without auxiliary groups.
    // Unchanged() is asked because the stored state decides, not the working copy.
    // loadOpeningBalance may still withdraw the permission.
    m_openingEditable = BalancesEditable() && (adding || CQoPrj(Unchanged()).GetAttribute(0) == 0) &&
                        m_parentRow.CountAuxiliaryGroups() == 0 &&
                        (nTab == QoAccountLedger || nTab == QoAccountCashier || IsUnitSubjectType(nTab));
    fillFields();
    loadOpeningBalance();
    loadPhotos();
    // Carries defaults and inherited values into the record. collect starts from the record again,
    // so without this copy they would be lost unless a widget holds them.
    Record().Copy(m_account);
    return 1;
}

// Fills the widgets from m_account, locks what the parent decides and then chooses the rows to
// show. It needs m_parentRow and m_openingEditable to be set, and it writes the inherited class,
// unit and currency into m_account.
void CCwPrjModifyDlg::fillFields()
{
    const int nTab = TableType();
    const bool account = IsAccountType(nTab);
    const bool hasParent = !m_parentRow.GetCode().isEmpty();
    // Class.
    m_class->clear();
    FillAttributeCombo(nTab, 1, m_class, 0);
    const bool classes = CountAccountClasses(nTab) > 0;
    // A sub-account cannot leave its parent's class, so the class is copied down and the combo
    // locked.
    if (classes && hasParent) {
        m_account.SetAttribute(1, m_parentRow.GetAttribute(1));
        m_class->setEnabled(false);
    } else {
        m_class->setEnabled(true);
    }
    SelectComboItemStartingWith(m_class, QString::number(m_account.GetAttribute(1)));
    showRow(QStringLiteral("class"), classes);
    // Direction.
    m_direction->clear();
    m_direction->addItems({QStringLiteral("0借"), QStringLiteral("1贷")});
    // A negative direction is credit; zero and above count as debit. Other methods read the choice
    // back from the leading digit of the text, so the items must keep it.
    m_direction->setCurrentIndex(m_account.GetInt(CQoPrj::ColDirection) < 0 ? 1 : 0);
    // Quantity and currency.
    m_quantity->setChecked(m_account.GetAttribute(6) != 0);
    m_currency->setChecked(m_account.GetAttribute(7) != 0);
    m_quantity->setEnabled(true);
    m_currency->setEnabled(true);
    m_unit->setEnabled(true);
    m_currencyCombo->setEnabled(true);
    // A subject follows its group both ways, on and off, and cannot change either check. A
    // sub-account is only forced on where its parent is on; where the parent is off it may choose
    // for itself.
    if (hasParent || IsAuxSubjectTable(nTab)) {
        if (IsAuxSubjectTable(nTab)) {
            m_quantity->setChecked(m_parentRow.GetAttribute(6) != 0);
            m_currency->setChecked(m_parentRow.GetAttribute(7) != 0);
            m_quantity->setEnabled(false);
            m_currency->setEnabled(false);
        } else {
            if (m_parentRow.GetAttribute(6)) {
                m_quantity->setChecked(true);
                m_quantity->setEnabled(false);
            }
            if (m_parentRow.GetAttribute(7)) {
                m_currency->setChecked(true);
                m_currency->setEnabled(false);
            }
        }
        // The parent's unit replaces one stored with the account, so the quantities of
        // sub-accounts share one unit. The currency below is treated the same way.
        if (m_parentRow.GetAttribute(6) && !m_parentRow.GetStr(CQoPrj::ColQuantityUnit).isEmpty()) {
            m_account.GetStr(CQoPrj::ColQuantityUnit) = m_parentRow.GetStr(CQoPrj::ColQuantityUnit);
            m_unit->setEnabled(false);
        }
        if (m_parentRow.GetAttribute(7) && !m_parentRow.GetStr(CQoPrj::ColCurrency).isEmpty()) {
            m_account.GetStr(CQoPrj::ColCurrency) = m_parentRow.GetStr(CQoPrj::ColCurrency);
            m_currencyCombo->setEnabled(false);
        }
    }
    m_unit->setText(m_account.GetStr(CQoPrj::ColQuantityUnit));
    m_unit->setMaxLength(m_account.GetColumnWidth(CQoPrj::ColQuantityUnit));
    m_currencyCombo->clear();
    // The blank first entry lets the currency stay unchosen.
    m_currencyCombo->addItem(QString());
    QStringList currencies[2];
    if (Db() && Db()->TableOrColumnExists(QStringLiteral("Wbt")) == 1)
        Db()->QueryColumns(QStringLiteral("Select KNO,NA From Wbt Order By KNO"), currencies, 2);
    // Code and name are joined by one space, and collect takes the part before the first space as
    // the code.
    for (int i = 0; i < currencies[0].size(); ++i)
        m_currencyCombo->addItem(currencies[0].at(i).trimmed() + u' ' + currencies[1].at(i).trimmed());
    if (currencies[0].isEmpty()) {
        // Without currencies there is no foreign-currency accounting to choose.
        m_currency->setChecked(false);
        m_currency->setEnabled(false);
    }
    // The added space makes the whole code match, so that code "1" does not pick an entry starting
    // "10 ".
    if (!m_account.GetStr(CQoPrj::ColCurrency).isEmpty())
        SelectComboItemStartingWith(m_currencyCombo, m_account.GetStr(CQoPrj::ColCurrency) + u' ');
    // Page format, columns, keep.
    m_pageFormat->clear();
    FillAttributeCombo(nTab, 10, m_pageFormat, 0);
    SelectComboItemStartingWith(m_pageFormat, QString::number(m_account.GetAttribute(10)));
    m_columns->clear();
    // This entry does not start with a group letter, so collect stores no column group for it.
    m_columns->addItem(QStringLiteral("  科目"));
    QMap<int, CQoPrj> groups;
    LoadAuxiliaryGroups(Db(), groups);
    m_groups->clear();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const int g = it.key();
        // Group numbers become letters, 0 as A and 3 as D; collect turns the first letter of the
        // entry back into the number.
        const QChar letter(u'A' + g);
        m_columns->addItem(QStringLiteral("%1 %2").arg(letter).arg(it.value().GetName()));
        auto* item = new QListWidgetItem(QStringLiteral("%1.%2").arg(letter).arg(it.value().GetName()), m_groups);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_account.GetAuxiliaryModeAt(g) != 0 ? Qt::Checked : Qt::Unchecked);
    }
    // The stored column group is a two-digit number: "03" becomes D and selects the entry starting
    // "D ". With nothing stored, the first entry stays selected.
    const QString mz = m_account.GetStr(CQoPrj::ColColumns);
    m_columns->setCurrentIndex(0);
    if (!mz.isEmpty())
        SelectComboItemStartingWith(m_columns, QString(QChar(u'A' + mz.toInt())) + u' ');
    m_keep->setChecked(m_account.GetAttribute(3) == 1);
    m_report->setText(m_account.GetStr(CQoPrj::ColReportCode));
    m_note->setText(m_account.GetStr(CQoPrj::ColNote));
    m_manager->setText(m_account.GetStr(CQoPrj::ColManager));
    m_tel->setText(m_account.GetStr(CQoPrj::ColTel));
    m_address->setText(m_account.GetStr(CQoPrj::ColAddress));
    m_credit->setText(FormatIntPrefixed(m_account.GetInt(CQoPrj::ColCredit), 0, QString()));
    // The general-ledger account a cashier or budget account goes with, and a budget
    // account's indicator source.
    const bool linked = account && IsLinkedToAccounting(nTab);
    m_linkLabel->setText(GetLinkColumnTitle(nTab) + QStringLiteral("："));
    m_link->setText(linked ? m_account.GetStr(CQoPrj::ColTel) : QString());
    m_source->setText(nTab == QoAccountBudget ? m_account.GetStr(CQoPrj::ColAddress) : QString());

    // Which rows the type shows.
    const bool fixedGroup = nTab == QoAccountGroups && Mode() == ModeModify && m_account.GetCode().toInt() < 4;
    const bool plainSubject = IsAuxSubjectTable(nTab) && !m_parentRow.GetAttribute(6) && !m_parentRow.GetAttribute(7);
    showRow(QStringLiteral("accounting"), nTab != QoAccountProject && nTab != QoAccountBudget && !fixedGroup && !plainSubject);
    showRow(QStringLiteral("opening"), m_openingEditable);
    showRow(QStringLiteral("direction"), account && nTab != QoAccountBudget);
    m_opening[Amount]->setVisible(m_openingEditable);
    showRow(QStringLiteral("format"), account && nTab != QoAccountProject && nTab != QoAccountBudget);
    showRow(QStringLiteral("groups"), account && m_groups->count() > 0);
    showRow(QStringLiteral("link"), linked);
    showRow(QStringLiteral("source"), nTab == QoAccountBudget);
    // Once the parent has a report code of its own, the sub-account is not asked for one.
    showRow(QStringLiteral("report"), !(hasParent && !m_parentRow.GetStr(CQoPrj::ColReportCode).isEmpty()));
    const bool leaf = SubItemCount() == 0;
    showRow(QStringLiteral("contacts"),
            nTab == QoAccountSubjects || ((nTab == QoAccountSubjects + 2 || nTab == QoAccountSubjects + 3) && leaf));
    showRow(QStringLiteral("unit"), (nTab == QoAccountSubjects + 2 || nTab == QoAccountSubjects + 3) && leaf);
    // Brings the enabled state of the unit, currency and opening fields in line with the checks
    // just set. It also selects a page format as a side effect, which is why the format is
    // selected again afterwards.
    OnAccountingChecked();
    // The checks above chose the format of the new account's accounting; a stored account
    // keeps its own.
    SelectComboItemStartingWith(m_pageFormat, QString::number(m_account.GetAttribute(10)));
    // Selecting the format in code does not fire the combo's signal, so the column selector is
    // brought in line by hand.
    OnPageFormatChosen();
}

// Photographs belong to the subjects of table QoAccountSubjects + 1, and only to those without
// sub-items.
bool CCwPrjModifyDlg::showsPhotos() const
{
    return TableType() == QoAccountSubjects + 1 && SubItemCount() == 0;
}

// Pictures are read by the stored code, since the code in the record may be edited. A new item
// starts with an empty list, and an empty list gives the viewer index -1.
void CCwPrjModifyDlg::loadPhotos()
{
    m_pictures.clear();
    if (Mode() != ModeAdd && TableType() == QoAccountSubjects + 1)
        CGzImage().LoadPictures(Db(), QString(), Unchanged().GetCode(), m_pictures);
    const bool shown = showsPhotos();
    m_photos->setVisible(shown);
    m_photoButtons->setVisible(shown);
    m_photos->SetCurrentIndex(m_pictures.isEmpty() ? -1 : 0);
    m_photos->SetEditable(shown);
    m_photos->ShowCurrentPicture();
    m_photos->UpdateViewerButtons();
}

// Fills the opening fields, or leaves them empty where there is nothing to read. It has to run
// after fillFields, because it can hide the rows that fillFields has just shown.
void CCwPrjModifyDlg::loadOpeningBalance()
{
    for (QLineEdit* e : m_opening)
        e->clear();
    // Zeros match the cleared fields, so the first value typed is recognised as the change.
    m_shownValues.fill(0);
    if (!m_openingEditable)
        return;
    const bool adding = Mode() == ModeAdd;
    QString account;
    if (adding) {
        // The first sub-account is offered its parent's balance.
        CQoPrj counter;
        // A top-level account has no parent balance to take over; the 1 makes it look as if
        // siblings existed, which skips the offer.
        const int below = m_parentRow.GetCode().isEmpty()
                              ? 1
                              : counter.CountByCode(Db(), TableType(), m_account.GetUnit(), m_parentRow.GetCode(), 3);
        if (below == 0)
            account = m_parentRow.GetCode();
    } else {
        account = Unchanged().GetCode();
    }
    // The balances of payable and receivable units are kept by their own module, which the
    // dialog hands them to but cannot read back: their fields start empty.
    if (account.isEmpty() || IsUnitSubjectType(TableType()))
        return;
    double amount = 0;
    double quantity = 0;
    double foreign = 0;
    if (!GetLedgerServices().GetOpeningBalance(Db(), TableType(), m_account.GetUnit(), account, amount, quantity, foreign))
        return;
    if (!adding && m_account.CountAuxiliaryGroups() > 0 &&
        (std::fabs(amount) > 1e-7 || std::fabs(quantity) > 1e-7 || std::fabs(foreign) > 1e-7)) {
        // The balance of an account with auxiliary groups is kept per subject.
        m_openingEditable = false;
        showRow(QStringLiteral("opening"), false);
        m_opening[Amount]->setVisible(false);
        return;
    }
    // Balances come signed with debit positive. Multiplying by the direction shows a normal
    // balance as positive: -500 on a credit account appears as 500.
    const int f = m_account.GetInt(CQoPrj::ColDirection) < 0 ? -1 : 1;
    amount *= f;
    quantity *= f;
    foreign *= f;
    // The values stand in index order: amount, quantity, price, foreign amount, rate. A price or
    // rate stays 0, and its field empty, when there is nothing to divide by.
    m_shownValues = {amount, quantity, std::fabs(quantity) > 1e-7 ? amount / quantity : 0.0, foreign,
                     std::fabs(foreign) > 1e-7 ? amount / foreign : 0.0};
    m_opening[Amount]->setText(numberText(amount, 2, 2));
    m_opening[Quantity]->setText(numberText(quantity, 0, 6));
    m_opening[Foreign]->setText(numberText(foreign, 2, 2));
    m_opening[UnitPrice]->setText(std::fabs(quantity) > 1e-7 ? numberText(amount / quantity, 2, 6) : QString());
    m_opening[Rate]->setText(std::fabs(foreign) > 1e-7 ? numberText(amount / foreign, 6, 6) : QString());
}

// A check locked by the parent also locks its unit or currency, but the opening fields depend only
// on whether the check is set, so a forced quantity can still be entered. The page format follows
// the checks: 5 for both, 2 for quantity, 4 for currency, 0 for neither.
void CCwPrjModifyDlg::OnAccountingChecked()
{
    const bool quantity = m_quantity->isChecked();
    const bool currency = m_currency->isChecked();
    m_unit->setEnabled(m_quantity->isEnabled() && quantity);
    m_opening[Quantity]->setEnabled(quantity && m_openingEditable);
    m_opening[UnitPrice]->setEnabled(quantity && m_openingEditable);
    m_currencyCombo->setEnabled(m_currency->isEnabled() && currency);
    m_opening[Foreign]->setEnabled(currency && m_openingEditable);
    m_opening[Rate]->setEnabled(currency && m_openingEditable);
    SelectComboItemStartingWith(m_pageFormat, quantity && currency ? QStringLiteral("5")
                                     : quantity           ? QStringLiteral("2")
                                     : currency           ? QStringLiteral("4")
                                                          : QStringLiteral("0"));
    OnPageFormatChosen();
}

// Only formats starting with 6 have a column group to choose.
void CCwPrjModifyDlg::OnPageFormatChosen()
{
    const bool columns = m_pageFormat->currentText().left(1) == QLatin1String("6");
    m_columns->setVisible(columns);
    m_columns->setEnabled(columns);
}

// Keeps m_account in step while the dialog is open. collect reads the combo again, so the saved
// direction does not depend on this call.
void CCwPrjModifyDlg::OnDirectionChosen()
{
    m_account.SetInt(CQoPrj::ColDirection, m_direction->currentText().startsWith(u'1') ? -1 : 1);
}

std::array<double, CCwPrjModifyDlg::OpeningValues> CCwPrjModifyDlg::openingValues() const
{
    std::array<double, OpeningValues> values{};
    for (int i = 0; i < OpeningValues; ++i)
        values[i] = valueOf(m_opening[i]->text());
    return values;
}

// Keeps amount = quantity × price and amount = foreign amount × rate while the operator types.
// With amount 100, quantity 4, price 25, foreign amount 50 and rate 2, typing quantity 5 makes the
// amount 125 and then the rate 2.5.
void CCwPrjModifyDlg::OnOpeningValueChanged()
{
    if (m_updating)
        return;
    const auto old = m_shownValues;
    const auto typed = openingValues();
    int changed = -1;
    // One keystroke edits one field, so the first difference found is the edited one. Differences
    // up to 1e-6 are ignored, which absorbs the rounding of prices and rates shown with six
    // decimals.
    for (int i = 0; i < OpeningValues && changed < 0; ++i) {
        if (std::fabs(typed[i] - old[i]) > 1e-6)
            changed = i;
    }
    // Stored before the early return, so that small ignored differences do not add up to an
    // apparent edit later.
    m_shownValues = typed;
    if (changed < 0)
        return;
    auto v = typed;
    // One pair (a quantity or foreign amount, and its price or rate) from the amount.
    const auto fromAmount = [&](int first, int second) {
        // The count is kept and the price recalculated: amount 200 with quantity 4 gives price 50.
        // Only without a count does a known price yield the count, and with neither the pair stays
        // as it is.
        if (std::fabs(v[first]) > 1e-7)
            v[second] = v[Amount] / v[first];
        else if (std::fabs(v[second]) > 1e-7)
            v[first] = v[Amount] / v[second];
    };
    if (changed == Amount) {
        fromAmount(Quantity, UnitPrice);
        fromAmount(Foreign, Rate);
    } else {
        const bool isCount = changed == Quantity || changed == Foreign;
        const int partner = isCount ? changed + 1 : changed - 1;
        // Tests the partner's text, not its value: a typed 0 is a real factor and makes the amount
        // 0, while an empty field is worked out from the amount. With amount 100 and no price,
        // typing quantity 4 gives price 25.
        if (!m_opening[partner]->text().trimmed().isEmpty())
            v[Amount] = v[partner] * v[changed];
        else if (std::fabs(v[changed]) > 1e-7)
            v[partner] = v[Amount] / v[changed];
        // The pair that was not edited has to follow the new amount.
        if (changed == Quantity || changed == UnitPrice)
            fromAmount(Foreign, Rate);
        else
            fromAmount(Quantity, UnitPrice);
    }
    m_updating = true;
    for (int i = 0; i < OpeningValues; ++i) {
        // The field being typed in is left alone, so its text and cursor are not disturbed, and
        // fields whose value has not moved keep their formatting.
        if (i != changed && std::fabs(v[i] - old[i]) > 1e-6)
            m_opening[i]->setText(numberText(v[i], 0, 6));
    }
    m_updating = false;
    m_shownValues = v;
}

// Returns 0 after showing the error when the column group does not fit. The record is written only
// at the end, so a refusal leaves it as it was.
int CCwPrjModifyDlg::collect()
{
    const int nTab = TableType();
    // Starts from the record, so a change made only in m_account since loading survives only where
    // a widget below sets it again.
    m_account.Copy(Record());
    m_account.SetAttribute(6, m_quantity->isChecked() ? 1 : 0);
    m_account.SetAttribute(7, m_currency->isChecked() ? 1 : 0);
    m_account.GetStr(CQoPrj::ColQuantityUnit) = m_unit->text().trimmed();
    // The currency is emptied when its check is off, whereas the text of the quantity unit is
    // stored either way.
    m_account.GetStr(CQoPrj::ColCurrency) =
        m_currency->isChecked() ? m_currencyCombo->currentText().section(u' ', 0, 0).trimmed() : QString();
    if (CountAccountClasses(nTab) > 0)
        m_account.SetAttribute(1, m_class->currentText().left(1).toInt());
    if (IsAccountType(nTab)) {
        // Budget accounts have no visible direction row, so the direction comes from the class:
        // class 7 gives -1 and the others 1.
        if (nTab == QoAccountBudget)
            m_account.SetInt(CQoPrj::ColDirection, m_account.GetAttribute(1) == 7 ? -1 : 1);
        else
            m_account.SetInt(CQoPrj::ColDirection, m_direction->currentText().startsWith(u'1') ? -1 : 1);
        // Clearing first makes removed ticks disappear. A ticked group gets mode 1, whatever other
        // non-zero mode it had.
        m_account.GetStr(CQoPrj::ColAuxModes).clear();
        for (int i = 0; i < m_groups->count(); ++i) {
            const QListWidgetItem* item = m_groups->item(i);
            if (item->checkState() == Qt::Checked)
                m_account.SetAuxiliaryMode(item->text().at(0).unicode() - u'A', 1);
        }
        m_account.SetAttribute(3, m_keep->isChecked() ? 1 : 0);
        m_account.SetAttribute(10, m_pageFormat->currentText().left(1).toInt());
        // A reference into m_account: clearing it drops the stored column group for every format
        // but 6.
        QString& mz = m_account.GetStr(CQoPrj::ColColumns);
        mz.clear();
        if (m_account.GetAttribute(10) == 6) {
            const QString word = m_columns->currentText().trimmed().section(u' ', 0, 0);
            if (word.size() == 1 && word.at(0) >= u'A' && word.at(0) <= u'Z') {
                const int g = word.at(0).unicode() - u'A';
                // Relies on the modes set from the ticks just above, so a group ticked in this
                // same session is accepted as the amount column.
                if (m_account.GetAuxiliaryModeAt(g) == 0) {
                    QoShowMessage(QStringLiteral("多栏式账金额栏不是本科目的辅助核算项！"), QoMsgKind::Error);
                    m_columns->setFocus();
                    return 0;
                }
                mz = QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0'));
            }
        }
    }
    if (IsAccountType(nTab) && IsLinkedToAccounting(nTab))
        m_account.GetStr(CQoPrj::ColTel) = m_link->text().trimmed();
    if (nTab == QoAccountBudget)
        m_account.GetStr(CQoPrj::ColAddress) = m_source->text().trimmed();
    m_account.GetStr(CQoPrj::ColReportCode) = m_report->text().trimmed();
    m_account.GetStr(CQoPrj::ColNote) = m_note->text();
    // Runs only for subjects, so it cannot overwrite the link and source that accounts keep in the
    // same columns.
    if (IsAuxSubjectTable(nTab)) {
        m_account.GetStr(CQoPrj::ColManager) = m_manager->text();
        m_account.GetStr(CQoPrj::ColTel) = m_tel->text();
        m_account.GetStr(CQoPrj::ColAddress) = m_address->text();
        QString credit = m_credit->text();
        credit.remove(u',');
        // The credit limit is cut to whole units: "1,500.80" is stored as 1500, and an empty field
        // as 0.
        m_account.SetInt(CQoPrj::ColCredit, int(credit.trimmed().toDouble()));
    }
    Record().Copy(m_account);
    return 1;
}

// Opens the chart at the code already entered. If several codes come back, the first is taken; a
// cancelled or empty choice leaves the field unchanged.
void CCwPrjModifyDlg::pickAccount(QLineEdit* edit, int nTab)
{
    CCwPrjDlg picker(Db(), 1, nTab, this, edit->text().trimmed());
    if (picker.exec() != QDialog::Accepted)
        return;
    const QString code = picker.Record().GetCode().section(kCodeListSeparator, 0, 0);
    if (!code.isEmpty())
        edit->setText(code);
}

// collect must come first, since the base class works on the record and not on the widgets. The
// pictures are dropped only after acceptance, so a refused attempt keeps them for another try.
int CCwPrjModifyDlg::CheckAndAccept()
{
    if (!collect())
        return 0;
    const int accepted = CQosetModifyDlg::CheckAndAccept();
    if (accepted)
        m_pictures.clear();
    return accepted;
}

// Hands over photographs and opening values only where this item shows them. The price and rate
// are not passed, as they follow from the other three values, which go in the sense shown on
// screen. A null original marks a new row, and any result of zero or below is reported as not
// saved.
int CCwPrjModifyDlg::SaveItem(CQoQuestion& question)
{
    QoAccountSaveParts parts;
    if (TableType() == QoAccountSubjects + 1 && showsPhotos())
        parts.photos = &m_pictures;
    if (m_openingEditable) {
        const auto values = openingValues();
        parts.withOpening = true;
        parts.amount = values[Amount];
        parts.quantity = values[Quantity];
        parts.foreign = values[Foreign];
    }
    const int saved =
        SaveAccountItem(Db(), TableType(), Record(), Mode() == ModeAdd ? nullptr : &Unchanged(), parts, question);
    return saved > 0 ? 1 : 0;
}
