/*
 * Shows and edits the attached table of the voucher line selected in the voucher view, or a
 * greeting when that line has none. The document holds all rows and figures; the pane keeps only
 * its form, its column widths and an optional pointer to the voucher view. A change of line goes
 * through RunDocLineCommand, which makes the line current in the document and rebuilds the columns
 * and row count. A typed cell goes through CommitCellText, which stores it, works out the
 * dependent figures and carries the table's total into the voucher line. Methods that use the
 * current line depend on the document having been moved to it first.
 */
#include "vouchers/CkView.h"

#include "accounts/AccountLookup.h"
#include "accounts/CMryLib.h"
#include "accounts/CMryLibDlg.h"
#include "accounts/CQoPrj.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CwEditorHooks.h"
#include "shell/QoDataType.h"
#include "views/ViewDialogs.h"
#include "views/ViewListBox.h"
#include "vouchers/CwpzDoc.h"
#include "vouchers/CwpzView.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>

namespace {

// Items of the fixed columns. An item from 0 to kQoAuxGroups - 1 is instead the auxiliary group of
// that number, which is why the methods below test for that range.
constexpr int kPaneItemSummary = CCwpzDoc::ItemSummary;
constexpr int kPaneItemQuantity = CCwpzDoc::ItemQuantity;
constexpr int kPaneItemPrice = CCwpzDoc::ItemPrice;
constexpr int kPaneItemForeign = CCwpzDoc::ItemForeign;
constexpr int kPaneItemRate = CCwpzDoc::ItemRate;
constexpr int kPaneItemAmount = CCwpzDoc::ItemAmount;
const QString kPaneText = QStringLiteral("TEXT");
const QString kPaneFormFoot = QStringLiteral("FORMFOOT");

// Thousands separators are dropped first, so 1,234.50 gives 1234.5. An empty or non-numeric text
// counts as 0.
double paneValue(const QString& text)
{
    QString t = text.trimmed();
    t.remove(u',');
    return IsNumberText(t, -1, -1) ? StrToDouble(t) : 0.0;
}

// A number as the pane shows it: the amount with exactly 2 decimals, the unit price with 2
// to 6, the others with up to 6; an empty cell stays empty.
QString paneNumberText(const QString& text, int item)
{
    if (text.trimmed().isEmpty())
        return QString();
    const double v = paneValue(text);
    if (item == kPaneItemAmount)
        return QString::number(v, 'f', 2);
    // Starts from six decimals and strips zeros. A price of 12.5 goes from 12.500000 to 12.50,
    // because the limit of 3 keeps the point and two digits; the same quantity becomes 12.5.
    QString shown = QString::number(v, 'f', 6);
    while (shown.endsWith(u'0') && shown.indexOf(u'.') < shown.size() - (item == kPaneItemPrice ? 3 : 1))
        shown.chop(1);
    // A whole number has lost all its decimals by now: 12.000000 has become 12. with a bare point,
    // which goes too.
    if (shown.endsWith(u'.'))
        shown.chop(1);
    return shown;
}

// Half the average width (characters beyond ASCII counting two) of the texts, or the default
// for none; the pane's columns are at least as wide as their default.
int paneColumnWidth(const QStringList& texts, int fallback)
{
    int total = 0;
    int n = 0;
    for (const QString& t : texts) {
        if (t.trimmed().isEmpty())
            continue;
        total += GetTextByteWidth(t);
        ++n;
    }
    // Two texts of widths 40 and 60 give 100 / 2 / 2 = 25: above a default of 16 it is used, below
    // one of 26 the default stays. Empty texts were not counted, and with none left the division
    // is skipped.
    return n == 0 ? fallback : qMax(fallback, total / n / 2);
}

} // namespace

const QString CCkView::kWelcome = QStringLiteral("欢迎您使用澜启星软件");

CCkView::CCkView(CCwpzDoc* doc, QWidget* parent) : CQoFormView(doc, parent)
{
    setObjectName(QStringLiteral("CCkView"));
    // When the document reports a changed voucher, the pane reloads for the line under the voucher
    // view's cursor, or for the first line when no voucher view is attached.
    connect(doc, &CCwpzDoc::voucherChanged, this, [this] {
        const int row = m_voucherView ? m_voucherView->CursorRow() : 0;
        RunDocLineCommand(row, m_voucherView ? m_voucherView->CursorArea() : kPaneText);
    });
}

// Null when the view has no document or one of another class.
CCwpzDoc* CCkView::VoucherDoc() const
{
    return qobject_cast<CCwpzDoc*>(Document());
}

// The pane's main switch: painting, editing, hints and the cell commands all depend on the current
// line having a table.
bool CCkView::ShowsTable() const
{
    CCwpzDoc* doc = VoucherDoc();
    return doc && doc->LineHasAttachedTable();
}

// ----------------------------------------------------------------------------- layout

void CCkView::RunDocLineCommand(int row, const QString& area)
{
    // Makes a voucher line current in the document and lays the pane out for it. The line must be
    // set first, because the columns, widths and row count are all read from the document's
    // current line.
    CCwpzDoc* doc = VoucherDoc();
    // The cell left belongs to the line shown before: nothing of it is stored again.
    const bool editing = IsEditMode();
    SetEditMode(false);
    // The layout is rebuilt and the cursor sent to the first cell only when the document answers
    // true; otherwise both stay as they are.
    if (doc && doc->SetCurrentLine(row, area)) {
        LoadLayout();
        SetCurrentCell(0, 0, 0, kPaneText);
        UpdateScrollSizes(true);
    }
    // Edit mode returns to its former state on both paths.
    SetEditMode(editing);
}

