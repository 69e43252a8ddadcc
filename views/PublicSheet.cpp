/*
 * Edits a document's template in a tabbed dialog with a general page and up to three list pages,
 * which share one working copy, m_edited, while m_reference keeps the template as it was on
 * opening. The lists change that copy directly and are refilled from it, so list row i stands for
 * item i. OK checks the input, asks the document to accept the changes by kind and only then opens
 * a transaction and stores them. The default button deletes the stored template instead. The
 * destructor copies m_reference back into the document's template.
 */
#include "views/PublicSheet.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CQoEdit.h"
#include "documents/DocPrompts.h"
#include "documents/FormDataType.h"
#include "documents/PageSet.h"
#include "documents/QoDoc.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "shell/QoLog.h"
#include "views/PubEditors.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPropertiesRight = 21;
constexpr int kPropertiesLogTask = 15;
constexpr int kDefaultsCommand = 43406;
constexpr int kDefaultsButton = 12321;

const QString kTick = QStringLiteral("√");

// The number the document's columns and blocks are kept under once its template has the new
// number: a layout number of the document's own (CQoDoc::GetFormNumber set apart from its
// request's number), else the template's number.
int layoutNumber(CQoDoc& doc, int newNumber)
{
    // Compares with the request's number, not with the number passed in. With request number 5, a
    // layout of 5 follows the template, so newNumber 8 gives 8; a layout of 20 stays 20 whatever
    // the new number is.
    const int layout = doc.GetFormNumber();
    return layout == doc.Request().number ? newNumber : layout;
}

// The rows a document keeps under a layout number of its own: the columns, the column-head
// blocks and the column widths (of the current printer).
bool deleteLayoutRows(int flag, int layout, CQodbs* db)
{
    const CQoForm tables[] = {CQoForm(QoTableClassOf<CQoFormFormulaTable>()),
                              CQoForm(QoTableClassOf<CQoFormTopWordTable>()), CQoForm(QoTableClassOf<CFieldWidthTable>())};
    // Stops at the first table that fails, when rows of earlier tables may already be gone, so it
    // belongs inside a transaction that the caller commits only on true.
    for (const CQoForm& table : tables)
        if (table.DeleteByKeys(db, flag, layout) < 0)
            return false;
    return true;
}

QString alignmentName(const QString& alignment)
{
    if (alignment.isEmpty() || alignment == QStringLiteral("LEFT"))
        return QStringLiteral("居左");
    return alignment == QStringLiteral("RIGHT") ? QStringLiteral("居右") : QStringLiteral("居中");
}

// The first row at which two lists differ; -1 when their lengths differ.
template <class T>
int firstDifference(const QList<T>& a, const QList<T>& b)
{
    if (a.size() != b.size())
        return -1;
    for (int i = 0; i < a.size(); ++i)
        if (!a[i].IsEqual(b[i]))
            return i;
    // Equal lists give -2, so callers must test against -2 and not for a negative result: -1 is a
    // difference too, one without a single row to point at.
    return -2;
}

} // namespace

// ----------------------------------------------------------------------------- the lists

