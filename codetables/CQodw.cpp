/*
 * Declares the columns and wording of two unit tables, internal (variant 0) and external (variant
 * 1), and implements the record class that loads, checks, imports and batch-updates units. The
 * table class answers questions about the schema, while the record reads and writes its values
 * through the Col positions set there. Data-file types live in two process-wide lists that
 * translate a stored EXT number into a word and back, so validation, display and import depend on
 * what has been registered by then. The batch methods form a pair: one gathers the settings that
 * the chosen leaf units share, the other writes the edited settings back to the same selection.
 */
#include "codetables/CQodw.h"

#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/PathText.h"

#include <QVariantList>

#include <algorithm>

namespace {

// The names of the summary modes, in the order of their values.
const QStringList& summaryModeNames()
{
    // The index in this list is the value stored in HZ, so 0 is 直接 and 1 is 科目转换. ValidateCodeName
    // has the upper limit 1 written out, so a new word here needs that limit raised too.
    static const QStringList names{QStringLiteral("直接"), QStringLiteral("科目转换")};
    return names;
}

// This product links units to no data files of other kinds: both lists of data-file types
// (extensions and names) start empty, so every type index falls back to the default; a product
// that links them registers its types.
QStringList& dataFileTypeExts()
{
    // A function-local static is built on first use, so a type can be registered even while other
    // static objects are still being constructed.
    static QStringList exts;
    return exts;
}

// Runs parallel to the extensions: entry i of both lists describes the same type, and i is what a
// unit stores in EXT.
QStringList& dataFileTypeNames()
{
    static QStringList names;
    return names;
}

// The product is not the group-summary edition, which alone keeps units' books in linked data
// files and therefore lists and exports the linked data file, its type and the summary mode.
constexpr bool kGroupSummaryProduct = false;

} // namespace

void RegisterUnitDataFileType(const QString& name, const QString& ext)
{
    // Both lists grow together to keep their indexes aligned. Stored EXT values are positions, so
    // registering types in a different order changes what existing units mean.
    dataFileTypeNames().append(name);
    dataFileTypeExts().append(ext);
}

void ClearUnitDataFileTypes()
{
    // Units that still hold an index afterwards have no word for it: GetModeText declines such a
    // value and ValidateCodeName turns it into -1.
    dataFileTypeNames().clear();
    dataFileTypeExts().clear();
}

int GetUnitDataFileTypes(QStringList& names, QStringList& exts)
{
    // The caller's lists are replaced, not extended, and are copies, so changing them does not
    // affect the registered types.
    names = dataFileTypeNames();
    exts = dataFileTypeExts();
    return int(names.size());
}

bool IsGroupSummaryProduct()
{
    return kGroupSummaryProduct;
}

// ---------------------------------------------------------------------------------------------
// Class answers

int CQodwTable::GetColumns(CQoDbColArray& columns) const
{
    // The base class's columns come first and the unit's own follow. The Col constant given to
    // each column here is the index that GetStr and GetLong use in the record methods, so the enum
    // and this list must change together.
    CQosetClass::GetColumns(columns);
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("代码"), 14)
                   .Key()
                   .Kind(QoKindCode)
                   .ListWidth(80)
                   .Pos(CQodw::ColCode)
            << Col::Text(QStringLiteral("FNO"), QStringLiteral("上级单位码"), 14).Kind(QoKindParent).Pos(CQodw::ColParent)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("单位名称"), 60)
                   .Kind(QoKindName)
                   .ListWidth(160)
                   .Pos(CQodw::ColName)
            << Col::Text(QStringLiteral("JA"), QStringLiteral("单位简称"), 20)
                   .NotEmpty()
                   .ListWidth(100)
                   .Pos(CQodw::ColShortName)
            << Col::Text(QStringLiteral("AN"), QStringLiteral("标识码"), 30).Pos(CQodw::ColIdentCode)
            << Col::Text(QStringLiteral("MAR"), QStringLiteral("负责人"), 12).ListWidth(80).Pos(CQodw::ColMaster)
            << Col::Text(QStringLiteral("MGR"), QStringLiteral("主管"), 12).ListWidth(80).Pos(CQodw::ColManager)
            << Col::Text(QStringLiteral("TEL"), QStringLiteral("电话"), 25).ListWidth(100).Pos(CQodw::ColTel)
            << Col::Text(QStringLiteral("ADR"), QStringLiteral("地址"), 255).ListWidth(160).Pos(CQodw::ColAddress)
            << Col::Text(QStringLiteral("OPR"), QStringLiteral("操作员"), 0)
                   .Computed()
                   .Kind(QoKindOperators)
                   .ListWidth(250)
                   .Pos(CQodw::ColOperators)
            // Listed even when empty in every row, where it is listed at all.
            << Col::Text(QStringLiteral("FILEPOS"), QStringLiteral("外联账套"), 255)
                   .ListWidth(160)
                   .Optional(false)
                   .Pos(CQodw::ColFilePos)
            // An index into a list of words, -1 for the default.
            << Col::Int(QStringLiteral("EXT"), QStringLiteral("账套类型")).Default(-1).ListWidth(120).Pos(CQodw::ColFileType)
            << Col::Int(QStringLiteral("HZ"), QStringLiteral("汇总模式"))
                   .Default(-1)
                   .ListWidth(120)
                   .Pos(CQodw::ColSummaryMode)
            << Col::Text(QStringLiteral("NT"), QStringLiteral("备注"), 255).ListWidth(160).Pos(CQodw::ColNote);
    return int(columns.size());
}

