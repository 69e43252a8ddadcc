/*
 * Turns rows fetched from an external data interface into voucher entry lines, following a stored
 * collector that says which interface field supplies the account, amount, subjects and summary.
 * MakeEntryLines drives the work: it checks the named fields against the fetched columns, builds
 * lines in one of four ways depending on which account and amount fields are set, completes and
 * checks their accounts, then writes summaries. Where the collector leaves the account or
 * direction open, its stored links decide by matching row values. The lines stay tied to their
 * source rows through Text2. Saving a collector rewrites its links in the same operation.
 */
#include "vouchers/external/ZwDrv.h"

#include "accounts/AccountingTables.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "codetables/CodeItemSave.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CCwBill.h"
#include "shell/AdminUnitBooks.h"

#include <QHash>
#include <QMap>

#include <cmath>

namespace {

const QString kZwDrvTableName = QStringLiteral("ZwDrv");

// Gives an empty string for an unknown placeholder, which both tables' GetTerm take as the signal
// to ask their base class.
QString zwDrvTerm(const QString& placeholder)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("序号")}, {QStringLiteral("##rds@"), QStringLiteral("名称")},
        {QStringLiteral("##father@"), QStringLiteral("父项")}, {QStringLiteral("##sub@"), QStringLiteral("子项")},
        {QStringLiteral("##name@"), QStringLiteral("名称")}, {QStringLiteral("##numna@"), QStringLiteral("项")},
        {QStringLiteral("##imf@"), QStringLiteral("账务信息")},
    };
    return words.value(placeholder);
}

// The collector and its links share these numbers, so a change here moves the rights of both
// tables. An op that is not listed gives 0, while 0 and 10 give -1.
int zwDrvRightNo(int op)
{
    switch (op) {
    case 0:
    case 10: return -1;
    case 1:
    case 2:
    case 3: return 15;
    case 11:
    case 12:
    case 13: return 13;
    case 20: return 604;
    case 21: return 553;
    default: return 0;
    }
}

// The first word of a fetched value in its text form.
QString zwFieldWord(const CQords& row, int column)
{
    // The column may be -1 when the collector names no such field, and a row may hold fewer values
    // than there are columns; both read as empty text.
    if (column < 0 || column >= row.GetValueCount())
        return QString();
    return GetFirstWord(row.GetValue(column).ToText());
}

double zwFieldAmount(const CQords& row, int column)
{
    if (column < 0 || column >= row.GetValueCount())
        return 0;
    return row.GetValue(column).GetDouble();
}

// Drops amounts that round to nothing but keeps negative ones: 0.0004 is skipped, -5 counts.
// BuildEntryLines uses it to leave out rows without money before they can fail for lack of a link.
bool zwAmountCounts(double amount)
{
    return std::fabs(amount) >= 0.001;
}

// A line of the header for the fetched row.
CCwBill zwNewLine(const CCwBill& header, int rowIndex)
{
    CCwBill line(header);
    // Text2 carries the zero-based row index through the later steps. CompleteEntryLines and
    // FillEntrySummaries read it back with EntryLineRow, so it must stay untouched until the
    // summaries are written, above all because removed lines shift the list positions.
    line.Text2() = QString::number(rowIndex);
    return line;
}

// Users count rows from 1, so index 0 is shown as “1行：”.
QString zwRowLabel(int rowIndex)
{
    return QString::number(rowIndex + 1) + QStringLiteral("行：");
}

} // namespace

// A source without a unit gives an empty code, and the account searches then run with that empty
// unit code.
QString CZwDrvSource::UnitCode() const
{
    const CQodw* unit = Unit();
    return unit ? unit->GetCode() : QString();
}

// ---------------------------------------------------------------------------------------------
// The collector table

