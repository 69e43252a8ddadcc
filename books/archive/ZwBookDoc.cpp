/*
 * Lays out, shows and exports the annual book archive: an enable sheet, an index and the ledger
 * pages, numbered continuously. AskConditions or ExportAll sets the choices, and PreparePageSets
 * then works out how many lines fit a page and at which page a book starts. SelectItem picks an
 * item and loads its lines, and QueryRows turns the current page into cells according to variant.
 * The prepared card is shared by the parts and its fonts decide the line counts, so PrepareCard
 * must have run for a part before its heights are used. The index, the footers and the page count
 * agree only while linesPerPage, kinds and months stay as PreparePageSets left them.
 */
#include "books/archive/ZwBookDoc.h"

#include "books/archive/ArchiveLayout.h"
#include "books/archive/ZwBookDlg.h"
#include "codetables/CQoArchive.h"
#include "codetables/QosetServices.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/export/PdfWriter.h"
#include "controls/lists/CtrlThread.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "shell/ModuleIds.h"
#include "shell/QoDataType.h"
#include "views/ViewDialogs.h"
#include "views/VrlCardView.h"

#include <QDialog>

namespace {

// Paper and margins are kept in tenths of a millimetre, font heights in their own units: 28 of
// those to every 100 tenths.
constexpr int kCardUnitsPer100 = 28;

// Horizontal positions are hundredths of the page width: a cell that reaches 100 gets the outer
// border 2, one that ends before it the inner border 1.
int borderRight(int right)
{
    return right >= 100 ? 2 : 1;
}

QString amountText(double value, int minDecimals, int maxDecimals)
{
    return FormatNumberPrefixed(0, minDecimals, maxDecimals, false, QString(), value);
}

} // namespace

CZwBookDoc::CZwBookDoc() = default;

bool CZwBookDoc::IsCashier() const
{
    return m_module == QoModuleCashier;
}

// ----------------------------------------------------------------------------- conditions

void CZwBookDoc::InitDefaults()
{
    // The card's settings are kept per kind: ten times the template's key plus the part.
    if (m_request.flag == 0)
        m_request.flag = kTemplateKey;
    // Conditions() is taken by reference, so the default texts replace a list of the wrong length
    // in place and ReadArchiveConditions gets the ten texts it needs.
    QStringList& c = Conditions();
    if (c.size() != kConditionCount)
        c = DefaultArchiveConditionTexts(GetQosetServices().GetClosedPeriodText(false));
    // Assigns only the CwArchiveConditions part of the document; its other members are untouched.
    static_cast<CwArchiveConditions&>(*this) = ReadArchiveConditions(c);
    pageOffset = 0;
    itemPages = 1;
    currentPage = 0;
    // A negative result counts as no groups, and the dialog then offers no auxiliary books.
    groupCount = qMax(0, LoadAuxiliaryGroupList(m_db, m_module, groups, 0));
}

void CZwBookDoc::SaveConditions()
{
    // The texts are renewed from the members before the base class saves.
    Conditions() = ArchiveConditionTexts(*this);
    CVrlCardDoc::SaveConditions();
}

int CZwBookDoc::AskConditions(int)
{
    // The dialog works on a copy of the unit code and on its own members, so a cancel leaves the
    // unit and the conditions as they were.
    QString unit = GetUnitCode();
    CZwBookDlg dlg(&unit, m_db, m_module);
    dlg.year = year;
    dlg.groupCount = groupCount;
    dlg.doc = this;
    for (int k = 0; k < 3; ++k) {
        dlg.operatorColumns[k] = operatorColumns[k];
        dlg.kinds[k] = kinds[k];
    }
    dlg.attachmentsColumn = attachmentsColumn;
    dlg.spacing = spacing;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    SetUnit(unit);
    year = dlg.year;
    for (int k = 0; k < 3; ++k) {
        operatorColumns[k] = dlg.operatorColumns[k];
        kinds[k] = dlg.kinds[k];
    }
    attachmentsColumn = dlg.attachmentsColumn;
    spacing = dlg.spacing;
    // The dialog hides these boxes from the cashier, so the result is fixed here: the first
    // operator column alone.
    if (IsCashier()) {
        operatorColumns[0] = 1;
        operatorColumns[1] = operatorColumns[2] = 0;
    }
    // Declared outside the block, so the wait window is gone before a message can appear.
    int ready = 0;
    {
        CQoWaitWnd wait;
        ready = PreparePageSets();
    }
    // Numbering only the books that fit would print a year with pages missing; a page that
    // holds too few lines at all is refused with the same words rather than in silence.
    if (ready <= 0)
        QoShowMessage(QStringLiteral("每页行数太少，容纳不下账页标题！"), QoMsgKind::Error);
    // Both 0 (too few lines) and -1 (the page index could not be built) end as a refusal.
    return ready > 0 ? 1 : 0;
}

