/*
 * Lets the user filter, choose and process vouchers of one month or one year. A changed combo or
 * check box runs reload(), which copies the controls into the list's public fields; FillItems()
 * then turns those fields into a query through Selection(), and its reloaded signal makes the
 * dialog refresh its buttons. The list checks and runs its own commands, but hands "new" and
 * "open" back to the dialog as signals. SetParallel() has to come before InitLinkedList(), which
 * copies its values into the list and does the first fill. OK, cancel and new each write the
 * filters and the chosen keys back into the conditions.
 */
#include "vouchers/CwPzDlg.h"
#include "ledger/LedgerSelection.h"

#include "accounts/AccountCombos.h"
#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CommandStates.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/OperatorCombo.h"
#include "controls/lists/PeriodCombos.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CCwBill.h"
#include "shell/AppAccessors.h"
#include "vouchers/VoucherBatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Ids of the controls.
enum {
    kYear = 1009,
    kMonth = 1001,
    kSide = 1011,
    kClass = 1002,
    kFlag = 1212,
    kMaker = 1005,
    kReviewer = 1006,
    kCashier = 1010,
    // These four ids also serve as the list's reviewState values; 0 there means that no box is
    // ticked.
    kCanReview = 1003,
    kCanUnreview = 1004,
    kUnreviewed = 1008,
    kReviewed = 1007,
    kNewButton = 1205,
};

// The holder is a local static, so it is built on first use and an installer running early still
// finds it. It stays empty until a viewer is set, and IsCmdAllowed() then refuses the cash-flow
// command.
QoVoucherCashFlowViewer& cashFlowViewer()
{
    static QoVoucherCashFlowViewer viewer;
    return viewer;
}

// The lowest byte is red and the third is blue, the reverse of the usual RGB notation: 255 gives
// pure red, 16711680 (0xff0000) gives pure blue.
QColor windowsColour(int value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

} // namespace

// Returns the viewer installed before, so a caller can put it back later. Passing an empty one
// switches the cash-flow command off.
QoVoucherCashFlowViewer SetVoucherCashFlowViewer(QoVoucherCashFlowViewer viewer)
{
    return std::exchange(cashFlowViewer(), std::move(viewer));
}

// ----------------------------------------------------------------------------- the list

CCwPzList::CCwPzList(CQodbs* db, int book, QWidget* parent) : CQoListCtrl(parent), m_book(book)
{
    SetDb(db);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
}

// Translates the filter fields into query conditions. A month of six characters such as "202405"
// selects that month; four or fewer, such as "2024", become both ends of a range and so cover the
// year.
LedgerSelection CCwPzList::Selection()
{
    LedgerSelection vouchers;
    if (month.size() <= 4) {
        vouchers.from = month;
        vouchers.to = month;
    } else {
        vouchers.month = month;
    }
    if (!letters.isEmpty())
        vouchers.numberLetters = letters;
    vouchers.flag = flag;
    vouchers.unit = unit;
    // The order maker, reviewer, cashier must match the order in which reload() fills operators[].
    // An operator left empty keeps its optional unset, which is different from asking for an empty
    // name.
    std::optional<QString>* const byOperator[3] = {&vouchers.maker, &vouchers.reviewer, &vouchers.cashier};
    for (int i = 0; i < 3; ++i) {
        if (!operators[i].isEmpty())
            *byOperator[i] = operators[i];
    }
    // The review state's own parts, besides the operators chosen above.
    LedgerSelection state;
    const QString me = GetCurrentOperatorCode();
    if (reviewState == kCanReview) {
        state.unreviewedOnly = true;
        // When makers may not review their own vouchers, the operator's own are left out, since
        // they could not be reviewed anyway.
        if (GetAccountingParameterInt(QoModuleAccounting, QoParamMakerMayReview, Db()) == 0)
            state.otherMaker = me;
    } else if (reviewState == kCanUnreview) {
        // Only vouchers the operator reviewed personally, in months after the closed period, count
        // as ones whose review can be withdrawn.
        state.monthAfter = GetClosedPeriodText();
        state.reviewer = me;
    } else if (reviewState == kUnreviewed) {
        state.unreviewedOnly = true;
    } else if (reviewState == kReviewed) {
        state.reviewedOnly = true;
    }
    // The state's own reviewer stands beside the reviewer chosen: both hold.
    vouchers.allOf = {state};
    return vouchers;
}

