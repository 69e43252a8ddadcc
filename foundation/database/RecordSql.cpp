#include "foundation/database/RecordSql.h"

#include "foundation/database/QoDbDriver.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"

#include <QSqlQuery>

#include <tuple>

namespace {

const QString kNoUpdateCondition = QStringLiteral("没有记录条件，不能修改全部记录！");
const QString kNoDeleteCondition = QStringLiteral("没有记录条件，不能删除全部记录！");

bool isWideText(int type)
{
    return type == QoTypeWChar || type == QoTypeLongVarWChar;
}

// Amounts with declared decimals are rounded before they are written, and the record keeps
// the rounded value, so that what it shows is what was stored.
void roundDeclared(const CQoDbCol& column, CQov& value)
{
    if (column.type != QoTypeDouble || column.decimals <= 0)
        return;
    const int cls = value.GetClass();
    if (cls == QoTypeDouble || cls == QoTypeCurrency)
        value.DoubleRef() = RoundDecimal(column.decimals, value.DoubleRef());
}

// The value as the column's declared type takes it at the database boundary; a date-time as
// the engine stores it.
QVariant boundValue(const CQoDbCol& column, const CQov& value, const CQoDbDriver* driver)
{
    const bool sameClass = CQov::NormalizeFieldType(column.type) == value.GetClass();
    if (sameClass && value.GetClass() != QoTypeFileTime)
        return value.ToSqlValue();
    CQov typed = value;
    if (!sameClass) {
        typed = CQov::OfType(column.type);
        typed.SetFromText(value.ToText());
    }
    if (typed.GetClass() == QoTypeFileTime && driver)
        return driver->DateTimeValue(typed);
    return typed.ToSqlValue();
}

void setColumnError(CQodbs* db, const CQoDbCol& column, const QString& text)
{
    db->SetErrorText(text);
    db->SetErrorField(column.GetKeyName());
}

QString widthMessage(const CQoDbCol& column, const QString& text)
{
    return QStringLiteral("“%1（%2）”不能超过个%3字！").arg(column.caption, text).arg(column.width);
}

// A text longer than its column is refused (the width of 0 or less sets no limit).
bool fitsWidth(CQodbs* db, const CQoDbCol& column, const CQov& value)
{
    if (!isWideText(column.type) || column.width <= 0 || !value.IsTextClass())
        return true;
    if (value.TextRef().size() <= column.width)
        return true;
    setColumnError(db, column, widthMessage(column, value.TextRef()));
    return false;
}

QString doubleText(double v)
{
    // As "%lf" writes it.
    return QString::number(v, 'f', 6);
}

// The checks Validate makes of a record's texts, found once from the declaration for all the
// records a statement writes: the positions of the texts that must not be empty or have a width.
class TextChecks {
public:
    explicit TextChecks(const CQoDbColArray& columns)
    {
        for (int i = 0; i < columns.size(); ++i) {
            const CQoDbCol& column = columns.at(i);
            if (!column.computed && isWideText(column.type) && (!column.mayBeEmpty || column.width > 0))
                m_checked << i;
        }
    }

