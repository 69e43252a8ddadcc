/*
 * Declares the columns of the report tables to the list and record layers and gives their records
 * the operations on one report's rows. A record holds a reference to its table class and asks it
 * where the report and sub-table numbers sit, which rows are mere defaults and how a value looks
 * in storage. Writing passes through the default check and the stored form before reaching the SQL
 * layer; the single-row reads turn the stored form back, while the list reads hand the rows out as
 * stored. Selects and deletes of one report share one condition builder, so they address the same
 * rows. Column order must agree with the enumerations of the record classes, since values are
 * fetched by position.
 */
#include "reports/storage/BbTables.h"

#include "codetables/CQoset.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"

#include <QStringList>

namespace {

// Every report column but nNo: hidden in lists, no key.
Col text(const char* field, const char* caption, int width)
{
    return Col::Text(QString::fromLatin1(field), QString::fromUtf8(caption), width);
}

Col integer(const char* field, const char* caption)
{
    return Col::Int(QString::fromLatin1(field), QString::fromUtf8(caption));
}

// The stored form of an apostrophe in a master cell text.
constexpr QChar kStoredApostrophe(0x000F);

// The year of a sub-table number "N2023…" in SQL.
QString yearExpression(const QString& field)
{
    // Skips the leading letter and takes the four characters after it, so a number starting
    // "N2023" gives the text 2023.
    return QStringLiteral("\aMid\b(") + field + QStringLiteral(", 2, 4)");
}

} // namespace

// The month carries its year: 2023 at characters 2 to 5 and 05 at characters 8 and 9 give 202305,
// so the same month of two years stays distinct. A number that ends before character 8 gives just
// the year.
QString BbMonthExpression(const QString& field)
{
    // The concatenation markers: "+" adds the texts as numbers on SQLite and is refused on
    // PostgreSQL.
    return QStringLiteral("Rtrim(\a+(\b") + yearExpression(field) + QStringLiteral("\a+\b\aMid\b(") + field
        + QStringLiteral(", 8, 2)\a+)\b)");
}

// ---- Table classes ----

int CBbBaseTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    // Derived tables call this before adding their own columns. That puts nNo at position 0, or at
    // 1 in BbInfo6, where the unit column comes first; GetReportNoColumn relies on it.
    columns << Col::Int(QStringLiteral("nNo"), QStringLiteral("表号")).Default(1).Key().ListWidth(70);
    return int(columns.size());
}

int CBbInfoTable::GetColumns(CQoDbColArray& columns) const
{
    CBbBaseTable::GetColumns(columns);
    // The passwords are kept as salted hashes, far longer than a typed password.
    columns << text("sNa", "子表类型", 20).Alias(QStringLiteral("Lx")).Pos(CBbInfo::ColKinds)
            << text("sCopyRight", "版本号", 10).Default("Qobb-> 8.0").Pos(CBbInfo::ColCopyRight)
            << text("sWritePsd", "写密码", 128).Pos(CBbInfo::ColWritePsd)
            << text("sReadPsd", "读密码", 128).Pos(CBbInfo::ColReadPsd)
            << integer("nRowNum", "行数").Pos(CBbInfo::ColRowNum)
            << integer("nColNum", "栏数").Pos(CBbInfo::ColColNum)
            << text("DEPTAB", "次宿主表名", 60).Pos(CBbInfo::ColDepTab);
    return int(columns.size());
}

int CBbInfo1Table::GetColumns(CQoDbColArray& columns) const
{
    CBbBaseTable::GetColumns(columns);
    // Related numbers share one text column, separated by blanks, as the defaults show: four
    // margins, four fixed reference counts, two paper measures.
    columns << text("rectBound", "四边距", 30).Default("200 200 200 200").Pos(CBbInfo1::ColBound)
            << text("rectStatic", "打印四周固定参照栏行", 30).Default("1 2 1 1").Pos(CBbInfo1::ColStatic)
            << text("sizePaper", "打印纸尺寸", 12).Default("2100 2970").Pos(CBbInfo1::ColPaper)
            << integer("bIsRowFirst", "打印次序和方向").Pos(CBbInfo1::ColRowFirst)
            << integer("nScrFact", "显示缩放比例").Default(100).Pos(CBbInfo1::ColScrFact)
            << integer("nLpFact", "打印缩放比例").Default(100).Pos(CBbInfo1::ColLpFact);
    return int(columns.size());
}

