#pragma once

#include <QList>
#include <QString>

// One item of data provision ("数据提供"): what a module can write into a folder for other
// programs or a higher office. Items may hold sub-items, so a module's list is a tree; lists
// and items are values, so a copy owns its whole tree and changes to it never reach the source.
struct CQoProvide {
    int module = 0;    // number of the module data type that offers the item
    QString key;       // the item inside its module ("bak", "bb", "bb_%d" ...)
    QString caption;   // what the operator sees
    int state = 1;     // 1 chosen, 0 not chosen
    QList<CQoProvide> subItems;
    // The item writes only its chosen sub-items: chosen without any, it would write nothing.
    bool writesSubItemsOnly = false;

    CQoProvide() = default;
    CQoProvide(int moduleNo, const QString& itemKey, const QString& itemCaption, int itemState)
        : module(moduleNo), key(itemKey), caption(itemCaption), state(itemState)
    {
    }
};

// Where one unit's provision goes while the provision run hands a chosen item to its module:
// the item's folder, the stem of the files' names and the unit being provided (empty: the
// whole data file). A provider that fails clears ok and reports the failure itself; what it
// wrote before stays. The period is the run's year and month texts ("2024", "03"; an empty
// month is the whole year, an empty year the data file's current one).
struct CQoProvideTarget {
    QString folder;
    QString baseName;
    QString unit;
    bool ok = true;
    QString year;
    QString month;
};
