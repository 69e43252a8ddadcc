#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CCaculate;
class CQoDataType;
class CQoQuestion;
class CQodbs;
class CSysTab;
struct CQoTable;
class QVariant;

// Whether the modules asked about an operation on a period may leave their own questions for
// the operator with the operation's (the month end), or decide without him (the year
// carry-over of a new data file).
enum class QoModuleQuestions { Asked, NotAsked };

// The consent bit of the question "…继续吗？" over the modules' doubts, apart from the bits the
// modules' own questions use.
constexpr int kQoModulesGoOnConsent = 1 << 30;

// What the program's domain code reads of the running program: the open data file and its
// identity record, the product's identity and version, the registered modules and the data
// file logged into. The application object installs its session at start; code that runs
// without one (tools, tests without an application) gets the empty state from every caller.
// The domain code reads the session instead of the application object, which is a window
// class, so that it builds without the widget library.
class CQoSession {
public:
    virtual ~CQoSession() = default;

    // The connection of the open data file; null when none is open.
    virtual CQodbs* GetDb() = 0;
    // 0 a local data file, 1 a server data file.
    virtual int GetDbKind() = 0;
    // The data file's identity record with the logged-in operator.
    virtual CSysTab& SysTab() = 0;

    // The module data types in registration order; AddDataType takes ownership and appends.
    virtual QList<CQoDataType*> DataTypes() const = 0;
    virtual void AddDataType(std::unique_ptr<CQoDataType> type) = 0;
    // The tables of the listed modules (every module for an empty list); their count.
    virtual int GetTables(QList<CQoTable>& out, const QList<int>& modules = {}) = 0;
    // Creates every module table the data file lacks; 1 when all exist afterwards.
    virtual int CheckTables(CQodbs* db) = 0;
    virtual void InitRecordCaches() = 0;
    // The first nonzero answer of the modules to a formula function, else 0.
    virtual int CallModuleFunction(CCaculate* calc, const QString& name, const QString& args, QString& value,
                                   int& type) = 0;
    // Fills the module's branch of the function tree again, where there is one.
    virtual int RefreshModuleTree(CQoDataType* type) = 0;
    // Asks every listed module (all for an empty list) the table step, the modules' texts
    // gathered in out; 0 when a module failed.
    virtual int CallModulesTableStep(int step, const QString& text, const QVariant& value, const QString& text2,
                                     QString& out, const QString& moduleIds) = 0;

    // The modules' work on a whole data file, as the application object does it (CQoApp): the
    // first rows of a new file, the version marks, the modules' consent to a period operation,
    // the start of a new year, the removal, copy, clearing and split of years.
    virtual int InitNewDataFile(CQodbs* db, int mode) = 0;
    // -3 no marks or unreadable, -2 newer file, -1 too old to upgrade, 1 older (upgrade
    // offered), 0 same (CQoApp::CheckDataFileVersion).
    virtual int CheckDataFileVersion(CQodbs* db, int* version, int* build) = 0;
    virtual int WriteDataFileVersion(CQodbs* db) = 0;
    // The modules' consent to an operation on the period (SessionConfirmWithModules).
    virtual int ConfirmWithModules(CQodbs* db, int year, int month, CQoQuestion& question, QString* refusal,
                                   QoModuleQuestions modules = QoModuleQuestions::Asked,
                                   int goOnConsent = kQoModulesGoOnConsent) = 0;
    virtual int PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod) = 0;
    virtual int DeleteRangeInTables(CQodbs* db, int mode, int firstYear, int lastYear) = 0;
    virtual int CopyYearlessTables(CQodbs* target, CQodbs* source, int year) = 0;
    virtual int ClearPeriodData(CQodbs* db, int firstYear, int yearAfterLast) = 0;
    virtual int SplitYearData(CQodbs* oldDb, CQodbs* newDb, int lastKeptYear, int firstNewYear,
                              const std::function<bool()>& beforeOldCommit) = 0;
    // Every module merges its books of source into target, inside the caller's transaction on
    // target: the number of modules that took data, -1 at the first failure
    // (CQoApp::MergeDataFiles).
    virtual int MergeDataFiles(CQodbs* target, CQodbs* source) = 0;
    // 1 when the product closes its months (the year carry-over then locks the previous year).
    virtual int HasMonthEndClosing() const = 0;
    // 1 when the product accounts for a group of units, with the units' term in *term
    // (CQoApp::IsGroupMode).
    virtual int IsGroupMode(QString* term) = 0;
    // 1 when the modules share the auxiliary subjects and the currencies.
    virtual int HasSharedSubjects() const = 0;

    // Identity and version of the product.
    virtual int ProductKind() const = 0;
    virtual int GetVersionNumber() const = 0;
    virtual QString GetVersionName() const = 0;
    virtual int GetBuildNumber() const = 0;
    virtual int IsYearlyDataFile() const = 0;
    virtual QString GetIdentityPrefix() const = 0;
    virtual QString GetDataFileExt() const = 0;
    virtual QString GetDataFileDesc() const = 0;
    // "A" for a local data file, "S" for any other kind.
    virtual QString GetDbKindLetter() = 0;
    // Kinds of related data files (base finance, group summary).
    virtual QStringList RelatedKinds() const = 0;
    virtual QString GetEmptyText() const = 0;

    // The data file the program is logged into, also while a re-login has its connection
    // closed; the kind is -1 before the first login.
    virtual int LoggedInKind() const = 0;
    virtual QString LoggedInDataFile() const = 0;
    virtual QString LoggedInServer() const = 0;

    // The printer of quick prints.
    virtual QString PrinterName() const = 0;
    virtual void SetPrinterName(const QString& name) = 0;
    // Starts the updater beside the program (reason as CQoApp::LaunchUpdater); false when it
    // is missing or would not start.
    virtual bool LaunchUpdater(int reason) = 0;
};

// The name of a version number ("8.0" for 15, "未知" outside the known ones).
QString QoVersionName(int version);

// The installed session, or null.
CQoSession* GetQoSession();
// Installs the session (null for none) and returns the one it replaces.
CQoSession* SetQoSession(CQoSession* session);

// Compares the data file's version marks with the program's: 0 the same (text empty);
// otherwise text says so, an error for the caller to show: 1 newer version, 2 newer build, -1
// older version or none, -2 older build.
int DescribeDataFileVersion(CQodbs* db, QString& text);
