/*
 * Runs the format commands of the report view and keeps the frame's format bar in step with the
 * selection. IsFormatCommand claims an id and tells whether it may run; RunFormatCommand then
 * picks the model function or dialog, repaints according to what changed and ends in
 * UpdateFormatBar. The face, size and zoom boxes take the same course through applyBoxChoice. The
 * bar belongs to the surrounding CQobbChildFrm, and without such a frame the box and bar updates
 * do nothing.
 */
#include "reports/document/CQobbChildFrm.h"
#include "reports/document/CQobbView.h"

#include "controls/dialogs/BFont.h"
#include "foundation/util/InstalledFonts.h"
#include "reports/dialogs/QobbPsdSetDlg.h"
#include "reports/model/CQobbPsdCheck.h"
#include "reports/model/CalculatorTools.h"
#include "reports/model/CellFormatCommands.h"

#include <QComboBox>

namespace {

// The horizontal alignment buttons in the order of their codes 0 … 7, and the vertical ones
// with their codes 0, 1, 2 and 4.
constexpr int kHorizontalButtons[8] = {43310, 43312, 43311, 43327, 43328, 43330, 43329, 43331};
const QList<QPair<int, int>> kVerticalButtons{{43334, 0}, {43333, 1}, {43332, 2}, {43335, 4}};
// The nine line presets, 框粗网细 … 去掉边框线.
constexpr int kLinePresets[9] = {43336, 43337, 43338, 43339, 43340, 43341, 43342, 43343, 33354};
const QStringList kFontSizes{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};
// Eight entries in steps of 25 give the zoom box 25% to 200%.
constexpr int kZoomSteps = 8;
constexpr int kZoomStep = 25;

// The position found doubles as the code handed to the model: 43311 stands third in
// kHorizontalButtons and so yields alignment 2. -1 means the command isn't in the table.
int indexOf(const int* first, int count, int command)
{
    for (int i = 0; i < count; ++i)
        if (first[i] == command)
            return i;
    return -1;
}

// Vertical codes skip 3, so they are stored in pairs instead of being taken from the position:
// 43335 gives 4. -1 means it is no vertical button.
int verticalCode(int command)
{
    for (const auto& [button, code] : kVerticalButtons)
        if (button == command)
            return code;
    return -1;
}

} // namespace

CQobbChildFrm* CQobbView::Frame() const
{
    // The frame may be several parents up. The result is null when the view stands outside such a
    // frame, so callers must test it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CQobbChildFrm*>(w))
            return frame;
    return nullptr;
}

void CQobbView::SetDialogRunner(QoBbDialogRunner run)
{
    // An empty runner is replaced by the modal default, so m_runDialog can be called without a
    // test after this.
    m_runDialog = run ? std::move(run) : QoBbDialogRunner(RunDialogModally);
}

// The return value says whether the id belongs here, available whether it may run now. When the
// result is false, available says nothing about this id.
bool CQobbView::IsFormatCommand(int commandId, bool& available) const
{
    // The page set-up and the print commands come along the format commands' way.
    if (IsPrintCommand(commandId, available))
        return true;
    // Buttons and boxes need the format right; the dialogs and line presets need cells too.
    if (commandId == 32787 || commandId == 43308 || commandId == 43309 || indexOf(kHorizontalButtons, 8, commandId) >= 0
        || verticalCode(commandId) >= 0) {
        available = CanChangeFormat(*m_state);
        return true;
    }
    if (commandId == 43301 || commandId == 43303 || commandId == 43304 || commandId == 43305 || commandId == 43318
        || commandId == QoBbCmd::SetPasswords || indexOf(kLinePresets, 9, commandId) >= 0) {
        available = CanFormatCells(*m_state);
        return true;
    }
    // The calculators open whatever the rights; only their result needs them.
    if (commandId == QoBbCmd::Calculator || commandId == QoBbCmd::InterestCalculator
        || commandId == QoBbCmd::IncomeTaxCalculator) {
        available = true;
        return true;
    }
    return false;
}

