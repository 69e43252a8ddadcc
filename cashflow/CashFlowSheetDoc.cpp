/*
 * Lets the user choose a unit, a period and whether unreviewed vouchers count, then shows the cash
 * flow statement of that choice as a read-only sheet. The remembered conditions live in the
 * document: InitDefaults takes them out of the stored list, AskConditions passes them through the
 * dialog and back, and SaveConditions writes them to the list again. Range() turns them into the
 * voucher range that both the query and the regeneration work on, so the rebuilt records and the
 * rows shown cover the same vouchers. QueryRows fills the table from GetCashFlowAmounts, and a
 * regeneration ends by refreshing the view.
 */
#include "cashflow/CashFlowSheetDoc.h"

#include "accounts/CwDataType.h"
#include "books/accountbook/BookPeriodRow.h"
#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowStatement.h"
#include "cashflow/RegenerationCommands.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "documents/ConditionFields.h"
#include "documents/DocTemplate.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateRangeCaption.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "shell/ModuleIds.h"
#include "views/ForthView.h"
#include "views/ViewDialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The sheet's remembered query as its condition list stores it (the difference documents keep
// the same list).
struct SheetConditions {
    // Both the length of the stored list and the test InitDefaults applies to it, so it has to
    // grow with every entry added to kSheetFields.
    static constexpr int kEntries = 7;

    QString year;
    QString monthFrom;
    QString monthTo;
    QString dayFrom;
    QString dayTo;
    int rangeFlag = 0;
    int includeUnreviewed = 0;
};

using SC = SheetConditions;
// The number is the entry's position in the stored list. InitDefaults checks only the length of a
// list, so renumbering entries would put remembered values into the wrong fields without notice.
const QoConditionField<SC> kSheetFields[] = {
    {0, &SC::year},   {1, &SC::monthFrom}, {2, &SC::monthTo},           {3, &SC::dayFrom},
    {4, &SC::dayTo},  {5, &SC::rangeFlag}, {6, &SC::includeUnreviewed},
};

} // namespace

// ----------------------------------------------------------------------------- dialog

CCashFlowSheetDlg::CCashFlowSheetDlg(const QString& unit, CQodbs* db, const QString& caption, QWidget* parent)
    : CQoVrlDlg(792, nullptr, db, parent)
    , m_caption(caption)
    , m_givenUnit(unit)
{
    SetUnitCode(unit);
    setWindowTitle(QStringLiteral("打开现金流量表"));
    auto* box = new QVBoxLayout(this);
    QHBoxLayout* row = nullptr;

    m_unitRow = AddBookDialogRow(this, row, box);
    auto* unitCombo = new QComboBox(m_unitRow);
    SetCtrlId(unitCombo, 2001);
    auto* unitLabel = new QLabel(QStringLiteral("&D.单位："), m_unitRow);
    SetCtrlId(unitLabel, 2000);
    unitLabel->setBuddy(unitCombo);
    row->addWidget(unitLabel);
    row->addWidget(unitCombo, 1);

    QWidget* periodRow = AddBookDialogRow(this, row, box);
    m_rangeBox = AddBookPeriodRow(periodRow, row, new QLabel(QStringLiteral("&T.时段："), periodRow)).range;

    QWidget* checkRow = AddBookDialogRow(this, row, box);
    m_unreviewedBox = new QCheckBox(QStringLiteral("&A.包含未审核凭证"), checkRow);
    SetCtrlId(m_unreviewedBox, 1126);
    row->addWidget(m_unreviewedBox);
    row->addStretch(1);

    QWidget* buttonRow = AddBookDialogRow(this, row, box);
    const QoOkCancelButtons buttons = AddOkCancelButtons(row, buttonRow, QStringLiteral("打开(&O)"));
    buttons.ok->setDefault(true);
    buttons.cancel->setText(QStringLiteral("取消(&X)"));
}

void CCashFlowSheetDlg::OnInitDialog()
{
    // The period goes into m_period and the boxes before the base class initialises the dialog;
    // CheckAndAccept later reads the user's choice from the same places.
    m_period.year = year;
    m_period.monthFrom = months[0];
    m_period.monthTo = months[1];
    m_period.dayFrom = days[0];
    m_period.dayTo = days[1];
    m_period.rangeEndShown = rangeFlag ? 1 : 0;
    m_rangeBox->setChecked(rangeFlag != 0);
    m_unreviewedBox->setChecked(includeUnreviewed != 0);
    CQoVrlDlg::OnInitDialog();
    // The document's unit, not the one the dialog remembered last.
    SetUnitCode(m_givenUnit);
    setWindowTitle(m_caption);
    // A zero result hides the whole row, label and combo together.
    if (!InitUnitCombo(2000, 2001, -1, 0, QStringLiteral("全部"), UnitCode()))
        m_unitRow->hide();
    ShowRangeEndCombos();
}