QString CQodwTable::GetTableName(int nTab) const
{
    return nTab ? QStringLiteral("HBDW") : QStringLiteral("Qodw");
}

QString CQodwTable::GetCaption(int nTab) const
{
    return nTab ? QStringLiteral("外部关联单位") : QStringLiteral("内部核算单位");
}

QString CQodwTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    // The word ends in 夹 (a folder) only for a connection to a local data file; a null connection
    // gets 号 like a server database.
    if (column.field == QLatin1String("FILEPOS"))
        return QStringLiteral("此单位对应的账套") + (db && db->IsLocalDataFile() ? QStringLiteral("夹") : QStringLiteral("号"));
    if (column.field == QLatin1String("EXT"))
        return QStringLiteral("账套类型索引，-1默认");
    if (column.field == QLatin1String("HZ"))
        return QStringLiteral("-1默认、0直接、1转换");
    return CQosetClass::GetColumnUseText(db, nTab, column);
}

QString CQodwTable::GetTerm(const QString& placeholder, int nTab) const
{
    // These words replace the placeholders that shared messages carry, such as "##code@不能为空" in
    // CQoset::ValidateCodeName. A placeholder not listed here falls through to the base class.
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("代码")},     {QStringLiteral("##rds@"), QStringLiteral("单位")},
        {QStringLiteral("##father@"), QStringLiteral("上级单位")}, {QStringLiteral("##sub@"), QStringLiteral("下级单位")},
        {QStringLiteral("##name@"), QStringLiteral("单位名称")},   {QStringLiteral("##numna@"), QStringLiteral("个")},
        {QStringLiteral("##imf@"), QStringLiteral("账务资料")},
    };
    const auto found = words.constFind(placeholder);
    return found != words.constEnd() ? *found : CQosetClass::GetTerm(placeholder, nTab);
}

