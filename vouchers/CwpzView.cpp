/*
 * Drives the voucher window: the grid with its header fields, the pane for attached rows below it,
 * and the frame holding both. Text typed into a header field goes through CommitCellText into the
 * document, where a changed date or class can bring a new voucher number. Entering a body cell
 * makes the pane follow that line and decides whether it may be edited. The document reports
 * changes by signals, on which the view reloads its layout and the frame updates sizes and the
 * flag box. The frame builds its panes once, at the first show that finds a voucher view.
 */
#include "vouchers/CwpzView.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CMryLibDlg.h"
#include "accounts/CwDataType.h"
#include "controls/app/CommandIds.h"
#include "documents/DocTemplate.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"
#include "shell/Opr.h"
#include "views/ViewCommandIds.h"
#include "views/ViewDialogs.h"
#include "views/ViewListBox.h"
#include "vouchers/CkView.h"
#include "vouchers/CwpzDoc.h"

#include <QComboBox>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>

namespace {

const QString kHead = QStringLiteral("HEAD");
const QString kText = QStringLiteral("TEXT");

// The budget lines' background.
const QColor kBudgetColour(0xF0, 0xF8, 0xE8);

} // namespace

CCwpzView::CCwpzView(CCwpzDoc* doc, QWidget* parent) : CCwView(doc, parent)
{
    setObjectName(QStringLiteral("CCwpzView"));
    connect(doc, &CCwpzDoc::voucherChanged, this, [this] {
        // The rows are another voucher's now: what the cursor's cell held belongs to the one
        // before (saved or given up already) and is never stored into them.
        m_cursorRow = 0;
        m_cursorColumn = 0;
        m_caretPos = 0;
        m_anchorCaret = 0;
        m_cursorArea = kText;
        m_enteredField.clear();
        LoadEditCell();
        LoadLayout();
        UpdateScrollSizes(true);
    });
    // Text still standing in the edit cell must reach the document before it is written.
    connect(doc, &CCwpzDoc::aboutToSave, this, &CCwpzView::CommitCurrentCell);
}

void CCwpzView::CommitCurrentCell()
{
    if (!IsEditMode())
        return;
    QString present, type;
    int length = 0, extra = 0;
    // present receives the cell's text as it is now, while m_editText holds what was last loaded.
    // When they are equal nothing is committed, so saving does not set off the header checks for
    // an untouched field.
    GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, present, type, length, extra, 0);
    if (present == m_editText)
        return;
    CommitCellText(m_cursorRow, m_cursorColumn, m_cursorArea, present);
    // Committing may change the text, so it is read back; otherwise the next call would see a
    // difference and commit again.
    GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, m_editText, type, length, extra, 0);
}

CCwpzDoc* CCwpzView::VoucherDoc() const
{
    return qobject_cast<CCwpzDoc*>(Document());
}

QString CCwpzView::fieldName(int row, int column, const QString& area) const
{
    CCwpzDoc* doc = VoucherDoc();
    // Any area other than HEAD is looked up in the foot, a body cell too, so callers rule out TEXT
    // before they ask.
    const int side = NormalizeAreaName(area) == kHead ? 0 : 1;
    if (!doc || row < 0 || row >= doc->HeadRowCount(side))
        return QString();
    const int field = doc->FieldMap(side, row).value(column, -1);
    // A cell without a field gives an empty name, which equals none of the names compared in this
    // view.
    return field < 0 ? QString() : doc->Template().headNotes.value(field).Note();
}

void CCwpzView::LoadLayout()
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc) {
        CCwView::LoadLayout();
        return;
    }
    // The flag is worked out anew and the edit mode follows it before the base class lays out the
    // grid.
    doc->SetReadOnlyFlag(doc->IsReadOnly());
    SetEditMode(!doc->ReadOnlyFlag());
    CCwView::LoadLayout();
    // A new voucher starts with the cursor on its number, wherever the template places that field.
    // Callers that want the cursor elsewhere must set it after this method.
    if (doc->OpenMode() == 0) {
        int side = 0, row = 0, position = 0;
        if (doc->FindHeadFootField(QStringLiteral("凭证号"), side, row, position))
            SetCurrentCell(row, position, 0, side ? QStringLiteral("FOOT") : kHead);
    }
    ApplyClassColour();
    // The frame's flag box listens to this signal, so each reload also shows the flag of the
    // voucher now loaded.
    emit doc->carryForwardFlagChanged();
}

void CCwpzView::GetCellEditInfo(int row, int column, const QString& area, QString& text, QString& valueType,
                                int& length, int& extra, int flag)
{
    CCwView::GetCellEditInfo(row, column, area, text, valueType, length, extra, flag);
    const QString a = NormalizeAreaName(area);
    if (a != kHead && a != QStringLiteral("FOOT"))
        return;
    // Date parts, number and attachment count take digits only; every other header or foot field
    // becomes a plain string, whatever type the base class gave.
    static const QStringList digitFields{QStringLiteral("制证年"), QStringLiteral("制证月"), QStringLiteral("制证日"),
                                         QStringLiteral("凭证号"), QStringLiteral("附件数")};
    valueType = digitFields.contains(fieldName(row, column, a)) ? QStringLiteral("STRING DIGIT") : QStringLiteral("STRING");
}

