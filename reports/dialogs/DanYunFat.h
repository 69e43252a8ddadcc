#pragma once

#include "controls/dialogs/QoDlg.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The number format of the selected cells: the least and the most decimals shown (0 … 6), or
// text cells whose content is never reformatted.
class CDanYunFat : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 733;
    static constexpr int kMinId = 1045;
    static constexpr int kMinSpin = 1049;
    static constexpr int kMaxId = 1050;
    static constexpr int kMaxSpin = 1051;
    static constexpr int kKeepId = 1025;
    static constexpr int kPreviewId = 1026;
    static constexpr int kNumberId = 1092;
    static constexpr int kTextId = 1093;
    static constexpr int kMostDecimals = 6;

    // A minimum below 0 marks text cells; uniform false starts with 保持原状 on.
    CDanYunFat(int minimum, int maximum, bool uniform, QWidget* parent = nullptr);

    int CheckAndAccept() override;
    bool Spin(int spinId, bool up);
    void SetTextKind(bool text);
    void SetKeep(bool keep);

    // After OK: the pair ((−1, 0) for text cells) and whether nothing is to be applied.
    int Minimum() const { return m_resultMin; }
    int Maximum() const { return m_resultMax; }
    bool Keep() const { return m_resultKeep; }
    // The preview's lines.
    QStringList PreviewLines() const;

private:
    void refresh();

    int m_min;
    int m_max;
    bool m_text;
    bool m_keep;
    int m_resultMin = 0;
    int m_resultMax = 0;
    bool m_resultKeep = false;
    QLineEdit* m_minEdit;
    QLineEdit* m_maxEdit;
    QRadioButton* m_numberButton;
    QRadioButton* m_textButton;
    QCheckBox* m_keepBox;
    QLabel* m_preview;
};