    // A text that may not be empty loses its blanks at the right (only then is the record
    // written to, so a record whose values are shared stays shared).
    bool Check(CQords& record, CQodbs* db, const CQoDbColArray& columns) const
    {
        const CQords& values = record;
        for (const int i : m_checked) {
            if (i >= record.GetValueCount())
                break;
            const CQoDbCol& column = columns.at(i);
            const int cls = values.GetValue(i).GetClass();
            if (cls != QoTypeWChar && cls != QoTypeLongVarWChar)
                continue;
            if (!column.mayBeEmpty) {
                const QString& text = values.GetValue(i).TextRef();
                qsizetype end = text.size();
                while (end > 0 && text.at(end - 1).isSpace())
                    --end;
                if (end < text.size())
                    record.GetValue(i).TextRef().truncate(end);
                if (end == 0) {
                    setColumnError(db, column, QStringLiteral("“%1”不能为空！").arg(column.caption));
                    return false;
                }
            }
            // As fitsWidth, for a column already known to be a wide text.
            const QString& text = values.GetValue(i).TextRef();
            if (column.width > 0 && text.size() > column.width) {
                setColumnError(db, column, widthMessage(column, text));
                return false;
            }
        }
        return true;
    }

private:
    QList<int> m_checked;
};

// A stored column as its declaration binds every value, found once for a statement: the value
// class it takes and the decimals an amount is rounded to (0 for none).
struct BoundColumn {
    int position = 0;
    int valueClass = 0;
    int decimals = 0;
};

QList<BoundColumn> boundColumns(const CQoDbColArray& columns, const QList<int>& stored)
{
    QList<BoundColumn> bound;
    bound.reserve(stored.size());
    for (const int position : stored) {
        const CQoDbCol& column = columns.at(position);
        bound.append({position, CQov::NormalizeFieldType(column.type),
                      column.type == QoTypeDouble && column.decimals > 0 ? column.decimals : 0});
    }
    return bound;
}

// The record's value of the column as it is bound, rounded first as roundDeclared rounds it; the
// record is written to only where the rounding changes its value.
QVariant bindColumn(const BoundColumn& bound, const CQoDbCol& column, CQords& record, const CQoDbDriver* driver)
{
    const CQov* value = &std::as_const(record).GetValue(bound.position);
    const int cls = value->GetClass();
    if (bound.decimals > 0 && (cls == QoTypeDouble || cls == QoTypeCurrency)) {
        const double rounded = RoundDecimal(bound.decimals, value->DoubleRef());
        if (rounded != value->DoubleRef()) {
            CQov& own = record.GetValue(bound.position);
            own.DoubleRef() = rounded;
            value = &own;
        }
    }
    if (cls == bound.valueClass && cls != QoTypeFileTime)
        return value->ToSqlValue();
    return boundValue(column, *value, driver);
}

// What a statement that writes records of a class finds once from the declaration: the stored
// columns and their fields, the checks of the texts and how each value is bound.
struct RecordWriter {
    CQoDbColArray columns;
    QList<int> stored;
    QStringList fields;
    TextChecks checks;
    QList<BoundColumn> bound;
    const CQoDbDriver* driver;

    RecordWriter(const CQords& self, CQodbs* db)
        : columns(self.GetColumns())
        , checks(columns)
        , driver(db ? db->GetDriver() : nullptr)
    {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).IsStored()) {
                stored << i;
                fields << columns.at(i).field;
            }
        }
        bound = boundColumns(columns, stored);
    }

    bool Check(CQords& record, CQodbs* db) const { return checks.Check(record, db, columns); }
    // The value of the n-th stored column.
    QVariant Bind(qsizetype n, CQords& record) const
    {
        return bindColumn(bound.at(n), columns.at(bound.at(n).position), record, driver);
    }
};

} // namespace

// ----------------------------------------------------------------------------- writing

namespace {

// The records as rows of inserts: one command run once per row, or, together, statements of as
// many rows as the engine binds values for.
int insertRows(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records, bool together, bool bulk = false)
{
    if (records.isEmpty())
        return 1;
    const RecordWriter writer(self, db);
    for (CQords& record : records)
        if (!writer.Check(record, db))
            return 0;

    const QList<int>& stored = writer.stored;
    const QStringList& fields = writer.fields;
    const QString head = QStringLiteral("Insert Into %1(%2) Values").arg(self.GetTableName(nTab), fields.join(u','));
    const QString row = u'(' + QStringList(stored.size(), QStringLiteral("?")).join(u',') + u')';
    const auto bind = [&](CQords& record, QVariantList& values) {
        for (qsizetype n = 0; n < stored.size(); ++n)
            values << writer.Bind(n, record);
    };
    if (bulk) {
        const std::optional<int> copied = db->CopyRowsIn(self.GetTableName(nTab), fields, int(records.size()),
                                                         [&](int r, QVariantList& values) { bind(records[r], values); });
        if (copied)
            return *copied;
    }
    if (!together)
        return db->RunCommandRows(head + row, int(records.size()),
                                  [&](int r, QVariantList& values) { bind(records[r], values); });
    const int perStatement = db->GetDriver() ? db->GetDriver()->RowsPerInsert(*db, int(stored.size()))
                                             : std::max(1, 999 / std::max(1, int(stored.size())));
    // The statements of a whole number of rows are one statement prepared once and run once per
    // group: preparing a statement of thousands of values costs about as much as running it.
    const int full = int(records.size()) / perStatement;
    const int rest = int(records.size()) % perStatement;
    int affected = 0;
    for (const auto& [groups, count, first] : {std::tuple {full, perStatement, 0}, std::tuple {rest > 0 ? 1 : 0, rest, full * perStatement}}) {
        if (groups == 0)
            continue;
        const QString sql = head + QStringList(count, row).join(u',');
        const int done = db->RunCommandRows(sql, groups, [&, count = count, first = first](int group, QVariantList& values) {
            const int from = first + group * count;
            for (int r = from; r < from + count; ++r)
                bind(records[r], values);
        });
        if (done != 1)
            return done;
        affected += std::max(0, db->GetRowsAffected());
    }
    db->SetRowsAffected(affected);
    return 1;
}

} // namespace

