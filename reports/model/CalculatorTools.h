#pragma once

class CQobbDocState;
class QWidget;

// The calculator (F12), the interest calculator (Ctrl+F12) and the salary tax calculator
// (Shift+F12) of the report window. Each opens whatever the rights; its result is written into
// the current cell, as one undo step, only when the operator may edit cells in the edit mode.
enum class QoBbCalcTool { Calculator, Interest, IncomeTax };

// True when a result was written.
bool RunCalculatorTool(CQobbDocState& doc, QoBbCalcTool tool, QWidget* parent);
