#pragma once

#include <QList>
#include <QRect>

class QWidget;

// Where each dialog stood last, by dialog id, in screen coordinates. Loaded at start-up from
// "<settings path>\DlgPos" and saved at exit.
class CQoDlgPosStore {
public:
    void Load();
    // Writes only the dialogs whose top-left corner moved since the stored copy.
    void Save();
    // The index of the id, or -1; rect gets the stored rectangle when given.
    int Find(int id, QRect* rect = nullptr) const;
    void Remember(int id, const QWidget* dialog);
    // Moves the dialog to its stored top-left corner, keeping its size; false without one.
    bool Restore(int id, QWidget* dialog) const;
    // Restores the dialog's place, or with mode 10 puts it into the main window's bottom-right
    // corner, with mode 11 just below the main window (kept on the screen).
    bool PlaceDialog(int id, QWidget* dialog, int mode) const;

    const QList<int>& Ids() const { return m_ids; }
    const QList<QRect>& Rects() const { return m_rects; }

private:
    QList<int> m_ids;
    QList<QRect> m_rects;
};
