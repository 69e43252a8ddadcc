#pragma once

#include "shell/ModuleIds.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

class CQodbs;
class CQoQuestion;

// The 25 accounting parameters of each accounting module (QoModuleAccounting the accounting
// books, QoModuleCashier the cashier's). A value is the number of the chosen option, counted
// from 0 in the parameter's option list; a missing stored row means the default.
inline constexpr int kQoAccountingParameters = 25;
// The SysCsTab group of the parameters (CsN the module, CsNa the index).
inline constexpr int kQoParameterCs = 4010;

// The parameters by index, with what their options mean.
enum QoAccountingParameter {
    QoParamNumberingByYear = 0,       // 凭证号编排模式: 0 numbers run per month, 1 per year
    QoParamMakerMayReview = 1,        // 凭证的制作员和审核员: 0 never the same person, 1 may be
    QoParamOneSidedVouchers = 2,      // 允许单向凭证: 1 allowed
    QoParamNumbersFreeOfDates = 3,    // 凭证号大小顺序: 0 numbers follow the dates, 1 free
    QoParamBillNumberLength = 4,      // 4 to 10: number length of cashier bill kind index - 4
    QoParamBillCapitalMonth = 11,     // 票据大写月份: 1 a zero before the months 3 to 9
    QoParamRequestNumberLength = 12,  // 请拨单号长度
    QoParamRequestItemGroup = 13,     // 13 to 16: the auxiliary groups of the fund request
    QoParamRequestFundTypeGroup = 14, //   bill's 项目, 资金类型, 文号 and 资金级次; 0 none
    QoParamRequestDocumentGroup = 15,
    QoParamRequestFundLevelGroup = 16,
    QoParamRequestApproval = 17,      // 请拨单审核审批流程: the bit mask of the required steps
    QoParamLockUnclosedMonth = 18,    // 上月未月结禁止操作下月账务: 1 forbidden
    QoParamBudgetLinesFirst = 19,     // 凭证分录行顺序: 0 financial lines first, 1 budget lines
    QoParamShowCashFlowEditor = 20,   // the cash-flow or difference editor on saving: 1 shown
    QoParamFinancialOnRight = 21,     // 政府会计准则下水平双分录布局: 0 financial left, 1 right
    QoParamIncomeControl = 22,        // 收入指标控制模式: 0 none, 1 forbid, 2 warn
    QoParamExpenseControl = 23,       // 支出（费用）指标控制模式: as above
    QoParamOneUnitPerVoucher = 24,    // 一张凭证中只能有一个内部核算单位的分录: 1 yes
};

// names: 50 texts, 2i the name and 2i+1 the options (";"-separated) of index i; defaults: 25.
// The parameters 4 to 17 belong to the cashier books only.
void DefineAccountingParameters(int moduleId, QStringList& names, QStringList& defaults);
// The indexes the module's parameter dialog offers.
QList<int> OfferedAccountingParameters(int moduleId);

// The value of the module's parameter. Without a connection the module's cached set answers
// (loaded from the open data file once); with one the whole set is read again from that data
// file first, so work that writes the books reads with its connection and never acts on a
// value another operator has changed since.
QString GetAccountingParameter(int moduleId, int index, CQodbs* db = nullptr);
int GetAccountingParameterInt(int moduleId, int index, CQodbs* db = nullptr);
// The module's whole set, by index, as GetAccountingParameter reads it: one reading for a
// check that asks several parameters.
QStringList GetAccountingParameters(int moduleId, CQodbs* db = nullptr);
// Forgets the module's cached set.
void UnloadAccountingParameters(int moduleId);

// While it lives, the parameters read through db outside a transaction are read once and then
// kept, as a transaction keeps them: a check that asks many of them before the save's
// transaction begins sees one set, read in one statement. Inside a transaction, and for other
// connections, it changes nothing. Nothing changes a parameter through db while it lives.
class CAccountingParametersHeld {
public:
    explicit CAccountingParametersHeld(CQodbs* db);
    ~CAccountingParametersHeld();
    CAccountingParametersHeld(const CAccountingParametersHeld&) = delete;
    CAccountingParametersHeld& operator=(const CAccountingParametersHeld&) = delete;

private:
    CQodbs* m_db;
    bool m_holds;
};

// The option text of a value.
QString GetParameterOptionText(int moduleId, int index, int option);

// Changes one parameter to the option: checks, asks for consent (the question), backs the data
// file up, then in one transaction carries the change into the data (bill numbers, the voucher
// directory), replaces the stored row and logs it. 1 changed, 2 nothing to change (the option
// holds already), 0 refused or failed with the reason in the connection and nothing changed;
// 0 with the question raised when the operator's consent is still needed.
int ChangeAccountingParameter(CQodbs* db, int moduleId, int index, int option, CQoQuestion* question);

// The set of an accounting module's parameters as last read, which the module object keeps
// (CCwDataType): read once from the open data file and again whenever a reader passes a
// connection, and forgotten when the module is registered afresh. The readers above find it
// through the registered module.
class CCwParameterCache {
public:
    virtual ~CCwParameterCache() = default;

    // The set as last read, and the transaction of the connection it was read through (0
    // outside one). Guarded: connections of worker threads read and fill it too.
    // The set last read, when it was read in that transaction (not 0), or, with outsideToo,
    // outside any transaction; a set read in a transaction since ended never serves.
    std::optional<QStringList> KeptParameters(quint64 transaction, bool outsideToo) const;
    void SetParameters(const QStringList& values, quint64 transaction = 0);
    void UnloadParameters();
    // Forgets the set when it was read in that transaction, which has just changed it.
    void ForgetParametersReadIn(quint64 transaction);

private:
    mutable QMutex m_parameterLock;
    QStringList m_parameters;
    bool m_parametersLoaded = false;
    quint64 m_parametersTransaction = 0;
};
