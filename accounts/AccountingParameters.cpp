/*
 * Defines a module's accounting parameters, reads them from the parameter table, caches the set in
 * the registered module object and changes single values. A read passes through
 * GetAccountingParameters, which asks the module's CCwParameterCache first and otherwise lets
 * readParameters lay the stored rows over the defaults. The cached set carries a number telling
 * how it was read: 0 outside a transaction, the transaction's serial, or the number of a hold with
 * its top bit set. That number decides which later readers it may serve. A change runs its checks,
 * consent and backup before its transaction, and reads the set again after the commit.
 */
#include "accounts/AccountingParameters.h"

#include "accounts/AccountingHooks.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/QoQuestion.h"
#include "shell/QoDataType.h"

#include <QHash>

#include <atomic>

namespace {

QString billLengths()
{
    // The list starts at three digits, so option n stands for n + 3 digits, and the last option,
    // 17, for 20.
    QString options = QStringLiteral("3位");
    for (int n = 4; n <= 20; ++n)
        options += QStringLiteral(";%1位").arg(n);
    return options;
}

QString auxiliaryGroups()
{
    QString options = QStringLiteral("不使用");
    for (QChar c = u'E'; c <= u'O'; c = QChar(c.unicode() + 1))
        options += QStringLiteral(";%1 组").arg(c);
    return options;
}

QString approvalFlows()
{
    QString options = QStringLiteral("不需要");
    for (int n = 1; n <= 7; ++n) {
        // The option number itself is the bit mask of steps, so the texts must stay in counting
        // order. Option 3 has bits 1 and 2 and reads 业务审核、国库审核, once mid(1) has dropped the
        // leading separator.
        QString steps;
        if (n & 1)
            steps += QStringLiteral("、业务审核");
        if (n & 2)
            steps += QStringLiteral("、国库审核");
        if (n & 4)
            steps += QStringLiteral("、领导审批");
        options += u';' + steps.mid(1);
    }
    return options;
}

// The whole set of a module as the data file holds it.
QStringList readParameters(int moduleId, CQodbs* db)
{
    QStringList names;
    QStringList values;
    // Starts from the defaults, so a parameter without a stored row keeps its default, and so does
    // the whole set when no rows are loaded.
    DefineAccountingParameters(moduleId, names, values);
    CSysCsTab rows;
    QList<CQords> stored;
    if (rows.LoadRows(db, stored, kQoParameterCs, moduleId, QString(), QString(), QString(), false) > 0) {
        for (const CQords& row : std::as_const(stored)) {
            bool ok = false;
            int index = row.GetValue(CSysCsTab::ColCsNa).ToText().trimmed().toInt(&ok);
            if (!ok)
                index = 0;
            // values has exactly one entry per parameter, so a stored index outside that range is
            // passed over.
            if (index >= 0 && index < kQoAccountingParameters)
                values[index] = row.GetValue(CSysCsTab::ColCsVal).ToText();
        }
    }
    return values;
}

} // namespace

