/*
 * Stores parameters as rows of SysCsTab, addressed by the number pair Cs and CsN plus up to three
 * texts, and keeps condition strings (Cs 9000), the data-file version (9133) and printer names
 * (4001) in such rows. The table class describes the columns and builds the SQL conditions; the
 * record class forwards to it and runs them through CQordsSql. The free functions below pack their
 * data into rows and unpack it again, so each writer and its reader must agree on the text layout.
 * One pair may hold many rows. The functions that return a count give a negative number when the
 * database fails, unless noted otherwise.
 */
#include "foundation/database/SysCsTab.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"

#include <algorithm>

namespace {

// Sized for the 255 characters of CSVAL: two numbers of five characters, each with a tab, take 12,
// the text 242 and the end mark 1.
constexpr int kChunk = 242;
// Closes every saved chunk, so that blanks at the end of its text are not the end of the column
// value, where a record's reading would drop them.
constexpr QChar kChunkEnd(0x07);

// The field name goes into the SQL as it stands; only the text is quoted.
QString condition(const QString& field, const QString& text, bool prefix)
{
    return prefix ? MakeLikeCondition(field, text) : field + u'=' + QuoteText(text);
}

// A negative number or an empty text means the column is not tested, so no call can ask for rows
// whose text is empty. With cs 9133, csn -1 and empty texts only Cs=9133 remains; with nothing
// given the result is empty and selects the whole table.
QString buildWhere(int cs, int csn, const QString& csna, const QString& csval, const QString& lpo, bool prefix)
{
    QString where;
    if (cs >= 0)
        where = CombineConditions(1, where, QStringLiteral("Cs=%1").arg(cs), 2);
    if (csn >= 0)
        where = CombineConditions(1, where, QStringLiteral("CsN=%1").arg(csn), 2);
    if (!csna.isEmpty())
        where = CombineConditions(1, where, condition(QStringLiteral("CsNa"), csna, prefix), 2);
    if (!csval.isEmpty())
        where = CombineConditions(1, where, condition(QStringLiteral("CsVal"), csval, prefix), 2);
    if (!lpo.isEmpty())
        where = CombineConditions(1, where, condition(QStringLiteral("Lpo"), lpo, prefix), 2);
    return where;
}

} // namespace

// ----------------------------------------------------------------------------- the class

CSysCsTabTable::CSysCsTabTable()
    : CQoTableClass(QStringLiteral("CSysCsTab"))
{
}

CSysCsTabTable::CSysCsTabTable(const QString& className)
    : CQoTableClass(className)
{
}

int CSysCsTabTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    columns << Col::Int(QStringLiteral("CS"), QStringLiteral("主键值")).Key().Pos(CSysCsTab::ColCs)
            << Col::Int(QStringLiteral("CSN"), QStringLiteral("次键值")).Key().Pos(CSysCsTab::ColCsN)
            << Col::Text(QStringLiteral("CSNA"), QStringLiteral("参数名称"), 255).Pos(CSysCsTab::ColCsNa)
            << Col::Text(QStringLiteral("CSVAL"), QStringLiteral("参数值"), 255).Pos(CSysCsTab::ColCsVal)
            << Col::Text(QStringLiteral("LPO"), QStringLiteral("打印机"), 30)
                   .Alias(QStringLiteral("CsValEx"))
                   .Pos(CSysCsTab::ColLpo);
    return int(columns.size());
}

QString CSysCsTabTable::GetTableName(int) const
{
    return QStringLiteral("SysCsTab");
}

QString CSysCsTabTable::GetCaption(int) const
{
    return QStringLiteral("系统参数");
}

int CSysCsTabTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    // An operator's saved conditions and printer choices go with him.
    const QString operators = QoKindTable(QoKindOperator);
    // Without an operator table there is nothing to tie these rows to, and only the relations of
    // the base class are added.
    if (!operators.isEmpty()) {
        relations << CFieldRalate(operators, QStringLiteral("Lpo"), QStringLiteral("CS=9000"), true)
                  << CFieldRalate(operators, QStringLiteral("CsNa"), QStringLiteral("CS=4002"), true)
                  << CFieldRalate(operators, QStringLiteral("CsVal"), QStringLiteral("CS=4002"), true);
    }
    // Collected apart and appended last, so the relations above stay ahead of the general ones.
    // The returned count includes whatever the caller's list held before.
    QList<CFieldRalate> base;
    CQoTableClass::GetFieldRelations(db, nTab, base);
    relations << base;
    return int(relations.size());
}

QString CSysCsTabTable::BuildPrefixWhere(int cs, int csn, const QString& csna, const QString& csval,
                                         const QString& lpo) const
{
    return buildWhere(cs, csn, csna, csval, lpo, true);
}

