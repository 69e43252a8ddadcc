#pragma once

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class CQoFormView;

// The hint window of a table view: after the pointer rests on a cell for the application's
// tool-tip wait time, it shows the text the document gives for that cell beside the pointer.
// The view reports every pointer move as the pending cell; one timer compares it with the cell
// shown, so a pointer that stays inside one cell never asks the document again.
class CQoViewTip : public QWidget {
    Q_OBJECT
public:
    struct Cell {
        QString area;
        int row = 0;
        int column = 0;
        // The pointer in the view's viewport coordinates.
        int x = 0;
        int y = 0;
    };

    explicit CQoViewTip(CQoFormView* owner);
    ~CQoViewTip() override;

    // Starts or stops the timer by the document's tip display mode.
    void UpdateTimer();
    bool TimerRunning() const { return m_timerId != 0; }
    // The timer's work, run by the timer and by tests.
    void OnTimer();

    void SetPending(const Cell& cell);
    bool IsBusy() const { return m_busy; }
    const Cell& Pending() const { return m_pending; }
    const Cell& Shown() const { return m_shown; }
    QString Hint() const { return m_hint; }
    // The lines of the hint and their size and place; what painting draws.
    QSize TipSize() const { return m_size; }
    // The line height and the average character width of the tip's font.
    int LineHeight() const { return m_lineHeight; }
    int CharWidth() const { return m_charWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Measures the hint, sizes the window and puts it beside the shown pointer.
    void layoutTip();

    QPointer<CQoFormView> m_owner;
    Cell m_pending;
    Cell m_shown;
    QString m_hint;
    QFont m_font;
    QSize m_size{200, 100};
    int m_lineHeight = 0;
    int m_charWidth = 0;
    int m_timerId = 0;
    bool m_busy = false;
    bool m_inTimer = false;
};

// Whether the area is one of the five that carry tips ("TOPIC" has none).
bool IsTipArea(const QString& area);