// ----------------------------------------------------------------------------- the card

QString CZwBookDoc::GetCardTitle(QString& text, int part)
{
    // Sets the part's default margins and fonts as well as its title. The margins are 25 mm on the
    // left, 15 mm at the top and on the right and 10 mm at the bottom.
    card.SetDefaults();
    card.paperLeft = 250;
    card.paperTop = 150;
    card.paperRight = 150;
    card.paperBottom = 100;
    card.orientation = 1;
    card.titleFont.height = 26;
    switch (part) {
    case PartEnable:
        card.bodyFont.faceName = QStringLiteral("楷体");
        card.bodyFont.height = 18;
        text = QStringLiteral("账簿启用表");
        break;
    case PartIndex:
        card.bodyFont.faceName = QStringLiteral("仿宋");
        card.bodyFont.height = 16;
        text = QStringLiteral("账簿目录");
        break;
    default:
        card.bodyFont.faceName = QStringLiteral("宋体");
        card.bodyFont.height = 14;
        // The names with # are variables: DefineVariables sets #prj_name for the cashier and
        // #book_name for the other modules, so both places must test the same condition.
        text = IsCashier() ? QStringLiteral("#co_name#prj_name账页") : QStringLiteral("#co_name#book_name");
        break;
    }
    return text;
}

int CZwBookDoc::GetTitleHeight(int)
{
    // The height is in tenths of a body line, the scale on which a row is 10 high: a title of 26
    // over a body of 14 gives 260 / 14 = 18. The maximum keeps a zero font height from dividing by
    // zero.
    return qAbs(card.titleFont.height) * 10 / qMax(1, qAbs(card.bodyFont.height));
}

void CZwBookDoc::PrepareCard(int part)
{
    variant = part;
    // GetCardTitle has to run before Prepare, because it sets the body and title fonts from which
    // GetTitleHeight computes its argument.
    QString title;
    GetCardTitle(title, part);
    card.Prepare(m_db, GetKelApp()->PrinterName(), CardKind(), GetTitleHeight(part), title, titleCell);
}

int CZwBookDoc::lineHeight() const
{
    // The fraction is cut off: a font of 14 with a spacing of .4 gives 19.6, so 19.
    return int(qAbs(card.bodyFont.height) * (1 + spacing));
}

int CZwBookDoc::usableHeight() const
{
    // The paper's length less its margins is converted to font units before the title is taken
    // off. A length of 2970 with the default margins and title gives 2720 * 28 / 100 = 761, less
    // 26 = 735.
    return (card.paperLength - card.paperTop - card.paperBottom) * kCardUnitsPer100 / 100 - qAbs(card.titleFont.height);
}

// Gives 1 when the archive can be numbered, 0 when a page holds too few lines and -1 when the page
// index fails. The index card is prepared last and stays in place, so PrepareCard must run again
// before ledger pages are drawn.
int CZwBookDoc::PreparePageSets()
{
    PrepareCard(PartLedger);
    spacing = qAbs(spacing);
    int h = lineHeight();
    if (h <= 0)
        return 0;
    // One line's height stays free for the page number.
    linesPerPage = (usableHeight() - h) / h;
    // A title line, the two rows of the column header and one book line already take four. With
    // 735 units and lines of 19 the result is 716 / 19 = 37.
    if (linesPerPage < 4)
        return 0;
    // Kept as a member because loadBookLines and drawEnableSheet use the same months later.
    months = CVrlMonth(m_db, m_module, year);
    if (BuildArchivePageIndex(m_db, m_module, kinds, linesPerPage, &months, year, GetUnitCode(), books, startPages,
                              pageCounts)
        < 0)
        return -1;
    // Start pages count from 0, so the last start plus the last count is the total: starts 0 and 3
    // with counts 3 and 2 give 5. last() must not be called on an empty list.
    ledgerPages = books.isEmpty() ? 0 : startPages.last() + pageCounts.last();
    PrepareCard(PartIndex);
    h = lineHeight();
    linesPerIndexPage = h > 0 ? usableHeight() / h : 0;
    if (linesPerIndexPage < 3)
        return 0;
    indexPages = ArchiveIndexPageCount(int(books.size()), linesPerIndexPage);
    return 1;
}

