#pragma once

#include "controls/lists/QoVrlDlg.h"

#include <QString>

class CXmMultDoc;
class QComboBox;

// "多栏记账" (948): the unit, the account and the year, month and day of the multi-column book
// that its template leaves open. A row the template settles is not offered; OK runs the
// book's condition check and keeps the dialog open on the control it names.
class CXmMultDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum { IdUnitLabel = 1148, IdUnit = 2001, IdAccountLabel = 1149, IdAccount = 1146, IdPickAccount = 1145,
           IdAccountName = 1147, IdTimeLabel = 1150, IdYear = 2004, IdMonth = 2005, IdDay = 2006 };

    CXmMultDlg(CQodbs* db, CXmMultDoc* doc, const QString saved[3], const QString& account, QWidget* parent = nullptr);
    QString Year() const { return m_period.year; }
    QString Month() const { return m_period.month; }
    QString Day() const { return m_period.day; }
    QString Account() const { return m_account; }
    // Whether any row is left to ask: without one the book opens without the dialog.
    bool HasQuestions() const { return m_askUnit || m_askAccount || m_ask[0] || m_ask[1] || m_ask[2]; }

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    // Hides a row of controls and moves the rows below it up.
    void removeRow(int labelId, std::initializer_list<int> ids);

    CXmMultDoc* m_doc;
    bool m_ask[3];
    bool m_askUnit = false;
    bool m_askAccount = false;
    QString m_account;
    QComboBox* m_accountCombo = nullptr;
};
