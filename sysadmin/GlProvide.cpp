/*
 * Offers the management module's data in five formats and writes the one asked for into the target
 * folder. GetProvideFormats hands out the keys and ProvideItem compares item.key with the same
 * literals, so a key changed in one place must be changed in the other. The two backup formats
 * work from the unit's data file on disk. The GB formats use the open database and need a provider
 * installed beforehand through SetManagementInterfaceProvider; without one they fail.
 */
#include "sysadmin/GlDataType.h"

#include "codetables/CQodw.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/QoProvide.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "sysadmin/QoMDBBak.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A function-local static exists from its first use, so the order in which other units are
// initialised does not matter to whoever installs the provider.
QoGlInterfaceProvider& glInterfaceProvider()
{
    static QoGlInterfaceProvider provider;
    return provider;
}

// The unit's data file the provision made in the folder above the item's folder.
QString glProvideSourceFile(const CQoProvideTarget& target)
{
    CQoApp* app = GetQoApp();
    const QString ext = app ? app->GetDataFileExt() : QString();
    // absolutePath drops the last part of the folder: "/out/GL" in year 2024 with extension "abc"
    // gives "/out/2024.abc". A trailing slash on the folder would keep "GL" in the path.
    return QStringLiteral("%1/%2.%3").arg(QFileInfo(target.folder).absolutePath()).arg(GetCurrentYear()).arg(ext);
}

} // namespace

void SetManagementInterfaceProvider(QoGlInterfaceProvider provider)
{
    glInterfaceProvider() = std::move(provider);
}

int CGlDataType::GetProvideFormats(CQodbs*, QList<CQoProvide>& items)
{
    const int id = ModuleId();
    items << CQoProvide(id, QStringLiteral("bak"), QStringLiteral("财务软件备份数据"), 1)
          << CQoProvide(id, QStringLiteral("dbs"), QStringLiteral("数据库备份数据"), 1)
          << CQoProvide(id, QStringLiteral("GB2004"), QStringLiteral("国标2004"), 0)
          << CQoProvide(id, QStringLiteral("GB2010.1"), QStringLiteral("国标2010(企业)"), 0)
          << CQoProvide(id, QStringLiteral("GB2010.2"), QStringLiteral("国标2010(行政事业)"), 0);
    return 5;
}

int CGlDataType::ProvideItem(CQodbs* db, const CQoProvide& item, CQoProvideTarget& target)
{
    // A foreign module or an unknown key returns 0 with target.ok untouched; a failed attempt also
    // returns 0 but sets target.ok to false.
    if (item.module != ModuleId())
        return 0;
    const QString source = glProvideSourceFile(target);
    const QString stem = target.folder + u'/' + target.baseName + u'.';
    bool ok = false;
    if (item.key == QLatin1String("bak")) {
        // The unit's data file is an SQLite file whatever the open one is; it is only read.
        CQodbs unitFile(QoDbLocal);
        ok = unitFile.Open(source, CQoConnInfo(QoDbLocal));
        if (ok) {
            CQoMDBBak archive(&unitFile);
            ok = archive.WriteArchiveFile(stem + QStringLiteral("bak"));
            // The message is copied to the caller's database because unitFile, which holds it,
            // ends with this block.
            if (!ok && db)
                db->SetErrorText(unitFile.GetLastError());
            unitFile.Close();
        } else if (db) {
            db->SetErrorText(unitFile.GetLastError());
        }
    } else if (item.key == QLatin1String("dbs")) {
        // The unit's data file is a finished file nobody has open; an existing copy stays.
        const QString copy = stem + QStringLiteral("db");
        ok = !QFileInfo::exists(copy) && QFile::copy(source, copy);
        if (!ok && db)
            db->SetErrorText(QStringLiteral("“%1”复制失败").arg(copy));
    } else if (item.key == QLatin1String("GB2004") || item.key == QLatin1String("GB2010.1")
               || item.key == QLatin1String("GB2010.2")) {
        // An empty unit skips the leaf check; a named one must pass it before the provider is
        // called.
        ok = db && (target.unit.isEmpty() || CheckLeafUnit(target.unit, db));
        if (ok) {
            CQoShowErrors quiet(db, false);
            ok = glInterfaceProvider() && glInterfaceProvider()(db, item.key, target.unit, GetCurrentYear(), target.folder);
        }
    } else {
        return 0;
    }
    target.ok = ok;
    return ok ? 1 : 0;
}