// Prints the table of each voucher line that has one and returns how many were printed; 0 at once
// unless the document is in entry mode 1 with printing of attached tables switched on. A non-zero
// formPrint selects the overlay print.
int CCkView::PrintAttachedTables(int formPrint)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || doc->EntryMode() != 1 || !doc->PrintAttached())
        return 0;
    const int row = m_voucherView ? m_voucherView->CursorRow() : 0;
    const QString area = m_voucherView ? m_voucherView->CursorArea() : kPaneText;
    int printed = 0;
    for (int r = 0; r < doc->RowCount(); ++r) {
        // Each line is made current in turn, so that the ordinary print commands find its columns
        // and rows laid out.
        RunDocLineCommand(r, kPaneText);
        if (!ShowsTable())
            continue;
        if (formPrint)
            OnOverlayPrint();
        else
            OnFilePrint(false);
        ++printed;
    }
    // The loop has moved the document's current line, so the line and area remembered before it
    // are put back.
    RunDocLineCommand(row, area);
    if (m_voucherView)
        m_voucherView->viewport()->update();
    return printed;
}

// A table without rows gets one appended in the document, so that there is a row to type into.
// Without a table the body still counts one row.
void CCkView::RefreshRowCount()
{
    CCwpzDoc* doc = VoucherDoc();
    int n = doc ? doc->CountAttachRows() : 0;
    if (n == 0 && ShowsTable()) {
        doc->AppendAttachRow();
        n = 1;
    }
    SetBodyRowCounts(qMax(1, n), 1);
}

// Rebuilds the pane's form from the document: the voucher's head fields, then one caption and one
// width for each column. It leaves only an empty form when there is no document.
void CCkView::BuildAttachLayout()
{
    CCwpzDoc* doc = VoucherDoc();
    m_attachForm.ResetTemplate();
    m_attachForm.SetName(QStringLiteral("记账凭证附表"));
    m_attachForm.SetTopNum(1);
    m_widths.clear();
    if (!doc)
        return;
    // The voucher's fields, none of them typed into here: their texts come from the header.
    m_attachForm.headNotes = doc->Template().headNotes;
    for (CQoFormHeadNote& field : m_attachForm.headNotes)
        field.GetLong(CQoFormHeadNote::ColSystem) = 0;
    // Without a table the whole pane is disabled, so it takes neither focus nor keys.
    setEnabled(ShowsTable());
    QList<CQords> groups;
    // Loaded for the captions: the group's entry at the column's item number supplies the heading
    // of an auxiliary column.
    LoadAuxiliaryGroupList(doc->Db(), 1, groups, 0);
    QStringList summaries;
    QStringList codes[kQoAuxGroups];
    // AttachedRows() also holds rows of other lines. Only those with the current line's account
    // and direction belong to this table, so only they influence the widths.
    for (const CCwpzDoc::AttachedRow& a : doc->AttachedRows()) {
        if (a.row.GetStr(CCwBill::ColAccount) != doc->LineAccount().GetCode()
            || a.row.GetLong(CCwBill::ColDirection) != doc->LineDirection())
            continue;
        summaries << a.row.GetStr(CCwBill::ColSummary);
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const QString code = a.row.GetStr(CCwBill::ColAux0 + g);
            if (!code.isEmpty())
                codes[g] << code + a.texts[g];
        }
    }
    // A line without a table still gets a single amount column, so the form and the width list are
    // never empty.
    const int columns = ShowsTable() ? doc->AttachColumnCount() : 1;
    for (int c = 0; c < columns; ++c) {
        const int item = ShowsTable() ? doc->AttachItemOfColumn(c) : kPaneItemAmount;
        QString caption;
        int width = 12;
        switch (item) {
        case kPaneItemSummary:
            caption = QStringLiteral("摘要");
            width = paneColumnWidth(summaries, 16);
            break;
        case kPaneItemQuantity: caption = QStringLiteral("数量"); break;
        case kPaneItemPrice: caption = QStringLiteral("单价"); break;
        case kPaneItemForeign: caption = QStringLiteral("外币"); break;
        case kPaneItemRate: caption = QStringLiteral("汇率"); break;
        case kPaneItemAmount:
            caption = QStringLiteral("金额");
            width = 15;
            break;
        default:
            if (item >= 0 && item < kQoAuxGroups) {
                caption = groups.value(item).GetStr(4).trimmed();
                width = paneColumnWidth(codes[item], 26);
            }
            break;
        }
        CQoFormTopWord block;
        // Form columns count from 1 while c counts from 0. Each block covers a single column, and
        // m_widths grows in step with it, so entry c is always the width of column c.
        block.Set(c + 1, 1, c + 1, 1, caption);
        m_attachForm.topWords << block;
        m_widths << width;
    }
}

void CCkView::LoadLayout()
{
    // BuildAttachLayout comes first because it fills the form and m_widths; the row count follows,
    // and only then does the base lay the view out.
    BuildAttachLayout();
    RefreshRowCount();
    CQoFormView::LoadLayout();
}