QString CSysCsTabTable::BuildExactWhere(int cs, int csn, const QString& csna, const QString& csval,
                                        const QString& lpo) const
{
    return buildWhere(cs, csn, csna, csval, lpo, false);
}

// Starts with a blank because callers append it straight to a condition, which may be empty. As
// text "10" sorts before "9"; with numericName 9 comes first, and names without a leading number
// count as 0.
QString CSysCsTabTable::BuildOrderBy(int, bool numericName) const
{
    // Val is one of the functions every data file has, on either engine; a cast would fail
    // the whole select on the first name that is not a number.
    return QStringLiteral(" Order By Cs,CsN,") + (numericName ? QStringLiteral("Val(CsNa)") : QStringLiteral("CsNa"))
        + QStringLiteral(",CsVal,Lpo");
}

// ----------------------------------------------------------------------------- the record

CSysCsTab::CSysCsTab()
    : CQords(QoTableClassOf<CSysCsTabTable>())
{
}

CSysCsTab::CSysCsTab(const CSysCsTabTable& tableClass)
    : CQords(tableClass)
{
}

// Falls back to the shared table class when the record's own is of another type, so the builders
// below work in either case.
const CSysCsTabTable& CSysCsTab::table() const
{
    const auto* own = dynamic_cast<const CSysCsTabTable*>(&TableClass());
    return own ? *own : QoTableClassOf<CSysCsTabTable>();
}

void CSysCsTab::SetValues(int cs, int csn, const QString& csna, const QString& csval, const QString& lpo)
{
    GetLong(ColCs) = cs;
    GetLong(ColCsN) = csn;
    GetStr(ColCsNa) = csna;
    GetStr(ColCsVal) = csval;
    GetStr(ColLpo) = lpo;
}

QString CSysCsTab::BuildPrefixWhere(int cs, int csn, const QString& csna, const QString& csval,
                                    const QString& lpo) const
{
    return table().BuildPrefixWhere(cs, csn, csna, csval, lpo);
}

QString CSysCsTab::BuildExactWhere(int cs, int csn, const QString& csna, const QString& csval,
                                   const QString& lpo) const
{
    return table().BuildExactWhere(cs, csn, csna, csval, lpo);
}

QString CSysCsTab::BuildOrderBy(int dbKind, bool numericName) const
{
    return table().BuildOrderBy(dbKind, numericName);
}

// The texts are matched as prefixes: csna "1" also finds "10" and "12". Callers that need one
// exact name use BuildExactWhere.
int CSysCsTab::LoadRows(CQodbs* db, QList<CQords>& out, int cs, int csn, const QString& csna, const QString& csval,
                        const QString& lpo, bool numericName)
{
    // The rows of a key pair are read over and over (a module's parameters, by every save):
    // a kept read, its key bound.
    if (cs >= 0 && csn >= 0 && csna.isEmpty() && csval.isEmpty() && lpo.isEmpty())
        return CQordsSql::SelectKept(*this, db, 0, QStringLiteral("Where Cs=? And CsN=?") + BuildOrderBy(db->GetKind(), numericName),
                                     {cs, csn}, &out);
    const QString where = BuildPrefixWhere(cs, csn, csna, csval, lpo) + BuildOrderBy(db->GetKind(), numericName);
    return CQordsSql::Select(*this, db, 0, where, &out);
}

// Reads all matching rows but keeps the first only. The count tells a single row from several,
// which writeVersionRow depends on; when nothing is found the record keeps its values.
int CSysCsTab::LoadFirst(CQodbs* db, int cs, int csn, const QString& csna, const QString& csval, const QString& lpo,
                         bool numericName)
{
    QList<CQords> rows;
    const int n = LoadRows(db, rows, cs, csn, csna, csval, lpo, numericName);
    if (n > 0)
        Copy(rows.first());
    return n;
}

// Texts are prefixes here too, so a short one can delete more rows than the one it names.
int CSysCsTab::DeleteRows(CQodbs* db, int cs, int csn, const QString& csna, const QString& csval, const QString& lpo)
{
    const QString where = BuildPrefixWhere(cs, csn, csna, csval, lpo);
    if (!where.isEmpty())
        return CQordsSql::Delete(*this, db, 0, where);
    // Emptying the whole table is asked for in so many words.
    if (!db->Execute(QStringLiteral("Delete From ") + GetTableName(0)))
        return -1;
    return db->GetRowsAffected();
}

// Overwrites the values this record held before, whether or not the insert succeeds.
bool CSysCsTab::InsertRow(CQodbs* db, int cs, int csn, const QString& csna, const QString& csval, const QString& lpo)
{
    SetValues(cs, csn, csna, csval, lpo);
    return CQordsSql::Insert(*this, db, 0) == 1;
}