CQoPubList::CQoPubList(int page, CQoFormList* form, CQoDoc* doc, QWidget* parent)
    : CQoListCtrl(parent), m_page(page), m_form(form), m_doc(doc)
{
    SetCtrlId(this, page == 1 ? 1007 : page == 2 ? 1008 : 1009);
    setAllColumnsShowFocus(true);
    if (page == 1)
        SetColumns({50, 100, 100, 50, 50, 60, 60, 60, 75, 75, 75, 70, 70, 70},
                   {QStringLiteral("栏序"), QStringLiteral("栏名称"), QStringLiteral("栏公式"), QStringLiteral("栏类型"),
                    QStringLiteral("值类型"), QStringLiteral("对齐方式"), QStringLiteral("显示宽度"),
                    QStringLiteral("编辑宽度"), QStringLiteral("至少小数位"), QStringLiteral("至多小数位"),
                    QStringLiteral("放缩因子"), QStringLiteral("合计栏"), QStringLiteral("折行"),
                    QStringLiteral("允许简省格式")});
    else if (page == 2)
        SetColumns({250, 100, 100}, {QStringLiteral("单元块内文字"), QStringLiteral("左上角(栏,行)"), QStringLiteral("右下角(栏,行)")});
    else
        SetColumns({100, 75, 50, 40, 50, 75, 75, 50},
                   {QStringLiteral("字域提示"), QStringLiteral("显示内容"), QStringLiteral("头或尾"), QStringLiteral("行次"),
                    QStringLiteral("栏位置"), QStringLiteral("编辑框长度"), QStringLiteral("自动压缩字宽"),
                    QStringLiteral("套打吗")});
    // A tick goes into the template as soon as it is changed. Only the check box in the first cell
    // of the columns page matters here; fills run with signals blocked and do not arrive.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_page != 1 || column != 0 || signalsBlocked())
            return;
        const int row = indexOfTopLevelItem(item);
        if (row < 0 || row >= m_form->columns.size())
            return;
        CQoFormFormula& c = m_form->columns[row];
        const bool ticked = item->checkState(0) == Qt::Checked;
        // A column the document knows by its identifier is shown as the document decides.
        if (c.Identifier() != 0 && m_doc && m_doc->IsColumnShownByDefault(*m_form, row) != 2) {
            QSignalBlocker block(this);
            item->setCheckState(0, c.IsShown() ? Qt::Checked : Qt::Unchecked);
            return;
        }
        // The shown state travels inside the column type as an added 100: identifier 7 is stored
        // as 107 when ticked and as 7 when not.
        c.GetLong(CQoFormFormula::ColType) = c.Identifier() + (ticked ? 100 : 0);
    });
    FillItems();
}

// Rebuilds the rows from the template, which drops the selection, so callers select a row again
// afterwards. On the columns page it also writes: where the document decides whether a column is
// shown, that decision goes into the template's column type before the row is built.
void CQoPubList::FillItems()
{
    QSignalBlocker block(this);
    clear();
    if (m_page == 1) {
        for (int i = 0; i < m_form->columns.size(); ++i) {
            CQoFormFormula& c = m_form->columns[i];
            if (c.Identifier() != 0 && m_doc) {
                // 1 forces the column to be shown and 0 to be hidden; 2 leaves the operator's
                // choice as it is.
                const int shown = m_doc->IsColumnShownByDefault(*m_form, i);
                if (shown == 1)
                    c.GetLong(CQoFormFormula::ColType) = c.Identifier() + 100;
                else if (shown == 0)
                    c.GetLong(CQoFormFormula::ColType) = c.Identifier();
            }
            const QoColumnSpec spec = c.GetProperties();
            const QStringList kinds{QStringLiteral("固定栏"), QStringLiteral("公式栏"), QStringLiteral("运算栏")};
            const QStringList wraps{QString(), kTick, QStringLiteral("<>")};
            // Fact() holds two widths in one number, display width times 100 plus edit width: 1208
            // shows as 12 and 8. The scale is offset by 6 to index the names, so scale -6 takes
            // entry 0 and scale 0 takes entry 6.
            auto* item = new QTreeWidgetItem(
                this, {QString::number(i + 1), c.GetPart(0), c.GetPart(5), kinds.value(spec.kind),
                       c.GetPart(1).left(6) == QStringLiteral("NUMBER") ? QStringLiteral("数值") : QStringLiteral("文字"),
                       alignmentName(c.GetPart(2)), QString::number(c.Fact() / 100), QString::number(c.Fact() % 100),
                       QString::number(c.Less()), QString::number(c.More()), ScaleNames().value(spec.scale + 6),
                       spec.totalMode == 1 ? QStringLiteral("√↓") : spec.totalMode == 2 ? QStringLiteral("√→") : QString(),
                       wraps.value(spec.wrapMode), spec.abbreviate == 1 ? kTick : QString()});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, c.IsShown() ? Qt::Checked : Qt::Unchecked);
        }
    } else if (m_page == 2) {
        for (const CQoFormTopWord& b : m_form->topWords)
            new QTreeWidgetItem(this, {b.Words(), QStringLiteral("(%1,%2)").arg(b.Col1()).arg(b.Row1()),
                                       QStringLiteral("(%1,%2)").arg(b.Col2()).arg(b.Row2())});
    } else {
        // Rows are counted from 0 in the template and from 1 on screen. IsUse() carries two flags
        // as decimal digits, tens for compressing the characters and units for overlay printing:
        // 10 ticks only the first, 1 only the second, 11 both.
        for (const CQoFormHeadNote& f : m_form->headNotes)
            new QTreeWidgetItem(this, {f.Note(), f.Words(), f.IsTail() ? QStringLiteral("表尾") : QStringLiteral("表头"),
                                       QString::number(f.Row() + 1), QStringLiteral("%1％").arg(f.Position()),
                                       QString::number(f.EditLength()), f.IsUse() / 10 ? kTick : QString(),
                                       f.IsUse() % 10 ? kTick : QString()});
    }
}

