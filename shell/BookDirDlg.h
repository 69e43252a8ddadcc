#pragma once

#include "controls/dialogs/QoDlg.h"
#include "foundation/database/QoConnInfo.h"
#include "shell/NewDataFileHook.h"
#include "shell/Opr.h"
#include "shell/SysTab.h"

#include <QString>
#include <QStringList>

class CBookDirTree;
class CQoEdit;
class CQoODBCUserDlg;
class QComboBox;
class QLabel;
class QPushButton;

// The login dialog "打开澜启星数据文件": the operator chooses a data file and identifies
// himself. Two storage kinds (0 local data files, 1 server databases) and two login modes
// (0 the list of account sets and year files with the operator picked from a list, 1 direct:
// account set, year, operator code and password typed). OK opens the chosen data file on the
// dialog's record, checks the operator, his password and the version of the data file, and
// closes the connection again before it accepts.
//
// Use: construct on a copy of the current data-file record, exec(), and on Accepted read
// Record() (kind, root folder, data file, server, login mode, identity row and the operator
// found) and NewDataFile() (the login followed the creation of a new data file). The server
// password typed in the server settings is in ServerInfo() for the caller's connection, and
// kept in memory for the later logins of the same program run; it is never saved.
class CBookDirDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CBookDirDlg(const CSysTab& record, QWidget* parent = nullptr);
    ~CBookDirDlg() override;

    // The chosen record after OK; its connection is closed.
    CSysTab& Record() { return m_rec; }
    const CSysTab& Record() const { return m_rec; }
    // Set when the login was the automatic one after a new data file was created.
    bool NewDataFile() const { return m_adminLogin != 0; }
    // The server connection of a server data file, with the password typed for this session.
    CQoConnInfo ServerInfo() const;
    // The connection info of a server: the server text (the last one used when empty)
    // completed from the saved server settings, with the user and password given for it in
    // this program run.
    CQoConnInfo ServerConnInfo(const QString& server) const;
    // Whether the server has been set up: its settings saved, or given in this program run.
    // A server that is not is never connected to.
    bool IsServerSetUp(const QString& server) const;
    // Where the operator sets the server, its user and password, in the dialog's present mode.
    QString ServerSettingsHint() const;
    // A failed server connection: why, and where to set the server.
    void ShowServerFailure(const QString& why) const;
    // Forgets the server passwords of this program run (for tests).
    static void ForgetSessionServers();

    int Kind() const { return m_kind; }
    int LoginMode() const { return m_rec.loginMode; }
    QString RootDir() const { return m_root; }
    QStringList& PathTexts() { return m_paths; }
    CBookDirTree* Tree() const { return m_tree; }

    // The data file that the fields (direct mode) or the tree (list mode) name; false when
    // none is chosen.
    bool GetDataFileChoice(QString& name, QString& server);
    // Puts a data file into the fields and the path texts; valid tells whether name is a data
    // file (not an account set or a folder).
    void ShowDataFile(const QString& name, const QString& server, bool valid);
    // The same after moving the root folder to the file's folder when it lies outside it.
    void ShowDataFileUnderRoot(const QString& name, const QString& server, bool valid);
    void UpdateLayout();

    // Kind and mode as the combo boxes change them.
    void SetKind(int kind);
    void SetLoginMode(int mode);
    // The root folder of local data files; the tree is filled again.
    void SetRootDir(const QString& folder);

    // The login check run by OK.
    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;
    // Enter in the password field opens the data file; elsewhere it moves on.
    void OnEnterKey() override;
    // Local data files: the recent root folders, commands 43200 to 43205.
    void BuildContextMenu(QMenu* menu) override;
    bool OnCommand(int commandId) override;

    // Data-file commands.
    // New data file (0) or year-end carry forward (1) through the new-data-file dialog of
    // data-file maintenance.
    void NewDataFile(int yearCarry);
    // Local data files: a new root folder. Server: the server connection, always asked.
    void OnConfigure();
    // The server connection; without force an open that succeeds needs no dialog.
    void ConnectToServer(bool force);
    // Local data files: the account-set folder of direct mode.
    void OnChooseAccountFolder();
    // A new data file filled from the chosen one.
    void OnNewFromTemplate();
    // The chosen account set converted into data files of the other kind.
    void OnConvert();
    // A year's data of another account set merged into the same year of the chosen one.
    void OnMerge();
    // Deletes the chosen data file after the administrator's password of that very file and a
    // question; with only a server selected, forgets that server's saved connection instead.
    void DeleteSelected();
    // Brings every data file of the list (below the root folder, or on the server) to this
    // program's version, each alone and in one whole-file transaction.
    void OnBatchUpgrade();
    // Every data file below the root folder (recursive; year files when data files are yearly).
    static QStringList FindDataFiles(const QString& root);

    // The tree's selection changed: the operators of the selected data file are listed.
    void OnTreeSelChanged();

    // The controls, for the program and for tests.
    QComboBox* KindCombo() const { return m_kindCombo; }
    QComboBox* ModeCombo() const { return m_modeCombo; }
    QComboBox* OperatorCombo() const { return m_oprCombo; }
    CQoEdit* ServerEdit() const { return m_serverEdit; }
    CQoEdit* AccountSetEdit() const { return m_setEdit; }
    CQoEdit* YearEdit() const { return m_yearEdit; }
    CQoEdit* OperatorEdit() const { return m_oprEdit; }
    CQoEdit* PasswordEdit() const { return m_pswdEdit; }

