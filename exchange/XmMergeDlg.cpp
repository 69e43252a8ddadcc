/*
 * Lets the operator choose a target cashier account, list the source accounts to merge into it,
 * limit the run to a period and start the merge. The stored trail rows of the target fill the
 * grid; on execution the edited rows, the period and the unit are copied into the dialog's one
 * CXmMerger, which does the checking and the merging. The grid holds a pointer to that same merger
 * and uses it to open a row's source data file when an account is picked. Choosing another target
 * means LoadTarget first and ReloadMergeItems second, because the reload reads the code that
 * LoadTarget stores. The period settings and the last target are kept as per-user settings between
 * dialogs.
 */
#include "exchange/XmMergeDlg.h"

#include "accounts/AccountLookup.h"
#include "accounts/CwDataType.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgLayout.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/grid/GridEditors.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/PathText.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/QoRegKey.h"
#include "shell/ModuleIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The id given here is the one FindCtrl looks up later, so it must match the numbers used in
// UpdateCmdButtons, writeSettings and the focus handling. The widget comes back with its own type,
// which lets the constructor create, place and store it in one expression.
template <typename W>
W* mergePlace(int id, const QRect& rect, W* w)
{
    SetCtrlId(w, id);
    w->setGeometry(rect);
    return w;
}

// The text starts empty, and the callers treat an empty value as "nothing saved": it counts as 0
// for the flags and as too short for the dates.
QString mergeSetting(const QString& name)
{
    QString text;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
    return text;
}

void writeMergeSetting(const QString& name, const QString& text)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
}

// One picker for the whole process, shared by all dialogs. Being a function-local static it is
// constructed on first use, so it can be set before any dialog exists.
CXmMergeDlg::TargetPicker& mergeTargetPicker()
{
    static CXmMergeDlg::TargetPicker picker;
    return picker;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Grid

CXmMergeGrid::CXmMergeGrid(CXmMerger* merger, CQodbs* db, QWidget* parent)
    : CMSFlexGrid(parent)
    , m_merger(merger)
    , m_db(db)
{
}

CQoGridCol CXmMergeGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    d.alignment = 1;
    switch (col) {
    case 0:
        d.width = 400;
        d.alignment = 4;
        break;
    case 1:
        d.width = 2000;
        d.caption = QStringLiteral("源科目");
        d.locked = 0;
        d.editorKind = 2;
        d.maxLength = 30;
        break;
    case 2:
        d.width = 1200;
        d.caption = QStringLiteral("账薄");
        d.locked = 0;
        d.editorKind = 1;
        break;
    default:
        d.caption = QStringLiteral("账套");
        d.locked = 0;
        // Only with a local data file is this column wide and given the same editor kind as the
        // account column; ToggleCheck tests the same condition before it offers a folder. The two
        // tests have to stay in step.
        if (m_db && m_db->IsLocalDataFile()) {
            d.width = 4000;
            d.editorKind = 2;
        } else {
            d.width = 1500;
            d.editorKind = 0;
        }
        break;
    }
    return d;
}

