/*
 * Shows the first and last day of the twelve accounting months of a year and lets the operator
 * change one month at a time. Choosing a year refills the list, and selecting a month loads its
 * two dates into the edit fields. The confirm button has two stages: the first press turns on edit
 * mode, the second checks, asks and stores. The year, the month and the edit mode are the shared
 * state, and UpdateControls derives from them what is enabled, so it must run after each change of
 * mode.
 */
#include "sysadmin/VrlMonthDlg.h"

#include "codetables/CVrlMonth.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/lists/PeriodCombos.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// Month 3 becomes "03", the form in which the dialog keeps its selected month.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// ----------------------------------------------------------------------------- the list

CVrlMonthList::CVrlMonthList(CQodbs* db, int module, int periodRight, QWidget* parent)
    : CQoListCtrl(parent), m_module(module), m_periodRight(periodRight)
{
    SetDb(db);
}

void CVrlMonthList::BuildContextMenu(QMenu* menu)
{
    // The list has a fixed set of months, so commands that add, remove or move rows are taken out
    // of the menu. Deleting a null pointer does nothing, so a command the menu lacks is no
    // problem.
    for (int id : {QoCmd::New, QoCmd::Open, QoCmd::Delete, QoCmd::Copy, QoCmd::Cut, QoCmd::Paste, QoCmd::SelectAll,
                   QoCmd::InvertSelection})
        delete FindMenuCommand(menu, id);
}

int CVrlMonthList::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case QoCmd::Open:
    case QoCmd::Modify: {
        CQoApp* app = GetQoApp();
        // Changing needs exactly one selected month and the period right, which the dialog has
        // already reduced to its last two digits.
        return selectedItems().size() == 1 && app && app->CheckModuleRight(m_module, m_periodRight, 0) ? 1 : 0;
    }
    case QoCmd::New:
    case QoCmd::Delete:
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste:
        return 0;
    default:
        return 1;
    }
}

void CVrlMonthList::GetIconIds(QList<unsigned>& ids)
{
    ids << 509;
}

void CVrlMonthList::SetupColumns()
{
    SetColumns({60, 150, 150}, {QStringLiteral("月份"), QStringLiteral("月初日"), QStringLiteral("月末日")});
}

void CVrlMonthList::FillItems()
{
    clear();
    CVrlMonth months(Db(), m_module, year);
    const int y = StrToInt(year);
    // The rows must stay in month order, as OnMonthChanged takes the month from the row's index
    // plus one.
    for (int m = 1; m <= 12; ++m)
        AddRow({twoDigits(m), FormatDateText(months.GetMonthDate(y, m, false)), FormatDateText(months.GetMonthDate(y, m, true))},
               0);
}

void CVrlMonthList::OpenItem()
{
    ModifyItem();
}

void CVrlMonthList::ModifyItem()
{
    // The list changes nothing itself. It sends the dialog's OK command, so a change started from
    // a row follows the same path as the button.
    if (auto* dialog = qobject_cast<CQoDlg*>(window()))
        dialog->OnCommand(QoCmd::Ok);
}

// ----------------------------------------------------------------------------- the dialog

