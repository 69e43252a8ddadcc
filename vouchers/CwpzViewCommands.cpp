/*
 * Carries out the voucher window's own commands on the document behind the view, and decides which
 * of them can run. Commands that work on lines take them from the document as records, pass them
 * to the ledger or to an installed hook, and mark the voucher modified when it has changed.
 * Converted lines and template lines both end in InsertGeneratedLines, which has insertLineRows
 * turn records into grid rows. The document's rows and row flags are parallel lists, so every
 * insertion or removal here touches both. Text still in the edit cell must be committed before
 * lines are collected, or it would be left out.
 */
#include "vouchers/CwpzView.h"

#include "accounts/AccountingParameters.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "codetables/UnitSelector.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/QoTreeCtrl.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CwEditorHooks.h"
#include "views/ViewCommandIds.h"
#include "views/ViewDialogs.h"
#include "vouchers/CwpzDoc.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The one set of hooks behind the setter and the getter. As a local static it is built on first
// use, so a module may install its hooks during start-up whatever the order of static
// initialisation.
QoVoucherTemplateHooks& templateHooks()
{
    static QoVoucherTemplateHooks hooks;
    return hooks;
}

// The connection's reason, or "有错误" when it left none.
void showLastError(CQodbs* db)
{
    const QString text = db ? db->GetLastError() : QString();
    QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
}

// A module right of the document's module, asked without a message.
bool hasRight(const CCwpzDoc* doc, int right)
{
    return GetQoListServices().CheckModuleRight(doc->ModuleNumber(), right, false) != 0;
}

} // namespace

// Replaces the whole set: a member left empty in the new hooks disables its command even if the
// old set had it. The old set is copied out before the move, so a caller can put it back later by
// passing it in again.
QoVoucherTemplateHooks SetVoucherTemplateHooks(QoVoucherTemplateHooks hooks)
{
    QoVoucherTemplateHooks previous = templateHooks();
    templateHooks() = std::move(hooks);
    return previous;
}

// The reference is to the live set, not a copy: a later SetVoucherTemplateHooks changes what a
// holder of it sees.
const QoVoucherTemplateHooks& GetVoucherTemplateHooks()
{
    return templateHooks();
}

// ----------------------------------------------------------------------------- enabling

int CCwpzView::ReviewState()
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || !hasRight(doc, 13))
        return 0;
    // Read from the header in memory, so an edited month counts here before it is saved.
    const CCwBill header(doc->Header());
    const QString reviewer = header.GetStr(CCwBill::ColReviewer).trimmed();
    QString error;
    const bool open = CheckPeriodOpen(header.GetStr(CCwBill::ColMonth), &error);
    // An open period is needed both ways. Without a reviewer the answer is 1 in an open month and
    // 0 in a closed one.
    if (reviewer.isEmpty())
        return open ? 1 : 0;
    // The conditional takes in the whole "&&" expression: 2 needs both the same operator and an
    // open period. A voucher reviewed by someone else gives 0, so the command is disabled for it.
    return reviewer == GetCurrentOperatorCode() && open ? 2 : 0;
}

