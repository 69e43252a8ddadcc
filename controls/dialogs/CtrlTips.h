#pragma once

#include <QString>

#include <functional>

class QWidget;

// The hint a control gets when its dialog or form view gives none: the control's own (a
// CQoTipSource), the combo box hint, or the hint of the standard buttons by control id.
QString GetDefaultCtrlTip(const QWidget* ctrl);

// The default hints of the phrase combo, and of lists (mode word "筛选") and trees ("搜索"),
// for those controls to give as their CQoTipSource answer.
QString PhraseComboDefaultTip();
QString ListOrTreeDefaultTip(bool isList, bool hasSearchBox, bool contextMenuOn);

// Gives every control of host its hint: tipOf(control id), else GetDefaultCtrlTip. A control
// without a hint keeps what it had. Controls inside composite widgets (the viewport of a list,
// the edit of a combo box) are not controls of their own and get nothing. The tips stay up ten
// times the application's tooltip wait time.
void ApplyCtrlTips(QWidget* host, const std::function<QString(int ctrlId)>& tipOf);
