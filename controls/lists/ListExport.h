#pragma once

#include <QString>

class CQodbs;
class QTreeWidget;

// Asks for a file and writes the list's headings and rows to it as a tab-separated text file
// (UTF-16 with a byte-order mark). An empty list gives "空文档！". Returns true when a file was
// written.
bool ExportList(int id, QTreeWidget* list, const QString& title, CQodbs* db);

// The text the export writes: headings, then one line per row, cells separated by tabs.
QString ListToText(QTreeWidget* list);
