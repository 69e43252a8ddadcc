#include "ledger/CCwBill.h"

#include "accounts/CQoPrj.h"
#include "codetables/QosetServices.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"

#include <cmath>

namespace {

constexpr double kZero = 1e-7;

// The module that keeps the payable and receivable units answers their balances.
constexpr int kUnitsModule = 7;

// Rows of earlier years and opening rows make the opening balance of the start year.
QString openingCondition()
{
    return QStringLiteral("(TT<'%1' Or ye='0')").arg(GetStartYear());
}

double numberOf(const QString& text)
{
    QString t = text;
    t.remove(u',');
    return t.trimmed().toDouble();
}

int signOf(double v)
{
    return v > kZero ? 1 : v < -kZero ? -1 : 0;
}

} // namespace

int CCwBill::QueryBalances(CQodbs* db, int type, const QString& unit, const QString& prefix, QList<CQords>& accounts)
{
    if (type != QoAccountLedger && type != QoAccountCashier) {
        QList<CQoTable> tables;
        // Nobody answers for the units of payables and receivables until their module exists.
        if ((type != 1002 && type != 1003) || !GetQosetServices().GetModuleTables(kUnitsModule, tables))
            return -1;
        return -1;
    }
    if (accounts.size() >= 2) {
        CQoPrj total;
        total.SetCode(prefix);
        total.SetName(QStringLiteral("合计"));
        total.GetLong(CQoPrj::ColDirection) = 1;
        accounts << total;
    }
    const int totalIndex = accounts.size() >= 3 ? int(accounts.size()) - 1 : -1;
    for (CQords& row : accounts) {
        for (int c : {CQoPrj::ColAddress, CQoPrj::ColReportCode, CQoPrj::ColNote})
            row.GetStr(c).clear();
    }
    QString sql = QStringLiteral("Select Sum(F*NU),Sum(F*WB),Sum(F*MY),rtrim(KNO) From %1 Where %2 And jc='0'")
                      .arg(GetBookTableName(false, type, 0), openingCondition());
    if (!prefix.isEmpty())
        sql += QStringLiteral(" And ") + MakeLikeCondition(QStringLiteral("KNO"), prefix);
    sql += CQordsSql::GetUnitWhereLike(*this, type, 2, &unit);
    sql += QStringLiteral(" Group By rtrim(KNO)");
    QStringList cols[4];
    if (db->QueryColumns(sql, cols, 4) < 0)
        return -1;
    double totals[3] = {0, 0, 0};
    for (int r = 0; r < cols[0].size(); ++r) {
        const double quantity = cols[0].at(r).toDouble();
        const double foreign = cols[1].at(r).toDouble();
        const double amount = cols[2].at(r).toDouble();
        const QString& code = cols[3].at(r);
        for (int i = 0; i < accounts.size(); ++i) {
            CQoPrj acc(accounts.at(i));
            if (!code.startsWith(acc.GetCode()))
                continue;
            if (i == totalIndex) {
                totals[0] += quantity;
                totals[1] += foreign;
                totals[2] += amount;
            }
            CQords& row = accounts[i];
            if (acc.GetAttribute(6) != 0 && !acc.GetStr(CQoPrj::ColQuantityUnit).isEmpty())
                row.GetStr(CQoPrj::ColAddress) = QString::asprintf("%lf", numberOf(row.GetStr(CQoPrj::ColAddress)) + quantity);
            if (acc.GetAttribute(7) != 0 && !acc.GetStr(CQoPrj::ColCurrency).isEmpty())
                row.GetStr(CQoPrj::ColReportCode) = QString::asprintf("%lf", numberOf(row.GetStr(CQoPrj::ColReportCode)) + foreign);
            row.GetStr(CQoPrj::ColNote) =
                QString::asprintf("%.2lf", std::round((numberOf(row.GetStr(CQoPrj::ColNote)) + amount) * 100) / 100);
        }
    }
    if (totalIndex >= 0) {
        int f = signOf(totals[0]);
        if (f == 0)
            f = signOf(totals[1]);
        if (f == 0)
            f = signOf(totals[2]);
        accounts[totalIndex].GetLong(CQoPrj::ColDirection) = f;
    }
    for (CQords& row : accounts) {
        const int f = row.GetLong(CQoPrj::ColDirection);
        // A credit account shows its credit balance as a positive number.
        for (int c : {CQoPrj::ColAddress, CQoPrj::ColReportCode}) {
            if (!row.GetStr(c).isEmpty())
                row.GetStr(c) = FormatNumberPrefixed(0, 0, 6, false, QString(), f * numberOf(row.GetStr(c)));
        }
        if (!row.GetStr(CQoPrj::ColNote).isEmpty())
            row.GetStr(CQoPrj::ColNote) = FormatNumberPrefixed(0, 2, 2, false, QString(), f * numberOf(row.GetStr(CQoPrj::ColNote)));
    }
    if (totalIndex >= 0)
        accounts[totalIndex].SetCode(QString());
    return int(accounts.size());
}

int CheckOpeningBalanceAccounts(const CCwBill& row, CQodbs* db, int book, const QString& unit)
{
    QString where = QStringLiteral("Where ye='0' And jc='0'");
    auto add = [&](const QString& column, const QString& code) {
        // A sub-account or a parent of the code: either is no place for an opening balance.
        where += QStringLiteral(" And (rtrim(%1) Like '%2\a?\b\a*\b'%4 Or %3 Like rtrim(%1)\a+\b'\a?\b\a*\b')")
                     .arg(column, EscapeLikePrefix(code), QuoteText(code), QLatin1String(kLikeEscape));
    };
    add(QStringLiteral("KNO"), row.GetStr(CCwBill::ColAccount));
    for (int i = 0; i < kQoAuxGroups; ++i) {
        const QString& code = row.GetStr(CCwBill::ColAux0 + i);
        if (!code.isEmpty())
            add(QStringLiteral("K%1").arg(i), code);
    }
    where += CQordsSql::GetUnitWhereLike(row, book, 2, &unit);
    QList<CQords> rows;
    CCwBill reader;
    if (reader.SelectBookRecords(db, book, 0, where, QString(), rows) < 0)
        return 0;
    if (rows.isEmpty())
        return 1;
    QString text = QStringLiteral("只有末级科目才有年初余额，下列年初余额记录的科目不正常：\n");
    for (const CQords& r : std::as_const(rows))
        text += QStringLiteral("%1\t\t%2\n").arg(CCwBill(r).AccountKey(), QString::asprintf("%.2lf", r.GetDouble(CCwBill::ColAmount)));
    text += QStringLiteral("系统将强制删除他们，请记住上述科目，并视需要调整年初余额！");
    QoShowMessage(text, QoMsgKind::Info);
    return db->Execute(QStringLiteral("Delete From %1 %2").arg(CCwBill::GetBookTableName(false, book, 0), where)) ? 1 : 0;
}
