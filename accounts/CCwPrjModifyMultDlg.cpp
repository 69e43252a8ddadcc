/*
 * Finds what several accounts have in common, lets the operator change it, and passes the result
 * on as one change. OnInitDialog runs loadAccounts, which compares each account with the first,
 * and then fillControls, which shows the shared values or a keep entry where they differ. The
 * click handlers switch dependent controls on and off. CheckAndAccept turns the controls into a
 * QoAccountsChange and hands it, with the codes in m_codes, to ModifyAccounts, which does the
 * writing. The m_common members carry state from loading to filling and are not read on accepting.
 */
#include "accounts/CCwPrjModifyMultDlg.h"

#include "accounts/AccountCombos.h"
#include "accounts/CQoPrj.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgLayout.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kKeep = QStringLiteral("?保持原状");
// The attribute positions the dialog changes: class, keep earlier books, quantity, currency,
// page format.
constexpr int kPositions[] = {1, 3, 6, 7, 10};

// A negative value, the mark loadAccounts leaves where accounts differ, becomes the partly checked
// state; stateOf turns that back into -1.
void setTriState(QCheckBox* box, int value)
{
    box->setTristate(true);
    box->setCheckState(value < 0 ? Qt::PartiallyChecked : (value ? Qt::Checked : Qt::Unchecked));
}

// -1 for the indeterminate state, else 0 or 1.
int stateOf(const QCheckBox* box)
{
    const Qt::CheckState s = box->checkState();
    return s == Qt::PartiallyChecked ? -1 : (s == Qt::Checked ? 1 : 0);
}

} // namespace

