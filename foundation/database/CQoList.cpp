/*
 * Gives table classes their default answers on rights, log rows and code filters, and from those
 * filters builds the SQL that finds, rewrites or deletes the rows referring to a record's code;
 * operator passwords are hashed and checked here too. The reference functions start alike:
 * gatherRelations lists the relations pointing at the record's table, and findRelationTable must
 * accept a relation's names before they enter a statement. The filter then comes from the record's
 * own list class through relationWhere, except in BuildReferenceCheckSql, which compares column
 * with column. ReplaceCodePrefix and DeleteReferencingRows work inside one atomic transaction that
 * counts only once Commit is reached. The password cost is shared state: HashPassword makes new
 * hashes with it and VerifyPassword holds stored ones to it.
 */
#include "foundation/database/CQoList.h"

#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

#include <sodium.h>

// CheckRight, WriteLog, WriteLogs and MakeLogRow all take their number from here, so an override
// changes rights checks and log entries together. The base ignores the table index.
int CQoList::GetRightNo(int, int op) const
{
    switch (op) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 10:
    case 11:
    case 12:
    case 13:
        return -1;
    case 20:
        return 512;
    case 21:
        return 318;
    default:
        return 0;
    }
}

int CQoList::CheckRight(int nTab, QChar op, bool showMessage) const
{
    const int kind = op == u'W' ? 1 : op == u'Y' ? 2 : op == u'F' ? 3 : 0;
    return GetQoListServices().CheckModuleRight(GetTypeNo(nTab), GetRightNo(nTab, kind), showMessage);
}

namespace {

// Each log code is the CheckRight kind of the same letter plus 10: 'Y' is 2 there and 12 here.
// GetRightNo can thus tell a check from a log entry.
int logCode(QChar op)
{
    return op == u'F' ? 13 : op == u'W' ? 11 : op == u'Y' ? 12 : 10;
}

} // namespace

bool CQoList::WriteLog(CQodbs* db, int nTab, QChar op, const QString& text) const
{
    return GetQoListServices().WriteQoLog(db, GetTypeNo(nTab), GetRightNo(nTab, logCode(op)), text);
}

// Goes straight to the service and is not virtual, so a subclass that overrides WriteLog does not
// change what is written here.
bool CQoList::WriteLogs(CQodbs* db, int nTab, QChar op, const QStringList& texts) const
{
    return GetQoListServices().WriteQoLogs(db, GetTypeNo(nTab), GetRightNo(nTab, logCode(op)), texts);
}

bool CQoList::MakeLogRow(CQodbs* db, int nTab, QChar op, const QString& text, CQords& row) const
{
    return GetQoListServices().MakeQoLogRow(db, GetTypeNo(nTab), GetRightNo(nTab, logCode(op)), text, row);
}

bool CQoList::AllowsEmptyCode(int) const
{
    return false;
}

// Asked by ReplaceCodePrefix when one of the two codes begins with the other; an override
// answering false there leaves the named table's references as they are.
bool CQoList::ChecksTable(int, const QString&) const
{
    return true;
}