int CQoPubList::SelectedRow() const
{
    // With several rows selected the answer is -1, as with none, so single-item commands treat
    // both cases alike.
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.size() == 1 ? indexOfTopLevelItem(items.first()) : -1;
}

void CQoPubList::SelectRow(int row)
{
    clearSelection();
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setSelected(true);
        setCurrentItem(item);
        scrollToItem(item);
    }
}

// Runs the editor that belongs to the page. It works on the template through m_form, so after
// success the list has to be refilled before a row is selected; when the editor returns false,
// list and selection stay as they are.
void CQoPubList::openEditor(bool newMode)
{
    int index = newMode ? qMax(0, SelectedRow()) : SelectedRow();
    if (!newMode && index < 0)
        return;
    if (m_page == 1) {
        CQoPubPage2ModifyDlg dlg(m_form, m_doc, newMode, index, this);
        if (!RunTemplateEditor(&dlg))
            return;
        FillItems();
        SelectRow(dlg.Order() - 1);
    } else if (m_page == 2) {
        CQoPubPage3ColPreModifyDlg dlg(m_form, m_doc, newMode, index, this);
        if (!RunTemplateEditor(&dlg))
            return;
        FillItems();
        SelectRow(newMode ? topLevelItemCount() - 1 : index);
    } else {
        CQoPubPage4HTModifyDlg dlg(m_form, m_doc, newMode, index, this);
        if (!RunTemplateEditor(&dlg))
            return;
        FillItems();
        SelectRow(newMode ? topLevelItemCount() - 1 : index);
    }
}

void CQoPubList::AddItem()
{
    openEditor(true);
}

void CQoPubList::ModifyItem()
{
    openEditor(false);
}

void CQoPubList::OpenItem()
{
    if (m_page != 1)
        openEditor(false);
}

void CQoPubList::OnDelete()
{
    if (m_page == 2) {
        QList<int> rows;
        for (QTreeWidgetItem* item : selectedItems())
            rows << indexOfTopLevelItem(item);
        if (rows.isEmpty())
            return;
        // selectedItems() promises no row order. Sorted and removed from the highest down, the
        // remaining indexes stay valid while the list shrinks.
        std::sort(rows.begin(), rows.end());
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            m_form->topWords.removeAt(rows[i]);
        FillItems();
        // Selects the row that followed the last deleted one: deleting rows 2, 3 and 5 gives 5 - 3
        // + 1 = 3, where the old row 6 now stands. If nothing followed, the last row is taken, and
        // in an empty list -1 selects nothing.
        SelectRow(qMin(rows.last() - int(rows.size()) + 1, topLevelItemCount() - 1));
        return;
    }
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (m_page == 1) {
        // Columns with an identifier belong to the document and stay. IsCmdAllowed applies the
        // same test, but OnDelete can also be called without going through RunCommand.
        if (m_form->columns[row].Identifier() != 0)
            return;
        m_form->columns.removeAt(row);
    } else {
        if (m_form->headNotes[row].IsEditable() != 0)
            return;
        m_form->headNotes.removeAt(row);
    }
    FillItems();
    SelectRow(qMin(row, topLevelItemCount() - 1));
}