int CQordsSql::InsertRecords(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records)
{
    return insertRows(self, db, nTab, records, false);
}

int CQordsSql::InsertRecordsTogether(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records)
{
    return insertRows(self, db, nTab, records, true);
}

int CQordsSql::CopyRecordsIn(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records)
{
    return insertRows(self, db, nTab, records, true, true);
}

namespace {

// A record's values as the items of an insert, in the order of stored: a column given in
// expressions takes its text, every other a "?" whose value is appended to values.
bool insertItems(CQords& record, CQodbs* db, const RecordWriter& writer, const QHash<int, QString>& expressions,
                 QStringList& items, QVariantList& values)
{
    if (!writer.Check(record, db))
        return false;
    for (qsizetype n = 0; n < writer.stored.size(); ++n) {
        const auto expression = expressions.constFind(writer.stored.at(n));
        if (expression != expressions.cend()) {
            items << *expression;
            continue;
        }
        values << writer.Bind(n, record);
        items << QStringLiteral("?");
    }
    return true;
}

} // namespace

bool CQordsSql::InsertSelectTexts(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records,
                                  const QHash<int, QString>& expressions, const QString& from, QStringList& statements,
                                  QVariantList& values)
{
    const RecordWriter writer(self, db);
    const QString head =
        QStringLiteral("Insert Into %1(%2) Select ").arg(self.GetTableName(nTab), writer.fields.join(u','));
    for (CQords& record : records) {
        QStringList items;
        if (!insertItems(record, db, writer, expressions, items, values))
            return false;
        statements << head + items.join(u',') + u' ' + from;
    }
    return true;
}

bool CQordsSql::InsertValuesText(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records,
                                 const QHash<int, QString>& expressions, QString& statement, QVariantList& values)
{
    statement.clear();
    const RecordWriter writer(self, db);
    QStringList rows;
    for (CQords& record : records) {
        QStringList items;
        if (!insertItems(record, db, writer, expressions, items, values))
            return false;
        rows << u'(' + items.join(u',') + u')';
    }
    if (!rows.isEmpty())
        statement = QStringLiteral("Insert Into %1(%2) Values ").arg(self.GetTableName(nTab), writer.fields.join(u',')) + rows.join(u',');
    return true;
}

int CQordsSql::Insert(CQords& record, CQodbs* db, int nTab)
{
    QList<CQords> one{record};
    const int result = InsertRecords(record, db, nTab, one);
    record.Copy(one.first());
    return result;
}

int CQordsSql::UpdateColumns(CQords& record, CQodbs* db, int nTab, const QString& where, const QList<int>& positions)
{
    if (where.trimmed().isEmpty()) {
        db->SetErrorText(kNoUpdateCondition);
        return 0;
    }
    if (positions.isEmpty() && !Validate(record, db, nTab))
        return 0;
    const CQoDbColArray columns = record.GetColumns();
    QList<int> written;
    QStringList pairs;
    for (int i = 0; i < columns.size() && i < record.GetValueCount(); ++i) {
        if (!columns.at(i).IsUpdated() || (!positions.isEmpty() && !positions.contains(i)))
            continue;
        // Cutting here would store less than the user typed, where an insert refuses it.
        if (!fitsWidth(db, columns.at(i), record.GetValue(i)))
            return 0;
        written << i;
        pairs << columns.at(i).field + QStringLiteral("=?");
    }
    if (written.isEmpty())
        return 1;
    const QString sql = QStringLiteral("Update %1 Set %2 %3").arg(record.GetTableName(nTab), pairs.join(u','), where);
    QSqlQuery command;
    if (!db->PrepareCommand(command, sql))
        return 0;
    for (int n = 0; n < written.size(); ++n) {
        const CQoDbCol& column = columns.at(written.at(n));
        CQov& value = record.GetValue(written.at(n));
        roundDeclared(column, value);
        command.bindValue(n, boundValue(column, value, db->GetDriver()));
    }
    return db->RunCommand(command) ? 1 : 0;
}

