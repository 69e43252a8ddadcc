#pragma once

#include "documents/FormDataType.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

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
// file, the management rights, the functions that can be disabled per operator and the
// "管理" branch of the function tree with its dispatcher.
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
    // The exchange rates carry each currency's latest rate onto the new start year.
    int ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear) override;
    void GetRights(QStringList& codes, QStringList& names) override;
    // The management functions that can be disabled per operator, which also name the tasks
    // of the operation log.
    void GetTaskNames(QList<int>& numbers, QStringList& names) override;

    // Function tree.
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

// Installs the management module at start-up: its data type as module 0 and its new data
// file dialog for the login.
void InstallManagementModule();
