/*
 * Shows what a module reports on its data for a chosen unit, year and month: a list of topics and
 * results, the details of the selected row, and for some rows an action to run. FillRows is the
 * centre: a changed period, a changed unit and a completed action all lead back to it, and it
 * rebuilds the row data and the visible list together. The list finds its row data in the dialog
 * by position, so both must keep the same order.
 */
#include "sysadmin/DataInfoDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/PeriodCombos.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoLog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString kYearValue = QStringLiteral("DataInfo_Year");
const QString kMonthValue = QStringLiteral("DataInfo_Month");

// The right arrives as text. Text that is not a number, or a missing application object, counts as
// no right.
bool holdsRight(int module, const QString& right, bool show)
{
    CQoApp* app = GetQoApp();
    bool ok = false;
    const int code = right.toInt(&ok);
    return app && ok && app->CheckModuleRight(module, code, show ? 1 : 0) != 0;
}

} // namespace

// ----------------------------------------------------------------------------- the list

CDataInfoList::CDataInfoList(CDataInfoDlg* owner)
    : CQoListCtrl(owner), m_owner(owner)
{
    SetDb(owner->Db());
}

// The pointer leads into the dialog's row list and is good only until the next FillRows, which
// clears that list.
const VRLDATAINFO* CDataInfoList::actionRow() const
{
    const auto selected = selectedItems();
    if (selected.size() != 1)
        return nullptr;
    const int at = indexOfTopLevelItem(selected.first());
    if (at < 0 || at >= m_owner->Rows().size())
        return nullptr;
    const VRLDATAINFO& row = m_owner->Rows().at(at);
    // Only a row without findings (status 0) may run its action.
    if (!row.actionFlag || row.status != 0 || !holdsRight(m_owner->ModuleId(), row.actionRight, false))
        return nullptr;
    return &row;
}

void CDataInfoList::BuildContextMenu(QMenu* menu)
{
    QAction* print = FindMenuCommand(menu, QoCmd::Print);
    // Removes what stands ahead of the print command; without one in the menu, every entry goes.
    // actions() returns its list by value, so the removal does not disturb the loop.
    for (QAction* a : menu->actions()) {
        if (a == print)
            break;
        menu->removeAction(a);
    }
    if (const VRLDATAINFO* row = actionRow()) {
        menu->insertAction(print, MakeCommandAction(menu, QoCmd::Open, row->actionText));
        menu->insertSeparator(print);
    }
}

int CDataInfoList::IsCmdAllowed(int commandId)
{
    if (commandId == QoCmd::Open)
        return actionRow() ? 1 : 0;
    return 1;
}

void CDataInfoList::GetIconIds(QList<unsigned>& ids)
{
    ids << 580 << 581 << 583;
}

void CDataInfoList::OpenItem()
{
    const VRLDATAINFO* found = actionRow();
    if (!found || !m_owner->Type())
        return;
    // A copy, because FillRows below empties the list that found points into, and the row is still
    // needed for the log line.
    const VRLDATAINFO row = *found;
    const int at = indexOfTopLevelItem(selectedItems().first());
    if (!m_owner->Type()->RunDataInfoAction(Db(), m_owner->UnitCode(), m_owner->Year(), m_owner->Month(), row))
        return;
    m_owner->FillRows();
    // The refilled report may be shorter. If nothing stands at the old position, the first row
    // chosen by FillRows stays selected.
    if (QTreeWidgetItem* item = topLevelItem(at)) {
        clearSelection();
        setCurrentItem(item);
        item->setSelected(true);
        scrollToItem(item);
    }
    WriteQoLog(Db(), m_owner->ModuleId(), row.actionLogNo, row.actionText);
}

// ----------------------------------------------------------------------------- the dialog

