#pragma once

#include "ledger/CwView.h"

class CCwpzSumDoc;
class QMenu;

// The grid of the voucher summary table: "进子目" lists the sub-accounts of the row's account,
// "返回上级" goes back to the level above with the cursor on the account it came from.
class CCwpzSumView : public CCwView {
    Q_OBJECT
public:
    explicit CCwpzSumView(CCwpzSumDoc* doc, QWidget* parent = nullptr);

    CCwpzSumDoc* SumDoc() const;

    void BuildContextMenu(QMenu* menu) override;
    // 43026 while a parent account is shown; 43027 on a body row whose account has more than
    // one account below it; every other command as the accounting grid.
    int IsCommandEnabled(int commandId) override;
    bool RunCommand(int commandId) override;

    // 43026 "返回上级" and 43027 "进子目".
    void OnBackToParent();
    void OnIntoSubAccounts();
};

// Registers the voucher summary table with the accounting module (template 102).
void InstallVoucherSummary();
