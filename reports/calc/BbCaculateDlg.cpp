/*
 * Lets the operator compute the formulas of a report cell by cell, correct a formula and go on.
 * The calculation itself lives in m_run, which OnInitDialog must prepare before anything else
 * reads it. The start button's work is in CheckAndAccept, which stores the edited formula and runs
 * to the end or to a failing cell, while OnNext moves a single cell. Both pass through
 * showCurrentCell and calculateCurrentCell, which set the text members, and fillControls copies
 * these to the screen.
 */
#include "reports/calc/BbCaculateDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/CellNames.h"
#include "foundation/util/NumberText.h"
#include "reports/calc/ReportFunctions.h"
#include "reports/dialogs/EditBBFmlDlg.h"
#include "reports/model/CQobbDocState.h"
#include "shell/AppAccessors.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kBbCalcSubTablePart = 3;

// Rows count from 0 inside the program and from 1 on screen, so row 4 is shown as 5.
QString bbCalcCellName(int col, int row)
{
    return QStringLiteral("%1%2").arg(ColumnLetters(col)).arg(row + 1);
}

} // namespace

CBBCaculateDlg::CBBCaculateDlg(const CQobbDocState& doc, QWidget* parent) : CQoDlg(kDialogId, parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("按公式填制报表:"));
    setFont(QFont(QStringLiteral("宋体"), 11));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const auto addRow = [&](int row, const QString& caption, QWidget* field) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(field, row, 1);
    };
    m_cellLabel = new QLabel(this);
    SetCtrlId(m_cellLabel, kCellId);
    addRow(0, QStringLiteral("单元格："), m_cellLabel);
    m_formulaEdit = new QLineEdit(this);
    SetCtrlId(m_formulaEdit, kFormulaId);
    addRow(1, QStringLiteral("公  式："), m_formulaEdit);
    m_resultLabel = new QLabel(this);
    SetCtrlId(m_resultLabel, kResultId);
    m_resultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addRow(2, QStringLiteral("结  果："), m_resultLabel);
    m_hintLabel = new QLabel(this);
    SetCtrlId(m_hintLabel, kHintId);
    m_hintLabel->setWordWrap(true);
    addRow(3, QStringLiteral("提  示："), m_hintLabel);
    m_areaLabel = new QLabel(this);
    SetCtrlId(m_areaLabel, kAreaId);
    addRow(4, QStringLiteral("区  域："), m_areaLabel);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    m_pauseButton = new QRadioButton(QStringLiteral("在公式错误处暂停"), this);
    SetCtrlId(m_pauseButton, kPauseId);
    // A switch: each click turns it the other way.
    m_pauseButton->setAutoExclusive(false);
    layout->addWidget(m_pauseButton);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // This caption is only a start value; updateStartButton replaces it as soon as the dialog is
    // initialised.
    m_startButton = new QPushButton(QStringLiteral("继续"), this);
    SetCtrlId(m_startButton, kStartId);
    m_startButton->setDefault(true);
    m_nextButton = new QPushButton(QStringLiteral("&N.下一个"), this);
    SetCtrlId(m_nextButton, kNextId);
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(cancel, QoCmd::Cancel);
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_nextButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    SetDefaultId(kStartId);
    resize(460, 240);
}

// The order matters: the areas are described from the prepared run, and their text reaches the
// screen only through the fillControls call at the end of showCurrentCell.
void CBBCaculateDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    m_path = ReportCalculationKey(m_doc);
    setWindowTitle(QStringLiteral("报表计算：") + m_path);
    m_pause = 0;
    m_pauseButton->setChecked(false);
    m_run.Prepare(m_doc.Table(), m_doc.HDO, m_doc.DEP, m_path, m_doc.hasSubTable ? kBbCalcSubTablePart : 0,
                  buildAreas(), CQobbCalcRun::KeepValue);
    describeAreas();
    updateStartButton();
    showCurrentCell();
}

bool CBBCaculateDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case kStartId: OnOK(); return true;
    case kNextId: OnNext(); return true;
    case kPauseId: OnPauseOnError(); return true;
    default: return CQoDlg::OnCommand(commandId);
    }
}

// Turns the selection into rectangles of zero-based, inclusive cells, so a table of 3 columns and
// 10 rows gives {0, 0, 2, 9}. An empty table gives no area at all.
QList<QoBbRect> CBBCaculateDlg::buildAreas() const
{
    const CQobb& t = m_doc.Table();
    const QoBbEditState& e = t.edit;
    QList<QoBbRect> areas;
    if (t.nRowNum <= 0 || t.nColNum <= 0)
        return areas;
    if (e.selMode == 2) {
        // The extra blocks come first, then the block between anchor and corner. Either of those
        // may be the upper left one, hence the minimum and maximum: anchor column 4, row 7 and
        // corner column 2, row 3 give {2, 3, 4, 7}.
        areas = e.moreBlocks;
        areas << QoBbRect{qMin(e.anchorCol, e.cornerCol), qMin(e.anchorRow, e.cornerRow),
                          qMax(e.anchorCol, e.cornerCol), qMax(e.anchorRow, e.cornerRow)};
    } else if (e.selMode == 1) {
        areas << QoBbRect{e.curCol, e.curRow, e.curCol, e.curRow};
    } else {
        areas << QoBbRect{0, 0, t.nColNum - 1, t.nRowNum - 1};
    }
    return areas;
}