// ----------------------------------------------------------------------------- condition strings

int LoadConditionStrings(CQodbs* db, int nFlag, int nForm, const QString& opr, QStringList& lines)
{
    // Cleared first, so the caller gets an empty list on failure (-1) and when nothing is saved
    // (0).
    lines.clear();
    CSysCsTab rec;
    const QString form = QString::number(nForm);
    const QString order = rec.BuildOrderBy(db->GetKind(), false);
    QList<CQords> rows;
    // Exact, because as a prefix form 1 would also bring the rows of form 10.
    int n = CQordsSql::Select(rec, db, 0, rec.BuildExactWhere(9000, nFlag, form, QString(), opr) + order, &rows);
    if (n < 0)
        return -1;
    // An operator with nothing saved gets the strings of the one whose Lpo sorts last: with rows
    // of A and C, a request for B loads those of C.
    if (n == 0) {
        CSysCsTab last;
        const int m = CQordsSql::Select(last, db, 0,
                                        last.BuildExactWhere(9000, nFlag, form, QString(), QString())
                                            + QStringLiteral(" Order By Lpo DESC"));
        if (m <= 0)
            return m < 0 ? -1 : 0;
        // Read again for that one operator, since chunks of several operators would share line
        // numbers and be joined into one text.
        n = CQordsSql::Select(rec, db, 0, rec.BuildExactWhere(9000, nFlag, form, QString(), last.GetLpo()) + order,
                              &rows);
        if (n < 0)
            return -1;
    }

    struct Chunk {
        int line;
        int index;
        QString text;
    };
    QList<Chunk> chunks;
    for (const CQords& row : rows) {
        const QString value = row.GetValue(CSysCsTab::ColCsVal).ToText();
        const qsizetype tab = value.indexOf(u'\t');
        Chunk c{0, 0, QString()};
        // A tab among the first six characters marks the layout SaveConditionStrings writes: line,
        // tab, chunk number, tab, text, end mark. A tab further right belongs to the text of the
        // plain layout handled below.
        if (!value.isEmpty() && tab >= 0 && tab <= 5) {
            c.line = StrToInt(value.left(tab).trimmed());
            QString rest = value.mid(tab + 1);
            const qsizetype second = rest.indexOf(u'\t');
            if (second >= 0) {
                c.index = StrToInt(rest.left(second).trimmed());
                rest = rest.mid(second + 1);
            }
            // The last mark is the closing one; the same character inside the text survives.
            const qsizetype end = rest.lastIndexOf(kChunkEnd);
            if (end >= 0)
                rest.truncate(end);
            c.text = rest;
        } else {
            c.line = StrToInt(value.left(6).trimmed());
            c.text = value.mid(6);
        }
        chunks << c;
    }
    // By line and chunk number, whatever order the server's collation gives padded numbers.
    std::stable_sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) {
        // Rows of the plain layout all have index 0, so those of one line tie here and the stable
        // sort joins them in the order of the select.
        return a.line != b.line ? a.line < b.line : a.index < b.index;
    });
    int current = 0;
    for (int i = 0; i < chunks.size(); ++i) {
        if (i == 0 || chunks.at(i).line != current) {
            lines << chunks.at(i).text;
            current = chunks.at(i).line;
        } else {
            lines.last() += chunks.at(i).text;
        }
    }
    return int(lines.size());
}

bool SaveConditionStrings(CQodbs* db, int nFlag, int nForm, const QString& opr, const QStringList& lines)
{
    CSysCsTab rec;
    const QString form = QString::number(nForm);
    QList<CQords> records;
    // All records are built before the old rows are deleted.
    for (int i = 0; i < lines.size(); ++i) {
        QString rest = lines.at(i);
        int j = 0;
        // Runs at least once, so an empty line still gets a row and keeps its place on loading. A
        // line of 500 characters becomes chunks 0, 1 and 2 of 242, 242 and 16.
        do {
            CSysCsTab chunk;
            // The numbers are filled in before the text is joined on, so a "%1" in a condition is
            // not taken for a placeholder.
            chunk.SetValues(9000, nFlag, form,
                            QStringLiteral("%1\t%2\t").arg(i, 5).arg(j, 5) + rest.left(kChunk) + kChunkEnd, opr);
            records << chunk;
            rest = rest.mid(kChunk);
            ++j;
        } while (!rest.isEmpty());
    }
    // A failed delete stops here; inserting anyway would leave old and new chunks under the same
    // line numbers.
    if (CQordsSql::Delete(rec, db, 0, rec.BuildExactWhere(9000, nFlag, form, QString(), opr)) < 0)
        return false;
    return CQordsSql::InsertRecords(rec, db, 0, records) == 1;
}

// ----------------------------------------------------------------------------- data-file version

