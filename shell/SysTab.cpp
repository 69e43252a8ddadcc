/*
 * Holds a data file's identity record together with what is needed to reach it: the connection,
 * the login settings and the operator. ReadLoginSettings fills the proposal for a login,
 * OpenWithConnInfo derives the expected year from the name, opens the connection and lets Load
 * compare that year with the stored one, and WriteLoginSettings keeps the choice for next time.
 * The methods for neighbouring years and for backups work on the connection in db, so they give
 * nothing useful until a data file is open. Backups run either on a schedule or as an offer before
 * a risky change, and both ways end in AutoBackup.
 */
#include "shell/SysTab.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/PathText.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/Opr.h"

#include "foundation/util/AppRegPath.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/QoRegKey.h"
#include "shell/RegSettings.h"
#include "shell/AutoBackup.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/CharWidth.h"

#include <QDir>

#include <optional>

namespace {

// The default serves both for a missing value and for text that is not a whole number; surrounding
// blanks are allowed, so " 2 " gives 2.
int readInt(CQoRegKey& reg, const QString& path, const QString& name, int def)
{
    QString text;
    if (!reg.ReadString(QoRegRoot::CurrentUser, path, name, text))
        return def;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : def;
}

} // namespace

int CSysTabTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    // Pos ties each column to its CSysTab index, and the class reads the record through those
    // indexes rather than through the order written here.
    columns << Col::Text(QStringLiteral("NA"), QStringLiteral("单位名称"), 100).Kind(QoKindName).Pos(CSysTab::ColName)
            << Col::Text(QStringLiteral("T1"), QStringLiteral("法定代表人"), 40)
                   .NotEmpty()
                   .Alias(QStringLiteral("Master"))
                   .Pos(CSysTab::ColMaster)
            << Col::Text(QStringLiteral("KJ"), QStringLiteral("主管"), 40)
                   .NotEmpty()
                   .Alias(QStringLiteral("Manager"))
                   .Pos(CSysTab::ColManager)
            << Col::Text(QStringLiteral("AN"), QStringLiteral("标识码"), 30).Pos(CSysTab::ColCode)
            << Col::Int(QStringLiteral("PY"), QStringLiteral("年度")).Pos(CSysTab::ColYear)
            << Col::Int(QStringLiteral("MM"), QStringLiteral("起始年度"))
                   .Alias(QStringLiteral("PY0"))
                   .Pos(CSysTab::ColFirstYear)
            << Col::Text(QStringLiteral("JT"), QStringLiteral("月结月"), 6).Pos(CSysTab::ColClosed)
            << Col::Text(QStringLiteral("T13"), QStringLiteral("结转时保留几年以前年度数据"), 8)
                   .Alias(QStringLiteral("KeepYears"))
                   .Pos(CSysTab::ColKeptYears);
    return int(columns.size());
}

int CSysTabTable::GetRightNo(int, int op) const
{
    // Turns an operation number into the number of the right it needs, whatever the table: 1 and 2
    // share right 1. An operation not listed gives 0, which differs from the -1 of operations 0
    // and 10.
    switch (op) {
    case 0: case 10: return -1;
    case 1: case 2: return 1;
    case 3: return 14;
    case 11: return 2;
    case 12: return 6;
    case 13: return 30;
    default: return 0;
    }
}

QString CSysTabTable::GetCaption(int) const
{
    return QStringLiteral("用户信息");
}

CSysTab::CSysTab() : CQords(QoTableClassOf<CSysTabTable>())
{
    ResetMembers();
}

CSysTab::CSysTab(int kind) : CSysTab()
{
    m_ownDb = std::make_shared<CQodbs>(kind);
}

void CSysTab::ResetMembers()
{
    loginMode = 0;
    rootDir = GetDefaultDataFolder();
    dataFile.clear();
    dataFolder.clear();
    dbKind = 0;
    server = QStringLiteral("(local)");
    user = QStringLiteral("sa");
    catalogue = QStringLiteral("master");
    logSwitch = 1;
    carryForwardMode = 0;
    m_operator.InitSchema();
    m_operator.SetCode(kOprAdministrator);
}

