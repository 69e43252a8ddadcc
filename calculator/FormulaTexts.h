#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Small text services of formulas.
//
// An account-code text carries an account code list and up to 15 auxiliary code lists:
// 504;501\E201;205\F301\A01 is the account codes 504;501, group E (4) 201;205, group F (5)
// 301 and group A (0) 01. Groups A to O stand for the auxiliary columns K0 to K14.

// The number of auxiliary groups.
constexpr int kQoTaggedGroups = 15;

// The base text followed by "\" letter and part for each non-empty part among the first count.
QString JoinTaggedText(const QString& base, const QStringList& parts, int count);

// Splits the text (blanks removed, upper-cased) into its pieces: a piece that begins with an
// upper-case letter has that letter as its tag and the rest as its text; any other piece has
// tag 0. Returns the number of pieces.
int SplitTaggedPieces(const QString& text, QStringList& pieces, QList<QChar>& tags);

// Splits an account-code text into its plain codes (left in text) and the 15 group lists
// (parts, resized to 15); codes of the same group are joined with ";". False when a group
// letter after "O" stands in the text; what was gathered before it stays.
bool SplitTaggedText(QString& text, QStringList& parts);

// A cell of a report: column and row, both from 0.
struct QoCellRef {
    int column = 0;
    int row = 0;
};

// A cell name of the report language: one or two upper-case letters and one to three digits
// (B12 is column 1, row 11). Stricter than the spreadsheet reading of CellNames.h.
bool ParseCellRef(const QString& text, QoCellRef& cell);
// "A1:C3", or a single cell that is then both ends.
bool ParseCellRange(const QString& text, QoCellRef& first, QoCellRef& last);

// The function name (or "#" for a variable) at a position of a formula text, for finding the
// function under the cursor.
QString FormulaWordAt(const QString& text, int position);
