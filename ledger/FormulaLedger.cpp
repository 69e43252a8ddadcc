#include "ledger/FormulaLedger.h"

#include "calculator/FormulaTexts.h"
#include "calculator/LedgerFunctionServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerSelection.h"

namespace {

QString tableOf(int ledger)
{
    switch (ledger) {
    case QoFormulaAccountingBook: return CCwBill::GetBookTableName(false, QoLedgerBook1, 0);
    case QoFormulaCashierBook: return CCwBill::GetBookTableName(false, QoLedgerBook2, 0);
    case QoFormulaCashFlowBook: return CCwBill::GetBookTableName(false, 1, 1);
    case QoFormulaIndicatorBook4: return CCwBill::GetBookTableName(false, QoLedgerBook4, 0);
    case QoFormulaIndicatorBook5: return CCwBill::GetBookTableName(false, QoLedgerBook5, 0);
    case QoFormulaDifferenceBook: return CCwBill::GetBookTableName(false, 1, 2);
    default: return QString();
    }
}

QString columnOf(QoLedgerQuestion::Measure measure)
{
    switch (measure) {
    case QoLedgerQuestion::Quantity: return QStringLiteral("NU");
    case QoLedgerQuestion::Foreign: return QStringLiteral("WB");
    case QoLedgerQuestion::Amount: break;
    }
    return QStringLiteral("MY");
}

// The key column of a ledger column name (K0 to K14, the account or the unit); -1 for another.
int keyOfColumn(const QString& column)
{
    if (column.compare(QLatin1String("KNO"), Qt::CaseInsensitive) == 0)
        return LedgerSelection::KeyAccount;
    if (column.compare(QLatin1String("HDO"), Qt::CaseInsensitive) == 0)
        return LedgerSelection::KeyUnit;
    if (column.size() < 2 || column.at(0).toUpper() != u'K')
        return -1;
    bool ok = false;
    const int k = column.mid(1).toInt(&ok);
    return ok && k >= 0 && k < kQoTaggedGroups ? k : -1;
}

// The codes of an account as a selection of the rows that carry them; the codes of a formula
// may hold "?" for any one character.
LedgerSelection codesSelection(const QoLedgerCodes& codes)
{
    LedgerSelection s;
    s.wildcards = true;
    s.codeRanges = true;
    s.include[LedgerSelection::KeyAccount] = codes.account;
    for (int k = 0; k < kQoTaggedGroups && k < codes.aux.size(); ++k)
        s.include[k] = codes.aux.at(k);
    return s;
}

// The question's rows, without its account codes. The units are plain prefixes and the host
// codes may sit on a column the account's codes also name, so each is a selection of its own;
// false when the host column is no key column.
bool questionRows(const QoLedgerQuestion& q, LedgerSelection& rows)
{
    rows = LedgerSelection();
    // Reviewed rows and the carry flags count in every ledger a formula reads.
    rows.book = QoLedgerBook1;
    rows.reviewedOnly = true;
    rows.flags = q.flags;
    switch (q.span) {
    case QoLedgerQuestion::UpToLast:
        rows.to = q.last;
        break;
    case QoLedgerQuestion::BeforeFirst:
        rows.from = q.first;
        rows.broughtForward = true;
        break;
    case QoLedgerQuestion::Within:
        rows.from = q.first;
        rows.to = q.last;
        rows.rows = LedgerSelection::Movements;
        break;
    }
    rows.side = q.side;
    if (q.ownOpenings) {
        CQoBookFilter related;
        related.relatedSelection = 0;
        related.openingForm = 1;
        rows.related = related;
    }
    // The units as patterns rather than ranges: an index led by the unit would read every
    // month of the unit instead of the account's rows.
    LedgerSelection units;
    units.include[LedgerSelection::KeyUnit] = q.units;
    rows.allOf.push_back(units);
    if (!q.hostColumn.isEmpty() && !q.hosts.isEmpty()) {
        const int key = keyOfColumn(q.hostColumn);
        if (key < 0)
            return false;
        LedgerSelection host;
        host.wildcards = true;
        host.include[key] = q.hosts;
        rows.allOf.push_back(host);
    }
    // The cashier book's own rows.
    LedgerSelection own;
    own.book = q.ledger == QoFormulaCashierBook ? QoLedgerBook2 : 0;
    own.reconcile = LedgerSelection::OwnRows;
    rows.allOf.push_back(own);
    return true;
}

QString fromWhere(const QoLedgerQuestion& q, const LedgerSelection& rows)
{
    const QString where = BuildLedgerWhere(rows).Inline();
    return QStringLiteral(" From ") + tableOf(q.ledger) + (where.isEmpty() ? QString() : QStringLiteral(" Where ") + where);
}

class FormulaLedger : public CQoLedgerFunctionServices {
public:
    int SumAmounts(CQodbs* db, const QoLedgerQuestion& q, bool byKeys, QList<double>& sums) override
    {
        sums.clear();
        LedgerSelection rows;
        if (!db || tableOf(q.ledger).isEmpty() || !questionRows(q, rows))
            return -1;
        rows.allOf.push_back(codesSelection(q.codes));
        QString sql = QStringLiteral("Select sum(f*%1)").arg(columnOf(q.measure)) + fromWhere(q, rows);
        if (byKeys) {
            sql += QStringLiteral(" Group By HDO,KNO");
            for (int k = 0; k < kQoTaggedGroups; ++k)
                sql += QStringLiteral(",K%1").arg(k);
        }
        QStringList column;
        const int n = db->QueryColumns(sql, &column, 1);
        if (n < 0)
            return -1;
        for (const QString& s : std::as_const(column))
            sums << StrToDouble(s);
        return int(sums.size());
    }