// Picks one of three code tests, then adds the empty-code and unit parts. The reverse test cuts
// the record's code to the length of the stored one: for code "100201" a row holding "1002"
// matches, since the first four characters agree, and one holding "1003" does not. Without
// subtree, reverse has no effect on the code test.
QString CQoList::GetCodeFilter(const CQords& self, int nTab, const CQoTable& ref, const CFieldRalate& rel,
                               bool reverse, bool subtree) const
{
    const QString code = self.GetCode();
    const QString& field = rel.field;
    QString codePart;
    // An empty code is compared exactly: as a prefix it would stand for every row.
    if (!subtree || code.isEmpty() || (IsCodeSet() && !self.UsesHierarchy(nTab))) {
        // A code set without hierarchy comes here even when subtree is asked for, so that code
        // "10" does not take in an unrelated "101".
        codePart = field + QStringLiteral(" In (") + QuoteText(code) + u')';
    } else if (reverse) {
        // The stored code is compared as text, never used as a pattern, so that "%" and "_"
        // in it match only themselves.
        codePart = QStringLiteral("\aMid\b(%1,1,\aLen\b(rtrim(%2)))=rtrim(%2)").arg(QuoteText(code), field);
    } else {
        codePart = MakeLikeCondition(field, code);
    }
    // This matters most in a reverse search: the first zero characters of any code equal an empty
    // column, so without this test rows with no reference at all would match.
    if (!AllowsEmptyCode(nTab))
        codePart = CombineConditions(0, codePart, field + QStringLiteral("<>''"), 2);
    // reverse is handed on as exact: looking upward from a record with an empty unit keeps to rows
    // without a unit, while looking downward leaves the unit open.
    return CombineConditions(1, codePart, GetUnitFilter(self, nTab, ref, rel, reverse), 2);
}

QString CQoList::GetUnitFilter(const CQords& self, int nTab, const CQoTable& ref, const CFieldRalate& rel,
                               bool exact) const
{
    if (!self.HasUnitColumn() || !ref.record.HasUnitColumn())
        return QString();
    const QString unit = self.GetUnit();
    QString first;
    // Where neither table is strict about units, the referring table's own unit column is tested
    // too, beside the unit column that the relation names.
    if (!self.IsUnitStrict(nTab) && !ref.record.IsUnitStrict(ref.nTab))
        first = MakeEqualCondition(ref.record.GetFieldNameByKind(QoKindUnit), unit, true);
    // A unit is matched whole (unit "01" is not "011"); without exact an empty unit stands
    // for every unit.
    QString second;
    if (exact || !unit.isEmpty())
        second = CQordsSql::GetUnitWhereExact(ref.record, ref.nTab, 0, &unit, rel.unitField).trimmed();
    return CombineConditions(0, first, second, 2);
}

const CQoList& QoListClassOf(const CQords& record)
{
    // One shared instance serves records whose class is not a CQoList. It lives until the program
    // ends, so the returned reference stays valid.
    static const CQoList base;
    const auto* list = dynamic_cast<const CQoList*>(&record.TableClass());
    return list ? *list : base;
}

// ----------------------------------------------------------------------------- reference checks

namespace {

// Only the name looked for is trimmed. Entries of the list must come without blanks, as splitNames
// delivers them; lists handed in by callers are used as given.
bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

// Blank parts are dropped after trimming, so "A, ,B," gives just A and B. An empty result means no
// restriction to ReplaceCodePrefix.
QStringList splitNames(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    }
    return out;
}

// The table list of the application and the relations that point to the record's table.
void gatherRelations(const CQords& record, CQodbs* db, int nTab, QList<CQoTable>& tables,
                     QList<CFieldRalate>& relations)
{
    GetQoListServices().GetTables(tables, 0);
    record.GetReferencingRelations(db, nTab, tables, relations);
}

// The entry of the relation's table; its table, column and unit column must be declared
// names before they reach SQL.
bool findRelationTable(CQodbs* db, const CFieldRalate& rel, const QList<CQoTable>& tables, CQoTable& entry)
{
    // The first test fills entry, so the column lookup has to come after it. An empty unit column
    // passes, because a relation need not name one.
    bool ok = FindTableEntryByName(entry, rel.table, tables) && IsSqlIdentifier(rel.table)
        && IsSqlIdentifier(rel.field) && entry.record.FindColumnByName(rel.field) >= 0
        && (rel.unitField.isEmpty() || IsSqlIdentifier(rel.unitField));
    if (!ok)
        db->ReportError(QStringLiteral("名称“%1.%2”不合规则！").arg(rel.table, rel.field));
    return ok;
}

