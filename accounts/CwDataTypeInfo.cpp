/*
 * Answers the module's table steps and builds its list of account information. TableStep sorts
 * requests by number: exchange steps go to an installed handler, the others are answered here,
 * partly through CheckUnitPeriod and UnitStatusValue. The figures come mostly from the ledger
 * services, asked with a row description and a select list, where a negative count means that the
 * query failed. The handlers and the settled-accounts check live in static slots shared by both
 * modules; while a slot is empty, its callers fall back to a fixed answer or leave the item out.
 */
#include "accounts/AccountingHooks.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "accounts/CwDataType.h"
#include "accounts/ModuleStepHooks.h"
#include "codetables/CQodw.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The table-step requests the accounting modules answer.
enum {
    // These values are what callers pass as TableStep's step argument, so renumbering one here
    // would break the callers.
    kStepInterfaceText = 3,
    kStepTextExport = 4,
    kStepAuditExport = 5,
    kStepArchiveImport = 10,
    kStepTextImport = 11,
    kStepTableRoles = 12,
    kStepYearEndReady = 14,
    kStepUnitChecks = 15,
    kStepXmlExport = 20,
    kStepXmlExportVariant = 22,
    kStepXmlImport = 23,
    kStepXmlImportVariant = 24,
    kStepStatusColumns = 32,
    kStepStatusValue = 33,
    kStepXml2004Export = 34,
};

QoModuleStepHandler& exchangeHandler()
{
    // A function-local static is built on first use, so a handler can be installed during start-up
    // whatever the order in which other static objects are built. The slot stays empty until then,
    // which callers must test. The three slots below work the same way.
    static QoModuleStepHandler handler;
    return handler;
}

QoModuleUpgradeHandler& upgradeHandler()
{
    static QoModuleUpgradeHandler handler;
    return handler;
}

QoModuleBooksCopyHandler& booksCopyHandler()
{
    static QoModuleBooksCopyHandler handler;
    return handler;
}

QoSettledAccountsCheck& settledCheck()
{
    static QoSettledAccountsCheck check;
    return check;
}

QString bookTable(int book)
{
    return QStringLiteral("CWBOOK%1").arg(book);
}

// The sum of F*MY of the book's rows the ask names; false when the query failed.
bool ledgerSum(CQodbs* db, const QoLedgerRowsAsk& rows, double& sum)
{
    // The single selected column arrives as text in row 0 of out[0]. Without a row, value(0) gives
    // an empty text and the sum is 0, so an empty book counts as balanced and not as a failure.
    QStringList out[1];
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

CQodbs* connectionOf(const QVariant& value)
{
    // Reads back what QoConnectionValue stored. A value without a pointer gives null and leads to
    // the application's connection, then to GetQoDb(); the step methods still test the result for
    // null.
    if (auto* db = static_cast<CQodbs*>(value.value<void*>()))
        return db;
    CQoApp* app = GetQoApp();
    return app && app->GetDb() ? app->GetDb() : GetQoDb();
}

} // namespace

QVariant QoConnectionValue(CQodbs* db)
{
    // The variant carries the bare pointer and does not own the connection, which must stay open
    // until the step has returned. It is stored as void* because connectionOf asks for that type.
    return QVariant::fromValue(static_cast<void*>(db));
}

QoModuleStepHandler SetDataExchangeStepHandler(QoModuleStepHandler handler)
{
    // Answers the handler that was installed before, so that a caller can put it back later;
    // passing an empty handler clears the slot. The other setters do the same.
    return std::exchange(exchangeHandler(), std::move(handler));
}

QoModuleUpgradeHandler SetAccountingUpgradeHandler(QoModuleUpgradeHandler handler)
{
    return std::exchange(upgradeHandler(), std::move(handler));
}

QoModuleBooksCopyHandler SetBooksCopyHandler(QoModuleBooksCopyHandler handler)
{
    return std::exchange(booksCopyHandler(), std::move(handler));
}

int CCwDataType::UpgradeDataFile(CQodbs* db, int, int)
{
    // The version and build are not passed on; the handler gets the connection and the module id.
    // Without a handler the answer is 1, so the repair goes on.
    return upgradeHandler() ? upgradeHandler()(db, m_moduleId) : 1;
}

int CXmDataType::CopyBooksFrom(CQodbs* target, CQodbs* source)
{
    return booksCopyHandler() ? booksCopyHandler()(target, source, m_moduleId) : 0;
}

QoSettledAccountsCheck SetSettledAccountsCheck(QoSettledAccountsCheck check)
{
    return std::exchange(settledCheck(), std::move(check));
}