QString CZwBookDoc::BuildBookName() const
{
    return ArchiveBookName(kinds, IsCashier());
}

void CZwBookDoc::DefineVariables()
{
    CVrlCardDoc::DefineVariables();
    if (IsCashier()) {
        // The name comes from cashierAccount, which loadBookLines fills for the current item.
        SetVariable(QStringLiteral("#prj_name"), cashierAccount.GetAttributeName(QoAccountCashier, 1),
                    QStringLiteral("账户名称"));
        return;
    }
    // One chosen kind gives the title its own name; with several the general title is used. Kinds
    // {0, 1, 0} leave chosen at 1 and only at 1.
    int chosen = 0, only = -1;
    for (int k = 0; k < 3; ++k) {
        if (kinds[k]) {
            ++chosen;
            only = k;
        }
    }
    SetVariable(QStringLiteral("#book_name"), chosen == 1 ? ArchiveBookKindName(only) : QStringLiteral("会计账页"),
                QStringLiteral("动态账簿标题"));
}

void CZwBookDoc::GetColumnWidths(int bits, int w[kWidths]) const
{
    ArchiveColumnWidths(bits, IsCashier(), attachmentsColumn != 0, operatorColumns, w);
}

// ----------------------------------------------------------------------------- the page

void CZwBookDoc::cell(const QString& text, int alignment, int left, int top, int right, int bottom, int bl, int bt,
                      int br, int bb)
{
    // Takes the four edges and turns them into position and size. A row is 10 high and the page
    // 100 wide; the borders are 2 on the outside of a table, 1 inside it and 0 for none.
    CVrlCell c;
    c.AppendTo(cells, text, 0, alignment, 0, 2, 2, 1, QRect(left, top, right - left, bottom - top), bl, bt, br, bb);
}

void CZwBookDoc::QueryRows()
{
    AfterLoad();
    // The list holds the cells of one page only, so it is emptied before the page is drawn.
    cells.clear();
    switch (variant) {
    case PartEnable: drawEnableSheet(); return;
    case PartIndex: drawIndexPage(); return;
    default: break;
    }
    int i = linesPerPage * currentPage;
    for (; i < linesPerPage * (currentPage + 1); ++i) {
        // Past the end of the book blank rows fill the page, which keeps the footer at the bottom.
        if (i >= lines.size()) {
            drawBlankLine(i);
            continue;
        }
        const int tag = lines.at(i).nEntry;
        if (tag == CwEntryBook) {
            drawBookLine(i);
        } else if (tag == CwEntryTitle) {
            drawHeadingLine(i);
        } else if (tag == CwEntryHeading) {
            // The column header is two rows high, so the line after its entry is passed over as
            // well.
            drawColumnHeader(i);
            ++i;
        } else {
            // A filler before a book that starts on the next page ends this one.
            break;
        }
    }
    // i is now the row after the last one drawn. On a full page that is the line PreparePageSets
    // left free for the page number.
    drawPageFooter(i);
}

