#pragma once

#include "exchange/ConvertedBook.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class CCwGrp;
class CQodbs;
class CQoShowErrors;

// The reading steps the converters of other packages share: each converter names its source's
// tables and columns, and these read them into the book model the same way for every package.

// What a reader of one year of another package's set holds while it reads: its two connections
// keep their errors to themselves (a statement that fails is listed, not shown to the operator
// in the middle of the run), and the book it fills, of the year.
class CQoYearReading {
public:
    // A book the reader names from the source itself.
    CQoYearReading(CQodbs* source, CQodbs* target, int year);
    // A book named after the set's unit (by its file or database of the year, or its code,
    // where the unit has no name).
    CQoYearReading(const CCwGrp& set, CQodbs* source, CQodbs* target, int year);
    ~CQoYearReading();
    CQoYearReading(const CQoYearReading&) = delete;
    CQoYearReading& operator=(const CQoYearReading&) = delete;

    // Both connections are there and the source is open: there is something to read.
    bool IsReady() const { return m_ready; }

    CQoConvertedBook book;

private:
    bool m_ready = false;
    std::unique_ptr<CQoShowErrors> m_quietSource;
    std::unique_ptr<CQoShowErrors> m_quietTarget;
};

// The years first to last of a set, read from file, as far as a source's years may reach from
// its first (SourceYearRange); none where first is before 1900, last after 9999 or before first.
void AddSourceYears(CCwGrp& set, const QString& file, int first, int last);

// The chart a reader fills, each code once: an account without a code, or of a code read
// before, stays out of the book's chart. The openings it takes stand on its accounts.
class CQoSourceChart {
public:
    explicit CQoSourceChart(CQoConvertedBook& book)
        : m_book(book)
    {
    }

    // The account joins the book's chart where its code is new; a repeat is listed
    // ("科目…重复，未转换") where passedOver is given, else left out quietly.
    bool Add(const CQoBookAccount& account, QStringList* passedOver = nullptr);
    bool Contains(const QString& code) const { return m_codes.contains(code); }

    // An opening on an account of the chart joins the book; one off the chart is listed by the
    // name the source gives its account (shown: the code, or its id in brackets) and left out.
    bool AddOpening(const CQoBookOpening& opening, const QString& shown, QStringList& passedOver);

private:
    CQoConvertedBook& m_book;
    QSet<QString> m_codes;
};

// An opening whose account the chart lacks, listed by the name the source gives the account.
void NoteOpeningOffChart(const QString& shown, QStringList& passedOver);

// The rows of one voucher's lines (the statement's, the values bound); a voucher without lines
// is listed by its month and number as the source shows it, and false.
bool ReadVoucherLineRows(CQodbs* source, const QString& sql, const QVariantList& bound, const QString& month,
                         const QString& shown, QList<QVariantList>& rows, QStringList& passedOver);

// The voucher joins the book where it has lines; one without is listed as ReadVoucherLineRows
// lists it, and false.
bool AddSourceVoucher(CQoConvertedBook& book, const CQoBookVoucher& voucher, const QString& month, const QString& shown,
                      QStringList& passedOver);

// The rows of a statement on a source, the values bound in order (never pasted into the
// text); the number of rows, -1 when the statement fails. A failed statement is noted in
// passedOver when one is given, so the conversion list names it.
int ReadSourceRows(CQodbs* source, const QString& sql, const QVariantList& bound, QList<QVariantList>& rows,
                   QStringList* passedOver = nullptr);

// The operators a source lists: the first column of the statement's rows, trimmed, blank ones
// left out; "管理员" alone when it lists none.
QStringList ReadSourceOperators(CQodbs* source, const QString& sql, QStringList& passedOver);

// Opens an Access file of another package read-only with the settings of the dialog's
// connection (none: defaults), its errors not shown: a file that is no Access file is passed
// over in silence.
bool OpenAccessSource(CQodbs& source, const QString& path, CQodbs* settingsFrom);

// The text is a name a statement may carry as a table: letters, digits and "_", not starting
// with a digit.
bool IsPlainSqlName(const QString& name);

// Notes a statement of the new file that failed, with the connection's reason.
void NoteFailedStatement(CQodbs* target, const QString& what, QStringList& passedOver);

// Whether the voucher's date lies in the converted year; one outside is listed and not written,
// so a year's file holds only its year.
bool IsVoucherDateInYear(const QString& date, int year, const QString& month, const QString& number,
                         QStringList& passedOver);

// Whether no other code of the list begins with the code (a leaf of the source's chart).
bool IsLeafCode(const QString& code, const QStringList& codes);

// The text as a number of the source: blanks around it ignored, 0 when it is none.
double SourceNumber(const QVariant& value);

// The year a year folder's name gives: four digits from 1900 to 9999; 0 for any other name.
int YearOfFolderName(const QString& name);