int CBbInfo2Table::GetColumns(CQoDbColArray& columns) const
{
    CBbBaseTable::GetColumns(columns);
    columns << text("sFlg", "分页线类型", 1).Pos(CBbInfo2::ColFlag)
            << text("sValue", "行栏索引", 20).Pos(CBbInfo2::ColValue);
    return int(columns.size());
}

int CBbInfo3Table::GetColumns(CQoDbColArray& columns) const
{
    CBbBaseTable::GetColumns(columns);
    // One row holds one value of one row or column: sFlg tells which kind nxy counts, and nxy is
    // its number.
    columns << text("sFlg", "行栏标志", 1).Pos(CBbInfo3::ColFlag) << integer("nxy", "行栏号").Pos(CBbInfo3::ColXY)
            << integer("nValue", "信息值").Pos(CBbInfo3::ColValue);
    return int(columns.size());
}

int CBbInfo4Table::GetColumns(CQoDbColArray& columns) const
{
    CBbBaseTable::GetColumns(columns);
    columns << text("sFlg", "格式标志", 1).Pos(CBbInfo4::ColFlag) << integer("nx", "栏号").Pos(CBbInfo4::ColX)
            << integer("ny", "行号").Pos(CBbInfo4::ColY) << text("sValue", "格式值", 30).Pos(CBbInfo4::ColValue);
    return int(columns.size());
}

// Keeps formats that say nothing out of storage. The flag is the index into the defaults, so flag
// 2 with "16777215" is a default while flag 2 with "0" is not. The comparison is by exact text, so
// the writer must produce the same spacing as the entries here.
bool CBbInfo4Table::IsDefaultRecord(const CQords& record) const
{
    // The default of each format kind, as the persistence writes it.
    static const char* const kDefaults[] = {"1 1", "0 0", "16777215", "0 0", "0 0", "0 0", "2 2"};
    const int flag = StrToInt(record.GetStr(CBbInfo4::ColFlag).trimmed());
    // Guards the seven-entry array. A record with another flag is never a default and is therefore
    // always written.
    if (flag < 0 || flag > 6)
        return false;
    return record.GetStr(CBbInfo4::ColValue) == QLatin1String(kDefaults[flag]);
}

int CBbInfo5Table::GetColumns(CQoDbColArray& columns) const
{
    CBbBaseTable::GetColumns(columns);
    columns << text("sFlg", "文本类型", 1).Pos(CBbInfo5::ColFlag) << integer("nx", "栏号").Pos(CBbInfo5::ColX)
            << integer("ny", "行号").Pos(CBbInfo5::ColY) << text("sValue", "文本公式", 250).Pos(CBbInfo5::ColValue);
    return int(columns.size());
}

// An empty text gets no row, so a cell without a row must be read as empty.
bool CBbInfo5Table::IsDefaultRecord(const CQords& record) const
{
    return record.GetStr(CBbInfo5::ColValue).isEmpty();
}

void CBbInfo5Table::ToStored(CQords& record) const
{
    // Read first: most texts hold no apostrophe, and a record written to is copied.
    if (std::as_const(record).GetStr(CBbInfo5::ColValue).contains(u'\''))
        record.GetStr(CBbInfo5::ColValue).replace(u'\'', kStoredApostrophe);
}

void CBbInfo5Table::FromStored(CQords& record) const
{
    // Text already restored passes through unchanged, so a second call does no harm.
    record.GetStr(CBbInfo5::ColValue).replace(kStoredApostrophe, u'\'');
}