void CZwBookDoc::drawEnableSheet()
{
    const QString labels[] = {QStringLiteral("单位名称"), QStringLiteral("账簿名称"), QStringLiteral("账簿编码"),
                              QStringLiteral("账簿页数"), QStringLiteral("启用时间")};
    // The page count is that of the ledger pages, without this sheet and the index, and the date
    // is that of month 01 of the year. The book code stays blank.
    const QString values[] = {QStringLiteral("#co_name"), BuildBookName(), QString(),
                              QStringLiteral("%1页").arg(ledgerPages),
                              FormatDateText(months.GetPeriodDate(year + QStringLiteral("01"), false))};
    // These rows end at 80, which leaves the right fifth for the seal box beside them.
    for (int r = 0; r < 5; ++r) {
        const int top = r == 0 ? 2 : 1;
        cell(labels[r], 6, 0, 10 * r, 10, 10 * r + 10, 2, top, 1, 1);
        cell(values[r], 6, 10, 10 * r, 80, 10 * r + 10, 1, top, 1, 1);
    }
    cell(QStringLiteral("单位公章"), 6, 80, 0, 100, 50, 1, 2, 2, 1);
    cell(QStringLiteral("单位负责人"), 6, 0, 50, 30, 60, 2, 1, 1, 1);
    cell(QStringLiteral("#co_master"), 6, 30, 50, 50, 60, 1, 1, 1, 1);
    cell(QStringLiteral("财务负责人"), 6, 50, 50, 80, 60, 1, 1, 1, 1);
    cell(QStringLiteral("#co_manager"), 6, 80, 50, 100, 60, 1, 1, 2, 1);
    const QString heads[] = {QStringLiteral("记账人员"), QStringLiteral("接管日期"), QStringLiteral("移交日期"),
                             QStringLiteral("监交人员")};
    for (int j = 0; j < 4; ++j)
        cell(heads[j], 6, 20 * j, 60, 20 * j + 20, 70, j == 0 ? 2 : 1, 1, 1, 1);
    // The first of the six rows carries the small captions and the rest are empty boxes. Columns 0
    // and 3 are split in two halves, columns 1 and 2 into year, month and day of widths 10, 5 and
    // 5.
    for (int r = 0; r < 6; ++r) {
        const int y = 70 + 10 * r;
        const int bottom = r == 5 ? 2 : 1;
        for (int j : {0, 3}) {
            for (int s = 0; s < 2; ++s) {
                const QString text = r > 0 ? QString() : s == 0 ? QStringLiteral("职务") : QStringLiteral("姓名");
                cell(text, 6, 20 * j + 10 * s, y, 20 * j + 10 * s + 10, y + 10, j == 0 && s == 0 ? 2 : 1, 1, 1, bottom);
            }
        }
        for (int j : {1, 2}) {
            const int x = 20 * j;
            cell(r == 0 ? QStringLiteral("年") : QString(), 6, x, y, x + 10, y + 10, 1, 1, 1, bottom);
            cell(r == 0 ? QStringLiteral("月") : QString(), 6, x + 10, y, x + 15, y + 10, 1, 1, 1, bottom);
            cell(r == 0 ? QStringLiteral("日") : QString(), 6, x + 15, y, x + 20, y + 10, 1, 1, 1, bottom);
        }
    }
    // Spans the heading row and the six rows below it, from 60 to 130, and so closes the table at
    // the lower right.
    cell(QStringLiteral("印花税票粘贴处"), 6, 80, 60, 100, 130, 1, 1, 2, 2);
}

void CZwBookDoc::drawIndexPage()
{
    const int n = int(books.size());
    const int rows = linesPerIndexPage;
    const int first = 2 * rows * currentPage;
    // The books of the page are split evenly over the two sides, the left one taking the odd book.
    // With 20 rows and 47 books the second page starts at 40 and has 7 left: (7 + 1) / 2 = 4, so
    // 40 to 43 stand left and 44 to 46 right.
    const int half = (qMin(2 * rows * (currentPage + 1), n) - first + 1) / 2;
    for (int side = 0; side < 2; ++side) {
        const int x = 50 * side;
        cell(QStringLiteral("代码"), 6, x, 0, x + 5, 10, 2, 2, 1, 1);
        cell(QStringLiteral("科目名称"), 6, x + 5, 0, x + 45, 10, 1, 2, 1, 1);
        cell(QStringLiteral("页码"), 6, x + 45, 0, x + 50, 10, 1, 2, 2, 1);
        for (int r = 0; r < rows; ++r) {
            const int k = first + side * half + r;
            // Rows without a book are still drawn with empty texts, so the grid is complete on a
            // short page.
            const bool shown = r < half && k < n;
            const int y = 10 + 10 * r;
            const int bottom = r == rows - 1 ? 2 : 1;
            cell(shown ? books.at(k).GetCode().trimmed() : QString(), 6, x, y, x + 5, y + 10, 2, 1, 1, bottom);
            cell(shown ? books.at(k).GetName() : QString(), 0, x + 5, y, x + 45, y + 10, 1, 1, 1, bottom);
            // Start pages count from 0 and printed numbers from 1; the footer adds the same 1.
            cell(shown ? QString::number(startPages.value(k) + 1) : QString(), 6, x + 45, y, x + 50, y + 10, 1, 1, 2,
                 bottom);
        }
    }
}

