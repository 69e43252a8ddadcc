/*
 * Keeps the query and the fetched rows of one data interface together for its window. InitDefaults
 * reads the query from the condition list, AskConditions lets the operator pick an interface and
 * copies its record to the grid's reader, the view passes the period in through SetPeriod, and
 * SaveConditions writes the query back. Period and source file are held both in choices and in the
 * reader m_grid->m_data, so a change has to reach both.
 */
#include "exchange/QoDrvDoc.h"

#include "documents/ConditionFields.h"
#include "exchange/QoDrvDlg.h"
#include "foundation/database/Qodbs.h"

#include <QFileDialog>

namespace {

using DC = CQoDrvDoc::Choices;
// One table serves both reading and writing, so a new condition needs a line here besides its enum
// value and its Choices field.
const QoConditionField<DC> kDrvFields[] = {
    {CQoDrvDoc::CondBegin, &DC::begin},   {CQoDrvDoc::CondEnd, &DC::end},
    {CQoDrvDoc::CondRange, &DC::range},   {CQoDrvDoc::CondInterface, &DC::interfaceCode},
    {CQoDrvDoc::CondSource, &DC::source},
};

CQoDrvDoc::DrvDialogRunner& drvDocDialogRunner()
{
    static CQoDrvDoc::DrvDialogRunner runner;
    return runner;
}

CQoDrvDoc::DrvFilePicker& drvDocFilePicker()
{
    static CQoDrvDoc::DrvFilePicker picker;
    return picker;
}

} // namespace

CQoDrvDoc::DrvDialogRunner CQoDrvDoc::SetDialogRunner(DrvDialogRunner runner)
{
    // After the swap the parameter holds the previous runner, which lets a caller put it back
    // later. An empty runner means the real dialog is used.
    std::swap(drvDocDialogRunner(), runner);
    return runner;
}

CQoDrvDoc::DrvFilePicker CQoDrvDoc::SetFilePicker(DrvFilePicker picker)
{
    std::swap(drvDocFilePicker(), picker);
    return picker;
}

CQoDrvDoc::CQoDrvDoc()
    : m_grid(std::make_unique<CQoDrvGrid>())
{
}

CQoDrvDoc::~CQoDrvDoc() = default;

void CQoDrvDoc::InitDefaults()
{
    CVrlDoc::InitDefaults();
    QStringList& conditions = Conditions();
    // A list of any other length is replaced whole, so that an entry exists for each index in
    // kDrvFields.
    if (conditions.size() != kConditionCount)
        conditions = QStringList(kConditionCount, QString());
    choices = Choices();
    ReadConditionFields<DC>(conditions, kDrvFields, choices);
    m_grid->m_data.m_drv.SetCode(choices.interfaceCode);
}

int CQoDrvDoc::AskConditions(int openMode)
{
    CQoDrvData& data = m_grid->m_data;
    data.m_db = Db();
    if (Db())
        m_unit.LoadByCode(Db(), GetUnitCode());
    data.m_unit = &m_unit;
    CQoDrvDlg dlg(&m_unit, Db(), data.m_drv.GetCode());
    dlg.SetPurpose(2);
    // The dialog works on its own reader. Its rows and columns come back only after acceptance, so
    // a cancel leaves those of the grid as they were.
    dlg.m_reader.CopyFrom(data);
    dlg.m_reader.m_rows = data.m_rows;
    dlg.m_reader.m_columns = data.m_columns;
    const DrvDialogRunner& runner = drvDocDialogRunner();
    const bool opened = runner ? runner(dlg) : dlg.exec() == QDialog::Accepted;
    if (!opened)
        return 0;
    data.m_rows = dlg.m_reader.m_rows;
    data.m_columns = dlg.m_reader.m_columns;
    CQoDrv chosen;
    // The record is read again from the database by its code; only when that finds nothing is the
    // dialog's own record taken.
    if (chosen.FindByCode(Db(), dlg.Record().GetCode(), 0) < 1)
        chosen.Copy(CQoDrv(dlg.Record()));
    data.m_drv.Copy(chosen);
    return 1;
}

void CQoDrvDoc::SetPeriod(const QString& begin, const QString& end, bool range)
{
    CQoDrvData& data = m_grid->m_data;
    data.m_beginDate = begin;
    // Without a range the reader gets one day, while choices keeps the end as entered. With begin
    // 20240105, end 20240131 and no range, the reader covers 20240105 to 20240105 and choices.end
    // stays 20240131.
    data.m_endDate = range ? end : begin;
    choices.begin = begin;
    choices.end = end;
    choices.range = range;
}

void CQoDrvDoc::SaveConditions()
{
    // The list written names the grid's interface; the choices stay as they are, for a
    // document that stays open when its sibling does not.
    Choices stored = choices;
    stored.interfaceCode = m_grid->m_data.m_drv.GetCode();
    Conditions() = WriteConditionFields<DC>(stored, kDrvFields, kConditionCount);
    SetUnit(m_unit.GetCode());
    CVrlDoc::SaveConditions();
}

void CQoDrvDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CVrlDoc::GetCommandTip(commandId, hide, text);
    switch (commandId) {
    case 43030:
    case 57605:
    case 57607:
    case 57609:
    case 57634:
        if (hide)
            *hide = 1;
        break;
    case kChooseSourceCommand:
        text = QStringLiteral("数据源");
        if (hide)
            *hide = IsCommandEnabled(commandId) ? 0 : 1;
        break;
    default:
        break;
    }
}

bool CQoDrvDoc::IsCommandEnabled(int commandId)
{
    // The same five commands are hidden in GetCommandTip; keep the two lists in step.
    switch (commandId) {
    case 43030:
    case 57605:
    case 57607:
    case 57609:
    case 57634:
        return false;
    case kChooseSourceCommand: {
        const QString drv = m_grid->m_data.m_drv.GetDrv();
        return drv == QLatin1String("XBase") || drv == QLatin1String("Excel");
    }
    default:
        return CVrlDoc::IsCommandEnabled(commandId);
    }
}

bool CQoDrvDoc::OnCommand(int commandId)
{
    if (commandId == kChooseSourceCommand) {
        OnChooseSource();
        // The command counts as handled even when the operator cancels the file question.
        return true;
    }
    return CVrlDoc::OnCommand(commandId);
}

bool CQoDrvDoc::OnChooseSource()
{
    CQoDrv& drv = m_grid->m_data.m_drv;
    // The remembered file goes into the record first, as the starting point of the file question.
    drv.GetStr(CQoDrv::ColDba) = choices.source;
    QString filter;
    if (drv.GetDrv() == QLatin1String("Excel"))
        filter = QStringLiteral("Excel表格文档(*.xls *.xlsx)");
    else if (drv.GetDrv() == QLatin1String("XBase"))
        filter = QStringLiteral("DBF数据库文件(*.dbf)");
    else
        return false;
    const DrvFilePicker& picker = drvDocFilePicker();
    const QString path = picker ? picker(drv.GetStr(CQoDrv::ColDba), filter)
                                : QFileDialog::getOpenFileName(nullptr, QString(), drv.GetStr(CQoDrv::ColDba), filter);
    if (path.isEmpty())
        return false;
    drv.GetStr(CQoDrv::ColDba) = path;
    choices.source = path;
    // This fetches again, so the new path must already be in the record.
    m_grid->SetupColumns();
    return true;
}
