#pragma once

#include "controls/dialogs/QoDirDlg.h"
#include "controls/lists/SelectionDlgs.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "导出标准接口数据" (dialog 793): a folder, a year, a unit ("全部" the data file as a whole) and a
// standard; the export writes one folder per leaf unit. The folder and the standard are kept
// in the settings ("Cw_Biaoz_Data_Dir", "Cw_Biaoz_Data_LB").
class CCwExportDlg : public CQoAppDirDlg {
    Q_OBJECT
public:
    explicit CCwExportDlg(CQodbs* db, QWidget* parent = nullptr);
    ~CCwExportDlg() override;

    QComboBox* KindCombo() const { return m_kind; }
    QComboBox* YearCombo() const { return m_year; }
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    CQodbs* m_db;
    QComboBox* m_kind = nullptr;
    QComboBox* m_year = nullptr;
};

// "标准接口数据导入" (dialog 909): the folder tree shows what each folder holds; "&S.转换" turns the
// ledger found into a new data file below the target folder and the dialog stays open. The
// folders are kept in the settings ("Cw_Biaoz_Data_Dir", "Cw_Biaoz_Data_Opt_Dir").
class CCwImportDlg : public CQoDirDlg {
    Q_OBJECT
public:
    explicit CCwImportDlg(QWidget* parent = nullptr);
    ~CCwImportDlg() override;

    QPlainTextEdit* InfoEdit() const { return m_info; }
    QLineEdit* TargetEdit() const { return m_target; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* ConfirmEdit() const { return m_confirm; }
    // Probes the source folder and shows what it holds; the convert button follows.
    void OnSourceChanged();
    void OnBrowseTarget();
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    QPlainTextEdit* m_info = nullptr;
    QLineEdit* m_target = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
};

// Installs the management module's items "导出标准接口数据" (20) and "标准接口数据导入" (21).
void InstallInterfaceDialogs();

// The whole data exchange: its services (InstallDataExchangeServices), the management module's
// items "导出标准接口数据" and "标准接口数据导入", the interface definitions' and the provided
// data's documents and the cashier's merge of accounts.
void InstallDataExchange();