QString CZwBookDoc::itemTitle(int nTab, const QString& code) const
{
    CQoPrj item;
    // An item that cannot be loaded is shown by its bare code.
    if (item.LoadBranch(m_db, nTab, GetUnitCode(), code) <= 0)
        return code;
    QString text = QStringLiteral("%1 %2").arg(code, item.GetName());
    const QString extra = item.GetQuantityCurrencyText();
    if (!extra.isEmpty())
        text += QStringLiteral("(%1)").arg(extra);
    return text;
}

void CZwBookDoc::drawHeadingLine(int i)
{
    const CCwPage& line = lines.at(i);
    QStringList items;
    if (!line.sKNO.isEmpty())
        items << QStringLiteral("科目：") + itemTitle(m_module, line.sKNO);
    // The account type of an auxiliary group is QoAccountSubjects plus the group's index, the same
    // index that sK and groups use.
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (!line.sK[g].isEmpty())
            items << groups.value(g).GetName() + QStringLiteral("：") + itemTitle(QoAccountSubjects + g, line.sK[g]);
    }
    // Inside a page a heading is set off from a different kind of line above it, and a different
    // kind of line below closes it. The first row of a page gets no top border.
    const int top = row(i) != 0 && tagAt(i - 1) != line.nEntry ? 2 : 0;
    const int bottom = i + 1 < lines.size() && tagAt(i + 1) != line.nEntry ? 2 : 0;
    const int y = 10 * row(i);
    // value() gives an empty text when the heading has fewer than two items, so both halves are
    // drawn in any case.
    cell(items.value(0), 0, 0, y, 50, y + 10, 0, top, 0, bottom);
    cell(items.value(1), 2, 50, y, 100, y + 10, 0, top, 0, bottom);
}

void CZwBookDoc::drawColumnHeader(int i)
{
    const int bits = lines.at(i).nBz;
    int w[kWidths];
    GetColumnWidths(bits, w);
    const bool quantity = bits & CwLayoutQuantity;
    const bool foreign = bits & CwLayoutForeign;
    const int y = 10 * row(i);
    // The year stands over month and day, which are both w[WDay] wide, hence twice that width.
    cell(year + QStringLiteral("年"), 6, 0, y, 2 * w[WDay], y + 10, 2, 2, 1, 1);
    cell(QStringLiteral("月"), 6, 0, y + 10, w[WDay], y + 20, 2, 1, 1, 1);
    cell(QStringLiteral("日"), 6, w[WDay], y + 10, 2 * w[WDay], y + 20, 1, 1, 1, 1);
    int x = 2 * w[WDay];
    // Draws a cell over both header rows and moves x on. The order of these calls is the order of
    // the columns, and drawBookLine must put the same widths in the same order.
    const auto full = [&](const QString& text, int width) {
        cell(text, 6, x, y, x + width, y + 20, 1, 2, borderRight(x + width), 1);
        x += width;
    };
    full(QStringLiteral("凭证\\号码"), w[WVoucher]);
    if (IsCashier())
        full(QStringLiteral("票据号"), w[WBill]);
    full(QStringLiteral("摘        要"), w[WSummary]);
    if (!quantity && !foreign) {
        full(QStringLiteral("借方"), w[WAmount]);
        full(QStringLiteral("贷方"), w[WAmount]);
        // One caption covers two columns: under it drawBookLine puts the direction and then the
        // balance.
        full(QStringLiteral("余额"), w[WAmount] + w[WDirection]);
    } else {
        const QString names[] = {QStringLiteral("借    方"), QStringLiteral("贷    方"), QStringLiteral("余    额")};
        const QString subNames[] = {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("外币"),
                                    QStringLiteral("汇率"), QStringLiteral("金额")};
        // A width of 0 marks a column the layout lacks, and the loops skip it. Foreign amount and
        // rate share the widths of quantity and price.
        const int subWidths[] = {quantity ? w[WQuantity] : 0, quantity ? w[WPrice] : 0, foreign ? w[WQuantity] : 0,
                                 foreign ? w[WPrice] : 0, w[WAmount]};
        // Must equal the sum of subWidths, or the captions and their sub-columns drift apart.
        // Widths of 6, 5 and 9 give 20 for quantity alone and 31 with foreign currency too.
        const int groupWidth = (w[WQuantity] + w[WPrice]) * (quantity && foreign ? 2 : 1) + w[WAmount];
        for (int g = 0; g < 3; ++g) {
            cell(names[g], 6, x, y, x + groupWidth, y + 10, 1, 2, g == 2 ? 2 : 1, 1);
            int sx = x;
            for (int k = 0; k < 5; ++k) {
                if (subWidths[k] == 0)
                    continue;
                cell(subNames[k], 6, sx, y + 10, sx + subWidths[k], y + 20, 1, 1, g == 2 && k == 4 ? 2 : 1, 1);
                sx += subWidths[k];
            }
            x += groupWidth;
        }
    }
    if (attachmentsColumn && w[WAttachments])
        full(QStringLiteral("附\\件\\数"), w[WAttachments]);
    const QString operators[] = {QStringLiteral("操作"), QStringLiteral("审核"), QStringLiteral("出纳")};
    for (int c = 0; c < 3; ++c) {
        if (operatorColumns[c] && w[WOperator])
            full(operators[c], w[WOperator]);
    }
}

