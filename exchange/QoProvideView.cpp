/*
 * Builds the data provision window, checks what was entered and starts the run. On opening, the
 * controls and the item tree are filled from the document's choices, groups and selected keys;
 * ReadControls and CollectCheckedItems carry them back. Tree rows and document groups are matched
 * by position alone, so both must keep the same order. OnProvide does its checks before it deletes
 * an old output folder, then copies everything the run needs and gives it to a worker dialog or to
 * an installed runner. The functions at the end register the window's template and the interface
 * export with the management module.
 */
#include "controls/app/CommandIds.h"
#include "exchange/QoProvideView.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgLayout.h"
#include "controls/lists/CtrlThread.h"
#include "controls/lists/DataFileHooks.h"
#include "controls/lists/QoTreeCtrl.h"
#include "documents/DocTemplate.h"
#include "exchange/InterfaceExport.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "sysadmin/GlDataType.h"
#include "views/FormChildFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Returns the control with its own type, so the constructor can create, place and store it in one
// statement.
template <typename W>
W* providePlace(QWidget* view, int id, const QRect& rect, W* w)
{
    Q_UNUSED(view);
    SetCtrlId(w, id);
    w->setGeometry(rect);
    return w;
}

// Gives an empty text when no combo has this id; otherwise only the leading characters count.
QString provideComboText(QWidget* view, int id, int length)
{
    auto* combo = qobject_cast<QComboBox*>(FindCtrl(view, id));
    return combo ? combo->currentText().left(length) : QString();
}

QString provideNoTrailing(const QString& path)
{
    QString p = path;
    while (p.endsWith(u'/') || p.endsWith(u'\\'))
        p.chop(1);
    return p;
}

CQoProvideView::RunRunner& provideRunRunner()
{
    // A local static is built on first use, so a runner can be installed at any time, even during
    // static initialization.
    static CQoProvideView::RunRunner runner;
    return runner;
}

} // namespace

CQoProvideView::RunRunner CQoProvideView::SetRunRunner(RunRunner runner)
{
    // The swap leaves the previous runner in the parameter, so the caller can put it back later.
    // An empty runner restores the worker dialog.
    std::swap(provideRunRunner(), runner);
    return runner;
}

CQoProvideView::CQoProvideView(CQoProvideDoc* doc, QWidget* parent)
    : CAppFormView(kFormId, doc, parent)
    , m_provideDoc(doc)
{
    providePlace(this, 1012, DialogUnitRect(7, 8, 70, 12), new QLabel(QStringLiteral("提供何时数据："), this));
    // No pointer is kept for the year, month and unit combos: they are looked up again by the ids
    // 2004, 2005 and 2001, which must therefore match the later lookups.
    providePlace(this, 2004, DialogUnitRect(80, 8, 40, 12), new QComboBox(this));
    providePlace(this, 2005, DialogUnitRect(122, 8, 30, 12), new QComboBox(this));
    providePlace(this, 2000, DialogUnitRect(7, 26, 70, 12), new QLabel(QStringLiteral("内部核算单位："), this));
    providePlace(this, 2001, DialogUnitRect(80, 26, 150, 12), new QComboBox(this));
    // Both radio buttons have the same parent, so Qt unchecks one when the other is checked.
    m_selected = providePlace(this, 1005, DialogUnitRect(80, 42, 90, 12), new QRadioButton(QStringLiteral("所选择单位"), this));
    m_allLeaves = providePlace(this, 1006, DialogUnitRect(172, 42, 140, 12),
                               new QRadioButton(QStringLiteral("所选择单位的所有末级单位"), this));
    providePlace(this, 1008, DialogUnitRect(7, 58, 70, 12), new QLabel(QStringLiteral("单位名称："), this));
    m_unitName = providePlace(this, 1002, DialogUnitRect(80, 58, 200, 12), new QLineEdit(this));
    providePlace(this, 1009, DialogUnitRect(7, 74, 70, 12), new QLabel(QStringLiteral("账套名称："), this));
    m_ledgerName = providePlace(this, 1003, DialogUnitRect(80, 74, 200, 12), new QLineEdit(this));
    providePlace(this, 1010, DialogUnitRect(7, 90, 70, 12), new QLabel(QStringLiteral("数据存放位置："), this));
    m_folder = providePlace(this, 1004, DialogUnitRect(80, 90, 186, 12), new QLineEdit(this));
    auto* browse = providePlace(this, 1013, DialogUnitRect(268, 90, 12, 12), new QPushButton(QStringLiteral("…"), this));
    // Data files carry no database password, so there is nothing to clear.
    m_clearPassword = providePlace(this, 1007, DialogUnitRect(80, 106, 200, 12),
                                   new QCheckBox(QStringLiteral("清空目标数据文件的密码"), this));
    m_clearPassword->hide();
    providePlace(this, 1011, DialogUnitRect(7, 106, 120, 12), new QLabel(QStringLiteral("需要提供的数据项目："), this));
    m_tree = providePlace(this, 1001, DialogUnitRect(7, 120, 273, 120), new CQoTreeCtrl(this));
    m_tree->setHeaderHidden(true);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("数据存放位置"), m_folder->text());
        // Cancelling the dialog returns an empty text, and the folder already entered stays.
        if (!folder.isEmpty())
            m_folder->setText(folder);
    });
    // The document finds the window through its view list when it saves or passes on the provide
    // command; the destructor takes it out again.
    if (doc)
        doc->AddView(this);
}