QString CCwpzView::GetCellText(int row, int column, const QString& area)
{
    const QString a = NormalizeAreaName(area);
    const QString text = CCwView::GetCellText(row, column, a);
    if (a == kText)
        return text;
    const QString name = fieldName(row, column, a);
    // The class letters are padded on the left to six characters, so one letter gets five blanks
    // before it. Longer letters are not cut.
    if (name == QStringLiteral("凭证字"))
        return text.rightJustified(6, u' ');
    // The suffix is empty except while DrawCell is drawing this field, so text fetched for other
    // purposes is the bare number.
    if (name == QStringLiteral("凭证号"))
        return text + m_numberSuffix;
    return text;
}

void CCwpzView::DrawCell(QoViewDC& dc, int row, int column, const QString& area)
{
    const QString a = NormalizeAreaName(area);
    if (a != kText && fieldName(row, column, a) == QStringLiteral("凭证号"))
        m_numberSuffix = PrintedPageSuffix(dc);
    CCwView::DrawCell(dc, row, column, area);
    // Cleared at once, or the page suffix would appear in texts read after drawing.
    m_numberSuffix.clear();
}

void CCwpzView::DrawTitleArea(QoViewDC& dc)
{
    CCwView::DrawTitleArea(dc);
    CCwpzDoc* doc = VoucherDoc();
    // The note about the related unit is for the screen only and is never printed.
    if (dc.printing || !dc.painter || !doc || doc->ModuleNumber() != QoModuleAccounting)
        return;
    const QString related = doc->RelatedUnitName();
    if (related.isEmpty())
        return;
    const QString dots = QStringLiteral("…………………");
    const QMargins margins = GetMargins(false);
    QPainter& p = *dc.painter;
    // The painter belongs to the caller, so its pen is put back after the text.
    p.save();
    p.setPen(AreaTextColor(QStringLiteral("HEAD")));
    const QFontMetrics metrics(p.font());
    p.drawText(QPoint(margins.left(), margins.top() + metrics.ascent()),
               dots + QStringLiteral("内部交易：") + related + dots);
    p.restore();
}

void CCwpzView::PreparePageTexts(QoViewDC& dc)
{
    CCwView::PreparePageTexts(dc);
    if (PrintedPageSuffix(dc).isEmpty())
        return;
    // The drawing works on a copy of the layout, given back after the page.
    for (CQoFormHeadNote& field : m_form.headNotes) {
        // The field packs its length in the hundreds and its position in the last two digits.
        // Length 10 at position 60 gives 1064. Position 97 would give 101 and run into the length,
        // so it is capped: 1099.
        if (field.Note() == QStringLiteral("凭证号后缀"))
            field.GetLong(CQoFormHeadNote::ColPercent) =
                field.EditLength() * 100 + qMin(field.Position() + 4, 99);
    }
}

// Null until the frame has created the pane and added it to the document, so each caller checks
// the result.
CCkView* CCwpzView::AttachedPane() const
{
    CCwpzDoc* doc = VoucherDoc();
    return doc ? qobject_cast<CCkView*>(doc->FindView("CCkView")) : nullptr;
}

void CCwpzView::FollowLineInPane(int row, int column, const QString& area)
{
    CCwpzDoc* doc = VoucherDoc();
    CCkView* pane = AttachedPane();
    if (!doc || !pane)
        return;
    if (NormalizeAreaName(area) != kText) {
        // Row -1 tells the pane that the cursor has left the body.
        pane->RunDocLineCommand(-1, area);
        return;
    }
    if (doc->EntryMode() != 1)
        return;
    // The pane is locked first and unlocked only by the last statement, so each early return below
    // leaves it closed for editing.
    pane->SetEditMode(false);
    pane->RunDocLineCommand(row, kText);
    if (!IsEditMode() || !doc->LineHasAttachedTable())
        return;
    const int kind = doc->KindOf(column);
    if (kind != CCwDoc::KindDebit && kind != CCwDoc::KindCredit)
        return;
    // Direction is 1 for debit and -1 for credit, with 0 for a line that has none yet.
    const int side = kind == CCwDoc::KindDebit ? 1 : -1;
    // A line without a direction takes the side of the amount cell the cursor enters; the pane is
    // laid out again for it.
    if (doc->LineDirection() == 0) {
        doc->SetLineDirection(side);
        pane->LoadLayout();
        pane->UpdateScrollSizes(true);
    }
    // Attached rows can be edited only from the line's own side. For a debit line, direction 1,
    // entering the credit cell leaves the pane locked.
    pane->SetEditMode(doc->LineDirection() == side);
}

