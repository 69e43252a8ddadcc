/*
 * Gives code that holds a session access to the application's state and operations through m_app.
 * Nearly all methods forward their arguments and results unchanged and keep no copy of their own.
 * RefreshModuleTree is the exception that does real work, replacing one module's branch in the
 * function tree. The application must exist for as long as the session is used, because m_app is
 * not tested before a call.
 */
#include "shell/QoAppSession.h"

#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"
#include "shell/QoDataType.h"

// Ask again after a login instead of keeping the pointer: Login creates a new connection when the
// kind of database changes.
CQodbs* CQoAppSession::GetDb()
{
    return m_app->GetDb();
}

int CQoAppSession::GetDbKind()
{
    return m_app->GetDbKind();
}

// This is a reference, so changes reach the application directly. Work on another thread should
// take a copy first, as StartBackupTask does.
CSysTab& CQoAppSession::SysTab()
{
    return m_app->SysTab();
}

QList<CQoDataType*> CQoAppSession::DataTypes() const
{
    return m_app->DataTypes();
}

// Ownership passes to the application; the plain pointers from DataTypes() must not be deleted by
// the caller.
void CQoAppSession::AddDataType(std::unique_ptr<CQoDataType> type)
{
    m_app->AddDataType(std::move(type));
}

int CQoAppSession::GetTables(QList<CQoTable>& out, const QList<int>& modules)
{
    return m_app->GetTables(out, modules);
}

int CQoAppSession::CheckTables(CQodbs* db)
{
    return m_app->CheckTables(db);
}

// Reads no records itself: the application marks both caches for reloading and raises their
// generation number.
void CQoAppSession::InitRecordCaches()
{
    m_app->InitRecordCaches();
}

int CQoAppSession::CallModuleFunction(CCaculate* calc, const QString& name, const QString& args, QString& value,
                                      int& type)
{
    return m_app->CallModuleFunction(calc, name, args, value, type);
}

int CQoAppSession::CallModulesTableStep(int step, const QString& text, const QVariant& value, const QString& text2,
                                        QString& out, const QString& moduleIds)
{
    return m_app->CallModulesTableStep(step, text, value, text2, out, moduleIds);
}

int CQoAppSession::InitNewDataFile(CQodbs* db, int mode)
{
    return m_app->InitNewDataFile(db, mode);
}

// The product title and the lowest upgradable version are supplied by the application, so the
// caller gives only the connection and the two outputs.
int CQoAppSession::CheckDataFileVersion(CQodbs* db, int* version, int* build)
{
    return m_app->CheckDataFileVersion(db, version, build);
}

int CQoAppSession::WriteDataFileVersion(CQodbs* db)
{
    return m_app->WriteDataFileVersion(db);
}

int CQoAppSession::ConfirmWithModules(CQodbs* db, int year, int month, CQoQuestion& question, QString* refusal,
                                      QoModuleQuestions modules, int goOnConsent)
{
    return m_app->ConfirmWithModules(db, year, month, question, refusal, modules, goOnConsent);
}

int CQoAppSession::PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod)
{
    return m_app->PrepareNewYear(db, startYear, year, closedPeriod);
}

// The application passes this call on to SessionDeleteRangeInTables together with its session.
// That function must not call this method in turn, or the two would recurse without end; the same
// holds for the other methods routed this way.
int CQoAppSession::DeleteRangeInTables(CQodbs* db, int mode, int firstYear, int lastYear)
{
    return m_app->DeleteRangeInTables(db, mode, firstYear, lastYear);
}

int CQoAppSession::CopyYearlessTables(CQodbs* target, CQodbs* source, int year)
{
    return m_app->CopyYearlessTables(target, source, year);
}

int CQoAppSession::ClearPeriodData(CQodbs* db, int firstYear, int yearAfterLast)
{
    return m_app->ClearPeriodData(db, firstYear, yearAfterLast);
}

