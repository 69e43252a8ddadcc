#include "vouchers/links/ToZw.h"

#include "accounts/CQoPrj.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"

namespace {

QString startMonthText()
{
    return QString::number(GetStartYear()) + QStringLiteral("01");
}

// The grouped sums of the select as ledger rows of the link: the unit, then the auxiliary
// codes of the group indexes, the amount first in each result row.
int readSums(CQodbs* db, const QString& sql, const CCwBill& prototype, const QList<int>& groups,
             QList<CCwBill>& out)
{
    const int columns = 2 + int(groups.size());
    std::vector<QStringList> cols(static_cast<size_t>(columns));
    const int n = db->QueryColumns(sql, cols.data(), columns);
    if (n < 0)
        return -1;
    for (int r = 0; r < n; ++r) {
        CCwBill row(prototype);
        row.SetUnit(cols[1].at(r).trimmed());
        for (int g = 0; g < groups.size(); ++g)
            row.GetStr(CCwBill::ColAux0 + groups.at(g)) = cols[size_t(2 + g)].at(r).trimmed();
        row.GetDouble(CCwBill::ColAmount) = cols[0].at(r).toDouble();
        out << row;
    }
    return n;
}

} // namespace

int CToZwKind::SumLinkedAmounts(CQodbs* db, const QString& startMonth, QList<CCwBill>& rows) const
{
    const QString unit = link.GetUnit();
    const QString code = link.GetStr(CToZw::ColAccount);
    CQoPrj account;
    QList<CQords> found;
    if (code.isEmpty() || account.FindByUnitCode(db, QoAccountLedger, unit, code, 0, &found) <= 0)
        return -1;
    account = CQoPrj(found.first());
    if (!CheckDeclaredNames(db))
        return -1;

    // The columns the sums are split by: the unit, and each auxiliary group of the account that
    // an element of the kind supplies from the business rows.
    QStringList businessGroups{QStringLiteral("HDO")};
    QStringList bookGroups{QStringLiteral("HDO")};
    QList<int> groups;
    for (int i = 0; i < 4; ++i) {
        if (account.GetAuxiliaryModeAt(i) == 0)
            continue;
        for (const CToZwElement& e : elements) {
            if (e.IsAuxiliaryTable() && e.tableType == QoAccountSubjects + i && !e.businessColumn.isEmpty()) {
                businessGroups << e.businessColumn;
                bookGroups << QStringLiteral("K%1").arg(i);
                groups << i;
                break;
            }
        }
    }
    const auto select = [](const QString& amount, const QStringList& groupColumns, const QString& table) {
        return QStringLiteral("Select sum(%1),rtrim(%2) From %3 Where ")
            .arg(amount, groupColumns.join(QStringLiteral("),rtrim(")), table);
    };
    CCwBill ledger = link.MakeLedgerRow();
    const QString unitCondition = CQordsSql::GetUnitWhereLike(ledger, 0, 2, &unit);

    // The business rows that some link of the kind ties to this account in the link's unit:
    // each such link's codes as escaped prefixes of the rows' codes.
    QString linkWhere = QStringLiteral("Where LB=%1 And %2 And ZNO=%3")
                            .arg(id)
                            .arg(MakeEqualCondition(QStringLiteral("HDO"), unit, true), QuoteText(code));
    for (int i = 0; i < kQoAuxGroups; ++i) {
        const QString aux = link.GetStr(CToZw::ColAux0 + i);
        if (!aux.isEmpty())
            linkWhere += QStringLiteral(" And Z%1=%2").arg(i).arg(QuoteText(aux));
    }
    QList<CQords> sameAccount;
    if (link.SelectWhere(db, linkWhere, QString(), sameAccount) < 0)
        return -1;
    QStringList covering;
    for (const CQords& other : std::as_const(sameAccount)) {
        QStringList parts;
        for (int j = 0; j < kLinkElements; ++j) {
            const CToZwElement& e = elements.at(j);
            const QString value = other.GetStr(CToZw::ColValue0 + j).trimmed();
            if (e.recordClass && !e.businessColumn.isEmpty() && !value.isEmpty())
                parts << MakeLikeCondition(e.businessColumn, value);
        }
        covering << (parts.isEmpty() ? QStringLiteral("1=1") : u'(' + parts.join(QStringLiteral(" And ")) + u')');
    }
    const QString covered = u'(' + covering.join(QStringLiteral(" Or ")) + u')';
    QString business = select(amountExpression, businessGroups, businessTable) + covered;
    if (!rowFilter.isEmpty())
        business += QStringLiteral(" And (%1)").arg(rowFilter);
    QString opening;
    if (!startMonth.isEmpty() && !periodColumn.isEmpty())
        opening = QStringLiteral("%1<%2").arg(periodColumn, QuoteText(startMonth.left(6)));
    if (!openingCondition.isEmpty())
        opening = opening.isEmpty() ? openingCondition : QStringLiteral("(%1) Or %2").arg(opening, openingCondition);
    if (!opening.isEmpty())
        business += QStringLiteral(" And (%1)").arg(opening);
    business += unitCondition + QStringLiteral(" Group By ") + businessGroups.join(u',');

    // The opening rows the book holds for the account now.
    QString book = select(QStringLiteral("MY"), bookGroups, CCwBill::GetBookTableName(false, 1, 0))
        + QStringLiteral("jc='0'") + ledger.BuildAccountWhere(2, QString(), false, false);
    book += startMonth.isEmpty() ? QStringLiteral(" And YE='0'")
                                 : QStringLiteral(" And (YE='0' Or TT<%1)").arg(QuoteText(startMonth));
    book += unitCondition + QStringLiteral(" Group By ") + bookGroups.join(u',');

    const CCwBill prototype = link.MakeLedgerRow();
    if (!covering.isEmpty() && readSums(db, business, prototype, groups, rows) < 0)
        return -1;
    QList<CCwBill> held;
    if (readSums(db, book, prototype, groups, held) < 0)
        return -1;
    // An opening balance without business rows any more is cleared.
    for (CCwBill& h : held) {
        bool present = false;
        for (const CCwBill& r : std::as_const(rows))
            present = present || (r.GetUnit() == h.GetUnit() && r.SameAccount(h, false));
        if (!present) {
            h.GetDouble(CCwBill::ColAmount) = 0;
            rows << h;
        }
    }
    return int(rows.size());
}

