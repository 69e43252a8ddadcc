#pragma once

#include "controls/dialogs/QoDlg.h"
#include "reports/model/CQobb.h"

#include <QList>

class CQoEdit;
class QCheckBox;
class QLabel;

// "行高列宽设置": the height of a range of rows and the width of a range of columns, shown in
// millimetres (sizes are kept in 0.1 mm), with the sums of all rows and columns in centimetres.
class CQobbRowHtColWh : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 729;
    static constexpr int kStartRowId = 1004;
    static constexpr int kStartRowSpin = 1006;
    static constexpr int kEndRowId = 1007;
    static constexpr int kEndRowSpin = 1008;
    static constexpr int kHeightId = 1009;
    static constexpr int kHeightSpin = 1010;
    static constexpr int kRowCountId = 1012;
    static constexpr int kColCountId = 1013;
    static constexpr int kKeepHeightsId = 1015;
    static constexpr int kKeepWidthsId = 1016;
    static constexpr int kStartColId = 1024;
    static constexpr int kStartColSpin = 1026;
    static constexpr int kEndColId = 1027;
    static constexpr int kEndColSpin = 1029;
    static constexpr int kWidthSpin = 1031;
    static constexpr int kWidthId = 1032;
    static constexpr int kRowSumId = 1037;
    static constexpr int kColSumId = 1047;
    // The largest size, 200 mm.
    static constexpr int kMaxSize = 2000;

    // The block and its sizes as the document reports them; widthsUniform and heightsUniform
    // decide which groups start kept.
    CQobbRowHtColWh(const QoBbRect& block, int width, int height, bool widthsUniform, bool heightsUniform,
                    const QList<quint32>& rowHeights, const QList<quint32>& colWidths, int rows, int cols,
                    QWidget* parent = nullptr);

    int CheckAndAccept() override;
    bool Spin(int spinId, bool up);
    // Switches a keep box (1015, 1016) as a click does.
    void ToggleKeep(int id);
    // The edit's value lies in its range; beeps when it does not.
    bool CheckEditValue(int id);

    QoBbRect Block() const { return m_block; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool ApplyWidths() const { return m_applyWidths; }
    bool ApplyHeights() const { return m_applyHeights; }
    CQoEdit* Edit(int id) const;
    QCheckBox* KeepBox(int id) const;

private:
    // Refills or blanks the group of the keep box as it now stands.
    void applyKeep(int id);
    void fillRowGroup(bool fill);
    void fillColGroup(bool fill);

    QoBbRect m_initialBlock;
    int m_initialWidth;
    int m_initialHeight;
    int m_rows;
    int m_cols;
    QoBbRect m_block;
    int m_width = 0;
    int m_height = 0;
    bool m_applyWidths = false;
    bool m_applyHeights = false;
    QCheckBox* m_keepHeights;
    QCheckBox* m_keepWidths;
};

// Millimetres typed in a size field as 0.1 mm: "200.1" is 2001, never 2000.9999 cut to 2000.
int SizeFromMillimetres(const QString& text);