void CQoPubList::TakeDefaults()
{
    if (!m_doc)
        return;
    if (m_page == 1) {
        m_doc->DefineColumns(*m_form);
        m_doc->ApplyShownColumns(*m_form);
    } else if (m_page == 2) {
        m_doc->ApplyShownColumns(*m_form);
        m_doc->BuildDefaultTopWords(*m_form);
    } else {
        m_doc->DefineHeadNotes(*m_form);
    }
    FillItems();
    if (m_page == 2)
        m_doc->ApplyShownColumns(m_doc->Template());
}

void CQoPubList::BuildContextMenu(QMenu* menu)
{
    // The blocks and fields pages copy and paste; the columns page does not.
    const QList<int> removed = m_page == 1 ? QList<int>{QoCmd::Open, QoCmd::Cut, QoCmd::Copy, QoCmd::Paste,
                                                        QoCmd::SelectAll, QoCmd::InvertSelection}
                                           : QList<int>{QoCmd::Open, QoCmd::Cut};
    for (QAction* action : menu->actions())
        if (removed.contains(CommandIdOf(action)))
            menu->removeAction(action);
    // Taken before the new command is added, so entry 1 is the present second action. With fewer
    // than two actions value() gives null, and insertAction then appends at the end.
    const QList<QAction*> actions = menu->actions();
    QAction* defaults = AddMenuCommand(menu, kDefaultsCommand, QStringLiteral("取默认值(De&f)"));
    // Second in the menu.
    menu->removeAction(defaults);
    menu->insertAction(actions.value(1), defaults);
}

int CQoPubList::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case QoCmd::Cut:
        return 0;
    case QoCmd::Copy:
    case QoCmd::Paste:
        return m_page == 1 ? 0 : 1;
    case QoCmd::Modify:
    case QoCmd::Open:
        return SelectedRow() >= 0 ? 1 : 0;
    case QoCmd::Delete: {
        if (m_page == 2)
            return selectedItems().isEmpty() ? 0 : 1;
        const int row = SelectedRow();
        if (row < 0)
            return 0;
        if (m_page == 1)
            return m_form->columns[row].Identifier() == 0 ? 1 : 0;
        return m_form->headNotes[row].IsEditable() == 0 ? 1 : 0;
    }
    default:
        return 1;
    }
}

// Walks the rows from top to bottom, so the texts come in list order and not in the order of
// selection. A block gives 2 texts and a field 7; InsertPastedItems counts on these numbers and
// this order. The columns page gives none.
int CQoPubList::GetCopyTexts(QStringList& texts)
{
    texts.clear();
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (!topLevelItem(row)->isSelected())
            continue;
        if (m_page == 2 && row < m_form->topWords.size()) {
            const CQoFormTopWord& b = m_form->topWords[row];
            texts << b.Words() << QStringLiteral("%1,%2,%3,%4").arg(b.Col1()).arg(b.Row1()).arg(b.Col2()).arg(b.Row2());
        } else if (m_page == 3 && row < m_form->headNotes.size()) {
            const CQoFormHeadNote& f = m_form->headNotes[row];
            texts << f.Note() << f.Words() << QString::number(f.IsTail()) << QString::number(f.Row())
                  << QString::number(f.Percent()) << QString::number(f.IsUse()) << QString::number(f.IsEditable());
        }
    }
    return int(texts.size());
}

