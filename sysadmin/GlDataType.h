#pragma once

#include "documents/FormDataType.h"
#include "sysadmin/GlDataFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CQoDocTemplate;
class CQodbs;
class QWidget;

// One item of the management branch of the function tree.
struct CGlTreeItem {
    int number = 0;   // base + offset, or the resource number of a document template
    int parent = 0;   // 0 for a top-level group
    int isTemplate = 0;
    QString text;
    int image = 0;
    QString right;    // two digits, or empty when the item needs no right
};

// The management module ("管理", module 0): the system tables, the first rows of a new data
// file, the management rights, the functions that can be disabled per operator (all of them
// the data-file work of GlDataFile.h) and the "管理" branch of the function tree with its
// dispatcher.
class CGlDataType : public CFormDataType {
public:
    // The number of the branch's first item: 10000 + 100 × module number.
    static constexpr int kBase = 10000;
    // The role of a branch item that holds its number.
    static constexpr int ItemNumberRole = CFormDataType::KeyRole;

    void RegisterTemplates() override;
    void GetTables(QList<CQoTable>& out) override;
    // The identity row of the year, the administrator "101" and the operator "102", both
    // unable to log in until a password is set, and the version marks. 0 on failure.
    int InitNewDataFile(CQodbs* db, int year) override;
    int PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod) override;
    // Brings the management tables of an older data file to the current layout.
    int UpgradeDataFile(CQodbs* db, int version, int build) override;
    // The exchange rates carry each currency's latest rate onto the new start year.
    int ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear) override;
    void GetRights(QStringList& codes, QStringList& names) override;
    // The management functions that can be disabled per operator, which also name the tasks
    // of the operation log.
    void GetTaskNames(QList<int>& numbers, QStringList& names) override;

    // The operators, currencies, auxiliary groups and the fifteen auxiliary-subject tables, in
    // that order; all of them or none.
    int ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source) override;
    // One archive entry per auxiliary-subject table that holds rows.
    int GetProvidableItems(CQodbs* db, QList<CQoArchive>& items) override;
    // Writes the entry of an auxiliary-subject table (1, or -1 when that failed); 0 for an
    // entry of another module's table.
    int GetProvideItemInfo(CQodbs* db, CQoArchive& entry, QList<CQoArchive>& subEntries, CCtrlThread* task,
                           CQoPdfDoc& pdf) override;
    // The five kinds of the data provision: the backup archive, the data-file copy and the
    // three standard interfaces (GlProvide.cpp).
    int GetProvideFormats(CQodbs* db, QList<CQoProvide>& items) override;
    // Writes one kind into the item's folder from the unit's data file in the folder above it
    // (the standard interfaces from the open data file, for the unit); the outcome also in
    // target.ok.
    int ProvideItem(CQodbs* db, const CQoProvide& item, CQoProvideTarget& target) override;

    // Function tree.
    bool IsItemAvailable(const CQoOpenRequest& item) override;
    int IsCommandVisible(int commandId) override;
    void DefineTreeItems() override;
    int ExecuteTreeCommand(int key, int flag) override;

    // The branch's items in their order, as the current data file and operator define them.
    static QList<CGlTreeItem> TreeItems();
    // The new data file of the tree: administrator only; closes the open data file, runs the
    // new data file dialog, and then either asks for a login to the new file or opens the
    // previous one again. 1 when a new data file was created.
    int RunNewDataFile();
};

// The dialogs of branch items that other parts of the program bring (10 the SQL console, 20
// and 21 the standard interface export and import, 22 the conversion of other programs' data,
// 52 the controlled data files): the item
// runs the dialog installed for its offset and shows disabled while there is none. The answer
// is the item's result.
using QoGlDialogRunner = std::function<int(CQodbs* db, QWidget* parent)>;
void SetManagementDialog(int offset, QoGlDialogRunner runner);

// The document templates of branch items that other parts of the program bring (997 the data
// provision, 998 the external data document): the module registers the template made for the
// key, and the item shows disabled while nothing is installed for it. Null removes the maker.
using QoGlTemplateMaker = std::function<CQoDocTemplate*()>;
void SetManagementTemplate(int key, QoGlTemplateMaker maker);

// The standard-interface kinds of the data provision ("GB2004", "GB2010.1", "GB2010.2"), which
// the data exchange installs: writes the unit's interface files (the whole data file for an
// empty unit) into the folder; false with the reason as the connection's error. Null removes it.
using QoGlInterfaceProvider =
    std::function<bool(CQodbs* db, const QString& kind, const QString& unit, int year, const QString& folder)>;
void SetManagementInterfaceProvider(QoGlInterfaceProvider provider);

// Whether this computer is a client of the data file's database server: the server runs
// elsewhere and its maintenance database publishes the program to clients. Tests install
// their own answer; null restores the real check.
using QoClientCheck = std::function<bool(CQodbs* db)>;
void SetClientComputerCheck(QoClientCheck check);
// The real check's second half: the server's maintenance database holds published programs
// (kept for the run); false for a local data file.
bool IsClientComputer(CQodbs* db);

// Installs the management module at start-up: its data type as module 0 and its new data
// file dialog for the login.
void InstallManagementModule();
