#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CCwChg;
class CQodbs;

// The packages whose books the conversion reads, by the number a found set keeps in
// SourceIndex. Number 19 belongs to no package.
enum QoSourcePackage {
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

// One way of finding one package's sets: the kind of database it looks in (0 Access files under
// a folder, 1 SQL Server, 6 Oracle), its probe (given the folder of kind 0; the others read the
// run's connection) and the reader of one year of a set it found into the new data file.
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