// The combo boxes and the group tree stay empty here, because their contents depend on the
// accounts read in OnInitDialog. Qt sends clicked and activated for the operator's actions but not
// for changes made in code, so fillControls sets no handler off and calls OnPageFormatCloseUp
// itself.
CCwPrjModifyMultDlg::CCwPrjModifyMultDlg(QString* unitCode, CQodbs* db, const QString& codes, int nTab,
                                         QWidget* parent)
    : CQoAppDlg(763, unitCode, db, parent)
    , m_tab(nTab)
    , m_codes(codes)
{
    setWindowTitle(QStringLiteral("成批修改科目属性"));
    m_direction = new QComboBox(this);
    SetCtrlId(m_direction, 1267);
    m_class = new QComboBox(this);
    SetCtrlId(m_class, 1241);
    m_quantity = new QCheckBox(QStringLiteral("&U.需数量核算，数量单位："), this);
    SetCtrlId(m_quantity, 1248);
    m_unit = new QLineEdit(this);
    SetCtrlId(m_unit, 1249);
    m_currency = new QCheckBox(QStringLiteral("&W.需外币核算，币    种："), this);
    SetCtrlId(m_currency, 1250);
    m_currencyCombo = new QComboBox(this);
    SetCtrlId(m_currencyCombo, 1251);
    m_pageFormat = new QComboBox(this);
    SetCtrlId(m_pageFormat, 1263);
    m_columns = new QComboBox(this);
    SetCtrlId(m_columns, 1286);
    m_keep = new QCheckBox(QStringLiteral("&B.保留以前年度账簿记录"), this);
    SetCtrlId(m_keep, 1269);
    m_groupLabel = new QLabel(QStringLiteral("&F.辅助核算："), this);
    m_groups = new QTreeWidget(this);
    m_groups->setHeaderHidden(true);
    SetCtrlId(m_groups, 1032);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("&Y.余额方向："), this), 0, 0);
    grid->addWidget(m_direction, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("&L.科目类别："), this), 1, 0);
    grid->addWidget(m_class, 1, 1);
    m_quantityRow = new QWidget(this);
    auto* q = new QHBoxLayout(m_quantityRow);
    q->setContentsMargins(0, 0, 0, 0);
    q->addWidget(m_quantity);
    q->addWidget(m_unit);
    grid->addWidget(m_quantityRow, 2, 0, 1, 2);
    m_currencyRow = new QWidget(this);
    auto* w = new QHBoxLayout(m_currencyRow);
    w->setContentsMargins(0, 0, 0, 0);
    w->addWidget(m_currency);
    w->addWidget(m_currencyCombo);
    grid->addWidget(m_currencyRow, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("&G.账页格式："), this), 4, 0);
    auto* f = new QHBoxLayout;
    f->addWidget(m_pageFormat);
    f->addWidget(m_columns);
    grid->addLayout(f, 4, 1);
    grid->addWidget(m_keep, 5, 0, 1, 2);
    grid->addWidget(m_groupLabel, 6, 0, Qt::AlignTop);
    grid->addWidget(m_groups, 6, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetCtrlId(buttons->button(QDialogButtonBox::Ok), 1);
    SetCtrlId(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addWidget(buttons);

    connect(m_quantity, &QCheckBox::clicked, this, [this] { OnAccountingChecked(); });
    connect(m_currency, &QCheckBox::clicked, this, [this] { OnAccountingChecked(); });
    connect(m_pageFormat, qOverload<int>(&QComboBox::activated), this, [this] { OnPageFormatCloseUp(); });
}

// Reads the accounts named in m_codes and works out what they share. Each value starts as that of
// the first account found and turns into a mark once another account differs: 0 for the direction,
// -1 for an attribute, 2 for a group mode, kKeep for the unit and "?" for the currency and the
// columns.
bool CCwPrjModifyMultDlg::loadAccounts()
{
    m_found.clear();
    QStringList kept;
    for (const QString& code : m_codes.split(u';', Qt::SkipEmptyParts)) {
        CCwPrj account;
        if (account.FindByUnitCode(Db(), m_tab, UnitCode(), code.trimmed(), 0) > 0) {
            m_found << account;
            kept << account.GetCode();
        }
    }
    // Codes that were not found drop out here, so CheckAndAccept passes on only accounts that were
    // compared.
    m_codes = kept.join(u';');
    if (m_found.size() < 2)
        return false;
    m_first = CCwPrj(m_found.first());
    m_parent = CCwPrj();
    if (!m_first.GetParent().isEmpty()) {
        CCwPrj parent;
        if (parent.FindByTypeCode(Db(), m_tab, m_first.GetParent(), 0) > 0)
            m_parent = parent;
    }
    m_commonDirection = int(m_first.GetLong(CQoPrj::ColDirection));
    m_commonAttributes.clear();
    // Twenty positions are copied so that the list can be indexed by position, but only those in
    // kPositions are compared below.
    for (int p = 0; p < 20; ++p)
        m_commonAttributes << m_first.GetAttribute(p);
    m_commonModes.clear();
    for (int g = 0; g < kQoAuxGroups; ++g)
        m_commonModes << m_first.GetAuxiliaryModeAt(g);
    m_commonUnit = m_first.GetStr(CQoPrj::ColQuantityUnit);
    m_commonCurrency = m_first.GetStr(CQoPrj::ColCurrency);
    // The multi-column group counts only with page format 6; otherwise it is taken as empty, so a
    // leftover value does not make accounts look different.
    m_commonColumns = m_first.GetAttribute(10) == 6 ? m_first.GetStr(CQoPrj::ColColumns) : QString();
    for (int i = 1; i < m_found.size(); ++i) {
        const CCwPrj other(m_found.at(i));
        if (other.GetLong(CQoPrj::ColDirection) != m_commonDirection)
            m_commonDirection = 0;
        for (const int p : kPositions) {
            if (other.GetAttribute(p) != m_first.GetAttribute(p))
                m_commonAttributes[p] = -1;
        }
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (other.GetAuxiliaryModeAt(g) != m_first.GetAuxiliaryModeAt(g))
                m_commonModes[g] = 2;
        }
        if (other.GetStr(CQoPrj::ColQuantityUnit) != m_first.GetStr(CQoPrj::ColQuantityUnit))
            m_commonUnit = kKeep;
        if (other.GetStr(CQoPrj::ColCurrency) != m_first.GetStr(CQoPrj::ColCurrency))
            m_commonCurrency = QStringLiteral("?");
        const QString columns = other.GetAttribute(10) == 6 ? other.GetStr(CQoPrj::ColColumns) : QString();
        // This compares with the running value, not with m_first: after 01 and 02 it is "?", which
        // no group number equals, so a third account with 01 leaves it at "?".
        if (columns != m_commonColumns)
            m_commonColumns = QStringLiteral("?");
    }
    return true;
}