void CBBCaculateDlg::describeAreas()
{
    // The areas as the run computes them, inside the table.
    const QList<QoBbRect>& areas = m_run.Areas();
    m_areaText.clear();
    if (areas.isEmpty())
        return;
    const CQobb& t = m_doc.Table();
    const QoBbRect& first = areas.first();
    if (areas.size() > 1) {
        // The order of these tests decides the wording: a table of one cell is described as a
        // cell, not as the whole table.
        m_areaText = QStringLiteral("多区域：共 %1 个区域").arg(areas.size());
    } else if (first.left == first.right && first.top == first.bottom) {
        m_areaText = QStringLiteral("单元格：") + bbCalcCellName(first.left, first.top);
    } else {
        const bool whole = first == QoBbRect{0, 0, t.nColNum - 1, t.nRowNum - 1};
        m_areaText = (whole ? QStringLiteral("全部") : QStringLiteral("单区域"))
                     + QStringLiteral("：%1 至 %2").arg(bbCalcCellName(first.left, first.top),
                                                      bbCalcCellName(first.right, first.bottom));
    }
}

void CBBCaculateDlg::updateStartButton()
{
    // The finished state is tested first and also locks the next button and the formula, as no
    // cell is left to compute or change.
    const bool finished = IsFinished();
    if (finished)
        m_startButton->setText(QStringLiteral("&S.确认"));
    else if (m_run.IsAtStart())
        m_startButton->setText(QStringLiteral("&B.开始"));
    else
        m_startButton->setText(QStringLiteral("&C.继续"));
    m_nextButton->setEnabled(!finished);
    m_formulaEdit->setEnabled(!finished);
}

void CBBCaculateDlg::showCurrentCell()
{
    // The formula comes from the run, not from the edit field, so a correction must be stored in
    // the run before this is called. Hint and result are cleared so that those of the cell before
    // do not linger.
    m_formulaText = m_run.Formulas().value(m_run.CellIndex());
    m_cellText = bbCalcCellName(m_run.Col(), m_run.Row());
    m_hintText.clear();
    m_resultText.clear();
    fillControls();
}

// Returns 0 only for a failed cell and 1 otherwise; runToEnd relies on this to decide whether to
// pause. A failure without a text of its own shows a general word instead.
int CBBCaculateDlg::calculateCurrentCell()
{
    const CQobbCalcRun::Cell cell = m_run.CalculateCell();
    m_resultText = m_run.Result();
    switch (cell) {
    case CQobbCalcRun::Cell::Empty: m_hintText.clear(); return 1;
    case CQobbCalcRun::Cell::OtherPass: return 1;
    case CQobbCalcRun::Cell::Failed: m_hintText = m_run.Error().isEmpty() ? QStringLiteral("错误!") : m_run.Error(); return 0;
    case CQobbCalcRun::Cell::Computed: m_hintText = QStringLiteral("正确!"); return 1;
    }
    return 1;
}

void CBBCaculateDlg::runToEnd()
{
    while (!IsFinished()) {
        // The cell is shown before it is computed, and its result is filled in afterwards. When
        // the run is finished the last computed cell stays on display.
        showCurrentCell();
        const int r = calculateCurrentCell();
        fillControls();
        // Leaving before Advance keeps the run on the failing cell, so the next start computes it
        // again with the corrected formula. With the switch off, failing cells are passed over.
        if (r == 0 && m_pause)
            break;
        m_run.Advance();
    }
    updateStartButton();
}

// Returns 1 only if the run was already finished on entry. The call that reaches the end still
// returns 0, so the last results can be seen and the button changes to its confirming caption.
int CBBCaculateDlg::CheckAndAccept()
{
    if (IsFinished())
        return 1;
    m_formulaText = m_formulaEdit->text();
    // Must come before runToEnd, whose first step reads the formula back from the run and
    // overwrites the edit field.
    m_run.SetFormula(m_run.CellIndex(), m_formulaText);
    runToEnd();
    return 0;
}

void CBBCaculateDlg::OnNext()
{
    // Moves first and computes afterwards, so the cell shown until now is not computed here. The
    // pause switch plays no part in a single step.
    if (!IsFinished() && m_run.Advance()) {
        showCurrentCell();
        calculateCurrentCell();
        fillControls();
    }
    updateStartButton();
}

void CBBCaculateDlg::OnPauseOnError()
{
    m_pause = !m_pause;
    // The mark is set from m_pause, so the button shows the value that runToEnd tests.
    m_pauseButton->setChecked(m_pause != 0);
}

void CBBCaculateDlg::fillControls()
{
    m_cellLabel->setText(m_cellText);
    // Replaces whatever the operator has typed, which is why CheckAndAccept reads the field before
    // anything refreshes the controls.
    m_formulaEdit->setText(m_formulaText);
    m_resultLabel->setText(m_resultText);
    m_hintLabel->setText(m_hintText);
    m_areaLabel->setText(m_areaText);
}