// Month, number and unit joined by underscores: month "202405", number "记0012" and unit "0101"
// give "05_记0012_0101". In a leaf unit's list the unit is the same throughout and is dropped, and
// the loop removes the underscore left behind, giving "05_记0012".
QString CCwPzList::ListText(const QoVoucherListRow& row) const
{
    QString text = QStringLiteral("%1_%2_%3").arg(row.month.mid(4, 2), row.number, unitIsLeaf ? QString() : row.unit);
    while (text.endsWith(u'_'))
        text.chop(1);
    return text;
}

// Reverses ListText() by adding what the list text leaves out: the year in front and, for a leaf
// unit, the unit behind. "05_记0012" in the 2024 list of unit "0101" becomes "202405_记0012_0101".
QString CCwPzList::KeyOf(const QString& listText) const
{
    QString key = month.left(4) + listText;
    if (unitIsLeaf)
        key += u'_' + unit;
    return key;
}

void CCwPzList::SetupColumns()
{
    // The first column grows with the longest unit and the longest class letters among m_rows; the
    // last four characters of a number are its digits and belong to the fixed 85. A unit of 4 and
    // letters of 1 give 8 * (4 + 1 + 1) + 85 = 133.
    int unitLength = 0;
    int lettersLength = 0;
    for (const QoVoucherListRow& r : std::as_const(m_rows)) {
        unitLength = qMax(unitLength, int(r.unit.size()));
        lettersLength = qMax(lettersLength, int(r.number.size()) - 4);
    }
    const int first = 8 * (unitLength + (unitLength ? 1 : 0) + lettersLength) + 85;
    SetColumns({first, 55, 300, 45, 45, 45, 45, 45},
               {QStringLiteral("凭证号"), QStringLiteral("日期"), QStringLiteral("摘要"), QStringLiteral("制作"),
                QStringLiteral("审核"), QStringLiteral("出纳"), QStringLiteral("附件"), QStringLiteral("结转标志")});
}

int CCwPzList::GetColumnFormat(int column)
{
    return column == 0 || column == 2 ? 0 : 2;
}

// Rebuilds the list from the current filter fields. Items, m_rows and colours are filled in step,
// so index i means the same voucher in all three; selectedRows() depends on this.
void CCwPzList::FillItems()
{
    clear();
    m_rows.clear();
    QList<QColor> colours;
    QStringList flags[2];
    // Two parallel lists: flags[0] holds the codes and flags[1] the names at the same index.
    Db()->QueryColumns(QStringLiteral("Select RN,NA From %1 Order By RN").arg(CCwBz().GetTableName(0)), flags, 2);
    QList<CQords> classes;
    CCerCls().Select(Db(), QString(), &classes);
    QList<QoVoucherListRow> rows;
    if (QueryVoucherList(Db(), parallel, side, Selection(), rows) > 0) {
        for (const QoVoucherListRow& r : std::as_const(rows)) {
            // Skipping happens before anything is appended, so a voucher of a unit the operator
            // may not access leaves no gap between items, m_rows and colours. A voucher without a
            // unit is not checked.
            if (!r.unit.isEmpty() && !CheckUnitAccess(r.unit, false))
                continue;
            // Stays empty when no code matches the voucher's flag.
            QString flagName;
            for (int i = 0; i < flags[0].size(); ++i) {
                if (flags[0].at(i).trimmed().toInt() == r.flag)
                    flagName = flags[1].value(i).trimmed();
            }
            const QStringList texts{ListText(r),
                                    QStringLiteral("%1.%2").arg(r.date.mid(4, 2), r.date.mid(6, 2)),
                                    r.firstSummary.isEmpty() ? r.summary : r.firstSummary,
                                    r.maker,
                                    r.reviewer,
                                    r.cashier,
                                    QString::number(r.attachments),
                                    flagName};
            // In parallel accounting the image tells which sides the voucher has: 1 for financial
            // lines only, 2 for budget lines only, 3 for both. Otherwise it is 0.
            const int image = parallel ? (r.financialLines != 0 ? 1 : 0) + 2 * (r.budgetLines != 0 ? 1 : 0) : 0;
            AddRow(texts, image);
            // The class letters are whatever precedes the last four characters: "记0012" gives "记".
            // The qMax keeps a shorter number from producing a negative length, which left() would
            // take as the whole string.
            const QString letters = r.number.left(qMax(0, int(r.number.size()) - 4));
            QColor colour;
            for (const CQords& c : std::as_const(classes)) {
                if (c.GetStr(CCerCls::ColLetters).trimmed() == letters) {
                    const int bk = int(c.GetLong(CCerCls::ColBackground));
                    if (bk > 0)
                        colour = windowsColour(bk);
                }
            }
            // An invalid colour is appended too when the class has no background, because the
            // colours are matched to rows by position.
            colours << colour;
            m_rows << r;
        }
    }
    SetRowColours(colours);
    // Comes last, so that a receiver sees the finished rows and colours.
    emit reloaded();
}

