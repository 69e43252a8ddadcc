/*
 * Describes the indicator book's table and reads its documents back, as single rows or as one
 * summary row each. The readers start from DocumentSelection, which turns unit, month and number
 * into a ledger selection; BuildDocumentWhere renders it as the SQL text that the row and summary
 * queries take. A document is known by unit, year and number, so selecting, grouping and ordering
 * use only the first four characters of the month. The record a loader is called on changes only
 * after its queries have succeeded. FindAdjacentDocument also takes its starting point from that
 * record, so unit, month and number must be set beforehand.
 */
#include "budget/CYsZb.h"

#include "accounts/CQoPrj.h"
#include "budget/CYsZbText.h"
#include "budget/IndicatorCheck.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Class answers

CYsZbTable::CYsZbTable()
    : CCwBillTable(QStringLiteral("CYsZb"))
{
}

int CYsZbTable::GetColumns(CQoDbColArray& columns) const
{
    CCwBillTable::GetColumns(columns);
    CCwBill::AppendIndicatorColumns(columns);
    // These two columns exist in the record but not in the table: LoadDocument fills them from the
    // notice text table, and the summary query skips them through IsStored. Their positions must
    // agree with ColText and ColNote.
    columns << Col::LongText(QStringLiteral("TXT"), QStringLiteral("指标文书正文"), 0).Computed().Pos(CYsZb::ColText)
            << Col::LongText(QStringLiteral("NT"), QStringLiteral("指标文书附注"), 0).Computed().Pos(CYsZb::ColNote);
    return int(columns.size());
}

QString CYsZbTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    static const QStringList unused{QStringLiteral("CER"), QStringLiteral("MRYCK"), QStringLiteral("BZ"),
                                    QStringLiteral("DZ"),  QStringLiteral("LY"),    QStringLiteral("PN")};
    if (unused.contains(column.field.toUpper()))
        return QStringLiteral("不使用");
    return CCwBillTable::GetColumnUseText(db, nTab, column);
}

QString CYsZbTable::GetOrderBy(int) const
{
    // The text starts with a blank because LoadDocumentRows appends it straight to a condition.
    // Sorting by the year rather than by TT keeps a document's rows together when their months
    // differ.
    return QStringLiteral(" Order By HDO,Left(TT,4),DH");
}

int CYsZbTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    QList<CFieldRalate> own;
    const CQoPrj accounts;
    own << CFieldRalate(accounts.GetTableName(nTab % 10), QStringLiteral("DNO"), QStringLiteral("DNO<>''"), false,
                        QStringLiteral("HDO"), 2);
    // One relation per auxiliary group: column D0 refers to the account table numbered
    // QoAccountSubjects, D1 to the next one, and so on. The condition on a nonempty code leaves
    // rows without that source code out.
    for (int i = 0; i < kQoAuxGroups; ++i)
        own << CFieldRalate(accounts.GetTableName(QoAccountSubjects + i), QStringLiteral("D%1").arg(i),
                            QStringLiteral("D%1<>''").arg(i), false, QStringLiteral("HDO"), 2);
    CCwBillTable::GetFieldRelations(db, nTab, relations);
    relations = own + relations;
    return int(relations.size());
}

// ---------------------------------------------------------------------------------------------
// Record

CYsZb::CYsZb()
    : CCwBill(QoTableClassOf<CYsZbTable>())
{
}

CYsZb::CYsZb(const CQords& record)
    : CYsZb()
{
    // The delegated constructor has set up the indicator book's table class before the values are
    // copied in.
    Copy(record);
}

CYsZb::CYsZb(const QString& defaultUnit, const QString& month, const QString& key)
    : CYsZb()
{
    // Only the first "_" separates: with default unit "02", "A0001_01" gives number A0001 in unit
    // 01, while "A0001" and "A0001_" both give A0001 in unit 02.
    const int cut = key.indexOf(u'_');
    const QString unit = cut < 0 ? QString() : key.mid(cut + 1);
    SetUnit(unit.isEmpty() ? defaultUnit : unit);
    GetStr(ColMonth) = month;
    GetStr(ColDocument) = cut < 0 ? key : key.left(cut);
}

QString CYsZb::GetIdentityText() const
{
    const QString unit = GetUnit();
    return QStringLiteral("№(") + (unit.isEmpty() ? QString() : QStringLiteral("单位") + unit + u',')
        + GetStr(ColMonth).left(4) + u')' + GetStr(ColDocument);
}

// ---------------------------------------------------------------------------------------------
// Reading documents

