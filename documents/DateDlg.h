#pragma once

#include "controls/lists/QoVrlDlg.h"

#include <QString>

// "日期" (840): asks for a period (year, month, day) and, optionally, a unit, under a free prompt.
// What is not asked for is hidden and the dialog shrinks to what remains. The caller sets the
// members before it runs and reads the period texts (m_period) after OK.
class CQoDateDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CQoDateDlg(CQodbs* db = nullptr, QWidget* parent = nullptr);

    QString m_title;     // the caption when not empty
    QString m_timeLabel; // shown before "：" in place of "时间" when not empty
    QString m_prompt;    // the text above; without one the prompt is hidden
    int m_showUnit = 0;  // asked of the unit selector; afterwards whether it is in use
    int m_showMonth = 1;
    int m_showDay = 1;

protected:
    void OnInitDialog() override;
};
