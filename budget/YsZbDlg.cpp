/*
 * Lists the indicator documents of a unit and period under a set of filters, with commands to
 * open, add, delete, audit and print them. The dialog's controls write into the filter and audit
 * states that the list holds; the list turns these into a condition in BuildWhere and queries the
 * document summaries in FillItems. The text of the first column is the key by which commands, and
 * the selection after a refill, find a document again. Opening and adding only end the dialog: the
 * list emits acceptRequested, and CheckAndAccept leaves the choice in the list's filter. While
 * m_filling is set, the guarded slots ignore changes made by code.
 */
#include "budget/YsZbDlg.h"

#include "accounts/CQoPrj.h"
#include "budget/DocumentWordCombo.h"
#include "budget/DocumentWords.h"
#include "budget/ZbPrint.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/ListControlHelpers.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/UnitHooks.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "codetables/CQodw.h"
#include "codetables/CodeTrees.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"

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

// An amount with two decimals and thousands separators; zero shows as 0.00.
QString amountText(double value)
{
    QString out;
    FormatNumber(out, 0, 2, 2, true, value);
    return out;
}

// Control ids. The constructor gives them to the controls, and Combo, Check, Tree and FindCtrl
// look the controls up by them later.
enum {
    kMaker = 1005,
    kAuditor = 1006,
    kSigner = 1010,
    kWord = 1213,
    kItem = 1100,
    kDepartment = 1212,
    kUnit = 1214,
    kNewButton = 1205,
    kDeleteButton = 1206,
    kAuditButton = 1207,
};

// The check boxes of the audit states, in the order of QoZbAuditState, and those each one
// clears when it is checked.
constexpr int kStateBoxes[QoZbAuditStateCount] = {1003, 1004, 1008, 1007};
// The boxes form two pairs that exclude each other: checking 1003 clears 1004 and 1007 but leaves
// 1008, and checking 1004 clears 1003 and 1008 but leaves 1007. States that ask for audited rows
// are thus never combined by a click with those that ask for unaudited ones.
constexpr int kClearedBy[QoZbAuditStateCount][2] = {{1004, 1007}, {1003, 1008}, {1004, 1007}, {1003, 1008}};

// The budget module's rights of operation (51) and audit (52).
bool hasRight(int right)
{
    return GetQoListServices().CheckModuleRight(QoModuleBudget, right, true) != 0;
}

} // namespace

// ----------------------------------------------------------------------------- the list

CYsZbList::CYsZbList(QWidget* parent) : CQoListCtrl(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    // Grid lines between the rows.
    SetListGridLines(this, QStringLiteral("#d0d0d0"), false);
}

QString CYsZbList::BuildWhere() const
{
    LedgerSelection rows;
    rows.book = QoLedgerBook4;
    // A year, a month or a day.
    rows.from = filter.GetStr(CCwBill::ColMonth).trimmed();
    // Both ends are the same text, so the selection covers just that one period.
    rows.to = rows.from;
    rows.unit = unit;
    rows.rowsWithoutUnit = !filter.IsUnitStrict(QoLedgerBook4);
    // In the order of the columns from ColMaker on, so that index k serves both the filter field
    // and its condition.
    std::optional<QString>* const operators[] = {&rows.maker, &rows.reviewer, &rows.cashier};
    for (int k = 0; k < 3; ++k) {
        const QString code = filter.GetStr(CCwBill::ColMaker + k).trimmed();
        // An operator left empty in the filter stays unset and adds no condition.
        if (!code.isEmpty())
            *operators[k] = code;
    }
    if (auditStates[QoZbCanAudit] || auditStates[QoZbUnaudited])
        rows.unreviewedOnly = true;
    if (auditStates[QoZbCanCancelAudit]) {
        // Audited by this operator in an open month; a reviewer asked of the filter who is
        // another leaves nothing (no row has a reviewer and none).
        const QString me = GetCurrentOperatorCode();
        // With 102 in the filter and 101 as the current operator, the two flags contradict each
        // other and the list comes out empty. The comparison must come before the next assignment,
        // which overwrites the filter's reviewer.
        if (rows.reviewer && *rows.reviewer != me)
            rows.unreviewedOnly = rows.reviewedInEveryBook = true;
        rows.reviewer = me;
        rows.monthAfter = GetClosedPeriodText();
    }
    if (auditStates[QoZbAudited])
        rows.reviewedInEveryBook = true;
    rows.wordPrefix = filter.GetStr(CYsZb::ColWord).trimmed();
    // Account, group 0 and group 2 are the positions that the item, department and unit trees of
    // the dialog write.
    rows.include[LedgerSelection::KeyAccount] = filter.GetStr(CCwBill::ColAccount).trimmed();
    rows.include[0] = filter.GetStr(CCwBill::ColAux0).trimmed();
    rows.include[2] = filter.GetStr(CCwBill::ColAux0 + 2).trimmed();
    return CombineConditions(1, BuildLedgerWhere(rows).Inline(), QString(), 2);
}