void CQoPubList::InsertPastedItems(const QStringList& lines, bool, int, CQodbs*)
{
    // The group size is the number of texts that GetCopyTexts writes per item. On the blocks page
    // 4 lines make two blocks, while 3 lines are refused as a whole.
    const int group = m_page == 2 ? 2 : m_page == 3 ? 7 : 0;
    // A count that does not make whole items pastes nothing.
    if (group == 0 || lines.isEmpty() || lines.size() % group != 0)
        return;
    const int first = topLevelItemCount();
    for (int i = 0; i + group <= lines.size(); i += group) {
        if (m_page == 2) {
            const QStringList n = lines[i + 1].split(u',');
            CQoFormTopWord b;
            b.Set(StrToInt(n.value(0)), StrToInt(n.value(1)), StrToInt(n.value(2)), StrToInt(n.value(3)), lines[i]);
            m_form->topWords << b;
        } else {
            CQoFormHeadNote f;
            f.Set(StrToInt(lines[i + 2]), StrToInt(lines[i + 3]), StrToInt(lines[i + 4]), StrToInt(lines[i + 5]),
                  StrToInt(lines[i + 6]), lines[i], lines[i + 1]);
            m_form->headNotes << f;
        }
    }
    FillItems();
    clearSelection();
    for (int row = first; row < topLevelItemCount(); ++row)
        topLevelItem(row)->setSelected(true);
    if (QTreeWidgetItem* item = topLevelItem(first)) {
        // NoUpdate moves the current item without touching the selection; a plain setCurrentItem
        // could change the selection of pasted rows just made.
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        scrollToItem(item);
    }
}

bool CQoPubList::RunCommand(int commandId)
{
    if (commandId == kDefaultsCommand) {
        TakeDefaults();
        return true;
    }
    // A disallowed command counts as handled: returning true here ends it, so the base class does
    // not get to run it on an item that must stay.
    if ((commandId == QoCmd::Delete || commandId == QoCmd::Modify || commandId == QoCmd::Open)
        && !IsCmdAllowed(commandId))
        return true;
    return CQoListCtrl::RunCommand(commandId);
}

// ----------------------------------------------------------------------------- the sheet

