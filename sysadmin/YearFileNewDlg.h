#pragma once

#include "controls/dialogs/QoDlg.h"
#include "shell/NewDataFileHook.h"
#include "sysadmin/AccountSetTransfer.h"
#include "sysadmin/NewDataFile.h"

#include <QStringList>

#include <functional>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;

// The conversion and the merge belong to the login's data-file maintenance, which installs
// them here; until then they answer 0 (nothing done). 1 done, with the data file in created.
using QoAccountSetTransfer = std::function<int(const CAccountSetTransfer& transfer, QString* created, QWidget* parent)>;
void SetAccountSetTransfer(QoAccountSetTransfer transfer);
// ConvertAccountSet or MergeAccountSet as the dialog runs them: the busy window while they work,
// their question and the administrator's password asked over the dialog, their messages shown.
int RunAccountSetTransfer(const CAccountSetTransfer& transfer, QString* created, QWidget* parent);
// Installs RunAccountSetTransfer as the dialog's conversion and merge.
void InstallAccountSetTransfer();

// The new data file dialog (template 713). Mode 0: a new data file, from a sample data file
// when one is chosen, or, when the previous year's data file exists, the new year's file by
// the year carry-over; mode 2: a new data file filled from the source data file; modes 1 and
// 3: the target of a conversion and the source of a merge of account sets. A new data file's
// administrator gets the password typed twice. OK does the work; the dialog closes only when
// it succeeded.
class CYearFileNewDlg : public CQoDlg {
    Q_OBJECT
public:
    CYearFileNewDlg(int kind, const QString& fileText, const CQoConnInfo& info, int automatic,
                    QWidget* parent = nullptr);

    // Set by the caller before showing.
    void SetMode(int mode) { m_mode = mode; }
    void SetSource(int kind, const QString& file, const CQoConnInfo& info, bool prepared);
    void SetAskToOpen(bool ask) { m_askToOpen = ask; }
    // The folder a location typed without a leading folder is taken under (the login's root).
    void SetBaseFolder(const QString& folder) { m_baseFolder = folder; }

    // After OK: the new data file (a path, or a database name).
    QString GetFileText() const { return m_fileText; }
    // The password that lets "101" into it: the one typed twice, or the one confirmed for the
    // previous year in a carry-over.
    QString GetAdminPassword() const { return m_adminPassword; }
    bool GetOpenNow() const { return m_openNow; }
    // Whether the new data file carries the previous year's over.
    bool IsCarryOver() const { return m_found; }

    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;

    // The sample list: item 0 "不使用范例作为新建模板", then the sample data files of the
    // sample folder; the government chart's sample first and chosen.
    void FillTemplateList();
    QString SelectedTemplate() const;
    // The sample folder ("ExamplePath", else the program's sample folder).
    QString TemplateFolder() const;
    // Stores the folder as "ExamplePath" (none when it is the default) and lists it again.
    void SetTemplateFolder(const QString& folder);

protected:
    void OnInitDialog() override;

private:
    void browseLocation();
    void browseTemplateFolder();
    // The year of the new data file from what its place holds, and whether the previous year's
    // file is there; only when the location or number changed since the last time.
    void computeYear(bool force = false);
    QString nextServerNumber();
    int createDataFile();
    int carryOver(const CNewDataFilePlace& place);
    void focusField(QoNewFileField field);
    // What stops the dialog as it opens: shown, and the dialog cancelled.
    void cancelOnOpening(const QString& why);

    int m_kind;
    CQoConnInfo m_info;
    QString m_fileText;
    int m_automatic;
    int m_mode = 0;
    int m_sourceKind = 0;
    QString m_sourceFile;
    CQoConnInfo m_sourceInfo;
    bool m_preparedSource = false;
    bool m_askToOpen = false;
    bool m_openNow = false;
    bool m_found = false;
    QString m_adminPassword;
    QString m_lastLocation;
    QString m_baseFolder;
    QString m_lastNumber;
    QStringList m_templatePaths;
    QLineEdit* m_location = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_year = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QFormLayout* m_fields = nullptr;
    QLabel* m_mergeNote = nullptr;
    QGroupBox* m_templateGroup = nullptr;
    QLineEdit* m_templateFolder = nullptr;
    QComboBox* m_templates = nullptr;
};

// Shows the dialog for a request of the login or of the management branch; 1 when a data
// file was made (its name in the request's results), 0 otherwise.
int RunYearFileNewDlg(CQoNewDataFileRequest& request, QWidget* parent);