void CYsZbList::SetupColumns()
{
    clear();
    QList<int> widths{60, 45, 70, 290, 125};
    QStringList captions{QStringLiteral("单号"), QStringLiteral("日期"), QStringLiteral("文号"), QStringLiteral("摘要"),
                         QStringLiteral("金额")};
    // The extra column sits at index 5 and moves the three operator columns from 5, 6, 7 to 6, 7,
    // 8. GetColumnFormat and OnAudit count on these positions.
    if (ShowsUndistributed()) {
        widths << 125;
        captions << QStringLiteral("待分金额");
    }
    widths << 40 << 40 << 40;
    captions << QStringLiteral("制作") << QStringLiteral("审核") << QStringLiteral("签发");
    SetColumns(widths, captions);
}

int CYsZbList::GetColumnFormat(int column)
{
    // The last amount column. Columns 4 up to it get format 1, the date and the operator columns
    // behind it get 2, and the rest get 0; column 5 is thus 1 with the undistributed amount and 2
    // without.
    const int last = ShowsUndistributed() ? 5 : 4;
    if (column == 1 || column > last)
        return 2;
    return column >= 4 ? 1 : 0;
}

void CYsZbList::FillItems()
{
    // Runs on each fill, since it also clears the old rows. If the query then fails, the list
    // stays empty.
    SetupColumns();
    QList<CQords> summaries;
    CYsZb reader;
    if (reader.QueryDocumentSummaries(Db(), BuildWhere(), summaries) < 0)
        return;
    const QString shown = unit.trimmed();
    for (const CQords& summary : std::as_const(summaries)) {
        const CYsZb row(summary);
        const QString rowUnit = row.GetUnit().trimmed();
        // Documents of units the operator has no access to are left out without a message; those
        // without a unit are shown.
        if (!rowUnit.isEmpty() && !CheckUnitAccess(rowUnit, false))
            continue;
        const QString number = row.GetStr(CCwBill::ColDocument).trimmed();
        const QString date = row.GetStr(CCwBill::ColDate).trimmed();
        const double amount = row.GetDouble(CCwBill::ColAmount);
        // The number alone is the key for the unit on display, while a document of another unit
        // gets its unit behind it, as in "0012_101", so that equal numbers stay apart. The date
        // "20050315" shows as "03.15".
        QStringList texts{rowUnit == shown ? number : number + u'_' + rowUnit,
                          QStringLiteral("%1.%2").arg(date.mid(4, 2), date.mid(6, 2)), row.FormatDocumentNumber(-1),
                          row.GetStr(CCwBill::ColSummary).trimmed(), amountText(amount)};
        // The undistributed amount is the total less the quantity column, which holds what has
        // been given out: 100.00 with 40.00 shows 60.00.
        if (ShowsUndistributed())
            texts << amountText(amount - row.GetDouble(CCwBill::ColQuantity));
        for (int k = 0; k < 3; ++k)
            texts << row.GetStr(CCwBill::ColMaker + k).trimmed();
        AddRow(texts, 0);
    }
}

QStringList CYsZbList::SelectedKeys() const
{
    // Walks the rows from top to bottom, so the keys come in list order and not in the order of
    // selection.
    QStringList keys;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            keys << topLevelItem(i)->text(0);
    }
    return keys;
}

void CYsZbList::SelectKeys(const QStringList& keys)
{
    // Cleared first, so that rows selected earlier do not stay in the new selection.
    clearSelection();
    SelectListItemsByTexts(this, keys);
}

int CYsZbList::IsCmdAllowed(int commandId)
{
    const int selected = int(selectedItems().size());
    switch (commandId) {
    case CmdNew:
    case CmdDelete:
        // In pick mode the list serves only to choose documents, so adding and deleting are
        // refused, and auditing below as well.
        return pickMode ? 0 : 1;
    case CmdOpen:
    case CmdModify:
        // With singleChoice exactly one row must be selected. Without it the answer is 1 even for
        // an empty selection, which is why OpenItem and CheckAndAccept test for that themselves.
        return selected == 1 || !singleChoice ? 1 : 0;
    case CmdAudit:
        return selected > 0 && !pickMode ? 1 : 0;
    case CmdPrintNotices:
        return selected > 0 ? 1 : 0;
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste:
        return 0;
    default:
        return 1;
    }
}

