/*
 * Settles which accounts a ledger book shows and lays out the pages of the annual archive.
 * PrepareBookAccount completes a single selection in place, and DescribeBookAccountError words its
 * refusal; EnumerateBookAccounts turns a selection into a list of keys, one for each book to open.
 * Both that enumeration and the archive start from QueryAccountsWithData, which finds the accounts
 * and auxiliary combinations with rows. For the archive, BuildArchiveLines chooses entries, builds
 * each one's book and appends it to one running list of lines, whose size fixes the position on
 * the page. Account codes are hierarchical: a code that begins with another lies under it, so many
 * steps rely on prefix tests and on code order.
 */
#include "books/pages/BookAccounts.h"

#include "books/pages/BookPages.h"
#include "codetables/CQodw.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerQueries.h"

// Groups 0 to 9 give 10 to 19, and 10 to 14 give 40 to 44. CwNoSubItemsError fills the gaps with
// 20 to 29 and 60 to 64, so changing one formula can make the two ranges collide.
int CwItemMissingError(int group)
{
    return group < 10 ? 10 + group : 30 + group;
}

int CwNoSubItemsError(int group)
{
    return group < 10 ? 20 + group : 50 + group;
}

// Finds the group by trying both error formulas for each group, so there is no separate inverse to
// maintain. 43 gives group 13 with missing true, 63 gives group 13 with missing false. When
// nothing matches, missing is left untouched.
int CwErrorGroup(int error, bool* missing)
{
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (error == CwItemMissingError(g) || error == CwNoSubItemsError(g)) {
            if (missing)
                *missing = error == CwItemMissingError(g);
            return g;
        }
    }
    return -1;
}

// Starts from the same CwBookSelection as QueryAccountsWithData but adds no period or auxiliary
// restriction.
QString CwBookCondition(int nBook, int flagFilter, const CCwBill& account, bool withUnreviewed)
{
    return BuildLedgerWhere(CwBookSelection(nBook, QoBookStandard, flagFilter, account, withUnreviewed)).Inline();
}

namespace {

// Items strictly under the code in the group's table.
int countSubItems(CQodbs* db, int group, const QString& unit, const QString& code)
{
    // A group without a chosen item has nothing to count under, so it can never supply columns.
    if (code.isEmpty())
        return 0;
    CQoPrj counter;
    return counter.CountByCode(db, QoAccountSubjects + group, unit, code, 3);
}

} // namespace