CQoPublicSheet::CQoPublicSheet(CQoDoc* doc, QWidget* parent) : CQoDlg(0, parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("文档属性"));
    // Two copies are taken: m_edited receives the changes of the controls and lists, m_reference
    // stays as loaded for the comparisons on OK and for putting the document's template back.
    m_edited.CopyTemplate(doc->Template());
    m_edited.SetDb(doc->Db());
    m_reference.CopyTemplate(doc->Template());

    auto* outer = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    outer->addWidget(m_tabs);

    // The general page.
    auto* general = new QWidget(m_tabs);
    auto* lay = new QFormLayout(general);
    m_title = new QComboBox(general);
    SetCtrlId(m_title, 1004);
    m_title->setEditable(true);
    m_title->setInsertPolicy(QComboBox::NoInsert);
    FillVariableCombo(*doc, m_title);
    m_title->lineEdit()->setMaxLength(200);
    m_title->setCurrentText(m_edited.GetName());
    // Connected after the combo is filled and its text set, so opening the sheet does not write
    // into the working copy; a stored title over 200 characters is kept whole until the operator
    // edits it.
    connect(m_title, &QComboBox::editTextChanged, this, [this](const QString& text) { m_edited.SetName(text); });
    lay->addRow(QStringLiteral("标    题"), m_title);
    m_flag = new QLabel(QString::number(m_edited.Flag()), general);
    SetCtrlId(m_flag, 1012);
    lay->addRow(QStringLiteral("模 板 号"), m_flag);
    auto* number = new CQoEdit(general);
    number->SetInputFormat(QStringLiteral("STRING DIGIT"));
    m_number = number;
    SetCtrlId(m_number, 1011);
    m_number->setText(QString::number(m_edited.FormNumber()));
    m_number->setEnabled(doc->Request().copiesAllowed != 0);
    lay->addRow(QStringLiteral("序    号"), m_number);
    auto* rows = new CQoEdit(general);
    rows->SetInputFormat(QStringLiteral("STRING DIGIT"));
    m_headRows = rows;
    SetCtrlId(m_headRows, 1005);
    m_headRows->setText(QString::number(m_edited.TopNum()));
    lay->addRow(QStringLiteral("栏头行数"), m_headRows);
    m_freeze = new QComboBox(general);
    SetCtrlId(m_freeze, 1058);
    m_freeze->addItems({QStringLiteral("禁止"), QStringLiteral("指定")});
    if (doc->FreeFreezeModes())
        m_freeze->addItem(QStringLiteral("自动"));
    auto* frozen = new CQoEdit(general);
    frozen->SetInputFormat(QStringLiteral("STRING DIGIT"));
    m_frozen = frozen;
    SetCtrlId(m_frozen, 1013);
    lay->addRow(QStringLiteral("栏 锁 定"), m_freeze);
    lay->addRow(QStringLiteral("栏"), m_frozen);
    m_pageSums = new QCheckBox(QStringLiteral("打印输出时单页求和"), general);
    SetCtrlId(m_pageSums, 1031);
    m_overlayTitle = new QCheckBox(QStringLiteral("套打文档标题"), general);
    SetCtrlId(m_overlayTitle, 1038);
    lay->addRow(m_pageSums);
    lay->addRow(m_overlayTitle);
    // One number holds four settings: the last two digits carry page sums as 1 and title overlay
    // as 2, the next two the frozen columns, the rest the freeze mode. 10203 means both boxes
    // ticked, 2 columns frozen and mode 1.
    const int packed = m_edited.GetPackedFlags();
    m_pageSums->setChecked((packed % 100) % 2 == 1);
    m_overlayTitle->setChecked((packed % 100) / 2 != 0);
    m_freeze->setCurrentIndex(qBound(0, packed / 10000, m_freeze->count() - 1));
    m_frozen->setText(QString::number((packed / 100) % 100));
    auto followFreeze = [this] { m_frozen->setEnabled(m_freeze->currentIndex() == 1); };
    followFreeze();
    connect(m_freeze, &QComboBox::currentIndexChanged, this, followFreeze);
    // The two boxes are connected after all four settings are shown, since storePackedFlags reads
    // all of these controls and would store half-filled values before that. The freeze mode and
    // column count do not trigger it; CheckAndAccept therefore packs again before it compares
    // anything.
    connect(m_pageSums, &QCheckBox::toggled, this, &CQoPublicSheet::storePackedFlags);
    connect(m_overlayTitle, &QCheckBox::toggled, this, &CQoPublicSheet::storePackedFlags);
    m_tabs->addTab(general, QStringLiteral("综合设置"));

    const QString captions[3] = {QStringLiteral("栏 属 性  "), QStringLiteral("栏头属性"), QStringLiteral("表头表尾属性")};
    for (int page = 1; page <= 3; ++page) {
        if (!doc->ShowsPropertyPage(page))
            continue;
        m_lists[page - 1] = new CQoPubList(page, &m_edited, doc, m_tabs);
        m_tabs->addTab(m_lists[page - 1], captions[page - 1]);
    }
    // The header rows may not fall below the blocks each time the page shows.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Blocks are edited on another tab, so the typed count can have become too low by the time
        // the operator returns here. CheckAndAccept applies the same lower limit again.
        if (index == 0 && StrToInt(m_headRows->text()) < HeadRowsMinimum())
            m_headRows->setText(QString::number(HeadRowsMinimum()));
    });

    auto* box = new QDialogButtonBox(this);
    SetCtrlId(box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole), 1);
    QPushButton* defaults = box->addButton(QStringLiteral("默认值"), QDialogButtonBox::ResetRole);
    SetCtrlId(defaults, kDefaultsButton);
    SetCtrlId(box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole), 2);
    connect(box, &QDialogButtonBox::accepted, this, &CQoPublicSheet::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CQoPublicSheet::reject);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    outer->addWidget(box);
    resize(720, 460);
}

CQoPublicSheet::~CQoPublicSheet()
{
    // Whatever a page did to the document's own template is undone; what OK stored is read
    // when the document next loads its template.
    m_doc->Template().CopyTemplate(m_reference);
    m_doc->ApplyShownColumns(m_doc->Template());
}

CQoPubList* CQoPublicSheet::List(int page) const
{
    return page >= 1 && page <= 3 ? m_lists[page - 1] : nullptr;
}