CQoProvideView::~CQoProvideView()
{
    if (m_provideDoc)
        m_provideDoc->RemoveView(this);
}

void CQoProvideView::OnInitialUpdate()
{
    if (m_provideDoc) {
        const QString period = m_provideDoc->choices.period;
        // The stored period is split by position: "202403" gives the year "2024" and the month
        // "03", and "2024" alone gives an empty month.
        m_yearText = period.left(4);
        m_monthText = period.mid(4, 2);
        m_period.year = m_yearText;
        m_period.month = m_monthText;
    }
    m_period.emptyMonthAllowed = 1;
    CAppFormView::OnInitialUpdate();
    InitUnitSelector(QStringLiteral("全部"));
    QWidget* selector = FindCtrl(this, 2001);
    // isHidden tells whether the selector itself was hidden; isVisible would also be false while
    // the window is not yet shown.
    if (m_provideDoc && selector && selector->isHidden()) {
        // Without internal units the whole data file is provided as one unit.
        m_provideDoc->choices.allLeaves = false;
        m_selected->setEnabled(false);
        m_allLeaves->setEnabled(false);
        m_selected->hide();
        m_allLeaves->hide();
        // The rows from the unit name down move up onto the selector's row: in dialog units from
        // 58 to 26, so the tree goes from 120 to 88.
        const int dy = m_unitName->y() - selector->y();
        // Only direct children are moved, since the inner widgets of the combos and the tree
        // travel with them. The limit is read afresh each time and drops once m_unitName has
        // moved, which works because the controls the constructor creates after it all lie lower.
        for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w->y() >= m_unitName->y() - 2)
                w->move(w->x(), w->y() - dy);
        }
    }
    WriteControls();
    m_tree->SetDb(GetDatabase());
    FillItemTree();
    // The tree may have moved up above, so its height is worked out again.
    layoutTree();
}

void CQoProvideView::WriteControls()
{
    if (!m_provideDoc)
        return;
    const CQoProvideDoc::Choices& c = m_provideDoc->choices;
    m_unitName->setText(c.unitName);
    m_ledgerName->setText(c.ledgerName);
    m_folder->setText(c.folder);
    m_allLeaves->setChecked(c.allLeaves);
    m_selected->setChecked(!c.allLeaves);
    // The hidden box still carries the stored flag, so ReadControls writes the same value back
    // instead of losing it.
    m_clearPassword->setChecked(c.clearPassword);
}

void CQoProvideView::ReadControls()
{
    if (!m_provideDoc)
        return;
    CQoProvideDoc::Choices& c = m_provideDoc->choices;
    c.unitName = m_unitName->text();
    c.ledgerName = m_ledgerName->text();
    c.folder = m_folder->text();
    // A hidden radio button counts as not chosen, which keeps the flag false when there are no
    // internal units. isHidden ignores whether the window itself is showing.
    c.allLeaves = !m_allLeaves->isHidden() && m_allLeaves->isChecked();
    c.clearPassword = m_clearPassword->isChecked();
    m_yearText = provideComboText(this, 2004, 4);
    m_monthText = provideComboText(this, 2005, 2);
    // OnInitialUpdate splits this text by position, so the year has to fill its four characters.
    c.period = m_yearText + m_monthText;
}

