/*
 * Writes the parts of a converted book into a target data file: the unit's name, operators,
 * auxiliary groups with their items, the cashier's chart, voucher classes and opening balances.
 * The link between the steps is the item's note: items that get new codes keep the source's code
 * there, and the later lookups turn a source code into the new one through it. Charts and items
 * therefore have to be in the target before openings are written. Openings pass through a writer
 * that reads charts, item notes and dates once and collects rows in batches, so its last call must
 * be Finish.
 */
#include "exchange/ConversionSteps.h"

#include "exchange/ImportRows.h"

#include "accounts/CCerCls.h"
#include "accounts/CQoPrj.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/PathText.h"
#include "ledger/CCwBill.h"
#include "shell/Opr.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// The names as the operators "101", "102", ...: "101" keeps the password the new data file was
// given and takes only the name; the others start with no password yet, to be chosen at their
// first login.
bool writeNamedOperators(CQodbs* db, const QStringList& names)
{
    // The code is worked out again from the position, so the list must be the one already cleared
    // of blanks and repeats, or the codes here would part from those in CCwChgOperators.
    for (int v = 0; v < names.size(); ++v) {
        const QString code = QString::number(101 + v);
        COpr stored;
        const int found = stored.LoadOperator(db, false, false, code);
        if (found < 0)
            return false;
        // An existing row is the starting point and a missing one starts blank; LoadOperator's
        // negative answer has already ended the run.
        COpr changed = found > 0 ? stored : COpr();
        changed.SetCode(code);
        changed.SetName(names.at(v));
        if (code != QLatin1String("101"))
            changed.GetStr(COpr::ColPassword) = kOprNoPasswordYet;
        FitToColumns(changed);
        if (found > 0) {
            // Only these columns are written, so everything else in an existing operator's row
            // stays as it was.
            QList<int> columns {int(COpr::ColName)};
            if (code != QLatin1String("101"))
                columns << int(COpr::ColPassword);
            if (CQordsSql::UpdateColumns(changed, db, 0, QStringLiteral("Where OPNO=") + QuoteText(code), columns) != 1)
                return false;
        } else {
            QList<CQords> rows {changed};
            if (!COpr::InsertRecords(db, rows))
                return false;
        }
    }
    return true;
}

} // namespace

// The trimmed source name is used, or the source's file name when that is blank, cut to the given
// width in characters. The Update has no Where, so it sets the name in every row of SysTab.
bool WriteConvertedUnitName(CQodbs* target, const QString& sourceName, const QString& sourceFile, int width)
{
    QString name = sourceName.trimmed();
    if (name.isEmpty())
        name = GetFileNameOfPath(sourceFile, false);
    name = name.left(width);
    return target->RunCommandRows(QStringLiteral("Update SysTab Set NA=?"), 1,
                                  [&name](int, QVariantList& row) { row << name; }) == 1;
}

// Names and codes are parallel lists, matched by position. The names were trimmed when stored and
// the match is exact, so a name with outer spaces or other letter case gives an empty code.
QString CCwChgOperators::CodeOf(const QString& name) const
{
    const int at = names.indexOf(name);
    return at < 0 ? QString() : codes.at(at);
}

// First fills the name-to-code map, then deletes operators the map does not hold, then writes the
// named ones. Blank and repeated names take no number: "A", "", "A", "B" give A 101 and B 102. On
// failure the map is already filled though the target may not match it.
bool WriteConvertedOperators(CQodbs* target, const QStringList& names, CCwChgOperators& operators)
{
    operators = CCwChgOperators();
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty() || operators.names.contains(name))
            continue;
        operators.names << name;
        operators.codes << QString::number(101 + operators.codes.size());
    }
    // The operators the new file started with give way to the book's, but for the administrator,
    // who keeps his row and password and only takes the book's first name.
    QStringList present;
    if (target->QueryColumns(QStringLiteral("Select OPNO From ") + COpr().GetTableName(0), &present, 1) < 0)
        return false;
    QStringList gone;
    for (const QString& code : std::as_const(present)) {
        // The comparison is on trimmed codes, but the code is collected as stored, because the
        // Delete matches OPNO by equality.
        if (code.trimmed() != kOprAdministrator && !operators.codes.contains(code.trimmed()))
            gone << code;
    }
    if (!gone.isEmpty()
        && target->RunCommandRows(QStringLiteral("Delete From %1 Where OPNO=?").arg(COpr().GetTableName(0)),
                                  int(gone.size()), [&gone](int n, QVariantList& row) { row << gone.at(n); }) != 1)
        return false;
    return writeNamedOperators(target, operators.names);
}

