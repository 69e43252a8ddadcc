/*
 * Builds the options dialog for opening a ledger summary report, fills its controls from the
 * fields, and turns the user's choices back into checked fields. The constructor makes every
 * control the class looks up by number; initialisation then hides those the report family, book
 * kind or data do not call for and neutralises some of the fields behind them. The group for
 * amount columns and the group for batch opening depend on each other, so a change of either
 * refills the other's list until both settle. Acceptance runs the base checks first, then its own,
 * and ends by listing the batch items when a batch group is chosen.
 */
#include "books/analysis/CkRptDlg.h"

#include "accounts/AccountCombos.h"
#include "accounts/CQoPrj.h"
#include "books/accountbook/CwBookActiveDlg.h"
#include "books/analysis/CwColGrid.h"
#include "codetables/CQodw.h"
#include "controls/app/CtrlIds.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "ledger/LedgerQueries.h"
#include "shell/QoDataType.h"

#include <QBoxLayout>

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

// The id set here is the only handle kept on most controls: Combo() and Check() find them again by
// it, so it must be unique within the dialog. The parent owns the widget.
QComboBox* addCombo(QWidget* parent, QBoxLayout* row, int id, int stretch = 0)
{
    auto* c = new QComboBox(parent);
    SetCtrlId(c, id);
    row->addWidget(c, stretch);
    return c;
}

QCheckBox* addCheck(const QString& text, QWidget* parent, QBoxLayout* row, int id)
{
    auto* c = new QCheckBox(text, parent);
    SetCtrlId(c, id);
    row->addWidget(c);
    return c;
}

QLabel* addLabel(const QString& text, QWidget* parent, QBoxLayout* row, int id, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(text, parent);
    SetCtrlId(l, id);
    if (buddy)
        l->setBuddy(buddy);
    row->addWidget(l);
    return l;
}

// The position in this list is the value stored in amountUnit (0 to 6, so 1 is 元); reordering the
// entries would change the meaning of stored values.
const char* const kAmountUnits[] = {"分", "元", "百元", "千元", "万元", "百万元", "亿元"};

} // namespace

CCkRptDlg::CCkRptDlg(const QString& unit, CQodbs* db, QWidget* parent)
    : CCwFxDlg(unit, db, 779, parent)
{
    setWindowTitle(QStringLiteral("打开账务汇总表"));
    // A period may be a year alone.
    m_period.emptyMonthAllowed = 1;
    // Each AddRow call points r at the new row's layout, so the controls that follow land in that
    // row from left to right in the order they are added.
    QBoxLayout* r = nullptr;

    m_styleRow = AddRow(r);
    QLabel* styleLabel = addLabel(QStringLiteral("&Y.样    式："), m_styleRow, r, 1070);
    styleLabel->setBuddy(addCombo(m_styleRow, r, 1305, 1));
    addCheck(QStringLiteral("&F.余额方向"), m_styleRow, r, 1049);
    addCheck(QStringLiteral("&I.科目类别引导"), m_styleRow, r, 1071);

    m_amountRow = AddRow(r);
    QLabel* amountLabel = addLabel(QStringLiteral("&E.金 额 栏："), m_amountRow, r, 1068);
    amountLabel->setBuddy(addCombo(m_amountRow, r, 1303));
    addCombo(m_amountRow, r, 1306);
    addCombo(m_amountRow, r, 1304, 1);
    addLabel(QStringLiteral("至"), m_amountRow, r, 1069);
    addCombo(m_amountRow, r, 1057);
    addCheck(QStringLiteral("合计"), m_amountRow, r, 1208);
    addCheck(QStringLiteral("去空栏"), m_amountRow, r, 1207);

    QWidget* carryRow = AddRow(r);
    m_carryLabel = addLabel(QStringLiteral("&Z.结转标志："), carryRow, r, 1063);
    m_carryLabel->setBuddy(addCombo(carryRow, r, 1302, 1));
    // This box is not made here but only placed in the row, between the carry-forward combo and
    // the empty-row check.
    r->addWidget(UnreviewedBox());
    addCheck(QStringLiteral("&K.删除空行"), carryRow, r, 1060);

    QWidget* unitRow = AddRow(r);
    QLabel* unitLabel = addLabel(QStringLiteral("&J.金额单位："), unitRow, r, 1064);
    unitLabel->setBuddy(addCombo(unitRow, r, 1050, 1));
    addCheck(QStringLiteral("&G.行由类组引导"), unitRow, r, 1048);
    addCheck(QStringLiteral("&D.动态表头"), unitRow, r, 1059);

    m_batchRow = AddRow(r);
    QLabel* batchLabel = addLabel(QStringLiteral("&A.成批打开：按"), m_batchRow, r, 1065);
    batchLabel->setBuddy(addCombo(m_batchRow, r, 1055, 1));
    addLabel(QStringLiteral("枚举科目"), m_batchRow, r, 1066);
    addLabel(QStringLiteral("至"), m_batchRow, r, 1067);
    addCombo(m_batchRow, r, 1056);
    addCheck(QStringLiteral("并含中间类组科目"), m_batchRow, r, 1206);

    // The activated signal comes only from a user's choice, not from setCurrentIndex or a refill.
    // Code that refills a combo must therefore call the matching handler itself, as the two
    // Refresh methods do.
    connect(Combo(1304), qOverload<int>(&QComboBox::activated), this, [this] { OnColumnGroupChanged(); });
    connect(Combo(1055), qOverload<int>(&QComboBox::activated), this, [this] { OnBatchGroupChanged(); });
    connect(Combo(1303), qOverload<int>(&QComboBox::activated), this, [this] { OnAmountColumnChanged(); });
}

