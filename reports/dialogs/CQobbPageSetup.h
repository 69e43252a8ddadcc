#pragma once

#include "controls/dialogs/QoDlg.h"
#include "reports/model/CQobb.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QRadioButton;

// The print settings of a report as the page set-up edits them, lengths in 0.1 mm. The paper
// is the sheet upright (its own width and length), whatever the orientation.
struct QoBbPageSettings {
    QoBbSize paper{2100, 2970};
    // Left, top, right, bottom.
    QoBbRect margins{200, 250, 200, 200};
    // Fixed reference columns at the left, rows at the top, columns at the right, rows at the
    // bottom.
    QoBbRect fixed{1, 2, 1, 1};
    int scale = 100;
    QList<quint32> rowBreaks;
    QList<quint32> colBreaks;
    // 先栏后行 (pages run across first) rather than 先行后栏.
    bool columnFirst = false;
    bool landscape = false;
    friend bool operator==(const QoBbPageSettings&, const QoBbPageSettings&) = default;
};

// "澜启星软件--页面设置": paper, margins, the fixed reference rows and columns, the print
// scale, row and column page breaks, orientation and page order of a report, with the printed
// size of the table and a small picture of the page. Lengths show in millimetres or
// centimetres with two decimals; the settings are read back only when OK accepts them.
class CQobbPageSetup : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 731;
    static constexpr int kPaperWidthId = 1005;
    static constexpr int kPaperWidthSpin = 1006;
    static constexpr int kPaperLengthId = 1007;
    static constexpr int kTopMarginId = 1008;
    static constexpr int kBottomMarginId = 1009;
    static constexpr int kLeftMarginId = 1010;
    static constexpr int kRightMarginId = 1011;
    static constexpr int kTopMarginSpin = 1012;
    static constexpr int kBottomMarginSpin = 1013;
    static constexpr int kLeftMarginSpin = 1014;
    static constexpr int kRightMarginSpin = 1015;
    static constexpr int kPaperLengthSpin = 1016;
    static constexpr int kTopFixedId = 1017;
    static constexpr int kBottomFixedId = 1018;
    static constexpr int kLeftFixedId = 1019;
    static constexpr int kRightFixedId = 1020;
    static constexpr int kTopFixedSpin = 1021;
    static constexpr int kBottomFixedSpin = 1022;
    static constexpr int kLeftFixedSpin = 1023;
    static constexpr int kRightFixedSpin = 1024;
    static constexpr int kRowFirstId = 1025;
    static constexpr int kColumnFirstId = 1026;
    static constexpr int kRowBreakList = 1032;
    static constexpr int kColBreakList = 1033;
    static constexpr int kCentimetreId = 1035;
    static constexpr int kMillimetreId = 1036;
    static constexpr int kPortraitId = 1037;
    static constexpr int kLandscapeId = 1038;
    static constexpr int kPreviewId = 1043;
    static constexpr int kOrderPictureId = 1044;
    static constexpr int kWidthTextId = 1048;
    static constexpr int kLengthTextId = 1049;
    static constexpr int kScaleCombo = 1190;
    // A length field or its spin goes no higher.
    static constexpr int kMaxValue = 9999;

    CQobbPageSetup(const QoBbPageSettings& settings, const QList<quint32>& rowHeights,
                   const QList<quint32>& colWidths, int rowCount, int colCount, QWidget* parent = nullptr);

    // The settings as last read; after OK, what the operator accepted.
    const QoBbPageSettings& Settings() const { return m_settings; }

    int CheckAndAccept() override;
    // One step of a spin button (up increases); false when refused with a beep.
    bool Spin(int spinId, bool up);
    // Leaving a length field: the size texts and the picture follow, or a beep when the
    // margins no longer fit; false after the beep.
    bool LeaveField(int id);
    // Chooses millimetres or centimetres for the six length fields.
    void SetUnit(bool centimetres);
    bool IsCentimetres() const { return m_centimetres; }
    void SetColumnFirst(bool columnFirst);
    // The scale combo's entry was chosen.
    void OnScaleChanged();

    QLineEdit* Edit(int id) const;
    QListWidget* List(int id) const;
    QComboBox* ScaleCombo() const { return m_scaleCombo; }
    QString SizeText(int id) const;

    // "%.2f" of a length in 0.1 mm in the unit; and back, rounded to whole tenths.
    static QString LengthText(int tenths, bool centimetres);
    static int LengthFromText(const QString& text, bool centimetres);
    // The printed table with its margins in centimetres, "表宽+左右边距=%.1f(厘米)" and
    // "表长+上下边距=%.1f(厘米)".
    static QString WidthText(double columnSum, int scale, int left, int right);
    static QString LengthSumText(double rowSum, int scale, int top, int bottom);
    // The entry of the scale combo for a scale: the nearest of 10, 15, … 400.
    static int ScaleEntry(int scale);

    // The page picture in the frame's rectangle.
    void PaintPreview(QPainter& painter, const QRect& frame) const;
    // The picture of the page order, 71 × 47.
    void PaintOrderPicture(QPainter& painter) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillControls();
    // The lengths from their texts and, with full, the fixed counts, the breaks and the scale;
    // then whether the margins fit the paper.
    void readFields(bool full);
    void updateWidthText();
    void updateLengthText();
    void repaintPreview();
    void focusOn(int id);

    QoBbPageSettings m_settings;
    QList<quint32> m_rowHeights;
    QList<quint32> m_colWidths;
    int m_rowCount;
    int m_colCount;
    double m_rowSum = 0;
    double m_colSum = 0;
    bool m_centimetres = false;
    bool m_widthFits = true;
    bool m_lengthFits = true;
    // The break list that has the focus, or none.
    QListWidget* m_focusedList = nullptr;
    QComboBox* m_scaleCombo = nullptr;
    QWidget* m_preview = nullptr;
    QWidget* m_orderPicture = nullptr;
};
