#pragma once

#include <QDialog>

#include <functional>

class CQobbDocState;
class QWidget;

// Runs a prepared dialog; true when it was accepted. The program shows it modally; tests fill
// its fields and accept it themselves.
using QoBbDialogRunner = std::function<bool(QDialog& dialog)>;
bool RunDialogModally(QDialog& dialog);

// The format dialogs of the report window on the document's selection, each ending in one
// undo step: "表线、背景色 ...", "单元格版面 ...", "设置行高、栏宽 ...", "单元格数值格式...",
// "增加行、栏 ..." and "删除行、栏 ...". True when the table changed.
bool EditLinesDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run = RunDialogModally);
bool EditAlignmentDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run = RunDialogModally);
bool EditSizesDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run = RunDialogModally);
bool EditNumberFormatDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run = RunDialogModally);
bool InsertRowsAndColumnsDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run = RunDialogModally);
bool DeleteRowsAndColumnsDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run = RunDialogModally);