CDataInfoDlg::CDataInfoDlg(CQodbs* db, QWidget* parent, CQoDataType* type)
    : CQoVrlDlg(723, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("账务信息"));
    // With neither a given nor a current type, the module stays -1 and FillRows leaves the list
    // empty.
    m_type = type ? type : GetCurrentDataType();
    if (m_type)
        m_module = m_type->ModuleId();
    auto* grid = new QGridLayout(this);
    auto* unitLabel = new QLabel(QStringLiteral("单位："), this);
    SetCtrlId(unitLabel, 2000);
    auto* unitCombo = new QComboBox(this);
    SetCtrlId(unitCombo, 2001);
    grid->addWidget(unitLabel, 0, 0);
    grid->addWidget(unitCombo, 0, 1, 1, 3);
    m_yearCombo = new QComboBox(this);
    SetCtrlId(m_yearCombo, 2004);
    m_monthCombo = new QComboBox(this);
    SetCtrlId(m_monthCombo, 2005);
    grid->addWidget(new QLabel(QStringLiteral("年度："), this), 1, 0);
    grid->addWidget(m_yearCombo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("月份："), this), 1, 2);
    grid->addWidget(m_monthCombo, 1, 3);
    m_list = new CDataInfoList(this);
    SetCtrlId(m_list, 1199);
    grid->addWidget(m_list, 2, 0, 1, 4);
    m_details = new QPlainTextEdit(this);
    m_details->setReadOnly(true);
    SetCtrlId(m_details, 1198);
    grid->addWidget(m_details, 3, 0, 1, 4);
    auto* leave = new QPushButton(QStringLiteral("&X.离开"), this);
    SetCtrlId(leave, 2);
    grid->addWidget(leave, 4, 3);
    connect(leave, &QPushButton::clicked, this, &CDataInfoDlg::reject);
    // activated fires only on a choice by the user, so filling the combos in OnInitDialog does not
    // start a report.
    connect(m_yearCombo, &QComboBox::activated, this, [this] { OnPeriodChanged(); });
    connect(m_monthCombo, &QComboBox::activated, this, [this] { OnPeriodChanged(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnRowChanged(); });
    resize(380, 460);
}

QString CDataInfoDlg::DetailText() const
{
    return m_details->toPlainText();
}

void CDataInfoDlg::OnInitDialog()
{
    CQoRegKey reg;
    reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), kYearValue, m_year);
    reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), kMonthValue, m_month);
    CQoVrlDlg::OnInitDialog();
    InitUnitCombo(-1, -1, 0, 0, QStringLiteral("全部(或公用)"));
    m_shownUnit = UnitCode();
    if (m_year.isEmpty())
        m_year = QString::number(GetCurrentYear());
    FillYearCombo(this, m_yearCombo, m_year, false);
    FillMonthCombo(m_month, m_monthCombo, false);
    // Read back from the combos, so that the period reported on is the one displayed, even if the
    // remembered one was not among the entries.
    m_year = m_yearCombo->currentText().left(4);
    m_month = m_monthCombo->currentText().left(2);
    m_list->setRootIsDecorated(false);
    m_list->SetColumns({220, 115}, {QStringLiteral("主题"), QStringLiteral("结果")});
    FillRows();
    // Comes after FillRows because the report call there is handed m_rightCode and m_caption,
    // which are used from here on.
    if (!holdsRight(m_module, QString::number(m_rightCode), true)) {
        // Queued, so the dialog closes only after this method has returned. The call is virtual
        // and reaches the reject() below, so the period is stored and a log line written in this
        // case too.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    if (!m_caption.isEmpty()) {
        setWindowTitle(m_caption);
        SetHelpTopic(m_caption);
    }
}

void CDataInfoDlg::FillRows()
{
    CQoWaitWnd wait;
    m_list->clear();
    m_rows.clear();
    if (m_type)
        m_type->ReportDataInfo(Db(), UnitCode(), m_year, m_month, m_logNo, m_rightCode, m_caption, m_rows);
    for (VRLDATAINFO& row : m_rows) {
        m_list->AddRow({row.topic, row.result}, row.status);
        QString details = row.details;
        details.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Must be done before a row is selected below, since the selection makes OnRowChanged show
        // this text.
        row.details = details;
    }
    if (QTreeWidgetItem* first = m_list->topLevelItem(0)) {
        m_list->setCurrentItem(first);
        first->setSelected(true);
    }
    m_list->setFocus();
    // An empty report selects no row; this call then makes sure the old details are cleared.
    OnRowChanged();
}

void CDataInfoDlg::OnPeriodChanged()
{
    const QString year = m_yearCombo->currentText().left(4);
    const QString month = m_monthCombo->currentText().left(2);
    // activated also fires when the same entry is picked again; the report is then not repeated.
    if (year == m_year && month == m_month)
        return;
    m_year = year;
    m_month = month;
    FillRows();
}

void CDataInfoDlg::RefreshUnitCombo()
{
    CQoVrlDlg::RefreshUnitCombo();
    // m_shownUnit is the unit the rows belong to, so a refresh that leaves the unit as it was
    // costs no new report.
    if (UnitCode() == m_shownUnit)
        return;
    m_shownUnit = UnitCode();
    FillRows();
}

void CDataInfoDlg::OnRowChanged()
{
    const auto selected = m_list->selectedItems();
    QString text;
    if (selected.size() == 1) {
        const int at = m_list->indexOfTopLevelItem(selected.first());
        if (at >= 0 && at < m_rows.size())
            text = m_rows.at(at).details;
    }
    m_details->setPlainText(text);
}

void CDataInfoDlg::reject()
{
    CQoRegKey reg;
    reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), kYearValue, m_year);
    reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), kMonthValue, m_month);
    WriteQoLog(Db(), m_module, m_logNo, QStringLiteral("查看数据信息"));
    CQoVrlDlg::reject();
}
