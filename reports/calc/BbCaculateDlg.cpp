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

constexpr int kBbCalcFormulaPart = 1;
constexpr int kBbCalcSubTablePart = 3;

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

void CBBCaculateDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    m_path = ReportCalculationKey(m_doc);
    setWindowTitle(QStringLiteral("报表计算：") + m_path);
    m_pause = 0;
    m_pauseButton->setChecked(false);
    buildAreas();
    updateStartButton();
    prepareCalculator();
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

void CBBCaculateDlg::buildAreas()
{
    const CQobb& t = m_doc.Table();
    const QoBbEditState& e = t.edit;
    m_areas.clear();
    m_areaIndex = 0;
    m_computed.clear();
    if (t.nRowNum <= 0 || t.nColNum <= 0) {
        m_areaText.clear();
        return;
    }
    if (e.selMode == 2) {
        m_areas = e.moreBlocks;
        m_areas << QoBbRect{qMin(e.anchorCol, e.cornerCol), qMin(e.anchorRow, e.cornerRow),
                            qMax(e.anchorCol, e.cornerCol), qMax(e.anchorRow, e.cornerRow)};
    } else if (e.selMode == 1) {
        m_areas << QoBbRect{e.curCol, e.curRow, e.curCol, e.curRow};
    } else {
        m_areas << QoBbRect{0, 0, t.nColNum - 1, t.nRowNum - 1};
    }
    // A block is kept inside the table, so no cell outside it is computed.
    for (QoBbRect& a : m_areas) {
        const int left = qMin(a.left, a.right), right = qMax(a.left, a.right);
        const int top = qMin(a.top, a.bottom), bottom = qMax(a.top, a.bottom);
        a = QoBbRect{qBound(0, left, t.nColNum - 1), qBound(0, top, t.nRowNum - 1), qBound(0, right, t.nColNum - 1),
                     qBound(0, bottom, t.nRowNum - 1)};
    }
    const QoBbRect& first = m_areas.first();
    if (m_areas.size() > 1) {
        m_areaText = QStringLiteral("多区域：共 %1 个区域").arg(m_areas.size());
    } else if (first.left == first.right && first.top == first.bottom) {
        m_areaText = QStringLiteral("单元格：") + bbCalcCellName(first.left, first.top);
    } else {
        const bool whole = first == QoBbRect{0, 0, t.nColNum - 1, t.nRowNum - 1};
        m_areaText = (whole ? QStringLiteral("全部") : QStringLiteral("单区域"))
                     + QStringLiteral("：%1 至 %2").arg(bbCalcCellName(first.left, first.top),
                                                      bbCalcCellName(first.right, first.bottom));
    }
    m_areaIndex = 0;
    m_col = first.left;
    m_row = first.top;
    m_computed.clear();
}

void CBBCaculateDlg::updateStartButton()
{
    const bool finished = IsFinished();
    if (finished)
        m_startButton->setText(QStringLiteral("&S.确认"));
    else if (m_areaIndex == 0 && m_col == m_areas.first().left && m_row == m_areas.first().top)
        m_startButton->setText(QStringLiteral("&B.开始"));
    else
        m_startButton->setText(QStringLiteral("&C.继续"));
    m_nextButton->setEnabled(!finished);
    m_formulaEdit->setEnabled(!finished);
}

void CBBCaculateDlg::prepareCalculator()
{
    const CQobb& t = m_doc.Table();
    t.GetCellPartArray(m_formulas, kBbCalcFormulaPart);
    PrepareReportCalculator(m_calc, t, m_doc.HDO, m_doc.DEP, m_path,
                            m_doc.hasSubTable ? kBbCalcSubTablePart : 0);
    m_calc.wantedSelector = 0;
    m_computed.clear();
}

void CBBCaculateDlg::showCurrentCell()
{
    const int i = m_doc.Table().CellIndex(m_col, m_row);
    m_formulaText = m_formulas.value(i);
    m_cellText = bbCalcCellName(m_col, m_row);
    SetCurrentCell(m_calc, m_col, m_row);
    m_hintText.clear();
    m_resultText.clear();
    fillControls();
}