// toCredit must be 0 or 1, as it is added to 43026 to name the command. With entry mode 1 the
// attached rows are turned first, then the base class changes the line itself.
void CCwpzView::ChangeAmountDirection(int toCredit)
{
    CCwpzDoc* doc = VoucherDoc();
    // Rows left on the other side would no longer belong to the line, and the save would
    // drop the line with its amount.
    if (doc && doc->EntryMode() == 1 && CanEditCommand(43026 + toCredit)) {
        // The questions about attached rows take no row number and refer to the current line, so
        // that line is set first.
        doc->SetCurrentLine(CursorRow(), kText);
        if (doc->LineHasAttachedTable())
            doc->TurnLineDirection(toCredit ? -1 : 1);
    }
    CCwView::ChangeAmountDirection(toCredit);
}

void CCwpzView::OnToggleAttachedMode()
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc)
        return;
    // The typed text is stored while its row and column still mean the same cell; the switch below
    // can rearrange the rows.
    CommitCurrentCell();
    // The compact format is lifted for the switch and applied again afterwards, so the mode
    // changes on the full layout.
    const int compact = doc->CompactFormat();
    if (compact)
        doc->ApplyCompactFormat(0);
    SetCurrentCell(0, 0, 0, kText);
    // Mode 1 goes back to 0, and any other mode, 2 included, goes to 1.
    doc->SetAttachedMode(doc->EntryMode() == 1 ? 0 : 1);
    if (compact)
        doc->ApplyCompactFormat(1);
    LoadLayout();
    // Set again because LoadLayout moves the cursor to the number field of a new voucher.
    SetCurrentCell(0, 0, 0, kText);
    UpdateScrollSizes(true);
}

void CCwpzView::ToggleAuxiliaryFullNames()
{
    CCwView::ToggleAuxiliaryFullNames();
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || doc->EntryMode() != 1)
        return;
    // The attached texts depend on the setting just changed, and they have to be renewed before
    // the pane redraws them.
    doc->RefreshAttachTexts();
    if (CCkView* pane = AttachedPane()) {
        pane->LoadLayout();
        pane->viewport()->update();
    }
}

void CCwpzView::OnEnterCell(int row, int column, const QString& area)
{
    // The pane follows the cursor in every case, before the tests on edit mode and cell, so a
    // read-only voucher shows its attached rows too.
    FollowLineInPane(row, column, area);
    CCwpzDoc* doc = VoucherDoc();
    const QString field = QStringLiteral("%1/%2/%3").arg(NormalizeAreaName(area)).arg(row).arg(column);
    if (doc && NormalizeAreaName(area) != kText && IsEditMode() && IsCellEditable(row, column, area)) {
        // The header's fields are short and mostly full ("04" in 制证月): entered, their text
        // is selected, so that what is typed replaces it instead of being refused. Only when
        // entered: the cell is "entered" again after every key that scrolls it into view.
        if (field != m_enteredField) {
            QString text, type;
            int length = 0, extra = 0;
            GetCellEditInfo(row, column, area, text, type, length, extra, 0);
            SelectInCell(0, int(text.size()));
        }
        m_enteredField = field;
        return;
    }
    // Forgotten on entering the body or a locked cell, so coming back to the same header field
    // selects its text again.
    m_enteredField.clear();
    if (!doc || NormalizeAreaName(area) != kText || !IsEditMode() || !IsCellEditable(row, column, area))
        return;
    const int kind = doc->KindOf(column);
    const int half = kind >= CCwDoc::HalfOffset ? 1 : 0;
    // A second half counts only in the accounting module with entry mode 2.
    if (half && !(doc->ModuleNumber() == QoModuleAccounting && doc->EntryMode() == 2))
        return;
    if (kind - half * CCwDoc::HalfOffset != CCwDoc::KindRate)
        return;
    // Only the bit with value 2 matters here: flags 2 and 3 go on, 0 and 1 stop.
    if (!(StrToInt(doc->Hidden(row, half, CCwDoc::HidFlags)) & 2))
        return;
    // A rate already entered is never overwritten. The header is checked because its date is
    // passed to the rate lookup below.
    if (!doc->Rows().value(row).value(column).trimmed().isEmpty() || !doc->CheckHeader())
        return;
    // The rate belongs to the currency of the line's account.
    const QString account = doc->Cell(row, CCwDoc::KindAccount, half).trimmed();
    CCwPrj record;
    // The check also loads the account into record, whose currency is used below.
    if (account.isEmpty()
        || !record.CheckAccountEntry(doc->Db(), 1, false, false, doc->FullNames(), account,
                                     doc->GetCellValue(row, column, false)))
        return;
    FillRateFromTable(row, column, record.GetStr(CQoPrj::ColCurrency),
                      doc->Header().GetStr(CCwBill::ColDate));
}

