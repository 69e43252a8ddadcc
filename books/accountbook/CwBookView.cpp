/*
 * Shows an account book and turns commands into changes of the document's state: the detail
 * choice, the unreviewed switch or the current account, followed by OnRefresh to rebuild what is
 * shown. Decisions about a row, such as which voucher it leads to or where a red rule goes, are
 * read from the document's hidden cells. Printing runs account by account. Pagination puts carry
 * rows into the document itself, so the end of printing, or a refused start, has to take them out
 * again.
 */
#include "books/accountbook/CwBookView.h"

#include "books/accountbook/CwBookDoc.h"
#include "codetables/CQodw.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/lists/DataFileHooks.h"
#include "documents/DocTemplate.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/TextPieces.h"
#include "views/PrintLoop.h"
#include "views/ViewCommandIds.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {

const QString kText = QStringLiteral("TEXT");
// The voucher window of the accounting module.
constexpr int kVoucherKey = 101;
constexpr int kVoucherRight = 10;

// Kinds "0" and "1" are ruled alike in RedRules, but only "0" leads to a voucher.
bool isOrdinary(const QString& kind)
{
    return kind == QLatin1String("0") || kind == QLatin1String("1");
}

} // namespace

CCwBookView::CCwBookView(CCwBookDoc* doc, QWidget* parent) : CForthView(doc, parent)
{
    setObjectName(QStringLiteral("CCwBookView"));
}

CCwBookDoc* CCwBookView::BookDoc() const
{
    // Null when there is no document or it is of another type, so callers test the result.
    return dynamic_cast<CCwBookDoc*>(Doc());
}

QString CCwBookView::hidden(int row, int cell) const
{
    const CCwBookDoc* doc = BookDoc();
    if (!doc || row < 0 || row >= doc->RowCount())
        return QString();
    // The hidden cells follow the shown columns, so the index shifts with ShownCount. A row too
    // short yields an empty string, which callers treat like a missing row.
    return doc->Rows().at(row).value(doc->ShownCount() + cell);
}

// ----------------------------------------------------------------------------- commands

int CCwBookView::OnCellActivate(int commandId)
{
    CCwBookDoc* doc = BookDoc();
    if (!doc)
        return 1;
    const bool active = BookKindFamily(doc->Kind()) == QoBookActive;
    switch (commandId) {
    case CmdAutoDetail:
        return doc->DetailChoice() != 0;
    case CmdDetail:
        return doc->DetailChoice() != 1;
    case CmdSummary:
        return doc->DetailChoice() != 2;
    case CmdPrevious:
        // The index decides only among several accounts. Otherwise the answer stays 1 and
        // MoveToAccount finds out whether there is a further code.
        if (active || doc->AccountCount() < 2)
            return 1;
        return doc->CurrentIndex() > 0;
    case CmdNext:
        if (active || doc->AccountCount() < 2)
            return 1;
        return doc->CurrentIndex() < doc->AccountCount() - 1;
    case CmdVoucher: {
        const int row = m_cursorRow;
        if (hidden(row, CCwBookDoc::HidLineType) != QLatin1String("0")
            || hidden(row, CCwBookDoc::HidNumber).trimmed().isEmpty())
            return 0;
        bool ok = false;
        // The month cell begins with the four-digit year. Text that is no number clears ok and
        // rules the voucher out, as does a year before the start year.
        const int year = hidden(row, CCwBookDoc::HidMonth).left(4).toInt(&ok);
        if (!ok || year < GetStartYear())
            return 0;
        return GetKelApp()->CheckModuleRight(1, kVoucherRight, 0) ? 1 : 0;
    }
    default:
        return 1;
    }
}

bool CCwBookView::IsCmdAvailable(int commandId)
{
    switch (commandId) {
    case CmdAutoDetail:
    case CmdDetail:
    case CmdSummary:
    case CmdVoucher:
        // The document is tested here as well, because OnCellActivate answers 1 without one.
        return BookDoc() && OnCellActivate(commandId) != 0;
    case CmdUnreviewed:
        return BookDoc() != nullptr;
    default:
        return CForthView::IsCmdAvailable(commandId);
    }
}

