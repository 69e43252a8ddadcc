#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class CQodbs;
class CQoImportTally;
struct CQoConvertedBook;

// Writes a checked book (CheckConvertedBook) into the data file of the connection, which the
// new-file runner has just made with its modules' tables and first rows: the unit's name cut to
// the width the book gives (and its representative and head where named), the operators (WriteConvertedOperators; none where the vouchers give the data file's operators by
// code) and the reviewer of posted vouchers the book names where the file lacks him
// (EnsureConvertedOperator), the business months, the foreign currencies, the chart
// with its auxiliary modes (the accounts' classes guessed unless the book keeps them), the item
// classes with their catch-all items, the voucher classes, the openings, the vouchers with their directory rows and the
// cashier book with the cashier's chart it uses. The accounts the book marks kept (a chart kept
// whole is not touched at all), and items and currencies the file holds already, stay as they are,
// but where the book's item classes replace the file's groups and their items. The chart is read
// once for all openings, and the rows go a batch at a time (CQoRowBatches), so that the statements
// do not grow with the vouchers. Runs inside the caller's transaction; false when a statement or a
// batch fails (the connection's last error says why), the failed batch leaving none of its rows.
// passedOver receives a line for each opening the data file passed over.
bool WriteConvertedBook(CQodbs* target, const CQoConvertedBook& book, QStringList& passedOver);

// Checks the book (CheckConvertedBook), lists what the check took out and writes the rest; a
// book the check refuses whole writes nothing and leaves its reason as the target's error.
bool CheckAndWriteConvertedBook(CQodbs* target, CQoConvertedBook& book, QStringList& passedOver);

// The chart of the data file into the book as accounts it keeps: the source's accounts of those
// codes are not read, and its lines may stand on them. false when the chart cannot be read.
bool KeepDataFileChart(CQodbs* db, CQoConvertedBook& book);

// The book checked (CheckConvertedBook), what the check refused told in the tally, and written
// (WriteConvertedBook) into the data file of the connection inside the caller's transaction,
// with what the writer passed over told in the tally too. false with the message as the
// connection's last error when the check refuses the whole book or a row is not written.
bool WriteBookIntoDataFile(CQodbs* target, CQoConvertedBook& book, CQoImportTally& tally);

// ---- The new-file runner ----
// Fills the new data file inside the runner's transaction; passedOver receives one line for
// each row left out, for the conversion list.
using QoNewBookFiller = std::function<bool(CQodbs* target, QStringList& passedOver)>;

struct CQoNewBookFile {
    QString folder;   // the unit's folder; made when missing, and taken away again on failure
    int year = 0;
    QString password; // the administrator's; never empty
    // An existing data file of that name is replaced only when the operator agreed to it; it
    // goes to the trash once its successor is complete. Without consent it is refused.
    bool replaceConsented = false;
};

struct CQoNewBookResult {
    QString created;        // the new data file
    QString error;          // why none was made
    QStringList passedOver; // the rows left out
};

// One year into a new data file "<folder>/<year>.<ext>": the password checked
// (RefuseAdministratorPassword) before anything is made; built under a temporary name with every
// module's tables and first rows; filled, the administrator "101" made sure of ("管理员" when the
// filler left none) and given the password, all in one transaction; then the version marks and
// only then the final name. A failure anywhere leaves no file and no folder it made.
bool CreateBookFile(const CQoNewBookFile& request, const QoNewBookFiller& fill, CQoNewBookResult& result);

// The rows a run left out, by year, listed in "转换清单.txt" in the unit's folder: each year under
// "<year>年度：", each row indented below it. Where the operator agreed to replace the folder's
// files, the list of an earlier run goes to the trash first, whether this run lists anything or
// not: it no longer tells what the folder holds; one that cannot go is not written over. The
// list's path, "" when nothing was left out, or the path followed by "（未能写入）" when the list
// could not be written.
QString WriteConversionList(const QString& unitFolder, const QMap<int, QStringList>& passedOver,
                            bool replaceConsented);

// The book checked, its refusals listed with what the writer passed over, and written through
// CreateBookFile. A book the check refuses whole makes no file.
bool WriteBookIntoNewFile(const CQoNewBookFile& request, CQoConvertedBook book, CQoNewBookResult& result);
