/*
 * Reads, checks and writes two settings in the parameter table: who may monitor this account set
 * and which sets may access its data. Both are kept as rows found by a group number (Cs) and a row
 * number (CsN), the latter being the database kind except for the shared access mode. Local
 * folders go through storedFolder on the way in and ResolveSetFolder on the way out, both based on
 * the connection's own data file. StoreAccessSettings joins the two setters in one transaction;
 * the setters leave their reason for a refusal in the connection.
 */
#include "shell/ControlledSets.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/PathText.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/DataFileNames.h"

#include <QDir>

namespace {

// One row per database kind: the mode as text in CsNa, the folder or account in CsVal, the type id
// in Lpo.
constexpr int kMonitorGroup = 5201;
// One mode row with the mode in CsVal, and for each listed set a row whose CsN is the database
// kind, with the folder or account in CsVal and the type id in Lpo.
constexpr int kAccessGroup = 5101;
// The row of the access mode, shared by every database kind.
constexpr int kAccessModeRow = -1;

// The folder of the connection's data file, which other sets' folders are relative to.
QString ownFolder(CQodbs* db)
{
    return DataFileFolder(db->GetDataFileName(true));
}

// A local set's folder as stored: cleaned and relative to the folder of this data file.
QString storedFolder(CQodbs* db, const QString& folder)
{
    // Both paths are cleaned before they are compared, so on Windows "D:\sets\a\..\b" counts as
    // "D:/sets/b" and gives the same relative path.
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(folder.trimmed()));
    return MakeRelativePath(cleaned, QDir::cleanPath(ownFolder(db)));
}

QString groupWhere(int group, int row)
{
    // For the access mode row this gives "Where Cs=5101 And CsN=-1".
    return QStringLiteral("Where Cs=%1 And CsN=%2").arg(group).arg(row);
}

bool deleteGroupRows(CQodbs* db, int group, int row)
{
    // Deleting no row at all is a success too, which the first store into an empty table relies
    // on.
    return CQordsSql::Delete(CSysCsTab(), db, 0, groupWhere(group, row)) >= 0;
}

