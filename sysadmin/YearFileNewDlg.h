#pragma once

#include "controls/dialogs/QoDlg.h"
#include "shell/NewDataFileHook.h"
#include "sysadmin/NewDataFile.h"

class QLineEdit;

// The new data file dialog (template 713) in its new-data-file mode: the location of a
// local data file or the account-set number of a server database, the year, and the
// administrator's password typed twice. OK creates the data file; the dialog closes only
// when that succeeded.
class CYearFileNewDlg : public CQoDlg {
    Q_OBJECT
public:
    CYearFileNewDlg(int kind, const QString& fileText, const CQoConnInfo& info, int automatic,
                    QWidget* parent = nullptr);

    // After OK: the new data file (a path, or a database name).
    QString GetFileText() const { return m_fileText; }
    QString GetAdminPassword() const;

    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;

protected:
    void OnInitDialog() override;

private:
    void browseLocation();

    int m_kind;
    CQoConnInfo m_info;
    QString m_fileText;
    int m_automatic;
    QLineEdit* m_location = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_year = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
};

// Shows the dialog for a request of the login or of the management branch; 1 when a data
// file was created (its name in the request's results), 0 otherwise. Only the new data file
// mode is offered; other modes answer 0 at once.
int RunYearFileNewDlg(CQoNewDataFileRequest& request, QWidget* parent);