int CSysTab::GetKeptYears() const
{
    // The column is text, so the number is converted on each read and write.
    return StrToInt(GetStr(ColKeptYears));
}

void CSysTab::SetKeptYears(int years)
{
    // GetStr returns a reference here, so the assignment changes the record itself; it does not
    // write to the database.
    GetStr(ColKeptYears) = QString::number(years);
}

bool CSysTab::Load(CQodbs* on, bool show)
{
    CQodbs* conn = on ? on : db;
    if (!conn)
        return false;
    // Saved before Select overwrites the record with the stored row. The caller must therefore set
    // the year it expects beforehand, as OpenWithConnInfo does from the name.
    const int expected = Year();
    const int n = CQordsSql::Select(*this, conn, 0, QString());
    if (n < 0)
        return false;
    if (n == 0) {
        const QString text = QStringLiteral("数据文件“%1”中没有用户信息").arg(conn->GetDataFileName(true));
        conn->SetErrorText(text);
        if (show)
            conn->ShowLastError();
        return false;
    }
    // The status bar and the main window's title show this name: a reload after the data file's
    // information was changed must carry the new name to them.
    unitName = GetName();
    // These defaults stand when the data file has no settings row; they are set anew so that
    // values of a previously loaded file do not linger.
    logSwitch = 1;
    carryForwardMode = 0;
    CSysCsTab param;
    const int rows = param.LoadFirst(conn, 0, 0, QString(), QString(), QString(), false);
    if (rows < 0)
        return false;
    if (rows > 0) {
        // One number carries two settings: the last digit is the log switch and the rest the
        // carry-forward mode, so 21 gives switch 1 and mode 2.
        const int value = StrToInt(param.GetCsVal());
        logSwitch = value % 10;
        carryForwardMode = value / 10;
    }
    // Where data files are not split by year there is nothing to compare, and the year is held at
    // 0.
    if (!AreDataFilesYearly()) {
        SetYear(0);
        return true;
    }
    // Catches a file that was renamed or copied under another year: one opened as 2024 whose row
    // says 2023 is refused.
    if (Year() != expected) {
        const QString text = QStringLiteral("数据文件“%1”中的年度“%2”应为“%3”")
                                 .arg(conn->GetDataFileName(true))
                                 .arg(Year())
                                 .arg(expected);
        conn->SetErrorText(text);
        if (show)
            conn->ShowLastError();
        return false;
    }
    return true;
}

bool CSysTab::OpenWithConnInfo(const QString& name, const CQoConnInfo& info, const QString& oprCode, bool show)
{
    // Cleared first, so a year from an earlier data file cannot become the expected year of this
    // one.
    SetYear(0);
    const int kind = dbKind;
    if (kind != 0) {
        // A server database carries its year in the last four characters: "unit2024" gives 2024. A
        // local data file is named by the year alone, as in 2024.vqd.
        if (AreDataFilesYearly())
            SetYear(StrToInt(name.right(4)));
    } else if (AreDataFilesYearly()) {
        SetYear(StrToInt(GetFileNameOfPath(name, false)));
    }
    // A connection of the right kind is reused. When it is replaced, db must be set again straight
    // after, since it may still point at the old object.
    if (!m_ownDb || m_ownDb->GetKind() != kind)
        m_ownDb = std::make_shared<CQodbs>(kind);
    db = m_ownDb.get();
    // The guard is optional so that it exists only when messages are unwanted, yet lasts to the
    // end of the method and also covers Load and the operator.
    std::optional<CQoShowErrors> quiet;
    if (!show)
        quiet.emplace(db, false);
    if (!db->Open(name, info))
        return false;
    if (!Load(db, show))
        return false;
    if (m_operator.LoadOperator(db, false, false, oprCode) < 0)
        return false;
    if (m_operator.GetCode().isEmpty() || m_operator.GetCode() != oprCode) {
        m_operator.InitSchema();
        m_operator.SetCode(kOprAdministrator);
    }
    // The name, folder and server fields change only after the connection, the record and the
    // operator were all loaded, so a failed attempt does not put its name into the settings saved
    // later.
    dbKind = kind;
    dataFolder = kind == 0 ? GetFolderOfPath(name) : QString();
    dataFile = name;
    if (kind != 0) {
        server = info.server;
        user = info.user;
        catalogue = name;
    }
    unitName = GetName();
    operatorCode = m_operator.GetCode();
    operatorName = m_operator.GetName();
    return true;
}

