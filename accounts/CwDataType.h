#pragma once

#include "documents/FormDataType.h"
#include "shell/ModuleIds.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CCwPrjDlg;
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
    // The module's part of the repair of an older data file, through the handler the data
    // exchange installs (ModuleStepHooks.h); 1 when there is none.
    int UpgradeDataFile(CQodbs* db, int version, int build) override;
    void GetRights(QStringList& codes, QStringList& names) override;
    // The business months of both accounting modules are "会计月", guarded by right 04.
    int GetPeriodRight(QString* name) override;
    void GetTaskNames(QList<int>& numbers, QStringList& names) override;
    // The table steps: 12 the tables that keep account codes, with their column prefix; 14
    // whether the year can be carried forward (month 12 or later in text2); 15 the period-end
    // checks of one unit (text2 "unit\nperiod"); 32 the unit overview's columns; 33 the value
    // of one of them (text2 the period and the column number) on the connection in value
    // (QoConnectionValue; none: the open data file). The standard-interface exports and
    // imports (3-5, 10, 11, 20-24, 34) and the conversion from other programs (30, 31) go to
    // the handlers of ModuleStepHooks.h.
    int TableStep(int step, const QString& text, const QVariant& value, const QString& text2, QString& out,
                  const QList<int>& modules) override;
    // The period-end checks of one unit (empty: all) up to the period; the first finding in
    // out and 0.
    int CheckUnitPeriod(CQodbs* db, const QString& unit, const QString& period, QString& out);
    // "×" in out when the unit overview's column holds for the period, else empty; 0 with
    // the text unchanged when the data cannot be read.
    int UnitStatusValue(CQodbs* db, const QString& period, int column, QString& out);
    // "账务信息": the checks and facts of the unit and period.
    void ReportDataInfo(CQodbs* db, const QString& unit, const QString& year, const QString& month, int& logNo,
                        int& rightCode, QString& caption, QList<VRLDATAINFO>& rows) override;
    // Month end: the period-end checks of the module's books; 0 refuses, with the findings,
    // one a line, in the message.
    int CheckOperation(CQodbs* db, int year, int month, QString& message, CQoQuestion* question) override;
    // The year carry forward of the module's book.
    int ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear) override;
    // After login: the daily balance check of the accounting books, its finding shown.
    void RunPeriodicCheck(int value) override;
    // The balance check of the books at most once a day per data file, its date recorded
    // before it runs; 1 when it ran, finding describing unbalanced opening or closing balances
    // (empty when the books balance); 0 when it had run today already; -1 when the date could
    // not be recorded, the reason in the connection.
    int RunDailyBalanceCheck(CQodbs* db, QString& finding);
    void AddFormulaVariables(QList<CQords>& vars) override;

    // ---- The accounting archive and the data provision (CwDataTypeProvide.cpp) ----
    // The archive entries of the module: its accounts, the year's vouchers (accounting books
    // only), its books, its balance table and one entry per stored summary table; the list's
    // count, -1 when the summary tables cannot be read.
    int GetProvidableItems(CQodbs* db, QList<CQoArchive>& items) override;
    // The pages of one of those entries: the accounts as a list, a document's as its archive
    // export. 0 for an entry that is not the module's or whose document is not built.
    int GetProvideItemInfo(CQodbs* db, CQoArchive& entry, QList<CQoArchive>& subEntries, CCtrlThread* task,
                           CQoPdfDoc& pdf) override;
    // The accounting books offer the day book, the balance table and the summary tables (one
    // sub-item per stored summary table); the cashier books nothing.
    int GetProvideFormats(CQodbs* db, QList<CQoProvide>& items) override;
    // Writes the kind's workbook beside its place and puts it there once complete; 1 on success,
    // 0 with target.ok cleared when a sheet or the workbook could not be written.
    int ProvideItem(CQodbs* db, const CQoProvide& item, CQoProvideTarget& target) override;
    // The module's documents that can be provided: vouchers, balance tables, the day book,
    // summary, ageing and turnover tables, as the function tree shows them.
    void GetProvideItemTitle(QList<CQoAtrib>& options) override;
    // The unit data import: the rows of the source unit in the module's tables of the source
    // data file carried into the target unit of the target data file, table by table, inside
    // the caller's transaction; 0 at the first table that fails, the reason in the target.
    int ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source) override;
    // The formula wizard's picker of a code argument: kind 0 an account of the module, 1 a
    // cash-flow item, 2 an auxiliary subject (its group letter in front of the code), 3 a
    // budget-surplus difference item. The code chosen, or the text unchanged when cancelled or
    // when the module has no picker for the kind.
    QString ChooseCode(int kind, const QString& text);
    QString FormatCode(const QString& text, int kind) override { return ChooseCode(kind, text); }
    // Every command is visible but the budget-surplus difference group, kept for data files
    // with administrative-unit accounts.
    int IsCommandVisible(int flag) override;

    void DefineTreeItems() override;
    int ExecuteTreeCommand(int key, int flag) override;
    // Items whose function is not built (no document template, no dialog) show disabled.
    bool IsItemAvailable(const CQoOpenRequest& item) override;

    // ---- The parameter cache ----
    // The set as last read, and the transaction of the connection it was read through (0
    // outside one). Guarded: connections of worker threads read and fill it too.
    // The set last read, when it was read in that transaction (not 0), or, with outsideToo,
    // outside any transaction; a set read in a transaction since ended never serves.
    std::optional<QStringList> KeptParameters(quint64 transaction, bool outsideToo) const;
    void SetParameters(const QStringList& values, quint64 transaction = 0);
    void UnloadParameters();
    // Forgets the set when it was read in that transaction, which has just changed it.
    void ForgetParametersReadIn(quint64 transaction);

