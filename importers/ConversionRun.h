#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class CQodbs;

// Converts one year of a found set into the new data file target: true when the year is
// converted (rows passed over by rule do not make it fail); passedOver receives one line for
// each row left out, for the conversion list.
using QoYearConverter = std::function<bool(CQodbs* target, int year, QStringList& passedOver)>;

// The unit's folder under the target location, or why a conversion may not go there: no
// target, a unit name that is no folder name once cleaned ("", ".", ".."), a folder the login
// could not open, a link, or the folder of the open data file (openDataFile, "" when none).
QString CheckConversionTarget(const QString& targetFolder, const QString& unitName, const QString& openDataFile,
                              QString& unitFolder);

// One year into a new data file "<unitFolder>/<year>.<ext>" through the new-file runner
// (CreateBookFile): filled by the converter in one transaction with the administrator "101"
// ("管理员" when the converter left no "101") and his password. A year that fails anywhere
// leaves no file of its own; error receives why. A data file of the year found there is
// replaced only when the operator agreed to replace the folder's files (replaceConsented), and
// goes to the trash only once its successor is complete; without consent it is refused.
bool ConvertYearIntoNewFile(const QString& unitFolder, int year, const QString& password,
                            const QoYearConverter& convert, QStringList& passedOver, QString* error,
                            bool replaceConsented = false);

// What a whole run came to.
struct CCwChgRunResult {
    QList<int> converted;
    QMap<int, QString> failed;         // year, why
    QMap<int, QStringList> passedOver; // year, the rows left out
    QString listFile;                  // the conversion list, "" when nothing was left out

    // The closing message: the rows left out and where they are listed, the years that failed.
    QString Message() const;
};

// Every year in turn, each on its own: a year that fails does not stop the others, and keeps
// the data file it had. The rows left out are listed per year in "转换清单.txt" in the unit's
// folder (WriteConversionList). Where the operator agreed to replace the folder's files, the
// list of an earlier run goes to the trash first, whether this run lists anything or not: it
// no longer tells what the folder holds.
CCwChgRunResult RunConversion(const QString& unitFolder, const QList<int>& years, const QString& password,
                              const QoYearConverter& convert, bool replaceConsented = false);
