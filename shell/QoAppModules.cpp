/*
 * Spreads application-wide operations over the registered data types and combines their answers
 * into one result. The simpler operations loop over DataTypes() here, while the larger ones, such
 * as splitting or clearing years, go to Session functions that receive m_session. The loops differ
 * in two ways that callers depend on: whether disabled types are skipped, and whether the first
 * failure ends the loop.
 */
#include "shell/QoApp.h"

#include "codetables/CQoArchive.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlConditions.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/Pwr.h"
#include "shell/QoDataType.h"
#include "shell/QoAppSession.h"
#include "shell/QoLog.h"
#include "shell/SessionDataFiles.h"

int CQoApp::CheckModuleRight(int moduleId, int rightCode, int showMessage)
{
    return CheckOperatorModuleRight(m_sysTab.Operator(), moduleId, rightCode, showMessage);
}

int CQoApp::LogEvent(const QString& text)
{
    return WriteQoLog(GetDb(), 0, 29, text);
}

// An empty module list means all types, enabled or not. The list is not cleared here, and the
// result is the size of the whole list, not the number of tables added by this call.
int CQoApp::GetTables(QList<CQoTable>& out, const QList<int>& modules)
{
    for (CQoDataType* type : DataTypes()) {
        if (modules.isEmpty() || modules.contains(type->ModuleId()))
            type->GetTables(out);
    }
    return int(out.size());
}

int CQoApp::CheckTables(CQodbs* db)
{
    QList<CQoTable> tables;
    GetTables(tables);
    return CreateMissingTables(db, tables);
}

// A type that fails does not keep the later ones from being told; the result just becomes 0.
// Disabled types are skipped, so UpdateModuleAvailability has to run first, as Login does.
int CQoApp::OnDataFileOpened(CQodbs* db)
{
    int result = 1;
    for (CQoDataType* type : DataTypes()) {
        if (type->IsEnabled() && !type->OnDataFileOpened(db))
            result = 0;
    }
    return result;
}

// Disabled types take part too. The first failure ends the loop, and what earlier types have
// already set up is not undone here.
int CQoApp::InitNewDataFile(CQodbs* db, int mode)
{
    for (CQoDataType* type : DataTypes()) {
        if (!type->InitNewDataFile(db, mode))
            return 0;
    }
    return 1;
}

int CQoApp::RepairTables(CQodbs* db, int version, int build)
{
    return SessionRepairTables(*m_session, db, version, build);
}

// Repair and commit belong to one transaction over the whole file. When the repair fails, the
// method leaves before Commit, so a partial upgrade is never committed.
int CQoApp::UpgradeWholeDataFile(CQodbs* db, int version, int build)
{
    CQoTransaction trans(db, CQoTransaction::WholeFile);
    if (!trans || !RepairTables(db, version, build))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CQoApp::CheckDataFileVersion(CQodbs* db, int* version, int* build)
{
    return SessionCheckDataFileVersion(*m_session, db, version, build, GetProductTitle(), GetLowestUpgradableVersion());
}

int CQoApp::WriteDataFileVersion(CQodbs* db)
{
    return SessionWriteDataFileVersion(*m_session, db, GetProductTitle());
}

int CQoApp::ConfirmWithModules(CQodbs* db, int year, int month, CQoQuestion& question, QString* refusal,
                               QoModuleQuestions modules, int goOnConsent)
{
    return SessionConfirmWithModules(*m_session, db, year, month, question, refusal, modules, goOnConsent);
}

// Answers whether a period holds data, not how much: it returns the count of the first table with
// matching rows, not a total. Tables without a month column are passed over, and a failed count
// gives -1.
int CQoApp::CountPeriodRows(CQodbs* db, const QString& period)
{
    QList<CQoTable> tables;
    GetTables(tables);
    for (const CQoTable& t : tables) {
        CQoPeriodCols cols;
        t.record.GetPeriodColumns(db, t.nTab, cols);
        if (cols.month.isEmpty())
            continue;
        // The period's own length sets how much of the column is compared: for 2024 the first 4
        // characters must match, so every month of that year counts.
        const int n = db->CountRecords(t.record.GetTableName(t.nTab), QString(),
                                       QStringLiteral("Where Left(%1,%2)=%3").arg(cols.month).arg(period.size()).arg(QuoteText(period)));
        if (n < 0)
            return -1;
        if (n > 0)
            return n;
    }
    return 0;
}

// Returns the number of modules using the item and leaves their captions in the connection's error
// text for the caller to show. With two users the result is 2 and the text holds both captions;
// with none the text is emptied. On -1 the error text is not overwritten here.
int CQoApp::FindModulesUsing(CQodbs* db, const QString& item)
{
    QStringList users;
    for (CQoDataType* type : DataTypes()) {
        const int r = type->IsInUse(db, item);
        if (r < 0)
            return -1;
        if (r > 0)
            users << type->Caption();
    }
    db->SetErrorText(users.join(QStringLiteral("、")));
    return int(users.size());
}

int CQoApp::PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod)
{
    return SessionPrepareNewYear(*m_session, db, startYear, year, closedPeriod);
}