// Answers for the buttons and is asked again by the command handlers themselves, so a command
// arriving by another route meets the same conditions.
int CCwPzList::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case CmdNew:
        return noNew ? 0 : 1;
    case CmdCashFlow:
        // Without the cash-flow module there is nothing to show; with it the vouchers chosen are
        // what it opens on, and the grey button says so as the list's other commands do.
        if (!cashFlowViewer())
            return 0;
        [[fallthrough]];
    case CmdReview:
    case CmdUnreview:
    case CmdDelete:
    case CmdOpen:
        return QoAllowedOrNoted(!selectedItems().isEmpty(), QStringLiteral("请先在列表中选择凭证")) ? 1 : 0;
    // The shift starts from one particular voucher, so exactly one has to be selected.
    case CmdMoveNumbers:
        return selectedItems().size() == 1 ? 1 : 0;
    case QoCmd::Copy:
    case QoCmd::Cut:
        return CopyUnitRuleHolds() ? 1 : 0;
    case QoCmd::Paste:
        // Pasting needs right 12, the same right that new and delete ask for.
        return CopyUnitRuleHolds() && GetQoListServices().CheckModuleRight(m_book, 12, false) ? 1 : 0;
    default:
        return 1;
    }
}

// With one unit per voucher, the vouchers copied and pasted are those of one leaf unit: a list
// of several units would copy texts that name the unit, which cannot be pasted.
bool CCwPzList::CopyUnitRuleHolds()
{
    return unitIsLeaf || GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, Db()) == 0;
}

void CCwPzList::BuildContextMenu(QMenu* menu)
{
    // The list's own entries go in front of command 57635. If the menu lacks it, `before` stays
    // null and insertAction() appends at the end instead.
    QAction* before = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->data().toInt() == 57635)
            before = a;
    }
    const auto add = [&](int id, const QString& text) {
        auto* action = new QAction(text, menu);
        action->setData(id);
        menu->insertAction(before, action);
    };
    add(CmdReview, QStringLiteral("审核登账"));
    add(CmdUnreview, QStringLiteral("取消审核"));
    add(CmdCashFlow, QStringLiteral("现金流量表 ..."));
    menu->insertSeparator(before);
    add(CmdRenumber, QStringLiteral("重排凭证号"));
    add(CmdMoveNumbers, QStringLiteral("凭证号从此后移一张"));
    menu->insertSeparator(before);
    // Removal waits until here because the entry 57635 was the anchor for the insertions above.
    // actions() returns a copy of the list, so removing while looping does not disturb the
    // iteration.
    for (QAction* a : menu->actions()) {
        const int id = a->data().toInt();
        if (id == 43006 || id == 57635 || (noNew && id == CmdNew))
            menu->removeAction(a);
    }
}

bool CCwPzList::RunCommand(int commandId)
{
    switch (commandId) {
    case CmdReview:
    case CmdUnreview:
        ReviewSelected(commandId);
        return true;
    case CmdDelete:
        OnDelete();
        return true;
    case CmdRenumber:
        OnRenumber();
        return true;
    case CmdMoveNumbers:
        OnMoveNumbers();
        return true;
    case CmdCashFlow:
        OnCashFlow();
        return true;
    default:
        return CQoListCtrl::RunCommand(commandId);
    }
}

// The list opens no voucher itself; the dialog answers this signal with OnNewVoucher(), which does
// the checks of rights and unit.
void CCwPzList::AddItem()
{
    emit newRequested();
}