int CZwDrvTable::GetColumns(CQoDbColArray& columns) const
{
    CQosetClass::GetColumns(columns);
    // Pos ties a column to its CZwDrv constant. Apart from code, name, interface, merge flag and
    // summary, the values stored here are names of interface fields, not accounts or amounts
    // themselves; the real values are looked up in the fetched rows.
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("序号"), 4).Key().Kind(QoKindCode).ListWidth(60).Pos(
                   CZwDrv::ColCode)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("名称"), 60).Kind(QoKindName).ListWidth(200).Pos(
                   CZwDrv::ColName)
            << Col::Text(QStringLiteral("DRV"), QStringLiteral("数据接口"), 4).ListWidth(140).Pos(CZwDrv::ColDrv)
            << Col::Int(QStringLiteral("MergeRow"), QStringLiteral("是否合并分录行")).Default(1).Pos(CZwDrv::ColMerge)
            << Col::Text(QStringLiteral("MRY"), QStringLiteral("摘要"), 100).Pos(CZwDrv::ColSummary)
            << Col::Text(QStringLiteral("PNO"), QStringLiteral("会计科目"), 30).Pos(CZwDrv::ColAccount)
            << Col::Text(QStringLiteral("JNO"), QStringLiteral("借方会计科目"), 30).Pos(CZwDrv::ColDebitAccount)
            << Col::Text(QStringLiteral("DNO"), QStringLiteral("贷方会计科目"), 30).Pos(CZwDrv::ColCreditAccount);
    for (int i = 0; i < kQoAuxGroups; ++i)
        columns << Col::Text(QStringLiteral("P%1").arg(i), QStringLiteral("辅助科目%1").arg(QChar(u'A' + i)), 30)
                       .Pos(CZwDrv::ColAux0 + i);
    columns << Col::Text(QStringLiteral("MY"), QStringLiteral("金额"), 30).Pos(CZwDrv::ColAmount)
            << Col::Text(QStringLiteral("MYJ"), QStringLiteral("借方金额"), 30).Pos(CZwDrv::ColDebitAmount)
            << Col::Text(QStringLiteral("MYD"), QStringLiteral("贷方金额"), 30).Pos(CZwDrv::ColCreditAmount);
    // The number in the caption is twice the index, so V1 is captioned “第2关联”.
    for (int i = 0; i < kZwDrvLinkFields; ++i)
        columns << Col::Text(QStringLiteral("V%1").arg(i), QStringLiteral("第%1关联").arg(2 * i), 30)
                       .Pos(CZwDrv::ColLink0 + i);
    return int(columns.size());
}

QString CZwDrvTable::GetCaption(int) const
{
    return QStringLiteral("凭证外部数据采集器");
}

QString CZwDrvTable::GetTerm(const QString& placeholder, int nTab) const
{
    const QString word = zwDrvTerm(placeholder);
    return word.isEmpty() ? CQosetClass::GetTerm(placeholder, nTab) : word;
}

int CZwDrvTable::GetRightNo(int, int op) const
{
    return zwDrvRightNo(op);
}

int CZwDrvTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    CQosetClass::GetFieldRelations(db, nTab, relations);
    relations << CFieldRalate(QStringLiteral("QoDrv"), QStringLiteral("DRV"));
    return int(relations.size());
}

// The checks run on a CZwDrv made from the record, so fields they clear have to be carried back by
// hand. That happens on success and on failure alike, and the base class checks run only once the
// collector's own have passed.
bool CZwDrvTable::ValidateRecord(CQodbs* db, int nTab, CQoset& record, const CQoset* old) const
{
    CZwDrv collector(record);
    const bool ok = collector.ValidateFields(db);
    // The checks empty what they reject; the record the dialog shows follows.
    for (int c = CZwDrv::ColAccount; c <= CZwDrv::ColLast; ++c)
        record.GetStr(c) = collector.GetStr(c);
    return ok && CQosetClass::ValidateRecord(db, nTab, record, old);
}

// ---------------------------------------------------------------------------------------------
// The collector

CZwDrv::CZwDrv()
    : CQoset(QoTableClassOf<CZwDrvTable>())
{
    InitSchema();
}

CZwDrv::CZwDrv(const CQords& record)
    : CZwDrv()
{
    Copy(record);
}

int CZwDrv::ValidateCodeName(CQodbs* db, int nTab)
{
    if (!CQoset::ValidateCodeName(db, nTab))
        return 0;
    return ValidateFields(db) ? 1 : 0;
}

// Stops at the first group of checks that fails. Each group may clear fields, so after a refusal
// the collector holds less than was typed.
bool CZwDrv::ValidateFields(CQodbs* db)
{
    if (!CheckDuplicateFields(db, ColAccount, ColCreditAmount))
        return false;
    if (!CheckExclusiveFields(db))
        return false;
    // Links are compared only among themselves, so a link may name the same interface field as an
    // account or an amount.
    if (!CheckDuplicateFields(db, ColLink0, ColLast))
        return false;
    // Links must supply whatever the collector leaves open. With an account and a plain amount the
    // direction is still unknown, so a link field is required; with an account and a debit amount
    // nothing is open and none is needed.
    const bool needsLinks =
        (!Has(ColAccount) && !Has(ColDebitAccount) && !Has(ColCreditAccount)) || TakesDirectionFromLinks();
    if (needsLinks && AreValuesEmpty(ColLink0, kZwDrvLinkFields)) {
        db->SetErrorText(QStringLiteral("没有设置科目关联中的外部数据字段"));
        return false;
    }
    return true;
}

// Compares each field with the later ones and clears the earlier of two equals, so the last holder
// keeps the name. With the same name in three fields, the first two are emptied and the third
// stays. The error text and error field describe the first clash only.
bool CZwDrv::CheckDuplicateFields(CQodbs* db, int first, int last)
{
    bool ok = true;
    for (int c = first; c <= last; ++c) {
        const QString text = GetStr(c);
        if (text.isEmpty())
            continue;
        for (int other = c + 1; other <= last; ++other) {
            if (GetStr(other) != text)
                continue;
            if (ok) {
                db->SetErrorText(text + QStringLiteral("重复"));
                db->SetErrorField(QString::number(c));
            }
            ok = false;
            GetStr(c).clear();
            break;
        }
    }
    return ok;
}

