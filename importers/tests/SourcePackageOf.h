#pragma once

#include "importers/ConversionPackages.h"
#include "importers/CwGrp.h"

#include <QString>

// The name of the package a found set's number stands for in the package table, "" for a number
// no package has: what the conversion dispatches the set to.
inline QString SourcePackageOf(const CCwGrp& set)
{
    const CQoSourcePackageEntry* package = FindSourcePackage(set.SourceIndex);
    return package ? package->name : QString();
}

// The number the package table gives the package of the name, -1 for none.
inline int SourcePackageNumber(const QString& name)
{
    const CQoSourcePackageEntry* package = FindSourcePackageNamed(name);
    return package ? package->id : -1;
}