int CBBCaculateDlg::calculateCurrentCell()
{
    m_calc.formulaSelector = 0;
    m_resultText.clear();
    if (m_formulaText.trimmed().isEmpty()) {
        m_hintText.clear();
        return 1;
    }
    int type = QoFormulaText;
    bool ok = false;
    {
        // A formula that reads a missing table answers with its own error, never with a box.
        CQoShowErrors quiet(GetAppDb(), false);
        ok = m_calc.Evaluate(m_resultText, type, m_formulaText);
    }
    if (m_calc.formulaSelector != m_calc.wantedSelector)
        return 1;
    if (!ok) {
        int code = 0;
        int position = 0;
        QString error;
        m_calc.GetError(code, error, position);
        m_hintText = error.isEmpty() ? QStringLiteral("错误!") : error;
        return 0;
    }
    m_hintText = QStringLiteral("正确!");
    const CQobb& t = m_doc.Table();
    const int i = t.CellIndex(m_col, m_row);
    if (type == QoFormulaNumber)
        m_resultText = ReportNumberText(t, i, StrToDouble(m_resultText));
    QStringList& values = m_calc.defaultReport.cells;
    if (i >= 0 && i < values.size())
        values[i] = m_resultText;
    return 1;
}

void CBBCaculateDlg::noteComputed()
{
    if (m_calc.formulaSelector == m_calc.wantedSelector)
        m_computed.insert(m_doc.Table().CellIndex(m_col, m_row));
}

int CBBCaculateDlg::advanceCell()
{
    if (IsFinished())
        return 0;
    const QoBbRect area = m_areas.at(m_areaIndex);
    bool restart = false;
    if (++m_col > area.right) {
        m_col = area.left;
        ++m_row;
    }
    if (m_row > area.bottom) {
        const int cells = (area.bottom - area.top + 1) * (area.right - area.left + 1);
        // A formula corrected to another pass during the run may never be met in its pass; the
        // passes end where the selectors do.
        if (m_computed.size() < cells && m_calc.wantedSelector + 1 < kMaxPasses) {
            ++m_calc.wantedSelector;
        } else {
            m_calc.wantedSelector = 0;
            ++m_areaIndex;
            m_computed.clear();
        }
        restart = true;
    }
    if (IsFinished())
        return 0;
    if (restart) {
        m_col = m_areas.at(m_areaIndex).left;
        m_row = m_areas.at(m_areaIndex).top;
    }
    return 1;
}

void CBBCaculateDlg::runToEnd()
{
    while (!IsFinished()) {
        showCurrentCell();
        const int r = calculateCurrentCell();
        noteComputed();
        fillControls();
        if (r == 0 && m_pause)
            break;
        advanceCell();
    }
    updateStartButton();
}

int CBBCaculateDlg::CheckAndAccept()
{
    if (IsFinished())
        return 1;
    m_formulaText = m_formulaEdit->text();
    const int i = m_doc.Table().CellIndex(m_col, m_row);
    if (i >= 0 && i < m_formulas.size())
        m_formulas[i] = m_formulaText;
    runToEnd();
    return 0;
}

void CBBCaculateDlg::OnNext()
{
    if (!IsFinished() && advanceCell()) {
        showCurrentCell();
        calculateCurrentCell();
        noteComputed();
        fillControls();
    }
    updateStartButton();
}

void CBBCaculateDlg::OnPauseOnError()
{
    m_pause = !m_pause;
    m_pauseButton->setChecked(m_pause != 0);
}

void CBBCaculateDlg::fillControls()
{
    m_cellLabel->setText(m_cellText);
    m_formulaEdit->setText(m_formulaText);
    m_resultLabel->setText(m_resultText);
    m_hintLabel->setText(m_hintText);
    m_areaLabel->setText(m_areaText);
}
