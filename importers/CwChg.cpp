#include "importers/CwChg.h"

#include "exchange/ImportChecks.h"

#include "foundation/database/Qodbs.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/PathText.h"

#include <QDir>
#include <QFileInfo>

void CCwChg::ProbeSources(int kind, const QString& dataSource, CQodbs* connection)
{
    Connection = connection;
    if (kind == QoDbLocal) {
        if (dataSource.isEmpty())
            return;
        ProbeJindieKis(dataSource);
        ProbeYongyou7x(dataSource);
        ProbeYongyouU8File(dataSource);
        ProbeJinsuanpan(dataSource);
        ProbeA9(dataSource);
    } else if (kind == 1) {
        if (connection != nullptr && connection->IsOpen()) {
            ProbeYongyouR9();
            ProbeYongyouU8Sql();
            ProbeJindieK3();
            ProbeSuda();
            ProbeSuda3x();
            ProbeLsconf();
            ProbeChangjieTplus();
            ProbePiaojutong();
            ProbeXinzhongda();
            ProbeNongyou();
            ProbeNanjixing();
            ProbeGuanjiapo();
            ProbeZhengdong();
            ProbeTongbuyuanfang();
            ProbeXinzhongdaYinse();
        }
    } else if (kind == QoDbOracle) {
        if (connection != nullptr && connection->IsOpen())
            ProbeYitihua();
    }
}

bool CCwChg::ConvertAccessPackage(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    switch (SourceIndex) {
    case 1:
        return ConvertYongyouU8(source, target, year, passedOver);
    case 4:
        return ConvertYongyou7x(source, target, year, passedOver);
    case 14:
        return ConvertJinsuanpan(source, target, year, passedOver);
    case 15:
        return ConvertA9(source, target, year, passedOver);
    default:
        target->SetErrorText(QStringLiteral("没有这种软件的转换程序！"));
        return false;
    }
}

bool CCwChg::IsKnownSourceFile(const QString& path) const
{
    for (const CCwGrp& set : FoundSets) {
        if (set.Files.contains(path))
            return true;
    }
    return false;
}

void CCwChg::WalkFolder(const QString& folder, const std::function<void(const QString& path)>& probeFile)
{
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
    if (!OpenConversionSource(src, QoDbLocal, path, Connection ? Connection->GetConnInfo() : CQoConnInfo()))
        return;
    if (src.TableOrColumnExists(QStringLiteral("GLPref;GLAcct")) != 3
        || src.TableOrColumnExists(QStringLiteral("GLPref:FCompany;GLPref:FCurrYear")) != 3) {
        src.Close();
        return;
    }
    CCwGrp set;
    set.SourceIndex = 2;
    set.SourceName = QStringLiteral("金蝶KIS");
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
    for (const int year : SourceYearRange(firstYear, firstYear + (lastPeriod - 1) / 12, firstYear)) {
        set.Years << year;
        set.Files << path;
    }
    set.MergeIntoList(FoundSets);
}

void CCwChg::ProbeSources(CCwChgState& state)
{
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
    Assign(state.FoundSets.at(state.ChosenSet));
    switch (SourceIndex) {
    case 2: return ConvertJindieKis(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 1:
    case 4:
    case 14:
    case 15: return ConvertAccessPackage(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 0: return ConvertYongyouR9(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 3: return ConvertJindieK3(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 5: return ConvertSuda(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 6: return ConvertSuda3x(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 7: return ConvertLsconf(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 8: return ConvertChangjieTplus(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 9: return ConvertPiaojutong(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 10: return ConvertXinzhongda(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 11: return ConvertNongyou(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 12: return ConvertNanjixing(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 13: return ConvertGuanjiapo(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 16: return ConvertYitihua(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 17: return ConvertZhengdong(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 18: return ConvertTongbuyuanfang(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    case 20:
        return ConvertXinzhongdaYinse(state.SourceDb, state.TargetDb, state.Year, state.PassedOver);
    default:
        // An empty data file announced as converted would be a failure reported as success.
        state.TargetDb->SetErrorText(QStringLiteral("“%1”的数据不能转换！").arg(SourceName));
        return false;
    }
}

bool OpenConversionSource(CQodbs& source, int kind, const QString& name, const CQoConnInfo& info)
{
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
                                 const QString& password)
{
    if (state.ChosenSet < 0 || state.ChosenSet >= state.FoundSets.size())
        return CCwChgRunResult();
    const CCwGrp set = state.FoundSets.at(state.ChosenSet);
    CQodbs* dialogSource = state.SourceDb;
    const QoYearConverter convert = [&](CQodbs* target, int year, QStringList& passedOver) {
        const QString file = set.Files.value(int(set.Years.indexOf(year)));
        CQodbs source;
        CQoShowErrors quiet(&source, false);
        if (!OpenConversionSource(source, state.DbKind, file, sourceInfo)) {
            target->SetErrorText(QStringLiteral("打开数据文件“%1”失败！").arg(file));
            return false;
        }
        state.SourceDb = &source;
        state.TargetDb = target;
        state.Year = year;
        state.PassedOver.clear();
        state.Converted = false;
        QString out;
        CQoApp* app = GetQoApp();
        const int answered = app ? app->CallModulesTableStep(31, QString(), QVariant::fromValue(static_cast<void*>(&state)),
                                                             QString(), out, QString())
                                 : 0;
        const bool converted = answered == 1 && state.Converted;
        if (!converted && target->GetLastError().isEmpty())
            target->SetErrorText(QStringLiteral("“%1”的数据不能转换！").arg(set.SourceName));
        passedOver = state.PassedOver;
        state.SourceDb = dialogSource;
        state.TargetDb = nullptr;
        source.Close();
        return converted;
    };
    return RunConversion(unitFolder, set.Years, password, convert);
}
