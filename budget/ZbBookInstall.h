#pragma once

// The budget module's settings dialogs of the function tree: "文号字" (the register of
// document-number words) and "指标文书打印页面设置" (the notice page setup).
void InstallIndicatorLedgers();