int CCwpzView::IsCommandEnabled(int commandId)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc)
        return 0;
    const bool editable = !doc->ReadOnlyFlag();
    // The body is compared by its normalised area name; everything else counts as header or
    // footer, where the number searches belong, while templates need the body.
    const bool inBody = NormalizeAreaName(CursorArea()) == QStringLiteral("TEXT");
    switch (commandId) {
    case CmdFreeNumber:
    case CmdLargestNumber:
        // Both searches run only from the number field itself, since they write their result into
        // that field.
        return !inBody && editable && fieldName(CursorRow(), CursorColumn(), CursorArea()) == QStringLiteral("凭证号");
    case CmdBalanceCheck:
        return doc->IsParallel()
            || GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, doc->Db()) == 0;
    case CmdBudgetColour:
        return doc->IsParallel() && doc->EntryMode() != 1 && hasRight(doc, 12) && CCwView::IsCommandEnabled(commandId);
    case CmdDoubleEntry:
        return doc->IsParallel() && CCwView::IsCommandEnabled(commandId);
    case CmdTemplate:
        return inBody && hasRight(doc, 15) && editable && GetVoucherTemplateHooks().fill != nullptr;
    case CmdSaveAsTemplate:
        return hasRight(doc, 15) && GetVoucherTemplateHooks().saveAs != nullptr;
    case CmdReview:
        return ReviewState() != 0;
    case CmdAttachments:
        // A voucher the operator may not change shows its pictures in the viewer.
        return 1;
    case CmdCarryForwardFlag:
        return editable;
    case CmdCashFlow:
        // The argument 0 or 1 of KeepsFlowRecords is the same kind that OnFlowEditor hands to the
        // editor: 0 cash flow, 1 differences.
        return doc->KeepsFlowRecords(0) && CwEditorHooks().voucherFlowEditor != nullptr;
    case CmdDifferences:
        return doc->IsParallel() && doc->KeepsFlowRecords(1) && CwEditorHooks().voucherFlowEditor != nullptr;
    case CmdConvert:
        return hasRight(doc, 12) && editable && doc->IsParallel() && doc->Header().GetStr(CCwBill::ColFlag).toInt() == 0
            && CwEditorHooks().convertBudgetLines != nullptr;
    case CmdInternalTransaction:
        return hasRight(doc, 50) && editable && doc->RelatedUnitCount() > 0;
    // Switched off here whatever the base class would answer.
    case QoViewCmd::ColumnValue:
        return 0;
    default:
        return CCwView::IsCommandEnabled(commandId);
    }
}

void CCwpzView::BuildContextMenu(QMenu* menu)
{
    // Found once, up front, as the anchor: each insertion goes directly in front of it, so the
    // entries stand in the order of the calls below. Without a cut entry Qt appends them at the
    // end of the menu instead.
    QAction* cut = FindMenuCommand(menu, QoCmd::Cut);
    const auto insert = [&](int id, const QString& text) {
        QAction* action = MakeCommandAction(menu, id, text);
        menu->insertAction(cut, action);
    };
    insert(CmdFreeNumber, QStringLiteral("查找连续可用凭证号(&Y)\tF2"));
    insert(CmdLargestNumber, QStringLiteral("查找最大凭证号(&M)\tCtrl+F2"));
    // The base adds its entries between the two number searches and the rest, so moving this call
    // changes the order of the menu.
    CCwView::BuildContextMenu(menu);
    insert(CmdBalanceCheck, QStringLiteral("平衡检测"));
    insert(CmdConvert, QStringLiteral("预算、财务分录互转\tCtrl+F5"));
    insert(CmdBudgetColour, QStringLiteral("预算分录背景色 ..."));
    insert(CmdCashFlow, QStringLiteral("现金流量表 ..."));
    insert(CmdDifferences, QStringLiteral("调差异 ..."));
    insert(CmdInternalTransaction, QStringLiteral("合并报表：内部交易确认 ..."));
    insert(CmdAttachments, QStringLiteral("附件图片 ..."));
    insert(CmdTemplate, QStringLiteral("分录模板..."));
    insert(CmdSaveAsTemplate, QStringLiteral("保存为分录模板..."));
    insert(CmdReview, QStringLiteral("审核/取消审核\tF11"));
    menu->insertSeparator(cut);
    // Has to come last: it can only remove entries that are already in the menu.
    RemoveUnusableItems(menu);
}

// ----------------------------------------------------------------------------- numbers

void CCwpzView::OnNumberSearch(int mode)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || doc->IsReadOnly())
        return;
    // The cells are passed through with 0 before the header is read and with 1 after it is
    // written. The date below comes from the header, so the order matters.
    doc->ForEachHeadFootCell(0);
    CCwBill& header = doc->Header();
    const QString date = header.GetStr(CCwBill::ColDate);
    QString period;
    QString error;
    // The period table is opened for the year of the voucher date: "20240315" gives "2024".
    const CVrlMonth months(doc->Db(), doc->ModuleNumber(), date.left(4));
    if (!months.CheckDate(date, &period, &error)) {
        QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
        return;
    }
    // GetStr yields a reference, so this writes the month into the header. A refused date has
    // returned above and leaves month and number as they were.
    header.GetStr(CCwBill::ColMonth) = period;
    header.NextVoucherNumber(doc->Db(), doc->ModuleNumber(), mode == 1, header.GetVoucherClassLetters(), period,
                             doc->GetUnitCode());
    doc->ForEachHeadFootCell(1);
    // The cursor stands on the number field when this command is enabled, so the edit cell has to
    // be loaded again to show the new number.
    LoadEditCell();
    MarkModified();
    viewport()->update();
}

