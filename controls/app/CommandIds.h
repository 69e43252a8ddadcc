#pragma once

// One command vocabulary for trees, lists, list views, grids, dialogs and frames. A command
// travels as the integer data of a QAction (see CtrlIds.h), so a menu item, a toolbar button
// and a shortcut of any control all name the same command by the same number.

namespace QoCmd {

// Buttons of the dialogs.
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int NextControl = 3; // what Enter sends in a dialog that moves on to the next control
constexpr int No = 7;

// Shared commands of the controls.
constexpr int InterestCalculator = 43001; // Ctrl+F12
constexpr int Calculator = 43002;         // F12
constexpr int New = 43004;
constexpr int Open = 43005;
constexpr int Modify = 43006;
constexpr int Delete = 43007;
constexpr int PreviousPage = 43012;
constexpr int NextPage = 43013;
constexpr int InvertSelection = 43025;
constexpr int Refresh = 43028; // F5
constexpr int ClipboardChanged = 43031;
constexpr int ChooseFont = 43032;
constexpr int ChooseBkColor = 43033;
constexpr int IncomeTaxCalculator = 43039; // Shift+F12
constexpr int PictureEnlarge = 43050;
constexpr int ChildFrameClosed = 43172;
constexpr int ToggleToolBar = 43214;
constexpr int ToggleFormatBar = 43306;

// The platform's standard command numbers, kept as the design has them.
constexpr int FileNew = 57600;
constexpr int FileOpen = 57601;
constexpr int FileSave = 57603;
constexpr int SaveAs = 57604; // export
constexpr int PageSetup = 57605;
constexpr int PrintSetup = 57606;
constexpr int Print = 57607;
constexpr int PrintDirect = 57608;
constexpr int PrintPreview = 57609;
constexpr int Copy = 57634;
constexpr int Cut = 57635;
constexpr int Paste = 57637;
constexpr int SelectAll = 57642;
constexpr int Undo = 57643;
constexpr int Redo = 57644;
constexpr int ContextHelp = 57669; // Shift+F1
constexpr int Help = 57670;        // F1

} // namespace QoCmd

// Context menus by number.
namespace QoMenu {
constexpr int List = 300;
constexpr int Dialog = 301;
constexpr int Tree = 302;
constexpr int PhraseCombo = 311;
constexpr int Grid = 328;
} // namespace QoMenu

// Control ids that every dialog keeps for the same controls.
namespace QoCtrl {
constexpr int UnitLabel = 2000;
constexpr int UnitCombo = 2001;
constexpr int PeriodFirst = 2004; // 2004 to 2013: the period combos and the range check box
constexpr int PeriodLast = 2013;
constexpr int PictureAdd = 2020; // 2020 to 2027: the buttons of an embedded picture viewer
constexpr int PictureReplace = 2021;
constexpr int PictureDelete = 2022;
constexpr int PicturePrevious = 2023;
constexpr int PictureNext = 2024;
constexpr int PictureSaveAs = 2026;
constexpr int PictureEnlarge = 2027;
} // namespace QoCtrl
