#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/database/QoConnInfo.h"
#include "foundation/records/CQoTableClass.h"
#include "foundation/records/CQords.h"
#include "foundation/util/OperatorMessages.h"
#include "shell/Opr.h"

#include <QString>

#include <memory>

class CQodbs;
class CQoQuestion;

// The identity row of a data file "SysTab" ("用户信息"): values 0 NA, 1 T1, 2 KJ, 3 AN, 4 PY,
// 5 MM, 6 JT, 7 T13.
class CSysTabTable : public CQoList {
public:
    CSysTabTable() : CQoList(QStringLiteral("CSysTab")) {}
    int GetRightNo(int nTab, int op) const override;
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
};

// The open data file as the application knows it: its identity row, how it was chosen at
// login (mode, kind, file or server), the operator who logged in, and the connection.
class CSysTab : public CQords {
public:
    enum { ColName = 0, ColMaster = 1, ColManager = 2, ColCode = 3, ColYear = 4, ColFirstYear = 5, ColClosed = 6,
           ColKeptYears = 7 };

    CSysTab();
    // The same with a connection of that kind; the record's own kind stays 0.
    explicit CSysTab(int kind);

    // The identity row and the system parameters of the data file; with yearly data files the
    // year must be the one PY held before. Messages only when show is set.
    bool Load(CQodbs* db = nullptr, bool show = true);
    // Opens the named data file of the record's kind (an SQLite path, or a server database)
    // and loads it and the operator; the year expected comes from the name. Without show a
    // failure is only kept as the connection's last error, for the caller to tell.
    bool OpenWithConnInfo(const QString& name, const CQoConnInfo& info, const QString& oprCode, bool show);
    // The connection of this record (own or adopted); null before opening.
    CQodbs* Connection() const { return db; }

    int Year() const { return GetInt(ColYear); }
    // How many earlier years a year carry-over keeps (T13, a number as text).
    int GetKeptYears() const;
    void SetKeptYears(int years);
    void SetYear(int year) { GetValue(ColYear).SetFromText(QString::number(year)); }

    // The data file of the next year beside this one when it exists, else "".
    void NextYearFileName(QString& out) const;
    // The data file of the year PY + offset beside this one when it exists, else "": the file
    // "<folder>/<year>.<ext>" of a local data file, or the database name with its last four
    // characters replaced by the year.
    void YearFileName(QString& out, int offset) const;

    // Reads how the last login was made; missing values give mode 0, kind 0, operator "101"
    // and the default data folder.
    void ReadLoginSettings();
    // Writes them after a successful login (a local data file also enters the recent list).
    void WriteLoginSettings();
    // The local data file of the last login on one: a server login leaves it in the settings.
    static QString StoredLocalDataFile();
    // Puts this data file at the head of the recent list (at most 6, no duplicates ignoring
    // case).
    void SaveRecentDataFile();

    // The automatic backup of this data file into the backup folder of the settings. Scheduled:
    // only when the settings have it on and its interval has passed since the last one (the
    // first check only records today), asking first when the server is on another computer.
    // Before an operation (prefix names it): always. With fileName the archive's name goes
    // there and nothing is shown. 1 when a backup was written (or the first date recorded).
    int AutoBackup(const QString& prefix, bool scheduled, QString* fileName);
    // Offers a backup before an irreversible operation named by prefix ("升级", "年度结转"). The
    // offer is a question left in question under the operation's consent bit; any answer but Yes
    // goes on without a backup. After a Yes the backup is made, what it made (or that it
    // failed) goes to told, and made is set, so that a later attempt of the same operation does
    // not make it again. 1 the caller may go on (declined, or the backup made), 0 it must stop
    // (the backup failed) or the question waits.
    int OfferBackupBeforeChange(const QString& prefix, CQoQuestion& question, int consent, QoToldMessages& told,
                                bool& made);
    // The same offer asked and its messages shown at once, for a dialog and the list services
    // that answer for one: 1 the caller may go on, 0 it must stop.
    int OfferBackupBeforeChange(const QString& prefix);

    COpr& Operator() { return m_operator; }
    const COpr& Operator() const { return m_operator; }

    int loginMode = 0;
    int dbKind = 0;
    QString dataFile;     // full path of the local data file, or the database name
    QString rootDir;      // root folder of the local data files
    QString dataFolder;   // folder of the local data file
    QString operatorCode; // the operator who logged in
    QString operatorName;
    QString unitName;     // the unit named in the data file
    int logSwitch = 1;
    int carryForwardMode = 0;
    // The server connection chosen at login; never its password.
    QString server;
    QString user;
    QString catalogue;
    CQodbs* db = nullptr; // the connection of the open data file

private:
    void ResetMembers();

    std::shared_ptr<CQodbs> m_ownDb;
    COpr m_operator;
};
