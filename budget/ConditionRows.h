#pragma once

#include "controls/app/CtrlIds.h"

#include <QString>

#include <initializer_list>

class QDialog;
class QGridLayout;
class QLabel;
class QWidget;

// The layout of the condition dialogs of the indicator ledgers and lists: rows of a caption
// in the first column and its fields in the second, the open and close buttons under them.
class CConditionRows {
public:
    explicit CConditionRows(QDialog* dialog);

    // The control, given its id.
    template <typename W>
    static W* Named(W* control, int id)
    {
        SetCtrlId(control, id);
        return control;
    }

    // The caption of the current row; id 0 for none.
    QLabel* Label(int id, const QString& text);
    // The fields of the current row, which then ends: the first stretches, each other one by
    // otherStretch.
    void Line(std::initializer_list<QWidget*> fields, int otherStretch = 0);
    // The buttons 1 "&O.打开" and 2 closeText, to the right under the given number of columns.
    void Buttons(const QString& closeText, int columns);

    QGridLayout* grid;
    int row = 0;

private:
    QDialog* m_dialog;
};
