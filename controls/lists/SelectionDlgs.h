#pragma once

#include "controls/dialogs/QoDirDlg.h"
#include "controls/lists/QoVrlDlg.h"

#include <QPushButton>

class CTreeCombo;

// The dialogs that let the user pick something before an operation. The three check dialogs
// share template 696 "选择": label 1036 "&C.请选择：", combos 1035 and 1037 (1037 hidden and
// disabled unless used), OK "&S.确定" and Cancel "&X.取消". Units and codes travel as code texts;
// the coded-table subsystem fills and checks them (UnitHooks.h).

// Asks only for organisation units.
class CQoDwCheckDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CQoDwCheckDlg(QString* unitCodes, CQodbs* db = nullptr, int selectionMode = 2, const QString& allText = QString(),
                  const QString& preselected = QString(), QWidget* parent = nullptr);
    int m_selectionMode = 2;
    QString m_allText;
    QString m_preselected;

protected:
    void OnInitDialog() override;
};

// Asks for one code of a code table, picked from the table's codes under a parent code and
// validated against the table.
class CQoTreeCheckDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CQoTreeCheckDlg(CQodbs* db, int checkMode, const QString& parentCode, const QString& initialCode,
                    QWidget* parent = nullptr);

    QString Code() const { return m_code; }
    QString m_caption;
    QString m_label;
    int m_validationMode = 1;

    virtual void OnCodeChanged();
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    int m_checkMode = 1;
    QString m_parentCode;
    QString m_code;
    int m_flag = 0;
    int m_level = -1;
    CTreeCombo* m_codeCombo = nullptr;
};

// First a unit, then a code of a code table within that unit; the last code is remembered per
// table under "<settings path>\QoTwoCheckDlg".
class CQoTwoCheckDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CQoTwoCheckDlg(int checkMode, const QString& initialCode = QString(), CQodbs* db = nullptr);

    QString Code() const { return m_code; }
    QString m_caption;
    QString m_label;
    // The entry of the unit list that stands for all units; the caller may name it.
    QString m_allUnitsText = QStringLiteral("全部");
    int m_validationMode = 2;
    int m_remember = 1;

    virtual void OnCodeChanged();
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    void fillCodes();
    QString regKey() const;

    int m_checkMode = 0;
    QString m_code;
    int m_level = -1;
    CTreeCombo* m_codeCombo = nullptr;
};

// The folder picker with an organisation-unit selector; the last unit is remembered per dialog
// under "<settings path>\Dlgdw".
class CQoAppDirDlg : public CQoDirDlg {
    Q_OBJECT
public:
    CQoAppDirDlg(const QString& caption, const QString& folder, int templateId = 704, QWidget* parent = nullptr,
                 int unitCheckMode = -1, int selectorOptions = 0, const QString& text1 = QString(),
                 const QString& text2 = QString());

    QString UnitCode() const { return *m_unit; }
    void SetUnitCode(const QString& code) { *m_unit = code; }

    void SetupUnitSelector() override;
    virtual void OnUnitChanged();
    int CheckAndAccept() override;
    void reject() override;

private:
    QString regKey() const;

    CQodbs* m_db = nullptr;
    int m_unitCheckMode = -1;
    QString* m_unit = nullptr;
    QString m_ownUnit;
    int m_options = 0;
    QString m_text1, m_text2;
};

// A menu button that draws as a plain button unless its flag is set.
class CQoMFCMenuButton : public QPushButton {
    Q_OBJECT
public:
    explicit CQoMFCMenuButton(const QString& text = QString(), QWidget* parent = nullptr);
    int MenuLook() const { return m_menuLook; }
    void SetMenuLook(int on);

private:
    int m_menuLook = 0;
};
