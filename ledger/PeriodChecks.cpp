#include "ledger/PeriodChecks.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include <cmath>

namespace {

QString unitName(CQodbs* db, const QString& code)
{
    CQodw unit;
    if (unit.FindByCode(db, code, 0) <= 0)
        return QString();
    return unit.GetStr(CQodw::ColName);
}

bool oneUnitPerVoucher(CQodbs* db)
{
    return GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0;
}

// The vouchers of the book's directory; where each voucher keeps one unit, those of the unit
// and its sub-units.
LedgerSelection directoryRows(CQodbs* db, int book, const QString& unit)
{
    LedgerSelection s;
    s.book = book;
    if (oneUnitPerVoucher(db)) {
        s.unit = unit;
        s.rowsWithoutUnit = !CCwBill().IsUnitStrict(10 + book);
    }
    return s;
}

// A finding goes to the caller's output, or else to the connection's last error.
void deliver(CQodbs* db, const QString& text, QString* message)
{
    if (message)
        *message = text;
    else
        db->SetErrorText(text);
}

void setText(QString* out, const QString& text)
{
    if (out)
        *out = text;
}

} // namespace

int CheckVoucherContinuity(CQodbs* db, int book, const QString& unit, const QString& period, QString* status,
                           QString* message)
{
    if (book == 2)
        return 1;
    setText(status, QString());
    setText(message, QString());
    const bool byYear = GetAccountingParameterInt(book, QoParamNumberingByYear, db) != 0;
    const QString classes = QStringLiteral("Left(CER,\aLen\b(rtrim(CER))-4)");
    LedgerSelection vouchers = directoryRows(db, book, unit);
    vouchers.from = vouchers.to = byYear ? period.left(4) : period;
    QString sql = QStringLiteral("Select count(*),%1,max(CER),rtrim(HDO) From %2 Where %3")
                      .arg(classes, CCwBill::GetBookTableName(true, book, 0), BuildLedgerWhere(vouchers).Inline());
    sql += QStringLiteral(" Group By %1,HDO Order By HDO,%1").arg(classes);

    const QString noun = book == 1 ? QStringLiteral("凭证") : QStringLiteral("单据");
    setText(status, QStringLiteral("无") + noun);
    QStringList c[4];
    const int n = db->QueryColumns(sql, c, 4);
    if (n < 0)
        return 0;
    if (n == 0)
        return 1;
    QString text = noun + QStringLiteral("号不连续：");
    int gaps = 0;
    for (int i = 0; i < n; ++i) {
        const int count = c[0].at(i).toInt();
        const QString highest = c[2].at(i).trimmed();
        if (highest.right(4).toInt() == count)
            continue;
        gaps += count;
        text += u'\n';
        const QString groupUnit = c[3].at(i).trimmed();
        if (groupUnit != unit)
            text += QStringLiteral("%1 %2 ").arg(groupUnit, unitName(db, groupUnit));
        text += FormatDateText(byYear ? period.left(4) : period);
        const QString letters = c[1].at(i).trimmed();
        if (!letters.isEmpty())
            text += QStringLiteral(" %1字").arg(letters);
    }
    setText(status, gaps > 0 ? QStringLiteral("不连续") : QStringLiteral("连续"));
    if (gaps == 0)
        return 1;
    deliver(db, text, message);
    return 0;
}

