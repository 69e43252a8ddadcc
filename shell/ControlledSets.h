#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// Ties of this account set to others of the product family, kept per database kind in the
// data file's parameter table. Another set is named by its folder on a local data file
// (stored relative to the folder of this data file) and by its account number on a server.

// Who may monitor and control this account set (parameter group 5201): mode 0 nobody, 1 any
// external set, 2 only the master set, which is also the template data file that the code
// tables keep to.
struct CQoMonitorSetting {
    int mode = 0;
    QString folder;
    QString type;
};

// A kind of account set: its id (the data-file extension) and its caption.
struct CQoSetType {
    QString id;
    QString caption;
};

// The kinds that may monitor this product's account sets: none, by design.
QList<CQoSetType> GetMonitorSetTypes();
// The kinds that may be granted access to the data: the application's related kinds (the
// finance sets "vkd" and the group summary sets "wvkd").
QList<CQoSetType> GetAuthorizedSetTypes();

// "%s账套(%s%s)": the caption, "*." on a local data file, the id; e.g. 财务账套(*.vkd).
QString FormatSetTypeText(int dbKind, const QString& id, const QString& caption);

// The monitoring setting of the connection's database kind; 0, "", "" unless exactly one row
// holds it (a mode text outside 0..2 is taken modulo 3).
void GetMasterSetInfo(CQoMonitorSetting& out, CQodbs* db);
// Stores the monitoring setting: a local folder made relative first, never this data file's
// own, of one of the monitoring kinds. false with the reason in the connection.
bool SetMasterSet(CQodbs* db, int mode, const QString& folder, const QString& type);

// The access mode (0 refuse, 1 any external set, 2 only the listed sets; 0 when not set) and
// the listed sets of the connection's kind in folders and types; -1 when they cannot be read.
int GetAuthorizedSets(CQodbs* db, QStringList& folders, QStringList& types);
// Replaces the access setting; entries without a folder are left out, local folders made
// relative, and every type must be a granted kind. false with the reason in the connection.
bool SetAuthorizedSets(CQodbs* db, int mode, const QStringList& folders, const QStringList& types);
// Both settings in one transaction: stored together or not at all. false with the reason in
// the connection.
bool StoreAccessSettings(CQodbs* db, const CQoMonitorSetting& monitor, int accessMode, const QStringList& folders,
                         const QStringList& types);

// The full path of a local set's folder as stored (relative to the folder of the data file).
QString ResolveSetFolder(CQodbs* db, const QString& folder);

// The master set's data file of the open year: a file in the master folder (taken from the
// folder of the connection's data file) or the master account's database; "" without one.
void MasterDataFileName(QString& out, CQodbs* db);

// The default folder of the template data files: "账模/<version>版" in the default data folder.
QString GetTemplateFilePath();
