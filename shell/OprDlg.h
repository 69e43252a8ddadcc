#pragma once

#include "codetables/CQosetDlg.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetModifyDlg.h"

#include <QString>
#include <QStringList>

#include <functional>

class COprTree;
class CQoDTTree;
class QTabBar;

// The operator list of the operator dialog: the code table's list with, in its context menu,
// the reset of passwords (清空密码, 43184), leaving and coming back (43185) and copying another
// operator's rights (43186). Each asks first and changes the chosen operators in one
// transaction; the administrator is never marked as having left.
class COprList : public CQosetList {
    Q_OBJECT
public:
    explicit COprList(QWidget* parent = nullptr);

    // The rows, the name of each operator who has left followed by "(离职)", of each other one
    // with a password by "(*)".
    void Reload() override;
    void BuildContextMenu(QMenu* menu) override;
    bool RunCommand(int commandId) override;
    int IsCmdAllowed(int commandId) override;

    // The codes of the selected operators.
    QStringList SelectedCodes();
    void OnResetPasswords();
    void OnLeftOrBack();
    void OnCopyRights();

    // Asks the new password twice; false when the operator cancels. Tests answer it.
    std::function<bool(QString* password)> passwordPrompt;
    // Picks the operator whose rights are copied; "" when none is picked. Tests answer it.
    std::function<QString()> sourceChooser;

private:
    void reloadKeeping(const QStringList& codes);
};

// The item dialog of operators: the code is not below "101", the administrator keeps his code,
// and a new operator has no password until the administrator sets one.
class CQoOprModifyDlg : public CQosetModifyDlg {
    Q_OBJECT
public:
    explicit CQoOprModifyDlg(CQodbs* db, QWidget* parent = nullptr);
    int SaveItem(CQoQuestion& question) override;
    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;

protected:
    void OnInitDialog() override;
};

// Operators and their rights ("操作员及其权限"): the operator list on the left; on the right,
// on two tabs, the chosen operator's function rights and his menu rights (the function tree in
// rights mode). Only the administrator opens it.
class COprDlg : public CQosetDlg {
    Q_OBJECT
public:
    explicit COprDlg(CQodbs* db, QWidget* parent = nullptr);
    ~COprDlg() override;

    COprList* OprList() const;
    COprTree* RightsTree() const { return m_rights; }
    CQoDTTree* MenuTree() const { return m_menus; }
    QTabBar* RightsTabs() const { return m_rightsTabs; }

    void OnRightsTab(int index);
    // The chosen operator's rights and menus in both trees.
    void OnOperatorChosen();
    QString GetCtrlTip(int ctrlId) override;

protected:
    void OnInitDialog() override;
    void done(int result) override;

private:
    void restoreOwnOperator();

    COprTree* m_rights = nullptr;
    CQoDTTree* m_menus = nullptr;
    QTabBar* m_rightsTabs = nullptr;
    bool m_restored = false;
};