void CCwPzList::OpenItem()
{
    emit openRequested();
}

// Pairs tree items with m_rows by index, so items must not be sorted, added or removed outside
// FillItems().
QList<QoVoucherListRow> CCwPzList::selectedRows() const
{
    QList<QoVoucherListRow> out;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            out << m_rows.value(i);
    }
    return out;
}

// The keys come in list order, whatever order the vouchers were clicked in.
QStringList CCwPzList::CollectSelectedVouchers()
{
    QStringList keys;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            keys << KeyOf(topLevelItem(i)->text(0));
    }
    return keys;
}

void CCwPzList::OnCashFlow()
{
    const QList<QoVoucherListRow> rows = selectedRows();
    // IsCmdAllowed() also makes sure a viewer is installed; without it the call at the end would
    // invoke an empty function.
    if (rows.isEmpty() || !IsCmdAllowed(CmdCashFlow))
        return;
    if (!GetQoListServices().CheckModuleRight(m_book, 40, true))
        return;
    QList<CQords> vouchers;
    for (const QoVoucherListRow& r : rows) {
        // The record carries just the unit, month and number that identify the voucher; its other
        // columns are not set here.
        CCwBill key;
        key.SetUnit(r.unit);
        key.GetStr(CCwBill::ColMonth) = r.month;
        key.GetStr(CCwBill::ColNumber) = r.number;
        vouchers << key;
    }
    cashFlowViewer()(Db(), vouchers);
}

