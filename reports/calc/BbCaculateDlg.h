#pragma once

#include "calculator/CaculateChild.h"
#include "controls/dialogs/QoDlg.h"
#include "reports/model/CQobb.h"

#include <QList>
#include <QSet>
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
    // Selectors have at most two digits.
    static constexpr int kMaxPasses = 100;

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
    const QStringList& Values() const { return m_calc.defaultReport.cells; }
    const QStringList& Formulas() const { return m_formulas; }

    const QList<QoBbRect>& Areas() const { return m_areas; }
    QString AreaText() const { return m_areaText; }
    QString CellText() const { return m_cellText; }
    QString FormulaText() const { return m_formulaText; }
    QString ResultText() const { return m_resultText; }
    QString HintText() const { return m_hintText; }
    QString ReportPath() const { return m_path; }
    int CurrentCol() const { return m_col; }
    int CurrentRow() const { return m_row; }
    int AreaIndex() const { return m_areaIndex; }
    int Pass() const { return m_calc.wantedSelector; }
    bool IsFinished() const { return m_areaIndex >= m_areas.size(); }
    bool PauseOnError() const { return m_pause != 0; }
    QLineEdit* FormulaEdit() const { return m_formulaEdit; }
    QPushButton* StartButton() const { return m_startButton; }
    QPushButton* NextButton() const { return m_nextButton; }

protected:
    void OnInitDialog() override;

private:
    void buildAreas();
    void updateStartButton();
    void prepareCalculator();
    void showCurrentCell();
    // 1 done or nothing to do, 0 failed.
    int calculateCurrentCell();
    // 1 while a next cell exists, 0 once every area is done.
    int advanceCell();
    void runToEnd();
    // The current cell counts as computed in its own pass.
    void noteComputed();
    void fillControls();

    const CQobbDocState& m_doc;
    QString m_cellText;
    QString m_formulaText;
    QString m_hintText;
    QString m_resultText;
    QString m_areaText;
    QString m_path;
    int m_pause = 0;
    QList<QoBbRect> m_areas;
    int m_col = 0;
    int m_row = 0;
    int m_areaIndex = 0;
    CCaculateChild m_calc;
    QStringList m_formulas;
    // The cells of the current area computed in their own pass; a cell evaluated again after a
    // correction counts once, so no later pass is cut short.
    QSet<int> m_computed;

    QLabel* m_cellLabel;
    QLineEdit* m_formulaEdit;
    QLabel* m_resultLabel;
    QLabel* m_hintLabel;
    QLabel* m_areaLabel;
    QPushButton* m_startButton;
    QPushButton* m_nextButton;
    QRadioButton* m_pauseButton;
};
