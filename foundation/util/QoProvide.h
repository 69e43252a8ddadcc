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

    CQoProvide() = default;
    CQoProvide(int moduleNo, const QString& itemKey, const QString& itemCaption, int itemState)
        : module(moduleNo), key(itemKey), caption(itemCaption), state(itemState)
    {
    }
};
