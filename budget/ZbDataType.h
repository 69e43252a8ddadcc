#pragma once

#include "accounts/CwDataType.h"
#include "budget/ZbDataFile.h"
#include "documents/FormDataType.h"

// 预算 (module 4): the budget items, the indicator book and the notice texts; the indicator
// documents, ledgers, detail table and the two analysis tables of the function tree. Its
// data-file work is CZbDataFileWork's, as CZbDataFileType's is in a program without windows.
class CZbDataType : public CZbDataFileWork<CFormDataType> {
public:
    // The node key of tree item n that opens no document: 10400 + n.
    static constexpr int Base() { return (QoModuleBudget + 100) * 100; }

    // Sets the identity, then registers the indicator document (330), the summary and the
    // distribution tables (110, 107) and whatever the indicator ledgers registered for 331, 334
    // and 335.
    void RegisterTemplates() override;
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
