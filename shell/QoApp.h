#pragma once

class CQoAppSession;
class CQoListServices;

#include "controls/app/KelApp.h"
#include "shell/AppSession.h"
#include "shell/QoDlgPosStore.h"
#include "shell/SysTab.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class CCaculate;
class CQoArchive;
class CQoDataType;
class CQoMainFrm;
class CQodbs;
class QThread;
struct CQoTable;

// One background task: its thread and its name. A finished task stays in the application's
// list for the rest of the run.
struct CQoThread {
    std::shared_ptr<QThread> handle;
    QString name;
    bool IsRunning() const;
};

// The general application class: the product's identity, the registered module data types,
// the open data file with its operator, the dialog positions and the background tasks, and
// the start-up and exit sequences. The program creates exactly one object of its product
// class beside its QApplication.
class CQoApp : public CKelApp {
public:
    CQoApp();
    ~CQoApp() override;

    // Start-up: true enters the event loop, false ends the program. args are the program's
    // arguments without the program name.
    virtual bool InitInstance(const QStringList& args);
    virtual int ExitInstance();

    // The command line: none or one data-file name starts the program (file gets the name, or
    // stays empty), optionally after "--print-to PRINTER", the printer of quick prints (printTo
    // gets it); anything else (another option, two names) ends it before the login.
    static bool ParseCommandLine(const QStringList& args, QString* file, QString* printTo = nullptr);

    // Framework services.
    CQodbs* GetDb() override;
    int GetDbKind() override;
    QString GetRegistryPath() override;

    void GetEmptyText(QString& out) const { out.clear(); }
    // The product offers no group accounting; the term is "内部核算单位".
    virtual int IsGroupMode(QString* term);
    // Whether a unit may be chosen in the unit selectors: only with group accounting.
    virtual bool AllowsUnitChoice() { return IsGroupMode(nullptr) != 0; }
    // The login: the data-file dialog chooses the data file and checks the operator, then the
    // connection is opened, the operator's rights and menus loaded and the function tree
    // rebuilt. file is a data file named on the command line, or empty. True when a data file
    // is open and the operator logged in.
    virtual bool Login(const QString& file);
    virtual void SetProductIdentity();
    virtual void RegisterDataTypes();

    virtual int GetVersionNumber() const { return 15; }
    QString GetVersionName() const { return VersionNameOf(GetVersionNumber()); }
    static QString VersionNameOf(int version) { return QoVersionName(version); }
    virtual int GetBuildNumber() const { return 7; }
    virtual int IsYearlyDataFile() const { return 1; }
    virtual int HasMonthEndClosing() const { return 0; }
    virtual int HasSharedSubjects() const { return 1; }
    virtual int GetMaxKeptYears() const { return 10; }
    int GetLowestUpgradableVersion() const { return m_lowestUpgradable; }

    // Recomputes which modules the operator may use and refreshes the frame's title. Until
    // operators and their disabled menus exist every module stays enabled.
    virtual void UpdateModuleAvailability();
    virtual void InitRecordCaches();
    // Every module's rights; a module's two-character codes get its id as two digits in front.
    void GetAllRights(QStringList& codes, QStringList& names);

    // Rights and the operation log for the controls and modules.
    // Whether the current operator holds the right; a right the module does not list is
    // refused ("不明权限" and the two digits), a module that is not registered answers 0.
    int CheckModuleRight(int moduleId, int rightCode, int showMessage) override;
    // A log line of the management module, task 29.
    int LogEvent(const QString& text) override;

