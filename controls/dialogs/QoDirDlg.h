#pragma once

#include "controls/dialogs/QoDlg.h"

class QFileSystemModel;
class QLineEdit;
class QTreeView;

// Asks for a folder with a folder tree and a path edit, and offers to create a folder that does
// not exist. Template 704 "文件夹浏览": path edit 1013, folder tree 1014, unit label 2000 and unit
// combo 2001 (for dialogs that add a unit selector; the base hides them).
class CQoDirDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CQoDirDlg(const QString& path = QString(), const QString& caption = QString(), int templateId = 704,
                       QWidget* parent = nullptr);

    QString GetPath() const { return m_path; }
    QLineEdit* PathEdit() const { return m_edit; }

    virtual void SetupUnitSelector();
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

    QString m_path;
    QString m_caption;

private:
    QLineEdit* m_edit = nullptr;
    QTreeView* m_tree = nullptr;
    QFileSystemModel* m_model = nullptr;
};