int CBbInfo6Table::GetColumns(CQoDbColArray& columns) const
{
    CBbBaseTable::GetColumns(columns);
    // With the unit column ahead of nNo the sub-table number lands at position 2, which is why
    // this table overrides both column getters.
    columns << text("sSubNo", "子表号", 15).Pos(CBbInfo6::ColSubNo) << integer("nx", "栏号").Pos(CBbInfo6::ColX)
            << integer("ny", "行号").Pos(CBbInfo6::ColY) << text("sValue", "文本", 250).Pos(CBbInfo6::ColValue)
            << text("DEP", "次宿主代码", 30).Pos(CBbInfo6::ColDep);
    return int(columns.size());
}

bool CBbInfo6Table::IsDefaultRecord(const CQords& record) const
{
    return record.GetStr(CBbInfo6::ColValue).isEmpty();
}

// Leaves the cell position and the text to be compared. The same figure in the same cell counts as
// equal even when the two records belong to different units, hosts or sub-tables.
bool CBbInfo6Table::IgnoresInComparison(int column) const
{
    return column == CBbInfo6::ColUnit || column == CBbInfo6::ColNo || column == CBbInfo6::ColSubNo
        || column == CBbInfo6::ColDep;
}

// Adds one relation for each table variant of each coded table class. A table T yields a condition
// selecting the reports whose DEPTAB is T, so a code of T is not matched against cells whose DEP
// comes from another table.
int CBbInfo6Table::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    CBbBaseTable::GetFieldRelations(db, nTab, relations);
    // The table names come from the declared classes, never from a stored DEPTAB.
    for (const CQoTableClass* tableClass : QoRegisteredTableClasses()) {
        // The cast gives null for a class that is not a coded table; such tables have no codes for
        // DEP to hold.
        if (dynamic_cast<const CQosetClass*>(tableClass) == nullptr)
            continue;
        for (const int variant : tableClass->GetTableVariants()) {
            const QString table = tableClass->GetTableName(variant);
            // Both sides are put in upper case, so the spelling of DEPTAB in a report header does
            // not matter.
            relations << CFieldRalate(table, QStringLiteral("DEP"),
                                      QStringLiteral("nNo In (Select nNo From BbInfo Where \aUpper\b(DEPTAB)=")
                                          + QuoteText(table.toUpper()) + u')');
        }
    }
    return int(relations.size());
}

bool CBbInfo6Table::GetPeriodColumns(CQodbs*, int, CQoPeriodCols& periods) const
{
    // Cleared first so that nothing from an earlier table remains. Year and month are both
    // computed from the sub-table number, as the table has no date column.
    periods = CQoPeriodCols();
    periods.year = yearExpression(QStringLiteral("sSubNo"));
    periods.month = BbMonthExpression(QStringLiteral("sSubNo"));
    return true;
}

int CBbInfo7Table::GetColumns(CQoDbColArray& columns) const
{
    CBbBaseTable::GetColumns(columns);
    columns << text("sSubNo", "子表号", 15).Pos(CBbInfo7::ColSubNo)
            << text("sNa", "表名", 60).ListWidth(300).Pos(CBbInfo7::ColName)
            << text("srptNo", "报出表号", 20).Pos(CBbInfo7::ColReportNo);
    return int(columns.size());
}

bool CBbInfo7Table::IgnoresInComparison(int column) const
{
    // The name and the outside report number still count, so a renamed entry is seen as changed.
    return column == CBbInfo7::ColNo || column == CBbInfo7::ColSubNo;
}

bool CBbInfo7Table::GetPeriodColumns(CQodbs*, int, CQoPeriodCols& periods) const
{
    periods = CQoPeriodCols();
    // Sets the year but no month expression, unlike BbInfo6.
    periods.year = yearExpression(QStringLiteral("sSubNo"));
    return true;
}

// ---- Records ----

