/*
 * Shows the operation log as a form filtered by date, operator, computer, module and function, and
 * lets the matching records be deleted. The filter lives in the document's fields; the filter pane
 * writes a choice there and asks the document to refresh, which queries the log anew. The date is
 * one text prefix of 0, 4, 6 or 8 digits, so a year, month or day is chosen by lengthening it. The
 * frame puts the pane above the rows on first show, after which commands go to the rows view.
 */
#include "sysadmin/QoLogDoc.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CommandTarget.h"
#include "controls/app/NewCtrl.h"
#include "documents/DocTemplate.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/TextPieces.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"
#include "shell/QoLog.h"
#include "shell/SysTab.h"
#include "views/ForthView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>

namespace {

constexpr int kClearLog = 43007;

// Empty or non-numeric text gives -1, which stands for no choice in the module and function
// filters.
int toNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : -1;
}

// The number at the start of a "%d %s" item; -1 for the empty item.
int leadingNumber(const QString& item)
{
    // An item such as "12 abc" gives 12.
    return toNumber(GetFirstWord(item));
}

} // namespace

// ----------------------------------------------------------------------------- the document

void CQoLogDoc::InitDefaults()
{
    // A saved list of another length is discarded as a whole, since its positions could not be
    // relied on. The default is the server's current month, such as "202405", with no other limit;
    // without a database the date is empty too.
    if (m_conditions.size() != kConditionCount) {
        const QString month = m_db ? m_db->GetServerTime(QStringLiteral("%Y%m")) : QString();
        m_conditions = QStringList{month, QString(), QString(), QStringLiteral("-1"), QStringLiteral("-1")};
    }
    datePrefix = m_conditions.at(CondDate);
    computer = m_conditions.at(CondComputer);
    oprText = m_conditions.at(CondOperator);
    module = toNumber(m_conditions.at(CondModule));
    function = toNumber(m_conditions.at(CondFunction));
    CQoDoc::InitDefaults();
    m_title = QStringLiteral("操作日志");
}

void CQoLogDoc::SaveConditions()
{
    // The order must match the Cond positions InitDefaults reads.
    m_conditions = QStringList{datePrefix, computer, oprText, QString::number(module), QString::number(function)};
    CQoDoc::SaveConditions();
}

int CQoLogDoc::AskConditions(int)
{
    CQoApp* app = GetQoApp();
    // With logging switched off the user is told and 0 is returned. Without an application object
    // the check is skipped.
    if (app && app->SysTab().logSwitch == 0) {
        QoShowMessage(QStringLiteral("日志开关未打开！"), QoMsgKind::Error);
        return 0;
    }
    return 1;
}

void CQoLogDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("操作日志"));
    form.SetTopNum(1);
}

void CQoLogDoc::DefineColumns(CQoFormList& form)
{
    // Cleared first so that a second call does not double the columns. The ids below are the ones
    // QueryRows fills by; an id changed here must change there too.
    form.columns.clear();
    const struct {
        int id;
        int size;
        const char* spec;
    } columns[] = {
        {2, 202, "年/STRING/MID"},        {3, 202, "月/STRING/MID"},          {4, 202, "日/STRING/MID"},
        {5, 505, "年月日/STRING/MID"},    {106, 404, "月日/STRING/MID"},      {107, 707, "时分秒/STRING/MID"},
        {8, 303, "时分/STRING/MID"},      {9, 202, "时/STRING/MID"},          {10, 202, "分/STRING/MID"},
        {11, 202, "秒/STRING/MID"},       {120, 808, "操作员/STRING/LEFT"},   {21, 505, "操作模块号/STRING/MID"},
        {122, 1010, "操作模块/STRING/LEFT"}, {130, 1212, "客户端/STRING/LEFT"}, {123, 5050, "操作内容/STRING/LEFT"},
    };
    for (const auto& c : columns)
        AddFormColumn(form.columns, c.id, c.size, 0, 0, QString::fromUtf8(c.spec));
}

void CQoLogDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    AddFormHeadNote(form.headNotes, 0, 0, 48, 1, 0, QStringLiteral("页码"), QString());
    AddFormHeadNote(form.headNotes, 0, 0, 49, 1, 0, QStringLiteral("套打页码"), QString());
    AddFormHeadNote(form.headNotes, 1, 0, 0, 0, 0, QStringLiteral("主体名"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(form.headNotes, 1, 0, 60, 0, 0, QStringLiteral("主管"), QStringLiteral("主管：#co_manager"));
    AddFormHeadNote(form.headNotes, 1, 0, 80, 1, 0, QStringLiteral("制表员"), QStringLiteral("制表：#cur_opr_name"));
}

// Shared by the query and the deletion, so clearing the log uses the same conditions as the list
// on screen.
QString CQoLogDoc::BuildWhere() const
{
    return CQoLog::BuildWhere(datePrefix, module, function, oprText, computer, QString());
}

void CQoLogDoc::QueryRows()
{
    // Emptied before anything can fail, so a missing database or a failed query leaves no old rows
    // behind.
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_db)
        return;
    QStringList cols[6];
    // The result columns are read below by their position in this Select: 0 is the time, 1 and 2
    // the type and task numbers, then operator, computer and note. The time is text from year down
    // to second, so descending text order puts the newest first.
    const QString sql = QStringLiteral("Select sT,nType,nTaskID,sOp,sComputer,sNote From QoLog %1 Order By sT DESC")
                            .arg(BuildWhere());
    if (m_db->QueryColumns(sql, cols, 6) < 0)
        return;
    // A column that is not shown has no place in the row, and its value is dropped.
    const auto put = [this](QStringList& row, int id, const QString& text) {
        const int p = ShownColumnIndex(id);
        if (p >= 0 && p < row.size())
            row[p] = text;
    };
    for (qsizetype r = 0; r < cols[0].size(); ++r) {
        // Padding gives a short time the full 14 places to cut from. "20240315093045" yields
        // 2024.03.15 for column 5 and 09:30:45 for column 107.
        const QString t = cols[0].at(r).leftJustified(14, u' ');
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        put(row, 2, t.mid(0, 4));
        put(row, 3, t.mid(4, 2));
        put(row, 4, t.mid(6, 2));
        put(row, 5, QStringLiteral("%1.%2.%3").arg(t.mid(0, 4), t.mid(4, 2), t.mid(6, 2)));
        put(row, 106, QStringLiteral("%1.%2").arg(t.mid(4, 2), t.mid(6, 2)));
        put(row, 107, QStringLiteral("%1:%2:%3").arg(t.mid(8, 2), t.mid(10, 2), t.mid(12, 2)));
        put(row, 8, QStringLiteral("%1:%2").arg(t.mid(8, 2), t.mid(10, 2)));
        put(row, 9, t.mid(8, 2));
        put(row, 10, t.mid(10, 2));
        put(row, 11, t.mid(12, 2));
        put(row, 120, cols[3].at(r));
        put(row, 21, cols[2].at(r));
        QString name;
        // The type and the task number together give the name shown; column 21 above keeps the
        // bare task number.
        GetLogTaskName(name, cols[1].at(r).toInt(), cols[2].at(r).toInt());
        put(row, 122, name);
        put(row, 130, cols[4].at(r));
        put(row, 123, cols[5].at(r));
        m_rows << row;
        // Flags and rows are appended together, so the same index serves both lists.
        m_rowFlags << flags;
    }
}

void CQoLogDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    if (commandId == kClearLog) {
        text = QStringLiteral("删除");
        if (hide)
            *hide = 0;
        return;
    }
    CQoDoc::GetCommandTip(commandId, hide, text);
}

bool CQoLogDoc::OnCommand(int commandId)
{
    if (commandId == kClearLog) {
        OnClearLog();
        return true;
    }
    return CQoDoc::OnCommand(commandId);
}

bool CQoLogDoc::IsCommandEnabled(int commandId)
{
    // Clearing stays enabled even without a database; OnClearLog checks for one itself.
    return commandId == kClearLog || CQoDoc::IsCommandEnabled(commandId);
}

