#pragma once

#include <QString>
#include <QStringList>

class CQodbs;
class CQoQuestion;

// The printers registered in a data file (group 4001 of SysCsTab) under the administrator's own
// names, and the rows every printer has in the printer-specific tables: QoFont, QoPageSet,
// FieldWidth and SysPrtCs. While no printer is registered those rows carry the empty name.
// The operations are quiet: a failure leaves its text in the connection's last error.

// The name as stored and compared: without the blanks, tabs and line breaks around it.
QString TrimPrinterName(const QString& name);

// Registers a printer; the first one takes the rows kept without a printer. Nonzero on success.
int AddPrinter(CQodbs* db, const QString& name);
// Renames a registered printer and its rows; a name already registered is refused.
int RenamePrinter(CQodbs* db, const QString& oldName, const QString& newName);
// Deletes a printer with its rows; the last one gives its rows back to the empty name.
int DeletePrinter(CQodbs* db, const QString& name);
// The same, each in a transaction of its own that is rolled back on failure, the reason left
// in the connection for the caller to show.
int AddPrinterInTrans(CQodbs* db, const QString& name);
int RenamePrinterInTrans(CQodbs* db, const QString& oldName, const QString& newName);
int DeletePrinterInTrans(CQodbs* db, const QString& name);

// Brings a printer of another data file (source) into this one with its rows, in a transaction
// of its own; the settings kept here without a printer get a name first. A printer of the same
// name is replaced only after a Yes to the question left for the caller. Nonzero on success;
// 0 with the reason in the connection or the question pending, nothing changed.
int PastePrinterInTrans(CQodbs* db, CQodbs* source, const QString& name, CQoQuestion& question);

// Gives the rows of one printer (the empty name: the rows without a printer) to another name.
int MovePrinterRows(CQodbs* db, const QString& oldName, const QString& newName);
// Deletes the rows of one printer.
int DeletePrinterRows(CQodbs* db, const QString& name);
// Copies one printer's rows from another data file.
bool CopyPrinterRows(CQodbs* target, CQodbs* source, const QString& name);

// The printer-specific tables in the order they are worked on.
QStringList PrinterTables();

// Makes 打印机管理 (command 43168) open the printers dialog.
void InstallPrintersDialog();
