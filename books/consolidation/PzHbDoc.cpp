/*
 * Shows the vouchers of a period in a list and lets the user mark the selected ones with the
 * counterpart unit of an internal transaction. The view owns the filter and the list holds a
 * pointer to it: a control's handler changes the filter and calls FillItems, which rebuilds
 * columns and rows. Opening and confirming identify a voucher by reading the row's cells back, so
 * the cell formats and GetItemVoucher belong together. After a successful confirmation the list is
 * filled again. The document stores filter and selection as text conditions, from which the view
 * starts the next time.
 */
#include "books/consolidation/PzHbDoc.h"

#include "accounts/AccountCombos.h"
#include "accounts/CCwBz.h"
#include "codetables/CQodw.h"
#include "codetables/CodeTrees.h"
#include "codetables/PeriodChecks.h"
#include "codetables/UnitSelector.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/UnitHooks.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CwPrjDoc.h"
#include "shell/ModuleIds.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace {

// The rights of the accounting module this window asks for.
constexpr int kRightVoucherQuery = 10;
constexpr int kRightConfirm = 50;
// The voucher document, opened on one voucher.
constexpr int kVoucherTemplate = 101;
// The icon of the rows: the window's own.
constexpr unsigned kRowIcon = 536;

// These captions also serve as column keys: FillItems, cell and GetColumnFormat compare them as
// text. The same constant must be used wherever a column is added or read.
const QString kCounterpart = QStringLiteral("对方单位");
const QString kUnit = QStringLiteral("单位");
const QString kMonth = QStringLiteral("月份");
const QString kNumber = QStringLiteral("凭证号");

QString firstWord(const QString& text)
{
    // Gets the code back from a "code name" cell: "001 North" gives "001", and an empty cell gives
    // an empty code. It relies on codes without spaces.
    return text.trimmed().section(u' ', 0, 0);
}

int countExternalUnits(CQodbs* db)
{
    // Counts the external group units, class 1, without which no counterpart could be chosen.
    return CountRecordsOfClass(QoTableClassOf<CQodwTable>(), db, 1);
}

} // namespace

// ----------------------------------------------------------------------------- the list

CPzHbList::CPzHbList(CPzHbFilter* filter, QWidget* parent)
    : CQoListCtrl(parent), m_filter(filter)
{
    // Extended selection lets one confirmation mark several vouchers.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
}

void CPzHbList::BuildContextMenu(QMenu* menu)
{
    QAction* open = FindMenuCommand(menu, QoCmd::Open);
    if (open)
        open->setText(QStringLiteral("查看凭证\tCtrl+O"));
    // The confirm command goes in front of Open. If the menu has no Open command, the anchor is
    // null and Qt appends the action at the end.
    menu->insertAction(open, MakeCommandAction(menu, CmdConfirm, QStringLiteral("确认内部交易 ...")));
    for (int id : {int(QoCmd::New), int(QoCmd::Modify), int(QoCmd::Delete), int(QoCmd::Cut), int(QoCmd::Copy),
                   int(QoCmd::Paste)}) {
        if (QAction* a = FindMenuCommand(menu, id))
            menu->removeAction(a);
    }
}

int CPzHbList::IsCmdAllowed(int commandId)
{
    // The list changes nothing but the mark, so the editing and clipboard commands are refused.
    // Opening and confirming need at least one selected row, and other commands, refresh among
    // them, are allowed.
    switch (commandId) {
    case QoCmd::New:
    case QoCmd::Modify:
    case QoCmd::Delete:
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste:
        return 0;
    case QoCmd::Open:
    case CmdConfirm:
    case CmdView:
        return SelectedRows().isEmpty() ? 0 : 1;
    default:
        return 1;
    }
}

int CPzHbList::GetColumnFormat(int column)
{
    static const QStringList centred{kMonth, QStringLiteral("日期"), QStringLiteral("制作"), QStringLiteral("审核"),
                                     QStringLiteral("出纳"), QStringLiteral("附件")};
    // Looks the caption up in m_captions, so the captions must be complete before formats are
    // asked for. An index outside the list gives an empty caption and format 0.
    return centred.contains(m_captions.value(column)) ? 2 : 0;
}