// Works in stages: load the account, drop auxiliary codes it does not carry, load the items, lower
// the format where units are lacking, then settle the column group for format 6. The book is both
// input and output: key, format, keepAuxLines and columnOption may all come back changed.
int PrepareBookAccount(CQodbs* db, int nBook, bool severalAccounts, CwBookAccount& book)
{
    CCwBill& key = book.key;
    const QString unit = key.GetUnit();
    const QString code = key.GetStr(CCwBill::ColAccount);
    book.error = CwBookErrNone;
    const int found = book.main.LoadAccountPath(db, nBook, unit, code, true, &book.level);
    // An empty code is treated like an account with sub-accounts, so it passes as valid. The later
    // tests on found keep it out of the steps that need a real account record.
    book.structure = code.isEmpty() ? 2 : found;
    bool valid = book.structure != 0;
    if (valid && book.format < 0)
        book.format = book.main.GetAttribute(10);
    if (!valid)
        book.error = CwBookErrAccount;
    key.GetLong(CCwBill::ColDirection) = book.main.GetLong(CQoPrj::ColDirection);
    // The requested option is set aside and the field reset, so that columnOption comes back as -1
    // unless a branch below accepts a choice.
    const int chosen = book.columnOption;
    book.columnOption = -1;
    const bool carriesGroups = found > 0 && book.main.CountAuxiliaryGroups() > 0;
    // A single existing account without auxiliary groups has no auxiliary lines to keep. A ";"
    // list is left alone here.
    if (found > 0 && !code.contains(u';') && !carriesGroups)
        book.keepAuxLines = false;
    if (carriesGroups) {
        // For an account with auxiliary groups the unit and currency are emptied first and then
        // taken from the chosen items below. If several items carry one, the highest group wins,
        // because the loop overwrites.
        book.main.GetStr(CQoPrj::ColQuantityUnit).clear();
        book.main.GetStr(CQoPrj::ColCurrency).clear();
    }
    for (int g = 0; g < kQoAuxGroups; ++g) {
        QString& kg = key.GetStr(CCwBill::ColAux0 + g);
        // A code left over in a group the account does not use is removed from the caller's key,
        // so it neither gets looked up as an item nor raises a missing-item error.
        if (found > 0 && book.main.GetAuxiliaryModeAt(g) == 0 && !code.isEmpty())
            kg.clear();
        CCwPrj& item = book.items[g];
        // Starting from a fresh item keeps nothing from an earlier preparation of the same book.
        // The code is set before the lookup, so it is there even when the lookup finds nothing.
        item = CCwPrj();
        item.SetCode(kg);
        if (kg.isEmpty())
            continue;
        if (item.LoadAccountPath(db, QoAccountSubjects + g, unit, kg, false) > 0) {
            if (item.GetAttribute(6) && !item.GetStr(CQoPrj::ColQuantityUnit).isEmpty())
                book.main.GetStr(CQoPrj::ColQuantityUnit) = item.GetStr(CQoPrj::ColQuantityUnit);
            if (item.GetAttribute(7) && !item.GetStr(CQoPrj::ColCurrency).isEmpty())
                book.main.GetStr(CQoPrj::ColCurrency) = item.GetStr(CQoPrj::ColCurrency);
        } else if (valid) {
            // The first problem found is the one reported: once valid is false, later missing
            // items do not replace the error.
            valid = false;
            book.error = CwItemMissingError(g);
        }
    }
    // Lowers formats 1 to 5 when the quantity unit or the currency is lacking. Format 5 becomes 4
    // without a unit and 2 without a currency; lacking both it goes 5, 4, 0, which works because
    // the unit test runs first and the currency test then sees the 4.
    if (severalAccounts && carriesGroups && book.format >= 1 && book.format <= 5) {
        if (!book.main.GetAttribute(6) || book.main.GetStr(CQoPrj::ColQuantityUnit).isEmpty()) {
            if (book.format == 5)
                book.format = 4;
            else if (book.format == 1 || book.format == 2)
                book.format = 0;
        }
        if (!book.main.GetAttribute(7) || book.main.GetStr(CQoPrj::ColCurrency).isEmpty()) {
            if (book.format == 5)
                book.format = 2;
            else if (book.format == 3 || book.format == 4)
                book.format = 0;
        }
    }
    if (book.format != 6)
        return valid ? 1 : 0;

    // Refusing a format 6 page also puts the format back to 0, and its error replaces an account
    // or item error recorded earlier.
    auto refuse = [&](int error) {
        book.format = 0;
        book.error = error;
        return 0;
    };
    if (chosen == -2) {
        if (CheckLeafUnit(unit, db))
            return refuse(CwBookErrNoColumns);
        book.columnOption = -2;
        return valid ? 1 : 0;
    }
    // Without auxiliary lines the sub-accounts are the one source of columns, so the account must
    // have some; columnOption then stays -1.
    if (!book.keepAuxLines) {
        if (book.structure > 1)
            return valid ? 1 : 0;
        return refuse(CwBookErrNoColumns);
    }
    // For a single account an explicitly requested group comes before the sub-accounts, and it is
    // refused if its item has no sub-items, even when the account has sub-accounts. With several
    // accounts the order is reversed: sub-accounts first, then the requested group, then any
    // usable one.
    if (!severalAccounts) {
        if (chosen >= 0 && chosen < kQoAuxGroups) {
            if (countSubItems(db, chosen, unit, key.GetStr(CCwBill::ColAux0 + chosen)) > 0) {
                book.columnOption = chosen;
                return valid ? 1 : 0;
            }
            return refuse(CwNoSubItemsError(chosen));
        }
        if (book.structure > 1)
            return valid ? 1 : 0;
        return refuse(CwBookErrNoColumns);
    }
    if (book.structure > 1)
        return valid ? 1 : 0;
    if (chosen >= 0 && chosen < kQoAuxGroups
        && countSubItems(db, chosen, unit, key.GetStr(CCwBill::ColAux0 + chosen)) > 0) {
        book.columnOption = chosen;
        return valid ? 1 : 0;
    }
    // Falls back to the lowest group that the account carries and whose chosen item has sub-items.
    // The mode test stands first, so groups the account does not use are not counted.
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (book.main.GetAuxiliaryModeAt(g) != 0 && countSubItems(db, g, unit, key.GetStr(CCwBill::ColAux0 + g)) > 0) {
            book.columnOption = g;
            return valid ? 1 : 0;
        }
    }
    // Names the requested group in the error if there was a valid one; otherwise the general
    // no-columns error is given.
    return refuse(chosen >= 0 && chosen < kQoAuxGroups ? CwNoSubItemsError(chosen) : CwBookErrNoColumns);
}