void CXmMergeGrid::FillRows()
{
    for (int c = 0; c < 4; ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    QList<int> ids;
    QStringList names;
    ListBookModules(ids, names);
    for (const CXmMerge& item : std::as_const(m_items)) {
        // Rows() is the index just past the last row, so each item is appended and the trail order
        // is kept.
        const int row = Rows();
        InsertRow(row);
        SetTextMatrix(row, 1, item.GetStr(CXmMerge::ColSource).trimmed());
        SetTextMatrix(row, 3, item.GetStr(CXmMerge::ColPath).trimmed());
        // The stored module number is turned into a caption by its position in the list. With ids
        // {2, 1} a stored 1 is found at index 1 and shows the accounting caption; with only {2}
        // the index is -1 and the cell stays blank.
        const int at = int(ids.indexOf(int(item.GetLong(CXmMerge::ColType))));
        SetTextMatrix(row, 2, at >= 0 ? names.at(at) : QString());
    }
}

QString CXmMergeGrid::GetCellValue(int row, int col)
{
    // The list is rebuilt whenever a module cell is read, so it follows the modules enabled at
    // that moment. The blank first entry lets a row go without a module.
    if (CQoGridComb* combo = ComboEditor(); combo && col == 2 && row >= FixedRows()) {
        QList<int> ids;
        QStringList names;
        ListBookModules(ids, names);
        combo->clear();
        combo->addItem(QString());
        combo->addItems(names);
    }
    return CMSFlexGrid::GetCellValue(row, col);
}

int CXmMergeGrid::ModuleIdOfRow(int row, int fallback) const
{
    return ModuleIdOfCaption(TextMatrix(row, 2).trimmed(), fallback);
}

// No row is dropped here, not even a blank one: the merger skips rows without a source account
// itself, and the failing row it reports can be mapped back to the grid only while both count the
// same rows.
QList<CXmMerge> CXmMergeGrid::RowsAsItems(const QString& target) const
{
    QList<CXmMerge> out;
    for (int row = FixedRows(); row < Rows(); ++row)
        out << CXmMerge(target, TextMatrix(row, 3).trimmed(), ModuleIdOfRow(row), TextMatrix(row, 1).trimmed());
    return out;
}

void CXmMergeGrid::ToggleCheck()
{
    const int row = Row();
    const int col = Col();
    QString chosen;
    if (col == 1) {
        // The account must come from the chart of the row's own data file, so that file is opened
        // first. The merger leaves the reason for a refusal on this dialog's connection, hence
        // m_db shows it.
        CQodbs* source = m_merger->OpenSourceDataFile(TextMatrix(row, 3));
        if (!source) {
            m_db->ShowLastError();
            return;
        }
        QString composite = TextMatrix(row, 1).trimmed();
        // A blank module falls back to the cashier module here, so the cashier chart opens; only
        // an explicit accounting module opens the ledger chart.
        const int nTab = ModuleIdOfRow(row, QoModuleCashier) == QoModuleAccounting ? QoAccountLedger : QoAccountCashier;
        // The chart opens to pick one account: a parent account merges the rows of all under it.
        if (!PickAccount(m_merger->unit, source, nTab, 2, false, composite, -1, this))
            return;
        // The picker's text has parts separated by backslashes and only the first, the code, is
        // kept: "1001\Cash" gives "1001".
        chosen = composite.section(u'\\', 0, 0);
    } else if (col == 3 && m_db->IsLocalDataFile()) {
        // Paths are kept relative to the directory of this data file. The cell's text is expanded
        // against that directory for the start folder, and the chosen folder is shortened against
        // the same one.
        const QString base = QFileInfo(m_db->GetDataFileName(true)).absolutePath();
        const QString start = GetFullPathFrom(TextMatrix(row, 3).trimmed(), base);
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("选择账套位置"), start);
        if (folder.isEmpty())
            return;
        chosen = MakeRelativePath(folder, base);
    } else {
        CMSFlexGrid::ToggleCheck();
        return;
    }
    // An open editor gets the same text as the cell, so the two agree when EndCellEdit closes the
    // edit.
    if (QLineEdit* edit = EditEditor())
        edit->setText(chosen);
    SetTextMatrix(row, col, chosen);
    EndCellEdit();
}

// ---------------------------------------------------------------------------------------------
// Dialog

CXmMergeDlg::TargetPicker CXmMergeDlg::SetTargetPicker(TargetPicker picker)
{
    // The previous picker is returned so that a caller can put it back afterwards.
    TargetPicker old = mergeTargetPicker();
    mergeTargetPicker() = std::move(picker);
    return old;
}

