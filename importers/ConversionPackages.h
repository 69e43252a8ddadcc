#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CCwChg;
class CQodbs;

// One way of finding one package's sets: the package's number (the one a found set keeps in
// SourceIndex; this table is the only place that numbers the packages), its name, the kind of
// database it looks in (0 Access files under a folder, 1 SQL Server, 6 Oracle), its probe (given
// the folder of kind 0; the others read the run's connection) and the reader of one year of a
// set it found into the new data file. The sets a probe finds are of its package
// (CCwChg::NewFoundSet).
struct CQoSourcePackageEntry {
    int id;
    QString name;
    int sourceKind;
    std::function<void(CCwChg& run, const QString& folder)> probe;
    std::function<bool(CCwChg& run, CQodbs* source, CQodbs* target, int year, QStringList& passedOver)> read;
};

// Every package, in the order the probes of a kind run; a package found in two kinds of
// database (用友U8) stands once for each.
const QList<CQoSourcePackageEntry>& SourcePackages();

// The entry of the package with the number; null for a number no package has.
const CQoSourcePackageEntry* FindSourcePackage(int id);

// The entry of the package of the name; null for a name no package has.
const CQoSourcePackageEntry* FindSourcePackageNamed(const QString& name);
