#pragma once

#include "controls/lists/QoVrlDlg.h"

#include <QString>

class CQodbs;
class QLabel;
class QPushButton;

// The two buttons of the month-end dialog as the closed period makes them.
struct CMonthEndButtons {
    QString closeText;
    bool closeEnabled = false;
    QString cancelText;
    bool cancelEnabled = false;
};

// The buttons for the closed period "yyyymm" of a data file of the year with its start year;
// hasRight is right 14 of the management module, without which both stay disabled.
CMonthEndButtons GetMonthEndButtons(const QString& closed, int year, int startYear, bool hasRight);
// The closed period after closing the next month: November closes into "(y+1)00", month 00
// into "y01".
QString ClosedPeriodAfterClosing(const QString& closed);
// The closed period after cancelling the last closing: January gives "y00", month 00 "(y-1)11".
QString ClosedPeriodAfterCancelling(const QString& closed);
// Whether the closed period can belong to the data file: not before the start year and not
// after month 00 of the year after the data file's year.
bool IsClosedPeriodPlausible(const QString& closed, int startYear, int year);
// Writes the closed period into the identity row together with its log line (management
// module, task 30) in one transaction; false leaves both unchanged, the reason in the
// connection.
bool WriteClosedPeriod(CQodbs* db, const QString& closed, const QString& logText);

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
