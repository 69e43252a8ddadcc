#pragma once

#include "controls/lists/QoVrlDlg.h"

class CCwColGrid;

// "请选择输出的科目栏及其级次": the groups the analysis rows are keyed by, in order, each with
// the number of levels shown. The caller hands the grid the group list and the row keys and
// takes the row keys back after OK.
class CCwColDlg : public CQoAppDlg {
    Q_OBJECT
public:
    explicit CCwColDlg(CQodbs* db = nullptr, QWidget* parent = nullptr);

    CCwColGrid* Grid() const { return m_grid; }
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    CCwColGrid* m_grid = nullptr;
};