int QueryAccountsWithData(CQodbs* db, int nBook, bool auxRowsOnly, bool listAux, bool withUnreviewed, int flagFilter,
                          bool byPeriod, const QString& start, const QString& end, const CCwBill& account,
                          QList<CCwBill>& lines)
{
    lines.clear();
    // The same column list serves Select, Group By and Order By, so each combination comes back
    // once, sorted by account and then by auxiliary codes. Later steps depend on that order.
    QString select = QStringLiteral("KNO");
    if (listAux) {
        for (int g = 0; g < kQoAuxGroups; ++g)
            select += QStringLiteral(",K%1").arg(g);
    }
    LedgerSelection rows = CwBookSelection(nBook, QoBookStandard, flagFilter, account, withUnreviewed);
    // Just the end of the period goes into the Where clause. Rows before the start must stay in,
    // because the Having clause needs them to find a balance brought forward.
    if (byPeriod)
        rows.to = end;
    if (auxRowsOnly) {
        // Any of the auxiliary columns carrying a code: one selection of a present key each.
        for (int g = 0; g < kQoAuxGroups; ++g) {
            LedgerSelection withCode;
            withCode.book = nBook;
            withCode.keysPresent << g;
            rows.anyOf.push_back(withCode);
        }
    }
    QString sql = QStringLiteral("Select %1 From %2 Where %3")
                      .arg(select, CCwBill::GetBookTableName(false, nBook, 0), BuildLedgerWhere(rows).Inline());
    sql += QStringLiteral(" Group By ") + select;
    // With an empty start there is no Having clause, and every combination with rows up to the end
    // counts.
    if (byPeriod && !start.isEmpty()) {
        // The accounts with a balance brought into the period or a row in it.
        LedgerGroupSelection shown;
        LedgerSelection before;
        before.book = nBook;
        before.before = start;
        shown.balanceOrOtherRows = before;
        sql += QStringLiteral(" Having ") + BuildLedgerHaving(shown).Inline();
    }
    sql += QStringLiteral(" Order By ") + select;
    // One column for KNO plus one for each auxiliary group. The fixed array of 16 leaves room for
    // 15 groups, and must grow with this number if groups are added.
    const int columns = listAux ? 16 : 1;
    QStringList cols[16];
    const int n = db->QueryColumns(sql, cols, columns);
    if (n < 0)
        return -1;
    for (int i = 0; i < n; ++i) {
        CCwBill line;
        // Codes are trimmed because callers compare them by prefix and by equality, where trailing
        // blanks would make matches fail.
        line.GetStr(CCwBill::ColAccount) = cols[0].at(i).trimmed();
        for (int g = 0; listAux && g < kQoAuxGroups; ++g)
            line.GetStr(CCwBill::ColAux0 + g) = cols[g + 1].at(i).trimmed();
        lines << line;
    }
    return n;
}

namespace {

// The accounts of the codes (each alone, or with every account under it), in code order.
QList<CQords> loadCodeList(CQodbs* db, int nBook, const QString& unit, const QStringList& codes, bool withSub)
{
    // Accounts are sorted within each listed code, while the listed codes keep the order of the
    // list.
    QList<CQords> out;
    for (const QString& code : codes) {
        CQoPrj reader;
        QList<CQords> rows;
        const QString cond = withSub ? MakeLikeCondition(QStringLiteral("KNO"), code)
                                     : QStringLiteral("KNO=%1").arg(QuoteText(code));
        const QString where = QStringLiteral("Where ") + cond + CQordsSql::GetUnitWhereExact(reader, nBook, 2, &unit)
            + QStringLiteral(" Order By KNO");
        // A code whose query fails is skipped, and the remaining codes are still loaded.
        if (CQordsSql::Select(reader, db, nBook, where, &rows) < 0)
            continue;
        for (const CQords& r : std::as_const(rows)) {
            // Listed codes may overlap: with sub-accounts, "1001;100101" yields 100101 twice, and
            // the first one is kept.
            bool seen = false;
            for (const CQords& o : std::as_const(out))
                seen = seen || o.GetCode() == r.GetCode();
            if (!seen)
                out << r;
        }
    }
    return out;
}

// The result points into the given list, so it holds only while that list is unchanged; null means
// the code is not there.
const CQoPrj* accountOf(const QList<CQoPrj>& accounts, const QString& code)
{
    for (const CQoPrj& a : accounts) {
        if (a.GetCode() == code)
            return &a;
    }
    return nullptr;
}

} // namespace