// Runs every check over all selected rows before asking and deleting, so one unsuitable voucher
// stops the whole deletion with nothing changed. The order is right, open period, common maker,
// own vouchers, not reviewed.
void CCwPzList::OnDelete()
{
    const QList<QoVoucherListRow> rows = selectedRows();
    if (rows.isEmpty() || !IsCmdAllowed(CmdDelete))
        return;
    if (!GetQoListServices().CheckModuleRight(m_book, 12, true))
        return;
    for (const QoVoucherListRow& r : rows) {
        QString error;
        if (!CheckPeriodOpen(r.month, &error)) {
            QoShowMessage(error, QoMsgKind::Error);
            return;
        }
    }
    // Once all rows are known to share one maker, the ownership check below needs to look at the
    // first row alone.
    const QString maker = rows.first().maker;
    for (const QoVoucherListRow& r : rows) {
        if (r.maker != maker) {
            QoShowMessage(QStringLiteral("所选择凭证的操作员不一致！"), QoMsgKind::Error);
            return;
        }
    }
    // The maker text begins with the three-character operator code, so only that part is compared.
    if (maker.left(3) != GetCurrentOperatorCode()) {
        QoShowMessage(QStringLiteral("所选择凭证非你所做，不能由你来删除！"), QoMsgKind::Error);
        return;
    }
    for (const QoVoucherListRow& r : rows) {
        if (!r.reviewer.isEmpty()) {
            QoShowMessage(QStringLiteral("所选择凭证，%1已经审核！")
                              .arg(rows.size() > 1 ? QStringLiteral("有的") : QString()),
                          QoMsgKind::Error);
            return;
        }
    }
    if (QoAskQuestion(QStringLiteral("真的要删除所选择凭证吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    // Taken before FillItems() deletes the items; a pointer to the current item would dangle
    // afterwards.
    const QString first = currentItem() ? currentItem()->text(0) : QString();
    // A refusal undoes the whole deletion and names its reason.
    if (!DeleteVouchers(Db(), m_book, rows))
        Db()->ShowLastError();
    // Deleted or refused, the list shows the vouchers as they are now: a refusal usually means
    // another operator reviewed or deleted one of them meanwhile.
    FillItems();
    SelectListItemText(this, first, true);
}

// Serves both review and its withdrawal; the command id only decides the last argument of
// ReviewVouchers(). On failure the list and its selection stay as they were.
void CCwPzList::ReviewSelected(int commandId)
{
    const QList<QoVoucherListRow> rows = selectedRows();
    if (rows.isEmpty() || !IsCmdAllowed(commandId))
        return;
    if (!GetQoListServices().CheckModuleRight(m_book, 13, true))
        return;
    // The keys are collected before FillItems() clears the selection, so it can be restored
    // afterwards.
    const QStringList selected = CollectSelectedVouchers();
    if (!ReviewVouchers(Db(), m_book, rows, commandId == CmdReview)) {
        Db()->ShowLastError();
        return;
    }
    FillItems();
    // Turns keys back into list texts by cutting the year. "202405_记0012_0101" becomes "05_记0012"
    // in a leaf unit's list and "05_记0012_0101" elsewhere, matching ListText().
    QStringList texts;
    for (const QString& key : selected)
        texts << key.mid(4).section(u'_', 0, unitIsLeaf ? 1 : 2);
    SelectListItemsByTexts(this, texts);
}

// ----------------------------------------------------------------------------- the dialog

CCwPzDlg::CCwPzDlg(CQodbs* db, int book, const QoVoucherConditions& conditions, int noNew, QWidget* parent)
    : CQoVrlDlg(768, nullptr, db, parent), m_dbConn(db), m_book(book), m_conditions(conditions), m_noNew(noNew)
{
    setWindowTitle(QStringLiteral(" 凭证目录"));
    // The filters of makers, reviewers and flags start empty at every opening.
    m_conditions.maker.clear();
    m_conditions.reviewer.clear();
    m_conditions.flagFilter = QStringLiteral("-1");
    m_unit = m_conditions.unit;

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Each field takes two neighbouring grid columns, label then combo: logical column 2 occupies
    // grid columns 4 and 5.
    const auto combo = [&](int id, const QString& label, int row, int column) {
        auto* l = new QLabel(label, this);
        auto* c = new QComboBox(this);
        SetCtrlId(c, id);
        grid->addWidget(l, row, column * 2);
        grid->addWidget(c, row, column * 2 + 1);
        return c;
    };
    combo(kYear, QStringLiteral("年度"), 0, 0);
    combo(kMonth, QStringLiteral("月份"), 0, 1);
    combo(kClass, QStringLiteral("凭证字"), 0, 2);
    combo(kSide, QStringLiteral("分录"), 0, 3);
    combo(kMaker, QStringLiteral("制作"), 1, 0);
    combo(kReviewer, QStringLiteral("审核"), 1, 1);
    combo(kCashier, QStringLiteral("出纳"), 1, 2);
    combo(kFlag, QStringLiteral("结转标志"), 1, 3);
    layout->addLayout(grid);
    auto* checks = new QHBoxLayout;
    for (const auto& [id, text] : {std::pair{kCanReview, "&1.可审核"}, std::pair{kCanUnreview, "&2.可取消审核"},
                                   std::pair{kUnreviewed, "&3.未审核凭证"}, std::pair{kReviewed, "&4.已审核凭证"}}) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        SetCtrlId(box, id);
        checks->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, id = id](bool on) {
            // Unticking the other boxes below fires their toggled signals as well; this guard
            // swallows them, so one click causes one reload.
            if (m_filling)
                return;
            if (on) {
                m_filling = true;
                // Only contradictory boxes are cleared. "Can review" may stay ticked beside
                // "unreviewed", and "can unreview" beside "reviewed".
                const QList<int> others = id == kCanReview     ? QList<int>{kCanUnreview, kReviewed}
                                          : id == kCanUnreview ? QList<int>{kCanReview, kUnreviewed}
                                          : id == kUnreviewed  ? QList<int>{kReviewed, kCanUnreview}
                                                               : QList<int>{kUnreviewed, kCanReview};
                for (const int other : others)
                    Check(other)->setChecked(false);
                m_filling = false;
            }
            reload();
        });
    }
    checks->addStretch();
    layout->addLayout(checks);
    m_list = new CCwPzList(db, book, this);
    m_list->noNew = noNew;
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    // A command of 0 marks a button that the loop connects by hand; the others are registered with
    // AddCmdButton() under their list command.
    const struct {
        int id;
        const char* text;
        int command;
    } defs[] = {{1, "&O.打开", 0},
                {kNewButton, "&N.新增", 0},
                {1206, "&D.删除", CCwPzList::CmdDelete},
                {1207, "&H.审核登账", CCwPzList::CmdReview},
                {1208, "&U.取消审核", CCwPzList::CmdUnreview},
                {1209, "&G.现金流量表", CCwPzList::CmdCashFlow},
                {2, "&X.取消", 0}};
    for (const auto& d : defs) {
        auto* button = new QPushButton(QString::fromUtf8(d.text), this);
        SetCtrlId(button, d.id);
        buttons->addWidget(button);
        if (d.command)
            AddCmdButton(d.id, d.command);
        if (d.id == 1) {
            button->setDefault(true);
            connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
        } else if (d.id == kNewButton) {
            connect(button, &QPushButton::clicked, this, &CCwPzDlg::OnNewVoucher);
        } else if (d.id == 2) {
            connect(button, &QPushButton::clicked, this, &CCwPzDlg::reject);
        }
    }
    layout->addLayout(buttons);
    connect(m_list, &CCwPzList::newRequested, this, &CCwPzDlg::OnNewVoucher);
    connect(m_list, &CCwPzList::openRequested, this, [this] { OnOK(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CCwPzDlg::OnLinkedItemChanged);
    // A refill also changes what is selected, so the buttons are brought up to date after it as
    // after a click.
    connect(m_list, &CCwPzList::reloaded, this, &CCwPzDlg::OnLinkedItemChanged);
    resize(760, 480);
}

// Gives null for an id that is missing or belongs to another kind of control. Callers here use the
// result unchecked, so they must pass ids of combos created in the constructor.
QComboBox* CCwPzDlg::Combo(int id) const
{
    return qobject_cast<QComboBox*>(FindCtrl(this, id));
}

QCheckBox* CCwPzDlg::Check(int id) const
{
    return qobject_cast<QCheckBox*>(FindCtrl(this, id));
}

// The side is an index into the four entries of the side combo, hence the limits 0 to 3: a 7
// becomes 3. Outside parallel accounting it is forced to 0.
void CCwPzDlg::SetParallel(bool parallel, int side)
{
    m_parallel = parallel;
    m_side = parallel ? qBound(0, side, 3) : 0;
}

// The list's own fields are set first because fillConditionCombos() ends in the first reload. The
// earlier selection can be restored only after that, when there are rows to select.
void CCwPzDlg::InitLinkedList()
{
    QComboBox* side = Combo(kSide);
    side->addItems({QString(), QStringLiteral("财务"), QStringLiteral("预算"), QStringLiteral("财务预算")});
    side->setCurrentIndex(m_side);
    side->setVisible(m_parallel);
    side->setEnabled(m_parallel);
    m_list->parallel = m_parallel;
    m_list->side = m_side;
    m_list->unit = m_unit;
    m_list->unitIsLeaf = !m_unit.isEmpty() && CheckLeafUnit(m_unit, m_dbConn);
    m_list->SetupColumns();
    fillConditionCombos();
    // Tells whether the unit part of a key is kept for matching. If not, "05_记0012_0101" is
    // shortened to "05_记0012".
    const bool unitKeys =
        GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, m_dbConn) != 0 && !m_list->unitIsLeaf;
    QStringList texts;
    for (const QString& key : std::as_const(m_conditions.keys)) {
        QString text = key.mid(4);
        if (!unitKeys && text.count(u'_') >= 2)
            text = text.section(u'_', 0, 1);
        texts << text;
    }
    SelectListItemsByTexts(m_list, texts);
    if (m_noNew) {
        if (QWidget* button = FindCtrl(this, kNewButton)) {
            button->hide();
            button->setEnabled(false);
        }
    }
    // Connected after the combos have been filled and set, so preparing them starts no extra
    // queries.
    for (const int id : {kYear, kMonth, kClass, kSide, kMaker, kReviewer, kCashier, kFlag}) {
        connect(Combo(id), &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                reload();
        });
    }
    UpdateCmdButtons();
}

