/*
 * Provides the configurable grid on which the grid tests are built. Its overrides answer the base
 * class from public fields, so a test sets these first and then calls SetupColumns to see them
 * take effect.
 */
#pragma once

#include "controls/grid/MSFlexGrid.h"

#include <QStringList>

// A voucher-like entry grid: code, name, amount (2 decimals), with or without totals.
class TestEntryGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit TestEntryGrid(bool totals = false, QWidget* parent = nullptr) : CMSFlexGrid(parent), m_totals(totals) {}
    QList<QStringList> data;
    bool m_totals;
    bool entry = true;
    int thousands = 1;
    int columns = 3;
    QList<std::pair<int, int>> changed;

    // One more than the data columns, for the row numbers in column 0.
    int GetColumnCount() override { return columns + 1; }
    int AddsBlankRow() override { return entry ? 1 : 0; }
    int HasTotalRow() override { return m_totals ? 1 : 0; }
    void FillRows() override
    {
        for (const QStringList& row : data) {
            // The old row count is the index of the new row and, with one caption row, also its
            // number: the first data row is row 1.
            const int r = Rows();
            SetRows(r + 1);
            SetTextMatrix(r, 0, QString::number(r));
            for (int c = 0; c < row.size(); ++c)
                SetTextMatrix(r, c + 1, row[c]);
        }
    }
    void OnCellChanged(int row, int col) override { changed.append({row, col}); }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override
    {
        CQoGridCol d;
        d.locked = 0;
        if (col == 0) {
            d.width = 450;
            d.alignment = 4;
            d.locked = 1;
        } else if (col == 1) {
            d.caption = QStringLiteral("编码");
        } else if (col == 2) {
            d.caption = QStringLiteral("名称");
        } else {
            // The column number is part of the caption, so the default grid shows "金额3".
            d.caption = QStringLiteral("金额%1").arg(col);
            d.inputFormat = QStringLiteral("NUMBER");
            d.minDecimals = 2;
            d.maxDecimals = 2;
            d.alignment = 7;
            d.thousands = thousands;
        }
        return d;
    }
};