bool CCwBookView::RunCommand(int commandId)
{
    switch (commandId) {
    case CmdAutoDetail:
    case CmdDetail:
    case CmdSummary:
        // Relies on the three command ids being consecutive in this order, giving choices 0, 1 and
        // 2; BuildContextMenu counts on the same order.
        ChooseDetail(commandId - CmdAutoDetail);
        return true;
    case CmdUnreviewed:
        ToggleUnreviewed();
        return true;
    case CmdVoucher:
        SelectCellValue();
        return true;
    case CmdPrevious:
    case CmdNext:
        MoveToAccount(commandId == CmdNext);
        return true;
    case QoCmd::Print:
        PrintAccounts(false);
        return true;
    case QoViewCmd::OverlayPrint:
        PrintAccounts(true);
        return true;
    default:
        return CForthView::RunCommand(commandId);
    }
}

void CCwBookView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::ControlModifier
        && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        const int command = event->key() == Qt::Key_PageUp ? CmdPrevious : CmdNext;
        if (IsCmdAvailable(command))
            RunCommand(command);
        // Accepted even when the command is unavailable, so that the key at the first or last
        // account does not fall through to the base class.
        event->accept();
        return;
    }
    CForthView::keyPressEvent(event);
}

void CCwBookView::BuildContextMenu(QMenu* menu)
{
    CCwBookDoc* doc = BookDoc();
    if (!doc)
        return;
    const bool active = BookKindFamily(doc->Kind()) == QoBookActive;
    const int module = doc->ModuleNumber();
    QAction* before = FindMenuCommand(menu, QoCmd::Cut);
    const auto add = [&](int id, const QString& text) {
        QAction* action = MakeCommandAction(menu, id, text);
        menu->insertAction(before, action);
        return action;
    };
    if (!active && module != 21) {
        const QString texts[] = {QStringLiteral("自动选择明细/汇总账"), QStringLiteral("明细账"), QStringLiteral("汇总账")};
        for (int c = 0; c < 3; ++c) {
            QAction* action = add(CmdAutoDetail + c, texts[c]);
            action->setCheckable(true);
            action->setChecked(doc->DetailChoice() == c);
        }
    }
    if (module == QoModuleAccounting) {
        QAction* action = add(CmdUnreviewed, QStringLiteral("包含未核凭证"));
        action->setCheckable(true);
        action->setChecked(doc->WithUnreviewed());
    }
    // An active book outside accounting got neither group above, so it needs no separator here.
    if (!active || module == QoModuleAccounting)
        menu->insertSeparator(before);
    add(CmdVoucher, QStringLiteral("查凭证\tF2"));
    menu->insertSeparator(before);
    if (!active && doc->AccountCount() > 1) {
        add(CmdPrevious, QStringLiteral("上一个账户\tCtrl+PaUp"));
        add(CmdNext, QStringLiteral("下一个账户\tCtrl+PaDn"));
    }
    QAction* refresh = MakeCommandAction(menu, QoCmd::Refresh, QStringLiteral("刷新"));
    menu->insertAction(FindMenuCommand(menu, QoCmd::SelectAll), refresh);
}

void CCwBookView::ChooseDetail(int choice)
{
    CCwBookDoc* doc = BookDoc();
    if (!doc || choice < 0 || choice > 2)
        return;
    doc->SetDetailChoice(choice);
    // Choice 0 resolves to detail for format 6 or a structure below 2. With structure 1 shown as
    // detail, going from 0 to 1 only stores the choice; going to 2 changes the result and reloads.
    const bool detail = choice == 0 ? doc->Format() == 6 || doc->Structure() < 2 : choice == 1;
    if (detail != doc->IsDetail())
        OnRefresh();
}

