#pragma once

#include "controls/lists/QoListCtrl.h"

#include <QAbstractItemDelegate>
#include <QString>
#include <QStringList>

// A list whose first column is edited in place: 新增 adds a row and edits it, 修改 edits the
// current row, and the edit ends in EndLabelEdit with the text typed, or cancelled by Escape.
// The item keeps its text until EndLabelEdit has stored the change.
class CQoLabelEditList : public CQoListCtrl {
    Q_OBJECT
public:
    using CQoListCtrl::CQoListCtrl;

    bool IsAdding() const { return m_adding; }

    // The end of an in-place edit of the current item with the text typed (cancelled: Esc).
    virtual void EndLabelEdit(const QString& typed, bool cancelled) = 0;
    // An edit still open ends as Esc ends it: nothing typed into it is stored (the dialog
    // around the list is being cancelled).
    void CancelLabelEdit();

protected:
    // After the 新增 checks: a row of these texts, edited at once.
    void AddAndEdit(const QStringList& texts);
    // After the 修改 checks: the first selected row edited.
    void EditFirstSelected();
    void startEditing(QTreeWidgetItem* item);
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    // Around a refill of the list: the editors it closes end no edit.
    struct RefillGuard {
        explicit RefillGuard(CQoLabelEditList& l) : list(l), wasEnding(l.m_ending) { list.m_ending = true; }
        ~RefillGuard() { list.m_ending = wasEnding; }
        CQoLabelEditList& list;
        const bool wasEnding;
    };
    // Inside EndLabelEdit: takes over the adding flag and marks the edit as ending; the old text
    // is the item's text when its edit began, empty for a new row.
    struct EndingEdit {
        explicit EndingEdit(CQoLabelEditList& list);
        ~EndingEdit();
        CQoLabelEditList& list;
        const bool wasEnding;
        const bool adding;
        const QString oldText;
    };

private:
    bool m_adding = false;
    bool m_ending = false;
    QString m_oldText;
};