namespace {

// The data file beside the one a record describes, for another year: a local data file by its
// folder, a server database by its name.
QString yearFileName(const CSysTab& record, int year, bool stepName)
{
    if (record.dbKind == 0) {
        QString folder = record.dataFolder.isEmpty() ? GetFolderOfPath(record.dataFile) : record.dataFolder;
        // Removes trailing separators so that "D:/data/" and "D:/data" both give
        // "D:/data/2025.vqd". A folder made of separators alone ends up empty and has no
        // neighbour.
        while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
            folder.chop(1);
        if (folder.isEmpty())
            return QString();
        CQoSession* app = GetQoSession();
        const QString ext = app ? app->GetDataFileExt() : QStringLiteral("vqd");
        return QStringLiteral("%1/%2.%3").arg(folder).arg(year).arg(ext);
    }
    QString name = record.dataFile;
    // Stepping works on the number in the name itself and ignores the year argument, so it suits
    // only the following year.
    if (stepName)
        return StepCodeNumber(name, true) ? name : QString();
    if (name.size() < 4)
        return QString();
    // Replaces the last four characters: "unit2024" with year 2023 gives "unit2023". A shorter
    // name cannot hold a year and gives none.
    return name.left(name.size() - 4) + ZeroPadInt(year, 4);
}

} // namespace

void CSysTab::NextYearFileName(QString& out) const
{
    out = yearFileName(*this, Year() + 1, true);
    // Only a data file that exists is a neighbour; a server that cannot be asked has none.
    if (!out.isEmpty() && !(db && db->DatabaseExists(out)))
        out.clear();
}

void CSysTab::YearFileName(QString& out, int offset) const
{
    // The offset may be negative: in 2024, -1 asks for 2023. For a server database the year at the
    // end of the name is replaced, not stepped as for the next year's file.
    out = yearFileName(*this, Year() + offset, false);
    if (!out.isEmpty() && !(db && db->DatabaseExists(out)))
        out.clear();
}

void CSysTab::ReadLoginSettings()
{
    const QString path = GetAppRegPath();
    CQoRegKey reg;
    loginMode = readInt(reg, path, QStringLiteral("LoginMode"), 0);
    dataFile = StoredLocalDataFile();
    dbKind = readInt(reg, path, QStringLiteral("DBType"), 0);
    if (!reg.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("Opno"), operatorCode))
        operatorCode = kOprAdministrator;
    // The login dialog proposes the operator who logged in last, not the administrator.
    m_operator.InitSchema();
    m_operator.SetCode(operatorCode);
    if (!reg.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("RootDir"), rootDir))
        rootDir = GetDefaultDataFolder();
    reg.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("ADO_DSN"), server);
    ReadAdoLinkSettings(1, server, user, catalogue);
}

QString CSysTab::StoredLocalDataFile()
{
    QString file;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DataDir"), file);
    return file;
}

void CSysTab::WriteLoginSettings()
{
    const QString path = GetAppRegPath();
    CQoRegKey reg;
    reg.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("LoginMode"), QString::number(loginMode));
    reg.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("DBType"), QString::number(dbKind));
    reg.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("Opno"), operatorCode);
    // A server login returns early and leaves the stored local folder, file and recent list alone,
    // so the last local data file is still proposed when the user goes back to it.
    if (dbKind != 0) {
        reg.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("ADO_DSN"), server);
        WriteAdoLinkSettings(dbKind, server, user, catalogue);
        return;
    }
    reg.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("RootDir"), rootDir);
    reg.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("DataDir"), dataFile);
    SaveRecentDataFile();
}