void CYsZbList::BuildContextMenu(QMenu* menu)
{
    // actions() returns a list of its own, so removing entries from the menu does not disturb the
    // loop.
    for (QAction* a : menu->actions()) {
        const int id = a->data().toInt();
        if (id == CmdModify || id == QoCmd::Cut || id == QoCmd::Copy || id == QoCmd::Paste)
            menu->removeAction(a);
    }
    auto* audit = new QAction(QStringLiteral("审核/取消审核"), menu);
    // The command id travels in the action's data, where the loop above reads it for the existing
    // entries; RunCommand handles this id and the print one.
    audit->setData(int(CmdAudit));
    menu->addAction(audit);
    auto* print = new QAction(QStringLiteral("套打指标文书"), menu);
    print->setData(int(CmdPrintNotices));
    menu->addAction(print);
}

bool CYsZbList::RunCommand(int commandId)
{
    if (commandId == CmdAudit) {
        OnAudit();
        return true;
    }
    if (commandId == CmdPrintNotices) {
        OnPrintNotices();
        return true;
    }
    // Commands other than the two added here go on to the base class.
    return CQoListCtrl::RunCommand(commandId);
}

void CYsZbList::OnPrintNotices()
{
    const QStringList keys = SelectedKeys();
    if (keys.isEmpty() || !IsCmdEnabled(CmdPrintNotices))
        return;
    CZbPrint print;
    // The keys are passed as shown in the list, together with the unit and period they belong to.
    print.PrintDocuments(Db(), unit, filter.GetStr(CCwBill::ColMonth).trimmed(), keys);
}

void CYsZbList::AddItem()
{
    if (!IsCmdEnabled(CmdNew) || !hasRight(51))
        return;
    // Must be set before the signal: the dialog's slot runs during the emit, and CheckAndAccept
    // tells a new document from an opened one by this flag.
    newRequested = true;
    emit acceptRequested();
}

void CYsZbList::OpenItem()
{
    // Takes the same way out as AddItem but without newRequested, so the selected documents are
    // handed over.
    if (IsCmdEnabled(CmdOpen) && !selectedItems().isEmpty())
        emit acceptRequested();
}

void CYsZbList::refillWith(const QStringList& keys)
{
    // Filling replaces the row items, so the selection is carried over as keys and set again
    // afterwards.
    FillItems();
    SelectKeys(keys);
    setFocus();
}

