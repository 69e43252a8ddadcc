#include "ledger/ReconciliationSums.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "ledger/PeriodChecks.h"

namespace {

// One outstanding entry of a side's list.
struct Outstanding {
    QString date;
    QString summary;
    double amount = 0;
};

QString shownDate(const QString& t)
{
    return t.left(4) + u'.' + t.mid(4, 2) + u'.' + t.mid(6);
}

// The entries of one mark between the dates, receipts first, each part by date.
bool loadOutstanding(CQodbs* db, const QString& tail, QList<Outstanding>& out)
{
    QStringList c[3];
    const int n = db->QueryColumns(QStringLiteral("Select MY,Rtrim(T),Rtrim(MRY)") + tail + QStringLiteral(" Order By -1*F,T,RN"),
                                   c, 3);
    if (n < 0)
        return false;
    for (int i = 0; i < n; ++i)
        out << Outstanding{shownDate(c[1].at(i)), c[2].at(i), c[0].at(i).toDouble()};
    return true;
}

// One side of the detail block: its entries with the caption "减：未达支出" standing after
// the receipts.
struct Side {
    const QList<Outstanding>& entries;
    int receipts;
    double payments;
    int next = 0;
    bool captionShown = false;

    bool done() const { return captionShown && next >= entries.size(); }
    // The side's cells of the line k.
    void fill(int k, QString& date, QString& text, double& amount)
    {
        if (!captionShown && k >= receipts) {
            captionShown = true;
            text = QStringLiteral("减：未达支出");
            amount = payments;
        } else if (next < entries.size()) {
            const Outstanding& e = entries.at(next++);
            date = e.date;
            text = e.summary;
            amount = e.amount;
        }
    }
};

} // namespace

int ComputeReconciliationSums(CQodbs* db, int book, const QString& start, const QString& end, const QString& unit,
                              const QString& account, double peerBalance, QList<CCwTj>& rows)
{
    CCwBill pattern;
    pattern.GetStr(CCwBill::ColAccount) = account;
    LedgerSelection ordinary;
    ordinary.book = book;
    ordinary.unit = unit;
    ordinary.rowsWithoutUnit = !pattern.IsUnitStrict(0);
    ordinary.IncludeAccountOf(pattern);
    ordinary.voucherClass = 0;
    const QString table = CCwBill::GetBookTableName(false, book, 0);
    // The movement rows of the period with the mark (1 our entries the other party has not
    // recorded, 2 the other party's entries we have not) and direction (0 either).
    const auto tail = [&](int mark, int f) {
        LedgerSelection s = ordinary;
        s.book = QoLedgerBook2;
        s.reconcile = mark;
        s.rows = LedgerSelection::Movements;
        s.from = start;
        s.to = end;
        s.byDates = true;
        s.side = f;
        return QStringLiteral(" From %1 Where %2").arg(table, BuildLedgerWhere(s).Inline());
    };

    bool ok = true;
    const auto sum = [&](const QString& sql) {
        double value = 0;
        ok = ok && db->QueryDouble(sql, value) >= 0;
        return value;
    };
    const auto count = [&](const QString& sql) {
        const int n = db->QueryCount(sql);
        ok = ok && n >= 0;
        return qMax(0, n);
    };
    // Entries only the other party has recorded never reached our balance: the book's own rows
    // up to the end, as the register and the balance tables count them.
    LedgerSelection ownRows = ordinary;
    ownRows.book = QoLedgerBook2;
    ownRows.reconcile = 0;
    ownRows.to = end;
    ownRows.byDates = true;
    const double own = sum(QStringLiteral("Select Count(*),Sum(F*MY) From %1 Where %2").arg(table, BuildLedgerWhere(ownRows).Inline()));
    const int peerReceipts = count(QStringLiteral("Select Count(*)") + tail(2, 1));
    const double s1 = sum(QStringLiteral("Select Count(*),Sum(MY)") + tail(2, 1));
    const double s2 = sum(QStringLiteral("Select Count(*),Sum(MY)") + tail(2, -1));
    const int ownReceipts = count(QStringLiteral("Select Count(*)") + tail(1, 1));
    const double s3 = sum(QStringLiteral("Select Count(*),Sum(MY)") + tail(1, 1));
    const double s4 = sum(QStringLiteral("Select Count(*),Sum(MY)") + tail(1, -1));
    // Our side lists what the other party recorded alone, the other side what we recorded alone.
    QList<Outstanding> listA;
    QList<Outstanding> listB;
    if (!ok || !loadOutstanding(db, tail(2, 0), listA) || !loadOutstanding(db, tail(1, 0), listB))
        return 0;

    const auto line = [&rows](const QString& ownText, double ownAmount, const QString& peerText, double peerAmount) {
        CCwTj r;
        r.sOwnText = ownText;
        r.dOwnAmount = ownAmount;
        r.sPeerText = peerText;
        r.dPeerAmount = peerAmount;
        rows << r;
    };
    line(QStringLiteral("调节前本账户余额"), own, QStringLiteral("调节前对方账户余额"), peerBalance);
    line(QStringLiteral("加：未达收入"), s1, QStringLiteral("加：未达收入"), s3);
    Side ours{listA, peerReceipts, s2};
    Side theirs{listB, ownReceipts, s4};
    for (int k = 0; !ours.done() || !theirs.done(); ++k) {
        CCwTj r;
        ours.fill(k, r.sOwnDate, r.sOwnText, r.dOwnAmount);
        theirs.fill(k, r.sPeerDate, r.sPeerText, r.dPeerAmount);
        rows << r;
    }
    line(QStringLiteral("调节后本账户余额"), own + s1 - s2, QStringLiteral("调节后对方账户余额"), peerBalance + s3 - s4);
    return 1;
}

int LoadAccountDetailLines(CQodbs* db, int book, const QString& period, const QString& unit, const QString& account,
                           QList<CQords>& rows)
{
    CCwBill prototype;
    // The book's own movements of the unit in the period on the accounts linked with the
    // accounting account, with an amount that is not nil.
    LedgerSelection lines;
    lines.book = book;
    lines.unit = unit;
    lines.rowsWithoutUnit = !prototype.IsUnitStrict(book);
    lines.voucherClass = 0;
    lines.rows = LedgerSelection::Movements;
    lines.reconcile = 0;
    lines.from = period;
    lines.to = period;
    lines.nonzero = {CCwBill::ColAmount};
    rows.clear();
    const int linked = LinkedAccountCodes(db, book, 1, unit, account, lines.include[LedgerSelection::KeyAccount]);
    if (linked <= 0)
        return linked;
    const QString where = QStringLiteral("Where ") + BuildLedgerWhere(lines).Inline();
    return prototype.SelectBookRecords(db, book, 0, where, QStringLiteral(" Order By TT,CER,T,RN"), rows);
}
