#pragma once

#include "controls/app/CtrlFonts.h"
#include "controls/dialogs/QoDlg.h"

#include <QDialog>
#include <QRect>

class QAbstractButton;
class QComboBox;
class QRadioButton;
class QTabBar;

// "字体": the font of a selection of cells or texts that need not share their attributes. The
// caller gives a font (height in points as the size list shows it, weight 700 bold, else 400), a
// COLORREF and the change codes of the attributes mixed in the selection; after OK,
// GetChosenFont returns the codes of exactly the attributes the user decided (ESC and O face,
// P size, Q colour, G/H bold, A/B italic, C/D underline, E/F strike-out), so that each cell
// takes only those.
class CBFont : public CQoDlg {
    Q_OBJECT
public:
    enum Attribute { Bold = 0, Italic = 1, Underline = 2, StrikeOut = 3 };
    enum State { On = 0, Off = 1, Unchanged = 2 };

    CBFont(const QoLogFont& font, int colour, const QString& mixed, QWidget* parent = nullptr);

    // Sets the decided fields of font (the caller's own, so that the rest keep their values)
    // and colour; codes receives their change codes.
    void GetChosenFont(QoLogFont* font, int* colour, QString* codes) const;

    int CheckAndAccept() override;

    QComboBox* FaceCombo() const { return m_face; }
    QComboBox* SizeCombo() const { return m_size; }
    QTabBar* Tabs() const { return m_tabs; }
    QRadioButton* StateButton(State state) const { return m_states[state]; }
    QAbstractButton* ColourButton() const { return m_colourButton; }
    State AttributeState(Attribute a) const { return m_attr[a]; }
    // "保持原状" while the colour is mixed or was left so; empty while one colour is shown.
    QString SampleText() const;
    // The font the preview shows.
    QFont PreviewFont() const;

    static QString Code(char letter) { return QString(QChar(27)) + QLatin1Char(letter); }

protected:
    void OnInitDialog() override;

private:
    void showAttribute(int index);
    void setState(State state);
    void chooseColour();

    QoLogFont m_font;
    QString m_sizeText;
    QString m_faceText;
    QString m_mixed;
    int m_current = 0;
    int m_initialColour;
    int m_chosenColour;
    bool m_colourChosen = false;
    bool m_faceChosen = false;
    bool m_sizeChosen = false;
    bool m_colourUniform = true;
    State m_attr[4];

    QComboBox* m_face;
    QComboBox* m_size;
    QTabBar* m_tabs;
    QRadioButton* m_states[3];
    QWidget* m_sample;
    QAbstractButton* m_colourButton;
    QWidget* m_preview;
};

// The sixteen-colour palette that drops from a colour sample: a click on a cell chooses its
// colour (Chosen() true), "保持原状" ends with OK and nothing chosen, "取消选择" cancels.
class CBFontColor : public QDialog {
    Q_OBJECT
public:
    // colour: the one to mark (-1 none); (x, y) the top left under the sample, whose height
    // is controlHeight.
    CBFontColor(int colour, int x, int y, int controlHeight, QWidget* parent = nullptr);

    bool Chosen() const { return m_chosen; }
    int Colour() const { return m_colour; }
    // The palette's COLORREFs, left column then right column.
    static QList<int> Colours();
    // The top of a popup of the height: y, or above the sample when it would pass the bottom
    // of the screen.
    static int PopupTop(int y, int controlHeight, int popupHeight, int screenBottom);
    // Chooses the cell, as a click on it does.
    void ChooseCell(int cell);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect cellRect(int cell) const;
    int cellAt(const QPoint& pos) const;

    int m_x, m_y, m_controlHeight;
    int m_hot = -1;
    bool m_chosen = false;
    int m_colour;
    QWidget* m_frame;
};

// Makes CBFont the program's font chooser (no mixed attributes).
void InstallFontDialog();