void CPzHbList::GetIconIds(QList<unsigned>& ids)
{
    ids = {kRowIcon};
}

int CPzHbList::GetRegName(int& id, QString& title)
{
    id = kRegId;
    title = QStringLiteral("记账凭证目录");
    return 1;
}

bool CPzHbList::showsUnit() const
{
    // "全部" and a unit with units below it show whose voucher a row is; in a data file
    // without units the empty code is the data file itself, a leaf.
    return !CheckLeafUnit(m_filter->unit, Db());
}

void CPzHbList::SetupColumns()
{
    // Widths and captions grow in parallel and must stay equally long. The unit and month columns
    // appear only when the filter leaves them open: one leaf unit in one month gives 9 columns, a
    // whole year over several units 11.
    QList<int> widths{150};
    m_captions = QStringList{kCounterpart};
    if (showsUnit()) {
        widths << 150;
        m_captions << kUnit;
    }
    if (m_filter->month.isEmpty()) {
        widths << 50;
        m_captions << kMonth;
    }
    widths << 80 << 60 << 400 << 50 << 50 << 50 << 45 << 80;
    m_captions << kNumber << QStringLiteral("日期") << QStringLiteral("摘要") << QStringLiteral("制作")
               << QStringLiteral("审核") << QStringLiteral("出纳") << QStringLiteral("附件") << QStringLiteral("结转标志");
    QList<int> formats;
    for (int i = 0; i < m_captions.size(); ++i)
        formats << GetColumnFormat(i);
    // Removes the rows and with them the selection, which is why FillItems reads the selection
    // before calling this method.
    clear();
    InsertColumns(widths, m_captions, formats);
}

QList<int> CPzHbList::SelectedRows() const
{
    // Walks from the top, so the result is ascending and its first entry is the topmost selected
    // row. OpenItem and OnConfirmInternal depend on that.
    QList<int> rows;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            rows << i;
    }
    return rows;
}

