#pragma once

#include "foundation/records/CQords.h"

#include <QHash>
#include <QList>
#include <QString>

class CQodbs;

// The SQL side of the record base: the Insert, Update, Delete and Select texts a record's
// table class implies, its unit and key conditions and the checks before a row is written.
// It lives with the connection, which the records sit below; each operation takes the record
// it works for first and otherwise follows the record base's own operation of that name.
//
// Values of inserts and updates are always bound, never pasted into the text; conditions are
// text with every value escaped. Nothing is shown here: errors stay in the connection's last
// error (and, for a validation, its error field) for the caller to show.
class CQordsSql {
public:
    // ---- Writing ----
    // Inserts the records (of self's class) through one prepared command. 1 when all were
    // inserted (also for none), 0 when one fails validation (nothing is written then) or
    // fails to bind or run, -1 when the command cannot be prepared.
    static int InsertRecords(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records);
    // The same as statements of many rows each, as many as the engine binds values for: one
    // round trip to a server for a voucher's lines rather than one per line. A statement that
    // fails leaves the ones before it: run it in a transaction.
    static int InsertRecordsTogether(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records);
    // As InsertRecordsTogether, through the engine's bulk path (COPY on a server, one insert
    // prepared once and run for each row on SQLite): for many rows at once, the whole list
    // written or none of it.
    static int CopyRecordsIn(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records);
    // The inserts of the records as parts of a larger statement: per record "Insert Into
    // <table>(<columns>) Select <values> <from>", where the columns given in expressions (by
    // position) take that text and every other value is a "?" whose value is appended to values.
    // false, with the reason, when a record is refused.
    static bool InsertSelectTexts(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records,
                                  const QHash<int, QString>& expressions, const QString& from, QStringList& statements,
                                  QVariantList& values);
    // The records as one insert, a part of a larger statement: "Insert Into <table>(<columns>)
    // Values (<row>),(<row>)...", the columns given in expressions taking that text in every
    // row (a scalar subquery of the larger statement, say) and every other value a "?" appended
    // to values. One insert is less work for a server than one per row. Empty without records;
    // false, with the reason, when a record is refused.
    static bool InsertValuesText(const CQords& self, CQodbs* db, int nTab, QList<CQords>& records,
                                 const QHash<int, QString>& expressions, QString& statement, QVariantList& values);
    // The record alone; it keeps the values as they were written (rounded amounts).
    static int Insert(CQords& record, CQodbs* db, int nTab);
    // Writes the record's values over the rows that where selects: the listed positions, or
    // every stored column but passwords. 1 when the command ran, else 0. A text longer than
    // its column is refused, never cut; an empty where is refused (it would touch every row).
    static int UpdateColumns(CQords& record, CQodbs* db, int nTab, const QString& where,
                             const QList<int>& positions = {});
    static int Update(CQords& record, CQodbs* db, int nTab, const QString& where);
    // "Delete From" the table with the where text; the rows deleted, or -1. An empty where
    // is refused: a record never deletes a whole table.
    static int Delete(const CQords& record, CQodbs* db, int nTab, const QString& where);
    // Inserts the record, or updates the row the old record (or, without one, the record
    // itself) identifies; then exactly one row must carry the record's key ("操作记录失败！",
    // "记录重复！"). A refused save writes nothing, inside a transaction or not.
    static bool Save(CQords& record, CQodbs* db, int nTab, bool insert, const CQords* old = nullptr);
    // The same in a transaction of its own (a nested level inside the caller's); the reason of
    // a failure stays in the connection for the caller to show.
    static bool SaveInTrans(CQords& record, CQodbs* db, int nTab, bool insert, const CQords* old = nullptr);
    // Deletes each record's rows by its key: the code and its sub-codes within exactly the
    // record's unit. Without records, the record's own. The rows deleted, or -1.
    static int DeleteRecords(CQords& record, CQodbs* db, int nTab, const QList<CQords>* records = nullptr);
    // The same in a transaction of its own, all or nothing.
    static int DeleteRecordsInTrans(CQords& record, CQodbs* db, int nTab, const QList<CQords>* records = nullptr);

    // ---- Reading ----
    // The rows the where text selects, in the class's order unless the text has its own:
    // into out as records of the record's class, or without out into the record itself.
    // top -1 means no limit; light reads only the unit, code, parent and name columns.
    // The number of rows (into the record: 2 when more than one matched), or -1.
    static int SelectTop(CQords& record, CQodbs* db, int nTab, const QString& where, QList<CQords>* out, int top,
                         bool light);
    static int Select(CQords& record, CQodbs* db, int nTab, const QString& where, QList<CQords>* out = nullptr);
    // The same for a where text with "?" placeholders and their values, read as a kept read
    // (CQodbs::QueryKept): for the small reads that run over and over with other values.
    static int SelectKept(CQords& record, CQodbs* db, int nTab, const QString& where, const QVariantList& values,
                          QList<CQords>* out = nullptr);
    // The longest stored text of a wide-text column (the code column when position < 0),
    // among the rows whose code begins with the prefix; 0 without such a column, -1 on failure.
    static int GetMaxValueLength(const CQords& record, CQodbs* db, int nTab, const QString& codePrefix,
                                 int position = -1);

    // ---- Checking ----
    // The record's texts against the declaration (the given columns or the class's own):
    // a text that may not be empty is trimmed at the right and must not be empty ("“名称”不能
    // 为空！"); no text may be longer than its column. The first failure leaves its message
    // in the connection's last error and the column's key name in its error field.
    static bool Validate(CQords& record, CQodbs* db, int nTab, const CQoDbColArray* columns = nullptr);

    // ---- Conditions ----
    // The condition on the unit column (unit: the given text, or the record's unit; field:
    // the given one, or the unit column's), after the lead of CombineConditions: 0 nothing,
    // 1 "Where ", 2 " And ", 3 "Having ". Empty when the table has no unit column, and with
    // like when the unit text is empty.
    static QString GetUnitWhere(const CQords& record, bool like, int nTab, int lead, const QString* unit = nullptr,
                                const QString& unitField = QString());
    static QString GetUnitWhereExact(const CQords& record, int nTab, int lead, const QString* unit = nullptr,
                                     const QString& unitField = QString());
    static QString GetUnitWhereLike(const CQords& record, int nTab, int lead, const QString* unit = nullptr,
                                    const QString& unitField = QString());
    // "Where " and the conditions that identify the record's row(s), or empty. With like,
    // texts of key columns match as prefixes (a code and its sub-codes); the unit always
    // matches exactly.
    static QString GetKeyWhere(const CQords& record, int nTab, bool like);
    // "Where " and the code among the codes (separated by ";"; as prefixes in a hierarchy).
    static QString GetCodeInWhere(const CQords& record, const QString& codes);
    // The exact unit condition and the code condition behind "Where ".
    static QString GetUnitWhereAnd(const CQords& record, int nTab, const QString& unit, const QString& codes);
};
