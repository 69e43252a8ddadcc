#pragma once

#include "calculator/Caculate.h"
#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"

#include <QAbstractButton>

#include <QStringList>

class CForthView;
class CQoDoc;
class CQoEdit;
class QComboBox;
class QLabel;

// The calculator of a column formula: "#c" + n is the text of shown column n - 1 in the current
// body row, read as a number, so an empty cell counts 0.
class CColCaculate : public CCaculate {
public:
    CColCaculate(CQoDoc* doc, int row) : m_doc(doc), m_row(row) {}
    void SetRow(int row) { m_row = row; }
    bool GetVariable(const QString& name, QString& value, int& type) override;
    void CopyContextTo(CCaculate& target) const override;
    std::unique_ptr<CCaculate> NewCalculator() const override;

private:
    CQoDoc* m_doc = nullptr;
    int m_row = 0;
};

// The number columns a formula may use: their order, variable and name. Double-clicking a row
// (or its open command) appends its variable to the formula.
class CColValList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CColValList(QWidget* parent = nullptr);
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void OpenItem() override;

signals:
    void variableChosen(const QString& variable);
};

// "整栏操作栏值": one body column of the view's document computed, row by row, from a formula
// over the row's columns. OK leaves the results in the editable cells of the column; the view
// commits them. The formula is remembered per document kind.
class CColValDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CColValDlg(CForthView* view, QWidget* parent = nullptr);
    ~CColValDlg() override;

    CColValList* List() const { return m_list; }
    QComboBox* TargetBox() const { return m_target; }
    CQoEdit* FormulaEdit() const { return m_formula; }
    QAbstractButton* WizardButton() const { return m_wizard; }
    // The column OK computed (0-based among the shown columns); -1 before.
    int TargetColumn() const { return m_targetColumn; }
    void AppendVariable(const QString& variable);
    void OnFunctionWizard();

    int CheckAndAccept() override;

    // The settings value that keeps the formula of a document kind.
    static QString FormulaValueName(int nFlag);

private:
    CForthView* m_view = nullptr;
    CQoDoc* m_doc = nullptr;
    CColValList* m_list = nullptr;
    QComboBox* m_target = nullptr;
    CQoEdit* m_formula = nullptr;
    QLabel* m_note = nullptr;
    QAbstractButton* m_wizard = nullptr;
    int m_targetColumn = -1;
};