void CZwBookDoc::drawBookLine(int i)
{
    // A copy, because the signs of the balance may be turned below and lines must stay unchanged
    // for the next drawing of the page.
    CCwPage line = lines.at(i);
    int w[kWidths];
    GetColumnWidths(line.nBz, w);
    const bool quantity = line.nBz & CwLayoutQuantity;
    const bool foreign = line.nBz & CwLayoutForeign;
    const int previous = tagAt(i - 1);
    // Under another book line or the column header the upper border is an inner one; after
    // anything else the line starts a table and gets the outer border.
    const int top = i == 0 || (previous != CwEntryBook && previous != CwEntryHeading) ? 2 : 1;
    const int y = 10 * row(i);
    int x = 0;
    // A negative right border means that the position decides, through borderRight; the caller
    // passes one only to override that.
    const auto put = [&](const QString& text, int width, int alignment, int left = 1, int right = -1) {
        cell(text, alignment, x, y, x + width, y + 10, left, top, right >= 0 ? right : borderRight(x + width), 1);
        x += width;
    };
    // The date text is year, month and day without separators: "20231205" gives 12 and 05.
    put(line.sT.mid(4, 2), w[WDay], 6, 2);
    put(line.sT.mid(6, 2), w[WDay], 6);
    put(line.sCER, w[WVoucher], 6);
    if (IsCashier())
        put(line.sDH, w[WBill], 6);
    put(line.sMRY, w[WSummary], 0);
    if (!quantity && !foreign) {
        const QString direction = line.GetDirection(0);
        // Values lie in three groups of five: debit from 0, credit from 5, balance from 10. The
        // amount is the fifth of a group, hence 4, 9 and 14.
        put(amountText(line.At(4), 2, 2), w[WAmount], 2);
        put(amountText(line.At(9), 2, 2), w[WAmount], 2);
        put(direction, w[WDirection], 6);
        put(amountText(line.At(14), 2, 2), w[WAmount], 2);
    } else {
        // These layouts have no direction column, so a credit account's balance is shown with its
        // sign turned: -500 prints as 500. Only quantity, foreign amount and amount are turned;
        // price and rate at 11 and 13 keep their sign.
        if (line.nBz & CwLayoutCredit) {
            for (int k : {10, 12, 14})
                line.Set(k, -line.At(k));
        }
        const int subWidths[] = {quantity ? w[WQuantity] : 0, quantity ? w[WPrice] : 0, foreign ? w[WQuantity] : 0,
                                 foreign ? w[WPrice] : 0, w[WAmount]};
        for (int g = 0; g < 3; ++g) {
            for (int k = 0; k < 5; ++k) {
                if (subWidths[k] == 0)
                    continue;
                // Quantities show decimals only as needed. Prices, foreign amounts and rates have
                // 2 to 6, and amounts exactly 2.
                const int minDecimals = k == 0 ? 0 : 2;
                const int maxDecimals = k == 4 ? 2 : 6;
                put(amountText(line.At(5 * g + k), minDecimals, maxDecimals), subWidths[k], 2, 1,
                    g == 2 && k == 4 ? 2 : 1);
            }
        }
    }
    if (attachmentsColumn && w[WAttachments])
        put(line.nPN ? QString::number(line.nPN) : QString(), w[WAttachments], 6);
    for (int c = 0; c < 3; ++c) {
        if (operatorColumns[c] && w[WOperator])
            put(line.sOPR[c], w[WOperator], 6);
    }
}

