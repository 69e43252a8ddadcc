#pragma once

#include "controls/dialogs/QoDlg.h"
#include "controls/lists/QoListCtrl.h"
#include "sysadmin/AttachFiles.h"

#include <QString>
#include <QStringList>

class CQoEdit;
class QTextEdit;

// The list of the attach dialog: one row per data file found, ticked when it can be attached;
// a row that cannot be attached shows icon 580 and can never be ticked.
class CQoAttachList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CQoAttachList(QWidget* parent = nullptr);

    QString m_folder;
    QString m_root;

    void GetIconIds(QList<unsigned>& ids) override;
    void SetupColumns() override;
    void FillItems() override;
    // The message of the row (empty when it can be attached).
    QString RowMessage(int row) const { return m_rows.value(row).message; }
    bool CanAttach(int row) const { return row >= 0 && row < m_rows.size() && m_rows[row].message.isEmpty(); }
    bool IsTicked(int row) const;
    const QList<CAttachRow>& Rows() const { return m_rows; }

private:
    void onItemChanged(QTreeWidgetItem* item, int column);

    QList<CAttachRow> m_rows;
    bool m_filling = false;
};

// "附加数据文件（激活账套数据文件）": local data files copied from another computer, taken
// into the root folder of the login's list.
class CQoAttachDlg : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 936;

    explicit CQoAttachDlg(const QString& root, QWidget* parent = nullptr);

    CQoAttachList* List() const { return m_list; }
    QTextEdit* MessageEdit() const { return m_message; }
    // Picks another folder and lists it again; false when cancelled.
    bool ChooseFolder();
    // Lists the folder given (tests and ChooseFolder).
    void SetFolder(const QString& folder);

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;
    // The folder picker; "" when cancelled.
    virtual QString PickFolder(const QString& start);

private:
    void onSelectionChanged();

    CQoEdit* m_folderEdit = nullptr;
    CQoAttachList* m_list = nullptr;
    QTextEdit* m_message = nullptr;
};

// Installs the dialog as the login's "附加数据文件 ...".
void InstallAttachDialog();