void DefineAccountingParameters(int moduleId, QStringList& names, QStringList& defaults)
{
    // An index that is not set below for this module keeps an empty name, empty options and the
    // default 0.
    names = QStringList(2 * kQoAccountingParameters);
    defaults = QStringList(kQoAccountingParameters, QStringLiteral("0"));
    const auto set = [&](int index, const QString& name, const QString& options, int value) {
        names[2 * index] = name;
        names[2 * index + 1] = options;
        defaults[index] = QString::number(value);
    };
    set(QoParamNumberingByYear, QStringLiteral("凭证号编排模式"), QStringLiteral("按月连续编排;按年连续编排"), 0);
    set(QoParamMakerMayReview, QStringLiteral("凭证的制作员和审核员"), QStringLiteral("不能是同一人;可以是同一人"), 1);
    set(QoParamOneSidedVouchers, QStringLiteral("允许单向凭证"), QStringLiteral("不允许;允许"), 1);
    set(QoParamNumbersFreeOfDates, QStringLiteral("凭证号大小顺序"), QStringLiteral("与时序一致;与时序无关"), 0);
    if (moduleId != QoModuleAccounting) {
        // These are option numbers, not digits: the 5 of kind 1 means 8 digits.
        const int lengths[] = {2, 5, 2, 2, 2, 2, 7};
        for (int kind = 0; kind < 7; ++kind)
            set(QoParamBillNumberLength + kind, GetCashierHooks().GetBillKindCaption(kind) + QStringLiteral("票据号长度"),
                billLengths(), lengths[kind]);
        set(QoParamBillCapitalMonth, QStringLiteral("票据大写月份"), QStringLiteral("3～9月前不加零;3～9月前加零"), 0);
        set(QoParamRequestNumberLength, QStringLiteral("请拨单号长度"), billLengths(), 1);
        const char* const fields[] = {"项目", "资金类型", "文号", "资金级次"};
        for (int i = 0; i < 4; ++i)
            set(QoParamRequestItemGroup + i, QStringLiteral("请拨单“%1”所在的辅助组").arg(QString::fromUtf8(fields[i])),
                auxiliaryGroups(), 3 + i);
        set(QoParamRequestApproval, QStringLiteral("请拨单审核审批流程"), approvalFlows(), 3);
    }
    set(QoParamLockUnclosedMonth, QStringLiteral("上月未月结禁止操作下月账务"), QStringLiteral("允许;禁止"), 0);
    set(QoParamBudgetLinesFirst, QStringLiteral("凭证分录行顺序"), QStringLiteral("先财务;先预算"), 0);
    set(QoParamShowCashFlowEditor, QStringLiteral("保存凭证时是否显示现金流量或结余盈余差异编辑框"),
        QStringLiteral("不显示;显示"), 0);
    set(QoParamFinancialOnRight, QStringLiteral("政府会计准则下水平双分录布局"), QStringLiteral("财务左;财务右"), 0);
    set(QoParamIncomeControl, QStringLiteral("收入指标控制模式"), QStringLiteral("不控制;禁止超标;超标警告"), 2);
    set(QoParamExpenseControl, QStringLiteral("支出（费用）指标控制模式"), QStringLiteral("不控制;禁止超标;超标警告"), 1);
    set(QoParamOneUnitPerVoucher, QStringLiteral("一张凭证中只能有一个内部核算单位的分录"), QStringLiteral("否;是"), 1);
}

QList<int> OfferedAccountingParameters(int moduleId)
{
    QList<int> out;
    if (moduleId == QoModuleAccounting)
        out = {QoParamNumberingByYear,   QoParamMakerMayReview,   QoParamOneSidedVouchers,
               QoParamNumbersFreeOfDates, QoParamLockUnclosedMonth, QoParamBudgetLinesFirst,
               QoParamShowCashFlowEditor, QoParamFinancialOnRight, QoParamOneUnitPerVoucher};
    else
        for (int i = QoParamBillNumberLength; i <= QoParamRequestApproval; ++i)
            out << i;
    return out;
}

QString GetAccountingParameter(int moduleId, int index, CQodbs* db)
{
    // An index out of range gives an empty text, which GetAccountingParameterInt turns into 0.
    if (index < 0 || index >= kQoAccountingParameters)
        return QString();
    return GetAccountingParameters(moduleId, db).value(index);
}

namespace {

// The numbers of the holds, which no transaction is given: the transactions' count from one.
constexpr quint64 kHeldNumber = quint64(1) << 63;

bool isHeldNumber(quint64 number)
{
    return (number & kHeldNumber) != 0;
}

// The connections of this thread whose parameters are held, each with the number of its hold.
QHash<const CQodbs*, quint64>& heldParameters()
{
    // Kept per thread, so a hold has no effect on other threads and must end on the thread that
    // began it.
    thread_local QHash<const CQodbs*, quint64> held;
    return held;
}

} // namespace

// Only the outermost hold on a connection registers itself. A nested one finds the entry, leaves
// m_holds false, and its destructor then leaves the outer hold in force.
CAccountingParametersHeld::CAccountingParametersHeld(CQodbs* db)
    : m_db(db)
    , m_holds(db && !heldParameters().contains(db))
{
    // Shared by all threads, so two holds never get the same number and a set left in the cache by
    // an ended hold cannot pass for that of a new one.
    static std::atomic<quint64> holds{0};
    if (m_holds)
        heldParameters().insert(db, kHeldNumber | ++holds);
}

CAccountingParametersHeld::~CAccountingParametersHeld()
{
    if (m_holds)
        heldParameters().remove(m_db);
}