void CCkView::LoadPageSettings()
{
    // The attached table prints on the voucher's paper, margins and fonts; its widths are its own.
    CQoFormView::LoadPageSettings();
    PageSet().widths = m_widths;
}

void CCkView::ApplyColumnWidths()
{
    SetColumnWidths(m_widths);
}

void CCkView::AfterLayout()
{
    // Set again after the layout, so that the columns end up with the widths measured for the
    // current line.
    SetColumnWidths(m_widths);
}

// ----------------------------------------------------------------------------- drawing

void CCkView::paintEvent(QPaintEvent* event)
{
    // With a table the base paints as usual; without one the pane is a grey ground with the
    // greeting centred across it, a third of the way down.
    if (ShowsTable()) {
        CQoFormView::paintEvent(event);
        return;
    }
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(192, 192, 192));
    QFont font(QStringLiteral("楷体"));
    // One and a half times the heading font's height, but at least 12 pixels. The sign of the
    // height is ignored, so -16 gives 24.
    font.setPixelSize(qMax(12, qAbs(GetAreaFont(QStringLiteral("TOPIC"), false).height) * 3 / 2));
    p.setFont(font);
    p.setPen(AreaTextColor(QStringLiteral("TOPIC")));
    const QFontMetrics metrics(font);
    const int x = (viewport()->width() - metrics.horizontalAdvance(kWelcome)) / 2;
    p.drawText(QPoint(x, viewport()->height() / 3), kWelcome);
}

// Texts stand left and figures right. An auxiliary cell shows the text the document keeps for the
// code, not the code itself, though the code is what gets edited.
void CCkView::DrawCell(QoViewDC& dc, int row, int column, const QString& area)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || NormalizeAreaName(area) != kPaneText)
        return;
    QString text, type;
    int width = 0, decimals = 0;
    doc->GetAttachCellText(row, column, kPaneText, text, type, width, decimals);
    const int item = doc->AttachItemOfColumn(column);
    if (item >= 0 && item < kQoAuxGroups) {
        // FindAttachRow turns a row of the pane into an index of AttachedRows(). An index not
        // below the size means that the pane row has no stored row yet, so the lookup is skipped.
        const int i = doc->FindAttachRow(row);
        if (i < doc->AttachedRows().size() && !text.isEmpty())
            text = doc->AttachedRows().at(i).texts[item];
        DrawCellTextPlain(row, column, dc, text, QStringLiteral("LEFT"), kPaneText, 0);
        return;
    }
    if (item == kPaneItemSummary) {
        DrawCellTextPlain(row, column, dc, text, QStringLiteral("LEFT"), kPaneText, 0);
        return;
    }
    DrawCellTextPlain(row, column, dc, paneNumberText(text, item), QStringLiteral("RIGHT"), kPaneText, 0);
}

void CCkView::DrawBody(QoViewDC& dc)
{
    CQoFormView::DrawBody(dc);
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || !ShowsTable())
        return;
    // On paper the total runs to the end of the page.
    const int end = dc.printing ? dc.firstRow + RowCount(true) : -1;
    // The sum starts at row 0 and not at dc.firstRow, so a printed page carries the amounts of the
    // pages before it. With 20 rows to a page, the page starting at row 20 has the end 40. On
    // screen the end is -1.
    const double sum = doc->SumAttachAmounts(0, end);
    DrawCellText(0, 0, -1, dc, QStringLiteral("合      计"), QStringLiteral("MID"), kPaneFormFoot, 0, 0);
    DrawCellText(0, doc->GetAttachColumn(kPaneItemAmount), -1, dc, QString::number(sum, 'f', 2), QStringLiteral("RIGHT"),
                 kPaneFormFoot, 0, 0);
}

// An auxiliary code that the document has not marked as found is drawn in blue. Empty cells and
// all other columns keep the base's colour.
QColor CCkView::CellTextColour(const QoViewDC& dc, int row, int column, const QString& area)
{
    CCwpzDoc* doc = VoucherDoc();
    if (doc && NormalizeAreaName(area) == kPaneText) {
        const int item = doc->AttachItemOfColumn(column);
        const int i = doc->FindAttachRow(row);
        if (item >= 0 && item < kQoAuxGroups && i < doc->AttachedRows().size()) {
            const CCwpzDoc::AttachedRow& a = doc->AttachedRows().at(i);
            if (!a.row.GetStr(CCwBill::ColAux0 + item).isEmpty() && a.found.at(item) != u'1')
                return Qt::blue;
        }
    }
    return CQoFormView::CellTextColour(dc, row, column, area);
}

