/*
 * Searches a data source for account sets of other packages and converts the chosen one year by
 * year. A search runs the probes of the package table for one kind of database; the sets they
 * gather in FoundSets are then added to the CCwChgState. A conversion starts at ConvertChosenSet,
 * which opens each year's source, lends it and the new file to the state and lets a fresh CCwChg
 * pick the reader through ConvertChosen. The state is the only thing passed between the two
 * phases, and its SourceDb points to a temporary source while a year is being read. The file probe
 * of 金蝶KIS is here too.
 */
#include "importers/CwChg.h"

#include "importers/ConversionPackages.h"

#include "exchange/ImportChecks.h"

#include "foundation/database/Qodbs.h"
#include "shell/AppAccessors.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/PathText.h"

#include <QDir>
#include <QFileInfo>

void CCwChg::ProbeSources(int kind, const QString& dataSource, CQodbs* connection)
{
    // Stored before the check, since file probes use it as well: ProbeJindieKisFile takes its
    // settings when there is one. For files it may be null.
    Connection = connection;
    // Files need a folder to look in, databases an open connection.
    if (kind == QoDbLocal ? dataSource.isEmpty() : (connection == nullptr || !connection->IsOpen()))
        return;
    for (const CQoSourcePackageEntry& package : SourcePackages()) {
        if (package.sourceKind != kind)
            continue;
        // Set around each probe so that NewFoundSet can stamp the package's number and name; a set
        // made outside a probe keeps the defaults of CCwGrp.
        m_probing = &package;
        package.probe(*this, dataSource);
    }
    m_probing = nullptr;
}

CCwGrp CCwChg::NewFoundSet() const
{
    CCwGrp set;
    if (m_probing) {
        set.SourceIndex = m_probing->id;
        set.SourceName = m_probing->name;
    }
    return set;
}

void CCwChg::AddServerSet(CCwGrp set)
{
    // The name is made unique before the set is appended, otherwise the set would collide with
    // itself.
    set.UnitName = UniqueSetName(FoundSets, set.UnitName);
    FoundSets.append(set);
}

bool CCwChg::IsKnownSourceFile(const QString& path) const
{
    for (const CCwGrp& set : FoundSets) {
        // Paths are compared as text, so a probe has to record a file just as WalkFolder spelled
        // it.
        if (set.Files.contains(path))
            return true;
    }
    return false;
}

void CCwChg::WalkFolder(const QString& folder, const std::function<void(const QString& path)>& probeFile)
{
    // Without trailing separators "D:/kis/" and "D:/kis" give the same file paths, which the test
    // for known files depends on.
    QString dir = folder;
    while (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        dir.chop(1);
    if (dir.isEmpty())
        return;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        // A link could lead back up the tree and the walk would never end.
        if (entry.isSymLink())
            continue;
        const QString path = dir + u'/' + entry.fileName();
        if (entry.isDir()) {
            WalkFolder(path, probeFile);
            continue;
        }
        // Ends this folder only; the walk of the parent goes on. As the entries come unsorted,
        // files met before the known one have already been probed.
        if (IsKnownSourceFile(path))
            return;
        probeFile(path);
    }
}

void CCwChg::ProbeJindieKis(const QString& folder)
{
    WalkFolder(folder, [this](const QString& path) { ProbeJindieKisFile(path); });
}

void CCwChg::ProbeJindieKisFile(const QString& path)
{
    CQodbs src;
    CQoShowErrors quiet(&src, false);
    // The walk hands over files of any type, so one that does not open is an ordinary case and is
    // passed over.
    if (!OpenConversionSource(src, QoDbLocal, path, Connection ? Connection->GetConnInfo() : CQoConnInfo()))
        return;
    // Comes before the queries on GLPref below, which need FCompany and FCurrYear.
    if (src.TableOrColumnExists(QStringLiteral("GLPref;GLAcct")) != 3
        || src.TableOrColumnExists(QStringLiteral("GLPref:FCompany;GLPref:FCurrYear")) != 3) {
        src.Close();
        return;
    }
    CCwGrp set = NewFoundSet();
    set.UnitName = src.GetText(QStringLiteral("max(FCompany) From GLPref")).trimmed();
    if (set.UnitName.isEmpty())
        set.UnitName = GetFileNameOfPath(path, false);
    const int firstYear = src.GetInt(QStringLiteral("max(FCurrYear) From GLPref"));
    if (firstYear < 1900 || firstYear > 9999) {
        src.Close();
        return;
    }
    // The years run from the set-up year as far as the periods used reach, but no further
    // than a source's years may: a stray period number lists no years of its own.
    int lastPeriod = 1;
    // Takes the greatest period over the four tables. Starting from 1, a file with no period used
    // still gets its first year.
    for (const char* table : {"TRBankJnl", "TRBankJnlBal", "GlVch", "GLBal"}) {
        const QString name = QString::fromLatin1(table);
        if (src.TableOrColumnExists(name + QStringLiteral(":FPeriod")) == 0)
            continue;
        int period = 0;
        if (src.QueryInt(QStringLiteral("max(FPeriod) FROM %1 Where FPeriod>0 And FPeriod<=%2")
                             .arg(name)
                             .arg(LastSourcePeriod(firstYear)),
                         period)
            > 0)
            lastPeriod = qMax(lastPeriod, period);
    }
    src.Close();
    // Periods count on across years, twelve to each: from 2020, period 12 gives 2020, period 13
    // gives 2021 and period 25 gives 2022. Subtracting 1 keeps period 12 in its own year.
    for (const int year : SourceYearRange(firstYear, firstYear + (lastPeriod - 1) / 12, firstYear))
        set.AddYear(path, year);
    set.MergeIntoList(FoundSets);
}

