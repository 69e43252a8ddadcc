#pragma once

#include "reports/calc/CalculationRun.h"
#include "controls/dialogs/QoDlg.h"
#include "reports/model/CQobb.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQobbDocState;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "按公式填制报表:": computes the fetch formulas of the open report cell by cell over the
// selection (or the whole table), pass by pass, showing each cell's formula, result and error.
// A failing formula never raises a box: its error goes to the hint and, with the pause on, the
// run stops there so the formula can be corrected and the run continued. Everything happens on
// copies; after OK the caller takes Values() and Formulas() back into the document.
class CBBCaculateDlg : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 734;
    static constexpr int kFormulaId = 1045;
    static constexpr int kStartId = 1049;
    static constexpr int kPauseId = 1050;
    static constexpr int kCellId = 1051;
    static constexpr int kNextId = 1052;
    static constexpr int kResultId = 1053;
    static constexpr int kHintId = 1054;
    static constexpr int kAreaId = 1055;

    explicit CBBCaculateDlg(const CQobbDocState& doc, QWidget* parent = nullptr);

    // 1049: closes with OK once every area is done; otherwise the formula as now edited is
    // taken for the current cell and the run goes on from there.
    int CheckAndAccept() override;
    bool OnCommand(int commandId) override;
    // 1052: one step to the next cell, which is computed.
    void OnNext();
    // 1050: pausing at a failing formula on or off.
    void OnPauseOnError();

    // After OK: one value and one fetch formula per cell, row-major.
    const QStringList& Values() const { return m_run.Values(); }
    const QStringList& Formulas() const { return m_run.Formulas(); }

    const QList<QoBbRect>& Areas() const { return m_run.Areas(); }
    QString AreaText() const { return m_areaText; }
    QString CellText() const { return m_cellText; }
    QString FormulaText() const { return m_formulaText; }
    QString ResultText() const { return m_resultText; }
    QString HintText() const { return m_hintText; }
    QString ReportPath() const { return m_path; }
    int CurrentCol() const { return m_run.Col(); }
    int CurrentRow() const { return m_run.Row(); }
    int AreaIndex() const { return m_run.AreaIndex(); }
    int Pass() const { return m_run.Pass(); }
    bool IsFinished() const { return m_run.IsFinished(); }
    bool PauseOnError() const { return m_pause != 0; }
    QLineEdit* FormulaEdit() const { return m_formulaEdit; }
    QPushButton* StartButton() const { return m_startButton; }
    QPushButton* NextButton() const { return m_nextButton; }

protected:
    void OnInitDialog() override;

private:
    // The areas of the selection (the whole table without one), as selected.
    QList<QoBbRect> buildAreas() const;
    // The area text, from the areas the run computes.
    void describeAreas();
    void updateStartButton();
    void showCurrentCell();
    // 1 done or nothing to do, 0 failed.
    int calculateCurrentCell();
    void runToEnd();
    void fillControls();

    const CQobbDocState& m_doc;
    QString m_cellText;
    QString m_formulaText;
    QString m_hintText;
    QString m_resultText;
    QString m_areaText;
    QString m_path;
    int m_pause = 0;
    // The calculation on copies of the values and formulas.
    CQobbCalcRun m_run;

    QLabel* m_cellLabel;
    QLineEdit* m_formulaEdit;
    QLabel* m_resultLabel;
    QLabel* m_hintLabel;
    QLabel* m_areaLabel;
    QPushButton* m_startButton;
    QPushButton* m_nextButton;
    QRadioButton* m_pauseButton;
};