int ReportUnauditedVouchers(CQodbs* db, int book, const QString& unit, const QString& lastMonth, const QString& label,
                            QString* status, QString* message)
{
    if (book == 2)
        return 1;
    setText(status, QString());
    setText(message, QString());
    LedgerSelection vouchers = directoryRows(db, book, unit);
    vouchers.unreviewedOnly = true;
    vouchers.to = lastMonth;
    QString sql = QStringLiteral("Select Count(*),rtrim(HDO) From %1 Where %2")
                      .arg(CCwBill::GetBookTableName(true, book, 0), BuildLedgerWhere(vouchers).Inline());
    sql += QStringLiteral(" Group By HDO Order By HDO");
    setText(status, QStringLiteral("无"));
    QStringList c[2];
    const int n = db->QueryColumns(sql, c, 2);
    if (n < 0)
        return 0;
    if (n == 0)
        return 1;
    setText(status, QStringLiteral("有"));
    QString text = QStringLiteral("截止本月末未审核%1：")
                       .arg(book == 1 ? QStringLiteral("记账凭证") : QStringLiteral("指标单据"));
    for (int i = 0; i < n; ++i) {
        const QString rowUnit = c[1].at(i).trimmed();
        if (!label.isEmpty())
            text += QStringLiteral("\n%1  ").arg(label);
        else if (rowUnit != unit)
            text += QStringLiteral("\n%1 %2  ").arg(rowUnit, unitName(db, rowUnit));
        text += QStringLiteral("%1张").arg(c[0].at(i).toInt());
    }
    deliver(db, text, message);
    return 0;
}

int CheckBookBalance(CQodbs* db, const QString& unit, const QString& period, const QString& label, bool opening,
                     QString* status, QString* message)
{
    setText(message, QString());
    // The book's rows of the unit: the opening balance (brought forward to the month) or the
    // balance at the month's end.
    LedgerSelection rows;
    rows.voucherClass = 0;
    rows.unit = unit;
    rows.rowsWithoutUnit = !CCwBill().IsUnitStrict(QoLedgerBook1);
    if (period.isEmpty()) {
        if (opening)
            rows.rows = LedgerSelection::Openings;
    } else if (opening) {
        rows.from = period;
        rows.broughtForward = true;
    } else {
        rows.to = period;
    }
    // By the unit as the rows mean it: a NULL or a code with trailing blanks is the unit's row
    // all the same, which balances with the unit's other rows.
    const QString ofUnit = QStringLiteral("rtrim(Coalesce(HDO,''))");
    LedgerGroupSelection unbalanced;
    unbalanced.unbalanced = true;
    QString table = CCwBill::GetBookTableName(false, 1, 0);
    // A month's end at or after the book's last month takes every row of the book: SQLite then
    // reads the table through, where through the month index it fetched the rows one by one.
    int n = 0;
    if (!period.isEmpty() && !opening) {
        QStringList last;
        n = db->QueryColumns(QStringLiteral("Select Max(TT) From %1").arg(table), &last, 1);
        if (n >= 0 && db->GetEngine() == QoSqlEngine::Sqlite && (last.isEmpty() || last.first().trimmed() <= period))
            table += QStringLiteral(" Not Indexed");
    }
    const QString sql = QStringLiteral("Select %1 From %2 Where %3 Group By %1 Having %4 Order By 1")
                            .arg(ofUnit, table, BuildLedgerWhere(rows).Inline(), BuildLedgerHaving(unbalanced).Inline());
    QStringList units;
    if (n >= 0)
        n = db->QueryColumns(sql, &units, 1);
    if (n < 0) {
        // A book that cannot be read is not known to balance.
        setText(status, QStringLiteral("不平"));
        deliver(db, db->GetLastError(), message);
        return 0;
    }
    setText(status, QStringLiteral("平"));
    if (n == 0)
        return 1;
    setText(status, QStringLiteral("不平"));
    QString text = (period.isEmpty() ? QString() : FormatDateText(period)) + QStringLiteral("复式账期")
        + (opening ? QStringLiteral("初") : QStringLiteral("末")) + QStringLiteral("余额不平");
    if (!label.isEmpty()) {
        text = QStringLiteral("%1：\n%2").arg(label, text);
    } else {
        for (const QString& code : units) {
            const QString trimmed = code.trimmed();
            if (trimmed != unit)
                text += QStringLiteral("\n%1 %2").arg(trimmed, unitName(db, trimmed));
        }
    }
    deliver(db, text, message);
    return 0;
}