void CCwBookView::ToggleUnreviewed()
{
    CCwBookDoc* doc = BookDoc();
    if (!doc)
        return;
    doc->SetWithUnreviewed(!doc->WithUnreviewed());
    OnRefresh();
}

// With several accounts this steps through the loaded list and stops silently at either end. With
// fewer, the document looks for the neighbouring code, and only that way reports reaching the end.
void CCwBookView::MoveToAccount(bool next)
{
    CCwBookDoc* doc = BookDoc();
    if (!doc)
        return;
    const int n = doc->AccountCount();
    if (n >= 2) {
        const int target = doc->CurrentIndex() + (next ? 1 : -1);
        if (target < 0 || target >= n)
            return;
        doc->SetCurrentIndex(target);
        OnRefresh();
        return;
    }
    if (BookKindFamily(doc->Kind()) == QoBookActive)
        return;
    const int moved = doc->MoveAccount(next);
    if (moved == 2) {
        QoShowMessage(next ? QStringLiteral("账簿已经下翻到顶！") : QStringLiteral("账簿已经上翻到顶！"), QoMsgKind::Error);
    } else if (moved == 1) {
        doc->SetCurrentIndex(0);
        OnRefresh();
    }
}

// Joins month, number and unit with underscores: "202403", "15" and "01" would give
// "202403_15_01". Empty when the row is not of kind "0" or has no number, which SelectCellValue
// takes as nothing to open.
QString CCwBookView::VoucherKey(int row) const
{
    CCwBookDoc* doc = BookDoc();
    if (!doc || hidden(row, CCwBookDoc::HidLineType) != QLatin1String("0"))
        return QString();
    const QString number = hidden(row, CCwBookDoc::HidNumber).trimmed();
    if (number.isEmpty())
        return QString();
    // The lines of a parent unit's book begin their summary with the line's unit.
    const QString unit = CheckLeafUnit(doc->GetUnitCode(), doc->Db())
        ? doc->GetUnitCode()
        : GetDelimitedField(hidden(row, CCwBookDoc::HidSummary), 0, u' ');
    return QStringLiteral("%1_%2_").arg(hidden(row, CCwBookDoc::HidMonth), number) + unit;
}

void CCwBookView::SelectCellValue()
{
    CCwBookDoc* doc = BookDoc();
    // The cursor row is a body row only while the cursor is in the TEXT area; elsewhere it would
    // pick an unrelated voucher.
    if (!doc || NormalizeAreaName(m_cursorArea) != kText)
        return;
    const QString key = VoucherKey(m_cursorRow);
    if (key.isEmpty() || !GetKelApp()->CheckModuleRight(1, kVoucherRight, 0))
        return;
    // The key starts with the month cell, so its first four characters are the year.
    if (key.left(4).toInt() < GetStartYear()) {
        QoShowMessage(QStringLiteral("以前年度凭证记录，不能查询！"), QoMsgKind::Error);
        return;
    }
    OpenFormDocument(kVoucherKey, {key});
}

// ----------------------------------------------------------------------------- printing

void CCwBookView::PrintAccounts(bool overlay)
{
    CCwBookDoc* doc = BookDoc();
    if (!doc)
        return;
    // A document with an empty account list is still printed once.
    const int n = qMax(1, doc->AccountCount());
    for (int i = 0; i < n; ++i) {
        if (overlay)
            OnOverlayPrint();
        else
            OnFilePrint(false);
        // A cancelled dialog (or a print refused) ends the batch: the other accounts would
        // otherwise go to the printer with settings nobody chose.
        if (!HasPrinted())
            break;
        // Set only after a print went through, so the first account is printed with the default
        // off. The reset after the loop is also reached by the break.
        SetDirectPrintDefault(true);
        if (doc->AccountCount() > 1) {
            // Wraps round so that each account prints once wherever the batch starts: from index 1
            // of 3 the order is 1, 2, 0, and the last step returns to 1. A batch broken off stays
            // on the account it stopped at.
            doc->SetCurrentIndex((doc->CurrentIndex() + 1) % doc->AccountCount());
            OnRefresh();
        }
    }
    SetDirectPrintDefault(false);
}