void CPzHbList::FillItems()
{
    // The selection is kept by row number, not by voucher. When the filter has changed the set of
    // rows, the same numbers stand for other vouchers.
    const QList<int> selected = SelectedRows();
    SetupColumns();
    CQodbs* db = Db();
    if (!db)
        return;
    QList<CQords> vouchers;
    // The columns are already rebuilt and the old rows gone, so a failed query leaves an empty
    // list beside the error message.
    if (SelectCounterpartVouchers(db, *m_filter, vouchers) < 0) {
        db->ShowLastError();
        return;
    }
    // The names are read once into tables by code before the loop, which avoids a query for every
    // row. Keys are trimmed here and at each lookup, because padding would make them miss.
    QHash<QString, QString> flags;
    QStringList flagCols[2];
    if (db->QueryColumns(QStringLiteral("Select rtrim(RN),NA From %1").arg(CCwBz().GetTableName(0)), flagCols, 2) > 0)
        for (qsizetype i = 0; i < flagCols[0].size(); ++i)
            flags.insert(flagCols[0].at(i), flagCols[1].at(i).trimmed());
    QHash<QString, QString> counterparts;
    for (const CQords& u : SelectExternalUnits(db))
        counterparts.insert(u.GetCode().trimmed(), u.GetStr(CQodw::ColShortName).trimmed());
    QHash<QString, QString> units;
    // The list of units may be null; the unit cells then show the code followed by an empty name.
    if (const QList<CQords>* all = GetAllUnits())
        for (const CQords& u : *all)
            units.insert(u.GetCode().trimmed(), u.GetStr(CQodw::ColShortName).trimmed());

    for (const CQords& row : std::as_const(vouchers)) {
        const QString unit = row.GetStr(CCwBill::ColUnit).trimmed();
        // Vouchers of units the user may not see are left out. A row number is therefore no index
        // into the query result, and later steps must take the voucher from the cells.
        if (!CheckUnitAccess(unit, false))
            continue;
        const QString hb = row.GetStr(CCwBill::ColRelatedUnit).trimmed();
        const QString date = row.GetStr(CCwBill::ColDate);
        QStringList cells;
        // Follows m_captions, so each cell lands under its own column whatever SetupColumns
        // included. An unknown counterpart still yields "code " with an empty name, from which
        // firstWord gets the code. A date "20240315" is shown as "03.15". The last branch serves
        // 结转标志, so a new caption needs a branch before it.
        for (const QString& caption : std::as_const(m_captions)) {
            if (caption == kCounterpart)
                cells << (hb.isEmpty() ? QString() : hb + u' ' + counterparts.value(hb));
            else if (caption == kUnit)
                cells << unit + u' ' + units.value(unit);
            else if (caption == kMonth)
                cells << row.GetStr(CCwBill::ColMonth).trimmed().mid(4);
            else if (caption == kNumber)
                cells << row.GetStr(CCwBill::ColNumber).trimmed();
            else if (caption == QStringLiteral("日期"))
                cells << date.mid(4, 2) + u'.' + date.mid(6, 2);
            else if (caption == QStringLiteral("摘要"))
                cells << row.GetStr(CCwBill::ColSummary).trimmed();
            else if (caption == QStringLiteral("制作"))
                cells << row.GetStr(CCwBill::ColMaker).trimmed();
            else if (caption == QStringLiteral("审核"))
                cells << row.GetStr(CCwBill::ColReviewer).trimmed();
            else if (caption == QStringLiteral("出纳"))
                cells << row.GetStr(CCwBill::ColCashier).trimmed();
            else if (caption == QStringLiteral("附件"))
                cells << IntToText(int(row.GetLong(CCwBill::ColAttachments)));
            else
                cells << flags.value(row.GetStr(CCwBill::ColFlag).trimmed());
        }
        AddRow(cells, 0);
    }
    SelectListItemsByIndexes(this, selected);
}

QString CPzHbList::cell(int row, const QString& caption) const
{
    // A caption that is not among the current columns, or a row that does not exist, gives an
    // empty text.
    const int column = int(m_captions.indexOf(caption));
    const QTreeWidgetItem* item = topLevelItem(row);
    return column < 0 || !item ? QString() : item->text(column);
}

CCwBill CPzHbList::GetItemVoucher(int row) const
{
    CCwBill v;
    // A row outside the list gives a blank voucher.
    if (row < 0 || row >= topLevelItemCount())
        return v;
    // Unit and month come from the cells when those columns are shown and from the filter
    // otherwise: year "2024" with a month cell "03" gives "202403". The filter must still be the
    // one the columns were built with, so each change of it has to be followed by FillItems.
    v.SetUnit(showsUnit() ? firstWord(cell(row, kUnit)) : m_filter->unit);
    v.GetStr(CCwBill::ColMonth) = m_filter->year + (m_filter->month.isEmpty() ? cell(row, kMonth) : m_filter->month);
    v.GetStr(CCwBill::ColNumber) = cell(row, kNumber);
    v.GetStr(CCwBill::ColRelatedUnit) = firstWord(cell(row, kCounterpart));
    return v;
}

void CPzHbList::OpenItem()
{
    const QList<int> rows = SelectedRows();
    // The selection is tested first, so a command without a row ends before the right is asked
    // for.
    if (rows.isEmpty() || !GetQoListServices().CheckModuleRight(QoModuleAccounting, kRightVoucherQuery, true))
        return;
    // Opens only the topmost of several selected vouchers. The key has the form month_number_unit,
    // for example "202403_12_01". The arg() call with several texts replaces all markers in one
    // pass, so a percent sign in a value is not taken for a marker.
    const CCwBill v = GetItemVoucher(rows.first());
    OpenFormDocument(kVoucherTemplate, {QStringLiteral("%1_%2_%3").arg(v.GetStr(CCwBill::ColMonth), v.GetStr(CCwBill::ColNumber),
                                                                        v.GetStr(CCwBill::ColUnit))});
}

