/*
 * Shows the rows an external data interface delivers for a chosen voucher collector and hands them
 * to a dialog that makes an accounting voucher of them. AskConditions settles the collector and
 * then the interface it names, both of which the later steps rely on. The make command checks the
 * unit, the user's right and the rows before it opens the dialog, whose CollectSourceLines lets
 * the collector turn the rows into entry lines. InstallExternalVouchers connects all this to the
 * accounting module and gives the collector code its two callbacks for reading interfaces.
 */
#include "exchange/ZwDrvDoc.h"

#include "accounts/CwDataType.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "documents/DocTemplate.h"
#include "exchange/QoDrvDlg.h"
#include "exchange/QoDrvView.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "shell/ModuleIds.h"
#include "views/FormChildFrm.h"
#include "vouchers/external/ZwDrvDlg.h"

#include <utility>

namespace {

// Empty until a test sets it, and an empty runner means the real dialog is executed.
CZwDrvDoc::CollectorDialogRunner& zwDocCollectorRunner()
{
    static CZwDrvDoc::CollectorDialogRunner runner;
    return runner;
}

CZwDrvDoc::MakerDialogRunner& zwDocMakerRunner()
{
    static CZwDrvDoc::MakerDialogRunner runner;
    return runner;
}

} // namespace

// Hands back the runner that was in place, so a caller can restore it afterwards.
CZwDrvDoc::CollectorDialogRunner CZwDrvDoc::SetCollectorDialogRunner(CollectorDialogRunner runner)
{
    return std::exchange(zwDocCollectorRunner(), std::move(runner));
}

CZwDrvDoc::MakerDialogRunner CZwDrvDoc::SetMakerDialogRunner(MakerDialogRunner runner)
{
    return std::exchange(zwDocMakerRunner(), std::move(runner));
}

void CZwDrvDoc::InitDefaults()
{
    CQoDrvDoc::InitDefaults();
    // The interface's entry holds the collector here; its interface comes with the collector.
    m_collector.SetCode(choices.interfaceCode);
    Data().m_drv.InitSchema();
}

int CZwDrvDoc::AskConditions(int)
{
    CQoDrvData& data = Data();
    data.m_db = Db();
    if (Db())
        Unit().LoadByCode(Db(), GetUnitCode());
    data.m_unit = &Unit();
    CZwDrvDlg dlg(&Unit(), Db(), m_collector.GetCode());
    dlg.SetPurpose(2);
    const CollectorDialogRunner& runner = zwDocCollectorRunner();
    const bool chosen = runner ? runner(dlg) : dlg.exec() == QDialog::Accepted;
    if (!chosen)
        return 0;
    CZwDrv collector;
    // A code that is not found, or a lookup that fails, falls back to the record as the dialog
    // holds it.
    if (collector.FindByCode(Db(), dlg.Record().GetCode(), 0) < 1)
        collector.Copy(CZwDrv(dlg.Record()));
    m_collector = collector;
    const QString drv = m_collector.GetStr(CZwDrv::ColDrv);
    if (drv.isEmpty() || data.m_drv.FindByCode(Db(), drv, 0) < 1) {
        // A collector whose interface is gone opens nothing.
        data.m_drv.InitSchema();
        data.m_drv.Refuse(Db(), 0, drv + QStringLiteral("：此数据接口不存在！"));
        Db()->ShowLastError();
        return 0;
    }
    return 1;
}

// The base works on the interface record, so that record carries the collector's code for the
// length of the base call. With collector 03 on interface 07 the base sees 03, and 07 is back
// afterwards. Without the restore, the record would name the wrong interface.
void CZwDrvDoc::SaveConditions()
{
    CQoDrv& drv = Data().m_drv;
    const QString interfaceCode = drv.GetCode();
    drv.SetCode(m_collector.GetCode());
    CQoDrvDoc::SaveConditions();
    drv.SetCode(interfaceCode);
}

void CZwDrvDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base goes first, so that the text and the hide flag set below have the last word.
    CQoDrvDoc::GetCommandTip(commandId, hide, text);
    if (commandId == kMakeVouchersCommand) {
        text = QStringLiteral("生成记账凭证");
        if (hide)
            *hide = 0;
    }
}

bool CZwDrvDoc::IsCommandEnabled(int commandId)
{
    // Enabled even without rows: OnMakeVouchers does the checks and reports an empty fetch itself.
    if (commandId == kMakeVouchersCommand)
        return true;
    return CQoDrvDoc::IsCommandEnabled(commandId);
}

bool CZwDrvDoc::OnCommand(int commandId)
{
    if (commandId == kMakeVouchersCommand) {
        OnMakeVouchers();
        // True says the command was handled here, even when OnMakeVouchers refused to open the
        // dialog.
        return true;
    }
    return CQoDrvDoc::OnCommand(commandId);
}

