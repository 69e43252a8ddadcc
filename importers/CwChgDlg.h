#pragma once

#include "importers/CwChg.h"
#include "importers/CwChgSettings.h"

#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/database/Qodbs.h"

#include <QPointer>

class CCwChgDlg;
class CQoEdit;
class QComboBox;
class QLineEdit;

// The list of account sets found in the chosen source, and the conversion of the one selected
// (command 43006: the context menu's "转换(&M)", Ctrl+M and the dialog's "&S.转换").
class CCwChgList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CCwChgList(CCwChgDlg* owner);

    // The state the requests 30 and 31 work on; its FoundSets are the rows in list order.
    CCwChgState State;
    QString TargetFolder;

    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void GetIconIds(QList<unsigned>& ids) override;
    void SetupColumns() override;
    void FillItems() override;
    void ModifyItem() override { OnModify(); }

    // The run: the selected set into the target location, one new data file per year.
    void OnModify();

protected:
    // The new files' administrator password, typed twice; false when the operator cancels.
    virtual bool AskNewPassword(QString& password);

private:
    CCwChgDlg* m_owner;
};

// "将其他软件账务数据转换成澜启星软件数据" (dialog 810): the kind of database and its data source (a
// folder of Access files, or an ODBC data source with its user and database), the sets found
// there, and the target location. "&S.转换" converts the selected set; the dialog stays open.
class CCwChgDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CCwChgDlg(CQodbs* db, QWidget* parent = nullptr);
    ~CCwChgDlg() override;

    QComboBox* KindCombo() const { return m_kind; }
    QLineEdit* SourceEdit() const { return m_sourceEdit; }
    CQoEdit* TargetEdit() const { return m_target; }
    CCwChgList* List() const { return m_list; }

    // The chosen kind of database, and the settings of its source: the data source (edit 1026),
    // user, password (kept in memory only) and database.
    int DbKind() const { return m_settings.dbKind; }
    CQoConnInfo SourceInfo() const;
    // The texts of the controls into the members.
    void ReadControls();

    void OnCloseupDbKind();
    void OnBrowseSource();
    void OnBrowseTarget();
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;
    // The ODBC data source of a server kind, set up by the operator; false on cancel.
    virtual bool EditServerSource(CQoConnInfo& info, int kind);

private:
    // Opens the dialog's connection on the server source of the chosen kind; the list stays
    // empty when it does not open.
    void openServerSource();
    void showMembers();

    CCwChgSettings m_settings;
    // The passwords typed for the server kinds in this session, one per kind offered.
    QStringList m_passwords;
    CQodbs m_source;
    bool m_kindShown = false;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_sourceEdit = nullptr;
    CQoEdit* m_target = nullptr;
    CCwChgList* m_list = nullptr;
};

// Installs what the conversion brings: the management module's item "其他软件数据转换", which
// opens the conversion dialog.
void InstallConversion();
