/*
 * Checks the books and reports on them: before a month is closed, once a day, for one unit and
 * period, as single status cells, and as a list of data facts. The figures and findings come
 * mainly from the ledger services; the code here chooses the checks by module and turns the
 * answers into texts and marks. The accounting module is checked for vouchers and book balance,
 * another module by comparing its balances with the linked accounts. The check of settled accounts
 * is an optional hook, used when installed.
 */
#include "accounts/AccountingChecks.h"

#include "accounts/AccountingHooks.h"
#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "accounts/ModuleStepHooks.h"
#include "codetables/CQodw.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/DateText.h"
#include "foundation/util/QoQuestion.h"
#include "shell/QoDataType.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The daily check reads, deletes and inserts its date under this one number, so the three calls
// must keep using the same value.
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

// The sum of F*MY of the book's rows the ask names; false when the query failed.
bool ledgerSum(CQodbs* db, const QoLedgerRowsAsk& rows, double& sum)
{
    QStringList out[1];
    // Zeroed before the query, so a failure never leaves an old sum behind. Where no row matches,
    // the empty text converts to 0 as well.
    sum = 0;
    if (GetLedgerServices().QueryLedgerRows(db, rows, QStringLiteral("sum(f*my)"), QString(), out, 1) < 0)
        return false;
    sum = out[0].value(0).toDouble();
    return true;
}

// The internal unit's name, empty when it is not found.
QString LookupUnitName(CQodbs* db, const QString& code)
{
    CQodw unit;
    return unit.FindByCode(db, code, 0) > 0 ? unit.GetName() : QString();
}

} // namespace