// The class's own colour is taken when the class is found and its colour is above zero; otherwise
// the document's colour stays. The value is split by bytes: 0x00C0E0FF gives red 255, green 224
// and blue 192.
void CCwpzView::ApplyClassColour()
{
    CCwpzDoc* doc = VoucherDoc();
    CCerCls voucherClass;
    const QString letters = doc->Header().GetVoucherClassLetters();
    int colour = doc->Colour();
    if (voucherClass.LoadByLetters(letters, doc->Db(), false) >= 1) {
        const int bk = int(voucherClass.GetLong(CCerCls::ColBackground));
        if (bk > 0)
            colour = bk;
    }
    // A Windows colour value: red in the low byte.
    m_classColour = QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
    viewport()->update();
}

void CCwpzView::CommitCellText(int row, int column, const QString& area, const QString& text)
{
    const QString a = NormalizeAreaName(area);
    // Body cells follow the base class. Header and foot fields are written straight to the
    // document, followed by the checks that depend on them.
    if (a == kText) {
        CCwView::CommitCellText(row, column, area, text);
        return;
    }
    CCwpzDoc* doc = VoucherDoc();
    if (!doc)
        return;
    doc->SetCellText(row, column, a, text);
    OnHeaderFieldChanged(row, column, a);
}

void CCwpzView::OnHeaderFieldChanged(int row, int column, const QString& area)
{
    CCwpzDoc* doc = VoucherDoc();
    CCwBill& h = doc->Header();
    const QString field = fieldName(row, column, area);
    // Taken before CheckHeader, which can change the header's date; the comparison below needs the
    // value from before this edit.
    const QString dateBefore = h.GetStr(CCwBill::ColDate);
    // The reason of a failed check stays in the connection; the save reports it.
    const bool dated = doc->CheckHeader() != 0;
    // A new voucher moved to another day takes a number that day accepts; a stored one keeps
    // its number unless it moves into another numbering period, where the number is not its.
    const bool dateField = field == QStringLiteral("制证年") || field == QStringLiteral("制证月")
        || field == QStringLiteral("制证日");
    bool renumber = field == QStringLiteral("凭证字");
    if (dateField && dated && h.GetStr(CCwBill::ColDate) != dateBefore) {
        // The month text is compared by its first four or six characters. A stored voucher moved
        // from 202403 to 202411 keeps its number when numbering runs by year, as both start with
        // "2024". With numbering by month the texts differ and a new number is proposed.
        const bool byYear = GetAccountingParameterInt(QoModuleAccounting, QoParamNumberingByYear, doc->Db()) != 0;
        const int length = byYear ? 4 : 6;
        renumber = doc->OpenMode() == 0
            || h.GetStr(CCwBill::ColMonth).left(length) != doc->SecondHeader().GetStr(CCwBill::ColMonth).left(length);
    }
    // Uses the date and class letters as they stand after the edit, so it must follow the check
    // above.
    if (renumber)
        h.ProposeVoucherNumber(doc->Db(), 1, h.GetVoucherClassLetters(), doc->GetUnitCode());
    // The colour belongs to the class, so only a change of the class letters can alter it.
    if (field == QStringLiteral("凭证字"))
        ApplyClassColour();
    doc->ForEachHeadFootCell(1);
    viewport()->update();
}

QColor CCwpzView::CellBackColour(const QoViewDC& dc, int row, int column, const QString& area)
{
    CCwpzDoc* doc = VoucherDoc();
    if (doc && !dc.printing && NormalizeAreaName(area) == kText) {
        // In entry mode 2 the whole second half is coloured; in the other modes the row's own
        // hidden mark decides. This colour goes before the class colour, and printing uses
        // neither.
        if (doc->EntryMode() == 2 ? doc->IsSecondHalfColumn(column) != 0
                                  : doc->Hidden(row, 0, CCwDoc::HidBudget) == QStringLiteral("1"))
            return kBudgetColour;
    }
    if (!dc.printing && m_classColour.isValid())
        return m_classColour;
    return CCwView::CellBackColour(dc, row, column, area);
}

void CCwpzView::DrawFootText(QoViewDC& dc, const QString& text, int c1, int c2, int footRow,
                             const QString& alignment)
{
    // Keeps the first two characters of the caption drawn over the totals label, which
    // FillFootTotals repeats for the other half.
    if (CCwpzDoc* doc = VoucherDoc(); doc && c1 == doc->GetTotalsLabelSpan().first)
        m_captionWord = text.left(2);
    CCwView::DrawFootText(dc, text, c1, c2, footRow, alignment);
}