void CCwPzDlg::fillConditionCombos()
{
    // Holds back reloads while the combos change one after another; a single reload() at the end
    // does the work.
    m_filling = true;
    QString year = m_conditions.period.left(4);
    FillYearCombo(this, Combo(kYear), year, false);
    QString month = m_conditions.period.mid(4, 2);
    FillMonthCombo(month, Combo(kMonth), true);
    FillVoucherClassCombo(m_dbConn, Combo(kClass), true);
    // Letters that are not in the combo give -1, which qMax turns into the first entry.
    const int letters = Combo(kClass)->findText(m_conditions.letters);
    Combo(kClass)->setCurrentIndex(qMax(0, letters));
    Combo(kClass)->setEnabled(Combo(kClass)->count() > 2);
    for (const int id : {kMaker, kReviewer, kCashier})
        FillOperatorCombo(Combo(id), QString(), true);
    int flag = -1;
    FillFlagCombo(m_dbConn, Combo(kFlag), &flag, true);
    m_filling = false;
    reload();
}

// Copies all controls into the list before filling it. With no month chosen the period is the year
// alone, such as "2024", which Selection() treats as the whole year.
void CCwPzDlg::reload()
{
    QString year = Combo(kYear)->currentText().left(4);
    QString month = Combo(kMonth)->currentText().trimmed().left(2);
    m_list->month = year + month;
    m_list->letters = Combo(kClass)->currentText().trimmed();
    QString code;
    const int ids[3] = {kMaker, kReviewer, kCashier};
    for (int i = 0; i < 3; ++i) {
        GetComboSelPrefix3(Combo(ids[i]), code);
        // The visible text decides whether an operator is chosen, since `code` is shared by the
        // three passes of the loop.
        m_list->operators[i] = Combo(ids[i])->currentText().trimmed().isEmpty() ? QString() : code.trimmed();
    }
    const QString flag = Combo(kFlag)->currentText().trimmed();
    // The number before the first space is the flag; an empty entry becomes -1, the same value the
    // dialog starts with for no flag filter.
    m_list->flag = flag.isEmpty() ? -1 : flag.section(u' ', 0, 0).toInt();
    m_side = Combo(kSide)->currentIndex() < 0 ? 0 : Combo(kSide)->currentIndex();
    m_list->side = m_parallel ? m_side : 0;
    m_list->reviewState = 0;
    // With two compatible boxes ticked the later one in this order counts: "can review" and
    // "unreviewed" together list all unreviewed vouchers.
    for (const int id : {kCanReview, kCanUnreview, kUnreviewed, kReviewed}) {
        if (Check(id)->isChecked())
            m_list->reviewState = id;
    }
    m_list->FillItems();
    UpdateCmdButtons();
}

