#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// The printer a template's print settings belong to, as the printer column stores and compares
// it: at most the column's 30 characters, so a longer name cut alike on writing and reading
// still finds its own rows.
inline constexpr int kQoPrinterColumnWidth = 30;
QString StoredPrinterName(const QString& printer);
// The application's current printer, as stored.
QString CurrentPrinterName();

// The base of the seven template tables. Every one is keyed by the module flag nFlag and a
// second key, the template number: an integer nForm in the layout tables, its decimal text
// sFieldMode in the print-settings tables, which also carry a printer column.
class CQoFormTable : public CQoList {
public:
    explicit CQoFormTable(const QString& className) : CQoList(className) {}

    // Position of the printer column; -1 when the table has none.
    virtual int PrinterKeyIndex() const { return -1; }
    // The second key is the text column sFieldMode instead of nForm.
    virtual bool UsesFieldMode() const { return false; }
    // Sets each row's order column to its position before the rows are saved.
    virtual void NumberRows(QList<CQords>& rows) const;
    // What follows "nFlag,<second key>" in the default order (",nCol" ...).
    virtual QString OrderSuffix() const { return QString(); }

    QString SecondKeyName() const;
    // " Order By nFlag,<second key><suffix>".
    QString GetOrderBy(int nTab) const override;

protected:
    // The key columns every template table starts with, the printer column at its place.
    void AddKeyColumns(CQoDbColArray& columns) const;
    void AddPrinterColumn(CQoDbColArray& columns) const;
};

// A row of any template table; the table class decides its keys.
class CQoForm : public CQords {
public:
    enum { ColFlag = 0, ColSecondKey = 1 };

    explicit CQoForm(const CQoFormTable& table) : CQords(table) {}

    const CQoFormTable& FormTable() const { return static_cast<const CQoFormTable&>(TableClass()); }

    // "Where " and the conditions that apply: nFlag when it is not negative, the second key when
    // its text is not empty, the printer (the given one, else the current one) when the table has
    // a printer column and the name is not empty; "" without any.
    QString BuildKeyWhere(int nFlag, const QString& secondKey, const QString* printer = nullptr) const;
    // BuildKeyWhere with the number as text; a negative number (or flag) means any.
    QString KeyCondition(int nFlag, int number, const QString* printer = nullptr) const;

    // The rows of the keys in the default order into out (as records of this class); the count,
    // negative on error.
    int LoadRows(CQodbs* db, QList<CQords>& out, int nFlag, int number, const QString* printer = nullptr);
    // The first row of the keys into this record; the count.
    int LoadByKeys(CQodbs* db, int nFlag, int number, const QString* printer = nullptr);
    // The rows deleted, negative on failure.
    int DeleteByKeys(CQodbs* db, int nFlag, int number, const QString* printer = nullptr) const;

    // Sets the keys (the printer, when the table has a column for it, from the name given or
    // the current printer) and inserts this record; the insert's result (1 success).
    int InsertWithKeys(CQodbs* db, int nFlag, const QString& secondKey, const QString* printer = nullptr);
    int InsertForForm(CQodbs* db, int nFlag, int number, const QString* printer = nullptr);
    // Numbers the rows, then inserts each under the keys; false at the first failure.
    bool SaveRows(CQodbs* db, QList<CQords>& rows, int nFlag, const QString& secondKey,
                  const QString* printer = nullptr);
    bool SaveRowsForForm(CQodbs* db, QList<CQords>& rows, int nFlag, int number, const QString* printer = nullptr);

    int Flag() const { return GetLong(ColFlag); }
    // The template number whichever key column holds it.
    int Number() const;
};

// The second key text of a number: "" for a negative number.
QString FormKeyText(int number);

// Key texts of a template's print settings: one number, or two separated by a tab.
QString FormatKeyPair(int a, int b);
// The first field as an integer; -1 when it is empty (0 when it is not a number).
int FirstKeyNumber(const QString& text);
// The second field the same way; when it is missing, empty or negative, the first.
int SecondKeyNumber(const QString& text);

// Typed copies between lists of records of one class and lists of a record class without data
// members of its own.
template <class T>
QList<T> TypedRows(const QList<CQords>& rows)
{
    QList<T> out;
    out.reserve(rows.size());
    for (const CQords& row : rows) {
        T typed;
        static_cast<CQords&>(typed) = row;
        out << typed;
    }
    return out;
}

template <class T>
QList<CQords> PlainRows(const QList<T>& rows)
{
    QList<CQords> out;
    out.reserve(rows.size());
    for (const T& row : rows)
        out << static_cast<const CQords&>(row);
    return out;
}
