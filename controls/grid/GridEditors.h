#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "controls/grid/QosetCob.h"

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

// The grid's code editor: a code picker whose resolved text the grid takes into the cell.
class CQoGridSet : public CQosetCob {
    Q_OBJECT
public:
    explicit CQoGridSet(QWidget* parent = nullptr);
    // Resolves the code (CQosetCob::SelectCode); the grid hears of it by codePicked.
    bool PickCode();
signals:
    void codePicked();
    void wheelStep(bool down);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
