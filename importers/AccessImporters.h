#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class CQodbs;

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