CXmMergeDlg::CXmMergeDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(kTemplateId, nullptr, db, parent)
    , m_merger(db, this)
{
    setWindowTitle(QStringLiteral("并账"));
    m_needTime = mergePlace(1089, DialogUnitRect(7, 8, 70, 12), new QCheckBox(QStringLiteral("&T.指定时段："), this));
    mergePlace(2007, DialogUnitRect(80, 8, 40, 12), new QComboBox(this));
    mergePlace(2008, DialogUnitRect(122, 8, 30, 12), new QComboBox(this));
    mergePlace(2009, DialogUnitRect(154, 8, 30, 12), new QComboBox(this));
    mergePlace(2013, DialogUnitRect(188, 8, 24, 12), new QCheckBox(QStringLiteral("至"), this));
    mergePlace(2010, DialogUnitRect(214, 8, 40, 12), new QComboBox(this));
    mergePlace(2011, DialogUnitRect(256, 8, 30, 12), new QComboBox(this));
    mergePlace(2012, DialogUnitRect(288, 8, 30, 12), new QComboBox(this));
    mergePlace(1091, DialogUnitRect(7, 26, 70, 12), new QLabel(QStringLiteral("&K.目标账户："), this));
    m_targetCombo = mergePlace(2014, DialogUnitRect(80, 26, 90, 12), new QComboBox(this));
    m_targetCombo->setEditable(true);
    auto* choose = mergePlace(3, DialogUnitRect(172, 26, 14, 12), new QPushButton(QStringLiteral("…"), this));
    auto* remove = mergePlace(4, DialogUnitRect(188, 26, 40, 12), new QPushButton(QStringLiteral("&D.删除"), this));
    m_targetName = mergePlace(1088, DialogUnitRect(230, 26, 88, 12), new QLineEdit(this));
    m_targetName->setReadOnly(true);
    mergePlace(1092, DialogUnitRect(7, 44, 311, 12),
               new QLabel(QStringLiteral("&F.用以下账户的记录更新上述目标账户中的记录"), this));
    m_grid = mergePlace(1090, DialogUnitRect(7, 58, 311, 110), new CXmMergeGrid(&m_merger, db, this));
    mergePlace(1, DialogUnitRect(214, 174, 50, 14), new QPushButton(QStringLiteral("&S.执行"), this))->setDefault(true);
    mergePlace(2, DialogUnitRect(268, 174, 50, 14), new QPushButton(QStringLiteral("&X.取消"), this));
    resize(DialogUnitRect(0, 0, 325, 196).size());

    // A period may leave out the day, meaning a whole month, but not the month.
    m_period.emptyDayAllowed = 1;
    m_period.emptyMonthAllowed = 0;
    m_needTime->setChecked(mergeSetting(QStringLiteral("XmMerge_NeedTine")).toInt() != 0);
    m_period.rangeEndShown = mergeSetting(QStringLiteral("XmMerge_TtoT")).toInt() != 0 ? 1 : 0;
    const QString from = mergeSetting(QStringLiteral("XmMerge_T0"));
    const QString to = mergeSetting(QStringLiteral("XmMerge_T1"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // A saved date needs at least year and month; anything shorter is replaced by today. "202403"
    // splits into 2024, 03 and an empty day, while "20240315" also gives day 15.
    const QString b = from.size() >= 6 ? from : today;
    const QString e = to.size() >= 6 ? to : today;
    m_period.yearFrom = b.left(4);
    m_period.monthFrom = b.mid(4, 2);
    m_period.dayFrom = b.mid(6, 2);
    m_period.yearTo = e.left(4);
    m_period.monthTo = e.mid(4, 2);
    m_period.dayTo = e.mid(6, 2);
    m_targetCode = mergeSetting(QStringLiteral("XmMerge_tKM"));

    connect(m_needTime, &QCheckBox::toggled, this, [this] { UpdateCmdButtons(); });
    connect(choose, &QPushButton::clicked, this, [this] { OnChooseTarget(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDeleteTarget(); });
    // Picking from the list and finishing typing lead to the same handler, which ignores a code
    // that is already loaded.
    connect(m_targetCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { OnTargetCloseUp(); });
    connect(m_targetCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnTargetCloseUp(); });
}

CXmMergeDlg::~CXmMergeDlg()
{
    // Covers a dialog destroyed without passing through done(). The child widgets still exist at
    // this point, so their states can be read.
    writeSettings();
}

void CXmMergeDlg::OnInitDialog()
{
    if (auto* check = qobject_cast<QCheckBox*>(FindCtrl(this, 2013)))
        check->setChecked(m_period.rangeEndShown != 0);
    CQoVrlDlg::OnInitDialog();
    // The unit has to be set before LoadTarget, because the merger checks the target within it.
    m_merger.unit = UnitCode();
    QStringList targets;
    ListMergeTargets(Db(), targets);
    m_targetCombo->clear();
    m_targetCombo->addItems(targets);
    // The remembered target is selected if it still has a trail; otherwise the first target
    // replaces it. With "1002" remembered and only "1001" and "1003" listed, "1001" is loaded.
    // When no target has a trail, the remembered code stays as it is.
    if (!m_targetCode.isEmpty() && targets.contains(m_targetCode))
        m_targetCombo->setCurrentIndex(int(targets.indexOf(m_targetCode)));
    else if (!targets.isEmpty())
        m_targetCode = targets.first();
    m_targetCombo->setEditText(m_targetCode);
    LoadTarget(m_targetCode);
    ReloadMergeItems();
    UpdateCmdButtons();
}

// The code is stored in the dialog and the merger even when the check fails, so a mistyped code
// stays current and the merge run checks it again. The name field is cleared first and filled only
// after a successful check; the callers here do not use the result.
bool CXmMergeDlg::LoadTarget(const QString& code)
{
    m_targetCode = code.trimmed();
    m_merger.target = m_targetCode;
    m_targetName->clear();
    if (m_targetCode.isEmpty())
        return false;
    CQoShowErrors quiet(Db(), false);
    if (!m_merger.CheckTarget())
        return false;
    m_targetName->setText(m_merger.TargetAccount().GetName().trimmed());
    return true;
}

void CXmMergeDlg::UpdateCmdButtons()
{
    const bool timed = m_needTime && m_needTime->isChecked();
    auto* toBox = qobject_cast<QCheckBox*>(FindCtrl(this, 2013));
    const bool ranged = toBox && toBox->isChecked();
    for (int id : {2007, 2008, 2009})
        if (QWidget* w = FindCtrl(this, id))
            w->setEnabled(timed);
    if (toBox)
        toBox->setEnabled(timed);
    // The end fields are hidden without "至" and enabled only when both boxes are checked. With "至"
    // checked but no period asked for, they stay visible and disabled.
    for (int id : {2010, 2011, 2012})
        if (QWidget* w = FindCtrl(this, id)) {
            w->setVisible(ranged);
            w->setEnabled(timed && ranged);
        }
    CQoVrlDlg::UpdateCmdButtons();
}

void CXmMergeDlg::OnChooseTarget()
{
    QString code;
    // An installed picker replaces the account chart altogether; an empty code from either means
    // that nothing was chosen.
    if (mergeTargetPicker()) {
        code = mergeTargetPicker()(*this);
    } else {
        QString composite = m_targetCode;
        if (PickAccount(UnitCode(), Db(), QoAccountCashier, 2, false, composite, -1, this))
            code = composite.section(u'\\', 0, 0);
    }
    if (code.isEmpty())
        return;
    LoadTarget(code);
    // A target without a trail is not in the list yet, so it is added at the top. Setting the
    // index from code does not emit activated(), which is why the target and its rows are loaded
    // explicitly.
    int at = m_targetCombo->findText(code);
    if (at < 0) {
        m_targetCombo->insertItem(0, code);
        at = 0;
    }
    m_targetCombo->setCurrentIndex(at);
    ReloadMergeItems();
}

void CXmMergeDlg::OnTargetCloseUp()
{
    const QString text = m_targetCombo->currentText().trimmed();
    // Leaving the edit field also arrives here when nothing was changed; without this test the
    // rows would be read from the trail again.
    if (text == m_targetCode)
        return;
    LoadTarget(text);
    ReloadMergeItems();
}

void CXmMergeDlg::ReloadMergeItems()
{
    CQoWaitWnd wait;
    QList<CQords> rows;
    // The items are cleared before the query, so an empty target, a failed query (-1) or a target
    // without a trail gives an empty list.
    m_grid->m_items.clear();
    if (!m_targetCode.isEmpty() && SelectRowsOfAccount(CXmMerge(), Db(), m_targetCode, rows) > 0) {
        for (const CQords& row : std::as_const(rows))
            m_grid->m_items << CXmMerge(row);
    }
    m_grid->SetupColumns();
}

void CXmMergeDlg::OnDeleteTarget()
{
    if (m_targetCode.isEmpty())
        return;
    if (QoAskQuestion(QStringLiteral("真的要删除当前合并项目吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    CQodbs* db = Db();
    // This deletes trail rows only, not book rows. Rows are matched by the beginning of the code,
    // so deleting "1001" also takes those of "100101".
    if (!DeleteRowsOfAccount(CXmMerge(), db, m_targetCode)) {
        db->ShowLastError();
        return;
    }
    int at = m_targetCombo->findText(m_targetCode);
    if (at >= 0)
        m_targetCombo->removeItem(at);
    // The entry that moved into the removed place becomes current, or the new last one if the end
    // was removed: of three entries, deleting index 2 leaves two and selects index 1. Deleting the
    // only entry gives -1, as does a code that was not listed, and both clear the target.
    if (at >= m_targetCombo->count())
        at = m_targetCombo->count() - 1;
    if (at >= 0) {
        m_targetCombo->setCurrentIndex(at);
        LoadTarget(m_targetCombo->itemText(at));
    } else {
        m_targetCombo->setEditText(QString());
        LoadTarget(QString());
    }
    ReloadMergeItems();
}

void CXmMergeDlg::OnOK()
{
    // The period is read only when it is asked for; without "至" it is one day (or month).
    m_period.periodInUse = m_needTime->isChecked() ? 1 : 0;
    if (m_period.periodInUse && !GetPeriod())
        return;
    // Calls CQoDlg's handler directly, passing over the immediate base class CQoVrlDlg.
    CQoDlg::OnOK();
}

int CXmMergeDlg::CheckAndAccept()
{
    // RowsAsItems reads the cells and not the editor, so an edit in progress has to be ended
    // first.
    m_grid->EndCellEdit();
    const QString typed = m_targetCombo->currentText().trimmed();
    // Here a newly typed target is loaded without reloading the rows: what stands in the grid is
    // what gets merged into it.
    if (typed != m_targetCode)
        LoadTarget(typed);
    m_merger.target = m_targetCode;
    m_merger.unit = UnitCode();
    m_merger.period = m_needTime->isChecked();
    // An empty day simply drops out: 2024, 03 and "" give "202403", the month form the merger
    // accepts. Without a range end the same text serves as end.
    m_merger.begin = m_period.yearFrom + m_period.monthFrom + m_period.dayFrom;
    m_merger.end = m_period.rangeEndShown ? m_period.yearTo + m_period.monthTo + m_period.dayTo : m_merger.begin;
    m_merger.rows = m_grid->RowsAsItems(m_targetCode);
    int focus = 0;
    int failedRow = -1;
    CQoQuestion question;
    QString report;
    CXmMerger::Result result = CXmMerger::Cancelled;
    // The first run that passes its checks only raises the question and returns Cancelled; the run
    // with consent granted does the merging. Question and merger therefore live outside the
    // lambda, and the merger keeps the opened data files between the runs.
    AskAndRetry(question, [&] {
        result = m_merger.MergeAccountRecords(question, &report, &focus, &failedRow);
        return result == CXmMerger::Merged ? 1 : 0;
    });
    // The report is empty while the question is unanswered, so an operator who declines gets no
    // message.
    if (!report.isEmpty())
        QoShowMessage(report, result == CXmMerger::Merged ? QoMsgKind::Info : QoMsgKind::Error);
    if (result == CXmMerger::Merged) {
        if (m_targetCombo->findText(m_targetCode) < 0)
            m_targetCombo->insertItem(0, m_targetCode);
        // The merge has rewritten the trail, so the grid is filled from what is now stored.
        ReloadMergeItems();
        if (QWidget* main = QApplication::activeWindow())
            main->update();
    } else if (focus == 3) {
        if (QWidget* w = FindCtrl(this, 3))
            w->setFocus();
    } else if (focus == 1090) {
        // The reported row counts from 0 below the fixed rows: with one fixed row, failing row 2
        // is grid row 3. A refusal that concerns no particular row has -1 and leaves the selection
        // alone.
        if (failedRow >= 0)
            m_grid->SetRow(m_grid->FixedRows() + failedRow);
        m_grid->setFocus();
    }
    // The dialog stays open after a merge.
    return 0;
}

void CXmMergeDlg::writeSettings()
{
    // Both done() and the destructor come here; the first call writes and later ones do nothing.
    if (m_settingsWritten)
        return;
    m_settingsWritten = true;
    writeMergeSetting(QStringLiteral("XmMerge_NeedTine"), QString::number(m_needTime->isChecked() ? 1 : 0));
    auto* toBox = qobject_cast<QCheckBox*>(FindCtrl(this, 2013));
    writeMergeSetting(QStringLiteral("XmMerge_TtoT"), QString::number(toBox && toBox->isChecked() ? 1 : 0));
    writeMergeSetting(QStringLiteral("XmMerge_tKM"), m_targetCode);
    writeMergeSetting(QStringLiteral("XmMerge_T0"), m_period.yearFrom + m_period.monthFrom + m_period.dayFrom);
    writeMergeSetting(QStringLiteral("XmMerge_T1"), m_period.yearTo + m_period.monthTo + m_period.dayTo);
}

void CXmMergeDlg::done(int result)
{
    writeSettings();
    CQoVrlDlg::done(result);
}

void InstallAccountMerge()
{
    // The table registrations add to shared lists, so they run once however often this is called;
    // the command runner is set on each call.
    static bool tablesAdded = false;
    if (!tablesAdded) {
        tablesAdded = true;
        QoRegisterTableClasses<CXmMergeTable>();
        AddAccountingTableSource([](QList<CQoTable>& out) { out << CQoTable{0, CXmMerge()}; }, QoModuleCashier);
    }
    // 对账 › 并账 of the cashier module's tree.
    SetAccountingCommandRunner(
        36,
        [](CQodbs* db, int) {
            // The dialog lives only for this command, and the merger it owns goes with it. The
            // result is 1 whether or not anything was merged.
            CXmMergeDlg dlg(db, QApplication::activeWindow());
            dlg.exec();
            return 1;
        },
        QoModuleCashier);
}