int CQodwTable::GetRightNo(int nTab, int op) const
{
    // Operations 1 to 3 and 11 to 13 share one number per variant, and an operation not listed
    // answers 0, which differs from the -1 given for 0 and 10.
    switch (op) {
    case 0:
    case 10:
        return -1;
    case 1: case 2: case 3:
    case 11: case 12: case 13:
        return nTab ? 50 : 9;
    case 20:
        return 548;
    case 21:
        return nTab ? 318 : 506;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Record

CQodw::CQodw()
    : CQoset(QoTableClassOf<CQodwTable>())
{
    InitSchema();
}

CQodw::CQodw(const CQords& record)
    : CQodw()
{
    // Values are copied by position, so a record with another number of values is not taken over
    // and the unit stays freshly initialised.
    if (record.GetValueCount() == GetValueCount())
        Copy(record);
}

CQodw CQodw::FromDataFile(const CQords& identity)
{
    CQodw unit;
    // Looks the field up by name, because the identity row has its own column layout. A missing
    // column, or one without a value, yields an empty text.
    const auto value = [&identity](const char* field) {
        const int position = identity.FindColumnByName(QString::fromLatin1(field));
        return position >= 0 && position < identity.GetValueCount() ? identity.GetValue(position).ToText() : QString();
    };
    unit.GetStr(ColName) = value("NA");
    // The short name must not be empty by its column definition, so it takes the full name. The
    // code is left unset, since an empty code denotes the data file itself.
    unit.GetStr(ColShortName) = value("NA");
    unit.GetStr(ColIdentCode) = value("AN");
    unit.GetStr(ColMaster) = value("T1");
    unit.GetStr(ColManager) = value("KJ");
    return unit;
}

int CQodw::ValidateCodeName(CQodbs* db, int nTab)
{
    // A reference into the record: assigning to it below changes the stored value.
    QString& filePos = GetStr(ColFilePos);
    if (!filePos.isEmpty() && db && db->IsLocalDataFile()) {
        // A linked data file is kept relative to the open data file's folder, so that the set
        // of data files can move as a whole.
        CQodbs* open = GetQoDb();
        // The folder of the open data file takes precedence over that of db, which serves only
        // when no data file is open.
        const QString base = GetFolderOfPath((open ? open : db)->GetDataFileName(true));
        if (!base.isEmpty())
            filePos = MakeRelativePath(filePos, base);
    }
    // The valid range depends on the registered types. With none registered, even index 0 fails 0
    // >= 0 and becomes -1; with two, 0 and 1 survive and 2 becomes -1.
    if (GetLong(ColFileType) < 0 || GetLong(ColFileType) >= dataFileTypeExts().size())
        GetLong(ColFileType) = -1;
    // A -2 left by GetCommonExtHz for differing units also ends up as -1 here.
    if (GetLong(ColSummaryMode) < 0 || GetLong(ColSummaryMode) > 1)
        GetLong(ColSummaryMode) = -1;
    // The base check comes last, so it sees the values already normalised.
    return CQoset::ValidateCodeName(db, nTab);
}

int CQodw::GetListColumns(int nTab, CQoDbColArray& columns) const
{
    CQoset::GetListColumns(nTab, columns);
    // Walks backwards because removeAt shifts the later columns down, which would make a forward
    // loop skip one.
    for (int i = int(columns.size()) - 1; i >= 0; --i) {
        const QString& field = columns.at(i).field;
        const bool linked = field == QLatin1String("FILEPOS") || field == QLatin1String("EXT") || field == QLatin1String("HZ");
        // External units lose OPR. The three linked-file columns go for both variants while
        // kGroupSummaryProduct is false.
        if ((nTab != 0 && (field == QLatin1String("OPR") || linked)) || (linked && !kGroupSummaryProduct))
            columns.removeAt(i);
    }
    return int(columns.size());
}

bool CQodw::GetModeText(QString& out, int, int column) const
{
    if (column != ColFileType && column != ColSummaryMode)
        return false;
    const int value = GetLong(column);
    // Any negative value reads as the default, so -2 is shown like -1.
    if (value < 0) {
        out = QStringLiteral("默认");
        return true;
    }
    const QStringList& names = column == ColFileType ? dataFileTypeNames() : summaryModeNames();
    // An index beyond the known words is left to the caller; GetCellText then falls back to the
    // base class's text.
    if (value >= names.size())
        return false;
    out = names.at(value);
    return true;
}

bool CQodw::GetCellText(QString& out, int nTab, int column, bool display) const
{
    if (GetModeText(out, nTab, column))
        return true;
    return CQoset::GetCellText(out, nTab, column, display);
}

int CQodw::ImportedModeValue(int column, const QString& cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return -1;
    // Numbers are tested before words, so an extension made of digits would be taken as an index.
    // The range is not checked here: "7" gives 7, and it is ValidateCodeName that resets it if no
    // such type exists.
    if (IsNumberText(text, 9, 0))
        return StrToInt(text);
    if (column == ColFileType) {
        const QStringList& exts = dataFileTypeExts();
        for (int i = 0; i < exts.size(); ++i) {
            if (exts.at(i).compare(text, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    // indexOf gives -1 for an unknown word, which is also the default value. 科目转换 gives 1.
    return int(summaryModeNames().indexOf(text));
}

int CQodw::InsertImportedRow(CQodbs* db, int nTab, const CQoDbColArray& sheetColumns, const CQords& sheetRow)
{
    for (const CQoDbCol& column : sheetColumns) {
        if (column.tag != ColFileType && column.tag != ColSummaryMode)
            continue;
        // A matched column whose cell lies outside the row counts as an empty cell and so gives
        // -1.
        const QString cell =
            column.width >= 0 && column.width < sheetRow.GetValueCount() ? sheetRow.GetValue(column.width).ToText() : QString();
        GetLong(column.tag) = ImportedModeValue(column.tag, cell);
    }
    int sameName = 1;
    return InsertRecord(db, nTab, sameName);
}

int CQodw::LoadByCode(CQodbs* db, const QString& code)
{
    InitSchema();
    // An empty code succeeds without touching the database, so callers must not read a result of 1
    // as proof that a row exists.
    if (code.isEmpty())
        return 1;
    SetCode(code);
    const int n = CQordsSql::Select(*this, db, 0, GetCodeWhere(0, QString(), &code, 0));
    // Without this reset the code set above would remain in the record and make a missing unit
    // look loaded.
    if (n <= 0)
        InitSchema();
    return n;
}

void CQodw::GetUnitOrDataFile(CQodw& out) const
{
    if (!GetCode().isEmpty()) {
        out.Copy(*this);
        return;
    }
    // With an empty code the result comes from the current data file's identity row, or is a blank
    // record when there is none.
    if (const CQords* identity = GetCurrentDataFile())
        out = FromDataFile(*identity);
    else
        out.InitSchema();
}

// ---------------------------------------------------------------------------------------------
// Batch data-file settings of leaf units

int CQodw::SelectLeafUnits(CQodbs* db, const QString& codes, QList<CQodw>& out)
{
    out.clear();
    CQodw finder;
    QList<CQords> leaves;
    // Reads every leaf first and filters in memory, which is how a prefix avoids being treated as
    // a pattern.
    if (finder.FindByTypeCode(db, 0, QString(), 4, &leaves) < 0)
        return -1;
    // The codes are plain prefixes: a unit code holding a wildcard character means itself.
    QStringList prefixes;
    for (const QString& item : codes.split(u';', Qt::SkipEmptyParts)) {
        const QString prefix = item.trimmed();
        if (!prefix.isEmpty())
            prefixes << prefix;
    }
    for (const CQords& leaf : std::as_const(leaves)) {
        CQodw unit(leaf);
        const QString code = unit.GetCode();
        // Without prefixes every leaf is kept, and a list of only separators and blanks counts as
        // such. For "10; 20" the leaves 1001 and 2003 stay and 3001 is dropped; a leaf matching
        // two prefixes is still added once.
        bool keep = prefixes.isEmpty();
        for (const QString& prefix : std::as_const(prefixes))
            keep = keep || code.startsWith(prefix);
        if (keep)
            out.append(unit);
    }
    std::stable_sort(out.begin(), out.end(), [](const CQodw& a, const CQodw& b) { return a.GetCode() < b.GetCode(); });
    return int(out.size());
}

int CQodw::GetCommonExtHz(CQodbs* db, const QString& codes)
{
    QList<CQodw> units;
    const int count = SelectLeafUnits(db, codes, units);
    if (count < 0)
        return count;
    InitSchema();
    for (int i = 0; i < units.size(); ++i) {
        const CQodw& unit = units.at(i);
        for (int column : {int(ColFileType), int(ColSummaryMode)}) {
            // The first unit sets the value to compare with. For modes 0, 1, 0 the record goes 0,
            // -2, -2: once units differ, no later unit can bring a common value back.
            if (i == 0)
                GetLong(column) = unit.GetLong(column);
            else if (unit.GetLong(column) != GetLong(column))
                GetLong(column) = -2;
        }
    }
    return count;
}

bool CQodw::ApplyExtHzToUnits(CQodbs* db, const QString& codes)
{
    const int ext = GetLong(ColFileType);
    const int hz = GetLong(ColSummaryMode);
    // -2 means "leave as it is", so with nothing to write the call succeeds without opening a
    // transaction. -1 is a real value and is written.
    if (ext <= -2 && hz <= -2)
        return true;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    QList<CQodw> units;
    if (SelectLeafUnits(db, codes, units) < 0)
        return false;
    // Assignments and values must be appended in the same order, as the placeholders are matched
    // by position. For ext -2 and hz 1 the statement is "Update Qodw Set HZ=? Where KNO=?".
    QStringList assignments;
    QVariantList values;
    if (ext > -2) {
        assignments << QStringLiteral("EXT=?");
        values << ext;
    }
    if (hz > -2) {
        assignments << QStringLiteral("HZ=?");
        values << hz;
    }
    const QString sql = QStringLiteral("Update %1 Set %2 Where KNO=?")
                            .arg(SetClass().GetTableName(0), assignments.join(u','));
    // The callback fills each row with the shared settings followed by that unit's code, which
    // belongs to the last placeholder.
    const int done = db->RunCommandRows(sql, int(units.size()), [&](int row, QVariantList& rowValues) {
        rowValues = values;
        rowValues << units.at(row).GetCode();
    });
    // Commit is reached only when the whole batch reports 1.
    return done == 1 && trans.Commit();
}

QList<CQords> SelectExternalUnits(CQodbs* db)
{
    QList<CQords> rows;
    CQodw scratch;
    // Rows read before a failure are discarded, so a caller cannot tell a failed read from a table
    // without units.
    if (!db || CQordsSql::Select(scratch, db, 1, QStringLiteral("Order By KNO"), &rows) < 0)
        rows.clear();
    return rows;
}