    int ListAmounts(CQodbs* db, const QoLedgerQuestion& q, QList<QoLedgerAmount>& rows) override
    {
        rows.clear();
        LedgerSelection selected;
        if (!db || tableOf(q.ledger).isEmpty() || !questionRows(q, selected))
            return -1;
        selected.allOf.push_back(codesSelection(q.codes));
        // The accounting book numbers its lines within a voucher.
        const QString order = q.ledger == QoFormulaAccountingBook ? QStringLiteral(" Order By YE,T,CER,RN")
                                                                  : QStringLiteral(" Order By YE,T,RN");
        QStringList cols[3];
        const int n = db->QueryColumns(QStringLiteral("Select f,%1,rtrim(T)").arg(columnOf(q.measure))
                                           + fromWhere(q, selected) + order,
                                       cols, 3);
        if (n < 0)
            return -1;
        for (int i = 0; i < n; ++i)
            rows << QoLedgerAmount{StrToInt(cols[0][i]), StrToDouble(cols[1][i]), cols[2][i]};
        return n;
    }

    int SumPairedEntries(CQodbs* db, const QoLedgerQuestion& q, int sign, const QoLedgerCodes& debit,
                         const QoLedgerCodes& credit, double& value) override
    {
        const QoLedgerCodes& own = sign == 1 ? debit : credit;
        const QoLedgerCodes& other = sign == 1 ? credit : debit;
        LedgerSelection rows;
        if (!db || tableOf(q.ledger).isEmpty() || !questionRows(q, rows))
            return -1;
        LedgerSelection ownSide = codesSelection(own);
        ownSide.side = sign;
        const QString side = BuildLedgerCase(ownSide, {QStringLiteral("1"), {}}, QStringLiteral("0")).Inline();
        // The vouchers with a line of the own side and one of the other codes.
        LedgerGroupSelection paired;
        paired.withRowsOf = {ownSide, codesSelection(other)};
        const QString sql = QStringLiteral("Select sum(%1*(%2))").arg(columnOf(q.measure), side) + fromWhere(q, rows)
            + QStringLiteral(" Group By HDO,TT,CER Having ") + BuildLedgerHaving(paired).Inline();
        QStringList sums;
        if (db->QueryColumns(sql, &sums, 1) < 0)
            return -1;
        for (const QString& s : std::as_const(sums))
            value += StrToDouble(s);
        return 0;
    }
};

} // namespace

void InstallFormulaLedger()
{
    static FormulaLedger ledger;
    InstallLedgerFunctionServices(&ledger);
}