void AskKeyBeginning(LedgerSelection& rows, int key, const QString& code)
{
    QString& held = rows.include[key];
    if (code.isEmpty() || held.startsWith(code))
        return;
    // The longer beginning implies the shorter. With "33" held, asking "3301" narrows it to
    // "3301"; with "3301" held, asking "33" has already returned above.
    if (held.isEmpty() || code.startsWith(held)) {
        held = code;
        return;
    }
    // Neither begins with the other, for example "33" held and "22" asked. Requiring the key to be
    // both present and empty is a contradiction, so the selection matches no row.
    rows.keysPresent << key;
    rows.keysEmpty << key;
}

LedgerSelection CYsZb::DocumentSelection(const QString& unit, const QString& month, const QString& number,
                                         bool exactUnit)
{
    LedgerSelection s;
    s.book = QoLedgerBook4;
    if (!unit.isEmpty()) {
        s.unit = unit;
        s.unitExact = exactUnit;
        // Where the book is not strict about units, rows that carry no unit are selected along
        // with those of the unit asked for.
        s.rowsWithoutUnit = !CYsZb().IsUnitStrict(QoLedgerBook4);
    } else if (exactUnit) {
        // Exactly no unit.
        s.keysEmpty << LedgerSelection::KeyUnit;
    }
    if (!number.isEmpty())
        s.document = number;
    // The year of the month, as a range on the month so that the (KNO, TT) index serves it.
    s.from = month.left(4);
    // Both ends are the bare year, so month "202303" gives the range 2023 to 2023 and the document
    // is found whichever month of that year is passed.
    s.to = s.from;
    return s;
}

QString CYsZb::BuildDocumentWhere(const QString& unit, const QString& month, const QString& number, bool exactUnit)
{
    const QString where = BuildLedgerWhere(DocumentSelection(unit, month, number, exactUnit)).Inline();
    return where.isEmpty() ? QString() : QStringLiteral("Where ") + where;
}

int CYsZb::LoadDocumentRows(CQodbs* db, QList<CQords>& out, const QString& unit, const QString& month,
                            const QString& number)
{
    CYsZb reader;
    // Unit, year and number are fixed by the condition, so the appended RN is what decides the
    // order of the rows.
    const QString where = BuildDocumentWhere(unit, month, number, true) + reader.GetOrderBy(QoLedgerBook4)
        + QStringLiteral(",RN");
    return CQordsSql::Select(reader, db, QoLedgerBook4, where, &out);
}

int CYsZb::LoadDocument(CQodbs* db, QList<CQords>& out, const QString& unit, const QString& month,
                        const QString& number)
{
    const int n = LoadDocumentRows(db, out, unit, month, number);
    if (n <= 0)
        return n;
    const auto header = std::find_if(out.cbegin(), out.cend(),
                                     [](const CQords& row) { return row.GetStr(ColFlag) != QLatin1String("9"); });
    // A document holding nothing but adjustment rows has no header: its rows are still returned,
    // but this record stays as it was.
    if (header == out.cend())
        return n;
    CYsZbText reader;
    QList<CQords> texts;
    // The text table is keyed by the same unit, month and number columns, so the same condition
    // serves it. It is read before the header is copied, so that a failure leaves this record
    // unchanged.
    if (CQordsSql::Select(reader, db, 0, BuildDocumentWhere(unit, month, number, true), &texts) < 0)
        return -1;
    Copy(*header);
    if (!texts.isEmpty()) {
        GetStr(ColText) = texts.first().GetBinary(CYsZbText::ColText).ToString();
        GetStr(ColNote) = texts.first().GetBinary(CYsZbText::ColNote).ToString();
    }
    return n;
}