int CQoApp::DeleteRangeInTables(CQodbs* db, int mode, int firstYear, int lastYear)
{
    return SessionDeleteRangeInTables(*m_session, db, mode, firstYear, lastYear);
}

int CQoApp::CopyYearlessTables(CQodbs* target, CQodbs* source, int year)
{
    return SessionCopyYearlessTables(*m_session, target, source, year);
}

int CQoApp::CopyModuleBooks(CQodbs* target, CQodbs* source, QStringList* captions)
{
    return SessionCopyModuleBooks(*m_session, target, source, captions);
}

// The captions are written whatever the copy returned, so the caller must judge success by the
// result. A null captions pointer is allowed.
int CQoApp::MergeDataFiles(CQodbs* target, CQodbs* source, QString* captions)
{
    QStringList names;
    const int taken = CopyModuleBooks(target, source, &names);
    if (captions)
        *captions = names.join(QStringLiteral("、"));
    return taken;
}

int CQoApp::ClearPeriodData(CQodbs* db, int firstYear, int yearAfterLast)
{
    return SessionClearPeriodData(*m_session, db, firstYear, yearAfterLast);
}

int CQoApp::SplitYearData(CQodbs* oldDb, CQodbs* newDb, int lastKeptYear, int firstNewYear,
                          const std::function<bool()>& beforeOldCommit)
{
    return SessionSplitYearData(*m_session, oldDb, newDb, lastKeptYear, firstNewYear, beforeOldCommit);
}

// The ids are compared as text: "3;12" selects modules 3 and 12, whereas "03" would match nothing.
// An empty list selects all types. The output is cleared once and then shared, so a later type
// receives what earlier ones left in it. The first refusal ends the step with 0.
int CQoApp::CallModulesTableStep(int step, const QString& text, const QVariant& value, const QString& text2,
                                 QString& out, const QString& moduleIds)
{
    const QStringList ids = moduleIds.split(u';', Qt::SkipEmptyParts);
    out.clear();
    for (CQoDataType* type : DataTypes()) {
        if (!ids.isEmpty() && !ids.contains(QString::number(type->ModuleId())))
            continue;
        if (!type->TableStep(step, text, value, text2, out, {}))
            return 0;
    }
    return 1;
}

// Empty texts are left out so that no double spaces appear; the previous content of out is
// replaced.
void CQoApp::JoinModuleTexts(QString& out)
{
    QStringList parts;
    for (CQoDataType* type : DataTypes()) {
        QString t;
        type->GetText(t);
        if (!t.isEmpty())
            parts << t;
    }
    out = parts.join(u' ');
}

// The first nonzero answer wins, negative ones included, so the order of the data types decides
// when two modules know the same name. 0 means that no module took the call.
int CQoApp::CallModuleFunction(CCaculate* calc, const QString& name, const QString& args, QString& value, int& type)
{
    for (CQoDataType* module : DataTypes()) {
        const int r = module->CallFunction(calc, name, args, value, type);
        if (r != 0)
            return r;
    }
    return 0;
}

int CQoApp::CheckAllModules(CQodbs* db, int nTab, int operation, const CQords* record, const CQords* other)
{
    for (CQoDataType* type : DataTypes()) {
        if (!type->CheckAll(db, nTab, operation, record, other))
            return 0;
    }
    return 1;
}

// Only enabled types are asked. After -1 the list may already hold items from earlier types and
// should not be used.
int CQoApp::GetProvidableItems(CQodbs* db, QList<CQoArchive>& items)
{
    items.clear();
    for (CQoDataType* type : DataTypes()) {
        if (type->IsEnabled() && type->GetProvidableItems(db, items) < 0)
            return -1;
    }
    return int(items.size());
}