int CCashFlowSheetDlg::CheckAndAccept()
{
    rangeFlag = m_rangeBox->isChecked() ? 1 : 0;
    includeUnreviewed = m_unreviewedBox->isChecked() ? 1 : 0;
    // The year can come from either of two members of m_period; yearFrom serves when year is
    // empty.
    year = m_period.year.isEmpty() ? m_period.yearFrom : m_period.year;
    months[0] = m_period.monthFrom;
    days[0] = m_period.dayFrom;
    // Without "至" the period is the one month (or day) chosen.
    months[1] = rangeFlag ? m_period.monthTo : months[0];
    // With the range box unchecked and day 05 chosen, both ends become 05, whatever the hidden end
    // still holds. Range() does not carry rangeFlag, so these equal ends are what keeps the query
    // to one day or month.
    days[1] = rangeFlag ? m_period.dayTo : days[0];
    return 1;
}

// ----------------------------------------------------------------------------- document

CQoVoucherRange CCashFlowSheetDoc::Range() const
{
    CQoVoucherRange range;
    range.unit = GetUnitCode();
    range.year = year;
    range.months[0] = months[0];
    range.months[1] = months[1];
    range.days[0] = days[0];
    range.days[1] = days[1];
    range.includeUnreviewed = includeUnreviewed != 0;
    return range;
}

void CCashFlowSheetDoc::InitDefaults()
{
    // A list of another layout is not this sheet's: it starts afresh.
    if (m_conditions.size() != SC::kEntries)
        m_conditions = QStringList(SC::kEntries, QString());
    SheetConditions c;
    ReadConditionFields<SC>(m_conditions, kSheetFields, c);
    year = c.year;
    months[0] = c.monthFrom;
    months[1] = c.monthTo;
    days[0] = c.dayFrom;
    days[1] = c.dayTo;
    rangeFlag = c.rangeFlag;
    includeUnreviewed = c.includeUnreviewed;
}

void CCashFlowSheetDoc::SaveConditions()
{
    // Positional initialisation: the values must follow the member order of SheetConditions. The
    // first five are all strings, so two of them swapped would still compile.
    const SheetConditions c{year, months[0], months[1], days[0], days[1], rangeFlag, includeUnreviewed};
    m_conditions = WriteConditionFields<SC>(c, kSheetFields, SC::kEntries);
    // The base class call comes last so that it finds the list already up to date.
    CQoDoc::SaveConditions();
}

int CCashFlowSheetDoc::AskConditions(int)
{
    const QString name = m_request.caption.isEmpty() ? GetTitle() : m_request.caption;
    CCashFlowSheetDlg dlg(GetUnitCode(), m_db, QStringLiteral("打开：") + name);
    dlg.year = year;
    dlg.months[0] = months[0];
    dlg.months[1] = months[1];
    dlg.days[0] = days[0];
    dlg.days[1] = days[1];
    dlg.rangeFlag = rangeFlag;
    dlg.includeUnreviewed = includeUnreviewed;
    // A cancelled dialog leaves here before anything is copied back, so the document keeps its
    // former unit and conditions.
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    year = dlg.year;
    months[0] = dlg.months[0];
    months[1] = dlg.months[1];
    days[0] = dlg.days[0];
    days[1] = dlg.days[1];
    rangeFlag = dlg.rangeFlag;
    includeUnreviewed = dlg.includeUnreviewed;
    SetUnit(dlg.UnitCode());
    return 1;
}

void CCashFlowSheetDoc::PutCell(QStringList& row, int identifier, const QString& text) const
{
    // A column that is not shown has no cell: its index is negative and the text is dropped, so
    // callers can set a column without asking whether it is visible.
    const int p = ShownColumnIndex(identifier);
    if (p >= 0 && p < row.size())
        row[p] = text;
}

void CCashFlowSheetDoc::ShowQueryError()
{
    m_rows.clear();
    m_rowFlags.clear();
    const QString error = m_db ? m_db->GetLastError() : QString();
    QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
}

void CCashFlowSheetDoc::QueryRows()
{
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_db)
        return;
    QList<CQords> items;
    QList<double> amounts;
    {
        CQoShowErrors quiet(m_db, false);
        if (!GetCashFlowAmounts(m_db, Range(), items, amounts)) {
            ShowQueryError();
            return;
        }
    }
    for (int i = 0; i < items.size(); ++i) {
        QStringList row;
        QString flags;
        // The blank row comes first because PutCell only writes into cells that exist.
        NewBlankRow(row, flags);
        PutCell(row, 1, items.at(i).GetCode());
        PutCell(row, 2, items.at(i).GetName());
        PutCell(row, 10, DoubleToText(amounts.value(i)));
        m_rows << row;
        m_rowFlags << flags;
    }
}

