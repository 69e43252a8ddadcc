#pragma once

#include "controls/dialogs/QoDlg.h"

class QButtonGroup;

// "对齐格式": horizontal and vertical alignment of the selected cells, including blocks that
// span columns (codes 4 … 7) or rows (code 4).
class CQobbVHDuiQi : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 726;
    static constexpr int kFirstHorizontalId = 1041; // … 1048 for codes 0 … 7
    static constexpr int kFirstVerticalId = 1049;   // 1049 … 1052 for codes 0, 1, 2, 4

    // A direction that is not uniform starts with nothing chosen; noSpanning disables the
    // spanning choices (several blocks are selected).
    CQobbVHDuiQi(int horizontal, int vertical, bool horizontalUniform, bool verticalUniform, bool noSpanning,
                 QWidget* parent = nullptr);

    int CheckAndAccept() override;
    // Chooses a button as a click does.
    void Choose(int buttonId);

    // After OK: the codes and whether each is to be applied (a direction that started without a
    // choice applies only when one was made).
    int Horizontal() const { return m_h; }
    int Vertical() const { return m_v; }
    bool ApplyHorizontal() const { return m_applyH; }
    bool ApplyVertical() const { return m_applyV; }

private:
    QButtonGroup* m_horizontal;
    QButtonGroup* m_vertical;
    int m_h = 0;
    int m_v = 0;
    bool m_applyH = false;
    bool m_applyV = false;
};
