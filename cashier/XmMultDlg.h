#pragma once

#include "controls/lists/QoVrlDlg.h"

#include <QString>

// "多栏记账" (948): the year, month and day of the multi-column book that its template does not
// fix; a part the template fixes is not offered.
class CXmMultDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CXmMultDlg(CQodbs* db, bool askYear, bool askMonth, bool askDay, const QString saved[3],
               QWidget* parent = nullptr);
    QString Year() const { return m_period.year; }
    QString Month() const { return m_period.month; }
    QString Day() const { return m_period.day; }

protected:
    void OnInitDialog() override;

private:
    bool m_ask[3];
};