int EnumerateBookAccounts(const CwBookLayout& layout, int nBook, const CCwBill& account, bool withUnreviewed,
                          int flagFilter, int format, int columnOption, bool enumerateSub, QList<CCwBill>& out)
{
    // Loads the accounts of the pattern, drops those without data or with another page format,
    // then writes one key per remaining account and, where wanted, one per auxiliary combination.
    // A failed data query returns 0, just like an empty result.
    out.clear();
    const QString start = layout.sYear + layout.sMonths[0] + layout.sDays[0];
    const QString end = layout.sYear + layout.sMonths[1] + layout.sDays[1];
    QList<CCwBill> data;
    if (QueryAccountsWithData(layout.db, nBook, false, layout.bKeepAuxLines, withUnreviewed, flagFilter,
                              layout.bByPeriod, start, end, account, data)
        < 0)
        return 0;
    const QString unit = account.GetUnit();
    QList<CQoPrj> accounts;
    for (const CQords& r : loadCodeList(layout.db, nBook, unit,
                                        account.GetStr(CCwBill::ColAccount).split(u';', Qt::SkipEmptyParts),
                                        enumerateSub))
        accounts << CQoPrj(r);
    QStringList codes;
    for (const CQoPrj& a : std::as_const(accounts))
        codes << a.GetCode();
    // Data on a sub-account counts for its ancestors too: rows on 100101 keep 1001 in the list.
    auto hasData = [&](const QString& code) {
        for (const CCwBill& d : std::as_const(data)) {
            if (d.GetStr(CCwBill::ColAccount).startsWith(code))
                return true;
        }
        return false;
    };
    codes.removeIf([&](const QString& c) { return !hasData(c); });
    // With format -1 each account is compared with its own format and so always passes; any other
    // value keeps the accounts whose own format equals it.
    auto styleOf = [&](const CQoPrj& a) { return format == -1 ? a.GetAttribute(10) : format; };
    // Option -3 takes the column group stored with each account instead of one common choice.
    auto groupOf = [&](const CQoPrj& a) {
        return columnOption == -3 ? StrToInt(a.GetStr(CQoPrj::ColColumns)) : columnOption;
    };
    // The index moves on only when an account is kept, since a removal brings the next code to the
    // same position.
    for (int i = 0; i < codes.size();) {
        const CQoPrj* a = accountOf(accounts, codes.at(i));
        if (!a || a->GetAttribute(10) != styleOf(*a)) {
            codes.removeAt(i);
            continue;
        }
        if (a->GetAttribute(10) == 6) {
            const int group = groupOf(*a);
            if (group >= 0) {
                if (group >= kQoAuxGroups || a->GetAuxiliaryModeAt(group) == 0) {
                    codes.removeAt(i);
                    continue;
                }
            } else if (group == -1) {
                // No auxiliary group is named, so the account's own multi-column book stands for
                // its sub-accounts and these are taken off the list: 1001, 100101, 1002 becomes
                // 1001, 1002. Going backwards from the end keeps the positions still to be visited
                // valid.
                const QString own = codes.at(i);
                for (int k = int(codes.size()) - 1; k > i; --k) {
                    if (codes.at(k).startsWith(own))
                        codes.removeAt(k);
                }
            } else {
                // Any other negative value names no usable column group, so the account is left
                // out.
                codes.removeAt(i);
                continue;
            }
        }
        ++i;
    }
    for (int i = 0; i < codes.size(); ++i) {
        const QString& code = codes.at(i);
        CCwBill key(account);
        key.GetStr(CCwBill::ColAccount) = code;
        out << key;
        // If the next code lies under this one, the combinations are left to the listed
        // sub-accounts. Otherwise this is the last listed level, and the combinations of all
        // accounts under it follow its key.
        const bool hasSubListed = i + 1 < codes.size() && codes.at(i + 1).startsWith(code);
        if (!(layout.bKeepAuxLines && enumerateSub) || hasSubListed)
            continue;
        QList<CCwBill> combos;
        for (const CCwBill& d : std::as_const(data)) {
            if (!d.GetStr(CCwBill::ColAccount).startsWith(code) || !d.HasAuxiliaryCodes())
                continue;
            // The lookup uses all loaded accounts, not the shortened code list, so a sub-account
            // removed above can still contribute its combinations.
            const CQoPrj* a = accountOf(accounts, d.GetStr(CCwBill::ColAccount));
            if (!a || a->GetAttribute(10) != styleOf(*a) || a->CountAuxiliaryGroups() == 0)
                continue;
            CCwBill combo(account);
            combo.GetStr(CCwBill::ColAccount) = d.GetStr(CCwBill::ColAccount);
            for (int g = 0; g < kQoAuxGroups; ++g)
                combo.GetStr(CCwBill::ColAux0 + g) = d.GetStr(CCwBill::ColAux0 + g);
            if (a->GetAttribute(10) == 6) {
                const int group = groupOf(*a);
                if (group < 0 || group >= kQoAuxGroups || a->GetAuxiliaryModeAt(group) == 0)
                    continue;
                // The column group gets the selection's own code back, because its items become
                // the columns of one page. Combinations that differ only in that group thereby
                // become equal and are merged by the pass below.
                combo.GetStr(CCwBill::ColAux0 + group) = account.GetStr(CCwBill::ColAux0 + group);
            }
            combos << combo;
        }
        for (const CCwBill& c : std::as_const(combos))
            out << c;
    }
    // Removes repeated keys and keeps the first of each, so the order built above stays.
    for (int i = 0; i < out.size(); ++i) {
        for (int k = int(out.size()) - 1; k > i; --k) {
            if (out.at(i).SameAccount(out.at(k), true))
                out.removeAt(k);
        }
    }
    return int(out.size());
}

