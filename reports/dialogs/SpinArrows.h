#pragma once

#include <QWidget>

// The up and down arrows beside an edit whose dialog decides each step itself (a step may be
// refused with a beep), so the value stays the edit's text.
class CQoSpinArrows : public QWidget {
    Q_OBJECT
public:
    explicit CQoSpinArrows(int id, QWidget* parent = nullptr);

signals:
    void stepped(int id, bool up);
};

// Sounds the refusal of a step or of a value; answers false for the caller to return.
bool RefuseWithBeep();
