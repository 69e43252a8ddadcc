#pragma once

#include "codetables/CQosetDlg.h"

#include <QString>

class CCshfModifyDlg;
class CQodbs;

// The dialog of the two item catalogues: the cash-flow items (table type 0) and the
// budget-surplus difference items (table type 1), kept with the coded-table commands or picked
// from. Mode 0 keeps or picks the items; modes 1 ("打开现金流量账") and 2 ("现金流量表") only
// change the caption here.
class CCshfDlg : public CQosetDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 788;

    CCshfDlg(CQodbs* db, int tableType, int purpose = 0, int mode = 0, const QString& code = QString(),
             QWidget* parent = nullptr);

    int Mode() const { return m_mode; }
    int TableType() const { return m_tableType; }
    CCshfModifyDlg* ItemDlg() const;

private:
    int m_tableType;
    int m_mode;
};

// What must hold before the items of the table type open: the difference items need books of
// an administrative unit, and an empty difference table gets its default items and their entry
// accounts, all in one transaction. false after the reason was shown (a failed installation
// keeps the old items).
bool PrepareCashFlowItems(CQodbs* db, int tableType);
// Keeps the items of the table type (the function tree's 差异项目 for type 1); 1 when the
// dialog was shown.
int RunCashFlowItemsDialog(CQodbs* db, int tableType, QWidget* parent = nullptr);
// Picks an item of the table type starting at text; the code chosen, or text when cancelled.
QString PickCashFlowItem(CQodbs* db, int tableType, const QString& text, QWidget* parent = nullptr);
// The tree command 差异项目 and the item picker of the formula wizard, at start-up.
void InstallCashFlowItemDialogs();