QComboBox* CCkRptDlg::Combo(int id) const
{
    // Gives null for an unknown id or a control of another type. Callers use the result without a
    // test, so they may ask only for ids the constructor created.
    return qobject_cast<QComboBox*>(FindCtrl(this, id));
}

QCheckBox* CCkRptDlg::Check(int id) const
{
    return qobject_cast<QCheckBox*>(FindCtrl(this, id));
}

bool CCkRptDlg::unitsExist() const
{
    return Db() && Db()->CountRecords(CQodw().GetTableName(0), QString(), QString()) > 0;
}

bool CCkRptDlg::accountIsRowKey() const
{
    return std::find(rowKeys.begin(), rowKeys.end(), kQoKeyAccount) != rowKeys.end();
}

// Maps the leading letter of a combo entry to its key group: "A…" gives 0, "P…" gives 15, "Q…"
// gives 16. Empty text or any other first character gives -1, which stands for no group throughout
// the dialog.
int CCkRptDlg::groupOfText(const QString& text)
{
    if (text.isEmpty() || text.at(0) < u'A' || text.at(0) > u'Q')
        return -1;
    return text.at(0).unicode() - u'A';
}

void CCkRptDlg::OnInitDialog()
{
    // The opening balance table and the balance table report one period.
    rangeAllowed = reportFamily == 1 && (subKind == 0 || subKind == 1) ? 0 : 1;
    mode = 0;
    // The period range setting and mode are assigned ahead of this call, so that the base
    // initialisation already finds them in place.
    CCwFxDlg::OnInitDialog();

    QComboBox* style = Combo(1305);
    style->clear();
    style->addItems({QStringLiteral("0金额"), QStringLiteral("1数量"), QStringLiteral("2数量金额"), QStringLiteral("3外币"),
                     QStringLiteral("4复币"), QStringLiteral("5数量复币")});
    style->setCurrentIndex(amountKind >= 0 && amountKind <= 5 ? amountKind : 0);
    if (reportFamily == 1) {
        const bool balances = subKind == 0 || subKind == 1 || subKind == 2 || subKind == 6;
        if (!balances) {
            Check(1049)->hide();
            // Hiding the box is not enough: its state is loaded from the field at the end of
            // initialisation and read back on acceptance, so a leftover 1 would still reach the
            // report.
            directionFlag = 0;
        }
        if (!balances || bookKind != 1) {
            Check(1071)->hide();
            accountClassLeading = 0;
        }
    } else {
        m_styleRow->hide();
        accountClassLeading = 0;
    }

    QComboBox* kind = Combo(1303);
    kind->clear();
    kind->addItems({QStringLiteral("期初余额"), QStringLiteral("期末余额"), QStringLiteral("本期发生额"),
                    QStringLiteral("累计发生额")});
    if (amountColumnKind < 0 || amountColumnKind > 3)
        amountColumnKind = 0;
    kind->setCurrentIndex(amountColumnKind);
    QComboBox* direction = Combo(1306);
    direction->clear();
    direction->addItems({QString(), QStringLiteral("借向"), QStringLiteral("贷向")});
    // Maps the sign to the list position: 0 is the blank entry, 1 the debit entry, and -1 the
    // credit entry at position 2. CheckAndAccept maps it back.
    direction->setCurrentIndex(amountDirection < 0 ? 2 : amountDirection > 0 ? 1 : 0);

    RefreshColumnGroupCombos();
    const bool anyGroups = unitsExist() || groupCount != 0;
    if (reportFamily != 2 || !anyGroups) {
        // Clearing the group along with the row keeps a leftover value from being passed as the
        // taken group when the batch combo is filled below.
        columnGroup = -1;
        m_amountRow->hide();
    }

    QComboBox* carry = Combo(1302);
    if (bookKind == 1 || (reportFamily == 0 && FindDataType(1))) {
        FillFlagCombo(Db(), carry, &carryFlag, true);
    } else {
        carry->hide();
        m_carryLabel->hide();
    }

    QComboBox* units = Combo(1050);
    units->clear();
    for (const char* u : kAmountUnits)
        units->addItem(QString::fromUtf8(u));
    // A value outside 0 to 6 leaves the combo without a selection, and CheckAndAccept then refuses
    // until the user picks a unit.
    units->setCurrentIndex(amountUnit >= 0 && amountUnit <= 6 ? amountUnit : -1);

    if (reportFamily != 0 && bookKind == 2) {
        includeUnreviewed = 1;
        UnreviewedBox()->hide();
    }
    RefreshBatchCombos();
    if (!anyGroups) {
        batchGroup = -1;
        m_batchRow->hide();
    }
    // Comes after the adjustments above, so that the boxes show the corrected fields.
    DoDataExchange(false);
    adjustSize();
}

