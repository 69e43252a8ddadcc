#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// The in-cell editors of the grid. Each one only tells the grid what happened; the grid
// writes the cell. The wheel over an editor scrolls the grid, never the editor.

// The edit editor: a line edit that knows the cell's input format, length and decimals.
class CQoGridEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CQoGridEdit(QWidget* parent = nullptr);
    // The input-format text of the cell, its maximum length and decimals.
    void SetInputFormat(const QString& format, int maxLength, int maxDecimals);
    QString InputFormat() const { return m_format; }
    int MaxDecimals() const { return m_maxDecimals; }
signals:
    void doubleClicked();
    void wheelStep(bool down);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QString m_format = QStringLiteral("STRING");
    int m_maxDecimals = 0;
};

class CQoGridComb : public QComboBox {
    Q_OBJECT
public:
    explicit CQoGridComb(QWidget* parent = nullptr);
signals:
    void wheelStep(bool down);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A "…" button beside an editor.
class CQoGridBtn : public QPushButton {
    Q_OBJECT
public:
    explicit CQoGridBtn(QWidget* parent = nullptr);
signals:
    void wheelStep(bool down);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// The check editor of check-box cells.
class CQoGridCheck : public QCheckBox {
    Q_OBJECT
public:
    explicit CQoGridCheck(QWidget* parent = nullptr);
signals:
    void wheelStep(bool down);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// The code-table picker combo. The coded tables derive their pickers from it: SelectCode
// resolves the typed or picked code to a record and shows it as code and name. The base
// keeps the text as typed.
class CQosetCob : public QComboBox {
    Q_OBJECT
public:
    explicit CQosetCob(QWidget* parent = nullptr);
    virtual bool SelectCode();
    // The "…" button linked to the picker was clicked; the base opens the list.
    virtual void OnPickButton();
};

// The grid's code editor: after the code was resolved the grid takes the picker's text.
class CQoGridSet : public CQosetCob {
    Q_OBJECT
public:
    explicit CQoGridSet(QWidget* parent = nullptr);
    // Resolves the code (CQosetCob::SelectCode) and then tells the grid.
    bool PickCode();
signals:
    void codePicked();
    void wheelStep(bool down);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A push button shown as the code picker's "…" button; a click goes to the linked picker.
class CQosetBtn : public QPushButton {
    Q_OBJECT
public:
    explicit CQosetBtn(QWidget* parent = nullptr);
    void SetLinkedPicker(CQosetCob* picker) { m_picker = picker; }

private:
    CQosetCob* m_picker = nullptr;
};