protected:
    void OnInitDialog() override;
    // The folder picker; "" when cancelled.
    virtual QString ChooseFolder(const QString& title, const QString& start);
    // The server settings dialog; true on OK with dlg.info holding the settings.
    virtual bool RunServerDlg(CQoODBCUserDlg& dlg);

private:
    void readFields();
    void showFields();
    void fillTree();
    int pathCount();
    QString operatorCode();
    bool testServer(const QString& server);
    void renumberAccountSet();
    // A request of the new data file dialog working from the chosen data file as its source.
    CQoNewDataFileRequest sourceRequest(int mode, const QString& name, const QString& server, bool valid);
    void forgetServer();
    // The batch upgrade of one data file: 0 current, 1 upgraded, -1 failed.
    int upgradeOne(const QString& name, const CQoConnInfo& info);
    bool upgradeDataFile(int version, int build);
    void refuse(QWidget* focus, const QString& text, int kind);
    void closeConnection();

    CSysTab m_rec;
    int m_kind = 0;
    QString m_root;
    QString m_oprCode;
    QString m_password;
    QString m_accountSet;
    QString m_year;
    int m_adminLogin = 0;
    QString m_adminPassword; // set with m_adminLogin, memory only
    QStringList m_paths;
    bool m_filling = false;

    QComboBox* m_kindCombo = nullptr;
    QComboBox* m_modeCombo = nullptr;
    CBookDirTree* m_tree = nullptr;
    CQoEdit* m_serverEdit = nullptr;
    QPushButton* m_serverBtn = nullptr;
    CQoEdit* m_setEdit = nullptr;
    QPushButton* m_setBtn = nullptr;
    CQoEdit* m_yearEdit = nullptr;
    QComboBox* m_oprCombo = nullptr;
    CQoEdit* m_oprEdit = nullptr;
    CQoEdit* m_pswdEdit = nullptr;
    QPushButton* m_configBtn = nullptr;
    QPushButton* m_newBtn = nullptr;
    QPushButton* m_carryBtn = nullptr;
    QLabel* m_serverLabel = nullptr;
    QLabel* m_setLabel = nullptr;
    QLabel* m_yearLabel = nullptr;
    QLabel* m_oprListLabel = nullptr;
    QLabel* m_oprLabel = nullptr;
    QLabel* m_pswdLabel = nullptr;
};

// The login dialog as the application's login runs it: on OK record becomes the chosen data
// file with its operator and *newDataFile tells whether the login followed a new data file.
// Fits CQoApp::SetLoginDialogRunner.
bool RunBookDirDlg(CSysTab& record, bool* newDataFile);