// Moves the check boxes and their int fields in either direction, storing 1 or 0. Hidden boxes
// take part too. A new check box needs an entry in this table, or its field is neither shown nor
// saved.
void CCkRptDlg::DoDataExchange(bool save)
{
    CCwFxDlg::DoDataExchange(save);
    const struct {
        int id;
        int* field;
    } boxes[] = {{1060, &deleteEmptyRows},  {1059, &dynamicHead},         {1048, &classLed},
                 {1049, &directionFlag},    {1071, &accountClassLeading}, {1206, &includeIntermediate},
                 {1207, &removeEmptyColumns}, {1208, &totalColumn}};
    for (const auto& b : boxes) {
        QCheckBox* box = Check(b.id);
        if (save)
            *b.field = box->isChecked() ? 1 : 0;
        else
            box->setChecked(*b.field != 0);
    }
}

void CCkRptDlg::ChooseAccountColumns()
{
    CCwFxDlg::ChooseAccountColumns();
    // What the group combos offer depends on the row keys.
    RefreshColumnGroupCombos();
    RefreshBatchCombos();
}

// Filling the combo may leave another entry selected than columnGroup names, so the handler is
// called last to read the field back from what the combo now shows.
void CCkRptDlg::RefreshColumnGroupCombos()
{
    OnAmountColumnChanged();
    FillGroupCombo(Combo(1304), columnGroup, batchGroup, false);
    FillAccountLevelCombo(Combo(1057), columnLevel);
    OnColumnGroupChanged();
}

void CCkRptDlg::OnColumnGroupChanged()
{
    if (reportFamily != 2)
        return;
    const int before = columnGroup;
    columnGroup = groupOfText(Combo(1304)->currentText());
    QComboBox* direction = Combo(1306);
    // Accounts bring their own directions.
    if (accountIsRowKey() || columnGroup == kQoKeyAccount) {
        direction->setCurrentIndex(0);
        direction->setEnabled(false);
    } else {
        direction->setEnabled(true);
    }
    // The batch list depends on this group, and refilling it may in turn change batchGroup and
    // come back here. The comparison with the former value ends this round trip: once neither
    // group changes, no further refill starts.
    if (columnGroup != before)
        RefreshBatchCombos();
}

void CCkRptDlg::RefreshBatchCombos()
{
    if (!unitsExist() && groupCount == 0)
        return;
    FillGroupCombo(Combo(1055), batchGroup, columnGroup, true);
    FillAccountLevelCombo(Combo(1056), batchLevel);
    OnBatchGroupChanged();
}

void CCkRptDlg::OnBatchGroupChanged()
{
    const int before = batchGroup;
    batchGroup = groupOfText(Combo(1055)->currentText());
    const bool on = batchGroup >= 0;
    // The level combo, its label and the intermediate-group check only matter with a batch group,
    // so they appear and disappear with it.
    for (int id : {1067, 1056, 1206}) {
        if (QWidget* w = FindCtrl(this, id)) {
            w->setVisible(on);
            w->setEnabled(on);
        }
    }
    if (batchGroup != before)
        RefreshColumnGroupCombos();
}

void CCkRptDlg::OnAmountColumnChanged()
{
    QComboBox* kind = Combo(1303);
    amountColumnKind = kind->currentIndex();
    if (amountColumnKind < 0) {
        amountColumnKind = 0;
        kind->setCurrentIndex(0);
    }
}