void CYsZbList::OnDelete()
{
    // Read before the question and the loop, as the refill at the end needs the keys after the
    // rows have been replaced.
    const QStringList keys = SelectedKeys();
    if (keys.isEmpty() || !IsCmdEnabled(CmdDelete) || !hasRight(51))
        return;
    if (QoAskQuestion(QStringLiteral("真的要删除所选择的业务吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    const QString month = filter.GetStr(CCwBill::ColMonth).trimmed();
    // Each document is deleted in a transaction of its own with its log line; the reason a
    // single document stays is shown, a document of a larger selection is passed over.
    for (const QString& key : keys) {
        // The key may name another unit behind "_", so unit and number for the call are taken from
        // the record built from it and not from the list's own unit.
        const CYsZb document(unit, month, key);
        if (CYsZb::DeleteDocument(Db(), document.GetUnit(), month, document.GetStr(CCwBill::ColDocument)) < 0
            && keys.size() == 1)
            Db()->ShowLastError();
    }
    // Runs after failures too. Documents that could not be deleted are selected again.
    refillWith(keys);
}

void CYsZbList::OnAudit()
{
    const QStringList keys = SelectedKeys();
    if (keys.isEmpty() || !IsCmdEnabled(CmdAudit) || !hasRight(52))
        return;
    // The reviewer is the second operator column: index 6 after the five fixed columns and the
    // maker, or 7 when the undistributed amount is shown.
    const int auditorColumn = ShowsUndistributed() ? 7 : 6;
    QString common;
    const int same = GetListSelCommonValue(auditorColumn, this, common);
    bool anyUnaudited = false;
    for (const QTreeWidgetItem* item : selectedItems())
        anyUnaudited = anyUnaudited || item->text(auditorColumn).trimmed().isEmpty();
    // Only a mix of audited and unaudited documents is refused. Documents audited by 101 and by
    // 102 also differ, but none is unaudited, so cancelling goes ahead for both.
    if (same == 0 && anyUnaudited) {
        Db()->SetErrorText(QStringLiteral("当前所选择业务的审核状态不一致，不能判断操作方式"));
        Db()->ShowLastError();
        return;
    }
    // The selection decides the direction: without a reviewer the documents are audited, with one
    // their audit is cancelled.
    const bool audit = anyUnaudited;
    const QString question = audit ? QStringLiteral("您真的要%1所选择业务%2吗？").arg(QStringLiteral("审核"), QString())
                                   : QStringLiteral("您真的要%1所选择业务%2吗？")
                                         .arg(QStringLiteral("取消"), QStringLiteral("的审核"));
    if (QoAskQuestion(question, QoMsgYesNoCancel) != QoAnswerYes)
        return;
    const QString month = filter.GetStr(CCwBill::ColMonth).trimmed();
    for (const QString& key : keys) {
        const CYsZb document(unit, month, key);
        // A result of 0 counts as a failure here too, unlike in OnDelete, where only a negative
        // one does. As there, the reason is shown only for a single document.
        if (CYsZb::SetDocumentAudit(Db(), audit, document.GetUnit(), month, document.GetStr(CCwBill::ColDocument)) <= 0
            && keys.size() == 1)
            Db()->ShowLastError();
    }
    refillWith(keys);
}

// ----------------------------------------------------------------------------- the dialog

CYsZbDlg::CYsZbDlg(CQodbs* db, const CYsZb& filter, QWidget* parent)
    : CQoVrlDlg(953, nullptr, db, parent), m_unitCode(filter.GetUnit().trimmed())
{
    setWindowTitle(QStringLiteral("指标业务目录"));
    // Split by position: "200503" gives the year "2005" and the month "03", while "2005" leaves
    // the month empty, which emptyMonthAllowed permits.
    const QString period = filter.GetStr(CCwBill::ColMonth).trimmed();
    m_period.year = period.left(4);
    m_period.month = period.mid(4, 2);
    m_period.emptyMonthAllowed = 1;

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int column = 0;
    int row = 0;
    // Puts a label and its control into the next pair of grid columns, four pairs to a row, so the
    // ten combos fill two rows and half of a third. A labelId of 0 leaves the label without an id.
    const auto place = [&](int labelId, const QString& label, QWidget* control) {
        auto* l = new QLabel(label, this);
        if (labelId)
            SetCtrlId(l, labelId);
        grid->addWidget(l, row, column * 2);
        grid->addWidget(control, row, column * 2 + 1);
        if (++column == 4) {
            column = 0;
            ++row;
        }
    };
    const auto combo = [&](int id, int labelId, const QString& label) {
        auto* c = new QComboBox(this);
        SetCtrlId(c, id);
        place(labelId, label, c);
        return c;
    };
    combo(2001, 2000, QStringLiteral("单位"));
    combo(2004, 0, QStringLiteral("年度"));
    combo(2005, 0, QStringLiteral("月份"));
    combo(kWord, 0, QStringLiteral("文号字"));
    combo(kMaker, 0, QStringLiteral("制作"));
    combo(kAuditor, 0, QStringLiteral("审核"));
    combo(kSigner, 0, QStringLiteral("签发"));
    combo(kItem, 0, QStringLiteral("预算项目"));
    combo(kDepartment, 1001, QStringLiteral("业务部门"));
    combo(kUnit, 0, QStringLiteral("预算单位"));
    layout->addLayout(grid);
    for (const int id : {kItem, kDepartment, kUnit}) {
        auto* tree = new CTreeCombo(this);
        // The tree takes over the id of the combo it is made from, and Tree finds it by that id.
        // If this fails there is no tree for the id, so callers of Tree have to expect null.
        if (!tree->CreateFromCombo(id, this)) {
            delete tree;
            continue;
        }
        connect(tree, &CTreeCombo::notified, this, [this, id](int, int code) {
            // Acts when the drop-down closes and not while the user moves through the tree; code
            // that fills the trees is kept out by m_filling.
            if (code != QoCbnCloseUp || m_filling)
                return;
            const CYsZb before = m_list->filter;
            // The same positions as in fillTrees and BuildWhere: the item goes to the account, the
            // department to group 0 and the unit to group 2.
            const int position = id == kItem ? int(CCwBill::ColAccount) : CCwBill::ColAux0 + (id == kUnit ? 2 : 0);
            m_list->filter.GetStr(position) = CodeOfTreeCombo(Tree(id));
            refill(before);
        });
    }

    auto* checks = new QHBoxLayout;
    static const char* const captions[QoZbAuditStateCount] = {"&1.可审核", "&2.可取消审核", "&3.未审核", "&4.已审核"};
    for (int state = 0; state < QoZbAuditStateCount; ++state) {
        auto* box = new QCheckBox(QString::fromUtf8(captions[state]), this);
        SetCtrlId(box, kStateBoxes[state]);
        checks->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, state](bool on) {
            if (m_filling)
                return;
            // setChecked on the other boxes emits toggled again. The flag makes those nested calls
            // return at once, so one click leads to one refill.
            m_filling = true;
            if (on) {
                for (const int other : kClearedBy[state])
                    Check(other)->setChecked(false);
            }
            // All four states are read back from the boxes, as the loop above may have cleared
            // some.
            for (int s = 0; s < QoZbAuditStateCount; ++s)
                m_list->auditStates[s] = Check(kStateBoxes[s])->isChecked();
            m_filling = false;
            // Forced, because the audit states are not part of the filter and comparing it would
            // show no change.
            refill(m_list->filter, true);
        });
    }
    checks->addStretch();
    layout->addLayout(checks);

    // The slots connected above use m_list only when they run, so it may be created after them,
    // but no guarded control may be changed by code before this line.
    m_list = new CYsZbList(this);
    m_list->SetDb(db);
    // The list works on a copy. The user's choices and the result end up there and not in the
    // constructor's argument.
    m_list->filter = filter;
    layout->addWidget(m_list, 1);
    connect(m_list, &CYsZbList::acceptRequested, this, [this] { OnOK(); });

    auto* buttons = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
    } defs[] = {{1, "&O.打开"}, {kNewButton, "&N.新增"}, {kDeleteButton, "&D.删除"}, {kAuditButton, "&H.审核"},
                {2, "&X.取消"}};
    for (const auto& d : defs) {
        auto* button = new QPushButton(QString::fromUtf8(d.text), this);
        SetCtrlId(button, d.id);
        buttons->addWidget(button);
        if (d.id == 1)
            button->setDefault(true);
    }
    // The buttons must exist with their ids before they can be tied to the list's commands.
    AddCmdButton(kNewButton, CYsZbList::CmdNew);
    AddCmdButton(kDeleteButton, CYsZbList::CmdDelete);
    AddCmdButton(kAuditButton, CYsZbList::CmdAudit);
    layout->addLayout(buttons);
    resize(860, 520);
}