// Runs through every rule even after one fails, clearing as it goes, so later rules judge the
// fields already reduced. Only the first message is kept. For example, a debit account with a
// debit amount fails the fourth rule and loses the account; the last rule then fails too, but its
// text is not shown.
bool CZwDrv::CheckExclusiveFields(CQodbs* db)
{
    bool ok = true;
    const auto fail = [&](const QString& message) {
        if (ok)
            db->SetErrorText(message);
        ok = false;
    };
    // The single account wins over the debit and credit accounts, as the single amount wins over
    // the split amounts in the next rule.
    if (Has(ColAccount) && (Has(ColDebitAccount) || Has(ColCreditAccount))) {
        fail(QStringLiteral("会计科目和借、贷方会计科目是互斥的"));
        GetStr(ColDebitAccount).clear();
        GetStr(ColCreditAccount).clear();
    }
    if (Has(ColAmount) && (Has(ColDebitAmount) || Has(ColCreditAmount))) {
        fail(QStringLiteral("金额和借、贷方金额是互斥的"));
        GetStr(ColDebitAmount).clear();
        GetStr(ColCreditAmount).clear();
    }
    if (!Has(ColAmount) && !Has(ColDebitAmount) && !Has(ColCreditAmount))
        fail(QStringLiteral("没有指定金额字段"));
    // Here the split amounts win: either the accounts tell debit from credit or the amounts do,
    // never both.
    if ((Has(ColDebitAccount) || Has(ColCreditAccount)) && (Has(ColDebitAmount) || Has(ColCreditAmount))) {
        fail(QStringLiteral("借、贷方会计科目和借、贷方金额是互斥的"));
        GetStr(ColDebitAccount).clear();
        GetStr(ColCreditAccount).clear();
    }
    // Split amounts without an account field would take every account from links, which a
    // collector of this kind never stores: it could make no line.
    if (!Has(ColAccount) && !Has(ColDebitAccount) && !Has(ColCreditAccount)
        && (Has(ColDebitAmount) || Has(ColCreditAmount)))
        fail(QStringLiteral("没有指定会计科目字段"));
    return ok;
}

// Tests the names against the columns actually fetched, which can differ from those the collector
// was set up with. Unknown names are cleared in this object only, and the first one is reported.
// The caption lookup needs the declared list to be indexed by the same constants as the fields.
bool CZwDrv::CheckInterfaceFields(CQodbs* db, const CQoDbColArray& columns)
{
    bool ok = true;
    const CQoDbColArray declared = GetColumns();
    for (int c = ColAccount; c <= ColLast; ++c) {
        const QString text = GetStr(c);
        if (text.isEmpty() || FindColumn(text, columns) >= 0)
            continue;
        if (ok) {
            db->SetErrorText(QStringLiteral("“%1”指定的外部接口数据字段“%2”不存在").arg(declared.at(c).caption, text));
            db->SetErrorField(QString::number(c));
        }
        ok = false;
        GetStr(c).clear();
    }
    return ok;
}

// With neither accounts nor amounts split into debit and credit, nothing in the collector tells
// the direction, so the link's own direction is used.
bool CZwDrv::TakesDirectionFromLinks() const
{
    return !Has(ColDebitAccount) && !Has(ColCreditAccount) && !Has(ColDebitAmount) && !Has(ColCreditAmount);
}

// Tells whether stored links have a use; SaveCollectorLinks drops them otherwise. Split accounts
// need none, a single account needs them only beside a plain amount, and a collector with no
// account field takes its accounts from them.
bool CZwDrv::KeepsLinks() const
{
    if (Has(ColDebitAccount) || Has(ColCreditAccount))
        return false;
    if (Has(ColAccount))
        return Has(ColAmount) && !Has(ColDebitAmount) && !Has(ColCreditAmount);
    return true;
}

// Lists the link columns that matter for this collector, in the order account, direction, link
// fields. With an account, an amount and V0 set, the result is direction and the first link;
// without the account field, the account column comes in front.
int CZwDrv::GetLinkColumns(QList<int>& out) const
{
    out.clear();
    if (!Has(ColAccount) && !Has(ColDebitAccount) && !Has(ColCreditAccount))
        out << CZwsDrv::ColAccount;
    if (TakesDirectionFromLinks())
        out << CZwsDrv::ColDirection;
    for (int i = 0; i < kZwDrvLinkFields; ++i) {
        if (Has(ColLink0 + i))
            out << CZwsDrv::ColLink0 + i;
    }
    return int(out.size());
}

QString CZwDrv::GetLinkColumnCaption(const CQoDbColArray& columns, int linkColumn) const
{
    if (linkColumn == CZwsDrv::ColDirection)
        return QStringLiteral("方向");
    if (linkColumn == CZwsDrv::ColAccount)
        return QStringLiteral("会计科目");
    if (linkColumn < CZwsDrv::ColLink0 || linkColumn > CZwsDrv::ColLast)
        return QString();
    // Link column i of a link record corresponds to field i of the collector, which holds the
    // interface field's name. That name is the caption of last resort when the interface has no
    // such column.
    const QString name = GetStr(ColLink0 + linkColumn - CZwsDrv::ColLink0);
    const int found = FindColumn(name, columns);
    if (found < 0)
        return name;
    const CQoDbCol& column = columns.at(found);
    return column.caption.isEmpty() ? column.field : column.caption;
}