void CPzHbList::OnConfirmInternal()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        QoShowMessage(QStringLiteral("未选择操作凭证！"), QoMsgKind::Error);
        return;
    }
    if (!GetQoListServices().CheckModuleRight(QoModuleAccounting, kRightConfirm, true))
        return;
    // The topmost row supplies the counterpart offered in the dialog, while the mark chosen there
    // goes to all selected vouchers.
    const CCwBill reference = GetItemVoucher(rows.first());
    const QString current = reference.GetStr(CCwBill::ColRelatedUnit);
    QString code;
    QString name;
    if (!ChooseCounterpartMark(Db(), current, QStringLiteral("所选择凭证"), code, name))
        return;
    QList<CCwBill> vouchers;
    // Collected before FillItems runs, since the refill replaces the cells these vouchers are read
    // from.
    for (int row : rows)
        vouchers << GetItemVoucher(row);
    QString error;
    // A failure without a text ends silently. In both failure cases the list is not refilled and
    // the selection stays.
    if (!ConfirmInternalTransactions(Db(), vouchers, code, name, &error)) {
        if (!error.isEmpty())
            QoShowMessage(error, QoMsgKind::Error);
        return;
    }
    // Reads the marks back from the database. Under a counterpart filter, rows may join or leave
    // the list.
    FillItems();
}

bool CPzHbList::RunCommand(int commandId)
{
    // Confirm, view and open count as handled even when they are disabled, so a command without a
    // selected row is not passed on to another handler. CmdView and Open are the same action and
    // share the enabled state of Open.
    switch (commandId) {
    case CmdConfirm:
        if (IsCmdEnabled(CmdConfirm))
            OnConfirmInternal();
        return true;
    case CmdView:
    case QoCmd::Open:
        if (IsCmdEnabled(QoCmd::Open))
            OpenItem();
        return true;
    default:
        return CQoListCtrl::RunCommand(commandId);
    }
}

// ----------------------------------------------------------------------------- the document

int CPzHbDoc::AskConditions(int)
{
    // The right is checked before the database is counted. Either refusal returns 0, and the
    // message about missing external units appears only to users who passed the first test.
    if (!CheckGroupAccountingRight())
        return 0;
    if (countExternalUnits(m_db) <= 0) {
        QoShowMessage(QStringLiteral("请先设置“外部集团内单位”！"), QoMsgKind::Error);
        return 0;
    }
    return 1;
}

void CPzHbDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base class fills in its answer first, and the cases below override it: the window's own
    // two commands are shown with their texts, and commands that make no sense for it are hidden.
    // hide may be null when only the text is wanted.
    CVrlDoc::GetCommandTip(commandId, hide, text);
    switch (commandId) {
    case CPzHbList::CmdConfirm:
    case CPzHbList::CmdView:
        text = commandId == CPzHbList::CmdConfirm ? QStringLiteral("确认内部交易") : QStringLiteral("查看凭证");
        if (hide)
            *hide = 0;
        break;
    case 43030:
    case QoCmd::FileNew:
    case QoCmd::FileOpen:
    case QoCmd::PrintPreview:
    case QoCmd::Copy:
        if (hide)
            *hide = 1;
        break;
    default:
        break;
    }
}

void CPzHbDoc::SaveConditions()
{
    // Without a view the conditions stay as they were. Otherwise they are written as year, month,
    // voucher class, counterpart and selected rows such as "0;3;5"; OnInitialUpdate reads them by
    // these positions. The unit is not among them, since the view takes it from the document.
    if (auto* view = qobject_cast<CPzHbView*>(FindView("CPzHbView"))) {
        const CPzHbFilter& f = view->Filter();
        m_conditions = QStringList{f.year, f.month, f.letters, f.counterpart,
                                   JoinIntegers(view->List()->SelectedRows(), u';')};
    }
    CVrlDoc::SaveConditions();
}

// ----------------------------------------------------------------------------- the view