// An operator already there is left untouched, name and password included, and counts as success.
// Only an answer of 0 from LoadOperator leads to an insert; a negative one is a failure.
bool EnsureConvertedOperator(CQodbs* target, const QString& code, const QString& name)
{
    COpr stored;
    const int found = stored.LoadOperator(target, false, false, code);
    if (found != 0)
        return found > 0;
    COpr added;
    added.SetCode(code);
    added.SetName(name);
    added.GetStr(COpr::ColPassword) = kOprNoPasswordYet;
    QList<CQords> rows {added};
    return COpr::InsertRecords(target, rows);
}

// Gives the codes items get in the target, in the same order and number as the source's. Codes
// that are all plain digits are kept. Otherwise each item is numbered by its position, so "A",
// "02", "C" become "01", "02", "03".
QStringList ConvertedItemCodes(const QStringList& sourceCodes)
{
    // One empty or non-digit code renumbers the whole list; mixing kept and new numbers could give
    // two items the same code.
    const bool ownCodes = std::all_of(sourceCodes.begin(), sourceCodes.end(),
                                      [](const QString& code) { return !code.isEmpty() && IsAllDigits(code); });
    if (ownCodes)
        return sourceCodes;
    // At least two digits, and as many as the count itself needs: 150 items are numbered from
    // "001" to "150".
    const int width = qMax(2, int(QString::number(sourceCodes.size()).size()));
    QStringList codes;
    for (int n = 1; n <= sourceCodes.size(); ++n)
        codes << ZeroPadInt(n, width);
    return codes;
}

// One value over its limit is enough. Amounts have the coarser limit: an amount of 0.0005 alone is
// passed over, while a quantity of 0.0005 is written.
bool IsOpeningWorthWriting(double amount, double quantity, double foreign)
{
    return std::fabs(quantity) > 1e-7 || std::fabs(foreign) > 1e-7 || std::fabs(amount) > .001;
}

// The debit decides the side and the amount is the net seen from it. Debit 100 with credit 30
// gives 1 and 70; credit 50 alone gives -1 and 50; a debit of -30 stays on side 1 as -30.
void ConvertLineAmount(double debit, double credit, int& direction, double& amount)
{
    direction = std::fabs(debit) > .001 ? 1 : -1;
    amount = (debit - credit) * direction;
}

// Renames an auxiliary group, renumbers it, or both. A group that does not exist is no failure, an
// empty name keeps the present one, and equal numbers skip the clearing of the new number.
bool MoveAuxiliaryGroup(CQodbs* target, int from, int to, const QString& name)
{
    CQoPrj group;
    const int found = group.FindByTypeCode(target, QoAccountGroups, ZeroPadInt(from, 2), 0);
    if (found <= 0)
        return found == 0;
    // Copied before any change, since ModifyQuiet is given both the row as it was and the row as
    // it is to be.
    CQoPrj old = group;
    if (!name.isEmpty())
        group.SetName(name);
    if (from != to) {
        group.SetCode(ZeroPadInt(to, 2));
        // A group that held the new number gives way; its items go with the move below.
        if (target->RunCommandRows(QStringLiteral("Delete From %1 Where KNO=?").arg(group.GetTableName(QoAccountGroups)),
                                   1, [to](int, QVariantList& row) { row << ZeroPadInt(to, 2); }) != 1)
            return false;
    }
    return group.ModifyQuiet(target, QoAccountGroups, old) != 0;
}

// Reads the whole ledger chart in code order and passes the same records on under the cashier's
// account type.
bool CopyAccountsToCashier(CQodbs* target)
{
    CQoPrj account;
    QList<CQords> accounts;
    if (CQordsSql::Select(account, target, QoAccountLedger, QStringLiteral("Order By KNO"), &accounts) < 0)
        return false;
    return CQordsSql::CopyRecordsIn(account, target, QoAccountCashier, accounts) == 1;
}

