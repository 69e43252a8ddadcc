#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The checks every reader of files and sources from outside applies to what it reads: the size
// of a file, an amount, a voucher date, the years of a source. Each is one function here, so
// that every reader refuses the same things with the same words.

// ---- Size ----
// The largest file an import reads, and the largest descriptor ("GSSM.TXT", "Format.ini").
constexpr qint64 kQoImportFileMaxBytes = qint64(1) << 30;
constexpr qint64 kQoDescriptorMaxBytes = qint64(1) << 20;

// false, with why in error, for a file larger than the limit: nobody keeps a year of one
// unit's books in more, and a reader must not be made to hold it.
bool CheckImportFileSize(const QString& path, QString* error, qint64 limit = kQoImportFileMaxBytes);

// ---- Amounts ----
// A decimal column of the data file: its precision and scale.
struct CQoNumericColumn {
    int precision;
    int scale;
};
// The amount and foreign-amount columns of the books, and their quantity column.
constexpr CQoNumericColumn kQoAmountColumn {18, 2};
constexpr CQoNumericColumn kQoQuantityColumn {18, 6};

// The value is finite and, rounded to the column's scale, has no more integer digits than the
// column holds.
bool CheckImportAmount(double value, CQoNumericColumn column = kQoAmountColumn);
// An amount as a file writes it: an empty text is 0; otherwise a plain decimal number (an
// optional sign, digits, at most one point, blanks around it) that passes CheckImportAmount.
// Exponents, "nan", "inf", thousands separators and letters are no amount: false.
bool ReadImportAmount(QStringView text, double& value, CQoNumericColumn column = kQoAmountColumn);

// ---- Dates ----
// A voucher date written "yyyymmdd" (or with "-", "/", "." between its parts) must be a real
// day of the year: empty when it is (day receives its eight digits), else why not
// (ImportBadDateReason or ImportOutsideYearReason).
QString CheckImportDate(const QString& text, int year, QString* day = nullptr);

// ---- Years of a source ----
// How far a source's books may reach beyond the year its set-up names.
constexpr int kQoSourceYearSpan = 50;

// The year belongs to a source whose set-up names setupYear: a calendar year (1900 to 9999)
// no more than kQoSourceYearSpan years from it.
bool CheckSourceYear(qint64 year, int setupYear);
// The years from first to last that a source may list, by its set-up year: what lies outside
// is left out; none when last is before first.
QList<int> SourceYearRange(int first, int last, int setupYear);
// The greatest period of a source that numbers its periods from 1 at the first month of its
// set-up year on through the following years, periodsPerYear a year: the last period of the
// last year CheckSourceYear allows.
qint64 LastSourcePeriod(int setupYear, int periodsPerYear = 12);

// ---- What was passed over ----
// The lines a reader could not read or had to refuse, and the vouchers refused whole, told to
// the operator when the import ends.
class CQoImportTally {
public:
    // A line of the table refused for the reason.
    void Skip(const QString& table, const QString& why);
    // A voucher (its month and number) that was not imported, with the reason.
    void RefuseVoucher(const QString& month, const QString& number, const QString& why);
    // Something else left out as a whole (an account, an item class, a balance), said in a line.
    void Refuse(const QString& what);

    int SkippedLines() const;
    const QStringList& RefusedVouchers() const { return m_vouchers; }
    bool IsEmpty() const { return m_skipped.isEmpty() && m_vouchers.isEmpty() && m_refused.isEmpty(); }
    // One paragraph per table and one for the vouchers refused; empty when nothing was.
    QString Report() const;

private:
    QMap<QString, QMap<QString, int>> m_skipped; // table, reason, lines
    QStringList m_vouchers;
    QStringList m_refused;
};

// The reasons a line is refused for.
QString ImportBadAmountReason();
QString ImportBadDateReason();
QString ImportOutsideYearReason();
QString ImportUnreadableLineReason();