void CCwPzDlg::RefreshUnitCombo()
{
    reload();
}

void CCwPzDlg::OnLinkedItemChanged()
{
    UpdateCmdButtons();
    // The open button is not registered as a command button, so UpdateCmdButtons() does not cover
    // it and its state is set here.
    if (QWidget* open = FindCtrl(this, 1))
        QoShowCommandState(open, !m_list->selectedItems().isEmpty(), QStringLiteral("请先在列表中选择凭证"));
}

// Needs the list still filled and selected, since the keys come from its selection. The period may
// be a bare year when no month is chosen.
void CCwPzDlg::writeConditions()
{
    m_conditions.period = m_list->month;
    m_conditions.unit = m_unit;
    m_conditions.letters = m_list->letters;
    m_conditions.maker = m_list->operators[0];
    m_conditions.reviewer = m_list->operators[1];
    m_conditions.flagFilter = QString::number(m_list->flag);
    m_conditions.keys = m_list->CollectSelectedVouchers();
    m_keys = m_conditions.keys.join(u';');
}

// Returning 0 refuses the acceptance. Opening needs at least one selected voucher, while a new
// voucher needs none.
int CCwPzDlg::CheckAndAccept()
{
    if (!m_newVoucher && m_list->selectedItems().isEmpty())
        return 0;
    writeConditions();
    return 1;
}

// Cancelling also writes back the filters and the selection, not only accepting.
void CCwPzDlg::reject()
{
    writeConditions();
    CQoVrlDlg::reject();
}

void CCwPzDlg::OnNewVoucher()
{
    if (!m_list->IsCmdAllowed(CCwPzList::CmdNew))
        return;
    if (!GetQoListServices().CheckModuleRight(m_book, 12, true))
        return;
    // With one unit per voucher, a new voucher can start only from a leaf unit. Without that rule
    // the unit is cleared, so the conditions written below name none.
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, m_dbConn) != 0) {
        if (!CheckLeafUnit(m_unit, m_dbConn))
            return;
    } else {
        m_unit.clear();
    }
    m_newVoucher = true;
    writeConditions();
    QDialog::accept();
}