bool isOneOf(const QString& id, const QList<CQoSetType>& types)
{
    for (const CQoSetType& t : types) {
        if (t.id.compare(id, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// While this list is empty, SetMasterSet refuses every setting that names a folder; one without a
// folder can still be stored.
QList<CQoSetType> GetMonitorSetTypes()
{
    return {};
}

QList<CQoSetType> GetAuthorizedSetTypes()
{
    QList<CQoSetType> out;
    CQoSession* app = GetQoSession();
    if (!app)
        return out;
    const QStringList kinds = app->RelatedKinds();
    // The kinds come as a flat list of id and caption pairs. The bound i + 1 leaves out an id
    // without a caption: five entries give two types.
    for (int i = 0; i + 1 < kinds.size(); i += 2)
        out << CQoSetType{kinds.at(i), kinds.at(i + 1)};
    return out;
}

QString FormatSetTypeText(int dbKind, const QString& id, const QString& caption)
{
    // The grid of the settings dialog finds a type by this text again, so its cells and its
    // choices must both be made here. The three-argument arg fills all places in one pass, so a
    // "%2" inside a caption stays as it is.
    return QStringLiteral("%1账套(%2%3)").arg(caption, dbKind == QoDbLocal ? QStringLiteral("*.") : QString(), id);
}

void GetMasterSetInfo(CQoMonitorSetting& out, CQodbs* db)
{
    out = CQoMonitorSetting();
    CSysCsTab row;
    if (row.LoadFirst(db, kMonitorGroup, db->GetKind(), QString(), QString(), QString(), false) != 1)
        return;
    const int mode = row.GetCsNa().trimmed().toInt();
    // Adding 3 brings negative remainders into range: -1 gives 2, and 5 gives 2 as well. The
    // settings dialog uses the mode as an array index, so it must stay within 0..2.
    out.mode = ((mode % 3) + 3) % 3;
    out.folder = row.GetCsVal();
    out.type = row.GetLpo();
}

bool SetMasterSet(CQodbs* db, int mode, const QString& folder, const QString& type)
{
    if (mode < 0 || mode > 2) {
        db->SetErrorText(QStringLiteral("受控许可方式不正确！"));
        return false;
    }
    QString stored = folder.trimmed();
    QString storedType = type;
    if (!stored.isEmpty()) {
        if (db->IsLocalDataFile()) {
            stored = storedFolder(db, stored);
            // The relative path of this data file's own folder comes out as one of these forms,
            // hence the test after the conversion and not before it.
            if (stored == QLatin1String("./") || stored == QLatin1String(".") || stored == QLatin1String(".\\")) {
                db->SetErrorText(QStringLiteral("主控账套不能是自己！"));
                return false;
            }
        }
        if (!isOneOf(type, GetMonitorSetTypes())) {
            db->SetErrorText(QStringLiteral("主控账套类型不正确！"));
            return false;
        }
    } else {
        // A type has no meaning without a folder, so none is stored.
        storedType.clear();
    }
    const int kind = db->GetKind();
    CSysCsTab row;
    row.SetValues(kMonitorGroup, kind, QString::number(mode), stored, storedType);
    if (!CQordsSql::UpdateColumns(row, db, 0, groupWhere(kMonitorGroup, kind),
                                  {CSysCsTab::ColCsNa, CSysCsTab::ColCsVal, CSysCsTab::ColLpo}))
        return false;
    // The count decides what follows: 1 is done, 0 goes straight to the insert, and 3, say,
    // deletes all three rows before one is inserted.
    const int updated = db->GetRowsAffected();
    if (updated == 1)
        return true;
    // Several rows of one kind are read as no setting at all: they give way to the one row.
    if (updated > 1 && !deleteGroupRows(db, kMonitorGroup, kind))
        return false;
    return row.InsertRow(db, kMonitorGroup, kind, QString::number(mode), stored, storedType);
}

int GetAuthorizedSets(CQodbs* db, QStringList& folders, QStringList& types)
{
    folders.clear();
    types.clear();
    CSysCsTab reader;
    QList<CQords> rows;
    if (reader.LoadRows(db, rows, kAccessGroup, -1, QString(), QString(), QString(), false) < 0)
        return -1;
    int mode = 0;
    for (const CQords& r : std::as_const(rows)) {
        // Listed rows of other database kinds are passed over. Unlike the monitoring mode, this
        // mode is returned as stored, so the caller has to check its range.
        const int csn = r.GetValue(CSysCsTab::ColCsN).GetInt(0);
        if (csn == kAccessModeRow) {
            mode = r.GetValue(CSysCsTab::ColCsVal).ToText().trimmed().toInt();
        } else if (csn == db->GetKind()) {
            folders << r.GetValue(CSysCsTab::ColCsVal).ToText();
            types << r.GetValue(CSysCsTab::ColLpo).ToText();
        }
    }
    return mode;
}

bool SetAuthorizedSets(CQodbs* db, int mode, const QStringList& folders, const QStringList& types)
{
    if (mode < 0 || mode > 2) {
        db->SetErrorText(QStringLiteral("授权方式不正确！"));
        return false;
    }
    const QList<CQoSetType> granted = GetAuthorizedSetTypes();
    QStringList keptFolders;
    QStringList keptTypes;
    for (int i = 0; i < folders.size(); ++i) {
        QString folder = folders.at(i).trimmed();
        if (folder.isEmpty())
            continue;
        if (db->IsLocalDataFile())
            folder = storedFolder(db, folder);
        // A types list shorter than the folders gives an empty type, which is refused below unless
        // it is a granted id.
        const QString type = i < types.size() ? types.at(i).trimmed() : QString();
        if (!isOneOf(type, granted)) {
            db->SetErrorText(type + QStringLiteral("：账套类型不正确！"));
            return false;
        }
        keptFolders << folder;
        keptTypes << type;
    }
    // All entries have been checked by now, so a wrong type leaves the stored rows untouched. The
    // deletes and inserts below are separate statements; StoreAccessSettings supplies the
    // transaction that holds them together.
    const int kind = db->GetKind();
    CSysCsTab row;
    if (!deleteGroupRows(db, kAccessGroup, kAccessModeRow)
        || !row.InsertRow(db, kAccessGroup, kAccessModeRow, QStringLiteral("数据访问权限"), QString::number(mode),
                          QString())
        || !deleteGroupRows(db, kAccessGroup, kind))
        return false;
    for (int i = 0; i < keptFolders.size(); ++i) {
        if (!row.InsertRow(db, kAccessGroup, kind, QStringLiteral("授权账套"), keptFolders.at(i), keptTypes.at(i)))
            return false;
    }
    return true;
}

bool StoreAccessSettings(CQodbs* db, const CQoMonitorSetting& monitor, int accessMode, const QStringList& folders,
                         const QStringList& types)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // Each early return skips Commit, so a refused access list does not leave a new monitoring
    // setting behind.
    if (!SetMasterSet(db, monitor.mode, monitor.folder, monitor.type)
        || !SetAuthorizedSets(db, accessMode, folders, types))
        return false;
    return trans.Commit();
}

// With the data file in D:/sets/a, "../b" becomes D:/sets/b. An absolute folder is kept apart from
// cleaning, and an empty one gives the data file's own folder.
QString ResolveSetFolder(CQodbs* db, const QString& folder)
{
    // Taken from the data file's folder, whether the folder exists yet or not.
    return QDir::cleanPath(QDir(ownFolder(db)).absoluteFilePath(QDir::fromNativeSeparators(folder.trimmed())));
}

void MasterDataFileName(QString& out, CQodbs* db)
{
    out.clear();
    CQoMonitorSetting setting;
    GetMasterSetInfo(setting, db);
    const QString folder = setting.folder.trimmed();
    // Only the folder decides whether there is a master file; the monitoring mode is not looked
    // at.
    if (folder.isEmpty())
        return;
    if (db->IsLocalDataFile())
        BuildDataFileName(out, 0, ResolveSetFolder(db, folder));
    else
        BuildDataFileName(out, 1, folder);
}

QString GetTemplateFilePath()
{
    // Without a session the version is empty and the last folder is just "版". The path is only put
    // together, not looked up on disk.
    CQoSession* app = GetQoSession();
    const QString version = app ? app->GetVersionName() : QString();
    return GetDefaultDataFolder() + QStringLiteral("/账模/") + version + QStringLiteral("版");
}