bool CZwDrvDoc::OnMakeVouchers()
{
    CQodbs* db = Db();
    if (!db)
        return false;
    if (!CheckLeafUnit(Unit().GetCode(), db)) {
        db->ShowLastError();
        return false;
    }
    if (GetQoListServices().CheckModuleRight(QoModuleAccounting, 12, true) == 0)
        return false;
    CQoDrvData& data = Data();
    if (data.m_rows.isEmpty()) {
        db->ReportError(QStringLiteral("无数据"));
        return false;
    }
    CDrvCerDlg dlg(data, m_collector);
    if (const MakerDialogRunner& runner = zwDocMakerRunner())
        runner(dlg);
    else
        dlg.exec();
    // The dialog was run; whether a voucher came of it is not reported.
    return true;
}

// ---------------------------------------------------------------------------------------------
// The voucher maker

CDrvCerDlg::CDrvCerDlg(CQoDrvData& data, const CZwDrv& collector, QWidget* parent)
    : CDrvCerDlg(std::make_unique<QString>(data.m_unit ? data.m_unit->GetCode() : QString()), data, collector, parent)
{
}

// The base is constructed before the members, so the unit's text must already exist when its
// address is passed on. Moving the pointer into m_unitCode afterwards leaves the string at the
// same address.
CDrvCerDlg::CDrvCerDlg(std::unique_ptr<QString> unit, CQoDrvData& data, const CZwDrv& collector, QWidget* parent)
    : CCerMakerDlg(QoLedgerBook1, unit.get(), data.m_db, parent)
    , m_unitCode(std::move(unit))
    , m_data(data)
    , m_collector(collector)
{
    Header().GetStr(CCwBill::ColDate) = CompleteDateText(data.m_beginDate);
    mergeLines = collector.GetLong(CZwDrv::ColMerge) == 1;
}

bool CDrvCerDlg::CollectSourceLines()
{
    // The year is the first four characters of the header's month: 2023 for 202303.
    CQodbs* db = m_data.m_db;
    QString error;
    if (!CheckDateYear(Header().GetStr(CCwBill::ColMonth).left(4), &error)) {
        db->SetErrorText(error);
        return false;
    }
    const CQoDrvSource source(m_data);
    // Only a negative result is a failure; zero lines still count as collected.
    return m_collector.MakeEntryLines(source, Header(), Lines()) >= 0;
}

// ---------------------------------------------------------------------------------------------
// Installation

namespace {

CQoDocTemplate* makeCollectorDocTemplate()
{
    RegisterFrameToolBar(CZwDrvDoc::kTemplateKey,
                         {CZwDrvDoc::kMakeVouchersCommand, 0, CQoDrvDoc::kChooseSourceCommand, 0, QoCmd::Help});
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CZwDrvDoc; },
                              []() -> CQoChildFrm* { return new CFormChildFrm(CZwDrvDoc::kTemplateKey); },
                              [](CVrlDoc* doc) -> QWidget* { return new CQoDrvView(qobject_cast<CQoDrvDoc*>(doc)); },
                              CZwDrvDoc::kTemplateKey, 1);
}

// Returns 1 when loaded, 0 when the code is unknown and -1 on an error; columns changes only on 1.
int loadInterfaceFields(CQodbs* db, const CQodw* unit, const QString& code, CQoDbColArray& columns)
{
    CQoDrvData reader;
    reader.m_db = db;
    reader.m_unit = const_cast<CQodw*>(unit);
    const int found = reader.m_drv.FindByCode(db, code, 0);
    if (found < 1)
        return found < 0 ? -1 : 0;
    // Only the fields are wanted: the rows of today are as good as any.
    const QString today = db->GetServerTime(QStringLiteral("%Y%m%d"));
    reader.m_beginDate = today;
    reader.m_endDate = today;
    if (reader.FetchData() < 0)
        return -1;
    columns = reader.m_columns;
    return 1;
}

int listInterfaces(CQodbs* db, QStringList& items)
{
    QList<CQords> rows;
    CQoDrv reader;
    if (CQordsSql::Select(reader, db, 0, QString(), &rows) < 0)
        return -1;
    for (const CQords& row : std::as_const(rows))
        items << row.GetCode() + u' ' + row.GetName();
    // The count includes whatever the caller's list already held.
    return int(items.size());
}

} // namespace

void InstallExternalVouchers()
{
    InstallExternalCollectorTables();
    InstallDrvPasswordQuestion();
    SetZwDrvFieldLoader(&loadInterfaceFields);
    SetZwDrvInterfaceLister(&listInterfaces);
    SetAccountingTemplateMaker(CZwDrvDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        // Other modules get no template for this key.
        return moduleId == QoModuleAccounting ? makeCollectorDocTemplate() : nullptr;
    });
}