// Resolves the link names once, so that matching many rows against many links needs no further
// search by name. A negative entry means the position takes no part in matching.
CZwDrvLinkColumns CZwDrv::FindLinkColumns(const CQoDbColArray& columns) const
{
    CZwDrvLinkColumns found;
    for (int i = 0; i < kZwDrvLinkFields; ++i) {
        const QString name = GetStr(ColLink0 + i);
        found[i] = name.isEmpty() ? -1 : FindColumn(name, columns);
    }
    return found;
}

int CZwDrv::LoadLinks(CQodbs* db, const QString& code, QList<CQords>& out)
{
    CZwsDrv reader;
    out.clear();
    // The order matters beyond display: FindMatchingLink takes the first link that fits, so the
    // sort decides between several. GetOrderBy starts with a space, which keeps the two clauses
    // apart.
    return CQordsSql::Select(reader, db, 0, MakeCollectorWhere(code) + reader.GetOrderBy(0), &out);
}

// ---------------------------------------------------------------------------------------------
// Entry lines

int CZwDrv::MakeEntryLines(const CZwDrvSource& source, const CCwBill& header, QList<CQords>& lines)
{
    lines.clear();
    CQodbs* db = source.Db();
    // This must come first: the build step treats a name it cannot find as column -1 and would
    // read empty accounts and zero amounts instead of reporting it.
    if (!CheckInterfaceFields(db, source.Columns()))
        return -1;
    // A failure halfway leaves no partial entry behind: the caller gets -1 and an empty list, with
    // the reason in the source's connection.
    if (BuildEntryLines(source, header, lines) < 0 || CompleteEntryLines(source, lines) < 0) {
        lines.clear();
        return -1;
    }
    // Summaries come last because completion removes lines, and only the surviving ones need a
    // text.
    return FillEntrySummaries(source, lines);
}