int CQoPublicSheet::HeadRowsMinimum() const
{
    // Both corners count because a block may have them in either order. Blocks over rows 1 to 2
    // and 3 to 1 give 3; without blocks the minimum is 1.
    int lowest = 1;
    for (const CQoFormTopWord& b : m_edited.topWords)
        lowest = qMax(lowest, qMax(b.Row1(), b.Row2()));
    return lowest;
}

void CQoPublicSheet::storePackedFlags()
{
    const int mode = m_freeze->currentIndex();
    // The counterpart of the unpacking in the constructor: page sums and overlay ticked, 2 columns
    // and mode 1 give 1 + 200 + 10000 + 2 = 10203. The column count is cut to two digits so that
    // it cannot spill into the mode, which turns 105 into 5.
    const int packed = (m_pageSums->isChecked() ? 1 : 0) + 100 * (StrToInt(m_frozen->text()) % 100) + 10000 * qMax(0, mode)
        + 2 * (m_overlayTitle->isChecked() ? 1 : 0);
    m_edited.SetPackedFlags(packed);
}

// Returns 1 once the sheet is stored and 0 when a check, an answer or the database stops it. The
// questions come before the transaction, so a refusal leaves the stored rows as they were and no
// transaction waits on the operator.
int CQoPublicSheet::CheckAndAccept()
{
    if (!GetKelApp()->CheckModuleRight(0, kPropertiesRight, 1))
        return 0;
    storePackedFlags();
    if (m_edited.GetName().isEmpty()) {
        QoShowMessage(QStringLiteral("标题名称不能为空，返回修改。"), QoMsgKind::Error);
        m_tabs->setCurrentIndex(0);
        m_title->setFocus();
        return 0;
    }
    // Sets the header rows before the block check and the comparisons, which read them. With
    // blocks down to row 3, a typed 0 becomes 3 and a typed 15 becomes 10.
    m_edited.SetTopNum(qBound(HeadRowsMinimum(), StrToInt(m_headRows->text()), 10));
    QString problem;
    if (!CheckTopWords(ShownColumnCount(m_edited.columns), m_edited.TopNum(), m_edited.topWords, &problem)
        && QoAskQuestion(QStringLiteral("%1\n存盘吗？").arg(problem), QoMsgYesNoCancel) != QoAnswerYes)
        return 0;
    const int oldNumber = m_reference.FormNumber();
    const int newNumber = StrToInt(m_number->text());
    if (!m_edited.SameTemplate(m_reference) && !m_doc->AcceptTemplateChange(1, -1, -1, m_edited, m_reference))
        return 0;
    if (newNumber != oldNumber) {
        CQoFormList stored;
        const int flag = m_edited.Flag();
        if (stored.LoadByKeys(m_doc->Db(), flag, newNumber) > 0 || FindEntry(flag, newNumber)) {
            QoShowMessage(QStringLiteral("文档模板的序号已被使用，返回修改！"), QoMsgKind::Error);
            m_tabs->setCurrentIndex(0);
            m_number->setFocus();
            return 0;
        }
        if (!m_doc->AcceptTemplateChange(1, 5, -1, m_edited, m_reference))
            return 0;
    }
    struct Change {
        int kind;
        bool present;
        int index;
    };
    // -2 means no change, -1 a different number of items, and 0 or more the first changed row. If
    // only the third column differs, columns is 2 and the document is asked about kind 0 with
    // index 2.
    const int columns = firstDifference(m_edited.columns, m_reference.columns);
    const int blocks = firstDifference(m_edited.topWords, m_reference.topWords);
    const int fields = firstDifference(m_edited.headNotes, m_reference.headNotes);
    const Change changes[] = {
        {3, m_edited.GetStr(CQoFormList::ColTitle) != m_reference.GetStr(CQoFormList::ColTitle), -1},
        {4, m_edited.TopNum() != m_reference.TopNum(), -1},
        {6, m_edited.GetPackedFlags() != m_reference.GetPackedFlags(), -1},
        {0, columns != -2, columns},
        {1, blocks != -2, blocks},
        {2, fields != -2, fields},
    };
    for (const Change& c : changes)
        if (c.present && !m_doc->AcceptTemplateChange(1, c.kind, c.index, m_edited, m_reference))
            return 0;

    CQoTransaction trans(m_doc->Db(), CQoTransaction::ShowErrors);
    if (!trans)
        return 0;
    if (!save(oldNumber, newNumber) || !trans.Commit())
        return 0;
    // The function tree shows the template by number and title: its item is built again.
    if (newNumber != oldNumber || m_edited.GetStr(CQoFormList::ColTitle) != m_reference.GetStr(CQoFormList::ColTitle))
        ReselectTemplateItem(m_doc->ModuleNumber(), m_edited.Flag(), newNumber);
    return 1;
}