int CQoAppSession::SplitYearData(CQodbs* oldDb, CQodbs* newDb, int lastKeptYear, int firstNewYear,
                                 const std::function<bool()>& beforeOldCommit)
{
    return m_app->SplitYearData(oldDb, newDb, lastKeptYear, firstNewYear, beforeOldCommit);
}

// The application's version can also report the captions of the merged modules; through the
// session only the result comes back.
int CQoAppSession::MergeDataFiles(CQodbs* target, CQodbs* source)
{
    return m_app->MergeDataFiles(target, source);
}

int CQoAppSession::HasMonthEndClosing() const
{
    return m_app->HasMonthEndClosing();
}

int CQoAppSession::IsGroupMode(QString* term)
{
    return m_app->IsGroupMode(term);
}

int CQoAppSession::HasSharedSubjects() const
{
    return m_app->HasSharedSubjects();
}

// Rebuilds the branch of one module and leaves the rest of the tree alone. It returns 1 in every
// case, also when there is no tree or the module has no top item, so the result does not tell
// whether anything was redrawn.
int CQoAppSession::RefreshModuleTree(CQoDataType* type)
{
    CQoDTTree* tree = GetFunctionTree();
    if (!tree)
        return 1;
    QTreeWidgetItem* top = tree->TopItemOf(type->ModuleId());
    if (!top)
        return 1;
    // The operator's open branches and his selection stay as they were.
    const CQoDTTree::ViewState state = tree->SaveViewState();
    // takeChildren detaches the items and hands over their ownership, so they have to be deleted
    // here. Without this step FillTree would add to the old entries. Pointers to the old items are
    // invalid from here on, which is why the view state is saved before.
    qDeleteAll(top->takeChildren());
    type->FillTree(tree, top);
    // Restoring comes last because the branches to reopen exist only after FillTree.
    tree->RestoreViewState(state);
    return 1;
}

int CQoAppSession::ProductKind() const
{
    return m_app->ProductKind();
}

int CQoAppSession::GetVersionNumber() const
{
    return m_app->GetVersionNumber();
}

QString CQoAppSession::GetVersionName() const
{
    return m_app->GetVersionName();
}

int CQoAppSession::GetBuildNumber() const
{
    return m_app->GetBuildNumber();
}

int CQoAppSession::IsYearlyDataFile() const
{
    return m_app->IsYearlyDataFile();
}

QString CQoAppSession::GetIdentityPrefix() const
{
    return m_app->GetIdentityPrefix();
}

QString CQoAppSession::GetDataFileExt() const
{
    return m_app->GetDataFileExt();
}

QString CQoAppSession::GetDataFileDesc() const
{
    return m_app->GetDataFileDesc();
}

QString CQoAppSession::GetDbKindLetter()
{
    return m_app->GetDbKindLetter();
}

QStringList CQoAppSession::RelatedKinds() const
{
    return m_app->RelatedKinds();
}

// Turns the application's output parameter into a return value; the text stays empty if nothing is
// written to it.
QString CQoAppSession::GetEmptyText() const
{
    QString text;
    m_app->GetEmptyText(text);
    return text;
}

// Login records kind, file and server together once the data file is open. If a re-login cannot
// open it, the kind becomes -1, since 0 already stands for a local data file.
int CQoAppSession::LoggedInKind() const
{
    return m_app->LoggedInKind();
}

QString CQoAppSession::LoggedInDataFile() const
{
    return m_app->LoggedInDataFile();
}

QString CQoAppSession::LoggedInServer() const
{
    return m_app->LoggedInServer();
}

QString CQoAppSession::PrinterName() const
{
    return m_app->PrinterName();
}

// A name set here may be replaced at the next login, when SyncParam4001Choice supplies a printer.
void CQoAppSession::SetPrinterName(const QString& name)
{
    m_app->SetPrinterName(name);
}

// True means only that the separate updater process was started, not that an update took place.
// False also covers a missing or non-executable updater beside the program.
bool CQoAppSession::LaunchUpdater(int reason)
{
    return m_app->LaunchUpdater(reason);
}