void CCwPrjModifyMultDlg::fillControls()
{
    m_direction->clear();
    m_direction->addItems({kKeep, QStringLiteral("0借"), QStringLiteral("1贷")});
    // Entry 1 is debit for a positive direction and entry 2 credit for a negative one; 0 means the
    // accounts differ and selects the keep entry.
    m_direction->setCurrentIndex(m_commonDirection == 0 ? 0 : (m_commonDirection > 0 ? 1 : 2));

    FillAttributeCombo(m_tab, 1, m_class, 2);
    if (m_commonAttributes[1] < 0)
        m_class->setCurrentIndex(0);
    else
        SelectComboItemStartingWith(m_class, QString::number(m_commonAttributes[1]));
    // A sub-account's class follows its first-level account.
    m_class->setEnabled(m_parent.GetCode().isEmpty());

    setTriState(m_keep, m_commonAttributes[3]);
    setTriState(m_quantity, m_commonAttributes[6]);
    setTriState(m_currency, m_commonAttributes[7]);
    m_unit->setText(m_commonUnit);
    // The limit is at least the length of the text shown, since QLineEdit cuts text beyond its
    // maximum: with a column width of 4, "?保持原状" would lose its fifth character.
    m_unit->setMaxLength(qMax(m_commonUnit.size(), m_first.GetColumnWidth(CQoPrj::ColQuantityUnit)));
    // Where the parent already has quantity or currency accounting the box is locked, and
    // CheckAndAccept leaves that attribute out by the same test.
    m_quantity->setEnabled(!m_parent.GetAttribute(6));
    m_currency->setEnabled(!m_parent.GetAttribute(7));
    m_unit->setEnabled(m_commonAttributes[6] == 1
                       && !(m_parent.GetAttribute(6) && !m_parent.GetStr(CQoPrj::ColQuantityUnit).isEmpty()));

    m_currencyCombo->clear();
    m_currencyCombo->addItem(QString());
    m_currencyCombo->addItem(QStringLiteral("? 保持原状"));
    QStringList currencies[2];
    if (Db() && Db()->TableOrColumnExists(QStringLiteral("Wbt")) == 1)
        Db()->QueryColumns(QStringLiteral("Select KNO,NA From Wbt Order By KNO"), currencies, 2);
    for (int i = 0; i < currencies[0].size(); ++i)
        m_currencyCombo->addItem(currencies[0].at(i).trimmed() + u' ' + currencies[1].at(i).trimmed());
    // An empty currency needs no branch, as the blank entry added first is already current. The
    // space after the code keeps a short code from matching a longer one.
    if (m_commonCurrency == QLatin1String("?"))
        m_currencyCombo->setCurrentIndex(1);
    else if (!m_commonCurrency.isEmpty())
        SelectComboItemStartingWith(m_currencyCombo, m_commonCurrency + u' ');
    m_currencyCombo->setEnabled(m_commonAttributes[7] == 1
                                && !(m_parent.GetAttribute(7) && !m_parent.GetStr(CQoPrj::ColCurrency).isEmpty()));
    m_currencyRow->setVisible(!currencies[0].isEmpty());
    // Has to follow the setVisible above, so that these tables lose the currency row even when
    // currencies exist.
    if (m_tab == 4 || m_tab == 5 || m_tab >= QoAccountSubjects) {
        m_quantityRow->hide();
        m_currencyRow->hide();
    }

    FillAttributeCombo(m_tab, 10, m_pageFormat, 2);
    if (m_commonAttributes[10] < 0)
        m_pageFormat->setCurrentIndex(0);
    else
        SelectComboItemStartingWith(m_pageFormat, QString::number(m_commonAttributes[10]));

    m_columns->clear();
    m_columns->addItems({QStringLiteral("? 保持原状"), QStringLiteral("  科目")});
    m_groups->clear();
    QMap<int, CQoPrj> defined;
    LoadAuxiliaryGroups(Db(), defined);
    for (auto it = defined.cbegin(); it != defined.cend(); ++it) {
        const int g = it.key();
        const QChar letter(u'A' + g);
        m_columns->addItem(QStringLiteral("%1 %2").arg(letter).arg(it.value().GetName()));
        auto* item = new QTreeWidgetItem(m_groups, QStringList(QStringLiteral("%1.%2").arg(letter).arg(it.value().GetName())));
        // The user tristate flag lets clicks bring back the partly checked state, so the operator
        // can return a group to keep.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
        const int mode = m_commonModes.value(g);
        item->setCheckState(0, mode == 2 ? Qt::PartiallyChecked : (mode ? Qt::Checked : Qt::Unchecked));
    }
    if (m_commonColumns.isEmpty()) {
        m_columns->setCurrentIndex(1);
    } else if (m_commonColumns == QLatin1String("?")) {
        m_columns->setCurrentIndex(0);
    } else {
        // The stored group number is turned into its letter: "02" gives 2, then "C", and the entry
        // starting with "C " is looked for. If that group is not defined, the subject entry at
        // index 1 is shown.
        const QString start = QString(QChar(u'A' + m_commonColumns.toInt())) + u' ';
        int found = -1;
        for (int i = 2; i < m_columns->count(); ++i)
            if (m_columns->itemText(i).startsWith(start))
                found = i;
        if (found < 0) {
            m_commonColumns.clear();
            found = 1;
        }
        m_columns->setCurrentIndex(found);
    }
    const bool groups = m_groups->topLevelItemCount() > 0;
    m_groups->setVisible(groups);
    m_groupLabel->setVisible(groups);
    OnPageFormatCloseUp();
    adjustSize();
}

