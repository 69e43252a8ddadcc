#pragma once

#include "cashier/YsBank.h"
#include "codetables/CQosetDlg.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetModifyDlg.h"

#include <QList>

class CQoEdit;
class CQoWordCB;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabBar;

// The fund accounts as a list: only those of the dialog's current type (-1: all), each cell in
// words (the bank's name, dates, type and method captions).
class CYsBankList : public CQosetList {
    Q_OBJECT
public:
    explicit CYsBankList(const int* type)
        : m_type(type)
    {
    }

protected:
    void OnRowsFetched(QList<CQords>& rows) override;
    QString CellText(const CQoset& row, int column) const override;

private:
    const int* m_type;
};

// Adds or changes one fund account; what can be typed follows the account's type.
class CYsBankModifyDlg : public CQosetModifyDlg {
    Q_OBJECT
public:
    explicit CYsBankModifyDlg(CQodbs* db, QWidget* parent = nullptr);

    int LoadItem() override;
    int CheckAndAccept() override;
    // The type chosen: the fields the type does not keep are disabled (the owner emptied).
    void OnTypeCloseUp();

    // The type a new account takes; the list dialog keeps it in step with its tab.
    int currentType = -1;

    QComboBox* TypeCombo() const { return m_type; }
    QComboBox* MethodCombo() const { return m_method; }
    QComboBox* BankCombo() const { return m_bank; }
    QDateEdit* OpenedEdit() const { return m_opened; }
    CQoEdit* Edit(int column) const;
    // The branch name, the branch address and the approval number keep the phrases typed before.
    CQoWordCB* PhraseCombo(int column) const;
    // The names beside the owning unit and the two corresponding accounts.
    QLineEdit* NameField(int column) const;

    // The name of the code field's unit or account follows what is typed.
    void LookupName(int column);
    // The "…" beside the code field: the list to pick from, the code into the field.
    void PickCode(int column);

private:
    struct CodeField {
        int column;
        int nTab;
        QLineEdit* name;
        QPushButton* pick;
    };
    const CodeField* codeField(int column) const;
    QString lookupUnit();

    CQodbs* m_db;
    QComboBox* m_type = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_bank = nullptr;
    QDateEdit* m_opened = nullptr;
    // The text fields by column of CYsBank.
    QList<std::pair<int, CQoEdit*>> m_edits;
    QList<std::pair<int, CQoWordCB*>> m_phrases;
    QList<CodeField> m_codes;
};

// 资金账户: the unit's fund accounts, one tab per account type (with "全部" while no type is
// excluded).
class CYsBankDlg : public CQosetDlg {
    Q_OBJECT
public:
    // tableType only separates the remembered window positions (0 from the function tree).
    // withPeriod offers a period and whether the single-entry books count, which the caller
    // reads after OK (PeriodChosen, m_period, IncludesSingleEntry).
    CYsBankDlg(CQodbs* db, int tableType = 0, const QString& code = QString(), int type = -1,
               QWidget* parent = nullptr, bool withPeriod = false);

    // Types the caller leaves out, set before the dialog is shown.
    QList<int> excludedTypes;
    int CurrentType() const { return m_type; }
    QTabBar* TypeTabs() const { return m_typeTabs; }
    CYsBankModifyDlg* AccountItemDialog() const;

    void OnTabSelChange(int index);
    void OnViewCommand() override;
    // "指定时段" and "至" enable the period combos they govern.
    void OnPeriodCheck();
    void ShowRangeEndCombos() override;
    // Whether a period was chosen ("指定时段" checked), and "含单式账".
    bool PeriodChosen() const;
    bool IncludesSingleEntry() const;
    void OnOK() override;

protected:
    void OnInitDialog() override;

private:
    void selectTypeTab();

    int m_type = -1;
    bool m_withPeriod = false;
    QTabBar* m_typeTabs = nullptr;
    QList<int> m_tabTypes;
    QCheckBox* m_periodBox = nullptr;
    QCheckBox* m_toBox = nullptr;
    QCheckBox* m_singleEntry = nullptr;
};

// 银行: the banks, the five default ones kept.
class CXmBankDlg : public CQosetDlg {
    Q_OBJECT
public:
    CXmBankDlg(QWidget* parent, CQodbs* db, const QString& code = QString());
};