// An error code that belongs to neither the account errors nor a group, CwBookErrNone included,
// gives an empty text.
QString DescribeBookAccountError(CQodbs* db, const CwBookAccount& book)
{
    if (book.error == CwBookErrAccount)
        return QStringLiteral("未选择主账户，或主账户不存在！");
    if (book.error == CwBookErrNoColumns)
        return QStringLiteral("主账户没有子目，不能生成多栏式账页！");
    bool missing = false;
    const int g = CwErrorGroup(book.error, &missing);
    if (g < 0)
        return QString();
    const QString caption = CQoPrj().GetCaptionFor(db, QoAccountSubjects + g);
    if (missing)
        return QStringLiteral("“%1”辅助科目：“%2”不存在！").arg(caption, book.key.GetStr(CCwBill::ColAux0 + g));
    return QStringLiteral("你指定了以%1的子目为多栏式账的栏，但此科目无子目！").arg(caption);
}

// ----------------------------------------------------------------------------- archive page sets

int ListArchiveAccounts(CQodbs* db, int nBook, bool auxRowsOnly, const QString& year, const QString& unit,
                        QList<CQords>& accounts)
{
    accounts.clear();
    CCwBill pattern;
    pattern.SetUnit(unit);
    QList<CCwBill> data;
    // The result is not tested: after a failed query data is empty, so the filter below removes
    // every account and the count is 0.
    QueryAccountsWithData(db, nBook, auxRowsOnly, false, true, -1, true, year, year, pattern, data);
    CQoPrj finder;
    if (finder.FindByUnitCode(db, nBook, unit, QString(), 2, &accounts) < 0) {
        accounts.clear();
        return 0;
    }
    accounts.removeIf([&](const CQords& account) {
        const QString code = account.GetCode().trimmed();
        for (const CCwBill& d : std::as_const(data)) {
            if (d.GetStr(CCwBill::ColAccount).startsWith(code))
                return false;
        }
        return true;
    });
    return int(accounts.size());
}

namespace {

// An entry's kind: a general-ledger page, a detail or auxiliary page, or none printed.
enum { KindDetail = 0, KindGeneral = 1, KindNone = 2 };

// A line to print together with the kind that decides whether it is printed; entries of KindNone
// stay in the list until merging is done.
struct ArchiveEntry {
    CCwPage line;
    int kind = KindNone;
};

int countAuxCodes(const CCwPage& line)
{
    int n = 0;
    for (const QString& k : line.sK)
        n += k.isEmpty() ? 0 : 1;
    return n;
}

bool hasAuxCodes(const CCwPage& line)
{
    return countAuxCodes(line) > 0;
}

// Compares account and auxiliary codes, not the layout bits or the kind.
bool sameEntry(const CCwPage& a, const CCwPage& b)
{
    if (a.sKNO != b.sKNO)
        return false;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (a.sK[g] != b.sK[g])
            return false;
    }
    return true;
}