bool DropUnusedCashierAccounts(CQodbs* target)
{
    const QString accounts = CQoPrj().GetTableName(QoAccountCashier);
    QStringList codes;
    QStringList used;
    // Both lists must be read before anything is judged: with the booked codes missing, every
    // account would look unused and be deleted.
    if (target->QueryColumns(QStringLiteral("Select KNO From %1 Order By KNO").arg(accounts), &codes, 1) < 0 ||
        target->QueryColumns(
            QStringLiteral("Select Distinct KNO From %1").arg(CCwBill::GetBookTableName(false, 2, 0)), &used, 1) < 0)
        return false;
    // An account is used when a booked code begins with its own; a sub-account of an unused
    // one is never used, so dropping each unused code drops whole branches.
    QStringList unused;
    // With only "100201" booked, "1002" and "100201" stay and "1001" goes. A booking on "1002"
    // itself does not keep "100201".
    for (const QString& raw : codes) {
        const QString code = raw.trimmed();
        if (std::none_of(used.cbegin(), used.cend(),
                         [&code](const QString& booked) { return booked.trimmed().startsWith(code); }))
            unused << code;
    }
    if (unused.isEmpty())
        return true;
    return target->RunCommandRows(QStringLiteral("Delete From %1 Where KNO=?").arg(accounts), int(unused.size()),
                                  [&unused](int n, QVariantList& row) { row << unused.at(n); }) == 1;
}

// Writes an auxiliary group's items and, if asked, the group's own row. Codes and names go
// together by position; notes and units may be empty but otherwise must have the same length.
bool WriteAuxiliaryClass(CQodbs* target, int group, const QString& name, bool groupRow, const QStringList& codes,
                         const QStringList& names, const QStringList& notes, const QString& groupNote,
                         bool codesKept, int groupKind, bool quantities, const QStringList& units)
{
    // Checked before the first write, because the loop below reads names and notes by the position
    // of the code.
    if (group < 0 || group >= kQoAuxGroups || codes.size() != names.size()
        || (!notes.isEmpty() && notes.size() != codes.size()) || (!units.isEmpty() && units.size() != codes.size()))
        return false;
    if (groupRow) {
        CQoPrj row;
        row.SetCode(ZeroPadInt(group, 2));
        row.SetName(name);
        row.SetInt(CQoPrj::ColDirection, 1);
        row.GetStr(CQoPrj::ColNote) = groupNote;
        if (groupKind != 0)
            row.SetAttribute(1, groupKind);
        if (quantities)
            row.SetAttribute(6, 1);
        FitToColumns(row);
        if (CQordsSql::Insert(row, target, QoAccountGroups) != 1)
            return false;
    }
    const QStringList targetCodes = codesKept ? codes : ConvertedItemCodes(codes);
    QList<CQords> items;
    for (int n = 0; n < codes.size(); ++n) {
        CQoPrj item;
        item.SetCode(targetCodes.at(n));
        item.SetName(names.at(n));
        item.SetInt(CQoPrj::ColDirection, 1);
        // A renumbered item gives its note up to the source's code, which FindConvertedItem
        // searches for: "A1" stored as "01" carries the note "A1". An item whose code did not
        // change can keep its own note, as the lookup returns an unmatched code unchanged.
        if (targetCodes.at(n) != codes.at(n))
            item.GetStr(CQoPrj::ColNote) = codes.at(n);
        else if (!notes.isEmpty())
            item.GetStr(CQoPrj::ColNote) = notes.at(n);
        if (quantities) {
            item.SetAttribute(6, 1);
            item.GetStr(CQoPrj::ColQuantityUnit) = units.value(n);
        }
        FitToColumns(item);
        items << item;
    }
    CQoPrj table;
    // The parent codes are rebuilt only after the copy has succeeded, since they depend on the
    // items being in the table.
    return CQordsSql::CopyRecordsIn(table, target, QoAccountSubjects + group, items) == 1 &&
           table.RebuildParentCodes(target, QoAccountSubjects + group) != 0;
}

// Returns the item's code in the target for a code of the source. An empty code, a group out of
// range, a failed query or no match all return the source's code. If several items share the note,
// the lowest code wins.
QString FindConvertedItem(CQodbs* target, int group, const QString& sourceCode)
{
    if (sourceCode.isEmpty() || group < 0 || group >= kQoAuxGroups)
        return sourceCode;
    // A plain select: a count beside the code is no statement the server engine takes.
    QStringList codes;
    target->QueryColumns(QStringLiteral("Select KNO From %1 Where NT<>'' And NT='%2' Order By KNO")
                             .arg(CQoPrj().GetTableName(QoAccountSubjects + group), target->SqlQuote(sourceCode)),
                         &codes, 1);
    return codes.isEmpty() ? sourceCode : codes.first().trimmed();
}