void CCwpzView::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl; Ctrl+Shift+F2 goes on to the base. The key is accepted
    // even when the command is unavailable, so that the base never takes it for a plain F2.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::ControlModifier) {
        if (IsCmdAvailable(CmdLargestNumber))
            RunCommand(CmdLargestNumber);
        event->accept();
        return;
    }
    CCwView::keyPressEvent(event);
}

// ----------------------------------------------------------------------------- review

void CCwpzView::OnReview()
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc)
        return;
    CommitCurrentCell();
    SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    // Taken once, after the pending edit is committed, and kept: it decides below between review
    // and cancellation. Cancelling a review (2) asks no save question.
    const int state = ReviewState();
    if (state == 0)
        return;
    // Every question comes before the review's transaction: the voucher is saved (or not)
    // in a transaction of its own first.
    if (state == 1 && IsEditMode()) {
        const int answer = doc->AskToSave(QString());
        // Cancel stops the review, and so does a failed save after Yes. Any other answer goes on
        // to review the voucher as it is stored.
        if (answer == QoAnswerCancel)
            return;
        // The question already named any imbalance: Yes saves without asking again.
        if (answer == QoAnswerYes && !doc->DoFileSave())
            return;
    }
    // The voucher as the books hold it: unsaved edits of its number do not choose another.
    const CCwBill stored(doc->SecondHeader());
    CQodbs* db = doc->Db();
    const QString unit = stored.GetUnit();
    const QString month = stored.GetStr(CCwBill::ColMonth);
    const QString number = stored.GetStr(CCwBill::ColNumber);
    {
        // The review keeps its own transaction and log line.
        CQoShowErrors quiet(db, false);
        CCwBill ledger;
        // State 0 has already returned, so anything but 1 here is 2, the cancellation.
        const int done = state == 1 ? ledger.AuditVoucher(db, QoLedgerBook1, unit, month, number)
                                    : ledger.UnauditVoucher(db, QoLedgerBook1, unit, month, number);
        if (!done) {
            showLastError(db);
            return;
        }
    }
    CCwBill reloaded;
    // The header is replaced only when the books return the voucher; otherwise the old one stays
    // and the view is still refreshed.
    if (reloaded.SelectVoucherHeader(db, QoLedgerBook1, unit, month, number) > 0) {
        doc->Header() = reloaded;
        doc->SetOpenMode(1);
    }
    OnRefresh();
    SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    viewport()->update();
}

// ----------------------------------------------------------------------------- balance, colour

void CCwpzView::OnBalanceCheck()
{
    CCwpzDoc* doc = VoucherDoc();
    QList<CQords> lines;
    if (!doc || !doc->CollectVoucherLines(lines, true))
        return;
    CQodbs* db = doc->Db();
    // Emptied first so that a failure below reports its own reason and not one left by an earlier
    // call.
    db->SetErrorText(QString());
    // The account classes are filled in before the balance is checked; a negative result there
    // skips the check and goes to the error message.
    if (FillLineAccountClasses(db, QoLedgerBook1, lines) >= 0 && CCwBill(doc->Header()).CheckBalancePerUnit(db, lines)) {
        QoShowMessage(QStringLiteral("当前凭证已经平衡"), QoMsgKind::Info);
        return;
    }
    showLastError(db);
}

void CCwpzView::OnFlowEditor(int kind)
{
    CCwpzDoc* doc = VoucherDoc();
    const auto& editor = CwEditorHooks().voucherFlowEditor;
    if (!doc || !editor || !CanEditCommand(kind == 0 ? CmdCashFlow : CmdDifferences))
        return;
    QList<CQords> lines;
    if (!doc->CollectVoucherLines(lines, true))
        return;
    if (lines.isEmpty()) {
        QoShowMessage(QStringLiteral("空凭证！"), QoMsgKind::Error);
        return;
    }
    // The editor's result says whether the voucher has changed; false leaves it unmarked.
    if (editor(doc, kind, lines, this))
        MarkModified();
}