// Returns 1 to accept and 0 to refuse after a message. Fields are written as the checks proceed,
// so a refusal leaves those already read at their new values.
int CCkRptDlg::CheckAndAccept()
{
    if (!CCwFxDlg::CheckAndAccept())
        return 0;
    DoDataExchange(true);
    carryFlag = ComboLeadingNumber(Combo(1302)->currentText(), -1);
    amountUnit = Combo(1050)->currentIndex();
    if (amountUnit < 0) {
        QoShowMessage(QStringLiteral("未选择金额单位!"), QoMsgKind::Error);
        Combo(1050)->setFocus();
        return 0;
    }
    if (reportFamily == 1) {
        const QString style = Combo(1305)->currentText();
        // The entries begin with their own number: "2数量金额" gives 2.
        amountKind = style.isEmpty() ? 0 : ComboLeadingNumber(style.left(1), 0);
        if (amountKind < 0 || amountKind > 5)
            amountKind = 0;
    }
    if (reportFamily == 2) {
        if (!unitsExist() && groupCount == 0) {
            QoShowMessage(QStringLiteral("没有用于生成金额栏的科目组，不能使用此模块！"), QoMsgKind::Error);
            return 0;
        }
        QComboBox* columns = Combo(1304);
        columnGroup = groupOfText(columns->currentText());
        const auto refuse = [columns](const QString& message) {
            QoShowMessage(message, QoMsgKind::Error);
            columns->setFocus();
            return 0;
        };
        if (columnGroup < 0)
            return refuse(QStringLiteral("没有选择用于生成金额栏的科目组！"));
        if (std::find(rowKeys.begin(), rowKeys.end(), columnGroup) != rowKeys.end())
            return refuse(QStringLiteral("用于生成金额栏的科目组与输出的科目栏重复！"));
        // columnGroup is at least 0 here, so an unset batch group (-1) can never count as a
        // duplicate.
        if (columnGroup == groupOfText(Combo(1055)->currentText()))
            return refuse(QStringLiteral("用于生成金额栏的科目组与用于枚举成批打开报表的科目组重复！"));
        const int chosen = Combo(1306)->currentIndex();
        amountDirection = chosen == 1 ? 1 : chosen == 2 ? -1 : 0;
        if (accountIsRowKey() || columnGroup == kQoKeyAccount) {
            amountDirection = 0;
        } else {
            if (!filters[0].GetStr(CCwBill::ColAccount).isEmpty()) {
                // Accounts of one direction decide it, whatever was chosen.
                QList<CQords> accounts;
                const CQoKeyPatterns patterns{filters[0], filters[1]};
                if (SelectAccountsByPattern(Db(), bookKind, -1, false, UnitCode(), patterns, kQoKeyAccount, -1,
                                            accounts)
                    > 0) {
                    // Only a result of 1 or -1 replaces the choice: with credit chosen (-1) and a
                    // common direction of 1, the report uses 1. Any other result keeps what was
                    // chosen, and a blank choice is then refused below.
                    const int common = GetGroupBalanceDirection(Db(), bookKind, UnitCode(), accounts);
                    if (common == 1 || common == -1)
                        amountDirection = common;
                }
            }
            if (amountDirection == 0) {
                QoShowMessage(QStringLiteral("未指定金额的方向！"), QoMsgKind::Error);
                Combo(1306)->setFocus();
                return 0;
            }
        }
        amountColumnKind = std::max(0, Combo(1303)->currentIndex());
        columnLevel = ComboLeadingNumber(Combo(1057)->currentText(), -1);
    }

    batchGroup = groupOfText(Combo(1055)->currentText());
    batchLevel = ComboLeadingNumber(Combo(1056)->currentText(), -1);
    // Cleared before the early return and the refusals below, so that items listed by an earlier
    // attempt cannot survive into a single report or a failed check.
    batchItems.clear();
    if (batchGroup < 0)
        return 1;
    if (std::find(rowKeys.begin(), rowKeys.end(), batchGroup) != rowKeys.end()) {
        QoShowMessage(QStringLiteral("用于枚举成批打开报表的科目组与输出的科目栏重复！"), QoMsgKind::Error);
        Combo(1055)->setFocus();
        return 0;
    }
    // The listing uses the same book, unit, patterns, carry flag and row keys as chosen for the
    // report, so the items found fit its conditions. The column group joins as an extra key only
    // for family 2, the one that has amount columns by group.
    CQoSummaryFilter filter;
    filter.book = bookKind;
    filter.unit = UnitCode();
    filter.patterns = CQoKeyPatterns{filters[0], filters[1]};
    filter.includeUnreviewed = includeUnreviewed != 0;
    filter.flag = carryFlag;
    filter.keyOrder = QList<int>(rowKeys.begin(), rowKeys.end());
    filter.extraKey = reportFamily == 2 ? columnGroup : -1;
    filter.options.openingForm = 1;
    QStringList codes;
    const int n = SelectUsedKeyRows(Db(), filter, batchGroup, batchLevel, includeIntermediate != 0, codes);
    if (n <= 0) {
        QoShowMessage(QStringLiteral("根据目前账簿数据，没有枚举到适合条件的报表！"), QoMsgKind::Error);
        return 0;
    }
    batchItems = codes;
    QoShowMessage(QStringLiteral("根据目前账簿数据，枚举到适合条件的报表%1张！").arg(n), QoMsgKind::Info);
    return 1;
}