int LinkedAccountCodes(CQodbs* db, int book, int accountBook, const QString& unit, const QString& account,
                       QString& codes)
{
    codes.clear();
    if (accountBook == book) {
        codes = account;
        return 1;
    }
    // The cashier accounts name their accounting account in TEL: an accounting account reads
    // the cashier accounts that name it, a cashier account the accounting account it names.
    const bool accounting = accountBook == 1;
    CQoPrj cashier;
    QList<CQords> linked;
    const QString where = QStringLiteral("Where ") + (accounting ? QStringLiteral("TEL=") : QStringLiteral("KNO="))
        + QuoteText(account) + CQordsSql::GetUnitWhereExact(cashier, QoAccountCashier, 2, &unit);
    if (CQordsSql::SelectTop(cashier, db, QoAccountCashier, where, &linked, -1, false) < 0)
        return -1;
    if (linked.isEmpty())
        return 0;
    QStringList list;
    for (const CQords& a : std::as_const(linked)) {
        const QString code = a.GetStr(accounting ? CQoPrj::ColCode : CQoPrj::ColTel).trimmed();
        if (code.isEmpty())
            return 1;
        if (!list.contains(code))
            list << code;
    }
    codes = list.join(u';');
    return 1;
}

double QueryAccountBalance(CQodbs* db, int book, bool inclusive, const QString& date, int accountBook,
                           const QString& unit, const QString& account, bool* ok)
{
    // The book's own rows of the unit up to the date (with it, or the balance brought forward to it).
    LedgerSelection rows;
    rows.book = book;
    if (inclusive) {
        rows.to = date;
    } else {
        rows.from = date;
        rows.broughtForward = true;
    }
    rows.voucherClass = 0;
    rows.reconcile = 0;
    rows.unit = unit;
    rows.rowsWithoutUnit = !CCwBill().IsUnitStrict(book);
    const int linked = LinkedAccountCodes(db, book, accountBook, unit, account, rows.include[LedgerSelection::KeyAccount]);
    if (linked <= 0) {
        // No account linked holds nothing.
        if (ok)
            *ok = linked == 0;
        return 0;
    }
    const QString where = CombineConditions(1, BuildLedgerWhere(rows).Inline(), QString(), 2);
    double sum = 0;
    const int n = db->QueryDouble(
        QStringLiteral("Select Count(*),sum(f*my) From %1 ").arg(CCwBill::GetBookTableName(false, book, 0)) + where, sum);
    if (ok)
        *ok = n >= 0;
    return n >= 0 ? sum : 0;
}

int CompareLinkedBalances(CQodbs* db, const QString& unit, const QString& period, bool startOfPeriod, QString* status,
                          QString* message)
{
    setText(status, QString());
    setText(message, QString());
    QList<CQords> units;
    CQodw finder;
    if (finder.FindByCode(db, unit, 4, &units) <= 0) {
        CQodw only;
        only.SetCode(QString());
        only.GetStr(CQodw::ColName) = GetCurrentUnitName();
        units = {only};
    }
    QString text;
    for (const CQords& u : units) {
        const QString code = u.GetStr(CQodw::ColCode);
        CQoPrj account;
        QList<CQords> accounts;
        const QString where = QStringLiteral("Where TEL<>''") + CQordsSql::GetUnitWhereExact(account, QoAccountCashier, 2, &code)
            + QStringLiteral(" Order By TEL");
        if (CQordsSql::SelectTop(account, db, QoAccountCashier, where, &accounts, -1, false) < 0) {
            setText(status, QStringLiteral("不一致"));
            deliver(db, db->GetLastError(), message);
            return 0;
        }
        QString lines;
        for (const CQords& a : accounts) {
            const QString tel = a.GetStr(CQoPrj::ColTel).trimmed();
            bool ok1 = false;
            bool ok2 = false;
            const double cashier = QueryAccountBalance(db, 2, !startOfPeriod, period, 1, code, tel, &ok1);
            const double ledger = QueryAccountBalance(db, 1, !startOfPeriod, period, 1, code, tel, &ok2);
            if (!ok1 || !ok2) {
                // A balance that cannot be read does not agree.
                setText(status, QStringLiteral("不一致"));
                deliver(db, db->GetLastError(), message);
                return 0;
            }
            if (std::fabs(cashier - ledger) >= 0.001)
                lines += QString::asprintf("%s->%.2lf～%.2lf\n", tel.toUtf8().constData(), cashier, ledger);
        }
        if (!lines.isEmpty())
            text += QStringLiteral("%1 %2，期%3余额：\n")
                        .arg(code, u.GetStr(CQodw::ColName),
                             startOfPeriod ? QStringLiteral("初") : QStringLiteral("末"))
                + lines;
    }
    setText(status, QStringLiteral("一致"));
    if (text.isEmpty())
        return 1;
    setText(status, QStringLiteral("不一致"));
    deliver(db, text, message);
    return 0;
}

