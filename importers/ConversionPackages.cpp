/*
 * Holds the table that ties each source package to the probe that finds its sets and the reader
 * that converts one year of them. Small wrappers bring member and static functions, with or
 * without a folder argument, to the two signatures an entry stores, so callers handle all packages
 * alike. CCwChg::ProbeSources walks the rows of one kind and marks the sets found with the row's
 * number; CCwChg::ConvertChosen later takes that number to FindSourcePackage to get the reader.
 * The number is thus the link between search and conversion.
 */
#include "importers/ConversionPackages.h"

#include "importers/CwChg.h"

namespace {

// The packages whose books the conversion reads, by the number a found set keeps in
// SourceIndex. Number 19 belongs to no package.
enum QoSourcePackage {
    // A number must stay the same between the search that writes it into a set and the lookup that
    // picks the reader. Two rows may share one number only if they share the reader too, as the
    // lookup by number stops at the first match.
    QoPackageYongyouR9 = 0,
    QoPackageYongyouU8 = 1,
    QoPackageJindieKis = 2,
    QoPackageJindieK3 = 3,
    QoPackageYongyou7x = 4,
    QoPackageSuda = 5,
    QoPackageSuda3x = 6,
    QoPackageLsconf = 7,
    QoPackageChangjieTplus = 8,
    QoPackagePiaojutong = 9,
    QoPackageXinzhongda = 10,
    QoPackageNongyou = 11,
    QoPackageNanjixing = 12,
    QoPackageGuanjiapo = 13,
    QoPackageJinsuanpan = 14,
    QoPackageA9 = 15,
    QoPackageYitihua = 16,
    QoPackageZhengdong = 17,
    QoPackageTongbuyuanfang = 18,
    QoPackageXinzhongdaYinse = 20,
};

using Probe = std::function<void(CCwChg&, const QString&)>;

// The probes that read the run's connection, not a folder.
Probe onConnection(void (CCwChg::*probe)())
{
    // The folder is dropped here. Such a probe relies on ProbeSources having stored an open
    // connection in the run before calling it.
    return [probe](CCwChg& run, const QString&) { (run.*probe)(); };
}

Probe inFolder(void (CCwChg::*probe)(const QString&))
{
    // The pointer type accepts only probes that take a folder, so a connection probe put here by
    // mistake does not compile.
    return [probe](CCwChg& run, const QString& folder) { (run.*probe)(folder); };
}

template <bool (CCwChg::*Convert)(CQodbs*, CQodbs*, int, QStringList&)>
bool member(CCwChg& run, CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    // The converter runs on the run object itself, onto which ConvertChosen has by then copied the
    // chosen set, so it can use the set's fields besides its arguments.
    return (run.*Convert)(source, target, year, passedOver);
}

template <bool (*Convert)(CQodbs*, CQodbs*, int, QStringList&)>
bool free(CCwChg&, CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    // A static member function has the type of a plain function pointer. The run is ignored, so
    // such a converter knows the set only through source, target and year.
    return Convert(source, target, year, passedOver);
}

} // namespace