CPzHbView::CPzHbView(CPzHbDoc* doc, QWidget* parent)
    : CAppFormView(kFormId, doc, parent), m_doc(doc)
{
    m_top = new QWidget(this);
    auto* row = new QHBoxLayout(m_top);
    row->setContentsMargins(8, 6, 8, 0);
    // Both helpers add to the row at once, so the order of the calls below is the order on screen.
    const auto label = [&](int id, const QString& text) {
        auto* l = new QLabel(text, m_top);
        SetCtrlId(l, id);
        row->addWidget(l);
        return l;
    };
    const auto combo = [&](int id) {
        auto* c = new QComboBox(m_top);
        SetCtrlId(c, id);
        row->addWidget(c);
        return c;
    };
    label(-1, QStringLiteral("时间:"));
    combo(2004);
    combo(2005);
    label(IdClassLabel, QStringLiteral("类别:"));
    m_class = combo(IdClass);
    label(IdUnitLabel, QStringLiteral("单位:"));
    combo(2001)->setMinimumWidth(160);
    label(IdCounterpartLabel, QStringLiteral("对方单位:"));
    combo(IdCounterpart)->setMinimumWidth(160);
    row->addStretch();
    m_counterpart = new CTreeCombo(m_top);
    if (m_counterpart->CreateFromCombo(IdCounterpart, m_top)) {
        // The tree combo takes the combo's place in the row, not its minimum width.
        m_counterpart->setMinimumWidth(160);
        // Refills only when the drop-down closes, so moving through the tree does not start a
        // query for every entry passed.
        connect(m_counterpart, &CTreeCombo::notified, this, [this](int, int code) {
            if (code == QoCbnCloseUp)
                OnCounterpartCloseUp();
        });
    }
    // The list gets the address of the view's filter and no copy; the handlers below need only
    // change the filter and call FillItems.
    m_list = new CPzHbList(&m_filter, this);
    SetCtrlId(m_list, IdList);
    // activated is sent for the user's choice only. Setting the index in OnInitialUpdate therefore
    // does not start an extra query.
    connect(m_class, QOverload<int>::of(&QComboBox::activated), this, [this] { OnClassCloseUp(); });
    if (doc)
        doc->AddView(this);
}

CPzHbView::~CPzHbView()
{
    if (m_doc)
        m_doc->RemoveView(this);
}

void CPzHbView::OnInitialUpdate()
{
    CPzHbDoc* doc = m_doc;
    // A view without a document stays empty.
    if (!doc)
        return;
    QStringList& c = doc->Conditions();
    // Conditions of the wrong length are replaced by the current month, all classes and all
    // counterparts: a date "20240315" gives "2024" and "03". The replacement also makes the at()
    // calls below valid.
    if (c.size() != CPzHbDoc::kConditionCount) {
        const QString today = CompleteDateText(QString());
        c = QStringList(CPzHbDoc::kConditionCount, QString());
        c[0] = today.left(4);
        c[1] = today.mid(4, 2);
    }
    m_filter.unit = doc->GetUnitCode();
    m_filter.year = c.at(0);
    m_filter.month = c.at(1);
    m_filter.letters = c.at(2);
    m_filter.counterpart = c.at(3);
    QList<int> selected;
    for (const QString& index : c.at(4).split(u';', Qt::SkipEmptyParts))
        selected << StrToInt(index);

    // The period is set before the base class initialises its controls, so that they start with
    // the stored month. An empty month stands for the whole year.
    m_period.year = m_filter.year;
    m_period.month = m_filter.month;
    m_period.emptyMonthAllowed = 1;
    CAppFormView::OnInitialUpdate();
    InitUnitSelector(QStringLiteral("全部"));

    CQodbs* db = doc->Db();
    QString counterpart = m_filter.counterpart;
    CQodw external;
    FillCodeTree(external, db, 1, QString(), QString(), m_counterpart, FindCtrl(this, IdCounterpartLabel),
                 QStringLiteral("全部"), QString(), &counterpart, nullptr, 1);

    FillVoucherClassCombo(db, m_class, true);
    const int at = m_filter.letters.isEmpty() ? 0 : m_class->findText(m_filter.letters);
    // A stored class that no longer exists is dropped from the filter too, so that the first entry
    // of the combo and the rows shown agree.
    if (at < 0)
        m_filter.letters.clear();
    m_class->setCurrentIndex(std::max(at, 0));
    // Without voucher classes there is nothing to choose.
    if (m_class->count() <= 1) {
        m_class->hide();
        if (QWidget* l = FindCtrl(this, IdClassLabel))
            l->hide();
    }

    // The database has to be set before FillItems, which adds no rows without one. The stored
    // selection can be applied only after the rows exist.
    m_list->SetDb(db);
    m_list->Reload();
    m_list->FillItems();
    SelectListItemsByIndexes(m_list, selected);
    // The stored row number may lie beyond the present list, so it is checked before scrolling.
    if (!selected.isEmpty() && selected.first() < m_list->topLevelItemCount())
        m_list->scrollToItem(m_list->topLevelItem(selected.first()));
    layoutControls();
}