void CQoProvideView::OnUnitChanged()
{
    // The typed texts are read first because WriteControls at the end overwrites every control
    // from the choices.
    ReadControls();
    CQodw& unit = m_provideDoc->Unit();
    // Must be taken before the unit is loaded anew below, as it is the name the entry is compared
    // with.
    const QString oldName = unit.GetCode().isEmpty() ? GetCurrentUnitName() : unit.GetName().trimmed();
    CAppFormView::OnUnitChanged();
    unit.LoadByCode(GetDatabase(), m_provideDoc->GetUnitCode());
    QString& name = m_provideDoc->choices.unitName;
    const QString typed = name.trimmed();
    // An empty name, or one equal to the old unit's ignoring case, follows the new unit; a name
    // the operator typed stays.
    if (typed.isEmpty() || typed.compare(oldName.trimmed(), Qt::CaseInsensitive) == 0)
        name = unit.GetCode().isEmpty() ? GetCurrentUnitName() : unit.GetName().trimmed();
    WriteControls();
}

void CQoProvideView::FillItemTree()
{
    m_tree->clear();
    if (m_provideDoc)
        fillItems(nullptr, m_provideDoc->Groups());
}

void CQoProvideView::fillItems(QTreeWidgetItem* parent, QList<CQoProvide>& items)
{
    const QStringList& selection = m_provideDoc->Selection();
    for (int i = 0; i < items.size(); ++i) {
        CQoProvide& item = items[i];
        // The cleaned caption is written back into the document's group, so the tree shows the
        // name the group's folder will get.
        item.caption = ProvideFileNameText(item.caption);
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        node->setText(0, QStringLiteral("%1 %2").arg(i + 1).arg(item.caption));
        // Without remembered keys the states supplied by the modules stand. Otherwise an item is
        // on or off by its key, and a partly checked parent comes from its sub-items.
        if (!selection.isEmpty())
            item.state = selection.contains(item.key) ? 1 : 0;
        // State 1 becomes image 3, state 2 stays 2, and anything else becomes image 1;
        // collectItems applies the reverse mapping.
        const int image = item.state == 1 ? 3 : item.state == 2 ? 2 : 1;
        SetTreeItemStateImage(node, image);
        SetTreeSubtreeCheck(m_tree, node, image);
        // The node has no children yet; those added by the recursive call report their own state
        // upward through this same call.
        UpdateTreeParentCheck(m_tree, node, image);
        fillItems(node, item.subItems);
    }
    if (!parent)
        m_tree->expandAll();
}

int CQoProvideView::CollectCheckedItems()
{
    if (!m_provideDoc)
        return 0;
    // collectItems only appends, so without clearing, a second call would store every key twice.
    m_provideDoc->Selection().clear();
    const int count = collectItems(nullptr, m_provideDoc->Groups(), true);
    m_provideDoc->SetSelectedGroups(count);
    return count;
}

int CQoProvideView::collectItems(QTreeWidgetItem* parent, QList<CQoProvide>& items, bool top)
{
    int count = 0;
    const int children = parent ? parent->childCount() : m_tree->topLevelItemCount();
    // Stops at the shorter of the two lists, so a tree not yet filled leaves the groups' states as
    // they are.
    for (int i = 0; i < items.size() && i < children; ++i) {
        QTreeWidgetItem* node = parent ? parent->child(i) : m_tree->topLevelItem(i);
        CQoProvide& item = items[i];
        const int image = GetTreeItemStateImage(node);
        item.state = image == 3 ? 1 : image == 2 ? 2 : 0;
        // Only fully checked items are remembered. A partly checked group leaves no key of its
        // own; the keys of its checked sub-items bring its state back on the next opening.
        if (item.state == 1)
            m_provideDoc->Selection() << item.key;
        collectItems(node, item.subItems, false);
        // Just top-level groups are counted, partly checked ones included: one full group and one
        // with a single checked sub-item give 2.
        if (top && item.state != 0)
            ++count;
    }
    return count;
}