void CCwChg::ProbeSources(CCwChgState& state)
{
    // Emptied so that a second search on the same run does not hand over its earlier sets again.
    // The state's list is only added to, so an index in ChosenSet still means the same set.
    FoundSets.clear();
    ProbeSources(state.DbKind, state.DataSource, state.SourceDb);
    state.FoundSets += FoundSets;
}

bool CCwChg::ConvertChosen(CCwChgState& state)
{
    if (!state.TargetDb)
        return false;
    if (state.ChosenSet < 0 || state.ChosenSet >= state.FoundSets.size()) {
        state.TargetDb->SetErrorText(QStringLiteral("没有选定要转换的账套！"));
        return false;
    }
    // Copies the set's fields onto this run. It must precede the lookup, which reads SourceIndex,
    // and the reader, which may use the other fields.
    Assign(state.FoundSets.at(state.ChosenSet));
    const CQoSourcePackageEntry* package = FindSourcePackage(SourceIndex);
    if (package == nullptr) {
        // An empty data file announced as converted would be a failure reported as success.
        state.TargetDb->SetErrorText(QStringLiteral("“%1”的数据不能转换！").arg(SourceName));
        return false;
    }
    return package->read(*this, state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
}

bool OpenConversionSource(CQodbs& source, int kind, const QString& name, const CQoConnInfo& info)
{
    // The engine is set before the source is opened. An unknown kind returns without opening
    // anything, its reason in the source's last error.
    switch (kind) {
    case QoDbLocal: source.SetEngine(QoSqlEngine::Access); break;
    case QoDbServer:
    case QoDbSybase: source.SetEngine(QoSqlEngine::SqlServer); break;
    case QoDbOracle: {
        // An Oracle login reads its own schema, the one the set's entry names: the data source
        // is opened as it is set up, through the same read-only ODBC source.
        source.SetEngine(QoSqlEngine::SqlServer);
        CQoConnInfo schema = info;
        schema.catalog.clear();
        return source.Open(QString(), schema);
    }
    default:
        source.SetErrorText(QStringLiteral("不能读取这种数据库！"));
        return false;
    }
    return source.Open(name, info);
}

CCwChgRunResult ConvertChosenSet(CCwChgState& state, const CQoConnInfo& sourceInfo, const QString& unitFolder,
                                 const QString& password, bool replaceConsented)
{
    if (state.ChosenSet < 0 || state.ChosenSet >= state.FoundSets.size())
        return CCwChgRunResult();
    // A copy, so the set stays the same while the state changes during the run. The lambda below
    // captures locals by reference and must not outlive this call.
    const CCwGrp set = state.FoundSets.at(state.ChosenSet);
    CQodbs* dialogSource = state.SourceDb;
    const QoYearConverter convert = [&](CQodbs* target, int year, QStringList& passedOver) {
        const QString file = set.FileOfYear(year);
        CQodbs source;
        CQoShowErrors quiet(&source, false);
        if (!OpenConversionSource(source, state.DbKind, file, sourceInfo)) {
            // The source is gone when this callback returns, so the reason is put on the target,
            // where the failure of a year is reported.
            target->SetErrorText(QStringLiteral("打开数据文件“%1”失败！").arg(file));
            return false;
        }
        state.SourceDb = &source;
        state.TargetDb = target;
        state.Year = year;
        // Emptied for each year; otherwise the rows of 2021 would be listed and counted again
        // under 2022.
        state.PassedOver.clear();
        state.Converted = false;
        CCwChg run;
        state.Converted = run.ConvertChosen(state);
        const bool converted = state.Converted;
        // Fills in a general reason only when the converter gave none, so a more exact one is
        // kept.
        if (!converted && target->GetLastError().isEmpty())
            target->SetErrorText(QStringLiteral("“%1”的数据不能转换！").arg(set.SourceName));
        passedOver = state.PassedOver;
        // Put back before the local source is closed and destroyed, or the state would keep a
        // pointer to a dead object. TargetDb is reset likewise, as the new file belongs to the
        // caller.
        state.SourceDb = dialogSource;
        state.TargetDb = nullptr;
        source.Close();
        return converted;
    };
    return RunConversion(unitFolder, set.Years, password, convert, replaceConsented);
}