// Fills a head field by its name from the voucher's header and the current line. A name not listed
// here keeps the words it came with, and any name containing 附件 is blanked.
void CCkView::PrepareHeadNote(CQoFormHeadNote& field, QoViewDC& dc)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc)
        return;
    const QString name = field.Note();
    const QString date = doc->Header().GetStr(CCwBill::ColDate);
    QString words = field.Words();
    // The date is eight digits without separators, cut by position: 20240315 gives 2024, 03 and
    // 15.
    if (name == QStringLiteral("制证年"))
        words = date.left(4);
    else if (name == QStringLiteral("制证月"))
        words = date.mid(4, 2);
    else if (name == QStringLiteral("制证日"))
        words = date.mid(6, 2);
    else if (name.contains(QStringLiteral("附件")))
        words.clear();
    else if (name == QStringLiteral("出纳员"))
        words = CCwpzDoc::LookupOperatorName(doc->Header().GetStr(CCwBill::ColCashier), doc->Db());
    else if (name == QStringLiteral("主体名"))
        words = QStringLiteral("科目：%1").arg(doc->LineAccount().GetName());
    else if (name == QStringLiteral("凭证号"))
        words = doc->Header().GetVoucherSequence() + PrintedPageSuffix(dc);
    else if (name == QStringLiteral("凭证字"))
        words = doc->Header().GetVoucherClassLetters();
    field.GetStr(CQoFormHeadNote::ColWords) = words;
}

// ----------------------------------------------------------------------------- cells

void CCkView::GetCellEditInfo(int row, int column, const QString& area, QString& text, QString& valueType,
                              int& length, int& extra, int)
{
    CCwpzDoc* doc = VoucherDoc();
    // The results are set before any test, so the caller gets an empty text of up to 20 characters
    // when there is no document or the cell lies outside the body.
    text.clear();
    valueType = QStringLiteral("STRING");
    length = 20;
    extra = 0;
    if (doc && NormalizeAreaName(area) == kPaneText)
        doc->GetAttachCellText(row, column, kPaneText, text, valueType, length, extra);
}

// Only stores the text. The dependent figures and the line's total are not touched; CommitCellText
// is the path that does that.
void CCkView::SetCellText(int row, int column, const QString& area, const QString& text)
{
    if (CCwpzDoc* doc = VoucherDoc())
        doc->SetAttachCellText(row, column, area, text);
}

int CCkView::IsCellEditable(int, int column, const QString& area)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || !IsEditMode() || NormalizeAreaName(area) != kPaneText || doc->ReadOnlyFlag() || !ShowsTable())
        return 0;
    // In an editable table the summary can be typed into under every account. The other columns
    // also need the line's account to have its attribute 0 at zero.
    if (doc->AttachItemOfColumn(column) == kPaneItemSummary)
        return 1;
    return doc->LineAccount().GetAttribute(0) == 0 ? 1 : 0;
}

void CCkView::CommitCellText(int row, int column, const QString& area, const QString& text)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || NormalizeAreaName(area) != kPaneText)
        return;
    // The text is stored before OnCellTextChanged runs, because the calculation reads the row's
    // figures back from the document.
    doc->SetAttachCellText(row, column, kPaneText, text);
    OnCellTextChanged(text, row, column, kPaneText);
    // The rows are the voucher's: a change of theirs is a change of the voucher.
    MarkModified();
    if (m_voucherView)
        m_voucherView->MarkModified();
}

// Writes to the document directly and not through CommitCellText, so a calculated figure does not
// start another calculation.
void CCkView::writeItem(int row, int item, double value)
{
    VoucherDoc()->SetAttachCellText(row, VoucherDoc()->GetAttachColumn(item), kPaneText, DoubleToText(value));
}

// Recalculates the figures that depend on the changed cell and then passes the table's total up to
// the voucher line. The cell must already be stored in the document.
void CCkView::OnCellTextChanged(const QString& text, int row, int column, const QString&)
{
    CCwpzDoc* doc = VoucherDoc();
    const int item = doc->AttachItemOfColumn(column);
    // Reads another figure of the same row from the document, with empty or unreadable cells as 0.
    const auto value = [&](int of) {
        QString t, type;
        int width = 0, decimals = 0;
        doc->GetAttachCellText(row, doc->GetAttachColumn(of), kPaneText, t, type, width, decimals);
        return paneValue(t);
    };
    // Bit 0 of the line's bits says that it keeps quantities, bit 1 that it keeps a foreign
    // currency. The matching calculations are skipped when the bit is off.
    const bool quantities = doc->LineBits() & 1;
    const bool currency = doc->LineBits() & 2;
    // One figure of a pair and the amount give the other; a missing price or rate is taken
    // from the amount rather than wiping the amount out.
    const auto pair = [&](int figure, int factor) {
        // Quantity 3 at a price of 2.5 writes the amount 7.50. With no price but an amount of 30,
        // a quantity of 4 writes the price 7.5 and leaves the amount. A negative price or rate
        // stops the calculation.
        const double f = value(figure);
        const double x = value(factor);
        const double amount = value(kPaneItemAmount);
        if (x < -1e-5)
            return;
        if (qAbs(x) > 1e-7 || qAbs(amount) < 1e-7)
            writeItem(row, kPaneItemAmount, RoundDecimal(2, f * x));
        else if (qAbs(f) > 1e-5)
            writeItem(row, factor, qMax(0.0, amount / f));
    };
    // Used when the amount was typed: 100 for a quantity of 8 gives the price 12.5. A zero
    // quantity, or a quotient below zero, gives 0 instead, so there is no division by zero.
    const auto quotient = [&](int figure, int factor) {
        const double f = value(figure);
        const double q = qAbs(f) > 1e-5 ? value(kPaneItemAmount) / f : 0.0;
        writeItem(row, factor, q < -1e-5 ? 0.0 : q);
    };
    if (item == kPaneItemQuantity && quantities) {
        pair(kPaneItemQuantity, kPaneItemPrice);
    } else if (item == kPaneItemPrice && quantities && value(kPaneItemPrice) >= -1e-5) {
        // Unlike a typed quantity, a typed price always rewrites the amount, so a price of 0 makes
        // it 0. A negative price changes nothing.
        writeItem(row, kPaneItemAmount, RoundDecimal(2, value(kPaneItemPrice) * value(kPaneItemQuantity)));
    } else if (item == kPaneItemForeign && currency) {
        pair(kPaneItemForeign, kPaneItemRate);
    } else if (item == kPaneItemRate && currency && value(kPaneItemRate) >= -1e-5) {
        writeItem(row, kPaneItemAmount, RoundDecimal(2, value(kPaneItemRate) * value(kPaneItemForeign)));
    } else if (item == kPaneItemAmount) {
        // Two separate tests, since a line may keep both quantities and a currency; then price and
        // rate are both derived from the amount.
        if (quantities)
            quotient(kPaneItemQuantity, kPaneItemPrice);
        if (currency)
            quotient(kPaneItemForeign, kPaneItemRate);
    } else if (item >= 0 && item < kQoAuxGroups) {
        // An unknown code only sounds a warning. It stays in the row, where CellTextColour shows
        // it in blue.
        const int i = doc->FindAttachRow(row);
        if (!text.trimmed().isEmpty() && i < doc->AttachedRows().size()
            && doc->AttachedRows().at(i).found.at(item) != u'1')
            QApplication::beep();
    }
    SyncLineAmount();
    viewport()->update();
}