    // ---- Services over all modules ----
    // Appends the tables of the listed modules (every module for an empty list); the count.
    virtual int GetTables(QList<CQoTable>& out, const QList<int>& modules = {});
    // Creates every module table the data file lacks; 1 when all exist afterwards.
    virtual int CheckTables(CQodbs* db);
    // Every enabled module's check; 0 if any refused (all are still asked).
    virtual int OnDataFileOpened(CQodbs* db);
    virtual int InitNewDataFile(CQodbs* db, int mode);
    // Upgrades an older data file in one transaction: missing tables, each module's upgrade,
    // then the version marks. 0 leaves the data file as it was.
    virtual int RepairTables(CQodbs* db, int version, int build);
    // The same with the whole data file kept aside until it is done (a local data file is
    // held exclusively and copied), so that even what the engine cannot roll back is undone;
    // not inside a transaction. 0 leaves the data file as it was, the reason in the connection.
    int UpgradeWholeDataFile(CQodbs* db, int version, int build);
    // -3 no marks or unreadable, -2 newer file, -1 too old to upgrade, 1 older (upgrade
    // offered), 0 same; the text to show is the connection's error text.
    virtual int CheckDataFileVersion(CQodbs* db, int* version, int* build);
    virtual int WriteDataFileVersion(CQodbs* db);
    // Asks every module about an operation on the period; whether to go on. Questions and
    // objections come back to the caller (SessionConfirmWithModules).
    virtual int ConfirmWithModules(CQodbs* db, int year, int month, CQoQuestion& question, QString* refusal,
                                   QoModuleQuestions modules = QoModuleQuestions::Asked,
                                   int goOnConsent = kQoModulesGoOnConsent);
    // The first positive count of rows in the period ("yyyy" or "yyyymm"), 0, or -1.
    virtual int CountPeriodRows(CQodbs* db, const QString& period);
    // How many modules use the item (their captions as the connection's error text), or -1.
    virtual int FindModulesUsing(CQodbs* db, const QString& item);
    virtual int PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod);
    virtual int CallModulesTableStep(int step, const QString& text, const QVariant& value, const QString& text2,
                                     QString& out, const QString& moduleIds);
    virtual void JoinModuleTexts(QString& out);
    // Deletes the rows of the years first..last (a negative year leaves that side open) from
    // every module table, all or nothing; mode 1 is the clearing mode. 0 on failure.
    virtual int DeleteRangeInTables(CQodbs* db, int mode, int firstYear, int lastYear);
    // Copies every module table without periods from source into target, then lets each
    // module copy what else it keeps for the year; all or nothing, the source only read.
    virtual int CopyYearlessTables(CQodbs* target, CQodbs* source, int year);
    // Asks every module to merge its books of source into target (CQoDataType::CopyBooksFrom),
    // inside the caller's transaction on target. The number of modules that took data, their
    // captions in captions; -1 at the first failure, why in target's last error.
    virtual int CopyModuleBooks(CQodbs* target, CQodbs* source, QStringList* captions);
    // The merge of one year's data file into another: CopyModuleBooks with the captions joined
    // by "、" in *captions.
    int MergeDataFiles(CQodbs* target, CQodbs* source, QString* captions = nullptr);
    // Each module's clearing, then the rows of the years first..yearAfterLast-1; all or nothing.
    virtual int ClearPeriodData(CQodbs* db, int firstYear, int yearAfterLast);
    // Moves the years from firstNewYear on into the new data file and ends the old one with
    // lastKeptYear. A failure leaves both data files as they were, and why in newDb's last error.
    // beforeOldCommit runs once the new data file is committed, while the old one's transaction
    // is still open (the new file takes its final name there); its failure undoes the old one's.
    virtual int SplitYearData(CQodbs* oldDb, CQodbs* newDb, int lastKeptYear, int firstNewYear,
                              const std::function<bool()>& beforeOldCommit = {});
    // The first nonzero answer of the modules to a formula function, else 0.
    virtual int CallModuleFunction(CCaculate* calc, const QString& name, const QString& args, QString& value, int& type);
    // Every module's consent to the operation on the record; 0 at the first refusal.
    virtual int CheckAllModules(CQodbs* db, int nTab, int operation, const CQords* record, const CQords* other);
    // The archive entries of every enabled module; their count, or -1.
    virtual int GetProvidableItems(CQodbs* db, QList<CQoArchive>& items);
    // An application command the frame does not handle itself; 0 when nobody handled it.
    virtual int OnAppCommand(int commandId);
    // Whether the command can run now; a command whose dialog nobody has installed is off.
    virtual bool IsAppCommandEnabled(int commandId);

    // ---- Dialogs that other parts of the program bring along for the application commands ----
    // The dialog of an application command (43108 data-file information, 43110 business month,
    // 43162 data information, 43168 printers, 43104 the operator management dialog); it runs
    // modally on the open connection and answers whether it ended with OK. An empty one takes
    // the dialog away.
    using CommandDialog = std::function<bool(CQodbs* db)>;
    void SetCommandDialog(int commandId, CommandDialog dialog);
    bool HasCommandDialog(int commandId) const;
    // The salary income-tax calculator (43039): the value, the result text; 1 for OK.
    using IncomeTaxDialog = std::function<int(CQodbs* db, int value, QString* result)>;
    void SetIncomeTaxDialog(IncomeTaxDialog dialog) { m_incomeTaxDialog = std::move(dialog); }
    // 0 at once without an open data file or without the calculator; else the calculator's answer.
    int ShowIncomeTaxDlg(int value, QString* result) override;
    // Save As of documents: right 12 of the management module.
    int CanExportDocuments() override;
    // Operator management (43104): the administrator only, with no document open; the function
    // tree shows menu rights meanwhile and comes back on the item it was on.
    void OnOperatorManagement();
    // The operator's own password (43105).
    void OnOperatorPassword();
    // Whether the frame may close (or a re-login begin): CheckUnfinishedTasks.
    virtual bool CanCloseWithTasks();

    // ---- Background tasks ----
    // A background task runs on a thread of its own with a connection of its own to the open
    // data file (null when none is open). It checks QoTaskStopRequested between its steps and
    // returns when asked, leaving nothing uncommitted; it never touches a window.
    using BackgroundRoutine = std::function<void(CQodbs* db)>;
    // Starts the task and lists it under its name; a task that could not be started is not
    // listed and its handle is null.
    CQoThread StartBackgroundTask(const QString& name, BackgroundRoutine routine);
    // 1 when the caller may go on: no task is running, or the operator chose to stop the
    // running ones (each is asked and waited for) or to wait for them; 0 when he went back.
    int CheckUnfinishedTasks();

    // ---- Login ----
    // Shows the login dialog on record (a copy of the application's data-file record) and
    // answers whether it ended with OK; *newDataFile tells the automatic login after a new
    // data file or year file was made in it.
    using LoginDialogRunner = std::function<bool(CSysTab& record, bool* newDataFile)>;
    // Replaces the login dialog (tests drive the login through it); an empty runner brings the
    // real dialog back.
    void SetLoginDialogRunner(LoginDialogRunner runner);
    // Command 43100: a new login, refused while a document window is active.
    void OnLoginCommand();
    // The scheduled backup started after every login.
    virtual void StartBackupTask();
    // Starts the updater lying beside the program ("qolt-update") with the program's folder,
    // names, version and build, the update mode and the reason (0 after a login, 1 after a newer
    // program was written beside ours); false when it is missing or would not start.
    virtual bool LaunchUpdater(int reason);
    // Keeping the program current at login: a data file on this computer starts the updater; the
    // server computer first stores its program for the clients; a client takes a newer program
    // from the server and then ends.
    void RunProgramUpdate(CQodbs* db);
    // The background task's work on its own connection: the scheduled backup on a copy of the
    // data-file record, then every enabled module's periodic check.
    virtual void RunScheduledBackup(const CSysTab& record, CQodbs* db);
    // Closes the open data file's connection; nothing is open afterwards.
    void CloseDataFile();
    // Counts the marks of InitRecordCaches; a cache reloads when the count moved on.
    int RecordCacheGeneration() const { return m_cacheGeneration; }

    // Identity.
    int ProductKind() const { return m_productKind; }
    QString GetIdentityPrefix() const { return m_identity[0]; }
    QString GetDataFileExt() const { return m_identity[1]; }
    QString GetDataFileDesc() const { return m_identity[2]; }
    QString GetInternalName() const { return m_identity[3]; }
    QString GetProductTitle() const { return m_identity[4]; }
    // "A" for a local data file, "S" for any other kind.
    QString GetDbKindLetter();
    QString AppId() const { return m_appId; }

    // The module data types in registration order.
    QList<CQoDataType*> DataTypes() const;
    // Takes ownership and appends; CQoDataType::Register calls it.
    void AddDataType(std::unique_ptr<CQoDataType> type);

    CSysTab& SysTab() { return m_sysTab; }
    // The data file the program is logged into (its kind, name and server), also while a
    // re-login has its connection closed; the kind is -1 before the first login.
    int LoggedInKind() const { return m_loggedInKind; }
    QString LoggedInDataFile() const { return m_loggedInFile; }
    QString LoggedInServer() const { return m_loggedInServer; }
    CQoDlgPosStore& DlgPosStore() { return m_dlgPos; }
    QList<CQoThread>& Tasks() { return m_tasks; }
    CQoMainFrm* MainFrame() const { return m_mainFrame; }

    bool IsStarting() const { return m_starting != 0; }
    int AppLook() const { return m_appLook; }
    void SetAppLook(int look) { m_appLook = look; }
    int SurfaceIndex() const { return m_surfaceIndex; }
    bool RecordCacheNeedsReload(int which) const { return m_cacheReload[which & 1] != 0; }
    void SetRecordCacheLoaded(int which) { m_cacheReload[which & 1] = 0; }

    // Kinds of related data files (base finance, group summary) and the archive word.
    const QStringList& RelatedKinds() const { return m_relatedKinds; }
    QString ArchiveWord() const { return m_archiveWord; }