int CZwDrv::BuildEntryLines(const CZwDrvSource& source, const CCwBill& header, QList<CQords>& lines)
{
    CQodbs* db = source.Db();
    const CQoDbColArray& columns = source.Columns();
    const QList<CQords>& rows = source.Rows();
    const auto columnOf = [&](int c) { return Has(c) ? FindColumn(GetStr(c), columns) : -1; };
    const int accountColumn = columnOf(ColAccount);
    const int amountColumn = columnOf(ColAmount);

    // One account with split amounts: a row gives at most one line, and the filled amount column
    // sets its direction. No links are read.
    if (Has(ColAccount) && (Has(ColDebitAmount) || Has(ColCreditAmount))) {
        const int debitColumn = columnOf(ColDebitAmount);
        const int creditColumn = columnOf(ColCreditAmount);
        for (int r = 0; r < rows.size(); ++r) {
            const CQords& row = rows.at(r);
            CCwBill line = zwNewLine(header, r);
            line.SetAccountCodes(zwFieldWord(row, accountColumn));
            const double debit = zwFieldAmount(row, debitColumn);
            const double credit = zwFieldAmount(row, creditColumn);
            // The debit amount decides. A row with debit 0 and credit 50 becomes direction -1 with
            // 50; one with debit -20 stays a debit line of -20, since only the size is tested and
            // the sign is kept.
            const int f = std::fabs(debit) > 0.001 ? 1 : -1;
            line.GetLong(CCwBill::ColDirection) = f;
            line.GetDouble(CCwBill::ColAmount) = f == 1 ? debit : credit;
            if (zwAmountCounts(line.GetDouble(CCwBill::ColAmount)))
                lines << line;
        }
        return int(lines.size());
    }

    if (!Has(ColDebitAccount) && !Has(ColCreditAccount)) {
        // ValidateFields refuses this combination too, but it is not run again when lines are
        // made, so a stored collector meets the rule here.
        if (!Has(ColAccount) && (Has(ColDebitAmount) || Has(ColCreditAmount))) {
            db->SetErrorText(QStringLiteral("没有指定会计科目字段"));
            return -1;
        }
        QList<CQords> links;
        if (LoadLinks(db, GetCode(), links) < 0)
            return -1;
        const CZwDrvLinkColumns linkColumns = FindLinkColumns(columns);

        // The account and amount come from the row, and the link supplies only the direction.
        if (Has(ColAccount)) {
            for (int r = 0; r < rows.size(); ++r) {
                const CQords& row = rows.at(r);
                CCwBill line = zwNewLine(header, r);
                line.SetAccountCodes(zwFieldWord(row, accountColumn));
                const double amount = zwFieldAmount(row, amountColumn);
                if (!zwAmountCounts(amount))
                    continue;
                // Direction 0 and side -1 switch both filters off, so the first link whose
                // patterns fit the row decides. A row with an amount and no fitting link stops the
                // whole run.
                const int found = CZwsDrv::FindMatchingLink(linkColumns, row, links, 0, -1);
                if (found < 0) {
                    db->SetErrorText(QString::number(r + 1) + QStringLiteral("行：找不到关联项"));
                    return -1;
                }
                line.GetLong(CCwBill::ColDirection) = links.at(found).GetLong(CZwsDrv::ColDirection);
                line.GetDouble(CCwBill::ColAmount) = amount;
                lines << line;
            }
            return int(lines.size());
        }

        // No account field: every link's account is looked up before any row is read, so a link to
        // an account that is gone refuses the run even if no row would have used it.
        const QString unit = source.UnitCode();
        for (CQords& stored : links) {
            CZwsDrv link(stored);
            const QString code = link.GetStr(CZwsDrv::ColAccount);
            CQoPrj account;
            const int n = account.FindByUnitCode(db, QoAccountLedger, unit, code, 0);
            if (n < 0)
                return -1;
            if (n == 0) {
                // The link names an account the unit's chart no longer holds.
                account.Refuse(db, QoAccountLedger, code + QStringLiteral("：此##rds@不存在！"));
                return -1;
            }
            // The mark is written on the loaded record, not on the local copy, because MatchesRow
            // compares it with the side asked for. It lives in memory for this run only.
            stored.Text2() = QString::number(account.GetAttribute(1) >= 7 ? 1 : 0);
        }
        const bool parallel = RequireAdminUnitBooks(db);
        // With parallel books, links marked 0 and 1 are searched separately; otherwise -1 ignores
        // the mark. A row of 100 with fitting links everywhere gives four lines in the first case
        // (two debit, two credit) and two in the second.
        const QList<int> sides = parallel ? QList<int>{0, 1} : QList<int>{-1};
        for (int r = 0; r < rows.size(); ++r) {
            const CQords& row = rows.at(r);
            const double amount = zwFieldAmount(row, amountColumn);
            if (!zwAmountCounts(amount))
                continue;
            for (const int f : {1, -1}) {
                int found = 0;
                for (const int side : sides) {
                    const int at = CZwsDrv::FindMatchingLink(linkColumns, row, links, f, side);
                    if (at < 0)
                        continue;
                    CCwBill line = zwNewLine(header, r);
                    // The key carries the link's subject codes along with its account.
                    // CompleteEntryLines fills only empty subjects, so those set by the link take
                    // precedence over the row's fields.
                    line.SetAccountCodes(CZwsDrv(links.at(at)).GetAccountKey());
                    line.GetLong(CCwBill::ColDirection) = f;
                    line.GetDouble(CCwBill::ColAmount) = amount;
                    lines << line;
                    ++found;
                }
                // One side without a link is accepted, but each direction needs at least one line,
                // or the row would have no counterpart.
                if (found == 0) {
                    db->SetErrorText(QString::number(r + 1) + QStringLiteral("行：找不到关联项"));
                    return -1;
                }
            }
        }
        return int(lines.size());
    }

    // Split accounts with one amount: an amount of 300 gives a debit line and a credit line of 300
    // each, from the two account columns. If only one of the columns is named, only that line is
    // made.
    const int debitColumn = columnOf(ColDebitAccount);
    const int creditColumn = columnOf(ColCreditAccount);
    for (int r = 0; r < rows.size(); ++r) {
        const CQords& row = rows.at(r);
        const double amount = zwFieldAmount(row, amountColumn);
        if (!zwAmountCounts(amount))
            continue;
        for (const auto& [column, f] : {std::pair{debitColumn, 1}, std::pair{creditColumn, -1}}) {
            if (column < 0)
                continue;
            CCwBill line = zwNewLine(header, r);
            line.SetAccountCodes(zwFieldWord(row, column));
            line.GetLong(CCwBill::ColDirection) = f;
            line.GetDouble(CCwBill::ColAmount) = amount;
            lines << line;
        }
    }
    return int(lines.size());
}

