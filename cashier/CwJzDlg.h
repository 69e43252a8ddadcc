#pragma once

#include "controls/lists/QoVrlDlg.h"

#include <QString>

class QLineEdit;

// "记账" (789): the register's unit, cashier account, period (a range with "至") and the
// external reconciliation mode. OK checks the period (at most a year), the unit's access and
// the account: an empty code opens every cashier account, a code not in the chart is refused.
class CCwJzDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CCwJzDlg(CQodbs* db, const QString& unit, const QString& from, const QString& to, const QString& account,
             bool external, QWidget* parent = nullptr);

    QString FromDate() const { return m_from; }
    QString ToDate() const { return m_to; }
    QString AccountCode() const { return m_account; }
    int AccountFound() const { return m_found; }
    bool IsExternalMode() const { return m_external; }
    bool IsRange() const { return m_range; }
    QLineEdit* AccountEdit() const { return m_edit; }

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    QString m_from;
    QString m_to;
    QString m_account;
    int m_found = 0;
    bool m_external = false;
    bool m_range = false;
    QLineEdit* m_edit = nullptr;
};