// Writes the sum of the attached amounts into the debit or credit cell of the voucher line. It
// works only in edit mode and with a voucher view, whose cursor names the row.
void CCkView::SyncLineAmount()
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || !IsEditMode() || !m_voucherView)
        return;
    const double sum = doc->SumAttachAmounts();
    const int upperKind = doc->KindOf(m_voucherView->CursorColumn());
    // A line without a side takes it from the column the voucher view's cursor is in: credit there
    // means credit, anything else debit. A sum of practically zero decides nothing and the line
    // stays without a side.
    if (doc->LineDirection() == 0 && qAbs(sum) > 1e-4)
        doc->SetLineDirection(upperKind == CCwDoc::KindCredit ? -1 : 1);
    if (doc->LineDirection() == 0)
        return;
    const int row = m_voucherView->CursorRow();
    const int column = doc->ColumnOf(doc->LineDirection() > 0 ? CCwDoc::KindDebit : CCwDoc::KindCredit, 0);
    if (column < 0 || row < 0 || row >= doc->RowCount())
        return;
    const QString text = QString::number(RoundDecimal(2, sum), 'f', 2);
    // The amount is stored first, then the voucher view recalculates its row and redraws its
    // totals from it. A line that already has a side also receives a sum of 0.00, so emptying the
    // table clears the old figure.
    doc->SetCellText(row, column, kPaneText, text);
    m_voucherView->RecalculateRow(0, text, row, column);
    m_voucherView->RedrawTotals();
    m_voucherView->viewport()->update();
}

// The rows belong to the document, so inserting and moving them is left to it, and the pane keeps
// no copy to adjust.
void CCkView::InsertRows(int n)
{
    if (CCwpzDoc* doc = VoucherDoc())
        doc->InsertAttachRow(n);
}

void CCkView::MoveRows(int first, int last, int delta)
{
    if (CCwpzDoc* doc = VoucherDoc())
        doc->ShiftAttachRows(first, last, delta);
}

QString CCkView::GetCellHint(int row, int column, const QString& area)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || NormalizeAreaName(area) != kPaneText || !ShowsTable())
        return QString();
    const bool readOnly = doc->ReadOnlyFlag() != 0;
    // Outside edit mode the hint sends the operator to the amount column of the upper pane, since
    // this one can be edited only from there. A line without a side is told the debit column.
    if (!readOnly && !IsEditMode())
        return QStringLiteral("请将上窗口的编辑框置于") + (doc->LineDirection() < 0 ? QStringLiteral("贷") : QStringLiteral("借"))
            + QStringLiteral("方金额栏处，下窗口方可编辑。");
    const int item = doc->AttachItemOfColumn(column);
    if (item == kPaneItemSummary)
        return readOnly ? QString()
                        : QStringLiteral("若摘要为空，按F2键或双击鼠标，可就近拷贝其它行的摘要。")
                + QStringLiteral("\n若不录入摘要，保存凭证时以上框主凭证分录行的摘要为摘要。")
                + QStringLiteral("\n可以使用右键菜单，隐藏摘要栏。");
    if (item >= 0 && item < kQoAuxGroups) {
        // A pane row with no stored row counts as an empty code and gets the entry hint below.
        const int i = doc->FindAttachRow(row);
        const QString code = i < doc->AttachedRows().size()
                                 ? doc->AttachedRows().at(i).row.GetStr(CCwBill::ColAux0 + item).trimmed()
                                 : QString();
        // The subject the cell holds, described as the account card describes it.
        if (!code.isEmpty())
            return CQoPrj().FormatAsText(doc->Db(), QoAccountSubjects + item, doc->LineUnit(), code);
        return readOnly ? QString()
                        : QStringLiteral("请在此处录入辅助科目代码")
                + QStringLiteral("\n按F2、Enter键或双击鼠标，可调出辅助科目目录框选择辅助科目。")
                + QStringLiteral("\n若要新增和修改辅助科目，调出辅助科目目录框后即可操作。");
    }
    if (item >= kPaneItemQuantity && !readOnly)
        return QStringLiteral("F12：调计算器计算，可返回计算结果。") + QStringLiteral("\nCtrl+F12：调计息器计算，可返回计算结果。")
            + QStringLiteral("\nShift+F12：调计税器计算，可返回计算结果。");
    return QString();
}