const QoSettledAccountsCheck& GetSettledAccountsCheck()
{
    // A reference to the slot itself, not a copy: whoever keeps it sees a check installed later,
    // and must test it for empty before calling.
    return settledCheck();
}

int CCwDataType::TableStep(int step, const QString& text, const QVariant& value, const QString& text2, QString& out,
                           const QList<int>&)
{
    // The exports and imports belong to the data exchange above the module; without it the
    // step is one the module does not handle.
    const auto forward = [&](const QoModuleStepHandler& handler) {
        return handler ? handler(m_moduleId, step, text, value, text2, out) : 1;
    };
    switch (step) {
    case kStepTextExport:
    case kStepXml2004Export:
        // Offered for the accounting books alone; the cashier module answers 1 and leaves out
        // unchanged, as for a step it does not know.
        return m_moduleId == QoModuleAccounting ? forward(exchangeHandler()) : 1;
    case kStepInterfaceText:
    case kStepAuditExport:
    case kStepArchiveImport:
    case kStepTextImport:
    case kStepXmlExport:
    case kStepXmlExportVariant:
    case kStepXmlImport:
    case kStepXmlImportVariant:
        return forward(exchangeHandler());
    // The line is appended, so what out already holds is kept. Module 2 adds "CWBOOK2", a tab, the
    // column prefix K and a line break.
    case kStepTableRoles:
        // Only the module's book exists yet among the tables that keep account codes.
        out += bookTable(m_moduleId) + QStringLiteral("\tK\n");
        return 1;
    case kStepYearEndReady:
        // text2 is the bare month here: "11" answers 0, "12" answers 1.
        return StrToInt(text2) >= 12 ? 1 : 0;
    case kStepUnitChecks:
        // A module that is not enabled answers 1, so its books cannot hold up the period end.
        // "01\n202403" splits into unit 01 and period 202403; without a line break the period is
        // empty.
        return IsEnabled() ? CheckUnitPeriod(connectionOf(value), text2.section(u'\n', 0, 0),
                                             text2.section(u'\n', 1, 1), out)
                           : 1;
    case kStepStatusColumns:
        // %1 becomes the module id, and the number after the dash is the column UnitStatusValue
        // tests. A column added or moved here needs the same change there.
        if (m_moduleId == QoModuleAccounting) {
            if (!out.isEmpty())
                out += u'\n';
            out += QStringLiteral("440, 0, 0, 未做凭证/NUMBER/MID/0210/0/%1-0"
                                  "\n440, 0, 0, 凭证未核/NUMBER/MID/0210/0/%1-1"
                                  "\n440, 0, 0, 期初不平/NUMBER/MID/0210/0/%1-2"
                                  "\n440, 0, 0, 期末不平/NUMBER/MID/0210/0/%1-3")
                       .arg(m_moduleId);
        } else {
            out += QStringLiteral("\n440, 0, 0, 出纳会计期初不平/NUMBER/MID/0210/0/%1-0"
                                  "\n440, 0, 0, 出纳会计期末不平/NUMBER/MID/0210/0/%1-1")
                       .arg(m_moduleId);
        }
        return 1;
    case kStepStatusValue:
        // The first six characters are the period and the rest is the column: "2024033" asks for
        // column 3 of 202403.
        return UnitStatusValue(connectionOf(value), text2.left(6), StrToInt(text2.mid(6)), out);
    default:
        return 1;
    }
}

int CCwDataType::CheckUnitPeriod(CQodbs* db, const QString& unit, const QString& period, QString& out)
{
    if (!db)
        return 0;
    CQoLedgerServices& ledger = GetLedgerServices();
    QString status;
    // The checks run in a fixed order and stop at the first that fails, so out describes that one
    // finding. The cashier module is done after this check, since the two that follow concern the
    // accounting books.
    if (!ledger.ReportUnauditedVouchers(db, m_moduleId, unit, period, QString(), status, out))
        return 0;
    if (m_moduleId != QoModuleAccounting)
        return 1;
    if (!ledger.CheckBookBalance(db, unit, period, QString(), false, status, out))
        return 0;
    // The settled-accounts check is optional: while none is installed, a balanced book is enough
    // for 1.
    const QoSettledAccountsCheck& settled = settledCheck();
    return !settled || settled(db, unit, period, status, out) ? 1 : 0;
}