int CQordsSql::Update(CQords& record, CQodbs* db, int nTab, const QString& where)
{
    return UpdateColumns(record, db, nTab, where);
}

int CQordsSql::Delete(const CQords& record, CQodbs* db, int nTab, const QString& where)
{
    if (where.trimmed().isEmpty()) {
        db->ReportError(kNoDeleteCondition);
        return -1;
    }
    if (!db->Execute(QStringLiteral("Delete From ") + record.GetTableName(nTab) + u' ' + where))
        return -1;
    return db->GetRowsAffected();
}

bool CQordsSql::Save(CQords& record, CQodbs* db, int nTab, bool insert, const CQords* old)
{
    // The write and the key check are one group, so that a refused save leaves no row behind.
    CQoTransaction group(db, CQoTransaction::Atomic);
    if (!group)
        return false;
    bool ok = false;
    if (insert) {
        ok = Insert(record, db, nTab) == 1;
    } else {
        const QString where = GetKeyWhere(old ? *old : record, 0, false);
        ok = Update(record, db, nTab, where) == 1;
    }
    if (ok) {
        const int rows = db->CountRecords(record.GetTableName(nTab), QString(), GetKeyWhere(record, 0, false));
        if (rows <= 0) {
            db->SetErrorText(QStringLiteral("操作记录失败！"));
            ok = false;
        } else if (rows > 1) {
            db->SetErrorText(QStringLiteral("记录重复！"));
            ok = false;
        }
    }
    // A group that could not be kept is no save, even when every step went through.
    return ok && group.Commit();
}

bool CQordsSql::SaveInTrans(CQords& record, CQodbs* db, int nTab, bool insert, const CQords* old)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    return Save(record, db, nTab, insert, old) && trans.Commit();
}

int CQordsSql::DeleteRecords(CQords& record, CQodbs* db, int nTab, const QList<CQords>* records)
{
    const QList<CQords> list = records ? *records : QList<CQords>{record};
    int deleted = 0;
    for (const CQords& each : list) {
        record.Copy(each);
        const QString where = GetKeyWhere(record, nTab, true);
        // Without its code a record would stand for every row of its unit.
        if (where.isEmpty() || (record.GetCodePos() >= 0 && record.GetCode().isEmpty())) {
            db->ReportError(kNoDeleteCondition);
            return -1;
        }
        const int n = Delete(record, db, nTab, where);
        if (n < 0)
            return -1;
        deleted += n;
    }
    return deleted;
}

int CQordsSql::DeleteRecordsInTrans(CQords& record, CQodbs* db, int nTab, const QList<CQords>* records)
{
    CQoTransaction trans(db);
    if (!trans)
        return -1;
    const int n = DeleteRecords(record, db, nTab, records);
    if (n < 0)
        return n;
    return trans.Commit() ? n : -1;
}

// ----------------------------------------------------------------------------- reading

namespace {

// The select of the record's stored columns by the where text, in the class's order unless the
// text has its own.
QString selectText(const CQords& record, int nTab, const QString& where, int top, bool light)
{
    QString condition = where;
    if (condition.isEmpty())
        condition = record.GetOrderBy(nTab);
    else if (!condition.toUpper().contains(QLatin1String("ORDER BY")))
        condition += u' ' + record.GetOrderBy(nTab);
    QStringList list;
    GetSelectColumnList(record.GetColumns(), list, light);
    return QStringLiteral("Select ") + (top >= 0 ? QStringLiteral("Top %1 ").arg(top) : QString()) + list.join(u',')
        + QStringLiteral(" From ") + record.GetTableName(nTab) + u' ' + condition;
}

} // namespace

int CQordsSql::SelectKept(CQords& record, CQodbs* db, int nTab, const QString& where, const QVariantList& values,
                          QList<CQords>* out)
{
    QList<CQords> rows;
    const int n = db->QueryKept(selectText(record, nTab, where, -1, false), values, out ? *out : rows, record);
    // Into the record, as Select reads it: the first row, and 2 when more than one matched.
    return out || n < 2 ? n : 2;
}

int CQordsSql::SelectTop(CQords& record, CQodbs* db, int nTab, const QString& where, QList<CQords>* out, int top,
                         bool light)
{
    const QString sql = selectText(record, nTab, where, top, light);
    if (out)
        return db->Query(sql, *out, &record);
    return db->Query(sql, record, &record);
}

