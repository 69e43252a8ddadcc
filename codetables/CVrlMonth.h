#pragma once

#include "foundation/records/CQoTableClass.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;
struct CQoTable;

// The business months "VrlMonth" ("业务月"): per module, the months whose first and last days
// differ from the calendar month's. Values in column order: 0 nType (the module's number),
// 1 YY, 2 MM, 3 T0 (first day), 4 T1 (last day); days are "yyyymmdd".
class CVrlMonthTable : public CQoTableClass {
public:
    CVrlMonthTable()
        : CQoTableClass(QStringLiteral("CVrlMonth"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetOrderBy(int nTab) const override;
};

// The business months of one module: a record of the table that also holds the connection it
// works on, the module and the months of the year last loaded. Date look-ups read only the
// loaded months; a month without a stored row is the calendar month.
class CVrlMonth : public CQords {
public:
    enum { ColModule = 0, ColYear = 1, ColMonth = 2, ColFirst = 3, ColLast = 4 };

    // The accounting books (module 1) on the open data file.
    CVrlMonth();
    // A null connection means the open data file's.
    CVrlMonth(CQodbs* db, int module);
    // The same with the months of the year loaded.
    CVrlMonth(CQodbs* db, int module, const QString& year);

    // Resets the record and forgets the loaded months.
    void InitSchema();
    const QList<CQords>& Months() const { return m_months; }
    int Module() const { return m_module; }

    // Loads the module's stored months of the year; their number, negative on failure.
    int LoadYear(const QString& year);
    // The first or last day of a month (a negative month: of the whole year).
    QString GetMonthDate(int year, int month, bool last) const;
    // The first or last day of a period "yyyymm" or a year "yyyy"; "" for a shorter text.
    QString GetPeriodDate(const QString& period, bool last) const;
    // The business period "yyyymm" a day falls into.
    QString GetPeriodOfDate(const QString& date) const;
    // A valid day whose business month is open; period receives that month. The refusal goes
    // to error when given, else it is shown.
    bool CheckDate(const QString& date, QString* period, QString* error = nullptr) const;

    // Stores the month's bounds (nothing for calendar bounds).
    bool AddMonth(const QString& year, const QString& month, const QString& first, const QString& last);
    // Moves the month's bounds and its neighbours' adjoining bounds so that months still touch,
    // refusing when booked rows lie between an old and a new bound or when the new bounds are
    // not days in order; opening-balance rows of the start year's January move with its first
    // day. All or nothing; the reason stays in the connection.
    bool ChangeMonthBounds(const QString& year, const QString& month, const QString& first, const QString& last);
    // Writes the record unless its bounds are the calendar month's.
    bool Insert();

private:
    // "Where " with the module (unless negative), the year and, for "yyyymm", the month.
    QString BuildPeriodWhere(int module, const QString& period) const;
    bool CheckNoDataInSpan(const QList<CQoTable>& tables, const QString& a, const QString& b);
    bool RedateOpeningRows(const QList<CQoTable>& tables, const QString& newDate, const QString& oldDate);
    // The stored or calendar bounds of a month "yyyymm" read from the data file.
    bool ReadMonthBounds(const QString& period, QString& first, QString& last);
    bool ReplaceMonth(const QString& period, const QString& first, const QString& last);

    CQodbs* m_db = nullptr;
    int m_module = 1;
    QList<CQords> m_months;
};