void CCwpzView::OnConvert()
{
    CCwpzDoc* doc = VoucherDoc();
    const auto& convert = CwEditorHooks().convertBudgetLines;
    if (!doc || !convert || !CanEditCommand(CmdConvert))
        return;
    CommitCurrentCell();
    QList<CQords> lines;
    if (!doc->CollectVoucherLines(lines, true))
        return;
    QList<CQords> converted;
    if (!convert(doc->Db(), lines, converted, this))
        return;
    CQodbs* db = doc->Db();
    {
        CQoShowErrors quiet(db, false);
        // Figures of another module's account are not entered here.
        for (CQords& row : converted) {
            CCwPrj account;
            const QString code = row.GetStr(CCwBill::ColAccount);
            const QString unit = row.GetUnit();
            // Lines without an account, with one the check does not find, or with attribute 0 stay
            // as converted. The others keep their place but lose their amount, and their summary
            // tells the operator why.
            if (code.isEmpty() || account.CheckAccount(db, QoModuleAccounting, &code, &unit) <= 0
                || account.GetAttribute(0) == 0)
                continue;
            row.GetDouble(CCwBill::ColAmount) = 0;
            row.GetStr(CCwBill::ColSummary) =
                QStringLiteral("不能在这里录入“%1”分录").arg(account.GetAttributeName(QoModuleAccounting, 1));
        }
        // The class test that places the lines further down reads what is filled in here, so this
        // must come first.
        FillLineAccountClasses(db, QoLedgerBook1, converted);
    }
    if (doc->EntryMode() == 2) {
        // The double-entry rows are laid out anew: the converted lines, then the voucher's own.
        converted.removeIf([](const CQords& row) { return row.GetStr(CCwBill::ColAccount).isEmpty(); });
        converted += lines;
        // The cursor goes to row 0 before the rows are cleared; InsertGeneratedLines then starts
        // from there and lays out the joined list.
        SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
        doc->Rows().clear();
        doc->RowFlags().clear();
    } else {
        if (!doc->IsRowBlank(doc->RowCount() - 1))
            doc->InsertRows(1);
        // The converted kind goes first or after the voucher's lines, as the lines are ordered.
        const int budgetFirst = GetAccountingParameterInt(QoModuleAccounting, QoParamBudgetLinesFirst, db) ? 1 : 0;
        // The first converted line speaks for all: class 7 or above gives kind 1, lower classes or
        // an empty list give 0.
        const int kind = !converted.isEmpty() && converted.first().GetLong(CCwBill::ColClass) >= 7 ? 1 : 0;
        LoadLayout();
        // With the parameter set, lines of class 8 give 1 == 1 and go to row 0, while lines of
        // class 1 go to the last row. That row is blank, so with rows 0 to 4 the insertion at 4
        // lands after the voucher's own lines and before the blank one.
        SetCurrentCell(kind == budgetFirst ? 0 : doc->RowCount() - 1, 0, 0, QStringLiteral("TEXT"));
    }
    InsertGeneratedLines(converted);
}

void CCwpzView::OnBudgetColour()
{
    CCwpzDoc* doc = VoucherDoc();
    const int colour = doc->Colour();
    // Windows colour values: red in the low byte.
    QColorDialog dialog(QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff), this);
    if (QoRunDialog(&dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
        return;
    const QColor chosen = dialog.selectedColor();
    // Packed the same way as it was unpacked: red 255, green 128, blue 0 becomes 255 + 128 * 256 =
    // 33023.
    doc->SetColour(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    viewport()->update();
}

void CCwpzView::OnInternalTransaction()
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || !CanEditCommand(CmdInternalTransaction))
        return;
    CommitCurrentCell();
    // A reference into the header: assigning to it below changes the voucher itself. An empty code
    // takes the mark away, and an unchanged code leaves the voucher unmodified.
    QString& related = doc->Header().GetStr(CCwBill::ColRelatedUnit);
    const QString current = related.trimmed();
    QString code;
    QString name;
    if (!ChooseCounterpartMark(doc->Db(), current, QStringLiteral("此凭证"), code, name) || code == current)
        return;
    related = code;
    MarkModified();
    viewport()->update();
}

