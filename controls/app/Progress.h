#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QRect>

class QPainter;

// The modeless progress dialog of long-running steps: a bar that fills from the left with the
// percentage written across it, the text changing colour where the fill ends.
class CQoProgress : public QDialog {
    Q_OBJECT
public:
    CQoProgress();

    // Makes the dialog modeless over its owner, centred on the main window and two of its own
    // heights above the main window's bottom edge.
    bool CreateModeless(QWidget* owner);
    // Draws the bar, then advances the position by one (never beyond the maximum).
    virtual void Step();
    // Draws the bar in the bar control's coordinates.
    virtual void DrawProgress(QPainter& painter);
    // Position 1, shown and painted at once.
    virtual void Begin();
    virtual void End();

    int Maximum() const { return m_maximum; }
    void SetMaximum(int maximum) { m_maximum = maximum; }
    int Position() const { return m_position; }
    void SetPosition(int position) { m_position = position; }
    QColor BarColor() const { return m_barColor; }
    void SetBarColor(const QColor& colour) { m_barColor = colour; }
    QWidget* Owner() const { return m_owner; }
    QWidget* Bar() const { return m_bar; }

    // "n％", the whole per cent of position in maximum (0 while there is no maximum).
    QString ProgressText() const;
    // The bar's drawing area (the bar control shrunk by 2 pixels) and the x where the fill ends.
    QRect BarRect() const;
    int FillEnd() const;

private:
    QWidget* m_bar = nullptr;
    int m_maximum = 100;
    int m_position = 1;
    QColor m_barColor = QColor(0, 0, 128);
    QPointer<QWidget> m_owner;
};

// Lets domain code's long steps (controls/app/ProgressHook.h) show this dialog.
void InstallProgressHook();