QComboBox* CYsZbDlg::Combo(int id) const
{
    return qobject_cast<QComboBox*>(FindCtrl(this, id));
}

QCheckBox* CYsZbDlg::Check(int id) const
{
    return qobject_cast<QCheckBox*>(FindCtrl(this, id));
}

CTreeCombo* CYsZbDlg::Tree(int id) const
{
    for (CTreeCombo* tree : findChildren<CTreeCombo*>()) {
        if (GetCtrlId(tree) == id)
            return tree;
    }
    return nullptr;
}

void CYsZbDlg::InitLinkedList()
{
    m_list->unit = m_unitCode;
}

void CYsZbDlg::OnInitDialog()
{
    // Holds until the end of the method: the controls are filled and checked below, and without
    // the flag those changes would start refills before the dialog is ready.
    m_filling = true;
    CQoVrlDlg::OnInitDialog();
    // The unit is the opener's, not the one the dialog remembered last.
    SetUnitCode(m_unitCode);
    InitUnitCombo(2000, 2001, m_list->unitSelectorMode, 0, QStringLiteral("全部"), m_unitCode);
    CYsZb& filter = m_list->filter;
    const int operators[3] = {kMaker, kAuditor, kSigner};
    for (int k = 0; k < 3; ++k) {
        QComboBox* box = Combo(operators[k]);
        FillOperatorCombo(box, filter.GetStr(CCwBill::ColMaker + k).trimmed(), true);
        // Qt sends activated only for a choice by the user, not for one set by code, so these
        // slots need no m_filling check.
        connect(box, &QComboBox::activated, this, [this, box, k] {
            const CYsZb before = m_list->filter;
            // The operator's code is the first three characters of the entry.
            m_list->filter.GetStr(CCwBill::ColMaker + k) = box->currentText().left(3).trimmed();
            refill(before);
        });
    }
    QString word = filter.GetStr(CYsZb::ColWord).trimmed();
    FillDocumentWordCombo(Db(), Combo(kWord), &word, true);
    connect(Combo(kWord), &QComboBox::activated, this, [this] {
        const CYsZb before = m_list->filter;
        m_list->filter.GetStr(CYsZb::ColWord) = Combo(kWord)->currentText().trimmed();
        refill(before);
    });
    fillTrees();
    for (int s = 0; s < QoZbAuditStateCount; ++s)
        Check(kStateBoxes[s])->setChecked(m_list->auditStates[s]);
    m_list->unit = m_unitCode;
    m_list->FillItems();
    // The document field may hold several keys, as in "0012;0013", the form CheckAndAccept writes.
    // The rows must be there first, so this follows FillItems.
    m_list->SelectKeys(filter.GetStr(CCwBill::ColDocument).split(u';', Qt::SkipEmptyParts));
    if (CTreeCombo* items = Tree(kItem); items && m_list->lockItem)
        items->setEnabled(false);
    if (QComboBox* year = Combo(2004); year && m_list->lockPeriod)
        year->setEnabled(false);
    // IsCmdAllowed refuses these three commands in pick mode as well; here their buttons disappear
    // too.
    if (m_list->pickMode) {
        for (const int id : {kNewButton, kDeleteButton, kAuditButton}) {
            FindCtrl(this, id)->hide();
            FindCtrl(this, id)->setEnabled(false);
        }
    }
    m_filling = false;
    UpdateCmdButtons();
}

