#pragma once

#include "accounts/CwDataType.h"
#include "documents/FormDataType.h"

// 预算 (module 4): the budget items, the indicator book and the notice texts; the indicator
// documents, ledgers, detail table and the two analysis tables of the function tree. Its
// data-file work is ZbDataFile's, which CZbDataFileType answers with in a program without
// windows.
class CZbDataType : public CFormDataType {
public:
    // The node key of tree item n that opens no document: 10400 + n.
    static constexpr int Base() { return (QoModuleBudget + 100) * 100; }

    // Sets the identity, then registers the indicator document (330), the summary and the
    // distribution tables (110, 107) and whatever the indicator ledgers registered for 331, 334
    // and 335.
    void RegisterTemplates() override;
    // The budget items (type 4), the indicator book and the notice texts.
    void GetTables(QList<CQoTable>& out) override;
    // The six built-in budget items in one insert; 0 when they cannot be written.
    int InitNewDataFile(CQodbs* db, int mode) override;
    // Converts the indicator tables of the earlier structure, once (ConvertOldIndicatorTables).
    int UpgradeDataFile(CQodbs* db, int version, int build) override;
    // The module never objects to a month end.
    int CheckOperation(CQodbs* db, int year, int month, QString& message, CQoQuestion* question) override;
    void GetRights(QStringList& codes, QStringList& names) override;
    void GetTaskNames(QList<int>& numbers, QStringList& names) override;
    // Step 12 lists the indicator book twice: for its item and auxiliary columns (K) and for
    // its source columns (D). Every other step has nothing to add.
    int TableStep(int step, const QString& text, const QVariant& value, const QString& text2, QString& out,
                  const QList<int>& modules) override;
    // Kind 0 a budget item, kind 2 an auxiliary subject with its group letter in front; the
    // code chosen, else the text unchanged.
    QString FormatCode(const QString& text, int kind) override;

    void DefineTreeItems() override;
    int ExecuteTreeCommand(int key, int flag) override;
    // A document item whose template is not registered and a command nobody runs yet show
    // disabled.
    bool IsItemAvailable(const CQoOpenRequest& item) override;

protected:
    // Sets module 4, "预算" and the accounting module's icon.
    virtual void SetModuleIdentity();
    // Runs the chart dialog of a code pick modally; its result.
    virtual int RunChartDialog(CCwPrjDlg& dlg);
};

// Installs the budget module in place of the shell's stand-in.
void InstallBudgetModule();