void CCwpzView::FillFootTotals(int cumulative, int footRow, const QStringList& totals, QoViewDC& dc)
{
    CCwpzDoc* doc = VoucherDoc();
    QStringList shown = totals;
    // The rewriting works on a copy, so when it does not apply the totals are drawn as they were
    // received.
    if (!doc || doc->AllRowsBlank() || !doc->RewriteTotalsRow(shown)) {
        CCwView::FillFootTotals(cumulative, footRow, totals, dc);
        return;
    }
    // The base class draws first, because the second caption uses the word remembered while the
    // first one is drawn.
    CCwView::FillFootTotals(cumulative, footRow, shown, dc);
    if (doc->TotalsHalves() < 2)
        return;
    // The caption of the later half: the same span shifted onto that half's summary column.
    const int firstHalf = doc->FirstStandingHalf();
    const int from = doc->ColumnOf(CCwDoc::KindSummary, firstHalf);
    const int to = doc->ColumnOf(CCwDoc::KindSummary, 1 - firstHalf);
    const QPair<int, int> label = doc->GetTotalsLabelSpan();
    // With the label over columns 0 to 1 and the summary columns at 0 and 5, the shift is 5 and
    // the second caption covers 5 to 6, limited to the last column.
    const int c1 = label.first + to - from;
    const int c2 = qMin(label.second + to - from, ColumnCount() - 1);
    if (label.first <= label.second && c1 <= c2)
        DrawFootText(dc, m_captionWord + shown.value(to), c1, c2, footRow, QStringLiteral("MID"));
}

// Adds up debit minus credit over the rows that must balance together and returns what closes the
// gap. Debits of 100 against credits of 60 leave 40: a credit cell is offered 40, a debit cell
// -40. The cell's own row is part of the sum, which is why the caller asks only when both its
// amounts are empty.
QString CCwpzView::BalancingAmount(int row, int column)
{
    CCwpzDoc* doc = VoucherDoc();
    const int kind = doc->KindOf(column);
    const int half = kind >= CCwDoc::HalfOffset ? 1 : 0;
    const int base = kind - half * CCwDoc::HalfOffset;
    // In a double entry both halves are searched, since rows with the same budget mark may stand
    // in either.
    const int halves = doc->ModuleNumber() == QoModuleAccounting && doc->EntryMode() == 2 ? 2 : 1;
    const QString budget = doc->Hidden(row, half, CCwDoc::HidBudget);
    double difference = 0;
    for (int h = 0; h < halves; ++h) {
        const int unitColumn = doc->ColumnOf(CCwDoc::KindUnit, h);
        for (int r = 0; r < doc->RowCount(); ++r) {
            // Financial and budget rows balance separately, so only rows with the same mark as the
            // current one count.
            if (doc->Hidden(r, h, CCwDoc::HidBudget) != budget)
                continue;
            // Where there is a unit column, each unit balances on its own as well.
            if (unitColumn >= 0 && doc->Rows().value(r).value(unitColumn).trimmed()
                                       != doc->Rows().value(row).value(doc->ColumnOf(CCwDoc::KindUnit, half)).trimmed())
                continue;
            // Thousands separators are removed first, so "1,200.50" is read as 1200.50.
            const double d = StrToDouble(doc->Cell(r, CCwDoc::KindDebit, h).remove(u','));
            const double c = StrToDouble(doc->Cell(r, CCwDoc::KindCredit, h).remove(u','));
            // Rounded at each step so that binary remainders, as in 0.1 + 0.2, do not pile up over
            // many rows.
            difference = RoundDecimal(2, difference + d - c);
        }
    }
    return DoubleToText(RoundDecimal(2, base == CCwDoc::KindCredit ? difference : -difference));
}