int CheckUnusedModeAmounts(CQodbs* db, int module, CQoQuestion* question)
{
    struct Column {
        const char* label;
        int position; // of the attribute in the account's LB
        int amount;   // of the amount in the ledger row
    };
    const Column columns[] = {{"数量", 7, CCwBill::ColQuantity}, {"外币", 8, CCwBill::ColForeign}};
    const QString book = CCwBill::GetBookTableName(false, module, 0);
    // The rows of each column's accounts with the amount, on no auxiliary code; none where
    // every account keeps the column.
    QStringList conditions;
    for (const Column& c : columns) {
        // An attribute not kept is a '0' or no digit at all at its place.
        QStringList accounts;
        if (db->QueryColumns(QStringLiteral("Select KNO From %1 Where Not (\aMid\b(LB,%2,1) Between '1' And '9')")
                                 .arg(CQoPrj().GetTableName(module))
                                 .arg(c.position),
                             &accounts, 1)
            < 0)
            return 0;
        if (accounts.isEmpty()) {
            conditions << QString();
            continue;
        }
        LedgerSelection unused;
        unused.book = module;
        unused.nonzero = {c.amount};
        for (int i = 0; i < 15; ++i)
            unused.keysEmpty << i;
        unused.include[LedgerSelection::KeyAccount] = accounts.join(u';');
        unused.accountExact = true;
        conditions << BuildLedgerWhere(unused).Inline();
    }
    // Whether each column has such rows, both asked in one pass over the book.
    QStringList found;
    QStringList any;
    for (const QString& condition : std::as_const(conditions)) {
        found << (condition.isEmpty() ? QStringLiteral("0")
                                      : QStringLiteral("Max(Case When (%1) Then 1 Else 0 End)").arg(condition));
        if (!condition.isEmpty())
            any << u'(' + condition + u')';
    }
    QStringList wheres;
    QString sentences;
    QStringList has[2];
    if (!any.isEmpty()
        && db->QueryColumns(QStringLiteral("Select %1 From %2 Where %3").arg(found.join(u','), book, any.join(QStringLiteral(" Or "))),
                            has, 2)
            < 0)
        return 0;
    for (int k = 0; k < 2; ++k) {
        const bool rows = !has[k].isEmpty() && has[k].first().trimmed().toInt() != 0;
        wheres << (rows ? QStringLiteral(" Where ") + conditions.at(k) : QString());
        if (!rows)
            continue;
        const QString label = QString::fromUtf8(columns[k].label);
        sentences += QStringLiteral("有些科目未设置%1核算模式，但它却有%1非零的账簿记录，").arg(label);
    }
    if (sentences.isEmpty())
        return 1;
    // Each book asks for itself; declining leaves the rows as they are.
    const int consent = 1 << (module - 1);
    if (question && question->IsDeclined(consent))
        return 1;
    if (!question || !question->IsGranted(consent)) {
        if (question)
            question->Raise(QStringLiteral("%1式账%2要处理这些记录吗？")
                                .arg(module == QoModuleAccounting ? QStringLiteral("复") : QStringLiteral("单"), sentences),
                            consent, QoMsgYesNoCancel, CQoQuestion::DeclineGoesOn);
        return 0;
    }
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    CCwBill zero;
    for (int k = 0; k < 2; ++k) {
        if (wheres.at(k).isEmpty())
            continue;
        zero.GetDouble(columns[k].amount) = 0;
        if (CQordsSql::UpdateColumns(zero, db, module, wheres.at(k), {columns[k].amount}) != 1)
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}