// An account with sub-accounts can become a general page but not a detail page. A leaf prefers
// detail, and falls back to general only at the first level. With both kinds on, 1001 over 100101
// gives general for 1001 and detail for 100101.
int entryKind(const CwArchiveKinds& kinds, bool leaf, bool firstLevel)
{
    const bool general = kinds[CwArchiveGeneral] != 0;
    const bool detail = kinds[CwArchiveDetail] != 0;
    if (!leaf)
        return general ? KindGeneral : KindNone;
    if (detail)
        return KindDetail;
    return general && firstLevel ? KindGeneral : KindNone;
}

// An entry with only one entry of its kind of code under it (its only child) is printed once.
void mergeOnlyChildren(QList<ArchiveEntry>& entries, bool general)
{
    // Expects code order, so that whatever lies under an entry follows it directly. After a merge
    // the index stays, and the surviving entry is checked against its new neighbour, so chains of
    // only children collapse completely.
    for (int k = 0; k + 1 < entries.size();) {
        ArchiveEntry& e = entries[k];
        const ArchiveEntry& next = entries.at(k + 1);
        const QString& code = e.line.sKNO;
        if (hasAuxCodes(e.line) || !next.line.sKNO.startsWith(code)) {
            ++k;
            continue;
        }
        bool onlyChild = true;
        // A sibling is an entry under the same code whose code is as long as the next one's and
        // which equally has or lacks auxiliary codes. Deeper accounts have longer codes and do not
        // count.
        for (int j = k + 2; j < entries.size() && onlyChild; ++j) {
            const CCwPage& later = entries.at(j).line;
            if (later.sKNO.startsWith(code) && later.sKNO.size() == next.line.sKNO.size()
                && hasAuxCodes(later) == hasAuxCodes(next.line))
                onlyChild = false;
        }
        if (!onlyChild) {
            ++k;
            continue;
        }
        // An unprinted parent takes its only child's kind, which makes the two equal and lets the
        // merge below go ahead.
        if (e.kind == KindNone) {
            e.kind = next.kind;
            if (e.kind == KindGeneral)
                e.line.nBz |= CwLayoutGeneral;
        }
        if (e.kind != next.kind) {
            ++k;
            continue;
        }
        // With general books the upper account stays and the child goes; without them the child
        // stays. General only, with 1001 over 100101 over two leaves, drops 100101 because both
        // upper accounts are general.
        entries.removeAt(general ? k + 1 : k);
    }
}

} // namespace

// Relies on accounts being in code order with the first-level account at index 0: that index marks
// the first level, and the following account tells whether one is a leaf.
CCwPageArray SelectArchiveEntries(const QList<CQoPrj>& accounts, const QList<CCwBill>& combos,
                                  const CwArchiveKinds& kinds)
{
    QList<ArchiveEntry> entries;
    for (int i = 0; i < accounts.size(); ++i) {
        const CQoPrj& a = accounts.at(i);
        const QString code = a.GetCode().trimmed();
        bool hasData = false;
        for (const CCwBill& c : combos)
            hasData = hasData || c.GetStr(CCwBill::ColAccount).startsWith(code);
        if (!hasData)
            continue;
        const bool quantity = a.GetAttribute(6) != 0;
        const bool foreign = a.GetAttribute(7) != 0;
        ArchiveEntry e;
        e.line.sKNO = code;
        if (quantity && !a.GetStr(CQoPrj::ColQuantityUnit).isEmpty())
            e.line.nBz |= CwLayoutQuantity;
        if (foreign && !a.GetStr(CQoPrj::ColCurrency).isEmpty())
            e.line.nBz |= CwLayoutForeign;
        if (a.GetLong(CQoPrj::ColDirection) < 0)
            e.line.nBz |= CwLayoutCredit;
        // Looks at the full account list, so an account whose sub-accounts have no data is still
        // not a leaf.
        const bool leaf = i + 1 == accounts.size() || !accounts.at(i + 1).GetCode().trimmed().startsWith(code);
        e.kind = entryKind(kinds, leaf, i == 0);
        if (e.kind == KindGeneral)
            e.line.nBz |= CwLayoutGeneral;
        e.line.nEntry = CwEntryHeading;
        entries << e;
        if (!kinds[CwArchiveAuxiliary])
            continue;
        for (const CCwBill& c : combos) {
            // Exact equality places each combination under its own account and not under the
            // ancestors as well.
            if (c.GetStr(CCwBill::ColAccount) != code || !c.HasAuxiliaryCodes())
                continue;
            ArchiveEntry aux;
            aux.kind = KindDetail;
            aux.line.sKNO = code;
            aux.line.nEntry = CwEntryHeading;
            // Here the attributes alone set the bits, without asking for a unit or currency on the
            // account; as in PrepareBookAccount, these may come from the auxiliary item.
            aux.line.nBz = (quantity ? CwLayoutQuantity : 0) | (foreign ? CwLayoutForeign : 0);
            for (int g = 0; g < kQoAuxGroups; ++g)
                aux.line.sK[g] = c.GetStr(CCwBill::ColAux0 + g);
            entries << aux;
        }
    }
    // Just neighbours are compared, which suffices while the combinations arrive sorted. Running
    // backwards keeps the remaining indexes valid.
    for (int i = int(entries.size()) - 1; i > 0; --i) {
        if (sameEntry(entries.at(i).line, entries.at(i - 1).line))
            entries.removeAt(i);
    }
    mergeOnlyChildren(entries, kinds[CwArchiveGeneral] != 0);
    CCwPageArray out;
    for (const ArchiveEntry& e : std::as_const(entries)) {
        if (e.kind != KindNone)
            out << e.line;
    }
    return out;
}