void CCwpzView::SelectCellValue()
{
    CCwpzDoc* doc = VoucherDoc();
    const int row = CursorRow();
    const int column = CursorColumn();
    const QString area = NormalizeAreaName(CursorArea());
    // Outside the body the kind is -1, so no column case applies there; only the voucher number is
    // handled, and the rest goes to the base class.
    const int kind = doc && area == kText ? doc->KindOf(column) : -1;
    const int half = kind >= CCwDoc::HalfOffset ? 1 : 0;
    const int base = kind - half * CCwDoc::HalfOffset;
    if (area != kText && fieldName(row, column, area) == QStringLiteral("凭证号")) {
        OnNumberSearch(0);
        return;
    }
    // Matches the summary column of either half, since the offset has been taken off.
    if (base == CCwDoc::KindSummary) {
        const bool editable = IsEditMode() && !doc->ReadOnlyFlag() && IsCellEditable(row, column, area);
        // As the cell's tip says: an empty summary takes the nearest one of the other lines.
        if (editable && doc->Cell(row, CCwDoc::KindSummary, half).trimmed().isEmpty()) {
            FillFromNearestRow();
            // Nothing may have been found to copy; the cell is then still empty and the phrase
            // library opens after all.
            if (!doc->Cell(row, CCwDoc::KindSummary, half).trimmed().isEmpty())
                return;
        }
        // Otherwise the phrase library, a picker while the summary may be edited.
        CMryLibDlg dlg(doc->Db(), editable, doc->Cell(row, CCwDoc::KindSummary, half).trimmed(), this);
        // The library also opens for a voucher that cannot be edited, but then the chosen phrase
        // is dropped.
        if (QoRunDialog(&dlg) != QDialog::Accepted || !editable || dlg.Phrase().isEmpty())
            return;
        const QString phrase = dlg.Phrase();
        // The text is shown in the cell and then committed to the document; the cursor goes behind
        // its last character.
        SetCellText(row, column, area, phrase);
        CommitCellText(row, column, area, phrase);
        MarkModified();
        SetCurrentCell(row, column, int(phrase.size()), area);
        viewport()->update();
        return;
    }
    if (base != CCwDoc::KindDebit && base != CCwDoc::KindCredit) {
        CCwView::SelectCellValue();
        return;
    }
    // Balancing is offered only while debit and credit of the line are both empty, so it cannot
    // replace an amount or fill both sides.
    if (!IsEditMode() || doc->ReadOnlyFlag() || !IsCellEditable(row, column, area)
        || !doc->Cell(row, CCwDoc::KindDebit, half).trimmed().isEmpty()
        || !doc->Cell(row, CCwDoc::KindCredit, half).trimmed().isEmpty())
        return;
    const QString amount = BalancingAmount(row, column);
    if (amount.isEmpty())
        return;
    SetCellText(row, column, area, amount);
    CommitCellText(row, column, area, amount);
    int extra = 0;
    // The edit state is loaded from the committed cell, so that the next CommitCurrentCell finds
    // no difference.
    GetCellEditInfo(row, column, area, m_editText, m_editType, m_editLength, extra, 0);
    MarkModified();
    SetCurrentCell(row, column, int(amount.size()), area);
    viewport()->update();
}

int CCwpzView::GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || !IsEditMode())
        return 0;
    const QString a = NormalizeAreaName(area);
    if (a == kText)
        return CCwView::GetValueList(mode, result, size, row, column, area);
    CViewListBox* box = ValueListBox();
    // A box that already has entries is left as it is, so the database is read only when it is
    // empty.
    if (box->count() == 0) {
        const QString name = fieldName(row, column, a);
        // The qualified call takes the CQoDoc text directly and passes over any override further
        // down.
        const QString text = doc->CQoDoc::GetCellText(row, column, a).trimmed();
        // Mode 0 lists the classes in any case, other modes only while the field is empty.
        if (name == QStringLiteral("凭证字") && (mode == 0 || text.isEmpty())) {
            QList<CQords> classes;
            CCerCls().Select(doc->Db(), QStringLiteral("Order By CNO"), &classes);
            for (const CQords& c : std::as_const(classes))
                box->addItem(c.GetCode().trimmed());
        } else if (name == QStringLiteral("出纳员")) {
            COpr typed;
            // In modes other than 0, text that already names an operator needs no list. Otherwise
            // all operators are offered as "code name".
            const bool known = mode != 0 && !text.isEmpty() && typed.LoadOperator(doc->Db(), false, false, text) > 0;
            QList<CQords> operators;
            if (!known && COpr().LoadOperator(doc->Db(), false, false, QString(), &operators) > 0) {
                for (const CQords& o : std::as_const(operators))
                    box->addItem(QStringLiteral("%1 %2").arg(o.GetCode().trimmed(), o.GetName().trimmed()));
            }
        }
    }
    return box->count() > 0 ? 1 : 0;
}

void CCwpzView::GoToAdjacentVoucher(int next)
{
    CCwpzDoc* doc = VoucherDoc();
    // The cursor leaves its cell while the old voucher is still loaded. If there is no neighbour,
    // it simply stays on the first body cell.
    SetCurrentCell(0, 0, 0, kText);
    if (!doc->GoToAdjacentVoucher(next))
        return;
    LoadLayout();
    UpdateScrollSizes(true);
}