// The reject call is queued, so it runs from the event loop and not in the middle of opening. The
// early return matters too: fillControls would index lists that loadAccounts has not filled.
void CCwPrjModifyMultDlg::OnInitDialog()
{
    CQoAppDlg::OnInitDialog();
    if (!loadAccounts()) {
        // Fewer than two of the accounts are left: nothing to change together.
        QMetaObject::invokeMethod(this, "reject", Qt::QueuedConnection);
        return;
    }
    fillControls();
}

// A partly checked box counts as not checked: while only some accounts have the accounting, no
// unit or currency can be entered for them all.
void CCwPrjModifyMultDlg::OnAccountingChecked()
{
    m_unit->setEnabled(m_quantity->isEnabled() && m_quantity->checkState() == Qt::Checked);
    m_currencyCombo->setEnabled(m_currency->isEnabled() && m_currency->checkState() == Qt::Checked);
}

void CCwPrjModifyMultDlg::OnPageFormatCloseUp()
{
    const bool columns = m_pageFormat->currentText().startsWith(u'6');
    m_columns->setVisible(columns);
    m_columns->setEnabled(columns);
}

// Returns 1 only when ModifyAccounts has succeeded. A control left at keep either sends a marker
// or leaves the entry as QoAccountsChange initialised it, so those initial values matter here.
int CCwPrjModifyMultDlg::CheckAndAccept()
{
    if (!CheckYearOpen()) {
        QoShowMessage(Db()->GetLastError(), QoMsgKind::Error);
        return 0;
    }
    QoAccountsChange change;
    QList<int>& attributes = change.attributes;
    QList<int>& modes = change.auxModes;
    const QString direction = m_direction->currentText();
    // The leading digit is a label, not the stored value: "0借" becomes 1, "1贷" becomes -1, and the
    // keep entry becomes 0.
    change.direction = direction.startsWith(u'0') ? 1 : (direction.startsWith(u'1') ? -1 : 0);
    const QString cls = m_class->currentText();
    if (!cls.isEmpty() && !cls.startsWith(u'?'))
        attributes[1] = cls.left(1).toInt();
    attributes[3] = stateOf(m_keep);
    if (!m_parent.GetAttribute(6))
        attributes[6] = stateOf(m_quantity);
    if (!m_parent.GetAttribute(7))
        attributes[7] = stateOf(m_currency);
    QString unit = m_unit->text().trimmed();
    // Switching quantity accounting off sends "?" and not the text still in the box. An emptied
    // box is sent as empty text, which differs from keep.
    if (attributes[6] == 0 || unit.startsWith(u'?'))
        unit = QStringLiteral("?");
    change.quantityUnit = unit;
    QString currency = m_currencyCombo->currentText().section(u' ', 0, 0);
    if (attributes[7] == 0 || m_currencyCombo->currentText().startsWith(u'?'))
        currency = QStringLiteral("?");
    change.currency = currency;
    const QString format = m_pageFormat->currentText();
    if (!format.isEmpty() && !format.startsWith(u'?'))
        attributes[10] = format.left(1).toInt();
    for (int i = 0; i < m_groups->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_groups->topLevelItem(i);
        const int g = item->text(0).at(0).unicode() - u'A';
        if (g < 0 || g >= kQoAuxGroups)
            continue;
        const Qt::CheckState s = item->checkState(0);
        if (s != Qt::PartiallyChecked)
            modes[g] = s == Qt::Checked ? 1 : 0;
    }
    // A keep entry in either box sends "?". Format 6 with an entry such as "B 部门" sends "01", two
    // digits counted from A as 0. Otherwise, as with the subject entry, the text is empty. This
    // must follow the format step above, because it reads attributes[10].
    const QString word = m_columns->currentText().trimmed().section(u' ', 0, 0);
    if (format.startsWith(u'?') || word == QLatin1String("?")) {
        change.columns = QStringLiteral("?");
    } else if (attributes[10] == 6 && word.size() == 1 && word.at(0) >= u'A' && word.at(0) <= u'Z') {
        change.columns = QStringLiteral("%1").arg(word.at(0).unicode() - u'A', 2, 10, QChar(u'0'));
    } else {
        change.columns.clear();
    }
    if (!ModifyAccounts(Db(), m_tab, UnitCode(), m_codes.split(u';', Qt::SkipEmptyParts), change)) {
        const QString text = Db()->GetLastError();
        if (!text.isEmpty())
            QoShowMessage(text, QoMsgKind::Error);
        return 0;
    }
    return 1;
}
