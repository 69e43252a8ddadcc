#pragma once

#include "controls/lists/QoTreeCtrl.h"

#include <QString>
#include <QStringList>

class CBookDirDlg;
struct CBookDirFolder;

// The tree of the login dialog's list mode: for local data files the root folder with its
// account-set folders and year files, for a server the server with its account sets
// ("0001 某单位") and their years. Items are rebuilt from disk or from the server at every
// fill; the first-level items that were expanded stay expanded.
class CBookDirTree : public CQoTreeCtrl {
    Q_OBJECT
public:
    // Commands of its own, beside the base tree's.
    enum {
        CmdConvert = 43161,
        CmdFromTemplate = 43170,
        CmdYearCarry = 43182,
        CmdBatchUpgrade = 43217,
        CmdAttach = 43218,
        CmdMerge = 43219,
    };

    explicit CBookDirTree(CBookDirDlg* dlg, QWidget* parent = nullptr);

    void FillIconIds() override;
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void FillItems() override;
    bool RunCommand(int commandId) override;

    // True when the selected item names a data file (a year file, a year database); the path
    // texts become those of the selection.
    bool GetSelectedDataFile(QString& name, QString& server);
    // The data file the path texts name, unchecked.
    void GetPathDataFile(QString& name, QString& server);

    void AddItem() override;
    void ModifyItem() override;
    void OnDelete() override;
    void OpenItem() override;

private:
    void fillFolder(const CBookDirFolder& folder, QTreeWidgetItem* parent);
    void fillServer(const QString& server, QTreeWidgetItem* item);
    QStringList saveExpanded() const;
    void restoreExpanded(const QStringList& texts);
    void selectPathItem();
    void onItemExpanded(QTreeWidgetItem* item, bool expanded);

    CBookDirDlg* m_dlg;
};