void CPzHbView::OnPeriodComboChanged(int comboId)
{
    CAppFormView::OnPeriodComboChanged(comboId);
    // An unchanged period starts no query and keeps selection and scroll position. The other
    // filter handlers make the same comparison before refilling.
    if (m_period.year == m_filter.year && m_period.month == m_filter.month)
        return;
    m_filter.year = m_period.year;
    m_filter.month = m_period.month;
    m_list->FillItems();
}

void CPzHbView::OnUnitChanged()
{
    CAppFormView::OnUnitChanged();
    const QString unit = BoundUnitCode();
    if (unit == m_filter.unit)
        return;
    // The filter must be changed before the refill, because it also decides whether the unit
    // column is shown.
    m_filter.unit = unit;
    m_list->FillItems();
}

void CPzHbView::OnCounterpartCloseUp()
{
    const QString code = CodeOfTreeCombo(m_counterpart);
    if (code == m_filter.counterpart)
        return;
    m_filter.counterpart = code;
    m_list->FillItems();
}

void CPzHbView::OnClassCloseUp()
{
    const QString letters = m_class->currentText().trimmed();
    if (letters == m_filter.letters)
        return;
    m_filter.letters = letters;
    m_list->FillItems();
}

void CPzHbView::layoutControls()
{
    const int top = m_top->sizeHint().height() + 4;
    m_top->setGeometry(0, 0, width(), top);
    // The list keeps its left margin on the right and ends 16 pixels above the bottom.
    const int margin = 8;
    // At a size of 800 by 600 and a top strip of 40, the list starts at (8, 40) and is 784 wide
    // and 544 high. The lower bound of 0 prevents negative sizes in a very small window.
    m_list->setGeometry(margin, top, std::max(0, width() - 2 * margin), std::max(0, height() - top - 16));
}

void CPzHbView::resizeEvent(QResizeEvent* event)
{
    CAppFormView::resizeEvent(event);
    layoutControls();
}

bool CPzHbView::OnViewCommand(int commandId)
{
    // Enter opens the selected voucher.
    if (commandId == 3)
        return m_list->RunCommand(QoCmd::Open);
    // The list gets each command first if it is enabled there; what it does not handle goes to the
    // base view.
    if (m_list->IsCmdEnabled(commandId) && m_list->RunCommand(commandId))
        return true;
    return CAppFormView::OnViewCommand(commandId);
}

bool CPzHbView::OnViewCommandEnabled(int commandId, bool* enabled)
{
    // The frame's 刷新 button refills the list whether or not the list has the focus.
    if (commandId == QoCmd::Refresh) {
        *enabled = m_list->IsCmdEnabled(commandId);
        return true;
    }
    return CAppFormView::OnViewCommandEnabled(commandId, enabled);
}

// ----------------------------------------------------------------------------- the template

CQoDocTemplate* MakeConfirmationTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CPzHbDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* { return new CPzHbView(qobject_cast<CPzHbDoc*>(doc)); },
                              CPzHbDoc::kTemplateKey, 1);
}
