#pragma once

#include "sysadmin/BackupServices.h"

#include <QDialog>
#include <QString>

#include <functional>

class CQoMDBBak;
class CQodbs;
class QFileSystemModel;
class QListWidget;
class QPlainTextEdit;
class QTreeView;

// The folder of the last backup or restore ("BakFilePos"), or "备份" in the default data
// folder; without a trailing "/" or "\".
QString GetBackupFolderSetting();
void SetBackupFolderSetting(const QString& folder);

// "/" unit, today "yyyymmdd" by the database's clock, "_" year "_" data-file extension ".bak".
QString DefaultBackupFileName(CQodbs* db, int year);

// The save-file question of the backup: the path chosen, or "" for Cancel. Tests put their own.
using QoBackupFilePicker = std::function<QString(QWidget* parent, const QString& initial)>;
void SetBackupFilePicker(QoBackupFilePicker picker);

// Writes the backup's archive (CQoMDBBak::WriteArchiveFileOn) on a worker thread with a
// connection of its own behind the progress dialog "数据备份 ", which can stop it between two
// rows; a failure leaves its reason in the backup's connection. True when the archive was written.
bool BackupWithProgress(const CQoMDBBak& backup, const QString& path, QWidget* parent = nullptr);

// "数据备份": asks for the archive's name and writes it with the progress dialog; a failure
// is shown and the name asked again. True when an archive was written.
bool RunBackupDialog(CQodbs* db, QWidget* parent = nullptr);

// "数据恢复": the backup folder, the archives of the open year in it, the description of the
// selected one, and the restore with the automatic backup taken first.
class CQoRestoreDlg : public QDialog {
    Q_OBJECT
public:
    explicit CQoRestoreDlg(CQodbs* db, QWidget* parent = nullptr);

    void ShowFolder(const QString& folder);
    // The path of the selected archive when it is usable, else ""; the information text
    // says which.
    QString GetSelectedBackup();
    // The restore ("&S.恢复"); true closes the dialog with OK, also after a restore that was
    // refused and changed nothing.
    bool CheckAndAccept();
    // Whether the data file was replaced: only then does the operator log in to it again.
    bool Restored() const { return m_restored; }

    QListWidget* List() const { return m_list; }
    QString InfoText() const;
    QString Folder() const { return m_folder; }

    void accept() override;

private:
    CQodbs* m_db;
    QString m_folder;
    QTreeView* m_tree = nullptr;
    QFileSystemModel* m_folders = nullptr;
    QListWidget* m_list = nullptr;
    QPlainTextEdit* m_info = nullptr;
    QString m_infoText;
    bool m_restored = false;
    void setInfo(const QString& text);
};