// The position on the page is lines.size() modulo pageLength, so lines must hold the whole run
// from its first page. An empty book adds nothing, not even a title. On -1 some lines may already
// have been appended, and the caller has to discard them.
int AppendArchiveEntry(CCwPageArray& lines, const CCwPage& entry, const CCwPage* previous, const CCwPageArray& book,
                       int pageLength)
{
    if (pageLength <= 0)
        return -1;
    // Must agree with the title lines written below: 0 or 1 codes take one line, 2 or 3 take two,
    // 4 take three.
    const int titles = 1 + countAuxCodes(entry) / 2;
    const int bits = CwLayoutQuantity | CwLayoutForeign;
    for (int j = 0; j < book.size(); ++j) {
        const bool newPage = lines.size() % pageLength == 0;
        if (j == 0 || newPage) {
            // Column headings take two lines at a page top, for the first entry, or when the
            // quantity or foreign columns differ from the previous entry. Otherwise the headings
            // already on the page still apply.
            int headings = newPage || !previous || (previous->nBz & bits) != (entry.nBz & bits) ? 2 : 0;
            if (pageLength <= titles + headings)
                return -1;
            // At least one book line must fit under the head. With 30 lines a page and a head of
            // 3, an entry starting after 26 lines fits; after 27 just 3 are left, so 3 fillers
            // complete the page.
            if (j == 0 && pageLength - lines.size() % pageLength <= titles + headings) {
                CCwPage filler;
                filler.nEntry = CwEntryFiller;
                while (lines.size() % pageLength != 0)
                    lines << filler;
                // The entry now starts at a page top, where headings are required even if they
                // were not before, so the size test is repeated.
                headings = 2;
                if (pageLength <= titles + headings)
                    return -1;
            }
            // The first title line holds the account and, for an odd number of auxiliary
            // codes, the first of them; the others follow two a line.
            QList<int> groups;
            for (int g = 0; g < kQoAuxGroups; ++g) {
                if (!entry.sK[g].isEmpty())
                    groups << g;
            }
            CCwPage title;
            title.nEntry = CwEntryTitle;
            title.sKNO = entry.sKNO;
            int next = 0;
            // Taking one code onto the account's line when their number is odd leaves an even
            // rest, which is what makes groups.at(next + 1) below stay within the list.
            if (groups.size() % 2 == 1) {
                title.sK[groups.first()] = entry.sK[groups.first()];
                next = 1;
            }
            lines << title;
            for (; next < groups.size(); next += 2) {
                CCwPage more;
                more.nEntry = CwEntryTitle;
                for (int g : {groups.at(next), groups.at(next + 1)})
                    more.sK[g] = entry.sK[g];
                lines << more;
            }
            CCwPage heading(entry);
            heading.nEntry = CwEntryHeading;
            for (int h = 0; h < headings; ++h)
                lines << heading;
        }
        // The book line is copied and given the entry's layout bits, so it is printed with the
        // same columns as its heading.
        CCwPage line(book.at(j));
        line.nEntry = CwEntryBook;
        line.nBz = entry.nBz;
        lines << line;
    }
    return int(lines.size());
}