// The code filter and the relation's own condition, behind "Where ".
QString relationWhere(const CQords& record, int nTab, const CQoTable& entry, const CFieldRalate& rel, bool subtree)
{
    const QString filter = QoListClassOf(record).GetCodeFilter(record, nTab, entry, rel, false, subtree);
    // The brackets keep an Or inside the relation's condition from widening the code filter it is
    // joined to.
    const QString extra = rel.condition.trimmed().isEmpty() ? QString() : u'(' + rel.condition.trimmed() + u')';
    return CombineConditions(1, filter, extra, 2);
}

} // namespace

int CheckInUse(const CQords& record, CQodbs* db, int nTab, bool subtree, bool markedOnly, const QStringList& skipTables)
{
    if (db == nullptr)
        return -1;
    QList<CQoTable> tables;
    QList<CFieldRalate> relations;
    gatherRelations(record, db, nTab, tables, relations);
    QString places;
    for (const CFieldRalate& rel : std::as_const(relations)) {
        // Cascade relations do not count as use: their rows are the ones DeleteReferencingRows
        // removes. markedOnly tests the value 2 in kind, so kind 3 is looked at and kind 1 is
        // passed over.
        if (rel.cascade || containsName(skipTables, rel.table) || (markedOnly && (rel.kind & 2) == 0))
            continue;
        CQoTable entry;
        if (!findRelationTable(db, rel, tables, entry))
            return -1;
        // A failed count ends the check with -1 instead of being taken for "not used". Otherwise
        // the loop goes on after a hit, so that the message can name each place.
        const int rows = db->CountRecords(rel.table, QString(), relationWhere(record, nTab, entry, rel, subtree));
        if (rows < 0)
            return -1;
        if (rows == 0)
            continue;
        if (!places.isEmpty())
            places += QStringLiteral("，");
        places += entry.record.GetCaption(entry.nTab) + u'(' + entry.record.GetColumnByName(rel.field).caption + u')';
    }
    if (places.isEmpty())
        return 0;
    // Both texts go in through one arg() call, so a "%2" inside the first is not mistaken for the
    // place of the second.
    const QString message =
        QStringLiteral("##rds@：%1已在%2中被使用").arg(record.ExpandKeyTemplate(QStringLiteral("KNO(NA)")), places);
    const CQoColumnError error = record.MakeKindError(nTab, message, QoKindCode);
    db->SetErrorText(error.text);
    db->SetErrorField(error.field);
    return 1;
}

int CheckCodeInTables(const CQords& record, CQodbs* db, int nTab, const QStringList& skipTables)
{
    return CheckInUse(record, db, nTab, true, false, skipTables);
}