QString CBbBase::GetSubNo() const
{
    const int column = GetSubNoColumn();
    return column < 0 ? QString() : GetStr(column);
}

void CBbBase::SetSubNo(const QString& sSubNo)
{
    const int column = GetSubNoColumn();
    if (column >= 0)
        GetStr(column) = sSubNo;
}

// For report 5 with an empty sub-table number this gives "Where nNo=5" on BbInfo and "Where nNo=5
// And sSubNo=''" on BbInfo7. A negative number drops the report condition.
QString CBbBase::GetReportWhere(int nNo, const QString& sSubNo, const QString& HDO, const QString& DEP) const
{
    QStringList conditions;
    if (nNo >= 0)
        conditions << QStringLiteral("nNo=%1").arg(nNo);
    // Set for an empty number too: leaving it out would widen a read or delete from the master
    // rows to those of every sub-table.
    if (GetSubNoColumn() >= 0)
        conditions << QStringLiteral("sSubNo=") + QuoteText(sSubNo);
    // An empty host likewise selects the rows without a host, not the rows of all hosts.
    if (HasUnitColumn())
        conditions << QStringLiteral("HDO=") + QuoteText(HDO) << QStringLiteral("DEP=") + QuoteText(DEP);
    return conditions.isEmpty() ? QString() : QStringLiteral("Where ") + conditions.join(QStringLiteral(" And "));
}

QString CBbBase::GetReportLikeWhere(int nNo, const QString& subPrefix, const QString& unitPrefix,
                                    const QString& depPrefix) const
{
    QStringList conditions;
    if (nNo >= 0)
        conditions << QStringLiteral("nNo=%1").arg(nNo);
    // The prefixes are escaped for Like ("\" is Like's escape on PostgreSQL, and "N2023\" is
    // the prefix of every sub-table below the year).
    const auto add = [&conditions](const QString& field, const QString& prefix) {
        // An empty prefix yields an empty condition and is left out, so here, unlike in
        // GetReportWhere, an empty text means no restriction.
        const QString condition = MakeLikeCondition(field, prefix);
        if (!condition.isEmpty())
            conditions << condition;
    };
    if (GetSubNoColumn() >= 0)
        add(QStringLiteral("sSubNo"), subPrefix);
    if (HasUnitColumn()) {
        add(QStringLiteral("HDO"), unitPrefix);
        add(QStringLiteral("DEP"), depPrefix);
    }
    return conditions.isEmpty() ? QString() : QStringLiteral("Where ") + conditions.join(QStringLiteral(" And "));
}

int CBbBase::SelectReportRows(CQodbs* db, int nNo, const QString& sSubNo, const QString& HDO, const QString& DEP)
{
    const int result = CQordsSql::Select(*this, db, 0, GetReportWhere(nNo, sSubNo, HDO, DEP));
    // With no row or an error there is nothing to convert, and the result goes back unchanged.
    if (result > 0)
        BbTable().FromStored(*this);
    return result;
}

int CBbBase::SelectReportRowsOrdered(CQodbs* db, QList<CQords>* out, int nNo, const QString& sSubNo,
                                     const QString& HDO, const QString& DEP)
{
    // The rows are not passed through FromStored; a caller that needs the held form of BbInfo5
    // texts converts them itself.
    return CQordsSql::Select(*this, db, 0, GetReportWhere(nNo, sSubNo, HDO, DEP), out);
}

// The sub-table number must match exactly, so rows of sub-tables below it stay.
int CBbBase::DeleteReportRows(CQodbs* db, int nNo, const QString& sSubNo, const QString& HDO, const QString& DEP)
{
    // Without any condition (number -1 on a header table) the record base refuses the delete.
    return CQordsSql::Delete(*this, db, 0, GetReportWhere(nNo, sSubNo, HDO, DEP));
}