// When the pane takes the focus, the voucher view's cursor moves to the amount column of the
// line's side, the cell that SyncLineAmount fills.
void CCkView::focusInEvent(QFocusEvent* event)
{
    CCwpzDoc* doc = VoucherDoc();
    if (doc && m_voucherView && ShowsTable()) {
        int side = doc->LineDirection();
        // A line without a side follows the direction of its account, with debit for zero. The
        // cursor is moved only when it stands in another column.
        if (side == 0)
            side = doc->LineAccount().GetLong(CQoPrj::ColDirection) < 0 ? -1 : 1;
        const int column = doc->ColumnOf(side > 0 ? CCwDoc::KindDebit : CCwDoc::KindCredit, 0);
        if (column >= 0 && m_voucherView->CursorColumn() != column)
            m_voucherView->SetCurrentCell(m_voucherView->CursorRow(), column, 0, kPaneText);
    }
    CQoFormView::focusInEvent(event);
}

// Picks a value for the current cell: a phrase for a summary, a subject for an auxiliary code.
// Figure columns have nothing to pick. The lists also open when the cell cannot be edited, but
// then nothing is stored.
void CCkView::SelectCellValue()
{
    CCwpzDoc* doc = VoucherDoc();
    const int row = CursorRow();
    const int column = CursorColumn();
    if (!doc || NormalizeAreaName(CursorArea()) != kPaneText || !ShowsTable())
        return;
    const bool editable = IsEditMode() && !doc->ReadOnlyFlag() && IsCellEditable(row, column, kPaneText);
    QString text, type;
    int width = 0, decimals = 0;
    doc->GetAttachCellText(row, column, kPaneText, text, type, width, decimals);
    const int item = doc->AttachItemOfColumn(column);
    QString chosen;
    if (item == kPaneItemSummary) {
        if (editable && text.trimmed().isEmpty()) {
            // An empty summary is filled from the nearest row without asking, and the result is
            // read back so that it takes the same commit path below.
            FillFromNearestRow();
            doc->GetAttachCellText(row, column, kPaneText, chosen, type, width, decimals);
        } else {
            CMryLibDlg dlg(doc->Db(), editable, text.trimmed(), this);
            if (QoRunDialog(&dlg) != QDialog::Accepted)
                return;
            chosen = dlg.Phrase();
        }
    } else if (item >= 0 && item < kQoAuxGroups) {
        chosen = text.trimmed();
        if (!PickAccount(doc->LineUnit(), doc->Db(), QoAccountSubjects + item, 0, false, chosen, -1, this))
            return;
        // Only the part before the first space is kept, so a choice of "101 Sales" stores 101.
        chosen = chosen.section(u' ', 0, 0);
    } else {
        return;
    }
    if (!editable || chosen.isEmpty())
        return;
    // Commits as if the value had been typed, so the recalculation and the change marks follow.
    // The cursor then goes behind the last character.
    CommitCellText(row, column, kPaneText, chosen);
    SetCurrentCell(row, column, int(chosen.size()), kPaneText);
    viewport()->update();
}

// ----------------------------------------------------------------------------- commands

void CCkView::BuildContextMenu(QMenu* menu)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc)
        return;
    // New entries go in front of the first entry already in the menu. In an empty menu before is
    // null, the entries are simply appended and the separators are left out.
    QAction* before = menu->actions().value(0);
    // A checked value of -1 makes a plain entry; 0 or more makes a switch, ticked when not 0.
    const auto add = [&](int id, const QString& text, int checked) {
        QAction* action = MakeCommandAction(menu, id, text);
        if (checked >= 0) {
            action->setCheckable(true);
            action->setChecked(checked != 0);
        }
        menu->insertAction(before, action);
    };
    add(CmdPick, QStringLiteral("科目..\tF2"), -1);
    if (IsCommandEnabled(CmdBudgetIndicator))
        add(CmdBudgetIndicator, QStringLiteral("预算指标 ..."), -1);
    add(CmdDetailBook, QStringLiteral("查明细账"), -1);
    if (before)
        menu->insertSeparator(before);
    add(CmdShowSummary, QStringLiteral("显示摘要栏"), doc->ShowSummary());
    // The choice between entry modes is offered only when the document reports auxiliary groups.
    if (doc->GroupCount() > 0)
        add(CmdAttachedMode, QStringLiteral("主附凭证模式"), doc->EntryMode() == 1 ? 1 : 0);
    add(CmdFullNames, QStringLiteral("显示全名"), doc->FullNames());
    add(CmdPrintWithVoucher, QStringLiteral("附表与凭证同时打印"), doc->PrintAttached());
    if (before)
        menu->insertSeparator(before);
}