// Puts the whole check into one select instead of counting per relation as CheckInUse does. For
// table T with code column C and a relation on R.F without hierarchy, the test is "(Select
// Count(*) From R Where F=Rtrim(T.C))>0"; the tests are joined with Or, so one reference is enough
// to list a row.
int BuildReferenceCheckSql(CQords& record, CQodbs* db, int nTab, QList<CQords>* out, const QStringList& skipTables)
{
    if (db == nullptr)
        return -1;
    const QString code = record.GetFieldNameByKind(QoKindCode);
    const QString unit = record.GetFieldNameByKind(QoKindUnit);
    const QString table = record.GetTableName(nTab);
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(code) || !IsSqlIdentifier(unit)) {
        db->ReportError(QStringLiteral("名称“%1”不合规则！").arg(table));
        return -1;
    }
    const bool perUnit = record.UsesUnit(nTab);
    QList<CQoTable> tables;
    QList<CFieldRalate> relations;
    gatherRelations(record, db, nTab, tables, relations);
    QStringList tests;
    for (const CFieldRalate& rel : std::as_const(relations)) {
        if (rel.cascade || containsName(skipTables, rel.table))
            continue;
        CQoTable entry;
        if (!findRelationTable(db, rel, tables, entry))
            return -1;
        QString test = QStringLiteral("Select Count(*) From ") + rel.table;
        if (!record.UsesHierarchy(nTab))
            test += QStringLiteral(" Where %1=Rtrim(%2.%3)").arg(rel.field, table, code);
        else
            // Rows under the outer code count too; the code is compared as text, not as a pattern.
            test += QStringLiteral(" Where \aMid\b(%1,1,\aLen\b(Rtrim(%2.%3)))=Rtrim(%2.%3)").arg(rel.field, table, code);
        // The unit is compared only where the referring table has a unit column to compare.
        if (perUnit && entry.record.HasUnitColumn() && !rel.unitField.isEmpty())
            test += QStringLiteral(" And (%1.%2='' Or %3=%1.%2)").arg(table, unit, rel.unitField);
        if (!rel.condition.trimmed().isEmpty())
            test += QStringLiteral(" And (") + rel.condition.trimmed() + u')';
        tests << u'(' + test + QStringLiteral(")>0");
    }
    // With no relation left to test nothing can be referred to, and the select would have an empty
    // Where, so the answer is given without a query.
    if (tests.isEmpty()) {
        if (out)
            out->clear();
        return 0;
    }
    QString where = QStringLiteral("Where ") + tests.join(QStringLiteral(" Or ")) + QStringLiteral(" Order By ") + code;
    if (perUnit)
        where += u',' + unit;
    return CQordsSql::Select(record, db, nTab, where, out);
}

bool ReplaceCodePrefix(const CQords& record, CQodbs* db, int nTab, const CQords& previous, bool subtree,
                       const QString& onlyTables, const QString& skipTables)
{
    if (db == nullptr)
        return false;
    const QString newCode = record.GetCode();
    const QString oldCode = previous.GetCode();
    const QStringList only = splitNames(onlyTables);
    const QStringList skip = splitNames(skipTables);
    // The old code in the new unit: the rows that referred to it are the ones to rewrite.
    CQords fresh = record;
    fresh.Copy(previous);
    // Set after the copy, or the filter would look for the old code in the old unit.
    if (record.HasUnitColumn())
        fresh.SetUnit(record.GetUnit());
    const CQoList& list = QoListClassOf(record);
    const QString units = QoKindTable(QoKindUnit);
    const bool unitsTable = !units.isEmpty() && record.GetTableName(nTab).compare(units, Qt::CaseInsensitive) == 0;
    // True when a code is lengthened or shortened along its own branch, as "10" to "1002" or back.
    // An empty code begins any other, so giving or removing a code counts as well.
    const bool sameLine = newCode.startsWith(oldCode) || oldCode.startsWith(newCode);
    QList<CQoTable> tables;
    QList<CFieldRalate> relations;
    gatherRelations(record, db, nTab, tables, relations);
    // Every referring table changes, or none does.
    CQoTransaction group(db, CQoTransaction::Atomic);
    if (!group)
        return false;
    for (const CFieldRalate& rel : std::as_const(relations)) {
        // Relations with the value 1 in kind keep their references when the new code only extends
        // the old one, as "10" to "1001", or equals it.
        if ((rel.kind & 1) != 0 && newCode.startsWith(oldCode))
            continue;
        if ((!only.isEmpty() && !containsName(only, rel.table)) || (!skip.isEmpty() && containsName(skip, rel.table)))
            continue;
        if (sameLine && !list.ChecksTable(nTab, rel.table))
            continue;
        CQoTable entry;
        if (!findRelationTable(db, rel, tables, entry))
            return false;
        // Three cases. When a unit loses its code, rows in tables strict about units are deleted
        // rather than left with an empty unit. When a unit without a code gets one, tables that
        // are not strict keep their empty references. Otherwise the old prefix is exchanged: from
        // "1001" to "2001" the tail is read from position 5, so "100105" becomes "200105".
        QString sql;
        if (unitsTable && newCode.isEmpty() && !oldCode.isEmpty() && entry.record.IsUnitStrict(entry.nTab)) {
            sql = QStringLiteral("Delete From ") + rel.table + u' ';
        } else if (unitsTable && oldCode.isEmpty() && !entry.record.IsUnitStrict(entry.nTab)) {
            continue;
        } else {
            // The code goes in last: a second arg() would read a "%1" inside it as a place.
            sql = QStringLiteral("Update %1 Set %2=\a+(\b").arg(rel.table, rel.field) + QuoteText(newCode)
                + QStringLiteral("\a+\b\aMid\b(%1,%2,100)\a+)\b ").arg(rel.field).arg(oldCode.size() + 1);
        }
        // fresh holds the old code, so the filter finds the rows as they stand before the change;
        // record would look for the new code.
        sql += relationWhere(fresh, nTab, entry, rel, subtree);
        // A table or column that an older data file lacks is passed over; asked before the
        // statement, because a failed statement spoils the open transaction on a server.
        const int exists = db->TableOrColumnExists(rel.table + u';' + rel.table + u':' + rel.field);
        // Has to come before the bit test: -1 has both low bits set and would pass as "both
        // exist".
        if (exists < 0)
            return false;
        // Table and column answer in the values 1 and 2; the statement runs only when both are
        // there.
        if ((exists & 3) != 3)
            continue;
        if (!db->Execute(sql))
            return false;
    }
    return group.Commit();
}