namespace {

// The voucher's own commands that run only while enabled.
bool isGuardedCommand(int commandId)
{
    // Both IsCmdAvailable and RunCommand ask this list. A new voucher command that must obey
    // CanEditCommand belongs here as well as in RunCommand's switch.
    switch (commandId) {
    case CCwpzView::CmdFreeNumber:
    case CCwpzView::CmdLargestNumber:
    case CCwpzView::CmdBalanceCheck:
    case CCwpzView::CmdAttachments:
    case CCwpzView::CmdBudgetColour:
    case CCwpzView::CmdDoubleEntry:
    case CCwView::CmdMainAndAttached:
    case CCwpzView::CmdTemplate:
    case CCwpzView::CmdSaveAsTemplate:
    case CCwpzView::CmdReview:
    case CCwpzView::CmdCashFlow:
    case CCwpzView::CmdDifferences:
    case CCwpzView::CmdConvert:
    case CCwpzView::CmdInternalTransaction:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CCwpzView::IsCmdAvailable(int commandId)
{
    // Paging to another voucher changes nothing in this one, so it is offered for read-only
    // vouchers too.
    if (commandId == CmdPrevious || commandId == CmdNext)
        return true;
    if (isGuardedCommand(commandId))
        return CanEditCommand(commandId) != 0;
    return CCwView::IsCmdAvailable(commandId);
}

bool CCwpzView::RunCommand(int commandId)
{
    const bool guarded = isGuardedCommand(commandId);
    // A disabled command is reported as handled, so the base class does not get to run it under
    // the same id.
    if (guarded && !CanEditCommand(commandId))
        return true;
    switch (commandId) {
    case CmdPrevious:
    case CmdNext:
        GoToAdjacentVoucher(commandId == CmdNext ? 1 : 0);
        return true;
    case CmdFreeNumber:
    case CmdLargestNumber:
        OnNumberSearch(commandId == CmdLargestNumber ? 1 : 0);
        return true;
    case CmdBalanceCheck:
        OnBalanceCheck();
        return true;
    case CmdCashFlow:
    case CmdDifferences:
        OnFlowEditor(commandId == CmdCashFlow ? 0 : 1);
        return true;
    case CmdConvert:
        OnConvert();
        return true;
    case CmdBudgetColour:
        OnBudgetColour();
        return true;
    case CmdDoubleEntry:
        OnToggleDoubleEntry();
        return true;
    case CmdMainAndAttached:
        OnToggleAttachedMode();
        return true;
    case CmdTemplate:
        OnApplyTemplate();
        return true;
    case CmdSaveAsTemplate:
        OnSaveAsTemplate();
        return true;
    case CmdReview:
        OnReview();
        return true;
    case CmdAttachments:
        VoucherDoc()->OnAttachments();
        return true;
    case CmdInternalTransaction:
        OnInternalTransaction();
        return true;
    // Both print commands share one path; the argument is true for overlay printing.
    case QoCmd::Print:
    case QoViewCmd::OverlayPrint:
        PrintVouchers(commandId == QoViewCmd::OverlayPrint);
        return true;
    default:
        // A guarded command without a case above would end here as handled and would not be passed
        // on.
        return guarded || CCwView::RunCommand(commandId);
    }
}

// ----------------------------------------------------------------------------- the frame

CCwpzChild::CCwpzChild() : CFormChildFrm1(kResourceId)
{
    setObjectName(QStringLiteral("CCwpzChild"));
}

void CCwpzChild::showEvent(QShowEvent* event)
{
    // The panes are put in place before the base class handles the event, so the window first
    // appears already divided.
    placePanes();
    CFormChildFrm1::showEvent(event);
}

void CCwpzChild::resizeEvent(QResizeEvent* event)
{
    CFormChildFrm1::resizeEvent(event);
    ResizePanes();
}

void CCwpzChild::placePanes()
{
    // A window can be shown many times, but its panes are built once. The flag is set only after a
    // voucher view was found, so an earlier show without one is tried again.
    if (m_placed)
        return;
    auto* view = qobject_cast<CCwpzView*>(View());
    if (!view)
        return;
    m_placed = true;
    m_view = view;
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(view);
    if (CCwpzDoc* doc = view->VoucherDoc()) {
        // The pane works on the same document as the voucher. It is registered there before its
        // first update and then given the cursor's line, so it starts on the right rows.
        m_pane = new CCkView(doc);
        m_pane->SetVoucherView(view);
        doc->AddView(m_pane);
        splitter->addWidget(m_pane);
        m_pane->OnInitialUpdate();
        m_pane->RunDocLineCommand(view->CursorRow(), view->CursorArea());
        connect(doc, &CCwpzDoc::voucherChanged, this, &CCwpzChild::ResizePanes);
        // The voucher stays the window's first view, the one its commands and exports find.
        view->lower();
    }
    SetSplitter(splitter);
    // From here on View() is the splitter and no longer the voucher, so the rest of the frame uses
    // m_view.
    SetView(splitter);
    ResizePanes();
}

void CCwpzChild::ResizePanes()
{
    QSplitter* splitter = Splitter();
    if (!splitter || splitter->count() < 2 || !m_view)
        return;
    // Six is the least height for which a sixth is still one pixel. At 600, entry mode 1 gives 300
    // and 300, the other modes 500 and 100.
    const int height = qMax(6, splitter->height());
    auto* doc = m_view->VoucherDoc();
    const bool attached = doc && doc->EntryMode() == 1;
    splitter->setSizes(attached ? QList<int>{height / 2, height / 2} : QList<int>{height * 5 / 6, height / 6});
}

CQoCmdTarget* CCwpzChild::CommandTarget() const
{
    // Commands go to the voucher and not to the splitter. Until the panes are placed, the base
    // class chooses the target.
    return m_view ? m_view.data() : CFormChildFrm1::CommandTarget();
}

void CCwpzChild::SetupToolBar(QToolBar* toolbar)
{
    // The box is created once; later calls only pass the toolbar on to the base class.
    if (toolbar && !m_flags) {
        m_flags = new QComboBox(toolbar);
        m_flags->setObjectName(QStringLiteral("结转标志"));
        m_flags->setMinimumWidth(100);
        auto* doc = qobject_cast<CCwpzDoc*>(Document());
        if (doc) {
            QStringList flags[2];
            doc->Db()->QueryColumns(QStringLiteral("Select RN,NA From %1 Order By RN").arg(CCwBz().GetTableName(0)),
                                    flags, 2);
            // Each item reads "code name", and the code is later taken back from the text before
            // the first blank.
            for (int i = 0; i < flags[0].size(); ++i)
                m_flags->addItem(flags[0].at(i).trimmed() + u' ' + flags[1].value(i).trimmed());
            showFlag();
            // A voucher loaded anew or a template applied brings its flag.
            connect(doc, &CCwpzDoc::carryForwardFlagChanged, m_flags, [this] { showFlag(); });
            // Qt emits activated only for a choice made by the user, so showFlag can move the
            // selection without marking the voucher as changed.
            connect(m_flags, &QComboBox::activated, this, [this, doc](int index) {
                if (doc->IsReadOnly())
                    return;
                const int code = m_flags->itemText(index).section(u' ', 0, 0).toInt();
                // Compared as numbers, so "03" and "3" are the same flag and picking the current
                // one changes nothing.
                if (code == doc->Header().GetStr(CCwBill::ColFlag).toInt())
                    return;
                doc->Header().GetStr(CCwBill::ColFlag) = QString::number(code);
                // A changed flag is a change of the voucher: closing asks to save it.
                for (QWidget* view : doc->Views()) {
                    if (auto* form = qobject_cast<CQoFormView*>(view))
                        form->MarkModified();
                }
            });
        }
        toolbar->addWidget(m_flags);
    }
    CFormChildFrm1::SetupToolBar(toolbar);
}

void CCwpzChild::showFlag()
{
    auto* doc = qobject_cast<CCwpzDoc*>(Document());
    if (!m_flags || !doc)
        return;
    // An empty flag converts to 0 and so selects the entry with code 0, if the table has one.
    const int current = doc->Header().GetStr(CCwBill::ColFlag).toInt();
    for (int i = 0; i < m_flags->count(); ++i) {
        if (m_flags->itemText(i).section(u' ', 0, 0).toInt() == current) {
            m_flags->setCurrentIndex(i);
            break;
        }
    }
    m_flags->setEnabled(!doc->IsReadOnly());
}

// Shortcuts and toolbar are registered under the resource id that CCwpzChild passes to its base
// class, which is how they belong to the voucher window. The template then creates document, frame
// and view, with the pane added later by the frame.
void InstallVouchers()
{
    RegisterAcceleratorTable(CCwpzChild::kResourceId,
                             {{QKeySequence(Qt::CTRL | Qt::Key_N), QoCmd::FileNew},
                              {QKeySequence(Qt::CTRL | Qt::Key_S), QoCmd::FileSave},
                              {QKeySequence(Qt::Key_F11), CCwpzView::CmdReview},
                              {QKeySequence(Qt::CTRL | Qt::Key_F2), CCwpzView::CmdLargestNumber},
                              {QKeySequence(Qt::CTRL | Qt::Key_F5), CCwpzView::CmdConvert},
                              {QKeySequence(Qt::CTRL | Qt::Key_PageUp), CCwpzView::CmdPrevious},
                              {QKeySequence(Qt::CTRL | Qt::Key_PageDown), CCwpzView::CmdNext},
                              {QKeySequence(Qt::CTRL | Qt::Key_P), QoCmd::Print},
                              {QKeySequence(Qt::CTRL | Qt::Key_T), QoViewCmd::OverlayPrint},
                              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), QoCmd::PageSetup}});
    RegisterFrameToolBar(CCwpzChild::kResourceId, {QoCmd::FileNew, QoCmd::FileSave, 0, CCwpzView::CmdPrevious, CCwpzView::CmdNext,
                                                   0, QoCmd::Copy, QoCmd::Cut, QoCmd::Paste, 0, QoCmd::Help});
    SetVoucherTemplateMaker([]() {
        return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwpzDoc; },
                                  []() -> CQoChildFrm* { return new CCwpzChild; },
                                  [](CVrlDoc* doc) -> QWidget* {
                                      auto* voucher = qobject_cast<CCwpzDoc*>(doc);
                                      return voucher ? new CCwpzView(voucher) : nullptr;
                                  },
                                  101, 0);
    });
}
