#pragma once

#include "controls/lists/QoVrlDlg.h"

#include <QList>
#include <QString>

class CCtrlThread;
class CQodbs;
class CQodw;
class QLineEdit;
class QListWidget;
class QRadioButton;
struct CQoUnitImportSource;

// Asks where the data of a unit come from: a source data file of this system, the modules
// whose data are taken and the source unit. A source that does not match the open data file
// in year, month-end, version or business months is refused. The last file and modules are
// remembered.
class CQoDwImportDlg : public CQoAppDlg {
    Q_OBJECT
public:
    explicit CQoDwImportDlg(CQodbs* db, QWidget* parent = nullptr);

    QLineEdit* FileEdit() const { return m_fileEdit; }
    QListWidget* ModuleList() const { return m_moduleList; }
    // After OK: the source file, the source unit (empty: the whole data file) and the modules
    // ("0;1;3": module 0 and the ticked ones).
    QString SourceFile() const { return m_file; }
    QString SourceUnit() const { return m_unit; }
    QString ModuleText() const { return m_modules; }

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;
    // The operator's choice of a unit of the source; false when he cancels. Tests script it.
    virtual bool PickSourceUnit(CQodw& unit, CQodbs* source);

private:
    // The first refusal of the source against the open data file, or "".
    QString compareWithOpenFile(CQodbs* source) const;
    int refuse(const QString& text, QWidget* focus);

    QLineEdit* m_fileEdit = nullptr;
    QListWidget* m_moduleList = nullptr;
    QList<int> m_ids;
    QString m_file;
    QString m_unit;
    QString m_modules;
};

// Asks where one unit, or every leaf unit under it, is exported to and runs the export; the
// leaves are exported on a worker thread behind a progress dialog. The last folder and mode
// are remembered. Data files have no password of their own, so there is none to drop.
class CQoDwExportDlg : public CQoAppDlg {
    Q_OBJECT
public:
    explicit CQoDwExportDlg(CQodbs* db, QWidget* parent = nullptr);

    // The unit to export, set before the dialog runs (may be empty: the data file's leaves).
    QString m_unitCode;

    QLineEdit* FolderEdit() const { return m_folderEdit; }
    QRadioButton* SingleButton() const { return m_single; }
    QRadioButton* LeavesButton() const { return m_leaves; }

    int CheckAndAccept() override;
    // Exports every leaf unit under the code that has data into a folder of its own below the
    // folder; a unit that fails is passed over. The number exported.
    static int ExportLeafUnits(CQodbs* db, const QString& code, const QString& folder, CCtrlThread* task = nullptr);

protected:
    void OnInitDialog() override;
    // Runs the leaves' export behind the progress dialog; tests run it in place.
    virtual void RunLeafExport(const QString& folder);

private:
    int refuse(const QString& text);

    QLineEdit* m_folderEdit = nullptr;
    QRadioButton* m_single = nullptr;
    QRadioButton* m_leaves = nullptr;
};

// The import command for the target unit: the import dialog, then the import. True when the
// data were imported.
bool ImportUnitData(const CQodw& target, CQodbs* db, QWidget* parent = nullptr);
// The import from the chosen source: asks the import's question and shows what it tells. True
// when the data were imported.
bool RunUnitDataImport(const CQodw& target, CQodbs* db, const CQoUnitImportSource& from);
// The clear command on the unit (or ";"-separated units): asks the clearing's questions and
// shows what it tells. True when the data were cleared.
bool RunUnitDataClearing(const CQodw& unit, CQodbs* db);

// Makes the units list and tree run the unit data commands through these dialogs.
void InstallUnitDataCommands();