// Works on just the relations that CheckInUse leaves out, with sub-codes included. A name that is
// refused or a statement that fails returns before Commit, so no table is changed.
bool DeleteReferencingRows(const CQords& record, CQodbs* db, int nTab)
{
    if (db == nullptr)
        return false;
    QList<CQoTable> tables;
    QList<CFieldRalate> relations;
    gatherRelations(record, db, nTab, tables, relations);
    CQoTransaction group(db, CQoTransaction::Atomic);
    if (!group)
        return false;
    for (const CFieldRalate& rel : std::as_const(relations)) {
        if (!rel.cascade)
            continue;
        CQoTable entry;
        if (!findRelationTable(db, rel, tables, entry)
            || !db->Execute(QStringLiteral("Delete From  ") + rel.table + u' '
                            + relationWhere(record, nTab, entry, rel, true)))
            return false;
    }
    return group.Commit();
}

// ----------------------------------------------------------------------------- current records

CQords* GetCurrentDataFile()
{
    return GetQoListServices().GetDataFileRecord();
}

CQords* GetCurrentOperator()
{
    return GetQoListServices().GetOperatorRecord();
}

QString GetCurrentUnitName()
{
    const CQords* file = GetCurrentDataFile();
    return file ? file->GetName() : QString();
}

QString GetCurrentOperatorCode()
{
    const CQords* op = GetCurrentOperator();
    return op ? op->GetCode() : QString();
}

QString GetCurrentOperatorName()
{
    const CQords* op = GetCurrentOperator();
    return op ? op->GetName() : QString();
}

// ----------------------------------------------------------------------------- passwords

namespace {

// FoldPassword accepts no such character and a hash begins with "$", so the first character tells
// the two stored forms apart.
const QChar kPlainMarker(8);

// sodium_init gives 1 when the library was already set up, which is fine too; only a negative
// result is a failure. The answer is kept, so a failure holds until the program ends.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Constant-initialised, so that a setting made while static objects are built holds.
constinit QoPasswordCost g_passwordCost{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};

} // namespace

QoPasswordCost QoInteractivePasswordCost()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

QoPasswordCost QoLowestPasswordCost()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

QoPasswordCost GetPasswordHashCost()
{
    return g_passwordCost;
}

// Hashes stored earlier still verify after a change, because each carries its own costs in its
// text; VerifyPassword then reports them through needsRehash.
void SetPasswordHashCost(const QoPasswordCost& cost)
{
    g_passwordCost = cost;
}

