#pragma once

#include "calculator/FunctionCatalogue.h"
#include "controls/lists/QoTreeCtrl.h"
#include "controls/lists/QoVrlDlg.h"

#include <array>

class CQoEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The wizard's tree of categories and functions; an item is found by its first word, the
// function's name.
class CQoFunctionTree : public CQoTreeCtrl {
    Q_OBJECT
public:
    explicit CQoFunctionTree(QWidget* parent = nullptr);
    QString GetItemKey(const QString& text) override;
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdEnabled(int commandId) override;
    // Help belongs to the wizard around the tree, not to the tree.
    bool RunCommand(int commandId) override;
    // Icon 500, a closed folder, and 501, an open one.
    void FillIconIds() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The function wizard: the functions that make sense where it was opened, in a tree, and up to
// seven parameter rows with their help and, for codes, the owning module's picker. OK composes
// the call from the selected function and the filled rows.
class CQoFunctionDlg : public CQoAppDlg {
    Q_OBJECT
public:
    static constexpr int kRows = 7;

    explicit CQoFunctionDlg(QWidget* parent = nullptr);

    // Set before showing: the place (QoWizardMode) and the formula to start from.
    void SetMode(int mode) { m_mode = mode; }
    int Mode() const { return m_mode; }
    void SetFormula(const QString& formula) { m_formula = formula; }
    // After OK: the composed call.
    QString Formula() const { return m_formula; }

    const CQoFunctionCatalogue& Catalogue() const { return m_catalogue; }
    // The selected function, or null when the selected item is a category or group.
    const QOFUN* SelectedFunction() const;
    QString HelpText() const;

    CQoFunctionTree* Tree() const { return m_tree; }
    CQoEdit* RowEdit(int row) const { return m_edits[size_t(row)]; }
    QLabel* RowLabel(int row) const { return m_labels[size_t(row)]; }
    QPushButton* RowButton(int row) const { return m_buttons[size_t(row)]; }
    // The "…" of a row: the module's picker fills the row.
    void PickForRow(int row);

    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onSelectionChanged();
    void setHelp(const QString& text);

    int m_mode = QoWizardVoucherTpl;
    QString m_formula;
    CQoFunctionCatalogue m_catalogue;
    CQoFunctionTree* m_tree = nullptr;
    std::array<QLabel*, kRows> m_labels{};
    std::array<CQoEdit*, kRows> m_edits{};
    std::array<QPushButton*, kRows> m_buttons{};
    QPlainTextEdit* m_help = nullptr;
};

// Opens the function wizard for the place (QoWizardMode) on a formula; true with the composed
// call in formula when it closed with OK.
bool ShowFunctionWizard(QWidget* parent, int mode, QString& formula);