// Returns 1 once the deletion is committed, and 0 when the user declines or a step fails. Each
// failing step leaves the block without Commit.
int CQoLogDoc::OnClearLog()
{
    if (!m_db || QoAskQuestion(QStringLiteral("真的要删除当前日志表中的日志记录吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return 0;
    {
        CQoTransaction trans(m_db, CQoTransaction::ShowErrors);
        if (!trans)
            return 0;
        trans.SetShowOnRollback(true);
        // With no filter set the condition may be empty, which would leave a trailing blank; the
        // statement then deletes the whole log.
        if (!m_db->Execute(QStringLiteral("Delete From QoLog %1").arg(BuildWhere()).trimmed()))
            return 0;
        // Written after the deletion so that the new record is not removed by it, and in the same
        // transaction so that the two succeed or fail together.
        if (WriteQoLog(m_db, 0, 11, QStringLiteral("清除日志")) <= 0)
            return 0;
        if (!trans.Commit())
            return 0;
    }
    // Runs after the block has closed the transaction object, so the list shows the committed
    // state.
    Refresh();
    return 1;
}

void CQoLogDoc::Refresh()
{
    // With a rows view open the refresh goes through it; otherwise the document just queries
    // again.
    if (auto* view = qobject_cast<CForthView*>(FindView("CForthView")))
        view->OnRefresh();
    else
        Requery();
}

// ----------------------------------------------------------------------------- the filter form

CQoLogView::CQoLogView(CQoLogDoc* doc, QWidget* parent)
    : CVrlFormView(759, parent)
    , m_doc(doc)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    const auto combo = [this](int id) {
        auto* c = NewCtrl<QComboBox>(this, id);
        c->setMinimumWidth(80);
        return c;
    };
    grid->addWidget(new QLabel(QStringLiteral("日期:"), this), 0, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(combo(1065));
    dateRow->addWidget(new QLabel(QStringLiteral("年"), this));
    dateRow->addWidget(combo(1001));
    dateRow->addWidget(new QLabel(QStringLiteral("月"), this));
    dateRow->addWidget(combo(1066));
    dateRow->addWidget(new QLabel(QStringLiteral("日"), this));
    grid->addLayout(dateRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员："), this), 0, 2);
    grid->addWidget(combo(1068), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("客户端:"), this), 0, 4);
    grid->addWidget(combo(1067), 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("模块："), this), 1, 0);
    grid->addWidget(combo(1070), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("功  能："), this), 1, 2);
    grid->addWidget(combo(1069), 1, 3, 1, 3);
    grid->setColumnStretch(5, 1);

    const struct {
        int id;
        void (CQoLogView::*handler)();
    } handlers[] = {
        {1065, &CQoLogView::OnYearChosen},     {1001, &CQoLogView::OnMonthChosen},
        {1066, &CQoLogView::OnDayChosen},      {1067, &CQoLogView::OnComputerChosen},
        {1068, &CQoLogView::OnOperatorChosen}, {1069, &CQoLogView::OnFunctionChosen},
        {1070, &CQoLogView::OnModuleChosen},
    };
    // The combos must exist by now, as they are looked up by id. The activated signal comes from
    // the user's choice and not from setCurrentIndex, so filling the combos in code starts no
    // refresh.
    for (const auto& h : handlers)
        connect(Combo(h.id), &QComboBox::activated, this, h.handler);
}

// Null for an unknown id. Callers use the result unchecked, so the ids they pass must be created
// in the constructor.
QComboBox* CQoLogView::Combo(int id) const
{
    return qobject_cast<QComboBox*>(FindCtrl(this, id));
}

// Puts a blank item for no filter at index 0, then selects the wanted value. With 2023 and 2024
// listed, wanting 2024 selects index 2 and returns true; wanting 2019 selects the blank and
// returns false, which tells the caller to drop the stored value.
bool CQoLogView::fill(QComboBox* combo, const QStringList& values, const QString& wanted)
{
    combo->clear();
    combo->addItem(QString());
    combo->addItems(values);
    const int at = wanted.isEmpty() ? -1 : combo->findText(wanted, Qt::MatchExactly);
    combo->setCurrentIndex(at > 0 ? at : 0);
    return at > 0 || wanted.isEmpty();
}

bool CQoLogView::selectNumbered(QComboBox* combo, int number)
{
    // The blank after the number keeps 1 from matching "12 abc". A negative number selects the
    // blank item and returns false.
    const int at = number < 0 ? -1 : combo->findText(QStringLiteral("%1 ").arg(number), Qt::MatchStartsWith);
    combo->setCurrentIndex(at > 0 ? at : 0);
    return at > 0;
}

void CQoLogView::OnInitialUpdate()
{
    CVrlFormView::OnInitialUpdate();
    if (!m_doc)
        return;
    CQodbs* db = m_doc->Db();
    QString& prefix = m_doc->datePrefix;

    QStringList years;
    CQoLog::ListDateParts(db, QString(), &years);
    const int length = int(prefix.size());
    // A length such as 5 or 7 cuts a month or day in half.
    const bool usable = length == 0 || length == 4 || length == 6 || length == 8;
    // A prefix that is no year, month or day, or whose year the log no longer has, is dropped.
    if (!fill(Combo(1065), years, prefix.left(4)) || !usable) {
        prefix.clear();
        Combo(1065)->setCurrentIndex(0);
    }
    // Also fills the days, so the date is settled from year to day in this one call.
    FillMonthCombo();

    QStringList values;
    CQoLog::ListDistinct(db, QStringLiteral("sOp"), &values);
    // An operator no longer in the log is dropped from the filter, so the field agrees with the
    // blank the combo shows.
    if (!fill(Combo(1068), values, m_doc->oprText))
        m_doc->oprText.clear();
    values.clear();
    CQoLog::ListDistinct(db, QStringLiteral("sComputer"), &values);
    if (!fill(Combo(1067), values, m_doc->computer))
        m_doc->computer.clear();

    QStringList modules;
    if (CQoApp* app = GetQoApp()) {
        for (CQoDataType* type : app->DataTypes())
            modules << QStringLiteral("%1 %2").arg(type->ModuleId()).arg(type->Caption());
    }
    // Filled without a wanted text because the document stores just the number; selectNumbered
    // then finds the item.
    fill(Combo(1070), modules, QString());
    if (!selectNumbered(Combo(1070), m_doc->module))
        m_doc->module = -1;
    // Must follow the module's selection, since the functions listed are those of the module now
    // in the document.
    FillFunctionCombo();
}

void CQoLogView::FillMonthCombo()
{
    QString& prefix = m_doc->datePrefix;
    QStringList months;
    if (prefix.size() >= 4)
        CQoLog::ListDateParts(m_doc->Db(), prefix.left(4), &months);
    // A month the log lacks for this year cuts the prefix back to the year: "20240315" becomes
    // "2024" when 03 is not listed, and the day goes with it.
    if (!fill(Combo(1001), months, prefix.mid(4, 2)) || prefix.size() < 6)
        prefix = prefix.left(4);
    Combo(1001)->setEnabled(!prefix.isEmpty());
    // The day list depends on the prefix as just corrected.
    FillDayCombo();
}

void CQoLogView::FillDayCombo()
{
    QString& prefix = m_doc->datePrefix;
    QStringList days;
    if (prefix.size() >= 6)
        CQoLog::ListDateParts(m_doc->Db(), prefix.left(6), &days);
    // The fill inside the condition also loads the combo. A day the log lacks cuts the prefix to
    // the month, while a valid day leaves it whole. Without a month the other branch leaves just
    // the blank item.
    if (prefix.size() >= 6 && (!fill(Combo(1066), days, prefix.mid(6, 2)) || prefix.size() < 8))
        prefix = prefix.left(6);
    else if (prefix.size() < 6)
        fill(Combo(1066), days, QString());
    Combo(1066)->setEnabled(prefix.size() > 5);
}

void CQoLogView::FillFunctionCombo()
{
    QStringList items;
    // Without a module the list holds just the blank item, since function numbers have meaning
    // only within a module.
    if (CQoApp* app = GetQoApp(); app && m_doc->module >= 0) {
        for (CQoDataType* type : app->DataTypes()) {
            if (type->ModuleId() != m_doc->module)
                continue;
            QList<int> numbers;
            QStringList names;
            type->GetTaskNames(numbers, names);
            for (qsizetype i = 0; i < numbers.size() && i < names.size(); ++i)
                items << QStringLiteral("%1 %2").arg(numbers.at(i)).arg(names.at(i));
            break;
        }
    }
    fill(Combo(1069), items, QString());
    // A function the module does not offer is reset to -1, so the query does not filter by
    // something the combo cannot show.
    if (m_doc->module < 0 || !selectNumbered(Combo(1069), m_doc->function))
        m_doc->function = -1;
}

void CQoLogView::refreshIf(bool changed)
{
    if (changed && m_doc)
        m_doc->Refresh();
}

void CQoLogView::OnYearChosen()
{
    QString& prefix = m_doc->datePrefix;
    const QString before = prefix;
    const QString year = Combo(1065)->currentText();
    // A chosen month and day are carried to the new year: "20240315" with 2023 becomes "20230315".
    // FillMonthCombo then cuts what the log lacks there. A blank year clears the whole date.
    prefix = prefix.size() > 5 && !year.isEmpty() ? year + prefix.mid(4) : year;
    FillMonthCombo();
    // Compared after the correction, so it is the final prefix that decides about the query.
    refreshIf(prefix != before);
}

void CQoLogView::OnMonthChosen()
{
    QString& prefix = m_doc->datePrefix;
    const QString before = prefix;
    const QString month = Combo(1001)->currentText();
    // Keeps the day when there is one: "20240315" with 04 becomes "20240415", and FillDayCombo
    // drops the day if the log lacks it. A blank month leaves the year.
    prefix = prefix.size() > 7 && !month.isEmpty() ? prefix.left(4) + month + prefix.mid(6) : prefix.left(4) + month;
    FillDayCombo();
    refreshIf(prefix != before);
}

void CQoLogView::OnDayChosen()
{
    QString& prefix = m_doc->datePrefix;
    const QString before = prefix;
    // The day combo is enabled once the prefix has a month, so the first six digits are complete
    // here. A blank day falls back to the month.
    prefix = prefix.left(6) + Combo(1066)->currentText();
    refreshIf(prefix != before);
}

void CQoLogView::OnComputerChosen()
{
    const QString before = std::exchange(m_doc->computer, Combo(1067)->currentText());
    refreshIf(m_doc->computer != before);
}

void CQoLogView::OnOperatorChosen()
{
    const QString before = std::exchange(m_doc->oprText, Combo(1068)->currentText());
    refreshIf(m_doc->oprText != before);
}

void CQoLogView::OnFunctionChosen()
{
    // The blank item gives -1 and so lifts the filter.
    const int before = std::exchange(m_doc->function, leadingNumber(Combo(1069)->currentText()));
    refreshIf(m_doc->function != before);
}

void CQoLogView::OnModuleChosen()
{
    const int before = std::exchange(m_doc->module, leadingNumber(Combo(1070)->currentText()));
    // A function number the new module also offers stays selected; otherwise it is reset. This
    // must happen before the refresh, which queries with both numbers.
    if (m_doc->module != before)
        FillFunctionCombo();
    refreshIf(true);
}

// ----------------------------------------------------------------------------- the frame

CQoLogChildFrm::CQoLogChildFrm()
    : CFormChildFrm1(kResourceId)
{
    setObjectName(QStringLiteral("CQoLogChildFrm"));
}

void CQoLogChildFrm::showEvent(QShowEvent* event)
{
    // The panes are in place before the base class handles the first show; later shows return
    // early.
    placePanes();
    CFormChildFrm1::showEvent(event);
}

void CQoLogChildFrm::placePanes()
{
    // Set once the panes are placed, so a second splitter is not built. If the view or document
    // was not the expected one, the next show tries again.
    if (m_rows)
        return;
    auto* rows = qobject_cast<CForthView*>(View());
    auto* doc = rows ? qobject_cast<CQoLogDoc*>(rows->Doc()) : nullptr;
    if (!doc)
        return;
    // Kept because the frame's view becomes the splitter below, and CommandTarget still needs the
    // rows.
    m_rows = rows;
    auto* filter = new CQoLogView(doc);
    m_filter = filter;
    doc->AddView(filter);
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(filter);
    splitter->addWidget(rows);
    // A ninth of the height for the filter, the rest for the rows.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 8);
    // Before the first layout the height can be very small; the minimum of 360 gives the panes 40
    // and 320.
    const int h = qMax(360, height());
    splitter->setSizes({h / 9, 8 * h / 9});
    SetSplitter(splitter);
    SetView(splitter);
    // Fills the combos from the document's filter, correcting stored values the log no longer has.
    filter->OnInitialUpdate();
}

CQoCmdTarget* CQoLogChildFrm::CommandTarget() const
{
    // Commands go to the rows view rather than to the splitter; until the panes are placed the
    // base class decides.
    return m_rows ? static_cast<CQoCmdTarget*>(m_rows.data()) : CFormChildFrm1::CommandTarget();
}

CQoDocTemplate* MakeLogTemplate()
{
    RegisterFrameToolBar(CQoLogChildFrm::kResourceId,
                         {QoCmd::Print, QoCmd::PrintPreview, 0, kClearLog, 0, QoCmd::Refresh, 0, QoCmd::Help});
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CQoLogDoc; },
                              []() -> CQoChildFrm* { return new CQoLogChildFrm; },
                              [](CVrlDoc* doc) -> QWidget* {
                                  // Makes just the rows view; the frame adds the filter pane
                                  // later. A document of another class gets no view.
                                  auto* log = qobject_cast<CQoLogDoc*>(doc);
                                  return log ? new CForthView(log) : nullptr;
                              },
                              CQoLogDoc::kTemplateKey, 1);
}
