#pragma once

#include <QString>

#include <functional>

class CQoDoc;
class CQoExcelBook;
class CQoPageSet;
class QWidget;

// Save As of a table document as the form view shows it: its shown columns and body rows, each
// cell as its display text. The writers write the file at path (a file beside the chosen one,
// put in place by the caller) and report their own failure, naming shownPath.

// The command: asks for the file and its type (text, Excel 97-2003, Excel, database, PDF) with
// the export title as its name, lets the document refuse, and runs the writer under the busy
// indicator. The document's page settings become a copy of the view's. The operation log gets
// "“title”导出：“path”" only for a file in place. True when a file was written. A view gives
// pdfPages, which writes the pages it prints (as its preview shows them) into the file; without
// it the document's own fixed layout is written.
bool ExportFormView(CQoDoc& doc, const CQoPageSet& viewPageSet, const QString& exportTitle, QWidget* parent = nullptr,
                    const std::function<bool(const QString& path)>& pdfPages = {});

// UTF-16LE with a byte-order mark: rows joined by CR LF (none after the last), cells by TAB.
bool ExportFormViewText(CQoDoc& doc, const QString& path, const QString& shownPath);
// A new SQLite file with one table named after the file, one column per shown column named
// after the template's column; names are quoted, values bound, all rows in one transaction.
// A refused row leaves no file.
bool ExportFormViewTable(CQoDoc& doc, const QString& path, const QString& shownPath);
// An .xlsx workbook (also for type 1) with one sheet "Sheet1".
bool ExportFormViewExcel(CQoDoc& doc, const QString& path);
bool ExportFormViewPdf(CQoDoc& doc, const QString& path);

// Lays the document out on a new sheet of the book: title, header fields, column-header blocks,
// body, totals and footer fields, framed by a double line. 1, or 0 when no sheet can be added.
int WriteExcelSheet(CQoDoc& doc, CQoExcelBook& book, const QString& sheetName);
