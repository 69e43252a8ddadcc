#pragma once

#include "codetables/CQosetDlg.h"
#include "codetables/CQosetModifyDlg.h"
#include "controls/lists/QoListCtrl.h"
#include "vouchers/AutTemplates.h"

#include <QList>

class CQoEdit;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The header of one entry template: code, name, kind, use time, carry-forward flag, carry
// direction or forced balance, voucher class. Holding the lines of a voucher, it stores them
// as the template's lines together with the header.
class CAutDirModify : public CQosetModifyDlg {
    Q_OBJECT
public:
    explicit CAutDirModify(CQodbs* db, QWidget* parent = nullptr);

    int LoadItem() override;
    int CheckAndAccept() override;
    int SaveItem(CQoQuestion& question) override;

    // The kind a new template gets and keeps (-1: chosen by the operator).
    int presetKind = -1;
    // Lines of a voucher to store as the lines of the template saved next.
    QList<CQords> voucherLines;

    // The kind combo closed: the direction or balance choices follow the kind.
    void OnKindChanged();

    QComboBox* KindCombo() const { return m_kind; }
    QComboBox* UseTimeCombo() const { return m_useTime; }
    QComboBox* FlagCombo() const { return m_flag; }
    QComboBox* BalanceCombo() const { return m_balance; }
    QComboBox* ClassCombo() const { return m_class; }
    QLabel* BalanceLabel() const { return m_balanceLabel; }

private:
    QComboBox* m_kind = nullptr;
    QComboBox* m_useTime = nullptr;
    QComboBox* m_flag = nullptr;
    QComboBox* m_balance = nullptr;
    QComboBox* m_class = nullptr;
    QLabel* m_balanceLabel = nullptr;
    QLabel* m_classLabel = nullptr;
};

// One line of an entry template, laid out by the template's kind.
class CAutCerModify : public CQoAppDlg {
    Q_OBJECT
public:
    // unit: the unit whose chart the accounts are checked in.
    CAutCerModify(CQodbs* db, const CAutDir& tmpl, const CAutCer& line, bool adding, const QString& unit,
                  QWidget* parent = nullptr);

    int CheckAndAccept() override;
    // The stored line after OK.
    const CAutCer& Line() const { return m_line; }

    // Typing or picking a transfer-in account: the whole-balance target and the two
    // side targets exclude each other.
    void OnTargetsChanged();
    // Another formula chosen: the text typed goes to the one shown before.
    void OnFormulaChoice();

    CQoEdit* NumberEdit() const { return m_number; }
    CQoEdit* SummaryEdit() const { return m_summary; }
    CQoEdit* AccountEdit() const { return m_account; }
    CQoEdit* TargetEdit() const { return m_target; }
    CQoEdit* DebitTargetEdit() const { return m_debitTarget; }
    CQoEdit* CreditTargetEdit() const { return m_creditTarget; }
    CQoEdit* FormulaEdit() const { return m_formula; }
    QComboBox* FormulaCombo() const { return m_formulaChoice; }
    QRadioButton* DebitButton() const { return m_debit; }

protected:
    void OnInitDialog() override;
    bool OnCommand(int commandId) override;

private:
    void fromControls();
    CQoEdit* editOf(int column) const;

    CQodbs* m_db;
    CAutDir m_tmpl;
    CAutCer m_line;
    QString m_oldNumber;
    bool m_adding;
    QString m_unit;
    int m_shownFormula = 0;
    CQoEdit* m_number = nullptr;
    CQoEdit* m_summary = nullptr;
    QLabel* m_accountLabel = nullptr;
    CQoEdit* m_account = nullptr;
    CQoEdit* m_target = nullptr;
    CQoEdit* m_debitTarget = nullptr;
    CQoEdit* m_creditTarget = nullptr;
    QRadioButton* m_debit = nullptr;
    QRadioButton* m_credit = nullptr;
    QComboBox* m_formulaChoice = nullptr;
    CQoEdit* m_formula = nullptr;
};

// The lines of the template selected in the template dialog.
class CAutCerList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CAutCerList(QWidget* parent = nullptr);

    // The lines of the template (none for an empty record).
    void SetTemplate(const CAutDir& tmpl);
    const CAutDir& Template() const { return m_tmpl; }
    // The unit whose chart line accounts are checked in.
    void SetUnit(const QString& unit) { m_unit = unit; }

    void SetupColumns() override;
    void FillItems() override;
    void Reload() override;
    int IsCmdEnabled(int commandId) override;
    void AddItem() override;
    void ModifyItem() override;
    void OnDelete() override;
    int GetCopyTexts(QStringList& texts) override;
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    // The selected line numbers.
    QStringList SelectedNumbers() const;
    void SelectNumbers(const QStringList& numbers);

protected:
    // The line dialog, run modally; tests put a scripted operator here.
    virtual int RunLineDialog(CAutCerModify& dlg);

private:
    void editLine(bool adding);
    bool mayWrite() const;

    CAutDir m_tmpl;
    QString m_unit;
};

// The entry templates ("分录模板") and the lines of the selected one; "&O.生成凭证" writes the
// vouchers of the selected template, or, in fill mode, hands its lines to the voucher window.
class CAutCerDirDlg : public CQosetDlg {
    Q_OBJECT
public:
    // unit: the voucher's unit in fill mode (the lines' accounts are checked in it).
    CAutCerDirDlg(const QString& unit, CQodbs* db, bool fillMode, QWidget* parent = nullptr);
    ~CAutCerDirDlg() override;

    // The voucher window's entry: the template dialog in fill mode for the voucher's unit and
    // date (yyyymmdd); true with the chosen template's lines (ledger lines of book 1, amounts
    // computed for formula templates, zero for fixed ones) when the operator chose one.
    static bool RunFillMode(CQodbs* db, const QString& unit, const QString& date, QList<CQords>& lines,
                            QWidget* parent = nullptr);

    // The voucher window's "save as template": the header dialog of a new fixed template that
    // stores the voucher's lines with it, then the template dialog showing it. The new
    // template's code, or "" when the operator cancelled.
    static QString RunSaveAsTemplate(CQodbs* db, const QList<CQords>& voucherLines, QWidget* parent = nullptr);

    CAutCerList* Lines() const { return m_lines; }
    QPushButton* GenerateButton() const { return m_generate; }
    // The code of the current template (restored from and saved to the settings).
    QString CurrentCode() const { return m_current; }
    // The date of fill mode's lines.
    void SetVoucherDate(const QString& date) { m_date = date; }
    const QList<CQords>& GeneratedLines() const { return m_generated; }

    int CheckAndAccept() override;
    // The line list while it had the focus last, else the template list.
    QWidget* GetLinkedList() override;
    void UpdateCmdButtons() override;
    void OnViewSelChanged() override;
    void OnViewCommand() override;
    bool OnCommand(int commandId) override;

protected:
    void OnInitDialog() override;

private:
    // The selected template codes of the template list.
    QStringList selectedCodes() const;
    void showLines();

    bool m_fillMode;
    QString m_unit;
    QString m_date;
    QString m_current;
    CAutCerList* m_lines = nullptr;
    QPushButton* m_generate = nullptr;
    QPushButton* m_variables = nullptr;
    bool m_linesActive = false;
    QList<CQords> m_generated;
};

// The function tree's "分录模板" of the accounting module opens the template dialog.
void InstallTemplateDialog();