protected:
    // Makes the main frame; the product's own frame class may stand in.
    virtual CQoMainFrm* CreateMainFrame();
    // What the login sends the main window (the commands of a newly made data file).
    virtual void SendMainWindowCommand(int commandId);
    // A re-login whose data file cannot be opened again, and after which no other data file
    // was chosen, ends the program (the operator has been told why).
    virtual void EndProcessAfterFailedReopen();
    // A client whose newer program is waiting for the updater ends at once.
    virtual void EndProcessForUpdate();
    void SetIdentity(int kind, const QString& prefix, const QString& ext, const QString& desc, const QString& name,
                     const QString& title);

    QString m_appId;

private:
    void DestroyMainFrame();

    int m_starting = 0;
    int m_appLook = 0;
    int m_surfaceIndex = 0;
    int m_productKind = 0;
    QString m_identity[5];
    int m_lowestUpgradable = 13;
    std::vector<std::unique_ptr<CQoDataType>> m_dataTypes;
    CSysTab m_sysTab;
    std::unique_ptr<CQoListServices> m_listServices;
    // The session the domain code reads, installed for the object's life over the one before.
    std::unique_ptr<CQoAppSession> m_session;
    CQoSession* m_previousSession = nullptr;
    CQoDlgPosStore m_dlgPos;
    QString m_spareText;
    int m_cacheReload[2] = {1, 1};
    QStringList m_relatedKinds;
    QStringList m_stringArrays[4];
    QString m_archiveWord;
    QList<CQoThread> m_tasks;
    CQoMainFrm* m_mainFrame = nullptr;
    LoginDialogRunner m_loginRunner;
    QHash<int, CommandDialog> m_commandDialogs;
    IncomeTaxDialog m_incomeTaxDialog;
    // The connection of the open data file when the login dialog brought none.
    std::shared_ptr<CQodbs> m_loginDb;
    int m_loggedInKind = -1;
    QString m_loggedInFile;
    QString m_loggedInServer;
    int m_cacheGeneration = 0;
};
