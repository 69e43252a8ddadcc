/*
 * Checks a book for faulty codes, shows them in a grid with a correction cell per row and writes
 * the corrections back. The view runs the check first and sets up the columns afterwards, because
 * the result decides whether there is a unit column. Saving goes from the document to the grid,
 * which validates the typed codes, asks about those that cannot be used and passes the list on to
 * be written in one transaction. Check row i stands in grid row i + 1, and both lists must change
 * together to keep that so.
 */
#include "books/accountchecks/BookCheckDoc.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/grid/GridEditors.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CCwBill.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Field positions in a check row. BookCodeCorrections.cpp reads the same rows with the same
// numbers, so the two must stay in step.
enum { kUnit = 0, kCode = 1, kFound = 3 };

} // namespace

// ----------------------------------------------------------------------------- the document

int CCwBookCheckDoc::AskConditions(int)
{
    return CheckUnitAccess(QString(), true) ? 1 : 0;
}

CCwBookCheckView* CCwBookCheckDoc::CheckView() const
{
    return qobject_cast<CCwBookCheckView*>(FindView("CCwBookCheckView"));
}

int CCwBookCheckDoc::SaveData(int)
{
    // The right is tested before the grid is touched. Without a view there is nothing to correct,
    // and the save counts as done.
    if (!GetQoListServices().CheckModuleRight(m_module, 12, true))
        return 0;
    CCwBookCheckView* view = CheckView();
    return view ? view->Grid()->ApplyCorrections() : 1;
}

int CCwBookCheckDoc::HasUnsavedChanges(QString& prompt)
{
    prompt.clear();
    CCwBookCheckView* view = CheckView();
    return view ? view->Grid()->HasCorrections() : 0;
}

void CCwBookCheckDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base class fills in its answer first, so that the cases below can override it.
    CVrlDoc::GetCommandTip(commandId, hide, text);
    switch (commandId) {
    case 43030:
    case QoCmd::FileNew:
    case QoCmd::FileOpen:
    case QoCmd::PrintPreview:
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste:
    case QoCmd::Undo:
    case QoCmd::Redo:
        if (hide)
            *hide = 1;
        break;
    case QoCmd::FileSave:
        text = QStringLiteral("校正\n校正账簿中错误的科目");
        if (hide)
            *hide = 0;
        break;
    default:
        break;
    }
}

// ----------------------------------------------------------------------------- the grid

CCwBookCheckGrid::CCwBookCheckGrid(CCwBookCheckDoc* doc, QWidget* parent)
    : CMSFlexGrid(parent), m_doc(doc)
{
    SetCtrlId(this, 1145);
    CreateGrid();
}

int CCwBookCheckGrid::CheckBook()
{
    rows.clear();
    // A negative count is a failed read. The rows are then dropped, so that a partial result is
    // not offered for correction, but the count still goes back to the caller.
    const int n = m_doc ? CCwBill().ListInvalidBookCodes(m_doc->Db(), m_doc->ModuleNumber(), rows) : 0;
    if (n < 0)
        rows.clear();
    // One row with a unit is enough to show the unit column. The flag shifts the columns after it,
    // so it has to be settled before the grid asks for its columns.
    unitShown = std::any_of(rows.cbegin(), rows.cend(), [](const CQords& r) { return !r.GetStr(kUnit).isEmpty(); })
        ? 1
        : 0;
    return n;
}

CQoGridCol CCwBookCheckGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    d.alignment = 1;
    // Without the unit column the columns after it move one place left.
    const int kind = col == 0 ? 0 : unitShown ? col : col + 1;
    // The kinds are numbered as if the unit column were there. With it hidden, grid column 2
    // becomes kind 3, the correction; with it shown, column 3 does.
    switch (kind) {
    case 0:
        d.width = 500;
        d.alignment = 4;
        break;
    case 1:
        d.caption = QStringLiteral("单位");
        d.width = 5000;
        break;
    case 2:
        d.caption = QStringLiteral("错误科目");
        d.width = 3000;
        break;
    case 3:
        d.caption = QStringLiteral("校正科目");
        d.width = 5000;
        d.editorKind = 4;
        // With no check rows the grid still has a blank data row, and its correction cell must not
        // take input.
        d.locked = rows.isEmpty() ? 1 : 0;
        break;
    default:
        d.caption = QStringLiteral("说明");
        d.width = 2000;
        break;
    }
    return d;
}

void CCwBookCheckGrid::SetupColumns()
{
    CMSFlexGrid::SetupColumns();
    FitCorrectionColumn();
}