CVrlMonthDlg::CVrlMonthDlg(CQodbs* db, QWidget* parent, CQoDataType* type)
    : CQoVrlDlg(714, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("设置会计月..."));
    // The current data type may be missing too, so its use below is guarded; OnInitDialog closes a
    // dialog that has no module.
    m_type = type ? type : GetCurrentDataType();
    if (m_type) {
        m_module = m_type->ModuleId();
        m_periodRight = m_type->GetPeriodRight(&m_periodName);
    }
    auto* grid = new QGridLayout(this);
    auto* yearLabel = new QLabel(QStringLiteral("&Y.年度："), this);
    m_yearCombo = new QComboBox(this);
    SetCtrlId(m_yearCombo, 1104);
    yearLabel->setBuddy(m_yearCombo);
    grid->addWidget(yearLabel, 0, 0);
    grid->addWidget(m_yearCombo, 0, 1, 1, 3);
    // Only the last two digits are the right's number within the module: 1205 gives 5. A negative
    // value stays negative, and holdsPeriodRight rejects it.
    m_list = new CVrlMonthList(db, m_module, m_periodRight % 100, this);
    SetCtrlId(m_list, 1011);
    grid->addWidget(m_list, 1, 0, 1, 4);
    auto* editLabel = new QLabel(QStringLiteral("&M.修改："), this);
    m_firstEdit = new CQoEdit(this);
    SetCtrlId(m_firstEdit, 1012);
    m_lastEdit = new CQoEdit(this);
    SetCtrlId(m_lastEdit, 1014);
    editLabel->setBuddy(m_firstEdit);
    grid->addWidget(editLabel, 2, 0);
    grid->addWidget(m_firstEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("～"), this), 2, 2);
    grid->addWidget(m_lastEdit, 2, 3);
    m_ok = new QPushButton(QStringLiteral("&S.确认"), this);
    SetCtrlId(m_ok, 1);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(cancel, 2);
    connect(cancel, &QPushButton::clicked, this, &CVrlMonthDlg::reject);
    grid->addWidget(m_ok, 3, 1);
    grid->addWidget(cancel, 3, 3);
    connect(m_yearCombo, &QComboBox::activated, this, [this] { OnCloseUpYear(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnMonthChanged(); });
    resize(420, 400);
}

bool CVrlMonthDlg::holdsPeriodRight() const
{
    CQoApp* app = GetQoApp();
    return app && m_periodRight >= 0 && app->CheckModuleRight(m_module, m_periodRight % 100, 0) != 0;
}

int CVrlMonthDlg::selectedCount() const
{
    return int(m_list->selectedItems().size());
}

void CVrlMonthDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    m_month = QStringLiteral("01");
    if (!HasModule()) {
        // The dialog is still being initialised here, so the rejection is queued and runs once
        // control is back in the event loop.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    setWindowTitle(QStringLiteral("%1：%2").arg(m_type->Caption(), m_periodName));
    m_firstEdit->SetInputFormat(QStringLiteral("STRING DIGIT"), 8);
    m_lastEdit->SetInputFormat(QStringLiteral("STRING DIGIT"), 8);
    m_list->SetupColumns();
    m_year = QString::number(GetClosedYear());
    FillYearCombo(this, m_yearCombo, m_year, false);
    // Matching the start finds the year even when the item carries more text after it;
    // OnCloseUpYear cuts the item to four characters for the same reason.
    const int at = m_yearCombo->findText(m_year, Qt::MatchStartsWith);
    if (at >= 0)
        m_yearCombo->setCurrentIndex(at);
    // m_year already equals the chosen year, so without this reset OnCloseUpYear would return
    // before the first fill.
    m_filled = false;
    OnCloseUpYear();
}

void CVrlMonthDlg::OnCloseUpYear()
{
    m_list->setFocus();
    const QString chosen = m_yearCombo->currentText().left(4);
    if (m_filled && chosen == m_year)
        return;
    m_filled = true;
    m_year = chosen;
    m_list->year = m_year;
    m_list->FillItems();
    // Refilling removed the selection. Selecting the remembered month again keeps, for example,
    // "03" when the year changes.
    SelectListItemText(m_list, m_month, false);
    UpdateControls();
}

void CVrlMonthDlg::OnMonthChanged()
{
    QTreeWidgetItem* item = m_list->currentItem();
    // While the list is being refilled no item may be selected; the month then keeps its last
    // value, so that it can be selected again afterwards.
    if (item && item->isSelected())
        m_month = QStringLiteral("%1").arg(m_list->indexOfTopLevelItem(item) + 1, 2, 10, QLatin1Char('0'));
    CVrlMonth months(Db(), m_module, m_year);
    // Year and month together form the period key: "2024" and "03" give "202403".
    m_firstEdit->setText(months.GetPeriodDate(m_year + m_month, false));
    m_lastEdit->setText(months.GetPeriodDate(m_year + m_month, true));
    UpdateControls();
}