void CCwpzView::OnToggleDoubleEntry()
{
    CCwpzDoc* doc = VoucherDoc();
    // A missing document counts as mode 1, which the next test turns away along with every mode
    // other than 0 and 2.
    const int mode = doc ? doc->EntryMode() : 1;
    if (mode != 0 && mode != 2)
        return;
    CommitCurrentCell();
    // The compact format is lifted while the rows are read and rebuilt, and put back only after
    // the new rows stand.
    const int compact = doc->CompactFormat();
    if (compact)
        doc->ApplyCompactFormat(0);
    doc->ForEachHeadFootCell(0);
    QList<CQords> records;
    doc->RowsToRecords(records);
    // Blank rows would stand as lines of their own in the other layout.
    records.removeIf([](const CQords& r) {
        const CCwBill line(r);
        return line.AccountKey().isEmpty() && line.GetStr(CCwBill::ColSummary).trimmed().isEmpty()
            && line.IsZeroAmount();
    });
    doc->SetEntryMode(mode == 0 ? 2 : 0);
    // The order matters: the mode bits follow the new entry mode, the request takes the resulting
    // flags, and only then does LoadData run with them.
    doc->SetFlags(doc->GetModeBits());
    doc->Request().number = doc->Flags();
    doc->LoadData();
    doc->LoadRows(records);
    // The loaded lines may themselves call for other flags. The layout is then built a second time
    // and filled again from the same records, which is why these are kept until here.
    if (doc->RecomputeFlags()) {
        doc->LoadData();
        doc->LoadRows(records);
    }
    if (doc->Rows().isEmpty())
        doc->InitBlankBody();
    if (compact)
        doc->ApplyCompactFormat(1);
    doc->ForEachHeadFootCell(1);
    LoadLayout();
    SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    UpdateScrollSizes(true);
    MarkModified();
}

// ----------------------------------------------------------------------------- templates

void CCwpzView::OnApplyTemplate()
{
    CCwpzDoc* doc = VoucherDoc();
    const QoVoucherTemplateHooks& hooks = GetVoucherTemplateHooks();
    if (!doc || !hooks.fill || !CanEditCommand(CmdTemplate))
        return;
    CommitCurrentCell();
    // The hook is given the header's date and month to work with, so the header has to pass its
    // check first.
    if (!doc->CheckHeader()) {
        showLastError(doc->Db());
        return;
    }
    // Puts the cursor into the body while keeping its row, since InsertGeneratedLines inserts in
    // front of the cursor row.
    SetCurrentCell(CursorRow(), 0, 0, QStringLiteral("TEXT"));
    const CCwBill& header = doc->Header();
    QList<CQords> lines;
    int flag = 0;
    if (!hooks.fill(doc->Db(), doc->GetUnitCode(), header.GetStr(CCwBill::ColDate), header.GetStr(CCwBill::ColMonth),
                    lines, flag))
        return;
    InsertGeneratedLines(lines);
    // An empty list has already been reported by InsertGeneratedLines; the voucher then keeps its
    // old carry-forward flag.
    if (lines.isEmpty())
        return;
    doc->Header().GetStr(CCwBill::ColFlag) = QString::number(flag);
    emit doc->carryForwardFlagChanged();
}

void CCwpzView::OnSaveAsTemplate()
{
    CCwpzDoc* doc = VoucherDoc();
    const QoVoucherTemplateHooks& hooks = GetVoucherTemplateHooks();
    if (!doc || !hooks.saveAs || !CanEditCommand(CmdSaveAsTemplate))
        return;
    CommitCurrentCell();
    // The lines as entered, not shortened by the compact format.
    const int compact = doc->CompactFormat();
    if (compact)
        doc->ApplyCompactFormat(0);
    QList<CQords> lines;
    const bool collected = doc->CollectVoucherLines(lines, false);
    // Restored before the result is looked at, so a failed collection does not leave the voucher
    // in the expanded form.
    if (compact)
        doc->ApplyCompactFormat(1);
    if (!collected)
        return;
    if (lines.isEmpty()) {
        QoShowMessage(QStringLiteral("空凭证！"), QoMsgKind::Error);
        return;
    }
    const QString code = hooks.saveAs(doc->Db(), lines);
    if (code.isEmpty())
        return;
    if (hooks.show)
        hooks.show(doc->Db(), code);
}