int CQordsSql::Select(CQords& record, CQodbs* db, int nTab, const QString& where, QList<CQords>* out)
{
    return SelectTop(record, db, nTab, where, out, -1, false);
}

int CQordsSql::GetMaxValueLength(const CQords& record, CQodbs* db, int, const QString& codePrefix, int position)
{
    const int pos = position < 0 ? record.GetCodePos() : position;
    const CQoDbColArray columns = record.GetColumns();
    if (pos < 0 || pos >= columns.size() || columns.at(pos).type != QoTypeWChar)
        return 0;
    const QString field = columns.at(pos).field;
    QString sql = QStringLiteral("Max(Len(Rtrim(%1))) From %2").arg(field, record.GetTableName(0));
    if (!codePrefix.isEmpty())
        sql += QStringLiteral(" Where ") + MakeLikeCondition(field, codePrefix);
    int length = 0;
    if (db->QueryInt(sql, length) < 0)
        return -1;
    return length;
}

// ----------------------------------------------------------------------------- checking

bool CQordsSql::Validate(CQords& record, CQodbs* db, int, const CQoDbColArray* columns)
{
    const CQoDbColArray own = columns ? CQoDbColArray() : record.GetColumns();
    const CQoDbColArray& list = columns ? *columns : own;
    return TextChecks(list).Check(record, db, list);
}

// ----------------------------------------------------------------------------- conditions

QString CQordsSql::GetUnitWhere(const CQords& record, bool like, int nTab, int lead, const QString* unit,
                                const QString& unitField)
{
    if (!record.HasUnitColumn())
        return QString();
    const QString text = unit ? *unit : record.GetUnit();
    const QString field = unitField.isEmpty() ? record.GetFieldNameByKind(QoKindUnit) : unitField;
    QString condition;
    if (like) {
        if (text.isEmpty())
            return QString();
        condition = MakeLikeCondition(field, text);
    } else {
        condition = field + u'=' + QuoteText(text);
    }
    if (!record.IsUnitStrict(nTab) && !text.isEmpty())
        condition = QStringLiteral("(%1 Or %2='' Or %2 Is NULL)").arg(condition, field);
    return u' ' + CombineConditions(lead, condition, QString(), 2);
}

QString CQordsSql::GetUnitWhereExact(const CQords& record, int nTab, int lead, const QString* unit,
                                     const QString& unitField)
{
    return GetUnitWhere(record, false, nTab, lead, unit, unitField);
}

QString CQordsSql::GetUnitWhereLike(const CQords& record, int nTab, int lead, const QString* unit,
                                    const QString& unitField)
{
    return GetUnitWhere(record, true, nTab, lead, unit, unitField);
}

QString CQordsSql::GetKeyWhere(const CQords& record, int nTab, bool like)
{
    // The unit is matched exactly even for a prefix match of codes: unit "01" is not "011".
    QString where = GetUnitWhere(record, false, nTab, 0);
    const CQoDbColArray columns = record.GetColumns();
    for (int i = 0; i < columns.size() && i < record.GetValueCount(); ++i) {
        const CQoDbCol& column = columns.at(i);
        if (!column.key)
            continue;
        const CQov& value = record.GetValue(i);
        QString condition;
        if (isWideText(column.type)) {
            const QString text = value.ToText();
            if (like && column.kind != QoKindUnit) {
                if (!text.isEmpty())
                    condition = MakeLikeCondition(column.field, text);
            } else {
                condition = column.field + u'=' + QuoteText(text);
            }
        } else if (column.type == QoTypeDouble) {
            condition = QStringLiteral("Abs(%1-%2)<.0000001").arg(column.field, doubleText(value.GetDouble()));
        } else {
            condition = column.field + u'=' + QString::number(value.GetInt(0));
        }
        where = CombineConditions(0, where, condition, 2);
    }
    return where.isEmpty() ? QString() : QStringLiteral("Where ") + where;
}

QString CQordsSql::GetCodeInWhere(const CQords& record, const QString& codes)
{
    const QString condition = MakeInCondition(record.GetFieldNameByKind(QoKindCode), codes, record.IsHierarchical());
    return condition.isEmpty() ? QString() : QStringLiteral("Where ") + condition;
}

QString CQordsSql::GetUnitWhereAnd(const CQords& record, int, const QString& unit, const QString& codes)
{
    return CombineConditions(1, GetUnitWhere(record, false, 0, 0, &unit), GetCodeInWhere(record, codes), 2);
}
