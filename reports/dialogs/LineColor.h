#pragma once

#include "controls/dialogs/QoDlg.h"
#include "reports/model/CQobbDocState.h"

class QLabel;
class QRadioButton;

// "表线设置": style and colour of the four edges and the inner lines of the selected block,
// and its background colour. An item whose state varies starts as 保持原状 and is applied
// only when the operator sets it.
class CLineColor : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 728;
    static constexpr int kInnerKindId = 1020;  // 1021 top, 1022 bottom, 1023 left, 1024 right
    static constexpr int kFirstStyleId = 1002; // … 1005 for styles 0 … 3
    static constexpr int kKeepStyleId = 1025;
    static constexpr int kColourButtonId = 43003;
    static constexpr int kBackgroundButtonId = 1009;
    static constexpr int kColourSampleId = 1014;
    static constexpr int kBackgroundSampleId = 1015;
    static constexpr int kPreviewId = 1026;

    explicit CLineColor(const QoBbLineState& initial, QWidget* parent = nullptr);

    int CheckAndAccept() override;
    // As a click on a kind (1020 … 1024) or a style (1002 … 1005, 1025) does.
    void ChooseKind(int id);
    void ChooseStyle(int id);
    // The colour picker's answer for the current kind or for the background; -1 is 保持原状.
    void PickColour(int colour);
    void PickBackground(int colour);

    int CurrentKind() const { return m_kind; }
    // The state the preview draws: style −1 and an unset colour mean keep.
    const QoBbLineState& Shown() const { return m_shown; }
    // After OK: the items to apply.
    const QoBbLineState& Result() const { return m_result; }

protected:
    // Opens the colour picker under the sample; false when the choice was cancelled, else the
    // colour, −1 for 保持原状.
    virtual bool AskColour(QWidget* sample, int current, int& colour);

private:
    void showKind();

    // Item of QoBbLineState being edited.
    int m_kind = 0;
    QoBbLineState m_shown;
    QoBbLineState m_result;
    // Colours and background that the operator picked.
    std::array<bool, 5> m_picked{};
    bool m_backgroundPicked = false;
    QLabel* m_colourSample;
    QLabel* m_backgroundSample;
    QWidget* m_preview;
};