// Collects findings instead of stopping at the first one: a failed check adds its line and sets
// result to 0, and the following checks still run. The one early way out after the connection test
// is a pending question.
int CheckAccountingMonthEnd(CQodbs* db, int moduleId, int year, int month, QString& message, CQoQuestion* question)
{
    message.clear();
    if (!db)
        return 0;
    CQoLedgerServices& ledger = GetLedgerServices();
    // Year and month become one six-digit text: 2024 and 3 give 202403.
    const QString period = QString::number(year * 100 + month);
    const int byYear = GetAccountingParameterInt(moduleId, QoParamNumberingByYear, db);
    int result = 1;
    QString status;
    QString finding;
    // A failed clearing is a finding of its own: the month is not closed over amounts that
    // should have gone. The operator is asked before anything is cleared.
    if (!ledger.CheckUnusedModeAmounts(db, moduleId, question)) {
        // The operator has to answer first, so the other checks are not run and message stays
        // empty. A 0 with a pending question therefore means "ask", not "checks failed".
        if (question && question->IsPending())
            return 0;
        // This call returns no finding text of its own, so the reason is taken from the connection
        // before another statement can replace it.
        appendFinding(message, db->GetLastError());
        result = 0;
    }
    if (!ledger.ReportUnauditedVouchers(db, moduleId, QString(), period, QString(), status, finding)) {
        appendFinding(message, finding);
        result = 0;
    }
    if (moduleId == QoModuleAccounting) {
        // With numbering by year the loop runs once, for January's period. With numbering by month
        // it covers the year so far: closing March checks 202401, 202402 and 202403.
        const int last = byYear != 0 ? 1 : month;
        bool gaps = false;
        for (int m = 1; m <= last; ++m) {
            if (!ledger.CheckVoucherContinuity(db, moduleId, QString(), QString::number(year * 100 + m), status,
                                               finding)) {
                appendFinding(message, finding);
                // The hint about renumbering is added once after the loop, however many months
                // have gaps, and is left out when the failures brought no text.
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
        // An uninstalled hook tests as false and is skipped, which does not count against the
        // month.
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

// Answers 0 when nothing was checked (another module, no open connection, or already done today),
// -1 when the day could not be recorded, and 1 when the check ran. With 1, an empty finding means
// the balances agreed.
int RunDailyAccountingBalanceCheck(CQodbs* db, int moduleId, QString& finding)
{
    finding.clear();
    if (moduleId != QoModuleAccounting || !db || !db->IsOpen())
        return 0;
    CSysCsTab row;
    // Without a stored row the text is empty and differs from today's date, so the check runs.
    const QString stored =
        row.LoadFirst(db, kBalanceCheckRow, 2, QString(), QString(), QString(), false) > 0 ? row.GetCsVal() : QString();
    // The day comes from the server's clock, so workstations with differing clocks agree on
    // whether today's check has been done.
    const QString today = db->GetServerTime(QStringLiteral("%Y%m%d"));
    if (stored.trimmed() == today)
        return 0;
    {
        // The date is recorded first, so that a failing check is not repeated the same day.
        CQoTransaction trans(db);
        if (!trans)
            return -1;
        // Deleting before inserting keeps one dated row. Having nothing to delete is no error,
        // since a negative answer alone counts as failure, so the first run passes too.
        if (row.DeleteRows(db, kBalanceCheckRow, 2, QString(), QString(), QString()) < 0
            || !row.InsertRow(db, kBalanceCheckRow, 2, QStringLiteral("最近一次余额平衡检测时间"), today, QString())
            || !trans.Commit())
            return -1;
    }
    CQoLedgerServices& ledger = GetLedgerServices();
    QString status;
    QString message;
    // The opening balance is checked at the first month of the start year: 2020 gives 202001.
    const QString opening = QString::number(GetStartYear()) + QStringLiteral("01");
    // Unbalanced opening balances are reported too; the closing check then has nothing to add.
    if (!ledger.CheckBookBalance(db, QString(), opening, QString(), true, status, message)
        || !ledger.CheckBookBalance(db, QString(), QString(), QString(), false, status, message))
        finding = message;
    return 1;
}

// Stops at the first check that fails, so out holds that check's reason; the month-end check
// gathers the findings instead. Modules other than accounting are done after the voucher check.
int CheckAccountingUnitPeriod(CQodbs* db, int moduleId, const QString& unit, const QString& period, QString& out)
{
    if (!db)
        return 0;
    CQoLedgerServices& ledger = GetLedgerServices();
    QString status;
    if (!ledger.ReportUnauditedVouchers(db, moduleId, unit, period, QString(), status, out))
        return 0;
    if (moduleId != QoModuleAccounting)
        return 1;
    if (!ledger.CheckBookBalance(db, unit, period, QString(), false, status, out))
        return 0;
    const QoSettledAccountsCheck& settled = GetSettledAccountsCheck();
    // Without an installed hook the unit passes on the checks already made.
    return !settled || settled(db, unit, period, status, out) ? 1 : 0;
}

// Gives the text of one status cell. The result 1 means the query worked, not that the state is
// good: the state is in out, a cross or empty. A column the module does not have also answers 1
// and leaves out as it was.
int AccountingUnitStatusValue(CQodbs* db, int moduleId, const QString& period, int column, QString& out)
{
    if (!db)
        return 0;
    // Returns 1 so that a branch can set the text and leave the function in one statement.
    const auto mark = [&out](bool set) {
        out = set ? QStringLiteral("×") : QString();
        return 1;
    };
    // A failed query answers 0 with the text unchanged: the overview shows the error, never
    // a status the data does not have.
    if (moduleId == QoModuleAccounting) {
        if (column == 0 || column == 1) {
            // The month's vouchers, or those of them not yet reviewed.
            QoLedgerRowsAsk vouchers;
            vouchers.directory = true;
            vouchers.from = period;
            vouchers.to = period;
            vouchers.unreviewedOnly = column == 1;
            QStringList count[1];
            if (GetLedgerServices().QueryLedgerRows(db, vouchers, QStringLiteral("Count(*)"), QString(), count, 1) < 0)
                return 0;
            const int n = count[0].value(0).toInt();
            // The two columns read the count in opposite ways: no vouchers at all is marked in
            // column 0, at least one unreviewed voucher in column 1. A count of 0 thus gives a
            // cross in the first and an empty text in the second.
            return mark(column == 0 ? n < 1 : n >= 1);
        }
        if (column == 2 || column == 3) {
            // The book's balance brought forward to the month, or up to its end.
            QoLedgerRowsAsk rows;
            if (column == 2) {
                rows.from = period;
                rows.broughtForward = true;
            } else {
                rows.to = period;
            }
            double sum = 0;
            if (!ledgerSum(db, rows, sum))
                return 0;
            // Signed amounts of a balanced book add up to zero, but sums held as double can miss
            // it by a tiny fraction. The limit of 0.001 lets such a remainder pass and still marks
            // a difference of 0.01.
            return mark(std::fabs(sum) > 0.001);
        }
        return 1;
    }
    if (column != 0 && column != 1)
        return 1;
    // Only accounts linked between the two books count: a cashier account with its
    // accounting account in TEL, of the same unit or public. The cashier book counts every row
    // but the bank's lines it does not hold itself.
    QoLedgerRowsAsk linked;
    linked.linkedAccountsOnly = true;
    if (column == 0) {
        linked.from = period;
        linked.broughtForward = true;
    } else {
        linked.to = period;
    }
    double cashier = 0;
    double books = 0;
    // Both sums start from the same restriction to linked accounts and the same period; the copy
    // then adds what applies to the cashier book alone. A new condition meant for both sides must
    // be set on linked before this copy.
    QoLedgerRowsAsk cashierRows = linked;
    cashierRows.book = 2;
    cashierRows.notOtherSideOnly = true;
    if (!ledgerSum(db, cashierRows, cashier) || !ledgerSum(db, linked, books))
        return 0;
    // The two books should carry the same balance, so it is the difference that is marked: 1000.00
    // against 999.99 gives a cross.
    return mark(std::fabs(cashier - books) > 0.001);
}

// Builds the list in a fixed order: balance checks, latest day booked, vouchers or cashier
// entries, account counts, code levels, accounts with special bookkeeping, and currencies. The log
// number, right code and caption are set before the connection is tested, so the caller gets them
// even when there are no rows.
void ReportAccountingDataInfo(CQodbs* db, int moduleId, const QString& unit, const QString& year, const QString& month,
                              int& logNo, int& rightCode, QString& caption, QList<VRLDATAINFO>& rows)
{
    logNo = 22;
    rightCode = 36;
    caption = QStringLiteral("账务信息");
    if (!db)
        return;
    CQoLedgerServices& ledger = GetLedgerServices();
    const QString period = year + month;
    const bool books = moduleId == QoModuleAccounting;
    // The status tells how a row is to be read: 1 for a check that passed, 0 for one that failed,
    // 2 for a plain fact that is neither.
    const auto add = [&rows](int status, const QString& topic, const QString& result, const QString& details) {
        VRLDATAINFO row;
        row.status = status;
        row.topic = topic;
        row.result = result;
        row.details = details;
        rows << row;
    };
    QString status;
    QString message;
    if (books) {
        const struct {
            const char16_t* topic;
            // Chooses the balance brought forward to the period instead of the one at its end,
            // which is why the same month can appear twice in the table.
            bool opening;
            QString period;
        } checks[] = {{u"最新余额", false, QString()},
                      {u"年初余额", true, year + QStringLiteral("01")},
                      {u"年末余额", false, year + QStringLiteral("12")},
                      {u"月初余额", true, period},
                      {u"月末余额", false, period}};
        for (const auto& c : checks) {
            const int ok = ledger.CheckBookBalance(db, unit, c.period, QString(), c.opening, status, message);
            add(ok ? 1 : 0, QString::fromUtf16(c.topic), status, message);
        }
    } else {
        // The same month is compared twice, first with the opening flag set and then without it,
        // giving one row for its start and one for its end.
        int ok = ledger.CompareLinkedBalances(db, unit, period, true, status, message);
        add(ok ? 1 : 0, QStringLiteral("复、单式账月初余额对照"), status, message);
        ok = ledger.CompareLinkedBalances(db, unit, period, false, status, message);
        add(ok ? 1 : 0, QStringLiteral("复、单式账月末余额对照"), status, message);
    }

    // A query that fails still gives its element, with the reason in place of a value, and
    // the rest of the list follows.
    const auto failed = [&](int state, const QString& topic) { add(state, topic, QString(), db->GetLastError()); };

    // The latest day booked, per unit below the one asked for.
    {
        // One row comes back per unit, with the unit's code in the first column and its latest day
        // in the second.
        QoLedgerRowsAsk booked;
        booked.book = moduleId;
        booked.unit = unit;
        booked.movementsOnly = true;
        booked.voucherClass = 0;
        QStringList columns[2];
        const int n = ledger.QueryLedgerRows(db, booked, QStringLiteral("rtrim(HDO),Max(T)"),
                                             QStringLiteral("Group By HDO Order By HDO"), columns, 2);
        QString latest;
        QString details;
        for (int i = 0; i < n; ++i) {
            // Cuts the time off and drops the dashes, so 2024-03-15 becomes 20240315. In this form
            // comparing the texts also compares the days.
            const QString date = columns[1][i].left(10).remove(u'-');
            if (date > latest)
                latest = date;
            // The unit asked for counts towards the latest day but is not listed in the details,
            // which are meant for the units below it.
            if (columns[0][i] != unit.trimmed())
                details += QStringLiteral("%1 %2：%3\r\n")
                               .arg(columns[0][i], LookupUnitName(db, columns[0][i]), FormatDateText(date));
        }
        if (n < 0)
            failed(2, QStringLiteral("最后账务时间"));
        else
            add(2, QStringLiteral("最后账务时间"), latest.isEmpty() ? QString() : FormatDateText(latest),
                n > 0 ? details : QStringLiteral("空账"));
    }
    if (books) {
        QoLedgerRowsAsk vouchers;
        vouchers.directory = true;
        vouchers.unit = unit;
        vouchers.from = period;
        vouchers.to = period;
        QStringList count[1];
        // A failed query is carried on as -1, which keeps it apart from a month that really has 0
        // vouchers.
        const int n = ledger.QueryLedgerRows(db, vouchers, QStringLiteral("Count(*)"), QString(), count, 1) < 0
            ? -1
            : count[0].value(0).toInt();
        if (n < 0)
            failed(2, QStringLiteral("本月凭证数"));
        else
            add(2, QStringLiteral("本月凭证数"), n > 0 ? QStringLiteral("%1张").arg(n) : QStringLiteral("无"), QString());
        int ok = ledger.CheckVoucherContinuity(db, 1, unit, period, status, message);
        add(ok ? 1 : 0, QStringLiteral("本月凭证号连续性"), status, message);
        ok = ledger.ReportUnauditedVouchers(db, 1, unit, period, QString(), status, message);
        add(ok ? 1 : 0, QStringLiteral("截止本月末未审核凭证"), status, message);

        // The year's vouchers up to the month whose lines do not balance.
        QoLedgerRowsAsk lines;
        lines.unit = unit;
        // Month 00 sorts before January, so for 2024 the range starts at 202400 and takes in the
        // whole year up to the period.
        lines.from = year + QStringLiteral("00");
        lines.to = period;
        lines.movementsOnly = true;
        lines.voucherClass = 0;
        // Unit, day and number together make one voucher here, so the number of rows returned is
        // the number of unbalanced vouchers.
        lines.groupBy = QStringLiteral("HDO,TT,Cer");
        lines.unbalancedGroupsOnly = true;
        QStringList columns[3];
        const int unbalanced = ledger.QueryLedgerRows(db, lines, QStringLiteral("rtrim(HDO),rtrim(TT),rtrim(Cer)"),
                                                      QStringLiteral("Order By HDO,TT,Cer"), columns, 3);
        QString details;
        for (int i = 0; i < unbalanced; ++i) {
            if (!columns[0][i].isEmpty())
                details += QStringLiteral("%1(%2)：").arg(columns[0][i], LookupUnitName(db, columns[0][i]));
            details += FormatDateText(columns[1][i]) + columns[2][i] + QStringLiteral("\r\n");
        }
        // Reported with status 0 and not 2, because this row is a check: when the query fails, the
        // vouchers cannot be taken as balanced.
        if (unbalanced < 0)
            failed(0, QStringLiteral("截止本月末本年不平的凭证"));
        else
            add(unbalanced == 0 ? 1 : 0, QStringLiteral("截止本月末本年不平的凭证"),
                unbalanced > 0 ? QStringLiteral("共%1张").arg(unbalanced) : QStringLiteral("无"), details);

        // Shown once the closing entry templates can tell which accounts they clear.
        if (const QoSettledAccountsCheck& settled = GetSettledAccountsCheck()) {
            ok = settled(db, unit, period, status, message);
            add(ok ? 1 : 0, QStringLiteral("期末余额应结平的账户"), status, message);
        }
    } else {
        // The month's entries of the cashier book, but for those flagged 2.
        QoLedgerRowsAsk plain;
        plain.book = 2;
        plain.unit = unit;
        plain.from = period;
        plain.to = period;
        plain.movementsOnly = true;
        plain.voucherClass = 0;
        plain.otherFlag = 2;
        QStringList count[1];
        const int n = ledger.QueryLedgerRows(db, plain, QStringLiteral("Count(*)"), QString(), count, 1) < 0
            ? -1
            : count[0].value(0).toInt();
        if (n < 0)
            failed(2, QStringLiteral("本月普通单式账"));
        else
            add(2, QStringLiteral("本月普通单式账"), n > 0 ? QStringLiteral("%1笔").arg(n) : QStringLiteral("无"),
                QString());
    }

    // The module's accounts in the unit.
    CQoPrj accounts;
    const int first = accounts.CountByCode(db, moduleId, unit, QString(), 2);
    const int leaves = accounts.CountByCode(db, moduleId, unit, QString(), 4);
    const int all = accounts.CountByCode(db, moduleId, unit, QString(), 1);
    // A failed count is negative and is shown as 0.
    add(2, QStringLiteral("会计一级科目"), QStringLiteral("%1个").arg(std::max(first, 0)), QString());
    add(2, QStringLiteral("会计末级科目"), QStringLiteral("%1个").arg(std::max(leaves, 0)), QString());
    // What is not a leaf has sub-accounts, so the number is a difference: 120 accounts with 90
    // leaves give 30.
    add(2, QStringLiteral("组科目"), QStringLiteral("%1个").arg(std::max(all - leaves, 0)), QString());

    // The levels of a code table in the unit: how many, and the longest segment of each
    // (the first level shortened by firstLess).
    const auto levels = [&](const QString& topic, int nTab, int firstLess, const QString& none) {
        QList<int> lengths;
        const int n = CQoPrj().MeasureLevelLengths(db, nTab, unit, QString(), nullptr, &lengths);
        if (n < 0) {
            failed(2, topic);
            return;
        }
        if (n == 0) {
            // The text for "not set" is repeated in the details for auxiliary subjects; for the
            // account table, which passes a different text, the details stay empty.
            add(2, topic, none, none == QStringLiteral("未设置") ? none : QString());
            return;
        }
        QString details;
        for (int level = 0; level < n; ++level)
            details += QStringLiteral("%1级最大级长：%2\r\n")
                           .arg(level + 1)
                           .arg(lengths.at(level) - (level == 0 ? firstLess : 0));
        add(2, topic, QStringLiteral("%1级").arg(n), details);
    };
    levels(QStringLiteral("科目级数及各级级最大级长"), moduleId, 0, QStringLiteral("未设置科目"));
    QList<CQords> groups;
    // The row's position serves as the group number, both in the topic and in choosing the subject
    // table: the third row is measured in QoAccountSubjects + 2.
    if (CQoPrj().FindByUnitCode(db, QoAccountGroups, unit, QString(), 1, &groups) >= 0) {
        for (int i = 0; i < groups.size(); ++i)
            levels(QStringLiteral("＜%1%2＞辅助科目级数及各级级最大级长").arg(i).arg(groups.at(i).GetName()),
                   QoAccountSubjects + i, 1, QStringLiteral("未设置"));
    }

    // Accounts listed by what they keep: auxiliary subjects, quantities, foreign amounts.
    const auto accountList = [&](const QString& topic, int n, const QList<CQords>& found, const QString& separator) {
        // The query's answer is tested apart from the list, since an empty list alone could not
        // tell a failure from a unit without such accounts.
        if (n < 0) {
            failed(2, topic);
            return;
        }
        QString details;
        for (const CQords& row : found)
            details += row.GetCode() + separator + row.GetName() + QStringLiteral("\r\n");
        add(2, topic, found.isEmpty() ? QStringLiteral("无") : QStringLiteral("%1个").arg(found.size()), details);
    };
    {
        CQoPrj record;
        QList<CQords> found;
        const int n = CQordsSql::SelectTop(record, db, moduleId,
                                           QStringLiteral("Where CK Like '\a*\b1\a*\b'")
                                               + CQordsSql::GetUnitWhereLike(record, moduleId, 2, &unit)
                                               + QStringLiteral(" Order By KNO"),
                                           &found, -1, false);
        accountList(QStringLiteral("辅助核算科目"), n, found, QStringLiteral(" "));
    }
    // Quantity and foreign currency accounts differ by the attribute position alone, 6 or 7; in
    // both cases the value 1 is selected.
    for (const auto& [position, topic] : {std::pair{6, QStringLiteral("数量核算科目")},
                                          std::pair{7, QStringLiteral("外币核算科目")}}) {
        QList<CQords> found;
        const int n = SelectAccountsByAttribute(db, moduleId, found, unit, QString(), position, 1);
        accountList(topic, n, found, QStringLiteral("  "));
    }

    // Three outcomes are kept apart: a negative count reports the error, 0 shows that no currency
    // is set up, and a positive count is shown as the number of kinds.
    const int currencies = CWbt().CountCode(db, 0, QString(), 1);
    if (currencies < 0)
        failed(2, QStringLiteral("外币"));
    else
        add(2, QStringLiteral("外币"), currencies > 0 ? QStringLiteral("%1种").arg(currencies) : QStringLiteral("未设置"),
            QString());
}