// Runs inside the transaction of CheckAndAccept and returns false at the first failure, which
// leaves the commit out. An unchanged sheet writes only the log entry.
bool CQoPublicSheet::save(int oldNumber, int newNumber)
{
    CQodbs* db = m_doc->Db();
    const int flag = m_edited.Flag();
    if (newNumber != oldNumber && !RenumberFormTemplate(flag, flag, oldNumber, newNumber, db))
        return false;
    if (!m_edited.SameTemplate(m_reference) || newNumber != oldNumber) {
        m_edited.SetKeys(flag, newNumber);
        m_edited.SetDb(db);
        if (!m_doc->ApplyShownColumns(m_edited))
            return false;
        if (m_edited.DeleteByKeys(db, flag, newNumber) < 0 || m_edited.InsertForForm(db, flag, newNumber) != 1)
            return false;
        // The document reads its columns and blocks under its layout number, which the account
        // books share between requests; stored under the template's own number they would never
        // be read.
        const int layout = layoutNumber(*m_doc, newNumber);
        // Pages the document does not show are not written. The head and foot fields take no
        // layout number, unlike columns and blocks.
        if (m_doc->ShowsPropertyPage(1) && !m_edited.SaveColumns(layout))
            return false;
        if (m_doc->ShowsPropertyPage(2) && !m_edited.SaveTopWords(layout))
            return false;
        if (m_doc->ShowsPropertyPage(3) && !m_edited.SaveHeadNotes())
            return false;
    }
    // Written even if nothing changed. A log entry that cannot be written makes the whole save
    // fail.
    return WriteQoLog(db, 0, kPropertiesLogTask,
                      QStringLiteral("设置：%1(%2--->%3)").arg(flag).arg(oldNumber).arg(newNumber))
        > 0;
}

// Deletes the stored template instead of writing defaults in its place. The flag and number come
// from m_reference, so a number typed but not yet stored plays no part.
int CQoPublicSheet::OnDefaults()
{
    if (!GetKelApp()->CheckModuleRight(0, kPropertiesRight, 1))
        return 0;
    if (QoAskQuestion(QStringLiteral("真的要将当前文档的文档属性和页面设置还原成默认值吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return 0;
    CQoTransaction trans(m_doc->Db(), CQoTransaction::ShowErrors);
    if (!trans)
        return 0;
    // Only the template goes: the document's disabled menus and saved conditions stay. Columns,
    // blocks and column widths kept under a layout number of their own go with it.
    const int flag = m_reference.Flag();
    const int number = m_reference.FormNumber();
    const int layout = layoutNumber(*m_doc, number);
    if (!DeleteFormTemplateTables(flag, number, m_doc->Db())
        || (layout != number && !deleteLayoutRows(flag, layout, m_doc->Db())) || !trans.Commit())
        return 0;
    // Closes through QDialog directly, without CheckAndAccept, which would store the edited copy
    // again right after the deletion.
    QDialog::done(QDialog::Accepted);
    return 1;
}

int ShowDocumentProperties(CQoDoc& doc)
{
    // The sheet is a local object, so its destructor has put the document's template back before
    // the caller gets the result. The default button also closes with Accepted and gives 1.
    CQoPublicSheet sheet(&doc, doc.FindView());
    return QoRunDialog(&sheet) == QDialog::Accepted ? 1 : 0;
}