const QList<CQoSourcePackageEntry>& SourcePackages()
{
    // Built once, on the first call, and kept to the end of the program. That is why the lookups
    // below may return addresses of its elements and ProbeSources may hold one in m_probing.
    // Within a kind, row order is probe order: a file claimed by an earlier row ends the walk of
    // its folder for later probes that use WalkFolder.
    static const QList<CQoSourcePackageEntry> packages {
        // Access files under a folder.
        {QoPackageJindieKis, QStringLiteral("金蝶KIS"), 0, inFolder(&CCwChg::ProbeJindieKis),
         free<&CCwChg::ConvertJindieKis>},
        {QoPackageYongyou7x, QStringLiteral("用友7x"), 0, inFolder(&CCwChg::ProbeYongyou7x),
         free<&CCwChg::ConvertYongyou7x>},
        {QoPackageYongyouU8, QStringLiteral("用友U8"), 0, inFolder(&CCwChg::ProbeYongyouU8File),
         member<&CCwChg::ConvertYongyouU8>},
        {QoPackageJinsuanpan, QStringLiteral("金算盘"), 0, inFolder(&CCwChg::ProbeJinsuanpan),
         free<&CCwChg::ConvertJinsuanpan>},
        {QoPackageA9, QStringLiteral("A9"), 0, inFolder(&CCwChg::ProbeA9), member<&CCwChg::ConvertA9>},
        // SQL Server databases.
        {QoPackageYongyouR9, QStringLiteral("用友R9"), 1, onConnection(&CCwChg::ProbeYongyouR9),
         member<&CCwChg::ConvertYongyouR9>},
        {QoPackageYongyouU8, QStringLiteral("用友U8"), 1, onConnection(&CCwChg::ProbeYongyouU8Sql),
         member<&CCwChg::ConvertYongyouU8>},
        {QoPackageJindieK3, QStringLiteral("金蝶K3"), 1, onConnection(&CCwChg::ProbeJindieK3),
         member<&CCwChg::ConvertJindieK3>},
        {QoPackageSuda, QStringLiteral("速达"), 1, onConnection(&CCwChg::ProbeSuda), member<&CCwChg::ConvertSuda>},
        {QoPackageSuda3x, QStringLiteral("速达3x"), 1, onConnection(&CCwChg::ProbeSuda3x),
         member<&CCwChg::ConvertSuda3x>},
        {QoPackageLsconf, QStringLiteral("浪潮"), 1, onConnection(&CCwChg::ProbeLsconf), member<&CCwChg::ConvertLsconf>},
        {QoPackageChangjieTplus, QStringLiteral("用友畅捷T+"), 1, onConnection(&CCwChg::ProbeChangjieTplus),
         member<&CCwChg::ConvertChangjieTplus>},
        {QoPackagePiaojutong, QStringLiteral("用友票据通"), 1, onConnection(&CCwChg::ProbePiaojutong),
         member<&CCwChg::ConvertPiaojutong>},
        {QoPackageXinzhongda, QStringLiteral("新中大"), 1, onConnection(&CCwChg::ProbeXinzhongda),
         free<&CCwChg::ConvertXinzhongda>},
        {QoPackageNongyou, QStringLiteral("农友"), 1, onConnection(&CCwChg::ProbeNongyou), member<&CCwChg::ConvertNongyou>},
        {QoPackageNanjixing, QStringLiteral("南极星"), 1, onConnection(&CCwChg::ProbeNanjixing),
         member<&CCwChg::ConvertNanjixing>},
        {QoPackageGuanjiapo, QStringLiteral("管家婆"), 1, onConnection(&CCwChg::ProbeGuanjiapo),
         member<&CCwChg::ConvertGuanjiapo>},
        {QoPackageZhengdong, QStringLiteral("征东农合社"), 1, onConnection(&CCwChg::ProbeZhengdong),
         member<&CCwChg::ConvertZhengdong>},
        {QoPackageTongbuyuanfang, QStringLiteral("同步远方"), 1, onConnection(&CCwChg::ProbeTongbuyuanfang),
         member<&CCwChg::ConvertTongbuyuanfang>},
        {QoPackageXinzhongdaYinse, QStringLiteral("新中大银色快车"), 1, onConnection(&CCwChg::ProbeXinzhongdaYinse),
         free<&CCwChg::ConvertXinzhongdaYinse>},
        // Oracle schemas.
        {QoPackageYitihua, QStringLiteral("一体化"), 6, onConnection(&CCwChg::ProbeYitihua),
         member<&CCwChg::ConvertYitihua>},
    };
    return packages;
}

const CQoSourcePackageEntry* FindSourcePackage(int id)
{
    for (const CQoSourcePackageEntry& entry : SourcePackages()) {
        // For number 1 this gives the Access row of 用友U8, never the SQL Server row; both have the
        // same reader, so the conversion is the same.
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

const CQoSourcePackageEntry* FindSourcePackageNamed(const QString& name)
{
    for (const CQoSourcePackageEntry& entry : SourcePackages()) {
        // The match is exact, case included. 用友U8 again yields its kind 0 row, so sourceKind of
        // the result does not tell where a set was found.
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}