void CCwBookView::BeforePagination()
{
    CForthView::BeforePagination();
    CCwBookDoc* doc = BookDoc();
    if (!doc || !doc->IsDetail())
        return;
    // Rows from an earlier pagination go first, otherwise they would be counted as book lines and
    // carried twice. The view's row counts must then be set again, since the document has grown.
    doc->RemoveCarryRows();
    doc->InsertCarryRows(RowCount(true));
    SetBodyRowCounts(doc->RowCount(), doc->TotalsRowCount());
}

void CCwBookView::dropCarryRows()
{
    CCwBookDoc* doc = BookDoc();
    if (!doc)
        return;
    doc->RemoveCarryRows();
    SetBodyRowCounts(doc->RowCount(), doc->TotalsRowCount());
}

bool CCwBookView::OnPreparePrinting(QoPrintInfo& info)
{
    if (CForthView::OnPreparePrinting(info))
        return true;
    // The carry rows must not stay in the document when printing is refused.
    dropCarryRows();
    return false;
}

void CCwBookView::OnEndPrinting(QoPrintInfo& info)
{
    dropCarryRows();
    CForthView::OnEndPrinting(info);
}

// Gives pairs of row and number of lines, one or two, for the rows from first on, clipped to the
// body. DrawBody draws them.
QList<QPair<int, int>> CCwBookView::RedRules(int first, int count) const
{
    QList<QPair<int, int>> rules;
    CCwBookDoc* doc = BookDoc();
    if (!doc)
        return rules;
    const int rows = doc->RowCount();
    const int end = qMin(rows, first + count);
    for (int r = qMax(0, first); r < end; ++r) {
        const QString kind = hidden(r, CCwBookDoc::HidLineType);
        if (kind == QLatin1String("9"))
            continue;
        if (isOrdinary(kind)) {
            // Lines of one month run on without a rule between them.
            if (r + 1 < rows && isOrdinary(hidden(r + 1, CCwBookDoc::HidLineType))
                && hidden(r + 1, CCwBookDoc::HidMonth) == hidden(r, CCwBookDoc::HidMonth))
                continue;
            rules << qMakePair(r, 1);
            continue;
        }
        const int k = kind.toInt();
        // Kind 4 always gets a double rule, kind 3 only within the last two rows: of 10 rows, at
        // index 8 or 9 but not 7.
        rules << qMakePair(r, k == 4 || (k == 3 && r >= rows - 2) ? 2 : 1);
    }
    return rules;
}

void CCwBookView::DrawBody(QoViewDC& dc)
{
    CForthView::DrawBody(dc);
    CCwBookDoc* doc = BookDoc();
    if (!dc.printing || !dc.painter || !doc || !doc->IsDetail() || ColumnCount() < 1)
        return;
    QPainter& painter = *dc.painter;
    painter.save();
    painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
    const int left = GridLineX(0, true, kText);
    // Half the first column's width, kept free at both ends of the rule.
    const int inset = (GridLineX(1, true, kText) - left) / 2;
    const int right = GridLineX(ColumnCount(), true, kText);
    for (const QPair<int, int>& rule : RedRules(dc.firstRow, RowCount(true))) {
        const int top = RowPosition(false, rule.first, dc, kText);
        const int next = RowPosition(false, rule.first + 1, dc, kText);
        const int quarter = (next - top) / 4;
        for (int k = 1; k <= rule.second; ++k) {
            // Lines are counted up from the row's lower edge in quarters of its height. For a row
            // from 100 to 140 the first lies at 130 and the second at 120.
            const int y = next - k * quarter;
            painter.drawLine(left + inset, y, right - inset, y);
        }
    }
    painter.restore();
}