bool CQobbView::RunFormatCommand(int commandId)
{
    // Print ids must leave here, because IsFormatCommand claims them too and they would otherwise
    // fall through the chain below to RunCalculator.
    if (bool printing = false; IsPrintCommand(commandId, printing))
        return RunPrintCommand(commandId);
    bool available = false;
    if (!IsFormatCommand(commandId, available))
        return false;
    setFocus();
    // A command that is known but not allowed still counts as handled, so the caller doesn't take
    // the id for an unknown one.
    if (!available)
        return true;
    bool changed = false;
    // Set only by the size dialog, whose result moves cells. That needs a full redraw and a new
    // scroll check, where other changes need just a repaint.
    bool layout = false;
    // SetAlignmentButton takes both directions in one number: 0 to 7 for horizontal codes, 10 plus
    // the code for vertical ones, so 43333 with code 1 arrives as 11. The last else relies on the
    // calculators being the only claimed ids left; a new id in IsFormatCommand needs its own
    // branch here.
    if (commandId == 32787)
        changed = ToggleFontAttribute(*m_state, QoBbFontToggle::Bold);
    else if (commandId == 43308)
        changed = ToggleFontAttribute(*m_state, QoBbFontToggle::Italic);
    else if (commandId == 43309)
        changed = ToggleFontAttribute(*m_state, QoBbFontToggle::Underline);
    else if (const int h = indexOf(kHorizontalButtons, 8, commandId); h >= 0)
        changed = SetAlignmentButton(*m_state, h);
    else if (const int v = verticalCode(commandId); v >= 0)
        changed = SetAlignmentButton(*m_state, 10 + v);
    else if (const int preset = indexOf(kLinePresets, 9, commandId); preset >= 0)
        changed = ApplyLinePreset(*m_state, preset);
    else if (commandId == 43301)
        changed = runFontDialog();
    else if (commandId == 43303)
        changed = EditLinesDialog(*m_state, this, m_runDialog);
    else if (commandId == 43304)
        changed = EditAlignmentDialog(*m_state, this, m_runDialog);
    else if (commandId == 43305)
        changed = layout = EditSizesDialog(*m_state, this, m_runDialog);
    else if (commandId == 43318)
        changed = EditNumberFormatDialog(*m_state, this, m_runDialog);
    else if (commandId == QoBbCmd::SetPasswords)
        changed = SetReportPasswords(*m_state, this, HashReportPassword, m_runDialog);
    else
        changed = RunCalculator(commandId);
    if (layout) {
        RedrawAll(false);
        EnsureVisible();
    } else if (changed) {
        viewport()->update();
    }
    // Done even when nothing changed, so that a clicked button goes back to what the selection
    // really has.
    UpdateFormatBar();
    return true;
}

bool CQobbView::runFontDialog()
{
    QoLogFont font;
    int colour = 0;
    QString varying;
    m_state->GetSelectionFormat(font, colour, varying);
    CBFont dialog(font, colour, varying, this);
    if (!m_runDialog(dialog))
        return false;
    QString codes;
    dialog.GetChosenFont(&font, &colour, &codes);
    // No codes means that no attribute was chosen, so the cells keep their format.
    if (codes.isEmpty())
        return false;
    // Whether the format changed anything is read from the undo list: a different number of steps
    // after the call means yes.
    const qsizetype before = m_state->undoSteps.size();
    m_state->ApplyFormatToSelection(font, colour, codes);
    return m_state->undoSteps.size() != before;
}

bool CQobbView::RunCalculator(int commandId)
{
    const QoBbCalcTool tool = commandId == QoBbCmd::Calculator           ? QoBbCalcTool::Calculator
                              : commandId == QoBbCmd::InterestCalculator ? QoBbCalcTool::Interest
                                                                         : QoBbCalcTool::IncomeTax;
    if (!RunCalculatorTool(*m_state, tool, this))
        return false;
    const QoBbEditState& e = Table().edit;
    // Selecting the same cell again brings caret and caret format up to date with the text the
    // calculator may have written.
    SetCurrentCell(e.curCol, e.curRow);
    return true;
}

// ----------------------------------------------------------------------------- format bar