QStringList GetAccountingParameters(int moduleId, CQodbs* db)
{
    // Null when the module is not registered or keeps no parameter cache; then each call reads the
    // data file and nothing is kept.
    auto* module = dynamic_cast<CCwParameterCache*>(FindDataType(moduleId, false));
    CQodbs* on = db ? db : GetQoDb();
    // Inside a transaction the set read through its connection holds to the end: a save
    // asks a parameter many times and sees one set, and a change another operator commits
    // meanwhile holds from the next transaction on. Without a connection named, the set last
    // read outside a transaction serves too; a set read in a transaction since rolled back
    // may hold its undone change and is read again.
    quint64 transaction = on && on->IsOpen() ? on->GetTransactionSerial() : 0;
    // A hold counts only when a connection is named and no transaction runs; inside one, the
    // transaction's serial goes first.
    if (transaction == 0 && db)
        transaction = heldParameters().value(db, 0);
    if (module) {
        // With a connection named but neither transaction nor hold, the number is 0 and outsideToo
        // is false, so nothing kept matches and the set is read again.
        if (const std::optional<QStringList> kept = module->KeptParameters(transaction, !db))
            return *kept;
        module->UnloadParameters();
    }
    // Without an open data file the answer is a list of empty texts, not the defaults, so each
    // value reads as 0. It is not cached, so the next call tries again.
    if (!on || !on->IsOpen())
        return QStringList(kQoAccountingParameters);
    const QStringList values = readParameters(moduleId, on);
    if (module)
        module->SetParameters(values, transaction);
    return values;
}

int GetAccountingParameterInt(int moduleId, int index, CQodbs* db)
{
    return GetAccountingParameter(moduleId, index, db).trimmed().toInt();
}

void UnloadAccountingParameters(int moduleId)
{
    if (auto* module = dynamic_cast<CCwParameterCache*>(FindDataType(moduleId, false)))
        module->UnloadParameters();
}

QString GetParameterOptionText(int moduleId, int index, int option)
{
    QStringList names;
    QStringList defaults;
    DefineAccountingParameters(moduleId, names, defaults);
    const QStringList options = names.value(2 * index + 1).split(u';');
    // An option outside the list gives an empty text, as does a parameter the module does not
    // define.
    return option >= 0 && option < options.size() ? options.at(option) : QString();
}

int ChangeAccountingParameter(CQodbs* db, int moduleId, int index, int option, CQoQuestion* question)
{
    if (!db || index < 0 || index >= kQoAccountingParameters)
        return 0;
    QStringList names;
    QStringList defaults;
    DefineAccountingParameters(moduleId, names, defaults);
    // The values as the data file holds them now, not as this program read them earlier.
    const int current = GetAccountingParameterInt(moduleId, index, db);
    // Leaves before the question and the backup, so choosing the option already in force costs the
    // operator nothing.
    if (option == current)
        return 2;

    const auto* module = FindDataType(moduleId, false);
    const QString moduleCaption = module ? module->Caption() : QString();
    QString text = QStringLiteral("核算参数用于刻划会计核算流程和方法，不宜轻易改动！"
                                  "若真要修改，在修改前系统会自动作一次数据备份。");
    if (index == QoParamNumberingByYear) {
        const QString word = moduleId == QoModuleAccounting ? QStringLiteral("凭证") : QStringLiteral("单据");
        text += QStringLiteral("您改变了%1号编排方式，请在%1打开框中的右键菜单中使用“重排%1号”功能，自动重排%1号。")
                    .arg(word);
    }
    if (index >= QoParamRequestItemGroup && index <= QoParamRequestFundLevelGroup) {
        QList<int> groups;
        // Checks the groups as they would stand after the change. With 3, 4, 5, 6 stored, setting
        // index 14 to 3 gives 3, 3, 5, 6 and is refused. Several fields may be 0, which means no
        // group.
        for (int i = QoParamRequestItemGroup; i <= QoParamRequestFundLevelGroup; ++i)
            groups << (i == index ? option : GetAccountingParameterInt(moduleId, i));
        for (int i = 0; i < groups.size(); ++i) {
            for (int j = i + 1; j < groups.size(); ++j) {
                if (groups.at(i) > 0 && groups.at(i) == groups.at(j)) {
                    db->SetErrorText(QStringLiteral("请拨单的项目、资金类型、文号、资金级次不能设置成同一组辅助科目！"));
                    return 0;
                }
            }
        }
        const int bills = GetCashierHooks().CountFundRequestBills(db);
        // A negative count is a failed query, not an absence of bills, so the change stops here
        // too.
        if (bills < 0)
            return 0;
        if (bills > 0) {
            db->SetErrorText(QStringLiteral("已经有请拨单，不能再修改此参数！"));
            return 0;
        }
    }
    text += QStringLiteral("\n你真的要修改此核算参数吗？");
    constexpr int kConsent = 1;
    // The first call raises the question and returns 0. The caller calls again with the same
    // question once it is granted, and the checks above then run anew. A caller without a question
    // gets the text through the connection.
    if (!question || !question->IsGranted(kConsent)) {
        if (question)
            question->Raise(text, kConsent);
        db->SetErrorText(text);
        return 0;
    }

    // Runs before the transaction opens, so the backup holds the state before the change, and a
    // failed backup ends the call with nothing altered.
    if (!RunChangeBackup(db, QStringLiteral("修改%1核算参数").arg(moduleCaption)))
        return 0;

    {
        CQoTransaction trans(db);
        if (!trans)
            return 0;
        bool ok = true;
        // Indexes 4 to 10 become bill kinds 0 to 6. The data is adapted in the same transaction
        // that replaces the stored row, so the two cannot come apart.
        if (index >= QoParamBillNumberLength && index < QoParamBillCapitalMonth)
            ok = GetCashierHooks().ResizeCashierBillNumbers(db, index - QoParamBillNumberLength, option);
        else if (index == QoParamRequestNumberLength)
            ok = GetCashierHooks().ResizeBillNumbers(db, option);
        else if (index == QoParamOneUnitPerVoucher)
            ok = GetLedgerServices().RebuildVoucherDirectory(db, option);
        if (!ok)
            return 0;
        CSysCsTab row;
        // Deleting and inserting also covers a parameter that was never stored: zero rows deleted
        // is fine, only a negative result is a failure.
        if (CQordsSql::Delete(row, db, 0,
                              QStringLiteral("Where Cs=%1 And CsN=%2 And CsNa='%3'")
                                  .arg(kQoParameterCs)
                                  .arg(moduleId)
                                  .arg(index)) < 0)
            return 0;
        if (!row.InsertRow(db, kQoParameterCs, moduleId, QString::number(index), QString::number(option), QString()))
            return 0;
        // What this transaction read before the change no longer holds; a set read before
        // it began stays, since a rollback leaves it true.
        if (auto* books = dynamic_cast<CCwParameterCache*>(FindDataType(moduleId, false)))
            books->ForgetParametersReadIn(db->GetTransactionSerial());
        const QString note = QStringLiteral("设置核算参数(%1)：%2->%3")
                                 .arg(names.at(2 * index), GetParameterOptionText(moduleId, index, current),
                                      GetParameterOptionText(moduleId, index, option));
        // A change that cannot be logged is not committed. The general text is set only when the
        // connection holds no reason already.
        if (!GetQoListServices().WriteQoLog(db, moduleId, 5, note)) {
            if (db->GetLastError().isEmpty())
                db->SetErrorText(QStringLiteral("写操作日志失败！"));
            return 0;
        }
        if (!trans.Commit())
            return 0;
    }
    // The result is not needed. The call reads the set through db after the commit, which puts the
    // new value into the module's cache for readers that name no connection.
    GetAccountingParameterInt(moduleId, index, db);
    return 1;
}