void CSysTab::SaveRecentDataFile()
{
    QStringList roots;
    QStringList files;
    ReadRecentDataFiles(roots, files);
    // Runs backwards because removing an entry shifts those behind it. The two lists are parallel,
    // so each removal is made in both at the same index. Case is ignored, so one file spelled two
    // ways stays one entry.
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        if (files[i].compare(dataFile, Qt::CaseInsensitive) == 0) {
            files.removeAt(i);
            roots.removeAt(i);
        }
    }
    // Cut to five before the current file is put in front, which keeps the list at six at most.
    // Dropping the duplicate first means reopening a listed file pushes no other one out.
    if (files.size() >= 6) {
        files = files.mid(0, 5);
        roots = roots.mid(0, 5);
    }
    files.prepend(dataFile);
    roots.prepend(rootDir);
    const QString path = GetAppRegPath();
    const QString rootKey = path + QStringLiteral("\\RecentlyRoot");
    const QString fileKey = path + QStringLiteral("\\RecentlyFile");
    CQoRegKey reg;
    // Old values are deleted before writing, or numbers beyond the end of a shorter list would
    // survive.
    reg.DeleteAllValues(QoRegRoot::CurrentUser, rootKey);
    reg.DeleteAllValues(QoRegRoot::CurrentUser, fileKey);
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Values are named from "1", the most recent file, and the same name links a root to its
        // file in the two keys.
        const QString name = QString::number(i + 1);
        reg.WriteString(QoRegRoot::CurrentUser, rootKey, name, roots[i]);
        reg.WriteString(QoRegRoot::CurrentUser, fileKey, name, files[i]);
    }
}

// ----------------------------------------------------------------------------- automatic backups

int CSysTab::AutoBackup(const QString& prefix, bool scheduled, QString* fileName)
{
    CQoSession* app = GetQoSession();
    if (db == nullptr || !db->IsOpen() || app == nullptr)
        return 0;
    // The server's clock is used, so computers whose own clocks differ agree on the day of the
    // last backup.
    const QString now = db->GetServerTime(QStringLiteral("%Y%m%d%H%M%S"));
    int mode = 1;
    int interval = 1;
    QString folder;
    ReadBackupSettings(GetAppRegPath(), &mode, &interval, &folder, nullptr);
    // Mode 0 turns off only the scheduled backups; one made before a change still goes ahead.
    if (scheduled && mode == 0)
        return 0;
    CSysCsTab lastRow;
    QString last;
    if (lastRow.LoadFirst(db, 0, 1, QString(), QString(), QString(), false) > 0)
        last = lastRow.GetCsVal().trimmed();
    // Replaces the stored day in one transaction, so a failed insert does not lose the former one.
    // Only the day is kept: 20240315093000 is stored as 20240315.
    auto recordToday = [&] {
        CQoTransaction trans(db);
        CSysCsTab row;
        return trans && row.DeleteRows(db, 0, 1, QString(), QString(), QString()) >= 0
            && row.InsertRow(db, 0, 1, QStringLiteral("最近一次数据备份时间"), now.left(8), QString()) && trans.Commit();
    };
    if (scheduled) {
        // Three outcomes: a negative result only records today as the starting day and makes no
        // backup, 0 means not due yet, and a positive one goes on to the backup.
        const int due = CheckBackupDue(last, now.left(8), interval);
        if (due < 0)
            return recordToday() ? 1 : 0;
        if (due == 0)
            return 0;
        // On a local server the backup runs without asking. Elsewhere any answer but Yes ends here
        // with nothing recorded, so the question returns at the next scheduled call.
        if (!db->IsLocalServer()
            && QoAskOnUiThread(QStringLiteral("按例需要做数据备份了，现在就做吗？"), QoMsgYesNoCancel) != QoAnswerYes)
            return 0;
    }
    const QoArchiveWriter& write = GetQoArchiveWriter();
    bool ok = false;
    QString name;
    // Without a registered writer, or when the folder cannot be made, ok stays false and the
    // failure is reported below like a failed write.
    if (write && QDir().mkpath(folder)) {
        QStringList unit;
        db->QueryColumns(QStringLiteral("Select Max(NA) From SysTab"), &unit, 1);
        // Characters that file names may not contain are turned into their full-width forms, so
        // the unit's name stays readable in the file name.
        const QString unitName = ToFullWidthChars(unit.isEmpty() ? QString() : unit.first().trimmed(),
                                                  QStringLiteral("/\\:?*\"<>|"));
        name = AutoBackupFileName(folder, unitName, now, BackupFileTag(db, prefix), Year(), app->GetDataFileExt());
        ok = write(db, name, app->ProductKind(), Year(),
                   QStringLiteral("%1(%2)").arg(m_operator.GetName(), m_operator.GetCode()));
    }
    // A caller that passes fileName gets the path, or an empty text on failure, and no message
    // appears: it reports the outcome itself.
    if (fileName)
        *fileName = ok ? name : QString();
    else if (scheduled)
        QoShowOnUiThread(ok ? QStringLiteral("按例执行备份成功，备件：\n%1").arg(name) : QStringLiteral("按例执行备份失败！"),
                         int(ok ? QoMsgKind::Info : QoMsgKind::Error));
    else
        QoShowOnUiThread(ok ? QStringLiteral("执行此操作前，已为你作了一次数据备份，备件：\n%1").arg(name)
                            : QStringLiteral("执行操作前备份数据失败！"),
                         int(ok ? QoMsgKind::Info : QoMsgKind::Error));
    if (!ok)
        return 0;
    // Recorded after an unscheduled backup too, so the next scheduled one is counted from this
    // day.
    recordToday();
    return 1;
}