void CZwBookDoc::drawBlankLine(int i)
{
    const int y = 10 * row(i);
    // The only border is the upper one of the first blank row after a book line, which closes the
    // table above.
    cell(QString(), 6, 0, y, 100, y + 10, 0, tagAt(i - 1) == CwEntryBook ? 2 : 0, 0, 0);
}

void CZwBookDoc::drawPageFooter(int i)
{
    const int y = 10 * row(i);
    // A book that ends on the page's last row closes its table with a single line here: the
    // PDF draws no bottom line of a row above the last.
    const int top = i > 0 && tagAt(i - 1) == CwEntryBook ? (i < lines.size() ? 2 : 1) : 0;
    // pageOffset is the number of pages before this item, so numbering runs on from book to book
    // and matches the index.
    cell(QStringLiteral("第 %1 页").arg(pageOffset + currentPage + 1), 6, 0, y, 100, y + 10, 0, top, 0, 0);
}

// ----------------------------------------------------------------------------- items and pages

void CZwBookDoc::loadBookLines()
{
    if (IsCashier()) {
        CQoPrj finder;
        QList<CQords> rows;
        // Cleared before the search, so an account that is not found cannot leave the previous
        // book's name in the title.
        cashierAccount = CCwPrj();
        if (finder.FindByTypeCode(m_db, m_module, currentItem, 0, &rows) > 0)
            cashierAccount = CCwPrj(rows.first());
    }
    // Takes the same kinds, lines per page and months as BuildArchivePageIndex; otherwise the book
    // would not fill the pages counted for it.
    BuildArchiveLines(m_db, m_module, kinds, linesPerPage, &months, year, GetUnitCode(), currentItem, lines);
}

// "A" or an empty item is the enable sheet, "B" the index, and any other text the code of a book.
// The caller supplies the item's offset and page count, and the views are refreshed last, when the
// new state is complete.
void CZwBookDoc::SelectItem(const QString& item, int offset, int pages)
{
    currentItem = item;
    pageOffset = offset;
    itemPages = pages;
    currentPage = 0;
    variant = item.isEmpty() || item == QLatin1String("A") ? PartEnable
        : item == QLatin1String("B")                       ? PartIndex
                                                           : PartLedger;
    if (variant == PartLedger)
        loadBookLines();
    UpdateAllViews();
}

void CZwBookDoc::UpdateAllViews()
{
    for (QWidget* view : Views()) {
        if (auto* page = qobject_cast<CVrlCardView*>(view))
            page->OnUpdate();
    }
}

void CZwBookDoc::OnNextPage()
{
    if (itemPages <= 0)
        return;
    // After the last page comes the first again. The test above also keeps the remainder from
    // dividing by zero.
    currentPage = (currentPage + 1) % itemPages;
    UpdateAllViews();
}

void CZwBookDoc::OnPrevPage()
{
    if (itemPages <= 0)
        return;
    // Adding itemPages keeps the value from going negative: from page 0 of 5, (0 + 5 - 1) % 5
    // gives 4.
    currentPage = (currentPage + itemPages - 1) % itemPages;
    UpdateAllViews();
}

bool CZwBookDoc::OnCommand(int commandId)
{
    switch (commandId) {
    case CmdPrevPage: OnPrevPage(); return true;
    case CmdNextPage: OnNextPage(); return true;
    default: return CVrlCardDoc::OnCommand(commandId);
    }
}

