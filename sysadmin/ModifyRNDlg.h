#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "foundation/database/Qodbs.h"
#include "sysadmin/AccountSetRenumber.h"

#include <QString>

class CQoEdit;

// "修改账套号": a new number for a server account set, over a connection of its own to the
// server that info names.
class CQoModifyRNDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 937;
    static constexpr int kCurrentId = 1210;
    static constexpr int kNewId = 1211;

    explicit CQoModifyRNDlg(const CQoConnInfo& info, QWidget* parent = nullptr);

    // Set by the caller before the dialog opens. The extension is the product's data-file
    // extension unless a caller names another one.
    QString m_current;
    int m_year = -1;
    bool m_yearly = true;
    QString m_extension;

    CQoEdit* CurrentEdit() const { return m_currentEdit; }
    CQoEdit* NewEdit() const { return m_newEdit; }
    QString NewNumber() const;

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    CQoConnInfo m_info;
    CQodbs m_admin{QoDbServer};
    CQoEdit* m_currentEdit;
    CQoEdit* m_newEdit;
};

// Opens the dialog for the account set current (year -1 for all its years) on the server of
// db (connected with db's connection facts);
// QDialog::Accepted once it is renumbered (or the number stayed). A local data file has no
// account-set number: nothing is shown and the answer is QDialog::Rejected.
int RunModifyAccountSetNumber(CQodbs* db, const QString& current, int year, QWidget* parent = nullptr);

// Installs this dialog as the login's "修改账套号" (see SetRenumberHandler).
void InstallRenumberDialog();