void CYsZbDlg::fillTrees()
{
    // Keeps the previous value and puts it back at the end. OnInitDialog calls this with the flag
    // already set, and simply clearing it here would end that guard too early.
    const bool wasFilling = std::exchange(m_filling, true);
    const struct {
        int id;
        int nTab;
        int position;
    } trees[] = {{kItem, QoAccountProject, CCwBill::ColAccount},
                 {kDepartment, QoAccountSubjects, CCwBill::ColAux0},
                 {kUnit, QoAccountSubjects + 2, CCwBill::ColAux0 + 2}};
    for (const auto& t : trees) {
        if (CTreeCombo* tree = Tree(t.id)) {
            // The entry chosen so far comes from the filter, so filling a tree again for another
            // unit asks for the same code.
            QString selected = m_list->filter.GetStr(t.position).trimmed();
            CQoPrj record;
            FillCodeTree(record, Db(), t.nTab, m_unitCode, QString(), tree, nullptr, QStringLiteral("全部"), QString(),
                         &selected, nullptr, 1);
        }
    }
    m_filling = wasFilling;
}

void CYsZbDlg::refill(const CYsZb& before, bool force)
{
    // Choosing the entry that was already set runs no query. Callers therefore copy the filter
    // before they change it; the focus returns to the list in both cases.
    if (force || m_list->filter.Differs(before)) {
        m_list->FillItems();
        UpdateCmdButtons();
    }
    m_list->setFocus();
}

void CYsZbDlg::OnPeriodComboChanged(int comboId)
{
    CQoVrlDlg::OnPeriodComboChanged(comboId);
    const CYsZb before = m_list->filter;
    // Read after the base class has handled the combo. With an empty month this is the year alone,
    // which selects the whole year.
    m_list->filter.GetStr(CCwBill::ColMonth) = m_period.year + m_period.month;
    refill(before);
}

void CYsZbDlg::RefreshUnitCombo()
{
    CQoVrlDlg::RefreshUnitCombo();
    m_unitCode = UnitCode();
    m_list->unit = m_unitCode;
    // The code trees are filled for a given unit, so they follow once m_unitCode has the new one.
    fillTrees();
}

int CYsZbDlg::CheckAndAccept()
{
    const bool wantsNew = m_list->newRequested;
    // A new document and an opened one are different commands, and pick mode for instance refuses
    // only the first.
    if (!m_list->IsCmdEnabled(wantsNew ? CYsZbList::CmdNew : CYsZbList::CmdOpen))
        return 0;
    if (!wantsNew && m_list->selectedItems().isEmpty())
        return 0;
    CYsZb& filter = m_list->filter;
    filter.SetUnit(m_unitCode);
    // For a new document the filter keeps its month and document fields. For an opened one they
    // are set to the period on display and the chosen keys, joined with ";" as OnInitDialog splits
    // them.
    if (!wantsNew) {
        filter.GetStr(CCwBill::ColMonth) = m_period.year + m_period.month;
        filter.GetStr(CCwBill::ColDocument) = m_list->SelectedKeys().join(u';');
    }
    return 1;
}
