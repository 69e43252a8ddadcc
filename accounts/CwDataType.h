#pragma once

#include "documents/FormDataType.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CQoDocTemplate;
class CQodbs;

// The two book-keeping modules, the accounting books (module 1, "会计账务") and the cashier
// books (module 2, "出纳账务"): one class whose module id decides what belongs to each. Each
// keeps its accounting parameters, read once from the open data file and again whenever a
// reader passes a connection.
class CCwDataType : public CFormDataType {
public:
    // The number of the branch's first item: 10000 + 100 × module id.
    int Base() const { return 10000 + 100 * m_moduleId; }

    void RegisterTemplates() override;
    void GetTables(QList<CQoTable>& out) override;
    // The module's first rows of a new data file: the carry-forward flags (module 1) or the
    // default banks (module 2).
    int InitNewDataFile(CQodbs* db, int year) override;
    void GetRights(QStringList& codes, QStringList& names) override;
    // The business months of both accounting modules are "会计月", guarded by right 04.
    int GetPeriodRight(QString* name) override;
    void GetTaskNames(QList<int>& numbers, QStringList& names) override;
    // Step 12 names the tables that keep account codes, with their column prefix.
    int TableStep(int step, const QString& text, const QVariant& value, const QString& text2, QString& out,
                  const QList<int>& modules) override;

    void DefineTreeItems() override;
    int ExecuteTreeCommand(int key, int flag) override;

    // ---- The parameter cache ----
    bool ParametersLoaded() const { return m_parametersLoaded; }
    QString CachedParameter(int index) const { return m_parameters.value(index); }
    void SetParameters(const QStringList& values);
    void UnloadParameters();

protected:
    // The module sets its id, caption and number.
    virtual void SetModuleIdentity() = 0;

private:
    QStringList m_parameters;
    bool m_parametersLoaded = false;
};

// 会计账务
class CZwDataType : public CCwDataType {
protected:
    void SetModuleIdentity() override;
};

// 出纳账务
class CXmDataType : public CCwDataType {
protected:
    void SetModuleIdentity() override;
};

// Installs the accounting and cashier modules at start-up, in place of their stand-ins.
void InstallAccountingModules();

// The dialog that keeps the carry-forward flags; the code-table dialogs install it. Until then
// the tree item opens nothing.
using QoFlagsDialogRunner = std::function<void(CQodbs* db)>;
void SetFlagsDialogRunner(QoFlagsDialogRunner runner);

// The dialog of the exchange rates, which the management module (keeper of the rate table)
// installs; until it does the tree item opens nothing. Answers the runner it replaced.
using QoRatesDialogRunner = std::function<int(CQodbs* db)>;
QoRatesDialogRunner SetRatesDialogRunner(QoRatesDialogRunner runner);
const QoRatesDialogRunner& GetRatesDialogRunner();

// The document template of the voucher window (key 101), which the vouchers install. Until they
// do, the tree offers no "操作及查询" under "凭证".
using QoVoucherTemplateMaker = std::function<CQoDocTemplate*()>;
void SetVoucherTemplateMaker(QoVoucherTemplateMaker maker);