int CBbBase::FindReportRecord(const QList<CQords>& list, int nNo, const QString& sSubNo)
{
    const int noColumn = GetReportNoColumn();
    const int subColumn = GetSubNoColumn();
    for (int i = 0; i < list.size(); ++i) {
        const CQords& record = list.at(i);
        if (record.GetLong(noColumn) != nNo)
            continue;
        if (subColumn >= 0 && record.GetStr(subColumn) != sSubNo)
            continue;
        // Reached on a match only; when nothing is found this record keeps its former values.
        Copy(record);
        return i;
    }
    return -1;
}

int CBbBase::Insert(CQodbs* db, int nTab)
{
    // Success without touching the database, so a caller must not take 1 as proof that a row
    // exists.
    if (IsDefaultRecord())
        return 1;
    // The conversion works on a copy, so this record keeps its apostrophes and can be used further
    // after the insert.
    CQords stored(*this);
    BbTable().ToStored(stored);
    return CQordsSql::Insert(stored, db, nTab);
}

// The column is looked up in this record's table class, so both records should be of the same
// table.
bool CBbBase::IsValueEqual(const CQords& other, int column) const
{
    return BbTable().IgnoresInComparison(column) || CQords::IsValueEqual(other, column);
}

bool CBbBase::IsSameContent(const CQords& other) const
{
    if (Text1() != other.Text1() || Text2() != other.Text2() || Text3() != other.Text3())
        return false;
    // Checked before the loop, which uses this record's count to index the other one.
    if (GetValueCount() != other.GetValueCount())
        return false;
    for (int i = 0; i < GetValueCount(); ++i) {
        if (!IsValueEqual(other, i))
            return false;
    }
    return true;
}

CBbInfo::CBbInfo()
    : CBbBase(QoTableClassOf<CBbInfoTable>())
{
}

CBbInfo1::CBbInfo1()
    : CBbBase(QoTableClassOf<CBbInfo1Table>())
{
}

CBbInfo2::CBbInfo2()
    : CBbBase(QoTableClassOf<CBbInfo2Table>())
{
}

CBbInfo3::CBbInfo3()
    : CBbBase(QoTableClassOf<CBbInfo3Table>())
{
}

CBbInfo4::CBbInfo4()
    : CBbBase(QoTableClassOf<CBbInfo4Table>())
{
}

QString CBbInfo4::GetKeyWhere(int nNo, int flag) const
{
    // The empty texts have no effect, as BbInfo4 has neither a sub-table number nor a unit. The
    // flag is quoted because sFlg is a text column: flag 2 becomes sFlg='2'.
    return CombineConditions(1, GetReportWhere(nNo, QString(), QString(), QString()),
                             QStringLiteral("sFlg=") + QuoteText(QString::number(flag)), 2);
}

CBbInfo5::CBbInfo5()
    : CBbBase(QoTableClassOf<CBbInfo5Table>())
{
}

int CBbInfo5::Select(CQodbs* db, const QString& where)
{
    const int result = CQordsSql::Select(*this, db, 0, where);
    if (result > 0)
        BbTable().FromStored(*this);
    return result;
}

CBbInfo6::CBbInfo6()
    : CBbBase(QoTableClassOf<CBbInfo6Table>())
{
}

CBbInfo7::CBbInfo7()
    : CBbBase(QoTableClassOf<CBbInfo7Table>())
{
}

bool CBbInfo7::CopyWholeTable(CQodbs* source, CQodbs* target, int) const
{
    // Zero copied rows is a success, so a source without master entries does not fail; only a
    // negative result does.
    return target->CopyTable(source, GetTableName(), QStringLiteral("Where sSubNo=''")) >= 0;
}

int LoadReportDirectory(CQodbs* db, QList<CQords>* out)
{
    CBbInfo7 entry;
    // The number -1 lifts the report condition and the empty sub-table number keeps the master
    // entries, giving "Where sSubNo=''".
    return entry.SelectReportRowsOrdered(db, out, -1, QString(), QString(), QString());
}