// Drops lines of rows without account data, then checks the account and subjects of the rest. The
// first refusal ends the run with a message that starts with the row number.
int CZwDrv::CompleteEntryLines(const CZwDrvSource& source, QList<CQords>& lines)
{
    CQodbs* db = source.Db();
    const CQoDbColArray& columns = source.Columns();
    const QList<CQords>& rows = source.Rows();
    const QString unit = source.UnitCode();

    std::array<int, kQoAuxGroups> auxColumns{};
    QList<int> dataColumns;
    // Collects the columns that count as account data. Amount and link columns are left out, so a
    // row holding only an amount, such as a total, is still treated as empty.
    for (const int c : {int(ColAccount), int(ColDebitAccount), int(ColCreditAccount)}) {
        const int found = Has(c) ? FindColumn(GetStr(c), columns) : -1;
        if (found >= 0)
            dataColumns << found;
    }
    for (int g = 0; g < kQoAuxGroups; ++g) {
        auxColumns[g] = Has(ColAux0 + g) ? FindColumn(GetStr(ColAux0 + g), columns) : -1;
        if (auxColumns[g] >= 0)
            dataColumns << auxColumns[g];
    }
    // Group names serve only the message about a missing subject, so they are read when the first
    // one is needed.
    QMap<int, CQoPrj> groups;
    bool groupsLoaded = false;
    // Many lines share an account; keeping each checked one by code spares repeated database
    // reads.
    QHash<QString, CQoPrj> accounts;

    // The index moves on only at the end of the body, because removing a line brings the next one
    // to the same position.
    for (int i = 0; i < lines.size();) {
        CQords& line = lines[i];
        const int r = EntryLineRow(line);
        const CQords row = rows.value(r);
        // A row without any account data is no line of the voucher. A collector whose accounts
        // all come from links names no such field: its lines stay.
        if (!dataColumns.isEmpty()) {
            bool empty = true;
            for (const int c : std::as_const(dataColumns)) {
                if (c < row.GetValueCount() && !row.GetValue(c).IsEmpty()) {
                    empty = false;
                    break;
                }
            }
            if (empty) {
                lines.removeAt(i);
                continue;
            }
        }
        const QString label = zwRowLabel(r);
        const QString code = line.GetStr(CCwBill::ColAccount);
        // Reached when the row has some account data, such as a subject, but the line itself got
        // no account code; that is an error, not an empty row.
        if (code.isEmpty()) {
            db->SetErrorText(label + QStringLiteral("没有会计科目"));
            return -1;
        }
        auto cached = accounts.find(code);
        if (cached == accounts.end()) {
            CQoPrj account;
            if (account.CheckAccount(db, QoAccountLedger, &code, &unit) != 1) {
                db->SetErrorText(label + db->GetLastError());
                return -1;
            }
            if (account.FindByUnitCode(db, QoAccountLedger, unit, code, 0) < 0)
                return -1;
            cached = accounts.insert(code, account);
        }
        const CQoPrj& account = *cached;
        for (int g = 0; g < kQoAuxGroups; ++g) {
            QString& aux = line.GetStr(CCwBill::ColAux0 + g);
            // A group the account does not use must be blank, even if the link or the account text
            // supplied a code for it.
            if (account.GetAuxiliaryModeAt(g) == 0) {
                aux.clear();
                continue;
            }
            // The row's field is only a fallback for a subject still empty. When the account uses
            // the group and this yields nothing either, the line is refused below.
            if (aux.isEmpty() && auxColumns[g] >= 0 && auxColumns[g] < row.GetValueCount())
                aux = ExtractDigits(row.GetValue(auxColumns[g]).ToText());
            if (aux.isEmpty()) {
                if (!groupsLoaded) {
                    if (!LoadAuxiliaryGroups(db, groups))
                        return -1;
                    groupsLoaded = true;
                }
                db->SetErrorText(label + QStringLiteral("没有") + groups.value(g).GetName());
                return -1;
            }
            CQoPrj subject;
            if (subject.CheckAccount(db, QoAccountSubjects + g, &aux, &unit) != 1) {
                db->SetErrorText(label + db->GetLastError());
                return -1;
            }
        }
        ++i;
    }
    return int(lines.size());
}

// Accepts the field name and the caption in square brackets and reports whether either occurred.
// With field NA and value “Rent”, “Pay [NA]” becomes “Pay Rent”. It changes this object's own
// summary, so callers that need the template again must work on a copy.
bool CZwDrv::ReplaceFieldInSummary(const CQoDbCol& column, const QString& value)
{
    QString& summary = GetStr(ColSummary);
    bool found = false;
    for (const QString& name : {column.field, column.caption}) {
        if (name.isEmpty())
            continue;
        const QString variable = u'[' + name + u']';
        if (summary.contains(variable)) {
            summary.replace(variable, value);
            found = true;
        }
    }
    return found;
}