// Adds only the classes the target lacks, compared trimmed and in upper case. The list of names
// may be shorter than the list of letters.
bool WriteVoucherClasses(CQodbs* target, const QStringList& letters, const QStringList& names)
{
    QStringList present;
    if (target->QueryColumns(QStringLiteral("Select CNO From CerCls"), &present, 1) < 0)
        return false;
    for (QString& code : present)
        code = code.trimmed().toUpper();
    QList<CQords> classes;
    for (int n = 0; n < letters.size(); ++n) {
        const QString code = letters.at(n).trimmed().toUpper();
        if (code.isEmpty() || present.contains(code))
            continue;
        // Counting the new code as present keeps a repeat in the source, such as "a" after "A",
        // from adding a second row.
        present << code;
        CCerCls row;
        row.GetStr(CCerCls::ColLetters) = code;
        // A class needs a description; one the source leaves without goes by its letters.
        const QString name = names.value(n).trimmed();
        row.GetStr(CCerCls::ColName) = name.isEmpty() ? code : name;
        classes << row;
    }
    return CQordsSql::CopyRecordsIn(CCerCls(), target, 0, classes) == 1;
}

// What the writer keeps between calls. Its lookups are filled on first use and not read again, so
// changes to a chart or to item notes after that go unseen by the same writer.
struct CQoOpeningWriter::State {
    CQodbs* target;
    int year;
    int period;
    CQoRowBatches rows;
    // A chart (the ledger's or the cashier's own) as CQoset::CheckCode and FindByTypeCode read
    // it for each account.
    struct Chart {
        QStringList codes;               // every account's code, sorted: a code's branch follows it
        QHash<QString, CQoPrj> accounts; // the accounts of no unit by code

        // The rows whose code begins with the code, the code's own among them.
        qsizetype branchSize(const QString& code) const
        {
            // In sorted order a branch lies in one run that starts at the lower bound. Among 1001,
            // 1002, 100201 and 1003, the code 1002 counts 2 and 1001 counts 1.
            qsizetype n = 0;
            for (auto it = std::lower_bound(codes.cbegin(), codes.cend(), code);
                 it != codes.cend() && it->startsWith(code); ++it)
                ++n;
            return n;
        }
    };
    QHash<int, Chart> charts;         // by account type, read when first needed
    QHash<int, QString> dates;        // by book: the first day of the month in its module's calendar
    QHash<int, QHash<QString, QString>> itemsByNote; // by group: an item's note and its code

    // The chart of that account type; nullptr when it cannot be read.
    const Chart* readChart(int type)
    {
        // The pointer returned leads into the hash, where a later insertion can move the chart, so
        // it must not be held across a call for another type.
        auto found = charts.constFind(type);
        if (found != charts.cend())
            return &*found;
        CQoPrj reader;
        QList<CQords> rows;
        if (CQordsSql::Select(reader, target, type, QString(), &rows) < 0)
            return nullptr;
        Chart chart;
        for (const CQords& row : std::as_const(rows)) {
            // Rows of every unit count here, while the accounts below take only those of no unit.
            // A code that also stands under a unit thus has a branch of 2 and is no leaf.
            chart.codes << row.GetCode();
            if (row.GetUnit().isEmpty() && !chart.accounts.contains(row.GetCode()))
                chart.accounts.insert(row.GetCode(), CQoPrj(row));
        }
        // The binary search in branchSize needs QString's own order, which a database's sorting
        // need not share.
        std::sort(chart.codes.begin(), chart.codes.end());
        return &*charts.insert(type, chart);
    }

    // As FindConvertedItem: the first item by code whose note is the source's code.
    QString convertedItem(int group, const QString& sourceCode)
    {
        auto found = itemsByNote.find(group);
        if (found == itemsByNote.end()) {
            QStringList columns[2];
            // A table that cannot be read finds no item, as FindConvertedItem finds none then.
            target->QueryColumns(QStringLiteral("Select KNO,NT From %1 Where NT<>'' Order By KNO")
                                     .arg(CQoPrj().GetTableName(QoAccountSubjects + group)),
                                 columns, 2);
            QHash<QString, QString> notes;
            for (qsizetype i = 0; i < columns[1].size(); ++i) {
                if (!notes.contains(columns[1].at(i)))
                    notes.insert(columns[1].at(i), columns[0].at(i).trimmed());
            }
            found = itemsByNote.insert(group, notes);
        }
        return found->value(sourceCode, sourceCode);
    }
};

// The initialisers follow the order of State's members; the three empty ones are the charts, dates
// and item notes.
CQoOpeningWriter::CQoOpeningWriter(CQodbs* target, int year, int period)
    : m_state(new State {target, year, period, CQoRowBatches(target), {}, {}, {}})
{
}

CQoOpeningWriter::~CQoOpeningWriter() = default;

