#include "vouchers/links/ToZw.h"

#include "accounts/CQoPrj.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"

#include <QSet>

#include <algorithm>
#include <vector>

// The two grouped sums of one account key: the business rows the key's links cover and the
// openings the book holds for the key. Each text follows "Select " so that a batch can put the
// key's place in front of the columns.
struct CToZwKind::LinkSums {
    CCwBill prototype;
    QList<int> groups;
    QString business;
    QString book;
    QList<CCwBill> found;
    QList<CCwBill> held;
};

namespace {

// Keys whose sums one statement reads together; SQLite takes at most 500 selects in one
// compound statement.
constexpr int kKeysPerStatement = 100;

QString startMonthText()
{
    return QString::number(GetStartYear()) + QStringLiteral("01");
}

// The grouped sums of a result as ledger rows of the link: the amount in column first, then the
// unit and the auxiliary codes of the group indexes.
CCwBill sumRow(const QStringList* cols, int r, int first, const CCwBill& prototype, const QList<int>& groups)
{
    CCwBill row(prototype);
    row.SetUnit(cols[first + 1].at(r).trimmed());
    for (int g = 0; g < groups.size(); ++g)
        row.GetStr(CCwBill::ColAux0 + groups.at(g)) = cols[first + 2 + g].at(r).trimmed();
    row.GetDouble(CCwBill::ColAmount) = cols[first].at(r).toDouble();
    return row;
}

int readSums(CQodbs* db, const QString& columnsAndRest, const CCwBill& prototype, const QList<int>& groups,
             QList<CCwBill>& out)
{
    const int columns = 2 + int(groups.size());
    std::vector<QStringList> cols(static_cast<size_t>(columns));
    const int n = db->QueryColumns(QStringLiteral("Select ") + columnsAndRest, cols.data(), columns);
    if (n < 0)
        return -1;
    for (int r = 0; r < n; ++r)
        out << sumRow(cols.data(), r, 0, prototype, groups);
    return n;
}

// The business rows of a key not yet read count for it; an opening the book holds without
// them is cleared.
void appendSums(CToZwKind::LinkSums& sums, QList<CCwBill>& rows)
{
    rows << sums.found;
    for (CCwBill& h : sums.held) {
        bool present = false;
        for (const CCwBill& r : std::as_const(rows))
            present = present || (r.GetUnit() == h.GetUnit() && r.SameAccount(h, false));
        if (!present) {
            h.GetDouble(CCwBill::ColAmount) = 0;
            rows << h;
        }
    }
}

// Both sums of every key, the keys of one column count a batch at a time, each key's select
// marked with its place in keys; false when a statement fails.
bool readAllSums(CQodbs* db, QList<CToZwKind::LinkSums>& keys)
{
    QHash<qsizetype, QList<int>> byColumns;
    for (int i = 0; i < keys.size(); ++i)
        byColumns[keys.at(i).groups.size()] << i;
    for (auto it = byColumns.cbegin(); it != byColumns.cend(); ++it) {
        const int columns = 3 + int(it.key());
        for (const bool business : {true, false}) {
            const QList<int>& places = it.value();
            for (qsizetype from = 0; from < places.size(); from += kKeysPerStatement) {
                QStringList selects;
                for (qsizetype p = from; p < std::min(places.size(), from + kKeysPerStatement); ++p) {
                    const CToZwKind::LinkSums& k = keys.at(places.at(p));
                    const QString& text = business ? k.business : k.book;
                    if (!text.isEmpty())
                        selects << QStringLiteral("Select %1,").arg(places.at(p)) + text;
                }
                if (selects.isEmpty())
                    continue;
                std::vector<QStringList> cols(static_cast<size_t>(columns));
                const int n = db->QueryColumns(selects.join(QStringLiteral(" Union All ")), cols.data(), columns);
                if (n < 0)
                    return false;
                for (int r = 0; r < n; ++r) {
                    const int place = cols[0].at(r).toInt();
                    if (place < 0 || place >= keys.size())
                        continue;
                    CToZwKind::LinkSums& k = keys[place];
                    (business ? k.found : k.held) << sumRow(cols.data(), r, 1, k.prototype, k.groups);
                }
            }
        }
    }
    return true;
}

} // namespace