int CToZwKind::SumKindAmounts(CQodbs* db, const QString& startMonth, const QString& unit, QList<CCwBill>& rows) const
{
    const CToZw reader;
    QString where = CombineConditions(0, CQordsSql::GetUnitWhereLike(reader, 0, 0, &unit).trimmed(),
                                      QStringLiteral("LB=%1").arg(id), 2);
    QList<CQords> links;
    if (reader.SelectWhere(db, QStringLiteral("Where ") + where, QString(), links) < 0)
        return -1;
    QStringList seen;
    CToZwKind work(*this);
    for (const CQords& record : std::as_const(links)) {
        work.link = CToZw(record);
        // Links of one unit and one account key sum the same rows: the first stands for all.
        const QString key = work.link.GetUnit() + u'\n' + work.link.AccountKey();
        if (seen.contains(key))
            continue;
        seen << key;
        if (work.SumLinkedAmounts(db, startMonth, rows) < 0)
            return -1;
    }
    return int(rows.size());
}

int CToZwKind::writeOpeningRows(CQodbs* db, QList<CCwBill>& rows) const
{
    // All the rows or none, also for a caller without a transaction of its own.
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    for (CCwBill& row : rows) {
        row.GetLong(CCwBill::ColDirection) = 1;
        const QString unit = row.GetUnit();
        if (!row.SaveOpeningBalances(db, 1, unit, 1, CQoBookFilter()))
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}

int CToZwKind::GenerateLinkOpeningBalances(CQodbs* db) const
{
    if (link.GetStr(CToZw::ColAccount).isEmpty() || !GeneratesOpenings())
        return 1;
    QList<CCwBill> rows;
    if (SumLinkedAmounts(db, startMonthText(), rows) < 0)
        return 0;
    return writeOpeningRows(db, rows);
}

int CToZwKind::GenerateOpeningBalances(CQodbs* db, const QString& unit) const
{
    if (!GeneratesOpenings())
        return 1;
    QList<CCwBill> rows;
    if (SumKindAmounts(db, startMonthText(), unit, rows) < 0)
        return 0;
    return writeOpeningRows(db, rows);
}
