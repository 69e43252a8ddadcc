#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class CQodbs;
class CQords;
class CCwBill;

// What the importers of 用友7x, 用友U8, 金算盘 and A9 share beyond the common steps.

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

// The voucher numbers of one new data file: every number of the source is claimed first, then
// each voucher takes its own number while it is free and fits the four digits; a voucher whose
// number is taken already or does not fit gets the next free number of its month and class
// (after the highest one claimed), and the change is listed, old and new.
class CCwChgVoucherNumbers {
public:
    void Claim(const QString& month, const QString& letters, qint64 number);
    // The sequence the voucher gets ("" when the class has no number left, listed too).
    QString Take(const QString& month, const QString& letters, qint64 number, QStringList& passedOver);

private:
    QHash<QString, QSet<int>> m_claimed;
    QHash<QString, QSet<int>> m_taken;
};

// Whether the voucher's date lies in the converted year; one outside is listed and not written,
// so a year's file holds only its year.
bool IsVoucherDateInYear(const QString& date, int year, const QString& month, const QString& number,
                         QStringList& passedOver);

// Writes one converted voucher into the accounting book: the directory row, then the lines,
// merged (lines of one account, items and direction summed, as the voucher entry keeps them)
// or as they are. false when a statement fails (noted in passedOver).
bool WriteConvertedVoucher(CQodbs* target, CCwBill& header, QList<CQords>& lines, bool merge,
                           QStringList& passedOver);

// One opening row of the book (1 accounting, 2 cashier) of the year on the account with the
// items (K0 to K14, empty for none): the fixed summary, marks and operators; written only when
// it carries some quantity, foreign amount or money. 1 written, 0 too small, -1 failed.
int InsertOpeningRow(CQodbs* target, int book, int year, const QString& account, int direction,
                     const QStringList& items, double amount, double quantity, double foreign);
// The same row in the business month "yyyymm" whatever it carries, for books that open in a
// later month of the year. 1 written, -1 failed.
int InsertOpeningRowOfMonth(CQodbs* target, int book, const QString& month, const QString& account, int direction,
                            const QStringList& items, double amount, double quantity, double foreign);

// Whether no other code of the list begins with the code (a leaf of the source's chart).
bool IsLeafCode(const QString& code, const QStringList& codes);

// The text as a number of the source: blanks around it ignored, 0 when it is none.
double SourceNumber(const QVariant& value);

// The year a year folder's name gives: four digits from 1900 to 9999; 0 for any other name.
int YearOfFolderName(const QString& name);
