#pragma once

// The budget module's indicator ledgers (template 331, forms 331, 332, 333 and 336), the unit
// indicator ledger (334), the indicator detail table (335) and the settings dialogs of its
// function tree: "文号字" (the register of document-number words) and "指标文书打印页面设置"
// (the notice page setup).
void InstallIndicatorLedgers();