void CCashFlowSheetDoc::DefineVariables()
{
    // The ends are joined as text, not added: year 2024 with month 03 gives 202403. The head note
    // 时间 prints the result through #book_time.
    SetVariable(QStringLiteral("#book_time"), FormatDateRange(true, year + months[0], year + months[1]),
                QStringLiteral("时间"));
}

void CCashFlowSheetDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base class answers first; for the regeneration command its text and hide flag are then
    // replaced.
    CQoDoc::GetCommandTip(commandId, hide, text);
    if (commandId != CmdRegenerate)
        return;
    text = QStringLiteral("重新生成\n根据现金流量项目和会计科目关联，逐张分析当前时段内的")
        + QStringLiteral("每一张记账凭证，重新生成每张凭证对应的现金流量账，进而重新生成")
        + QStringLiteral("当前时段内的现金流量表");
    if (hide)
        *hide = 0;
}

void CCashFlowSheetDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("现金流量表"));
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetTopNum(3);
}

void CCashFlowSheetDoc::DefineColumns(CQoFormList& form)
{
    // Cleared first so that defining the columns again does not double them. The identifiers 1, 2
    // and 10 are the ones QueryRows passes to PutCell; a change here has to be made there too.
    form.columns.clear();
    AddFormColumn(form.columns, 1, 1010, 0, 0, QStringLiteral("序号/STRING/LEFT/0000"));
    AddFormColumn(form.columns, 2, 5050, 0, 0, QStringLiteral("项    目/STRING/LEFT/0000"));
    AddFormColumn(form.columns, 10, 1414, 2, 2, QStringLiteral("金    额/NUMBER/RIGHT"));
}

int CCashFlowSheetDoc::IsColumnShownByDefault(const CQoFormList&, int)
{
    return 1;
}

void CCashFlowSheetDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 0, 0, 0, 1, 0, QStringLiteral("主体"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(n, 0, 0, 45, 1, 0, QStringLiteral("时间"), QStringLiteral("#book_time"));
    AddFormHeadNote(n, 0, 0, 88, 1, 0, QStringLiteral("页码"), QStringLiteral("#normal_print第 #pp/#pt 页"));
    AddFormHeadNote(n, 0, 0, 89, 1, 0, QStringLiteral("套打页码"), QString());
    AddFormHeadNote(n, 1, 0, 0, 1, 0, QStringLiteral("主管"), QStringLiteral("会计主管：#co_manager"));
    AddFormHeadNote(n, 1, 0, 50, 1, 0, QStringLiteral("打印员"), QStringLiteral("打印：#cur_opr_name"));
}

bool CCashFlowSheetDoc::OnCommand(int commandId)
{
    if (commandId != CmdRegenerate)
        return CQoDoc::OnCommand(commandId);
    // A disabled regeneration does nothing but still counts as handled, so it is not passed on to
    // the base class.
    if (IsCommandEnabled(commandId))
        OnRegenerate();
    return true;
}

bool CCashFlowSheetDoc::IsCommandEnabled(int commandId)
{
    // The command is enabled by the user's right in the accounting module alone; whether the year
    // is open is tested when it runs, in OnRegenerate.
    if (commandId == CmdRegenerate)
        return GetQoListServices().CheckModuleRight(QoModuleAccounting, 41, false) != 0;
    return CQoDoc::IsCommandEnabled(commandId);
}

void CCashFlowSheetDoc::OnRegenerate()
{
    // A year that fails the check stops the command before any record is rebuilt.
    if (!CheckYearOpen())
        return;
    RunCashFlowRegeneration(m_db, Range());
    RefreshViews();
}

void CCashFlowSheetDoc::RefreshViews()
{
    // qobject_cast passes a null through, so the same test covers having no view at all; the
    // document then reloads its rows by itself.
    if (auto* view = qobject_cast<CForthView*>(FindView("CForthView")))
        view->OnRefresh();
    else
        Reload();
}

CQoDocTemplate* MakeCashFlowSheetTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCashFlowSheetDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  // A document of another class gives null here and therefore no
                                  // view, instead of a view on the wrong type.
                                  auto* sheet = qobject_cast<CCashFlowSheetDoc*>(doc);
                                  return sheet ? new CForthView(sheet) : nullptr;
                              },
                              CCashFlowSheetDoc::kTemplateKey, 1);
}