// Returns 1 when the row was handed to the batches, 0 when the opening is passed over, and -1 on
// failure. The reason is set only with 0. The checks run in order, so a zero opening on an unknown
// account reports "notInChart", not "nothing".
int CQoOpeningWriter::Write(int book, const CCwChgOpening& opening, QString* reason, bool cashierChart)
{
    State& s = *m_state;
    const auto passOver = [reason](const char* why) {
        if (reason)
            *reason = QString::fromLatin1(why);
        return 0;
    };
    const State::Chart* chart = s.readChart(cashierChart ? QoAccountCashier : QoAccountLedger);
    if (chart == nullptr)
        return -1;
    // A leaf of the chart: the one row of its branch, of no unit.
    const auto account = chart->accounts.constFind(opening.account);
    if (opening.account.isEmpty() || account == chart->accounts.cend())
        return passOver("notInChart");
    if (chart->branchSize(opening.account) >= 2)
        return passOver("notLeaf");
    // A group in range counts as named even if its item is empty; a group of -1 names none.
    const bool named = opening.group >= 0 && opening.group < kQoAuxGroups;
    const bool itemised = std::any_of(opening.items.cbegin(), opening.items.cend(),
                                      [](const QString& item) { return !item.trimmed().isEmpty(); });
    // An account kept by auxiliary groups needs a named group, an item, or the opening's own word
    // that it has none.
    if (account->CountAuxiliaryGroups() > 0 && !named && !itemised && !opening.withoutItems)
        return passOver("noClass");
    if (!IsOpeningWorthWriting(opening.amount, opening.quantity, opening.foreign))
        return passOver("nothing");

    const QString month = QStringLiteral("%1").arg(s.year) + ZeroPadInt(s.period, 2);
    // Year and period are fixed for the writer, so the book alone is enough to find the date
    // again.
    auto date = s.dates.find(book);
    if (date == s.dates.end())
        date = s.dates.insert(book, CVrlMonth(s.target, ModuleOfBook(book), QString::number(s.year)).GetPeriodDate(month, false));
    CCwBill row;
    row.GetStr(CCwBill::ColDate) = *date;
    row.GetStr(CCwBill::ColMonth) = month;
    row.GetStr(CCwBill::ColAccount) = opening.account;
    if (named && !opening.item.isEmpty())
        row.GetStr(CCwBill::ColAux0 + opening.group) = s.convertedItem(opening.group, opening.item);
    // These codes are written as given, without the lookup by note, and replace the item set above
    // if they fall on the same group.
    for (int g = 0; g < opening.items.size() && g < kQoAuxGroups; ++g) {
        if (!opening.items.at(g).trimmed().isEmpty())
            row.GetStr(CCwBill::ColAux0 + g) = opening.items.at(g).trimmed();
    }
    row.GetStr(CCwBill::ColSummary) = QStringLiteral("    年初余额");
    // Any side other than -1, 0 included, is taken as 1.
    const int side = opening.side == -1 ? -1 : 1;
    row.SetInt(CCwBill::ColDirection, side);
    // The amount comes signed, debit positive, and is turned to its side: -500 on side -1 is
    // stored as 500. Quantity and foreign amount are stored as they come, so the caller must
    // already have turned them.
    row.GetDouble(CCwBill::ColAmount) = opening.amount * side;
    row.GetDouble(CCwBill::ColQuantity) = opening.quantity;
    row.GetDouble(CCwBill::ColForeign) = opening.foreign;
    row.SetInt(CCwBill::ColReconcile, 3);
    row.SetInt(CCwBill::ColLine, 0);
    row.SetInt(CCwBill::ColBalance, 0);
    row.SetInt(CCwBill::ColInternal, 0);
    SetRecordOperators(kOprAdministrator, row);
    return s.rows.Add(book, row) ? 1 : -1;
}

// Call this after the last Write and check the answer: a row Write accepted may still be waiting
// in the batches.
bool CQoOpeningWriter::Finish()
{
    return m_state->rows.Flush();
}

// Writes a single opening with a writer of its own, which reads the chart anew on each call; for
// many openings one shared CQoOpeningWriter spares that. A failed flush turns 1 into -1, while 0
// and -1 pass through.
int WriteOpeningBalance(CQodbs* target, int book, int year, const CCwChgOpening& opening, QString* reason, int period,
                        bool cashierChart)
{
    CQoOpeningWriter writer(target, year, period);
    const int written = writer.Write(book, opening, reason, cashierChart);
    return written == 1 && !writer.Finish() ? -1 : written;
}