int BuildArchiveLines(CQodbs* db, int nBook, const CwArchiveKinds& kinds, int pageLength, const CVrlMonth* calendar,
                      const QString& year, const QString& unit, const QString& code, CCwPageArray& lines)
{
    // Both a failed query and an account without data give 0; -1 is kept for a page that is too
    // short.
    lines.clear();
    CCwBill pattern;
    pattern.SetUnit(unit);
    pattern.GetStr(CCwBill::ColAccount) = code;
    const bool auxOnly = !kinds[CwArchiveGeneral] && !kinds[CwArchiveDetail];
    QList<CCwBill> combos;
    if (QueryAccountsWithData(db, nBook, auxOnly, kinds[CwArchiveAuxiliary] != 0, true, -1, true, year, year, pattern,
                              combos)
        <= 0)
        return 0;
    QList<CQords> rows;
    CQoPrj finder;
    if (finder.FindByUnitCode(db, nBook, unit, code, 1, &rows) < 0)
        return 0;
    QList<CQoPrj> accounts;
    for (const CQords& r : std::as_const(rows))
        accounts << CQoPrj(r);
    const CCwPageArray entries = SelectArchiveEntries(accounts, combos, kinds);
    // Points into entries, which stays unchanged until the loop ends, so no copy is needed.
    const CCwPage* previous = nullptr;
    for (const CCwPage& entry : entries) {
        CwBookLayout layout;
        layout.db = db;
        layout.bSummary = (entry.nBz & CwLayoutGeneral) != 0;
        layout.bByPeriod = true;
        layout.sYear = year;
        layout.sMonths[0] = QStringLiteral("01");
        layout.sMonths[1] = QStringLiteral("12");
        // Auxiliary lines are kept just for entries that name auxiliary codes.
        layout.bKeepAuxLines = hasAuxCodes(entry);
        layout.calendar = calendar;
        CCwBill account;
        account.SetUnit(unit);
        account.GetStr(CCwBill::ColAccount) = entry.sKNO;
        for (int g = 0; g < kQoAuxGroups; ++g)
            account.GetStr(CCwBill::ColAux0 + g) = entry.sK[g];
        // The archive's books hold the year's vouchers whether reviewed or not, as its voucher
        // and balance chapters do, and as the accounts listed above were chosen.
        const LedgerSelection selection = CwBookSelection(nBook, QoBookStandard, -1, account, true);
        CCwPageArray book;
        BuildBookPages(selection, layout, book);
        // Lines of the entries before are dropped as well, so the caller never receives half an
        // account.
        if (AppendArchiveEntry(lines, entry, previous, book, pageLength) < 0) {
            lines.clear();
            return -1;
        }
        // The next entry's headings are compared with the columns last printed.
        if (!book.isEmpty())
            previous = &entry;
    }
    return int(lines.size());
}

// Rounds up: with 30 lines a page, 60 lines take 2 pages and 61 take 3. No lines, or a page length
// of 0 or less, gives 0.
int ArchivePageCount(int lines, int pageLength)
{
    return lines <= 0 || pageLength <= 0 ? 0 : (lines - 1) / pageLength + 1;
}

// Builds the lines of each account in full just to count them, so the cost is that of producing
// the whole archive. starts and counts run parallel to accounts; after -1 they cover only the
// accounts before the one that failed.
int BuildArchivePageIndex(CQodbs* db, int nBook, const CwArchiveKinds& kinds, int pageLength, const CVrlMonth* calendar,
                          const QString& year, const QString& unit, QList<CQords>& accounts, QList<int>& starts,
                          QList<int>& counts)
{
    ListArchiveAccounts(db, nBook, !kinds[CwArchiveGeneral] && !kinds[CwArchiveDetail], year, unit, accounts);
    starts.clear();
    counts.clear();
    int page = 0;
    for (const CQords& account : std::as_const(accounts)) {
        CCwPageArray lines;
        const int n = BuildArchiveLines(db, nBook, kinds, pageLength, calendar, year, unit, account.GetCode().trimmed(),
                                        lines);
        if (n < 0)
            return -1;
        // The start is recorded before the account's own pages are added. Counts of 3, 0 and 2
        // give starts of 0, 3 and 3, so a book without lines shares its start with the next one.
        starts << page;
        counts << ArchivePageCount(n, pageLength);
        page += counts.last();
    }
    return int(accounts.size());
}
