#pragma once

#include "controls/grid/MSFlexGrid.h"
#include "controls/lists/QoVrlDlg.h"

#include <QStringList>

class QCheckBox;

// The rows of a sort scheme: one per item, its column ("%d %s", 1-based, with the column's name)
// and its direction ("升序" or "降序"), and a blank row to add one more.
class CQoOrderGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    CQoOrderGrid(int always, const QString& scheme, const QStringList& names, QWidget* parent = nullptr);

    int Always() const { return m_always; }
    void SetAlways(int on) { m_always = on; }
    QString Scheme() const { return m_scheme; }
    const QStringList& Names() const { return m_names; }

    // Rebuilds the scheme from the rows; 0 after a message with the offending cell made current.
    int ReadScheme();

    std::pair<int, int> GetFixedCounts() override { return {1, 1}; }
    int GetColumnCount() override { return 3; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    void FillRows() override;
    QString GetCellValue(int row, int col) override;

private:
    int m_always;
    QString m_scheme;
    QStringList m_names;
};

// The sort dialog (787 "排序"): the scheme grid and whether the scheme applies whenever the
// document is opened.
class CQoOrderDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CQoOrderDlg(int always, const QString& scheme, const QStringList& names, QWidget* parent = nullptr);
    CQoOrderGrid* Grid() const { return m_grid; }
    QCheckBox* AlwaysBox() const { return m_always; }
    int CheckAndAccept() override;

private:
    CQoOrderGrid* m_grid = nullptr;
    QCheckBox* m_always = nullptr;
};