int CCwDataType::UnitStatusValue(CQodbs* db, const QString& period, int column, QString& out)
{
    if (!db)
        return 0;
    // Always answers 1, so that an empty text means "read, and the condition does not hold", which
    // the caller can tell from a failed read.
    const auto mark = [&out](bool set) {
        out = set ? QStringLiteral("×") : QString();
        return 1;
    };
    // A failed query answers 0 with the text unchanged: the overview shows the error, never
    // a status the data does not have.
    if (m_moduleId == QoModuleAccounting) {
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
            // Both columns use the same count with opposite tests: column 0 marks a month without
            // vouchers, column 1 a month with at least one that is unreviewed.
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
            // The signed amounts of a balanced book add up to zero. The tolerance absorbs
            // floating-point residue: 0.0004 is not marked, a difference of 0.01 is, in either
            // direction.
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
    // Copied after the period is set, so both sums cover the same span. linked keeps its default
    // book and supplies the accounting side; only the copy is turned to the cashier's book.
    QoLedgerRowsAsk cashierRows = linked;
    cashierRows.book = 2;
    cashierRows.notOtherSideOnly = true;
    if (!ledgerSum(db, cashierRows, cashier) || !ledgerSum(db, linked, books))
        return 0;
    return mark(std::fabs(cashier - books) > 0.001);
}

void CCwDataType::ReportDataInfo(CQodbs* db, const QString& unit, const QString& year, const QString& month,
                                 int& logNo, int& rightCode, QString& caption, QList<VRLDATAINFO>& rows)
{
    // These three are set before the connection is tested, so a caller without one still gets
    // them, with no rows added.
    logNo = 22;
    rightCode = 36;
    caption = QStringLiteral("账务信息");
    if (!db)
        return;
    CQoLedgerServices& ledger = GetLedgerServices();
    // "2024" and "03" give "202403". The month must come with two digits, or the period would not
    // match the six-character form used for months 01 and 12 below.
    const QString period = year + month;
    const bool books = m_moduleId == QoModuleAccounting;
    // Status 1 is a check that passed and 0 one that did not; 2 marks a plain fact, which carries
    // no verdict. Rows are appended to what the list holds, in the order shown.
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
        // An empty period asks for the latest balance, and opening chooses the balance at the
        // start of the period over that at its end. For 202403 the rows after the first test the
        // opening of 202401, the end of 202412, then the opening and the end of 202403.
        const struct {
            const char16_t* topic;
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
        // The flag chooses the side of the month: true compares the opening balances of the linked
        // accounts, false the closing ones.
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
        QoLedgerRowsAsk booked;
        booked.book = m_moduleId;
        booked.unit = unit;
        booked.movementsOnly = true;
        booked.voucherClass = 0;
        QStringList columns[2];
        // Grouping by HDO gives one row per unit, its code in columns[0] and its last day in
        // columns[1]. n is the number of units, 0 for an empty book.
        const int n = ledger.QueryLedgerRows(db, booked, QStringLiteral("rtrim(HDO),Max(T)"),
                                             QStringLiteral("Group By HDO Order By HDO"), columns, 2);
        QString latest;
        QString details;
        for (int i = 0; i < n; ++i) {
            // "2024-03-15 00:00:00" becomes "20240315". With fixed width and the year first,
            // comparing the texts compares the days.
            const QString date = columns[1][i].left(10).remove(u'-');
            if (date > latest)
                latest = date;
            // The unit asked for counts towards the latest day but is left out of the details,
            // which name the units below it. Its code is trimmed because the query trims the
            // stored one.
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
        // -1 keeps a failed query apart from a month with no vouchers, which would both read as 0
        // otherwise.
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
        // Month "00" sorts before "01", so the range starts ahead of the year's first month.
        lines.from = year + QStringLiteral("00");
        lines.to = period;
        lines.movementsOnly = true;
        lines.voucherClass = 0;
        QStringList columns[3];
        // Unit, date and number together identify a voucher, and Having keeps those whose lines do
        // not cancel out, so the number of rows is the number of unbalanced vouchers. Lines of
        // 100.00 and -99.99 leave 0.01 and are listed.
        const int unbalanced = ledger.QueryLedgerRows(
            db, lines, QStringLiteral("rtrim(HDO),rtrim(TT),rtrim(Cer)"),
            QStringLiteral("Group By HDO,TT,Cer Having abs(sum(f*my))> .001 Order By HDO,TT,Cer"), columns, 3);
        QString details;
        for (int i = 0; i < unbalanced; ++i) {
            if (!columns[0][i].isEmpty())
                details += QStringLiteral("%1(%2)：").arg(columns[0][i], LookupUnitName(db, columns[0][i]));
            details += FormatDateText(columns[1][i]) + columns[2][i] + QStringLiteral("\r\n");
        }
        // A failed query reports 0 here, not the 2 used for facts: this element is a check, and
        // one that could not be made must not look passed.
        if (unbalanced < 0)
            failed(0, QStringLiteral("截止本月末本年不平的凭证"));
        else
            add(unbalanced == 0 ? 1 : 0, QStringLiteral("截止本月末本年不平的凭证"),
                unbalanced > 0 ? QStringLiteral("共%1张").arg(unbalanced) : QStringLiteral("无"), details);

        // Shown once the closing entry templates can tell which accounts they clear.
        if (const QoSettledAccountsCheck& settled = settledCheck()) {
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
    // The last argument chooses what is counted: 2 the first level, 4 the accounts without
    // sub-accounts, 1 all of them. Group accounts are the rest: 120 accounts with 90 leaves give
    // 30.
    const int first = accounts.CountByCode(db, m_moduleId, unit, QString(), 2);
    const int leaves = accounts.CountByCode(db, m_moduleId, unit, QString(), 4);
    const int all = accounts.CountByCode(db, m_moduleId, unit, QString(), 1);
    add(2, QStringLiteral("会计一级科目"), QStringLiteral("%1个").arg(std::max(first, 0)), QString());
    add(2, QStringLiteral("会计末级科目"), QStringLiteral("%1个").arg(std::max(leaves, 0)), QString());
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
            // The accounts and the auxiliary groups pass different texts for an empty table; the
            // groups' text is repeated in the details, the accounts' is not.
            add(2, topic, none, none == QStringLiteral("未设置") ? none : QString());
            return;
        }
        // firstLess takes off the group letter that auxiliary codes carry in front: a longest
        // first segment of 4 characters is shown as 3. Deeper levels have no letter and are shown
        // as measured.
        QString details;
        for (int level = 0; level < n; ++level)
            details += QStringLiteral("%1级最大级长：%2\r\n")
                           .arg(level + 1)
                           .arg(lengths.at(level) - (level == 0 ? firstLess : 0));
        add(2, topic, QStringLiteral("%1级").arg(n), details);
    };
    levels(QStringLiteral("科目级数及各级级最大级长"), m_moduleId, 0, QStringLiteral("未设置科目"));
    QList<CQords> groups;
    // A group's place in the list gives both the number shown and its table, QoAccountSubjects +
    // i, so the groups must arrive in the order of their tables. If they cannot be read, their
    // levels are left out.
    if (CQoPrj().FindByUnitCode(db, QoAccountGroups, unit, QString(), 1, &groups) >= 0) {
        for (int i = 0; i < groups.size(); ++i)
            levels(QStringLiteral("＜%1%2＞辅助科目级数及各级级最大级长").arg(i).arg(groups.at(i).GetName()),
                   QoAccountSubjects + i, 1, QStringLiteral("未设置"));
    }

    // Accounts listed by what they keep: auxiliary subjects, quantities, foreign amounts.
    const auto accountList = [&](const QString& topic, int n, const QList<CQords>& found, const QString& separator) {
        // n serves only to detect a failed query; the number shown is the size of the list, so it
        // agrees with the lines in the details.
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
        // \a and \b are C++ escapes for the control characters 7 and 8, which enclose each
        // asterisk; writing them with doubled backslashes would send a different pattern.
        const int n = CQordsSql::SelectTop(record, db, m_moduleId,
                                           QStringLiteral("Where CK Like '\a*\b1\a*\b'")
                                               + CQordsSql::GetUnitWhereLike(record, m_moduleId, 2, &unit)
                                               + QStringLiteral(" Order By KNO"),
                                           &found, -1, false);
        accountList(QStringLiteral("辅助核算科目"), n, found, QStringLiteral(" "));
    }
    // Both lists come from the same query and differ in the attribute position tested for the
    // value 1: 6 for quantities, 7 for foreign amounts.
    for (const auto& [position, topic] : {std::pair{6, QStringLiteral("数量核算科目")},
                                          std::pair{7, QStringLiteral("外币核算科目")}}) {
        QList<CQords> found;
        const int n = SelectAccountsByAttribute(db, m_moduleId, found, unit, QString(), position, 1);
        accountList(topic, n, found, QStringLiteral("  "));
    }

    // No unit is passed, unlike the account lists above.
    const int currencies = CWbt().CountCode(db, 0, QString(), 1);
    if (currencies < 0)
        failed(2, QStringLiteral("外币"));
    else
        add(2, QStringLiteral("外币"), currencies > 0 ? QStringLiteral("%1种").arg(currencies) : QStringLiteral("未设置"),
            QString());
}
