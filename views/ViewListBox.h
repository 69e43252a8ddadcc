#pragma once

#include <QListWidget>

class CQoFormView;

// The drop-down list of values a table view offers for its current cell (control 1200). It
// belongs to the view: keys other than the list's own go back to the view, so typing continues
// in the cell, and a size the user gives it is kept for the cell's place.
class CViewListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CViewListBox(CQoFormView* view);

    // Set while a navigation key moves the selection, so that the move takes nothing.
    bool IsNavigating() const { return m_navigating; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CQoFormView* m_view;
    bool m_navigating = false;
    // Set while the view places the list, so that its own sizing is not saved.
    bool m_placing = false;
    friend class CQoFormView;
};