bool CZwBookDoc::IsCommandEnabled(int commandId)
{
    // With a single page there is nowhere to turn to.
    if (commandId == CmdPrevPage || commandId == CmdNextPage)
        return itemPages > 1;
    return CVrlCardDoc::IsCommandEnabled(commandId);
}

void CZwBookDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base class answers first, so the texts and flags set below replace its own.
    CVrlCardDoc::GetCommandTip(commandId, hide, text);
    switch (commandId) {
    case CmdPrevPage:
        text = QStringLiteral("上一页\n翻阅上一页");
        *hide = 0;
        break;
    case CmdNextPage:
        text = QStringLiteral("下一页\n翻阅下一页");
        *hide = 0;
        break;
    case 57634: *hide = 1; break;
    default: break;
    }
}

// ----------------------------------------------------------------------------- the archive

int CZwBookDoc::ExportAll(CQoArchive& entry, QList<CQoArchive>& entries, CCtrlThread* task, int)
{
    // Gives the number of pages written, or -1 on a failure or a stop.
    if (!m_archivePdf || !m_db)
        return -1;
    // Every page is drawn by a reload that queries its cells.
    m_openMode = 1;
    // The export asks no questions: it takes the current year, the three kinds and the operator
    // columns in place of the stored choices. Attachments are left out for the cashier.
    year = QString::number(GetCurrentYear());
    attachmentsColumn = IsCashier() ? 0 : 1;
    for (int k = 0; k < 3; ++k) {
        operatorColumns[k] = 1;
        kinds[k] = 1;
    }
    spacing = .5;
    currentItem = QStringLiteral("A");
    pageOffset = -1;
    if (PreparePageSets() <= 0) {
        // The archive task reports the connection's error text; without it the export would
        // end without a word.
        m_db->SetErrorText(QStringLiteral("每页行数太少，容纳不下账页标题！"));
        return -1;
    }
    const CQoDataType* module = FindDataType(m_module);
    const QString caption = module ? module->Caption() : QString();

    struct Item {
        QString code, name;
        int pages, part, offset;
    };
    // The position in this list gives the item's number in the archive: 1 for the enable sheet, 2
    // for the index, 3 onwards for the books.
    QList<Item> items = {{QStringLiteral("A"), QStringLiteral("账簿启用表"), 1, PartEnable, 0},
                         {QStringLiteral("B"), QStringLiteral("账簿目录"), indexPages, PartIndex, 0}};
    for (int k = 0; k < books.size(); ++k)
        items << Item{books.at(k).GetCode().trimmed(), books.at(k).GetName(), pageCounts.value(k), PartLedger,
                      startPages.value(k)};
    int written = 0;
    for (int k = 0; k < items.size(); ++k) {
        const Item& item = items.at(k);
        currentItem = item.code;
        pageOffset = item.offset;
        itemPages = item.pages;
        // The lines are loaded once for a book; its pages are then cut from them by currentPage.
        if (item.part == PartLedger)
            loadBookLines();
        CQoArchive chapter(entry);
        chapter.ChainPages(entries);
        chapter.GetStr(CQoArchive::ColParent) = entry.Code();
        // The number is padded so that codes sort in order: with 120 books the last item is 122,
        // so the first gets 001.
        chapter.GetStr(CQoArchive::ColCode) = entry.Code() + ArchiveItemNumber(k + 1, int(books.size()));
        chapter.GetStr(CQoArchive::ColName) = item.name;
        const QString progress = QStringLiteral("正在导出") + caption.left(2) + QStringLiteral("账簿：")
            + (GetUnitCode().isEmpty() ? QString() : entry.GetStr(CQoArchive::ColName)) + item.name;
        // Without a task no progress is shown; a false answer from the task ends the export.
        if (task && !task->ShowProgress(progress))
            return -1;
        // Sets variant as well as the card, so QueryRows draws the right part. It is needed for
        // each item, since the parts differ in fonts and title.
        PrepareCard(item.part);
        for (int page = 0; page < item.pages; ++page) {
            currentPage = page;
            // currentPage is set before the reload, which builds the cells that DrawPdfPage then
            // writes.
            if (!Reload() || !DrawPdfPage(chapter, *m_archivePdf) || m_archivePdf->Failed())
                return -1;
            ++written;
        }
        // Added only after its last page is written, so an item that failed midway is not listed.
        entries << chapter;
    }
    return written;
}