// Only the two commands that need more than a document are tested here; any other is reported as
// enabled, and IsCmdAvailable applies its own conditions.
int CCkView::IsCommandEnabled(int commandId)
{
    CCwpzDoc* doc = VoucherDoc();
    const bool body = NormalizeAreaName(CursorArea()) == kPaneText && ShowsTable();
    switch (commandId) {
    case CmdBudgetIndicator:
        // Needs the cursor in the table, data type 5 and an installed indicator hook; without the
        // hook the command could do nothing.
        return body && doc && FindDataType(5, true) && CwEditorHooks().indicatorBalance ? 1 : 0;
    case CmdDetailBook:
        return body && doc && GetQoListServices().CheckModuleRight(doc->ModuleNumber(), 30, false) ? 1 : 0;
    default:
        return 1;
    }
}

bool CCkView::IsCmdAvailable(int commandId)
{
    switch (commandId) {
    case CmdPick:
        return ShowsTable() && NormalizeAreaName(CursorArea()) == kPaneText;
    case CmdBudgetIndicator:
    case CmdDetailBook:
        return IsCommandEnabled(commandId) != 0;
    // The switches and pane changes do not depend on the cell, so they remain available while the
    // greeting is shown.
    case CmdShowSummary:
    case CmdAttachedMode:
    case CmdFullNames:
    case CmdPrintWithVoucher:
    case CmdOtherPane:
    case CmdNextPane:
        return VoucherDoc() != nullptr;
    default:
        return CQoFormView::IsCmdAvailable(commandId);
    }
}

// True means the command is handled, even when the cell did not allow it and nothing happened.
bool CCkView::RunCommand(int commandId)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc)
        return CQoFormView::RunCommand(commandId);
    switch (commandId) {
    case CmdPick:
        if (IsCmdAvailable(CmdPick))
            SelectCellValue();
        return true;
    case CmdBudgetIndicator:
        OnBudgetIndicator();
        return true;
    case CmdDetailBook:
        ShowDetailBook();
        return true;
    case CmdShowSummary:
        doc->SetShowSummary(!doc->ShowSummary());
        // The summary switch changes the number of columns, so the current line is run again to
        // rebuild the layout.
        RunDocLineCommand(m_voucherView ? m_voucherView->CursorRow() : 0, kPaneText);
        return true;
    case CmdPrintWithVoucher:
        doc->SetPrintAttached(!doc->PrintAttached());
        return true;
    case CmdAttachedMode:
    case CmdFullNames:
        // The voucher view owns the switches of the whole voucher.
        if (m_voucherView && m_voucherView->IsCmdAvailable(commandId))
            return m_voucherView->RunCommand(commandId);
        // Reached only when there is no voucher view or it does not offer the command; the
        // document's mode then flips between 1 and 0 directly.
        if (commandId == CmdAttachedMode)
            doc->SetAttachedMode(doc->EntryMode() == 1 ? 0 : 1);
        return true;
    case CmdOtherPane:
    case CmdNextPane:
        if (m_voucherView)
            m_voucherView->setFocus();
        return true;
    default:
        return CQoFormView::RunCommand(commandId);
    }
}

// ----------------------------------------------------------------------------- completion lists

int CCkView::GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area)
{
    // Fills the completion list for an editable summary or auxiliary cell and returns 1 when it
    // has entries. Mode 0, figure columns and cells that cannot be edited give 0 before the list
    // is touched.
    size = QSize(300, 200);
    CCwpzDoc* doc = VoucherDoc();
    if (mode == 0 || !doc || NormalizeAreaName(area) != kPaneText || !IsCellEditable(row, column, area))
        return 0;
    const int item = doc->AttachItemOfColumn(column);
    if (item != kPaneItemSummary && !(item >= 0 && item < kQoAuxGroups))
        return 0;
    CViewListBox* box = ValueListBox();
    box->clear();
    QString text, type;
    int width = 0, decimals = 0;
    doc->GetAttachCellText(row, column, kPaneText, text, type, width, decimals);
    CQodbs* db = doc->Db();
    if (item == kPaneItemSummary) {
        QStringList phrases;
        if (ListSummaryPhrases(db, text, phrases) > 0)
            box->addItems(phrases);
    } else {
        QList<CQords> subjects;
        // The typed text is trimmed and put in capitals for the search among the subjects of the
        // column's group in the line's unit.
        CQoPrj().Search(db, QoAccountSubjects + item, doc->LineUnit(), text.trimmed().toUpper(), subjects);
        const auto& rules = CwEditorHooks().matchEntryRules;
        // The installed rules see the found subjects before they are listed, but only for vouchers
        // of the accounting module.
        if (rules && doc->ModuleNumber() == QoModuleAccounting) {
            // The line as far as the rules read it: its unit and account.
            CCwBill line;
            line.SetUnit(doc->LineUnit());
            line.SetAccountCodes(doc->LineAccount().GetCode().trimmed());
            rules(doc, line, item, subjects);
        }
        for (const CQords& subject : std::as_const(subjects))
            box->addItem(QStringLiteral("%1 %2").arg(subject.GetCode().trimmed(), subject.GetName().trimmed()));
    }
    if (box->count() > 0)
        return 1;
    // With no match the list is hidden, so the entries of an earlier search do not stay on screen.
    result = 0;
    HideValueList(true);
    return 0;
}