int CCwpzView::insertLineRows(const QList<CQords>& lines, int at)
{
    CCwpzDoc* doc = VoucherDoc();
    QList<QStringList> rows;
    QStringList flags;
    QList<int> halves;
    for (const CQords& line : lines) {
        QStringList row;
        QString marks;
        doc->NewBlankRow(row, marks);
        // Row -1 stands for no row of the document: the line is written into the local row and
        // marks. The results are gathered at the same index as the rows, as the pairing below
        // expects.
        halves << doc->OnAccountEntered(-1, row, marks, CCwBill(line));
        rows << row;
        flags << marks;
    }
    // The second pair of swaps gives the voucher its own rows back, so nothing between the two may
    // return early. Pairing can leave fewer rows than lines.
    if (doc->EntryMode() == 2) {
        // The document pairs the halves on its own rows: the new rows stand in for a moment.
        std::swap(rows, doc->Rows());
        std::swap(flags, doc->RowFlags());
        doc->MergeDoubleEntryRows(halves);
        std::swap(rows, doc->Rows());
        std::swap(flags, doc->RowFlags());
    }
    // An index equal to the row count is allowed and appends.
    at = qBound(0, at, doc->RowCount());
    for (int i = 0; i < rows.size(); ++i) {
        doc->Rows().insert(at + i, rows.at(i));
        doc->RowFlags().insert(at + i, flags.at(i));
    }
    // Rows, not lines: when two halves are paired into one row, two lines count as 1. The caller
    // needs this number to take the rows out again.
    return int(rows.size());
}

void CCwpzView::InsertGeneratedLines(const QList<CQords>& generated)
{
    CCwpzDoc* doc = VoucherDoc();
    if (generated.isEmpty()) {
        doc->Db()->SetErrorText(QStringLiteral("没有有效的凭证分录行！"));
        doc->Db()->ShowLastError();
        return;
    }
    // In the main and attached mode the detail lines become attached rows, once; lines that
    // stand already only take their new sums.
    QList<CQords> lines = generated;
    doc->TakeGeneratedLines(lines);
    // With the cursor in a header or footer field its row says nothing about the body, so the
    // lines go to the top.
    const int at = NormalizeAreaName(CursorArea()) == QStringLiteral("TEXT") ? CursorRow() : 0;
    const int added = insertLineRows(lines, at);
    if (doc->RecomputeFlags()) {
        // New quantity or currency columns: the grid takes them, then the lines are built
        // again so that their quantities and foreign amounts land in them.
        RebuildGrid();
        // Always removed at the same index, because the rows below move up: with at 2 and 3 rows
        // added, the former rows 2, 3 and 4 go.
        for (int i = 0; i < added; ++i) {
            doc->Rows().removeAt(at);
            doc->RowFlags().removeAt(at);
        }
        insertLineRows(lines, at);
    }
    LoadLayout();
    SetCurrentCell(at, 0, 0, QStringLiteral("TEXT"));
    UpdateScrollSizes(true);
    MarkModified();
    viewport()->update();
}

// ----------------------------------------------------------------------------- printing

void CCwpzView::PrintVouchers(bool formPrint)
{
    CCwpzDoc* doc = VoucherDoc();
    // Empty entries are not counted, so "A;;B" gives 2; an empty list still gives 1 and prints the
    // current voucher.
    const int count = qMax(1, int(doc->VoucherList().split(u';', Qt::SkipEmptyParts).size()));
    // Stepping from one voucher of the list to the next, the last leading back to the first.
    const bool several = doc->SeveralVouchers();
    doc->SetSeveralVouchers(true);
    for (int i = 0; i < count; ++i) {
        if (formPrint)
            OnOverlayPrint();
        else
            OnFilePrint(false);
        // Leaves only the loop, so the setting saved above is still restored. The attached tables
        // of the cancelled voucher are not printed.
        if (!HasPrinted())
            break;
        PrintAttachedTables(formPrint);
        GoToAdjacentVoucher(1);
    }
    doc->SetSeveralVouchers(several);
}

// The result is 1 with or without a pane, so it does not tell whether anything was printed.
int CCwpzView::PrintAttachedTables(int formPrint)
{
    if (CCkView* pane = AttachedPane())
        pane->PrintAttachedTables(formPrint);
    return 1;
}
