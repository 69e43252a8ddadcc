#pragma once

// The commands of the table views' menu and accelerators, beside the shared ones of
// controls/app/CommandIds.h.
namespace QoViewCmd {
constexpr int Clear = 43007;           // Delete
constexpr int InsertRowHere = 43068;   // Shift+Enter
constexpr int InsertRowAfter = 43069;  // Ctrl+Enter
constexpr int PasteToCells = 43072;    // Ctrl+B
constexpr int FillColumn = 43073;      // Ctrl+L
constexpr int PrintOddPages = 43412;
constexpr int PrintEvenPages = 43413;
constexpr int LoadTextFile = 43414;
constexpr int ColumnValue = 43417;     // the totals view's "整栏操作栏值"
constexpr int TipDisplayMode = 43418;
constexpr int ShowHiddenColumns = 43419;
constexpr int Sort = 43420;
constexpr int Find = 57636;            // Ctrl+F
constexpr int FindNext = 57640;        // F3
constexpr int Replace = 57641;         // Ctrl+H
} // namespace QoViewCmd