// The rule is tested on the folded text, which can be longer than the typed one: "ß" becomes "SS".
// An empty password passes, so a caller that needs one must test for it, as
// RefuseAdministratorPassword does.
bool FoldPassword(const QString& typed, QString& folded)
{
    folded = typed.toUpper();
    if (folded.size() > kQoPasswordMaxLength)
        return false;
    for (QChar c : folded) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

QString RefuseAdministratorPassword(const QString& password, const QString& confirm, bool* atConfirm)
{
    if (atConfirm)
        *atConfirm = false;
    QString folded;
    QString foldedConfirm;
    if (password.isEmpty())
        return QStringLiteral("管理员密码不能为空！");
    if (!FoldPassword(password, folded))
        return QStringLiteral("密码只能由数字和字母组成，最长为%1位！").arg(kQoPasswordMaxLength);
    // The first typing has already passed the rule, so a second one that breaks it must differ and
    // is reported as a mismatch.
    if (!FoldPassword(confirm, foldedConfirm) || folded != foldedConfirm) {
        if (atConfirm)
            *atConfirm = true;
        return QStringLiteral("两次输入不一致！请重新确认。");
    }
    return QString();
}

// Each call draws a new salt, so hashing one password twice gives different texts; compare through
// VerifyPassword, not by equality. "" also comes back when the library cannot start or the hash
// cannot get its memory.
QString HashPassword(const QString& typed)
{
    QString folded;
    if (!FoldPassword(typed, folded) || !sodiumReady())
        return QString();
    const QByteArray bytes = folded.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), g_passwordCost.operations, g_passwordCost.memory)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& typed, const QString& stored, bool* needsRehash)
{
    // Cleared first, so that a denial on any path leaves it false.
    if (needsRehash)
        *needsRehash = false;
    QString folded;
    if (!FoldPassword(typed, folded))
        return false;
    if (stored.startsWith(kPlainMarker)) {
        // The old plain form: the password as typed behind its marker.
        const bool ok = stored.mid(1).toUpper() == folded;
        if (ok && needsRehash)
            *needsRehash = true;
        return ok;
    }
    // Whatever is neither plain nor an Argon2 text is denied here, an empty stored password
    // included.
    if (!stored.startsWith(QLatin1String("$argon2")) || !sodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = folded.toUtf8();
    if (crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) != 0)
        return false;
    // The library answers 1 for other costs and -1 for a text it cannot judge; both ask for a new
    // hash.
    if (needsRehash)
        *needsRehash = crypto_pwhash_str_needs_rehash(hash.constData(), g_passwordCost.operations, g_passwordCost.memory) != 0;
    return true;
}

// stored is written as given, so it must already be in stored form; UpdateEncodedPassword is the
// way in for a typed password.
bool UpdatePassword(const CQords& record, CQodbs* db, const QString& code, const QString& stored)
{
    if (db == nullptr)
        return false;
    const QString table = record.GetTableName(0);
    const QString password = record.GetFieldNameByKind(QoKindPassword);
    const QString key = record.GetFieldNameByKind(QoKindCode);
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(password) || !IsSqlIdentifier(key)
        || record.FindColumnByKind(QoKindPassword) < 0 || record.FindColumnByKind(QoKindCode) < 0)
        return false;
    // All five places are filled in one pass, so a "%" in the code or the stored text is not read
    // as a place.
    const QString sql = QStringLiteral("Update %1 Set %2=%3 Where %4=%5")
                            .arg(table, password, QuoteText(stored), key, QuoteText(code));
    return db->ExecuteSecret(sql) && db->GetRowsAffected() == 1;
}

bool UpdateEncodedPassword(const CQords& record, CQodbs* db, const QString& code, const QString& password)
{
    const QString stored = HashPassword(password);
    // Stops before the write, so a refused password or failed hash leaves the old one in the row
    // instead of emptying it.
    if (stored.isEmpty())
        return false;
    return UpdatePassword(record, db, code, stored);
}