// A set kept with number 7 serves only a reader in transaction 7. One kept with 0 serves only
// readers with outsideToo, and one read under a hold serves those as well as the hold itself. The
// caller gets a copy taken under the lock.
std::optional<QStringList> CCwParameterCache::KeptParameters(quint64 transaction, bool outsideToo) const
{
    QMutexLocker lock(&m_parameterLock);
    // The flag is needed because an unloaded set still has its full number of entries, all empty.
    if (!m_parametersLoaded)
        return std::nullopt;
    // A set read under a hold was read outside a transaction as well.
    const bool readOutside = m_parametersTransaction == 0 || isHeldNumber(m_parametersTransaction);
    if (!(outsideToo && readOutside) && (m_parametersTransaction == 0 || m_parametersTransaction != transaction))
        return std::nullopt;
    return m_parameters;
}

void CCwParameterCache::SetParameters(const QStringList& values, quint64 transaction)
{
    QMutexLocker lock(&m_parameterLock);
    m_parameters = values;
    m_parametersLoaded = true;
    // Written under the same lock as the values, because a set paired with the wrong number would
    // be served to the wrong readers.
    m_parametersTransaction = transaction;
}

void CCwParameterCache::UnloadParameters()
{
    QMutexLocker lock(&m_parameterLock);
    m_parameters = QStringList(kQoAccountingParameters);
    m_parametersLoaded = false;
    m_parametersTransaction = 0;
}

void CCwParameterCache::ForgetParametersReadIn(quint64 transaction)
{
    QMutexLocker lock(&m_parameterLock);
    // The test for 0 keeps a call made outside a transaction from dropping a set that was read
    // outside one, whose number is 0 too.
    if (transaction != 0 && m_parametersTransaction == transaction) {
        m_parameters = QStringList(kQoAccountingParameters);
        m_parametersLoaded = false;
        m_parametersTransaction = 0;
    }
}
