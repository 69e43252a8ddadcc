#include "accounts/AccountingHooks.h"
#include "accounts/AccountingParameters.h"
#include "accounts/CwDataType.h"
#include "accounts/ModuleStepHooks.h"
#include "calculator/QoVar.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AdminUnitBooks.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

namespace {

constexpr int kBalanceCheckRow = 4012;

const QString kRenumberHint = QStringLiteral("可在功能树“凭证”下的“操作及查询”（凭证目录）中，"
                                             "用右键菜单“重排凭证号”重排后再执行。");

// Adds a finding to the month-end message, one finding a line.
void appendFinding(QString& message, const QString& finding)
{
    if (finding.isEmpty())
        return;
    if (!message.isEmpty())
        message += u'\n';
    message += finding;
}

} // namespace

int CCwDataType::CheckOperation(CQodbs* db, int year, int month, QString& message, CQoQuestion* question)
{
    message.clear();
    if (!db)
        return 0;
    CQoLedgerServices& ledger = GetLedgerServices();
    const QString period = QString::number(year * 100 + month);
    const int byYear = GetAccountingParameterInt(m_moduleId, QoParamNumberingByYear, db);
    int result = 1;
    QString status;
    QString finding;
    // A failed clearing is a finding of its own: the month is not closed over amounts that
    // should have gone. The operator is asked before anything is cleared.
    if (!ledger.CheckUnusedModeAmounts(db, m_moduleId, question)) {
        if (question && question->IsPending())
            return 0;
        appendFinding(message, db->GetLastError());
        result = 0;
    }
    if (!ledger.ReportUnauditedVouchers(db, m_moduleId, QString(), period, QString(), status, finding)) {
        appendFinding(message, finding);
        result = 0;
    }
    if (m_moduleId == QoModuleAccounting) {
        const int last = byYear != 0 ? 1 : month;
        bool gaps = false;
        for (int m = 1; m <= last; ++m) {
            if (!ledger.CheckVoucherContinuity(db, m_moduleId, QString(), QString::number(year * 100 + m), status,
                                               finding)) {
                appendFinding(message, finding);
                gaps = gaps || !finding.isEmpty();
                result = 0;
            }
        }
        // The way out of a gap lies in another window: the operator is told where.
        if (gaps)
            appendFinding(message, kRenumberHint);
        if (!ledger.CheckBookBalance(db, QString(), period, QString(), false, status, finding)) {
            appendFinding(message, finding);
            result = 0;
        }
        const QoSettledAccountsCheck& settled = GetSettledAccountsCheck();
        if (settled && !settled(db, QString(), period, status, finding)) {
            appendFinding(message, finding);
            result = 0;
        }
    } else if (!ledger.CompareLinkedBalances(db, QString(), period, false, status, finding)) {
        appendFinding(message, finding);
        result = 0;
    }
    return result;
}

int CCwDataType::ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear)
{
    if (!CFormDataType::ClearPeriodData(source, target, mode, firstYear, secondYear))
        return 0;
    return GetLedgerServices().CarryForwardToNewYear(source, target, mode, m_moduleId, secondYear) ? 1 : 0;
}

int CCwDataType::RunDailyBalanceCheck(CQodbs* db, QString& finding)
{
    finding.clear();
    if (m_moduleId != QoModuleAccounting || !db || !db->IsOpen())
        return 0;
    CSysCsTab row;
    const QString stored =
        row.LoadFirst(db, kBalanceCheckRow, 2, QString(), QString(), QString(), false) > 0 ? row.GetCsVal() : QString();
    const QString today = db->GetServerTime(QStringLiteral("%Y%m%d"));
    if (stored.trimmed() == today)
        return 0;
    {
        // The date is recorded first, so that a failing check is not repeated the same day.
        CQoTransaction trans(db);
        if (!trans)
            return -1;
        if (row.DeleteRows(db, kBalanceCheckRow, 2, QString(), QString(), QString()) < 0
            || !row.InsertRow(db, kBalanceCheckRow, 2, QStringLiteral("最近一次余额平衡检测时间"), today, QString())
            || !trans.Commit())
            return -1;
    }
    CQoLedgerServices& ledger = GetLedgerServices();
    QString status;
    QString message;
    const QString opening = QString::number(GetStartYear()) + QStringLiteral("01");
    // Unbalanced opening balances are reported too; the closing check then has nothing to add.
    if (!ledger.CheckBookBalance(db, QString(), opening, QString(), true, status, message)
        || !ledger.CheckBookBalance(db, QString(), QString(), QString(), false, status, message))
        finding = message;
    return 1;
}

void CCwDataType::AddFormulaVariables(QList<CQords>& vars)
{
    CFormDataType::AddFormulaVariables(vars);
    if (m_moduleId != QoModuleAccounting)
        return;
    CQoVar::AddVar(vars, QStringLiteral("#n"), QStringLiteral("pzt(0)"), 5, QStringLiteral("凭证年"));
    CQoVar::AddVar(vars, QStringLiteral("#y"), QStringLiteral("pzt()"), 5, QStringLiteral("凭证年月"));
    CQoVar::AddVar(vars, QStringLiteral("#ymbb"),
                   QStringLiteral("#z+\"\\表号\\N\"+left(pzt(),4)+\"\\Y\"+str(pzt(),4,2)"), 5,
                   QStringLiteral("凭证年月和报表月报表对应"));
    CQoVar::AddVar(vars, QStringLiteral("#ymdbb"),
                   QStringLiteral("#z+\"\\表号\\N\"+left(pzt(2),4)+\"\\Y\"+str(pzt(2),4,2)+\"\\R\"+str(pzt(2),6,2)"), 5,
                   QStringLiteral("凭证年月日和报表日报表对应"));
}

int CCwDataType::IsCommandVisible(int flag)
{
    if (m_moduleId == QoModuleAccounting && flag == Base() + 35) {
        CQoApp* app = GetQoApp();
        return RequireAdminUnitBooks(app && app->GetDb() ? app->GetDb() : GetQoDb()) ? 1 : 0;
    }
    return 1;
}