protected:
    // The module sets its id, caption and number.
    virtual void SetModuleIdentity() = 0;
    // Runs the chart dialog of a code pick modally; its result.
    virtual int RunChartDialog(CCwPrjDlg& dlg);

private:
    mutable QMutex m_parameterLock;
    QStringList m_parameters;
    bool m_parametersLoaded = false;
    quint64 m_parametersTransaction = 0;
};

// 会计账务
class CZwDataType : public CCwDataType {
protected:
    void SetModuleIdentity() override;
};

// 出纳账务
class CXmDataType : public CCwDataType {
public:
    // The cashier's books copied into a target that has none yet, through the handler the
    // data exchange installs (ModuleStepHooks.h); 0 when there is none.
    int CopyBooksFrom(CQodbs* target, CQodbs* source) override;

protected:
    void SetModuleIdentity() override;
};

// A connection handed to a module's table step.
QVariant QoConnectionValue(CQodbs* db);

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

// The function tree's openers of items that other parts of the program build. A document item
// opens the document template of its key, made once by the maker when the module registers
// its templates; a command item runs its dialog, registered under its number k (item id =
// 10000 + 100 × module id + k). An item whose opener is not registered shows disabled.
using QoAccountingTemplateMaker = std::function<CQoDocTemplate*(int moduleId)>;
void SetAccountingTemplateMaker(int key, QoAccountingTemplateMaker maker);
// The template its maker builds for the module, or null when none is registered for the key
// (or its maker has none for that module). The caller owns it.
CQoDocTemplate* MakeAccountingTemplate(int key, int moduleId);
using QoAccountingCommandRunner = std::function<int(CQodbs* db, int moduleId)>;
// A runner for command k of one module's tree (the modules number their commands apart), or of
// every module with -1; an empty runner removes it.
void SetAccountingCommandRunner(int k, QoAccountingCommandRunner runner, int moduleId = -1);
bool HasAccountingCommandRunner(int k, int moduleId = -1);
// Runs command k of the module's tree on the connection; 0 when no runner is registered.
int RunAccountingCommand(int k, CQodbs* db, int moduleId);
// The chart picker behind a module's code pick: kind 0 an account of the chart of that account
// type, kind 2 an auxiliary subject (a leading group letter A to O names the group, any other
// text is a code of group A; the answer carries the group letter). run shows the dialog and
// answers its result. The code chosen, or the text unchanged when cancelled or for another kind.
using QoChartDialogRunner = std::function<int(CCwPrjDlg& dlg)>;
QString PickChartCode(CQodbs* db, int accountType, int kind, const QString& text, const QoChartDialogRunner& run);
// The picker of a code pick's kind 1 (cash-flow items, table type 0) and kind 3 (difference
// items, table type 1), which the cash-flow subsystem installs: the code chosen, or the text
// when cancelled. Until then those kinds have no picker.
using QoCashFlowItemPicker = std::function<QString(CQodbs* db, int tableType, const QString& text)>;
void SetCashFlowItemPicker(QoCashFlowItemPicker picker);

// Tables of an accounting module (the accounting books, module 1, unless another is named) that
// subsystems above it keep, such as the entry templates of the vouchers or the cashier's bill
// book; each source appends its tables when its module lists its own.
using QoAccountingTableSource = std::function<void(QList<CQoTable>& out)>;
void AddAccountingTableSource(QoAccountingTableSource source, int moduleId = QoModuleAccounting);