int CZwDrv::FillEntrySummaries(const CZwDrvSource& source, QList<CQords>& lines)
{
    const CQoDbColArray& columns = source.Columns();
    const QList<CQords>& rows = source.Rows();
    // The copy takes the replacements while this object keeps the template.
    CZwDrv work(*this);
    QList<int> used;
    for (int c = 0; c < columns.size(); ++c) {
        // A trial replacement with empty text finds the columns the template mentions, so the loop
        // over the lines handles only those. It spoils the copy's summary, which is set back for
        // each line below.
        if (work.ReplaceFieldInSummary(columns.at(c), QString()))
            used << c;
    }
    const QString& summary = GetStr(ColSummary);
    QList<std::pair<QString, QString>> variables;
    if (summary.contains(QStringLiteral("#BeginDate")))
        variables << std::pair{QStringLiteral("#BeginDate"), FormatDateText(source.BeginDate())};
    if (summary.contains(QStringLiteral("#EndDate")))
        variables << std::pair{QStringLiteral("#EndDate"), FormatDateText(source.EndDate())};
    if (summary.contains(QStringLiteral("#UnitName"))) {
        const CQodw* unit = source.Unit();
        // A unit that is absent or has no code falls back to the name of the current unit.
        const QString name = unit && !unit->GetCode().isEmpty() ? unit->GetStr(CQodw::ColShortName)
                                                                : GetCurrentUnitName();
        variables << std::pair{QStringLiteral("#UnitName"), name};
    }
    for (CQords& line : lines) {
        work.GetStr(ColSummary) = summary;
        const CQords row = rows.value(EntryLineRow(line));
        // A value the row does not reach becomes empty text, so no bracketed name is left in the
        // summary.
        for (const int c : std::as_const(used))
            work.ReplaceFieldInSummary(columns.at(c), c < row.GetValueCount() ? row.GetValue(c).ToText() : QString());
        QString text = work.GetStr(ColSummary);
        for (const auto& [name, value] : std::as_const(variables))
            text.replace(name, value);
        line.GetStr(CCwBill::ColSummary) = text;
    }
    return int(lines.size());
}

// ---------------------------------------------------------------------------------------------
// The links

int CZwsDrvTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("采集集器序号"), 4).Key().Kind(QoKindCode).ListWidth(60).Pos(
                   CZwsDrv::ColCode)
            << Col::Int(QStringLiteral("F"), QStringLiteral("方向")).Pos(CZwsDrv::ColDirection)
            << Col::Text(QStringLiteral("PNO"), QStringLiteral("会计科目"), 30).Pos(CZwsDrv::ColAccount);
    for (int i = 0; i < kQoAuxGroups; ++i)
        columns << Col::Text(QStringLiteral("P%1").arg(i), QStringLiteral("辅助科目%1").arg(QChar(u'A' + i)), 30)
                       .Pos(CZwsDrv::ColAux0 + i);
    // These fields hold the patterns to compare with, whereas the V fields of the collector hold
    // the names of the interface fields they are compared against.
    for (int i = 0; i < kZwDrvLinkFields; ++i)
        columns << Col::Text(QStringLiteral("V%1").arg(i), QStringLiteral("第%1关联科目").arg(2 * i), 30)
                       .Pos(CZwsDrv::ColLink0 + i);
    return int(columns.size());
}

QString CZwsDrvTable::GetCaption(int) const
{
    return QStringLiteral("凭证外部数据采集器科目关联");
}

QString CZwsDrvTable::GetOrderBy(int) const
{
    // F descending puts direction 1 before -1. Since the first fitting link wins, this order is
    // part of the matching: of two links with equal direction that both fit, account 1001 is taken
    // before 1002.
    QString order = QStringLiteral(" Order By KNO,F DESC,PNO");
    for (int i = 0; i < kQoAuxGroups; ++i)
        order += QStringLiteral(",P%1").arg(i);
    for (int i = 0; i < kZwDrvLinkFields; ++i)
        order += QStringLiteral(",V%1").arg(i);
    return order;
}

QString CZwsDrvTable::GetTerm(const QString& placeholder, int nTab) const
{
    const QString word = zwDrvTerm(placeholder);
    return word.isEmpty() ? CQoList::GetTerm(placeholder, nTab) : word;
}

int CZwsDrvTable::GetRightNo(int, int op) const
{
    return zwDrvRightNo(op);
}

int CZwsDrvTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    CQoList::GetFieldRelations(db, nTab, relations);
    const CQoPrj accounts;
    // The links belong to their collector: they go when it is deleted.
    relations << CFieldRalate(kZwDrvTableName, QStringLiteral("KNO"), QString(), true)
              << CFieldRalate(accounts.GetTableName(QoAccountLedger), QStringLiteral("PNO"));
    // The condition limits each subject relation to links that have that subject, as most groups
    // may be blank in a link.
    for (int i = 0; i < kQoAuxGroups; ++i)
        relations << CFieldRalate(accounts.GetTableName(QoAccountSubjects + i), QStringLiteral("P%1").arg(i),
                                  QStringLiteral("P%1<>''").arg(i));
    return int(relations.size());
}

CZwsDrv::CZwsDrv()
    : CQords(QoTableClassOf<CZwsDrvTable>())
{
    InitSchema();
}

CZwsDrv::CZwsDrv(const CQords& record)
    : CZwsDrv()
{
    Copy(record);
}

void CZwsDrv::MakeBillRecord(CCwBill& out) const
{
    out.GetLong(CCwBill::ColDirection) = GetLong(ColDirection);
    out.GetStr(CCwBill::ColAccount) = GetStr(ColAccount);
    for (int i = 0; i < kQoAuxGroups; ++i)
        out.GetStr(CCwBill::ColAux0 + i) = GetStr(ColAux0 + i);
}

void CZwsDrv::SetFromBillRecord(const CCwBill& row)
{
    GetLong(ColDirection) = row.GetLong(CCwBill::ColDirection);
    GetStr(ColAccount) = row.GetStr(CCwBill::ColAccount);
    for (int i = 0; i < kQoAuxGroups; ++i)
        GetStr(ColAux0 + i) = row.GetStr(CCwBill::ColAux0 + i);
}