bool CToZwKind::prepareLinkSums(CQodbs* db, const QString& startMonth, const QList<CQords>* kindLinks,
                                QHash<QString, CQords>& accounts, LinkSums& sums) const
{
    const QString unit = link.GetUnit();
    const QString code = link.GetStr(CToZw::ColAccount);
    if (code.isEmpty())
        return false;
    const QString accountKey = unit + u'\n' + code;
    auto known = accounts.constFind(accountKey);
    if (known == accounts.cend()) {
        CQoPrj finder;
        QList<CQords> found;
        if (finder.FindByUnitCode(db, QoAccountLedger, unit, code, 0, &found) <= 0)
            return false;
        known = accounts.insert(accountKey, found.first());
    }
    const CQoPrj account(*known);
    if (!CheckDeclaredNames(db))
        return false;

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
        return QStringLiteral("sum(%1),rtrim(%2) From %3 Where ")
            .arg(amount, groupColumns.join(QStringLiteral("),rtrim(")), table);
    };
    CCwBill ledger = link.MakeLedgerRow();
    const QString unitCondition = CQordsSql::GetUnitWhereLike(ledger, 0, 2, &unit);

    // The business rows that some link of the kind ties to this account in the link's unit:
    // each such link's codes as escaped prefixes of the rows' codes.
    QList<CQords> sameAccount;
    if (kindLinks) {
        // Every link of the unit is among the kind's links read: the same test in memory.
        const auto same = [&](const CQords& other) {
            if (other.GetLong(CToZw::ColKind) != id || other.GetUnit().trimmed() != unit.trimmed()
                || other.GetStr(CToZw::ColAccount).trimmed() != code.trimmed())
                return false;
            for (int i = 0; i < kQoAuxGroups; ++i) {
                const QString aux = link.GetStr(CToZw::ColAux0 + i);
                if (!aux.isEmpty() && other.GetStr(CToZw::ColAux0 + i).trimmed() != aux.trimmed())
                    return false;
            }
            return true;
        };
        for (const CQords& other : *kindLinks) {
            if (same(other))
                sameAccount << other;
        }
    } else {
        QString linkWhere = QStringLiteral("Where LB=%1 And %2 And ZNO=%3")
                                .arg(id)
                                .arg(MakeEqualCondition(QStringLiteral("HDO"), unit, true), QuoteText(code));
        for (int i = 0; i < kQoAuxGroups; ++i) {
            const QString aux = link.GetStr(CToZw::ColAux0 + i);
            if (!aux.isEmpty())
                linkWhere += QStringLiteral(" And Z%1=%2").arg(i).arg(QuoteText(aux));
        }
        if (link.SelectWhere(db, linkWhere, QString(), sameAccount) < 0)
            return false;
    }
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
    sums.prototype = link.MakeLedgerRow();
    sums.groups = groups;
    sums.business.clear();
    if (!covering.isEmpty()) {
        const QString covered = u'(' + covering.join(QStringLiteral(" Or ")) + u')';
        sums.business = select(amountExpression, businessGroups, businessTable) + covered;
        if (!rowFilter.isEmpty())
            sums.business += QStringLiteral(" And (%1)").arg(rowFilter);
        QString opening;
        if (!startMonth.isEmpty() && !periodColumn.isEmpty())
            opening = QStringLiteral("%1<%2").arg(periodColumn, QuoteText(startMonth.left(6)));
        if (!openingCondition.isEmpty())
            opening = opening.isEmpty() ? openingCondition : QStringLiteral("(%1) Or %2").arg(opening, openingCondition);
        if (!opening.isEmpty())
            sums.business += QStringLiteral(" And (%1)").arg(opening);
        sums.business += unitCondition + QStringLiteral(" Group By ") + businessGroups.join(u',');
    }

    // The opening rows the book holds for the account now.
    sums.book = select(QStringLiteral("MY"), bookGroups, CCwBill::GetBookTableName(false, 1, 0))
        + QStringLiteral("jc='0'") + ledger.BuildAccountWhere(2, QString(), false, false);
    sums.book += startMonth.isEmpty() ? QStringLiteral(" And YE='0'")
                                      : QStringLiteral(" And (YE='0' Or TT<%1)").arg(QuoteText(startMonth));
    sums.book += unitCondition + QStringLiteral(" Group By ") + bookGroups.join(u',');
    return true;
}

int CToZwKind::SumLinkedAmounts(CQodbs* db, const QString& startMonth, QList<CCwBill>& rows) const
{
    QHash<QString, CQords> accounts;
    LinkSums sums;
    if (!prepareLinkSums(db, startMonth, nullptr, accounts, sums))
        return -1;
    if (!sums.business.isEmpty() && readSums(db, sums.business, sums.prototype, sums.groups, sums.found) < 0)
        return -1;
    if (readSums(db, sums.book, sums.prototype, sums.groups, sums.held) < 0)
        return -1;
    appendSums(sums, rows);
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
    // The statements of every account key first, then their sums read together: the number of
    // statements does not grow with the links.
    QSet<QString> seen;
    QHash<QString, CQords> accounts;
    QList<LinkSums> keys;
    CToZwKind work(*this);
    for (const CQords& record : std::as_const(links)) {
        work.link = CToZw(record);
        // Links of one unit and one account key sum the same rows: the first stands for all.
        const QString key = work.link.GetUnit() + u'\n' + work.link.AccountKey();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        keys.append(LinkSums());
        if (!work.prepareLinkSums(db, startMonth, &links, accounts, keys.last()))
            return -1;
    }
    if (!readAllSums(db, keys))
        return -1;
    for (LinkSums& sums : keys)
        appendSums(sums, rows);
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