int CYsZb::QueryDocumentSummaries(CQodbs* db, const QString& where, QList<CQords>& out)
{
    const CQoDbColArray columns = GetColumns();
    QStringList inner;
    QStringList outer;
    for (const CQoDbCol& column : columns) {
        if (!column.IsStored())
            continue;
        const QString& name = column.field;
        const QString upper = name.toUpper();
        // HDO and DH are grouping columns and can be selected bare. Any other column needs an
        // aggregate, because a group spans several rows; for TT this gives the document's latest
        // month.
        if (upper == QLatin1String("HDO") || upper == QLatin1String("DH"))
            inner << name;
        else if (column.type == QoTypeDouble)
            inner << QStringLiteral("sum(%1) As %1").arg(name);
        else
            inner << QStringLiteral("max(%1) As %1").arg(name);
        // The outer list repeats the stored columns in their order, with the distributed amount
        // standing in the place of NU. A document of two rows with MY 60 and 40, from which
        // kind-33 rows took 30 and 20, comes out with MY 100 and NU 50.
        outer << (upper == QLatin1String("NU") ? QStringLiteral("B.MY") : QStringLiteral("A.") + name);
    }
    const QString table = GetTableName(QoLedgerBook4);
    // The documents' rows without the account adjustments a distribution adds (flag 9).
    LedgerSelection own;
    own.book = QoLedgerBook4;
    own.otherFlag = 9;
    const QString documents = QStringLiteral("Select %1 From %2 %3 Group By HDO,Left(TT,4),DH")
                                  .arg(inner.join(u','), table,
                                       CombineConditions(1, where, BuildLedgerWhere(own).Inline(), 2));
    // The rows of the accounts 33 that name the document they were taken from.
    LedgerSelection distributions;
    distributions.book = QoLedgerBook4;
    distributions.include[LedgerSelection::KeyAccount] = QStringLiteral("33");
    distributions.namesSourceDocument = true;
    // Summing per source document before the join matters: joined row by row, two distributions
    // would list their document twice.
    const QString distributed = QStringLiteral("Select HDO,max(TT) As TT,DM,sum(MY) As MY From %1 Where "
                                               "%2 Group By HDO,Left(TT,4),DM")
                                    .arg(table, BuildLedgerWhere(distributions).Inline());
    // The left join keeps documents nobody has distributed, whose NU is then NULL. Coalesce lets
    // documents without a unit find their distributions, since NULL never equals NULL in SQL.
    const QString sql = QStringLiteral("Select %1 From (%2) As A Left Join (%3) As B On (Coalesce(B.HDO,'')="
                                       "Coalesce(A.HDO,'') And B.DM=A.DH And Left(B.TT,4)=Left(A.TT,4)) "
                                       "Order By A.HDO,Left(A.TT,4),A.DH")
                            .arg(outer.join(u','), documents, distributed);
    CYsZb prototype;
    const int n = db->Query(sql, out, &prototype);
    if (n > 0)
        Copy(out.first());
    return n;
}

int CYsZb::LoadDocumentSummaries(CQodbs* db, QList<CQords>& out, const QString& unit, const QString& month,
                                 const QString& number)
{
    // The unit is not exact here, so documents of the units under it are listed too, and an empty
    // unit sets no unit condition.
    return QueryDocumentSummaries(db, BuildDocumentWhere(unit, month, number), out);
}

int CYsZb::LoadDocumentSummary(CQodbs* db, const QString& unit, const QString& month, const QString& number)
{
    QList<CQords> rows;
    CYsZb reader;
    const int n = reader.QueryDocumentSummaries(db, BuildDocumentWhere(unit, month, number, true), rows);
    if (n > 0)
        Copy(reader);
    return n;
}

int CYsZb::FindAdjacentDocument(CQodbs* db, int direction)
{
    // This and the number below are references into this record, so nothing may be copied into it
    // until their last use; the summary therefore goes to a separate reader first.
    const QString& month = GetStr(ColMonth);
    bool numeric = false;
    const int year = month.left(4).toInt(&numeric);
    // Accepts the years from the start year up to one past the current year, so next year's
    // documents can already be browsed.
    if (!numeric || year < GetStartYear() || year > GetCurrentYear() + 1) {
        db->ReportError(QStringLiteral("没有录入有效的年度"));
        return 0;
    }
    const QString& number = GetStr(ColDocument);
    // The neighbour is found with max and min on DH, which compare text; that follows the
    // numbering only among numbers of equal length.
    if (number.size() != 5) {
        db->ReportError(QStringLiteral("没有录入有效的单号"));
        return 0;
    }
    const bool previous = direction == 0;
    // The nearest number before or after this one in the unit and year, then its summary.
    LedgerSelection beyond = DocumentSelection(GetUnit(), month, QString(), true);
    (previous ? beyond.documentBefore : beyond.documentAfter) = number;
    QString adjacent;
    const int found = db->QueryText(QStringLiteral("%1(DH) From %2 Where %3")
                                        .arg(previous ? QStringLiteral("max") : QStringLiteral("min"),
                                             GetTableName(QoLedgerBook4), BuildLedgerWhere(beyond).Inline()),
                                    adjacent);
    if (found < 0)
        return 0;
    LedgerSelection nearest = DocumentSelection(GetUnit(), month, QString(), true);
    // Over no rows max and min yield NULL, so the number may be empty. DocumentSelection would
    // drop the number condition for an empty number and select the whole year, hence the direct
    // assignment.
    nearest.document = adjacent;
    QList<CQords> rows;
    CYsZb reader;
    const int n =
        found == 0 ? 0 : reader.QueryDocumentSummaries(db, QStringLiteral("Where ") + BuildLedgerWhere(nearest).Inline(), rows);
    // A failed query returns 0 just as the end of the list does, but without the message about the
    // first or last document.
    if (n < 0)
        return 0;
    if (n == 0) {
        db->ReportError(QStringLiteral("已经是最%1一张了！").arg(previous ? QStringLiteral("前") : QStringLiteral("后")));
        return 0;
    }
    Copy(reader);
    return 1;
}
