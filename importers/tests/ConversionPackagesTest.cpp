#include "importers/ConversionPackages.h"

#include <gtest/gtest.h>

#include <QStringList>

// Every package number a probe gives a set has one reader; number 19 and numbers beyond the
// table have none, so a set of theirs is refused rather than converted into an empty file.
TEST(ConversionPackagesTest, EveryPackageHasOneReaderAndTheProbesRunInTheirOrder)
{
    for (int id = -1; id <= 21; ++id) {
        const CQoSourcePackageEntry* package = FindSourcePackage(id);
        if (id < 0 || id == 19 || id > 20) {
            EXPECT_EQ(package, nullptr) << id;
            continue;
        }
        ASSERT_NE(package, nullptr) << id;
        EXPECT_TRUE(package->probe && package->read) << id;
        EXPECT_FALSE(package->name.isEmpty()) << id;
    }
    QStringList order[7];
    for (const CQoSourcePackageEntry& package : SourcePackages())
        order[package.sourceKind] << package.name;
    EXPECT_EQ(order[0], (QStringList{QStringLiteral("金蝶KIS"), QStringLiteral("用友7x"), QStringLiteral("用友U8"),
                                     QStringLiteral("金算盘"), QStringLiteral("A9")}));
    EXPECT_EQ(order[1].mid(0, 4), (QStringList{QStringLiteral("用友R9"), QStringLiteral("用友U8"), QStringLiteral("金蝶K3"),
                                               QStringLiteral("速达")}));
    EXPECT_EQ(order[1].size(), 15);
    EXPECT_EQ(order[6], QStringList{QStringLiteral("一体化")});
}