int ReadDataFileVersion(CQodbs* db, int& productKind, int& dbKind, int& version, int& subVersion, QString& writer)
{
    // Returns a sum of bits: 1 when a version row was read, 2 when a writer row was. Without any
    // rows it returns early and leaves all outputs untouched.
    CSysCsTab rec;
    QList<CQords> rows;
    const int n = rec.LoadRows(db, rows, 9133, -1, QString(), QString(), QString(), false);
    if (n <= 0)
        return n;
    int result = 0;
    qint64 largest = 0;
    for (const CQords& row : rows) {
        const int csn = row.GetValue(CSysCsTab::ColCsN).GetInt(0);
        if (csn == 1) {
            // Two kinds in one number: 31 gives product kind 3 and database kind 1, so the
            // database kind must be a single digit.
            const int kinds = StrToInt(row.GetValue(CSysCsTab::ColCsNa).ToText());
            productKind = kinds / 10;
            dbKind = kinds % 10;
            const QString value = row.GetValue(CSysCsTab::ColCsVal).ToText();
            // The first four characters are the version padded with blanks, the rest the
            // sub-version: "  12345" is 12 and 345, joined as 120345.
            QString head = value.left(4);
            head.remove(u' ');
            const qint64 v = qint64(StrToInt(head)) * 10000 + StrToInt(value.mid(4));
            // Among several version rows the highest version wins; the first one read is taken as
            // it is.
            largest = (result & 1) ? std::max(largest, v) : v;
            result |= 1;
        } else if (csn == 2) {
            writer = row.GetValue(CSysCsTab::ColCsVal).ToText();
            result |= 2;
        }
    }
    // Splits the joined number again, which holds for sub-versions from 0 to 9999. Both become 0
    // when only a writer row was found.
    version = int(largest / 10000);
    subVersion = int(largest % 10000);
    return result;
}

namespace {

// Writes one version row unless a single row with exactly these values is there already.
bool writeVersionRow(CQodbs* db, const CSysCsTab& wanted)
{
    CSysCsTab current;
    const int n = current.LoadFirst(db, wanted.GetCs(), wanted.GetCsN(), QString(), QString(), QString(), false);
    if (n < 0)
        return false;
    // Exactly one row must be there: duplicates of the pair are deleted below and replaced by a
    // single row even if the first one matches.
    if (n == 1 && current.IsEqual(wanted))
        return true;
    if (current.DeleteRows(db, wanted.GetCs(), wanted.GetCsN(), QString(), QString(), QString()) < 0)
        return false;
    CSysCsTab row = wanted;
    return CQordsSql::Insert(row, db, 0) == 1;
}

} // namespace

bool WriteDataFileVersion(CQodbs* db, int productKind, int dbKind, int version, int subVersion, const QString& writer)
{
    CSysCsTab a;
    // The padding to four places is what ReadDataFileVersion cuts by, so a version may have at
    // most four digits.
    a.SetValues(9133, 1, QString::number(productKind * 10 + dbKind),
                QStringLiteral("%1").arg(version, 4) + QString::number(subVersion), QString());
    CSysCsTab b;
    b.SetValues(9133, 2, QString(), writer, QString());
    // The writer row is attempted only once the version row is in place.
    return writeVersionRow(db, a) && writeVersionRow(db, b);
}

// ----------------------------------------------------------------------------- printers

namespace {

// The order of the names matters: SyncParam4001Choice falls back to the first one.
int loadPrinterNames(CQodbs* db, QStringList& names)
{
    names.clear();
    CSysCsTab rec;
    QList<CQords> rows;
    const int n = rec.LoadRows(db, rows, 4001, -1, QString(), QString(), QString(), false);
    if (n < 0)
        return -1;
    for (const CQords& row : rows)
        names << row.GetValue(CSysCsTab::ColCsVal).ToText();
    return int(names.size());
}

} // namespace

// Keeps currentPrinter when the list has it, compared with case; otherwise takes the first name,
// or empties it when there are none. A failed read leaves it unchanged. Pass null for names when
// only the choice is wanted.
int SyncParam4001Choice(CQodbs* db, QStringList* names, QString& currentPrinter)
{
    QStringList scratch;
    QStringList& list = names ? *names : scratch;
    const int n = loadPrinterNames(db, list);
    if (n < 0)
        return -1;
    if (!list.contains(currentPrinter))
        currentPrinter = list.isEmpty() ? QString() : list.first();
    return n;
}

// Gives 0 for a failed read as well as for an unknown name, so callers cannot tell the two apart.
// The comparison respects case.
int CountPrinterNames(CQodbs* db, const QString& name)
{
    QStringList names;
    if (loadPrinterNames(db, names) <= 0)
        return 0;
    return int(names.count(name.trimmed()));
}