// Goes through a temporary ledger line so that the key has the same text form that SetAccountCodes
// of a ledger line can read back.
QString CZwsDrv::GetAccountKey() const
{
    CCwBill row;
    MakeBillRecord(row);
    return row.AccountKey();
}

// Copies the account and subjects only. Using SetFromBillRecord here would also overwrite the
// link's direction with that of the blank temporary line.
void CZwsDrv::SetAccountKey(const QString& text)
{
    CCwBill row;
    row.SetAccountCodes(text);
    GetStr(ColAccount) = row.GetStr(CCwBill::ColAccount);
    for (int i = 0; i < kQoAuxGroups; ++i)
        GetStr(ColAux0 + i) = row.GetStr(CCwBill::ColAux0 + i);
}

// Direction 0 and a negative side mean no restriction. The side test relies on the marks
// BuildEntryLines puts in Text2, so other callers pass -1.
bool CZwsDrv::MatchesRow(const CZwDrvLinkColumns& linkColumns, const CQords& row, int direction, int side) const
{
    if (direction != 0 && GetLong(ColDirection) != direction)
        return false;
    if (side >= 0 && Text2().toInt() != side)
        return false;
    for (int i = 0; i < kZwDrvLinkFields; ++i) {
        const int column = linkColumns[i];
        if (column < 0)
            continue;
        // A pattern is a prefix of the value's first word: “10” fits “1001” but not “210”. An
        // empty pattern fits anything, so a link with no patterns at all catches every row of its
        // direction and side.
        const QString pattern = GetFirstWord(GetStr(ColLink0 + i));
        if (pattern.isEmpty())
            continue;
        // A row too short for the column counts as empty text, which a filled pattern never fits.
        const QString value = column < row.GetValueCount() ? GetFirstWord(row.GetValue(column).ToText()) : QString();
        if (!value.startsWith(pattern))
            return false;
    }
    return true;
}

int CZwsDrv::FindMatchingLink(const CZwDrvLinkColumns& linkColumns, const CQords& row, const QList<CQords>& links,
                              int direction, int side)
{
    // Returns the first fit in list order, not the closest one, so the links must be in the order
    // LoadLinks gives them.
    for (int i = 0; i < links.size(); ++i) {
        if (CZwsDrv(links.at(i)).MatchesRow(linkColumns, row, direction, side))
            return i;
    }
    return -1;
}

QString MakeCollectorWhere(const QString& code)
{
    return QStringLiteral("Where KNO=") + QuoteText(code);
}

// Replaces the stored links as a whole rather than comparing them. The early returns leave before
// Commit, so the deletions and insertions take effect together or not at all.
bool SaveCollectorLinks(CQodbs* db, const CZwDrv& stored, bool changed, const QString& oldCode, QList<CQords>& links)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    CZwsDrv writer;
    // If code 01 was changed to 02, both are cleared; if the code is unchanged, the second pass
    // finds nothing left, which is no failure. A new collector has no links to remove.
    if (changed) {
        // A new code has already carried the stored links along with it.
        for (const QString& code : {oldCode, stored.GetCode()}) {
            if (CQordsSql::Delete(writer, db, 0, MakeCollectorWhere(code)) < 0)
                return false;
        }
    }
    // After a switch to fields that need no links, the old ones are deleted above and none are
    // written back. The caller's list is emptied too.
    if (!stored.KeepsLinks())
        links.clear();
    for (CQords& link : links)
        link.GetStr(CZwsDrv::ColCode) = stored.GetCode();
    // An empty list has to skip the insert, because a result of 0 counts as failure here.
    if (!links.isEmpty() && CQordsSql::InsertRecords(writer, db, 0, links) <= 0)
        return false;
    return trans.Commit();
}

int SaveCollector(CQodbs* db, int tab, CQoset& collector, const CQoset* unchanged, QList<CQords>& links,
                  CQoQuestion& question)
{
    // The old code comes from the unchanged record, while the callback builds its collector from
    // the record as it stands when the callback runs, so the links get the code being saved.
    const QString oldCode = unchanged ? unchanged->GetCode() : QString();
    return SaveCodeItemWith(db, tab, collector, unchanged, question, [&] {
        return SaveCollectorLinks(db, CZwDrv(collector), unchanged != nullptr, oldCode, links);
    });
}

int EntryLineRow(const CQords& line)
{
    return line.Text2().toInt();
}

void InstallExternalCollectorTables()
{
    static bool installed = false;
    // Repeated calls do nothing; without the flag, a second call would add the table source again
    // and list both tables twice.
    if (installed)
        return;
    installed = true;
    QoRegisterTableClasses<CZwDrvTable, CZwsDrvTable>();
    AddAccountingTableSource([](QList<CQoTable>& out) { out << CQoTable{0, CZwDrv()} << CQoTable{0, CZwsDrv()}; });
}