void CQobbView::InitFormatBoxes()
{
    // May be called repeatedly: the flag keeps the signals from being connected twice, and a box
    // is filled only while it is empty.
    CQobbChildFrm* frame = Frame();
    if (!frame)
        return;
    QComboBox* face = frame->Combo(CQobbChildFrm::kFontFaceCombo);
    QComboBox* size = frame->Combo(CQobbChildFrm::kFontSizeCombo);
    QComboBox* zoom = frame->Combo(CQobbChildFrm::kZoomCombo);
    if (!m_boxesConnected) {
        m_boxesConnected = true;
        // activated comes only from the operator's choice, never from filling or following the
        // selection, so browsing and updates change nothing.
        connect(face, &QComboBox::activated, this, [this, face](int index) {
            if (index >= 0)
                applyBoxChoice(SetSelectionFace(*m_state, face->itemText(index)), false);
        });
        connect(size, &QComboBox::activated, this, [this, size](int index) {
            if (index >= 0)
                applyBoxChoice(SetSelectionSize(*m_state, size->itemText(index).toInt()), false);
        });
        connect(zoom, &QComboBox::activated, this,
                [this](int index) { applyBoxChoice(SetZoomIndex(*m_state, index), true); });
    }
    if (face->count() == 0) {
        QStringList names;
        GetInstalledFontNames(names);
        face->addItems(names);
        // If this face isn't installed, findText gives -1 and the box shows no choice.
        face->setCurrentIndex(face->findText(QStringLiteral("宋体")));
    }
    if (size->count() == 0) {
        size->addItems(kFontSizes);
        size->setCurrentIndex(kFontSizes.indexOf(QStringLiteral("12")));
    }
    if (zoom->count() == 0) {
        for (int i = 1; i <= kZoomSteps; ++i)
            zoom->addItem(QString::asprintf("%3d%%", i * kZoomStep));
    }
    // Turns the zoom factor back into a list position: 100 gives (100 - 25) / 25 = 3, the fourth
    // entry, "100%".
    zoom->setCurrentIndex((Table().nScrFact - kZoomStep) / kZoomStep);
    UpdateFormatBar();
}

void CQobbView::applyBoxChoice(bool changed, bool layout)
{
    // Focus returns to the cells even when nothing changed, so that the next key goes to the
    // report and not to the box.
    setFocus();
    if (changed && layout) {
        RedrawAll(false);
        EnsureVisible();
    } else if (changed) {
        viewport()->update();
    }
    UpdateFormatBar();
}

void CQobbView::UpdateFormatBar()
{
    CQobbChildFrm* frame = Frame();
    if (!frame)
        return;
    const bool allowed = CanChangeFormat(*m_state);
    // The loop relies on the combo ids being consecutive from the face box to the zoom box.
    for (int id = CQobbChildFrm::kFontFaceCombo; id <= CQobbChildFrm::kZoomCombo; ++id)
        frame->Combo(id)->setEnabled(allowed);
    if (m_state->readOnly || !m_state->HasCells())
        return;
    const QoBbFormatBoxes boxes = UpdateFormatState(*m_state);
    // A varying face or size, or one the list lacks, leaves its box as it was.
    QComboBox* face = frame->Combo(CQobbChildFrm::kFontFaceCombo);
    if (const int i = face->findText(boxes.face); !boxes.faceVaries && i >= 0)
        face->setCurrentIndex(i);
    QComboBox* size = frame->Combo(CQobbChildFrm::kFontSizeCombo);
    if (const int i = size->findText(QString::number(boxes.size)); !boxes.sizeVaries && i >= 0)
        size->setCurrentIndex(i);
    // Slots 0 to 2 of formatStates hold bold, italic and underline, where just 1 shows as pressed.
    // Slot 3 holds the horizontal code and slot 4 the vertical one; a value without a button
    // releases that whole group.
    QHash<int, bool> pressed{{32787, m_state->formatStates[0] == 1},
                             {43308, m_state->formatStates[1] == 1},
                             {43309, m_state->formatStates[2] == 1}};
    for (int h = 0; h < 8; ++h)
        pressed.insert(kHorizontalButtons[h], m_state->formatStates[3] == h);
    for (const auto& [button, code] : kVerticalButtons)
        pressed.insert(button, m_state->formatStates[4] == code);
    frame->ShowPressedButtons(pressed);
}
