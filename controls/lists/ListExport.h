#pragma once

#include <QList>
#include <QString>

class CQodbs;
class QTreeWidget;
struct QoListPageSettings;

// The export command of lists and list views: needs the right to export documents; an empty
// list gives "空文档！". Asks for a file with the save-as dialog and writes the list's headings
// and rows as a text file, an Excel workbook, a database file or a PDF file. Every writer
// writes beside the chosen file and puts its file in place only when it is complete, so a
// failure leaves no half file and the old file as it was; the operation-log line follows a
// written file. The page settings of the id give the title, fonts and paper. Returns true when
// a file was written.
bool ExportList(int id, QTreeWidget* list, const QString& title, CQodbs* db);

// The text the text export writes: one line per row (no heading line, no line end after the
// last row), cells separated by tabs.
QString ListToText(QTreeWidget* list);

// How a column is written to a workbook, a database or a PDF: as numbers with that many
// decimals, or as text (decimals -1). Only a right-aligned column whose every non-empty cell
// is a plain number (without leading "0"; "," ignored) is a number column. longest: the
// characters of its longest cell.
struct QoListColumnKind {
    int decimals = -1;
    int longest = 0;
    bool IsNumber() const { return decimals >= 0; }
};
QList<QoListColumnKind> ListColumnKinds(QTreeWidget* list);
// A cell as the exports read it: trailing white space removed.
QString ListCellText(QTreeWidget* list, int row, int column);

// The writers; each writes the file at path and reports its own failure, naming shownPath (the
// file the user chose) where the message names a file.
bool ExportListToText(QTreeWidget* list, const QString& path, const QString& shownPath);
bool ExportListToExcel(QTreeWidget* list, const QString& path, const QoListPageSettings& set);
// A new SQLite file with one table, one column per heading (both names normalised).
bool ExportListToDatabase(QTreeWidget* list, const QString& path, const QString& tableName, const QString& shownPath);
bool ExportListToPdf(QTreeWidget* list, const QString& path, const QoListPageSettings& set);