void CVrlMonthDlg::UpdateControls()
{
    m_yearCombo->setEnabled(!m_editMode);
    m_list->setEnabled(!m_editMode);
    const bool edits = m_editMode && selectedCount() == 1 && holdsPeriodRight();
    m_firstEdit->setEnabled(edits);
    m_lastEdit->setEnabled(edits);
    // Months of a year before the closed year can be looked at but not changed: with 2023 closed,
    // the button is off for 2022 and on for 2023.
    m_ok->setEnabled(selectedCount() == 1 && StrToInt(m_year) >= GetClosedYear());
    m_ok->setText(m_editMode ? QStringLiteral("&S.确定") : QStringLiteral("&O.修改"));
    // The focus is set last, because a field that is still disabled cannot take it.
    if (m_editMode)
        m_firstEdit->setFocus();
    else
        m_list->setFocus();
}

int CVrlMonthDlg::CheckAndAccept()
{
    // The first press only switches the mode. Each path of this method returns 0, also after a
    // stored change, so success shows in the mode being off again and not in the result.
    if (!m_editMode) {
        m_editMode = true;
        UpdateControls();
        return 0;
    }
    const QString first = m_firstEdit->text().trimmed();
    const QString last = m_lastEdit->text().trimmed();
    QString why;
    // Fault 2 concerns the last day; any other fault puts the focus on the first day. Edit mode
    // stays on, so the typed dates can be corrected.
    if (const int fault = CheckMonthBounds(m_year, m_month, first, last, &why)) {
        QoShowMessage(why, QoMsgKind::Error);
        (fault == 2 ? m_lastEdit : m_firstEdit)->setFocus();
        return 0;
    }
    // Any answer but Yes also stays in edit mode with the typed dates kept.
    if (QoAskQuestion(QStringLiteral("修改%1应持慎重态度！\n真的要修改吗？").arg(m_periodName), QoMsgYesNoCancel) != QoAnswerYes)
        return 0;
    // The change keeps its own transaction and log line.
    CVrlMonth months(Db(), m_module);
    if (!months.ChangeMonthBounds(m_year, m_month, first, last)) {
        Db()->ShowLastError();
        m_firstEdit->setFocus();
        return 0;
    }
    // A change can show in the list only after it is read again, and refilling loses the
    // selection, so the month is selected anew.
    m_list->FillItems();
    SelectListItemText(m_list, m_month, false);
    m_editMode = false;
    UpdateControls();
    return 0;
}

void CVrlMonthDlg::OnOK()
{
    // The OK command can arrive without a click on the button, as from ModifyItem, so the button's
    // state is checked here as well.
    if (!m_ok->isEnabled())
        return;
    CQoVrlDlg::OnOK();
    // The base enables the button again whatever the state says.
    UpdateControls();
}

void CVrlMonthDlg::reject()
{
    // The first cancel only leaves edit mode and reloads the stored dates over the typed ones; the
    // next one closes the dialog.
    if (m_editMode) {
        m_editMode = false;
        OnMonthChanged();
        return;
    }
    CQoVrlDlg::reject();
}

QString CVrlMonthDlg::GetCtrlTip(int ctrlId)
{
    switch (ctrlId) {
    case 1012: return QStringLiteral("在此处录入月初日，格式为年四位数，月、日分别为两位数。");
    case 1014: return QStringLiteral("在此处录入月末日，格式为年四位数，月、日分别为两位数。");
    case 1104: return QStringLiteral("在此处选择年度。");
    default: return CQoVrlDlg::GetCtrlTip(ctrlId);
    }
}
