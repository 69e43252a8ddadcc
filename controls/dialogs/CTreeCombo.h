#pragma once

#include <QFrame>
#include <QTreeWidget>

class CTreeCombo;
class QToolButton;

// Notification codes a tree combo sends its parent, the same as a combo box's.
enum QoComboNotify {
    QoCbnSelChange = 1,
    QoCbnDblClk = 2,
    QoCbnSetFocus = 3,
    QoCbnKillFocus = 4,
    QoCbnDropDown = 7,
    QoCbnCloseUp = 8,
    QoCbnSelEndOk = 9,
    QoCbnSelEndCancel = 10,
};

// The drop-down part of a tree combo: a popup tree. Its close state is 2 while dropped,
// 1 after a selection was accepted and 0 after cancelling.
class CTreeDropList : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeDropList(CTreeCombo* combo);

    // The character between the item texts of a full path (initially the line feed).
    QChar Separator() const { return m_separator; }
    void SetSeparator(QChar separator) { m_separator = separator; }
    int CloseState() const { return m_closeState; }

    // The texts of the item's ancestors and of the item, root first, joined by the
    // separator; empty for no item.
    QString GetItemPath(const QTreeWidgetItem* item) const;
    // The item whose full path is the text, matching each part exactly; null when a part is
    // missing.
    QTreeWidgetItem* FindItemByPath(const QString& path) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class CTreeCombo;
    void takeSelection();
    void acceptAndHide();
    void cancelAndHide();
    void hideTree();
    void closedByFocusLoss();
    void focusLost(bool wasVisible);
    void notify(int code);

    CTreeCombo* m_combo;
    QChar m_separator = QChar(10);
    int m_closeState = 0;
    bool m_hiding = false;
    bool m_quiet = false;
};

// The shown part of a tree combo: the selected item's text, highlighted while the combo has
// the focus. It takes no typing; a click or the Down key drops the tree.
class CComboEdit : public QWidget {
    Q_OBJECT
public:
    explicit CComboEdit(CTreeCombo* combo);
    QString text() const { return m_text; }
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CTreeCombo* m_combo;
    QString m_text;
};

// A combo box whose drop-down part is a tree, for picking a unit, an account or any coded
// item from a hierarchy. It takes the place and the control id of a combo box of a dialog
// and reports to its parent with the combo box codes (QoComboNotify) through notified().
class CTreeCombo : public QFrame {
    Q_OBJECT
public:
    static constexpr int kEditId = 4318;
    static constexpr int kButtonId = 4317;

    explicit CTreeCombo(QWidget* parent = nullptr);
    ~CTreeCombo() override;

    // Takes the place, size, control id and tab position of the dialog's combo box with that
    // id and deletes the combo box. False when there is no such combo box.
    virtual bool CreateFromCombo(int ctrlId, QWidget* dialog);

    // Selects the item with the full path text, shows its text and sends code 1; returns
    // the item, or null (with an empty text) when there is none.
    QTreeWidgetItem* SelectByText(const QString& path);
    // The full path text of the selected item.
    void GetSelectedPath(QString& out) const;
    QString SelectedPath() const;

    // Moves the combo and takes the rectangle's width as the drop width.
    void MoveTo(const QRect& rect);

    // Sends the parent notification code (through notified()).
    void NotifyParent(int code);

    // True when the focus is on the combo, its shown part or its button.
    bool HasFocus() const;

    CTreeDropList& Tree() { return *m_tree; }
    CComboEdit& Edit() { return *m_edit; }
    QToolButton& Button() { return *m_button; }
    QString Text() const;
    bool IsDropped() const { return m_dropped != 0; }
    QSize DropSize() const { return QSize(m_dropWidth, m_dropHeight); }
    void SetDropSize(const QSize& size);

    // Where the tree drops: below the combo, or above it when it would pass the bottom of the
    // screen; aligned to its left edge, or to its right edge when it would pass the right.
    static QRect ComputeDropRect(const QRect& comboGlobal, const QSize& drop, const QRect& screen);

signals:
    void notified(int ctrlId, int code);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CTreeDropList;
    friend class CComboEdit;
    void onButton();
    void placeTree();
    void layoutParts();

    CTreeDropList* m_tree = nullptr;
    CComboEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QString m_savedPath;
    int m_dropWidth = 200;
    int m_dropHeight = 200;
    int m_dropped = 0;
};