int CSysTab::OfferBackupBeforeChange(const QString& prefix, CQoQuestion& question, int consent, QoToldMessages& told,
                                     bool& made)
{
    // The operation may be run again from the start for a later question; made keeps such a run
    // from producing a second backup. A declined offer lets the change go on.
    if (made || question.IsDeclined(consent))
        return 1;
    // The first run only raises the question and returns 0; the caller asks it and calls again,
    // and then the answer is found under the same consent bit.
    if (!question.IsGranted(consent)) {
        question.Raise(QStringLiteral("执行此操作前，是否需要做一次数据备份？"), consent, QoMsgYesNoCancel,
                       CQoQuestion::DeclineGoesOn);
        return 0;
    }
    if (db == nullptr)
        return 0;
    QString copy;
    QString archive;
    bool archived = false;
    {
        // Single use is needed for both the copy and the archive. The enclosing block ends it
        // before the result is put together and the change itself begins.
        CQoSingleUser alone(db);
        if (!alone)
            return 0;
        // A local server gets a copy of the database besides the archive file. Other kinds rely on
        // the archive alone.
        if (db->IsLocalServer()) {
            // The copy was asked for and failed: the change must not go on as if it were backed up.
            bool copied = false;
            {
                CQoShowErrors quiet(db, false);
                copied = db->CopyDatabase(BackupFileTag(db, prefix), &copy);
            }
            if (!copied) {
                told << CQoToldMessage{QoMsgKind::Error, QStringLiteral("数据备份失败！\n%1").arg(db->GetLastError())};
                return 0;
            }
        }
        // Passing the archive pointer keeps AutoBackup silent, so its outcome joins the messages
        // collected here.
        archived = AutoBackup(prefix, false, &archive) == 1;
    }
    // One of the two backups is enough: a failed archive stops the change only where no database
    // copy was made.
    if (copy.isEmpty() && !archived) {
        told << CQoToldMessage{QoMsgKind::Info, QStringLiteral("数据备份失败！")};
        return 0;
    }
    QString text = QStringLiteral("备份件：");
    if (!copy.isEmpty())
        text += u'\n' + copy;
    if (archived)
        text += u'\n' + archive;
    told << CQoToldMessage{QoMsgKind::Info, text};
    // Set only on success, so a run that failed tries the backup again when it is repeated.
    made = true;
    return 1;
}

int CSysTab::OfferBackupBeforeChange(const QString& prefix)
{
    // These live outside the lambda because it is run again after the operator's answer and must
    // find that answer, the collected messages and the made flag.
    CQoQuestion question;
    QoToldMessages told;
    bool made = false;
    return AskShowAndRetry(question, told, [&] { return OfferBackupBeforeChange(prefix, question, 1, told, made); });
}