// Prepares the typed or chosen text before it is stored. A summary also has its use counted, with
// the text as it was before the base normalised it.
int CCkView::NormalizeInput(QString& text)
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || NormalizeAreaName(CursorArea()) != kPaneText)
        return CQoFormView::NormalizeInput(text);
    const int item = doc->AttachItemOfColumn(CursorColumn());
    if (item == kPaneItemSummary)
        IncrementSummaryUseCount(doc->Db(), text);
    CQoFormView::NormalizeInput(text);
    // The list shows "code name"; the row keeps the code.
    if (item >= 0 && item < kQoAuxGroups)
        text = GetFirstWord(text);
    return 1;
}

// Lets the base's lookup run only where something is missing: an auxiliary cell that is empty or
// holds a code CheckAccount does not confirm, or an empty summary. A confirmed code, a filled
// summary and any figure give 0.
int CCkView::LookupCellValue()
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc || NormalizeAreaName(CursorArea()) != kPaneText || !ShowsTable())
        return 0;
    const int item = doc->AttachItemOfColumn(CursorColumn());
    QString text, type;
    int width = 0, decimals = 0;
    doc->GetAttachCellText(CursorRow(), CursorColumn(), kPaneText, text, type, width, decimals);
    text = text.trimmed();
    if (item >= 0 && item < kQoAuxGroups) {
        const QString unit = doc->LineUnit();
        if (!text.isEmpty() && CQoPrj().CheckAccount(doc->Db(), QoAccountSubjects + item, &text, &unit) == 1)
            return 0;
    } else if (item != kPaneItemSummary || !text.isEmpty()) {
        return 0;
    }
    return CQoFormView::LookupCellValue();
}

// ----------------------------------------------------------------------------- indicator, book

void CCkView::OnBudgetIndicator()
{
    // Lets the installed hook show or choose a budget indicator for the current row and copies the
    // chosen subjects into the row. It stops when the pane row has no stored row or the voucher's
    // header does not pass its check.
    CCwpzDoc* doc = VoucherDoc();
    const auto& pickIndicator = CwEditorHooks().indicatorBalance;
    if (!doc || !pickIndicator || !CanEditCommand(CmdBudgetIndicator))
        return;
    const int row = CursorRow();
    const int i = doc->FindAttachRow(row);
    if (i >= doc->AttachedRows().size())
        return;
    if (!doc->CheckHeader()) {
        CQodbs* db = doc->Db();
        // The reason is shown only when the connection is set to show errors; otherwise the
        // command ends silently.
        if (db && db->GetShowErrors()) {
            const QString error = db->GetLastError();
            QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
        }
        return;
    }
    const bool editable = !doc->ReadOnlyFlag() && IsEditMode();
    // The hook receives a copy with the line's unit filled in, so the stored row changes only
    // through the loop below. A read-only voucher can be looked at, but nothing is taken over.
    CCwBill line(doc->AttachedRows().at(i).row);
    line.SetUnit(doc->LineUnit());
    CCwBill chosen;
    if (!pickIndicator(doc, editable, line, chosen, this) || !editable)
        return;
    // The indicator's subjects complete the row: a code already within the indicator's stays.
    bool changed = false;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        const QString code = chosen.GetStr(CCwBill::ColAux0 + g).trimmed();
        const int column = doc->GetAttachColumn(g);
        // An indicator code 10 leaves a row's 1001 alone, since that is the finer code, but
        // replaces 20 or an empty cell. Groups without a column of their own in the table are
        // skipped.
        if (code.isEmpty() || doc->AttachItemOfColumn(column) != g
            || line.GetStr(CCwBill::ColAux0 + g).trimmed().startsWith(code))
            continue;
        doc->SetAttachCellText(row, column, kPaneText, code);
        OnCellTextChanged(code, row, column, kPaneText);
        changed = true;
    }
    // Without an accepted code neither view is marked as modified.
    if (!changed)
        return;
    SetCurrentCell(row, CursorColumn(), 0, kPaneText);
    MarkModified();
    if (m_voucherView)
        m_voucherView->MarkModified();
    viewport()->update();
}

// The detail book is asked for by unit and account key. The line's account is set before the key
// is made; a pane row with no stored row gives a key without auxiliary codes.
QStringList CCkView::DetailBookConditions()
{
    CCwpzDoc* doc = VoucherDoc();
    if (!doc)
        return {};
    const int i = doc->FindAttachRow(CursorRow());
    CCwBill row = i < doc->AttachedRows().size() ? doc->AttachedRows().at(i).row : CCwBill();
    row.GetStr(CCwBill::ColAccount) = doc->LineAccount().GetCode().trimmed();
    return {doc->LineUnit(), row.AccountKey()};
}

void CCkView::ShowDetailBook()
{
    CCwpzDoc* doc = VoucherDoc();
    // The conditions and the right are tested again, since the command can also be run without
    // going through the menu.
    if (!doc || !CanEditCommand(CmdDetailBook) || !GetQoListServices().CheckModuleRight(doc->ModuleNumber(), 30, true))
        return;
    OpenDetailBook(DetailBookConditions());
}

// Opens the ledger document for the given conditions and hands back what OpenDocumentForKey
// returns.
CVrlDoc* CCkView::OpenDetailBook(const QStringList& conditions)
{
    return OpenDocumentForKey(104, QStringLiteral("标准账簿"), conditions);
}