void CCwBookCheckGrid::FillRows()
{
    for (int c = 0; c < GetColumnCount(); ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    // The place of insertion does not matter, as the new rows are blank until ShowRows fills them
    // by index.
    for (int i = 0; i < rows.size(); ++i)
        InsertRow(1);
    ShowRows();
}

void CCwBookCheckGrid::ShowRows()
{
    QList<CQords> units;
    if (unitShown && m_doc) {
        CQodw unit;
        // The units are read once for the whole grid and searched per row. A unit that is not
        // found shows its bare code.
        CQordsSql::Select(unit, m_doc->Db(), 0, QString(), &units);
    }
    const int codeCol = unitShown ? 2 : 1;
    // The second condition stops the filling when the grid has fewer rows than the check.
    for (int i = 0; i < rows.size() && i + 1 < Rows(); ++i) {
        const CQords& check = rows.at(i);
        const int r = i + 1;
        SetTextMatrix(r, 0, QString::number(r));
        if (unitShown) {
            QString text = check.GetStr(kUnit);
            for (const CQords& u : std::as_const(units)) {
                if (u.GetCode() == text) {
                    text += u' ' + u.GetName();
                    break;
                }
            }
            SetTextMatrix(r, 1, text);
        }
        SetTextMatrix(r, codeCol, check.GetStr(kCode));
        // Two columns on from the faulty code, past the correction. An empty found code means that
        // the chart lacks it; otherwise it exists but has codes below it.
        SetTextMatrix(r, codeCol + 2,
                      check.GetStr(kFound).isEmpty() ? QStringLiteral("科目不存在") : QStringLiteral("不是末级科目"));
    }
}

QString CCwBookCheckGrid::GetBadCode(int index) const
{
    // QList::value gives a default record for an index out of range, so these row getters need no
    // range test of their own.
    return BookCheckBadCode(rows.value(index));
}

int CCwBookCheckGrid::GetRowTableType(int index) const
{
    return BookCheckTableType(rows.value(index), m_doc ? m_doc->ModuleNumber() : int(QoAccountLedger));
}

QString CCwBookCheckGrid::GetRowUnit(int index) const
{
    return BookCheckUnit(rows.value(index));
}

QString CCwBookCheckGrid::GetCorrection(int index) const
{
    // The cell may hold a code followed by its name; the code alone is the correction.
    return GetFirstWord(TextMatrix(index + 1, CorrectionColumn()).trimmed());
}

QString CCwBookCheckGrid::GetCellValue(int row, int col)
{
    const int index = row - 1;
    // Header cells, other columns and the blank row left in an empty grid keep the plain cell
    // text.
    if (col != CorrectionColumn() || index < 0 || index >= rows.size() || !m_doc)
        return CMSFlexGrid::GetCellValue(row, col);
    CQodbs* db = m_doc->Db();
    QString text = TextMatrix(row, col);
    const int type = GetRowTableType(index);
    const QString unit = unitShown ? GetRowUnit(index) : QString();
    // The picker works within the row's unit.
    m_doc->SetUnit(unit);
    // A proposal is made just for an empty cell whose code is missing from the chart. What the
    // operator typed stays, and a code that is merely no leaf gets no proposal.
    if (text.isEmpty() && BookCheckCodeMissing(rows.at(index))) {
        text = GetBadCode(index);
        // A missing parent proposes the highest code below it.
        CQoPrj prj;
        QList<CQords> branch;
        if (prj.LoadBranch(db, type, unit, text, &branch) >= 0) {
            const QString bare = text;
            for (const CQords& b : std::as_const(branch)) {
                // The prefix stays fixed while text climbs. For the faulty code 1002 and a branch
                // with 100201 and 100202, text goes from 1002 to 100201 to 100202. With nothing
                // below it, the faulty code itself is proposed.
                if (b.GetCode().startsWith(bare) && b.GetCode() > text)
                    text = b.GetCode();
            }
        }
    }
    // Neighbouring rows may belong to different code tables, so the picker is attached anew for
    // the row being edited.
    if (CodePicker())
        CodePicker()->Attach(db, type, CQoPrj(), new CCwPrjDlg(db, 1, type, this));
    return text;
}

int CCwBookCheckGrid::HasCorrections() const
{
    for (int i = 0; i < rows.size(); ++i) {
        const QString correction = GetCorrection(i);
        // The editor can propose the faulty code itself, so a correction equal to it is no change
        // to save.
        if (!correction.isEmpty() && correction != GetBadCode(i))
            return 1;
    }
    return 0;
}

CwBookCodeCorrection CCwBookCheckGrid::correctionOf(int index) const
{
    return MakeBookCodeCorrection(rows.value(index), m_doc ? m_doc->ModuleNumber() : int(QoAccountLedger),
                                  GetCorrection(index));
}

int CCwBookCheckGrid::checkCorrection(int index)
{
    return CheckBookCodeCorrection(m_doc->Db(), correctionOf(index));
}

void CCwBookCheckGrid::editCorrection(int index)
{
    SetRow(index + 1);
    SetCol(CorrectionColumn());
    StartCellEdit();
}

void CCwBookCheckGrid::removeRow(int index)
{
    // The grid keeps one data row.
    if (rows.size() == 1)
        InsertRow(Rows());
    RemoveItem(index + 1);
    // Removed along with the grid row to keep check row i at grid row i + 1; the numbers in column
    // 0 are then written afresh.
    rows.removeAt(index);
    for (int r = 1; r <= rows.size(); ++r)
        SetTextMatrix(r, 0, QString::number(r));
}

int CCwBookCheckGrid::ApplyCorrections()
{
    if (!m_doc)
        return 1;
    CQodbs* db = m_doc->Db();
    // Closes the open editor first, so that a code still being typed is in its cell when the
    // corrections are read.
    EndCellEdit();
    // A first pass that writes nothing. An unreadable chart ends the save, a result of 1 goes on
    // to the next row, and another result puts the question.
    for (int i = 0; i < rows.size(); ++i) {
        const int result = checkCorrection(i);
        if (result < 0) {
            db->ShowLastError();
            return 0;
        }
        if (result == 1)
            continue;
        const QString question = QStringLiteral("第%1行错误：\n%2\n跳过不能校正的，能校正的先校正，是吗？")
                                     .arg(i + 1)
                                     .arg(db->GetLastError());
        if (QoAskQuestion(question, QoMsgYesNoCancel) != QoAnswerYes) {
            editCorrection(i);
            return 0;
        }
        // One yes covers the rows after this one too; the write skips whatever does not check as
        // 1.
        break;
    }

    // The rows stay in the grid until the whole pass is kept.
    QList<CwBookCodeCorrection> corrections;
    // Every row goes in, even one without a usable correction, so that an index in corrected is
    // also an index into rows.
    for (int i = 0; i < rows.size(); ++i)
        corrections << correctionOf(i);
    QList<int> corrected;
    if (!ApplyBookCodeCorrections(db, m_doc->ModuleNumber(), corrections, &corrected)) {
        db->ShowLastError();
        return 0;
    }
    // From the last to the first, because a removal moves the later rows up. With 1 and 3
    // corrected, removing 1 first would leave the old row 3 at index 2.
    for (int k = int(corrected.size()) - 1; k >= 0; --k)
        removeRow(corrected.at(k));
    // Rows left over make the save incomplete although the others are already written: the first
    // one opens for editing and the result is 0.
    if (!rows.isEmpty()) {
        editCorrection(0);
        return 0;
    }
    HideCellEditors();
    return 1;
}

void CCwBookCheckGrid::FitCorrectionColumn()
{
    QWidget* view = parentWidget();
    const int col = CorrectionColumn();
    // The column may not exist yet when a resize comes before the columns are set up.
    if (!view || col >= Cols())
        return;
    int others = 0;
    for (int c = 0; c < Cols(); ++c) {
        if (c != col)
            others += ColWidth(c);
    }
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Pixels become twips, 1440 to the inch. A view 1000 wide at 96 dpi gives 960 * 1440 / 96 =
    // 14400; less 5500 for the other columns, 8900 remain.
    const int width = (view->width() - 40) * 1440 / dpi - others;
    // The column is stretched but not squeezed: at 5000 or less it keeps the width it has.
    if (width > 5000)
        SetColWidth(col, width);
}

// ----------------------------------------------------------------------------- the view

CCwBookCheckView::CCwBookCheckView(CCwBookCheckDoc* doc, QWidget* parent)
    : CAppFormView(kFormId, doc, parent)
{
    setObjectName(QStringLiteral("CCwBookCheckView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new CCwBookCheckGrid(doc, this);
    layout->addWidget(m_grid);
}

void CCwBookCheckView::OnInitialUpdate()
{
    CAppFormView::OnInitialUpdate();
    int n = 0;
    {
        // The inner block closes the wait window before a message can appear.
        CQoWaitWnd wait;
        n = m_grid->CheckBook();
    }
    m_grid->SetupColumns();
    if (n == 0)
        QoShowMessage(QStringLiteral("经检测，账簿中的科目完全正确"), QoMsgKind::Info);
    else if (n < 0 && GetDatabase())
        GetDatabase()->ShowLastError();
}

void CCwBookCheckView::resizeEvent(QResizeEvent* event)
{
    CAppFormView::resizeEvent(event);
    m_grid->FitCorrectionColumn();
    // Before the first check the grid may have no data row or no correction column to select.
    if (m_grid->Rows() > 1 && m_grid->CorrectionColumn() < m_grid->Cols()) {
        m_grid->SetRow(1);
        m_grid->SetCol(m_grid->CorrectionColumn());
    }
}

CQoDocTemplate* MakeBookCheckTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwBookCheckDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  auto* check = qobject_cast<CCwBookCheckDoc*>(doc);
                                  return check ? new CCwBookCheckView(check) : nullptr;
                              },
                              CCwBookCheckDoc::kTemplateKey, 1);
}
