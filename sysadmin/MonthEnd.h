#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "sysadmin/MonthEndPeriods.h"

#include <QString>

class CQodbs;
class QLabel;
class QPushButton;

// "月结": closes the next month after every module has agreed, or cancels the last closing,
// one month at a time. Both need right 14 of the management module. The dialog holds no
// state: every command reads the closed period again.
class CVrlMonthEndDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CVrlMonthEndDlg(CQodbs* db, QWidget* parent = nullptr);

    void UpdateButtons();
    void OnOK() override;
    int CheckAndAccept() override;
    // Closes the next month; 1 when it was closed.
    int CloseMonth();
    void OnCancelMonthEnd();

    QPushButton* CloseButton() const { return m_close; }
    QPushButton* CancelButton() const { return m_cancel; }
    QString NotesText() const;

protected:
    void OnInitDialog() override;

private:
    // At opening: an implausible closed period is set back to month 00 of the start year, by
    // an operator who may close months only.
    void RepairClosedPeriod();

    QLabel* m_notes = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Puts the month-end dialog behind the management module's "月结" item.
int RunMonthEndDialog(CQodbs* db, QWidget* parent);