void CQoProvideView::refuse(const QString& text, QWidget* focus)
{
    if (CQodbs* db = GetDatabase())
        db->SetErrorText(text);
    QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
    if (focus)
        focus->setFocus();
}

QString CQoProvideView::BuildRunFolder()
{
    CQodw named;
    m_provideDoc->Unit().GetUnitOrDataFile(named);
    QString name = named.GetName().trimmed();
    if (name.isEmpty())
        name = GetCurrentUnitName();
    // The date follows the name without a separator, so a second run on the same day for the same
    // unit and folder meets the existing folder and leads to the question in OnProvide.
    return QStringLiteral("%1/%2%3")
        .arg(provideNoTrailing(m_provideDoc->choices.folder.trimmed()), ProvideFileNameText(name),
             QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

bool CQoProvideView::OnProvide()
{
    if (!m_provideDoc)
        return false;
    ReadControls();
    CQoApp* app = GetQoApp();
    if (!app || !app->CheckModuleRight(0, 6, 1))
        return false;
    // Besides counting, this brings the groups' states up to date with the tree; the check below
    // and the copied run rely on them.
    if (CollectCheckedItems() == 0) {
        refuse(QStringLiteral("没有选择需要提供的数据项目"), m_tree);
        return false;
    }
    // A chosen group that writes only its chosen sub-items but has none (no summary table
    // stored, say) would leave an empty folder: it is shown and refused.
    const QList<CQoProvide>& groups = m_provideDoc->Groups();
    for (int i = 0; i < groups.size() && i < m_tree->topLevelItemCount(); ++i) {
        const CQoProvide& group = groups.at(i);
        // any_of is false for an empty range, so a group without any sub-items is caught as well.
        const bool anySub = std::any_of(group.subItems.begin(), group.subItems.end(),
                                        [](const CQoProvide& sub) { return sub.state != 0; });
        if (group.state != 0 && group.writesSubItemsOnly && !anySub) {
            m_tree->setCurrentItem(m_tree->topLevelItem(i));
            refuse(QStringLiteral("没有选择需要提供的数据项目"), m_tree);
            return false;
        }
    }
    const CQoProvideDoc::Choices& c = m_provideDoc->choices;
    if (c.unitName.trimmed().isEmpty()) {
        refuse(QStringLiteral("没有录入单位名称"), m_unitName);
        return false;
    }
    if (c.ledgerName.trimmed().isEmpty()) {
        refuse(QStringLiteral("没有录入账套名称"), m_ledgerName);
        return false;
    }
    m_folder->setFocus();
    if (c.folder.trimmed().isEmpty()) {
        refuse(QStringLiteral("没有录入输出文件位置"), m_folder);
        return false;
    }
    const QString runFolder = BuildRunFolder();
    const QFileInfo info(runFolder);
    // A plain file of this name is refused here, because the deletion further down is meant for
    // folders only.
    if (info.exists() && !info.isDir()) {
        refuse(QStringLiteral("这是一个已存在的数据文件"), m_folder);
        return false;
    }
    CQodbs* db = GetDatabase();
    if (db && db->IsLocalDataFile()) {
        // The run folder is deleted before the run: it may neither be nor hold the open file's folder.
        const QString own = provideNoTrailing(QFileInfo(db->GetDataFileName(true)).absolutePath());
        const QString run = provideNoTrailing(QFileInfo(runFolder).absoluteFilePath());
        // The added slash keeps the match to whole folder names: with the open file in
        // "D:/data/a", the run folder "D:/data" is refused but "D:/dat" is not. Case is ignored.
        if (own.compare(run, Qt::CaseInsensitive) == 0 || own.startsWith(run + u'/', Qt::CaseInsensitive)) {
            refuse(QStringLiteral("输出文件位置不能是当前数据文件位置"), m_folder);
            return false;
        }
    }
    if (info.isDir()) {
        // Any answer other than yes ends here with nothing deleted and no run started.
        if (QoAskQuestion(QStringLiteral("%1\n已存在，要删除它吗？").arg(runFolder), QoMsgYesNoCancel) != QoAnswerYes)
            return false;
        if (!DeleteFolderTree(runFolder))
            return false;
    }
    // Reads the controls and the tree once more, so the values copied below are the ones just
    // stored.
    m_provideDoc->SaveConditions();

    CQoProvideRun run;
    run.runFolder = runFolder;
    run.chosenUnit = m_provideDoc->Unit().GetCode().trimmed();
    run.allLeaves = c.allLeaves;
    run.unitName = c.unitName.trimmed();
    run.ledgerName = c.ledgerName.trimmed();
    run.groups = m_provideDoc->Groups();
    // This year names the data file and its exports, while the period picked in the window travels
    // separately in periodYear and periodMonth.
    run.year = GetCurrentYear();
    run.ext = app->GetDataFileExt();
    run.periodYear = m_yearText;
    run.periodMonth = m_monthText;
    // An installed runner takes the place of the worker dialog and its answer becomes the result.
    if (provideRunRunner())
        return provideRunRunner()(db, run, this);
    CCtrlThread task(db, this);
    task.m_title = QStringLiteral("对外提供数据");
    // The run is captured by value, so the worker has its own copy, and it uses the database
    // handed to it rather than the view's.
    task.m_routine = [run](CCtrlThread& self, CQodbs* taskDb) {
        if (!taskDb) {
            self.SetResult(0);
            return;
        }
        ProvideDataTask(taskDb, run, &self);
    };
    // exec blocks until the dialog closes; success needs both an accepted dialog and a nonzero
    // result set by the worker.
    return task.exec() == QDialog::Accepted && task.Result() != 0;
}

bool CQoProvideView::OnViewCommand(int commandId)
{
    if (commandId == CQoProvideDoc::kProvideCommand) {
        OnProvide();
        // The command counts as handled even when OnProvide refused, since the operator has
        // already been told where a message was due.
        return true;
    }
    return CAppFormView::OnViewCommand(commandId);
}

bool CQoProvideView::OnViewCommandEnabled(int commandId, bool* enabled)
{
    if (commandId == CQoProvideDoc::kProvideCommand) {
        if (enabled)
            *enabled = true;
        return true;
    }
    return CAppFormView::OnViewCommandEnabled(commandId, enabled);
}

void CQoProvideView::layoutTree()
{
    // The tree reaches down to the view's bottom edge; its width stays.
    m_tree->setGeometry(m_tree->x(), m_tree->y(), m_tree->width(), std::max(40, height() - m_tree->y()));
}

void CQoProvideView::resizeEvent(QResizeEvent* event)
{
    CAppFormView::resizeEvent(event);
    layoutTree();
}

CQoDocTemplate* MakeProvideDocTemplate()
{
    RegisterFrameToolBar(CQoProvideDoc::kTemplateKey, {CQoProvideDoc::kProvideCommand, 0, QoCmd::Help});
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CQoProvideDoc; },
                              []() -> CQoChildFrm* { return new CFormChildFrm(CQoProvideDoc::kTemplateKey); },
                              [](CVrlDoc* doc) -> QWidget* {
                                  // A document of another class casts to null, and the constructor
                                  // then skips registering the view.
                                  return new CQoProvideView(qobject_cast<CQoProvideDoc*>(doc));
                              },
                              CQoProvideDoc::kTemplateKey, 0);
}

void InstallProvideDocument()
{
    // Passes the function itself rather than a finished template.
    SetManagementTemplate(CQoProvideDoc::kTemplateKey, &MakeProvideDocTemplate);
    // The management module's standard-interface kinds write what the interface export writes.
    SetManagementInterfaceProvider([](CQodbs* db, const QString& kind, const QString& unit, int year,
                                      const QString& folder) {
        CQoInterfaceExport request;
        request.folder = folder;
        request.year = year;
        // "GB2004" becomes kind 0 and "GB2010.1" kind 2; any other text falls to kind 3.
        request.kind = kind == QLatin1String("GB2004") ? 0 : kind == QLatin1String("GB2010.1") ? 2 : 3;
        request.unitCode = unit;
        CQoInterfaceExportResult result;
        const int done = ExportInterfaceData(db, request, result);
        if (!result.refusal.isEmpty() || !result.errors.isEmpty())
            db->SetErrorText(result.refusal.isEmpty() ? result.errors.trimmed() : result.refusal);
        return done == 1 && result.errorCount == 0;
    });
}
