#pragma once

#include "exchange/QoDrvDoc.h"
#include "vouchers/CerMakerDlg.h"
#include "vouchers/external/ZwDrv.h"

#include <functional>
#include <memory>

class CDrvCerDlg;
class CZwDrvDlg;

// The rows an interface reader fetched, as the voucher collectors read them.
class CQoDrvSource : public CZwDrvSource {
public:
    explicit CQoDrvSource(const CQoDrvData& data)
        : m_data(data)
    {
    }
    const CQoDbColArray& Columns() const override { return m_data.m_columns; }
    const QList<CQords>& Rows() const override { return m_data.m_rows; }
    CQodbs* Db() const override { return m_data.m_db; }
    const CQodw* Unit() const override { return m_data.m_unit; }
    QString BeginDate() const override { return m_data.m_beginDate; }
    QString EndDate() const override { return m_data.m_endDate; }

private:
    const CQoDrvData& m_data;
};

// 外部数据采集器 (document 514): the external data of a collector's interface, with the command
// "生成记账凭证" that turns the fetched rows into an accounting voucher. The document's
// conditions keep the collector's code where the plain document keeps the interface's.
class CZwDrvDoc : public CQoDrvDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 514;
    static constexpr int kMakeVouchersCommand = 43029;

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    void SaveConditions() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // Command 43029; false when nothing was opened.
    bool OnMakeVouchers();

    CZwDrv& Collector() { return m_collector; }
    CQoDrvData& Data() { return Grid()->m_data; }

    // Tests run the dialogs: the collector choice (true when ended with "打开") and the maker.
    using CollectorDialogRunner = std::function<bool(CZwDrvDlg& dlg)>;
    static CollectorDialogRunner SetCollectorDialogRunner(CollectorDialogRunner runner);
    using MakerDialogRunner = std::function<void(CDrvCerDlg& dlg)>;
    static MakerDialogRunner SetMakerDialogRunner(MakerDialogRunner runner);

private:
    CZwDrv m_collector;
};

// "凭证生成器" over the fetched rows of a collector: one accounting voucher dated on the
// fetch's begin date, its lines merged when the collector says so.
class CDrvCerDlg : public CCerMakerDlg {
    Q_OBJECT
public:
    CDrvCerDlg(CQoDrvData& data, const CZwDrv& collector, QWidget* parent = nullptr);

    bool CollectSourceLines() override;

private:
    // The unit the maker works on lives beside the dialog: the base holds it by address.
    CDrvCerDlg(std::unique_ptr<QString> unit, CQoDrvData& data, const CZwDrv& collector, QWidget* parent);

    std::unique_ptr<QString> m_unitCode;
    CQoDrvData& m_data;
    CZwDrv m_collector;
};

// The document 514 of the accounting module, the collector tables and the field loader of the
// collector dialog.
void InstallExternalVouchers();
