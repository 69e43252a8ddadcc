/*
 * Loads, edits, saves and prints the page settings of lists and grids. CListCtrlPageSet turns
 * stored code/value rows into lengths in tenths of a millimetre and back; the dialog edits one
 * copy, the print job loads another. A job runs in stages: preparation loads the settings and
 * fixes the rows per page, the begin step converts lengths to device pixels, and OnPrint draws one
 * page from both results. InstallListPrinting joins these parts to the list controls through three
 * hooks.
 */
#include "views/ListCtrlPrint.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/app/UiPrompts.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "views/PaperSizes.h"
#include "views/PrintConstants.h"
#include "views/ViewDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Load, Save and the print base class are given this same list number; rows stored under another
// one would not be found.
constexpr int kList = 9002;

// The first installed face whose name begins with 楷体; empty when there is none.
QString kaitiFace()
{
    for (const QString& family : QFontDatabase::families())
        if (family.startsWith(QStringLiteral("楷体")))
            return family;
    // With an empty face, Font() sets no family and ToListSettings() leaves the target's own face
    // in place.
    return QString();
}

// Save() leaves out font items equal to these values, so changing a default also changes how sets
// that are already stored will load.
QoLogFont defaultFont(int which)
{
    QoLogFont f;
    f.height = which == CListCtrlPageSet::Title ? 22 : 14;
    f.weight = 400;
    f.charSet = 134;
    f.pitchAndFamily = 0x20;
    if (which == CListCtrlPageSet::Title)
        f.faceName = QStringLiteral("黑体");
    else if (which == CListCtrlPageSet::Body)
        f.faceName = QStringLiteral("宋体");
    else
        f.faceName = kaitiFace();
    return f;
}

// The position in this table is part of the stored format: a font item is saved under (font + 1) *
// 100 + position. Reordering the entries would make existing rows load into the wrong fields.
// Position 13, the face name, is text and is handled by the callers.
int* fontItem(QoLogFont& f, int item)
{
    int* items[13] = {&f.height,        &f.width,         &f.escapement,    &f.orientation, &f.weight,
                      &f.italic,        &f.underline,     &f.strikeOut,     &f.charSet,     &f.outPrecision,
                      &f.clipPrecision, &f.quality,       &f.pitchAndFamily};
    return item >= 0 && item < 13 ? items[item] : nullptr;
}

// The cast only lets the lookup be shared, nothing is written. The result is dereferenced
// unchecked, so item must be 0 to 12.
int fontItemValue(const QoLogFont& f, int item)
{
    return *fontItem(const_cast<QoLogFont&>(f), item);
}

// Millimetres typed as a decimal number, in tenths rounded to whole numbers.
int tenthsOf(const QString& text)
{
    return int(std::lround(text.trimmed().toDouble() * 10));
}

} // namespace

// ----------------------------------------------------------------------------- page settings

CListCtrlPageSet::CListCtrlPageSet()
{
    for (int i = 0; i < 4; ++i)
        fonts[i] = defaultFont(i);
}

// Rows are laid over the current values: a field without a row keeps what it had, which is how
// omitted defaults come back. The number must be set before the call because it selects the rows.
// On a database error nothing has been changed yet.
int CListCtrlPageSet::Load(CQodbs* db, const QString& printer)
{
    CSysPrtCs row;
    QList<CQords> rows;
    const int n = row.LoadRows(db, rows, kList, number, QString(), QString(), printer, false);
    if (n < 0)
        return -1;
    for (const CQords& r : rows) {
        const int code = StrToInt(r.GetValue(CSysCsTab::ColCsNa).ToText());
        const QString text = r.GetValue(CSysCsTab::ColCsVal).ToText();
        const int value = StrToInt(text);
        // Margins are accepted as codes 4 to 7 and 20 to 23, the paper as 8 and 9 or 30 and 31.
        // Save() writes only the higher codes; where both are present, the row read later wins.
        if (code >= 0 && code <= 3)
            heights[code] = value;
        else if (code >= 4 && code <= 7)
            margins[code - 4] = value;
        else if (code == 8)
            paperWidth = value;
        else if (code == 9)
            paperLength = value;
        else if (code == 10)
            title = text;
        else if (code == 11)
            header = text;
        else if (code == 12)
            footer = text;
        else if (code >= 20 && code <= 23)
            margins[code - 20] = value;
        else if (code == 30)
            paperWidth = value;
        else if (code == 31)
            paperLength = value;
        else if (code >= 40 && code <= 43)
            colours[code - 40] = value;
        else if (code == 50)
            orientation = value;
        else if (code >= 100 && code <= 413 && code / 100 >= 1 && code / 100 <= 4 && code % 100 <= 13) {
            // Code 204 is item 4, the weight, of fonts[1], the header font. The range test on code
            // % 100 has already kept out numbers such as 114, which would run past the item table.
            QoLogFont& f = fonts[code / 100 - 1];
            const int item = code % 100;
            // Item 13 is the face name, cut to the 31 characters a LOGFONT can hold. Items from 5
            // on are byte fields there, so their values are reduced to 0 to 255.
            if (item == 13)
                f.faceName = text.left(31);
            else
                *fontItem(f, item) = item >= 5 ? (value & 0xFF) : value;
        }
    }
    // Paper is stored upright, so landscape turns 2100 x 2970 into 2970 x 2100. This waits until
    // after the loop because the orientation row may arrive before or after the paper rows.
    if (orientation != 0)
        std::swap(paperWidth, paperLength);
    return n;
}

// Deletes the old rows first and then inserts one by one. A false result can therefore leave the
// set half written, and the caller must not commit after it.
bool CListCtrlPageSet::Save(CQodbs* db, const QString& printer) const
{
    CSysPrtCs row;
    if (row.DeleteRows(db, kList, number, QString(), QString(), printer) < 0)
        return false;
    auto put = [&](int code, const QString& value) {
        return row.InsertRow(db, kList, number, QString::number(code), value, printer);
    };
    // Heights, the three texts and the margins are written even at their defaults, 11 rows in all.
    // A saved set thus never looks like a list with no settings, which the load hook tells by the
    // row count.
    for (int i = 0; i < 4; ++i)
        if (!put(i, QString::number(heights[i])))
            return false;
    if (!put(10, title) || !put(11, header) || !put(12, footer))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!put(20 + i, QString::number(margins[i])))
            return false;
    // The paper is kept upright.
    const int width = orientation != 0 ? paperLength : paperWidth;
    const int length = orientation != 0 ? paperWidth : paperLength;
    // The default paper gets no row, so 2100 and 2970 must stay equal to the member initialisers
    // in the header; otherwise an omitted size would load as another one.
    if (width != 2100 && !put(30, QString::number(width)))
        return false;
    if (length != 2970 && !put(31, QString::number(length)))
        return false;
    for (int i = 0; i < 4; ++i)
        if (colours[i] != 0 && !put(40 + i, QString::number(colours[i])))
            return false;
    if (orientation != 0 && !put(50, QString::number(orientation)))
        return false;
    // A newly built set supplies the defaults to compare with. The header and footer faces in it
    // depend on the installed fonts, so a face left out here is looked up again on the machine
    // that loads the set.
    const CListCtrlPageSet fresh;
    for (int h = 0; h < 4; ++h) {
        for (int item = 0; item < 13; ++item) {
            const int value = fontItemValue(fonts[h], item);
            if (value != fontItemValue(fresh.fonts[h], item) && !put((h + 1) * 100 + item, QString::number(value)))
                return false;
        }
        // The footer face, for example, goes under code 313: (2 + 1) * 100 + 13.
        if (fonts[h].faceName != fresh.fonts[h].faceName && !put((h + 1) * 100 + 13, fonts[h].faceName.left(31)))
            return false;
    }
    return true;
}

QFont CListCtrlPageSet::Font(int which, double dpi) const
{
    const QoLogFont& lf = fonts[which];
    QFont font;
    if (!lf.faceName.isEmpty())
        font.setFamily(lf.faceName);
    // A height of 14 at 600 dpi becomes 84 pixels. The sign is dropped because LOGFONT heights may
    // be negative, and the minimum of 1 is there because Qt rejects a pixel size of 0.
    font.setPixelSize(qMax(1, int(qAbs(lf.height) * dpi / 100)));
    // A weight of 0 keeps Qt's normal weight; others are held to the range 1 to 1000 that Qt 6
    // accepts.
    if (lf.weight > 0)
        font.setWeight(QFont::Weight(qBound(1, lf.weight, 1000)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strikeOut != 0);
    return font;
}

QoListPageSettings CListCtrlPageSet::ToListSettings() const
{
    QoListPageSettings s;
    s.title = title;
    s.header = header;
    s.footer = footer;
    // Both arrays follow the order of the enum, Title, Header, Footer, Body, since they are
    // indexed together with fonts.
    QString* faces[4] = {&s.titleFace, &s.headerFace, &s.footerFace, &s.bodyFace};
    int* sizes[4] = {&s.titleFontHeight, &s.headerFontHeight, &s.footerFontHeight, &s.bodyFontHeight};
    for (int i = 0; i < 4; ++i) {
        if (!fonts[i].faceName.isEmpty())
            *faces[i] = fonts[i].faceName;
        *sizes[i] = qAbs(fonts[i].height);
    }
    s.titleHeight = heights[0];
    s.headerLineHeight = heights[1];
    s.footerLineHeight = heights[2];
    s.rowHeight = heights[3];
    s.left = margins[0];
    s.top = margins[1];
    s.right = margins[2];
    s.bottom = margins[3];
    s.landscape = orientation != 0;
    // The result holds upright paper plus the landscape flag, unlike this set, whose sides are
    // already turned.
    s.paperWidth = s.landscape ? paperLength : paperWidth;
    s.paperHeight = s.landscape ? paperWidth : paperLength;
    s.id = number;
    return s;
}

// Works in one pass, so inserted digits are not examined again. With page 3 of 12, "%0/%1" gives
// "3/12", and "%10" gives "120", the count followed by the character 0. A "%" at the end stays.
QString ExpandPageNumbers(const QString& line, int pageCount, int page)
{
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'%' && i + 1 < line.size() && (line[i + 1] == u'0' || line[i + 1] == u'1')) {
            out += QString::number(line[i + 1] == u'0' ? page : pageCount);
            ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

// Appends to the list, so a caller that wants only this text clears it first. Empty text still
// yields one empty line, which takes up a line height on the page.
void SplitCrLf(const QString& text, QStringList& lines)
{
    lines.append(text.split(QStringLiteral("\r\n")));
}

// ----------------------------------------------------------------------------- printing

CListCtrlPrint::CListCtrlPrint(const QoPrintTable& table, CQodbs* db)
    : CQoPrint(db, kList)
    , m_table(table)
{
}

void CListCtrlPrint::PrepareColumns()
{
    // Loading can overwrite the title, so the one set by the caller is kept aside first. Later
    // calls must not replace it with a title that came from the database.
    if (m_presetTitle.isNull())
        m_presetTitle = m_set.title;
    if (m_db) {
        // The result of Load() is not checked: if it fails, the job goes on with the settings it
        // already has.
        CQoShowErrors quiet(m_db, false);
        m_set.Load(m_db, GetKelApp()->PrinterName());
    }
    // A list without a stored title prints under its own.
    if (m_set.title.isEmpty())
        m_set.title = m_presetTitle;
    widths = m_table.widths;
    alignments = m_table.alignments;
    captions = m_table.captions;
    headerLines.clear();
    footerLines.clear();
    SplitCrLf(m_set.header, headerLines);
    SplitCrLf(m_set.footer, footerLines);
}

// Depends on headerLines and footerLines, so PrepareColumns() must run first. With the defaults
// and one line each: 2970 - 80 - 80 - 120 - 200 - 200 - 80 leaves 2210, and 2210 / 80 gives 27
// rows. The last 80 is the caption row.
int CListCtrlPrint::RowsPerPage(bool showMessage) const
{
    const int usable = m_set.paperLength - int(headerLines.size()) * m_set.heights[1]
        - int(footerLines.size()) * m_set.heights[2] - m_set.heights[0] - m_set.margins[3] - m_set.margins[1]
        - m_set.heights[3];
    const int rows = m_set.heights[3] > 0 ? usable / m_set.heights[3] : 0;
    // The message also appears when the remaining space is less than a footer line although a row
    // still fits; the count is then returned as it is. A negative count becomes 0.
    if (usable < m_set.heights[2] || rows < 1) {
        if (showMessage)
            QoShowMessage(QStringLiteral("纸张长度太小！"), QoMsgKind::Error);
        return rows < 1 ? 0 : rows;
    }
    return rows;
}

bool CListCtrlPrint::OnPreparePrinting(QoPrintInfo& info)
{
    CKelApp* app = GetKelApp();
    // Preview needs no print right; printing is refused here before settings are loaded.
    if (!info.preview && !app->CheckModuleRight(0, kPrintRight, 1))
        return false;
    PrepareColumns();
    // Without room for one row there are no pages to count.
    const int perPage = RowsPerPage();
    if (perPage < 1)
        return false;
    // Kept for OnPrint(), which must step through the items by the same number that the page count
    // is based on.
    m_rowsPerPage = perPage;
    const int items = m_table.rowCount ? m_table.rowCount() : 0;
    info.minPage = 1;
    // Rounds up: with 27 rows a page, 54 items make 2 pages and 55 make 3.
    info.maxPage = (items - 1) / perPage + 1;
    // An empty list still prints one page. The formula alone would give 0 pages when a page holds
    // a single row.
    if (items <= 0)
        info.maxPage = 1;

    QoPaperRecord paper;
    const bool landscape = m_set.orientation != 0;
    // The paper record takes upright sides and a separate landscape flag, so the turned sides of
    // the settings are turned back.
    paper.width = landscape ? m_set.paperLength : m_set.paperWidth;
    paper.height = landscape ? m_set.paperWidth : m_set.paperLength;
    paper.left = m_set.margins[0];
    paper.top = m_set.margins[1];
    paper.right = m_set.margins[2];
    paper.bottom = m_set.margins[3];
    paper.landscape = landscape;
    if (!PreparePrinterPaper(info, paper))
        return false;
    if (QPrinter* printer = info.printer) {
        // The table is laid out from the paper's edge.
        printer->setFullPage(true);
        printer->setDocName(m_set.title);
    }
    return DoPreparePrinting(info);
}

void CListCtrlPrint::OnBeginPrinting(QPainter& painter, QoPrintInfo&)
{
    QPaintDevice* device = painter.device();
    // The two axes are scaled separately because a device may differ in horizontal and vertical
    // resolution. At 600 dpi, 200 tenths of a millimetre become 472 pixels, the fraction being cut
    // off.
    const double sx = device->logicalDpiX() / kTenthsPerInch;
    const double sy = device->logicalDpiY() / kTenthsPerInch;
    m_dev.dpi = device->logicalDpiX();
    for (int i = 0; i < 4; ++i)
        m_dev.heights[i] = int(m_set.heights[i] * sy);
    m_dev.margins[0] = int(m_set.margins[0] * sx);
    m_dev.margins[2] = int(m_set.margins[2] * sx);
    m_dev.margins[1] = int(m_set.margins[1] * sy);
    m_dev.margins[3] = int(m_set.margins[3] * sy);
    m_dev.paperWidth = int(m_set.paperWidth * sx);
    m_dev.paperLength = int(m_set.paperLength * sy);
    // The columns fill the printable width in their screen proportions.
    const long long available = m_dev.paperWidth - m_dev.margins[2] - m_dev.margins[0];
    // Widths 100, 50, 50 on 1001 pixels become 500, 250, 250. Fractions are dropped, so the
    // columns never exceed the printable width but may end a few pixels short. Negative widths
    // count as 0, and a sum of 0 gives zero widths instead of a division by zero. The product is
    // formed in long long to avoid overflow.
    long long sum = 0;
    for (int w : widths)
        sum += qMax(0, w);
    m_dev.widths.clear();
    for (int w : widths)
        m_dev.widths << (sum > 0 ? int(qMax(0, w) * available / sum) : 0);
}

void CListCtrlPrint::OnPrint(QPainter& painter, QoPrintInfo& info)
{
    // A mismatch in the column count means that the pixel values have not been made for these
    // columns, so they are made now.
    if (m_dev.widths.size() != widths.size())
        OnBeginPrinting(painter, info);
    const int titleH = m_dev.heights[0], headH = m_dev.heights[1], footH = m_dev.heights[2];
    const int rowH = qMax(1, m_dev.heights[3]);
    const int L = m_dev.margins[0];
    const int R = m_dev.paperWidth - m_dev.margins[2];
    const int top = m_dev.margins[1];
    const int page = info.curPage;
    const int pages = info.maxPage;
    auto colourOf = [this](int which) { return ColorOfColorRef(m_set.colours[which]); };
    auto fontHeight = [&](int which) { return QFontMetrics(m_set.Font(which, m_dev.dpi), painter.device()).height(); };

    painter.save();
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);

    // Title, centred in its band.
    painter.setFont(m_set.Font(CListCtrlPageSet::Title, m_dev.dpi));
    painter.setPen(colourOf(CListCtrlPageSet::Title));
    painter.drawText(QRect(L, top, R - L, titleH), Qt::AlignHCenter | Qt::AlignVCenter, m_set.title);

    // Header lines, each in its band.
    painter.setFont(m_set.Font(CListCtrlPageSet::Header, m_dev.dpi));
    painter.setPen(colourOf(CListCtrlPageSet::Header));
    int y = top + titleH;
    const int headerFontH = fontHeight(CListCtrlPageSet::Header);
    for (const QString& line : headerLines) {
        // Centres the text in its band. If the font is taller than the band, the offset turns
        // negative and the text spills over equally above and below: a 60 pixel font in a 40 pixel
        // band starts 10 pixels higher.
        painter.drawText(QRect(L, y + (headH - headerFontH) / 2, R - L, qMax(headH, headerFontH)),
                         Qt::AlignLeft | Qt::AlignTop, ExpandPageNumbers(line, pages, page));
        y += headH;
    }

    // The rows a page holds as the page count was made, so no row falls between two pages
    // when the pixels round differently from the tenths of a millimetre.
    const int n = m_rowsPerPage > 0 ? m_rowsPerPage : qMax(1, RowsPerPage(false));
    QPaintDevice* device = painter.device();
    // The line width is about a quarter of a millimetre: 4960 pixels over 210 mm give 4960 / 840,
    // so 5. Devices that report no physical width, or are too coarse, get 1.
    const int p = device->widthMM() > 0 ? qMax(1, device->width() / (device->widthMM() * 4)) : 1;

    // The ruled table: a double frame, a line under every row and one after every column.
    const int T = y;
    // One row more than n, for the captions. The full grid is ruled even when the last page has
    // fewer items.
    const int B = T + (n + 1) * rowH;
    QPen pen(Qt::black);
    pen.setWidth(p);
    painter.setPen(pen);
    // The background is switched off here so that text in the cells does not paint white over the
    // ruling.
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawRect(QRect(QPoint(L - p, T - p), QPoint(R + p, B + p)));
    painter.drawRect(QRect(QPoint(L, T), QPoint(R, B)));
    for (int k = 1; k <= n; ++k)
        painter.drawLine(L, T + rowH * k, R, T + rowH * k);
    int x = L;
    for (int w : m_dev.widths) {
        x += w;
        painter.drawLine(x, T, x, B);
    }

    // Captions and rows in the list font.
    painter.setFont(m_set.Font(CListCtrlPageSet::Body, m_dev.dpi));
    painter.setPen(colourOf(CListCtrlPageSet::Body));
    const int items = m_table.rowCount ? m_table.rowCount() : 0;
    x = L;
    for (int c = 0; c < m_dev.widths.size(); ++c) {
        const int w = m_dev.widths.at(c);
        const int right = x + w;
        // The text box runs from x + p + 4 to right - 5, so a narrower column has no room for
        // text. With p at 5 a column must be wider than 14 pixels; otherwise it gets its rule but
        // no text.
        if (w > p + 9) {
            painter.drawText(QRect(QPoint(x + p + 4, T + p), QPoint(right - 5, T + rowH - p - 4)),
                             Qt::AlignCenter, captions.value(c));
            // A column without an alignment entry reads as 0 and is set left.
            const int a = alignments.value(c);
            const Qt::Alignment align = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
            for (int r = 0; r < n; ++r) {
                // With 27 rows a page, page 3 starts at item 54. Past the last item the loop ends
                // and the remaining ruled rows stay blank.
                const int item = (page - 1) * n + r;
                if (item >= items)
                    break;
                const QRect box(QPoint(x + p + 4, T + rowH * (r + 1) + p), QPoint(right - 5, T + rowH * (r + 2) - p - 4));
                painter.drawText(box, align | Qt::AlignVCenter, m_table.text ? m_table.text(item, c) : QString());
            }
        }
        x = right;
    }

    // Footer lines below the table.
    painter.setFont(m_set.Font(CListCtrlPageSet::Footer, m_dev.dpi));
    painter.setPen(colourOf(CListCtrlPageSet::Footer));
    const int footerFontH = fontHeight(CListCtrlPageSet::Footer);
    // Starts below the outer frame, which lies one line width outside B.
    y = B + 2 * p;
    for (const QString& line : footerLines) {
        painter.drawText(QRect(L, y + (footH - footerFontH) / 2, R - L, qMax(footH, footerFontH)),
                         Qt::AlignLeft | Qt::AlignTop, ExpandPageNumbers(line, pages, page));
        y += footH;
    }
    painter.restore();
}

// ----------------------------------------------------------------------------- page setup dialog

CListCtrlPageSetupDlg::CListCtrlPageSetupDlg(CQodbs* db, int number, const QString& title, QWidget* parent)
    : CQoDlg(692, parent)
    , m_db(db)
{
    setWindowTitle(QStringLiteral("页面设置"));
    // Set before loading because the number selects the stored rows.
    m_set.number = number;
    m_set.title = title;
    if (m_db) {
        CQoShowErrors quiet(m_db, false);
        m_set.Load(m_db, GetKelApp()->PrinterName());
    }
    if (m_set.title.isEmpty())
        m_set.title = title;
    // The dialog shows the paper upright.
    int width = m_set.paperWidth;
    int length = m_set.paperLength;
    if (m_set.orientation != 0)
        std::swap(width, length);

    auto* layout = new QVBoxLayout(this);
    auto* texts = new QGridLayout;
    m_title = new QLineEdit(m_set.title, this);
    SetCtrlId(m_title, 1015);
    m_title->setMaxLength(200);
    m_header = new QPlainTextEdit(this);
    SetCtrlId(m_header, 1016);
    // Texts are stored with CR LF while the edit works with plain line feeds; CheckAndAccept()
    // converts them back.
    m_header->setPlainText(QString(m_set.header).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_footer = new QPlainTextEdit(this);
    SetCtrlId(m_footer, 1017);
    m_footer->setPlainText(QString(m_set.footer).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_header->setMaximumHeight(60);
    m_footer->setMaximumHeight(60);
    texts->addWidget(new QLabel(QStringLiteral("标题："), this), 0, 0);
    texts->addWidget(m_title, 0, 1);
    texts->addWidget(new QLabel(QStringLiteral("页头："), this), 1, 0);
    texts->addWidget(m_header, 1, 1);
    texts->addWidget(new QLabel(QStringLiteral("页脚："), this), 2, 0);
    texts->addWidget(m_footer, 2, 1);
    layout->addLayout(texts);

    auto* paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    auto* grid = new QGridLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    SetCtrlId(m_paper, 1019);
    FillPaperSizeCombo(m_paper, width, length);
    grid->addWidget(new QLabel(QStringLiteral("纸张大小(毫米)："), paperBox), 0, 0);
    grid->addWidget(m_paper, 0, 1, 1, 3);
    // The three arrays run in step, heights first and margins from index 4. CheckAndAccept() reads
    // the fields by the same index, so a change of order must be made in both places.
    const int ids[8] = {1021, 1022, 1033, 1032, 1023, 1024, 1026, 1025};
    const char* labels[8] = {"标题行高：", "页头行高：", "页脚行高：", "正文行高：", "左边距：", "上边距：", "右边距：", "下边距："};
    const int values[8] = {m_set.heights[0], m_set.heights[1], m_set.heights[2], m_set.heights[3],
                           m_set.margins[0], m_set.margins[1], m_set.margins[2], m_set.margins[3]};
    for (int i = 0; i < 8; ++i) {
        m_numbers[i] = new QLineEdit(PlainMillimetres(values[i]), paperBox);
        SetCtrlId(m_numbers[i], ids[i]);
        // Minus signs and commas cannot be typed, but an empty field or a lone "." passes and is
        // read as 0.
        m_numbers[i]->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), m_numbers[i]));
        // Two fields share a row, each with its label to the left: index 5 lands in row 3, label
        // in column 2 and edit in column 3.
        const int row = 1 + i / 2;
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), paperBox), row, (i % 2) * 2);
        grid->addWidget(m_numbers[i], row, (i % 2) * 2 + 1);
    }
    m_portrait = new QRadioButton(QStringLiteral("纵向(正常)"), paperBox);
    SetCtrlId(m_portrait, 1034);
    // Sharing one parent makes the two radio buttons exclude each other.
    m_landscape = new QRadioButton(QStringLiteral("横向"), paperBox);
    SetCtrlId(m_landscape, 1035);
    m_portrait->setChecked(m_set.orientation == 0);
    m_landscape->setChecked(m_set.orientation != 0);
    grid->addWidget(m_portrait, 5, 1);
    grid->addWidget(m_landscape, 5, 2);
    layout->addWidget(paperBox);

    auto* fontsRow = new QHBoxLayout;
    const char* fontTexts[4] = {"标题", "页头", "页脚", "正文"};
    // Buttons follow the order of the enum, as their index is handed to ChooseFont(); the control
    // ids do not ascend in that order.
    const int fontIds[4] = {1028, 1029, 1031, 1030};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(fontTexts[i]), this);
        SetCtrlId(button, fontIds[i]);
        connect(button, &QPushButton::clicked, this, [this, i] { ChooseFont(i); });
        fontsRow->addWidget(button);
    }
    layout->addLayout(fontsRow);

    auto* box = new QDialogButtonBox(this);
    SetCtrlId(box->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole), 1027);
    SetCtrlId(box->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole), 2);
    connect(box, &QDialogButtonBox::accepted, this, &CListCtrlPageSetupDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CListCtrlPageSetupDlg::reject);
    layout->addWidget(box);
}

// Changes only the dialog's own settings; they reach the database when CheckAndAccept() saves.
// Leaving the font dialog without a choice changes nothing.
void CListCtrlPageSetupDlg::ChooseFont(int which)
{
    QFont font = m_set.fonts[which].ToFont();
    // The stored height is passed as a pixel size, so one pixel in the font dialog stands for a
    // hundredth of an inch.
    font.setPixelSize(qMax(1, qAbs(m_set.fonts[which].height)));
    QColor colour = ColorOfColorRef(m_set.colours[which]);
    if (!QoChooseFont(this, font, colour))
        return;
    // Starting from the old font keeps the items the font dialog does not return, such as
    // character set and pitch.
    QoLogFont chosen = m_set.fonts[which];
    chosen.faceName = font.family().left(31);
    // A font sized in points has no pixel size and is converted at 72 points to the inch: 10.5 pt
    // gives 14.58, rounded to 15.
    chosen.height = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 100 / 72.0);
    chosen.weight = font.weight();
    chosen.italic = font.italic() ? 1 : 0;
    chosen.underline = font.underline() ? 1 : 0;
    chosen.strikeOut = font.strikeOut() ? 1 : 0;
    m_set.fonts[which] = chosen;
    m_set.colours[which] = ColorRefOf(colour);
}

// Returns 1 only after the commit. The edits are gathered in a copy, so a refused right, bad paper
// text or failed save leaves m_set as it was.
int CListCtrlPageSetupDlg::CheckAndAccept()
{
    if (!GetKelApp()->CheckModuleRight(0, kPageSetupRight, 1))
        return 0;
    CListCtrlPageSet set = m_set;
    set.title = m_title->text();
    // The limit of 200 applies before line ends are widened, so the stored text can be longer: 200
    // characters with 3 line feeds become 203.
    set.header = m_header->toPlainText().left(200).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    set.footer = m_footer->toPlainText().left(200).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    for (int i = 0; i < 4; ++i) {
        set.heights[i] = tenthsOf(m_numbers[i]->text());
        set.margins[i] = tenthsOf(m_numbers[4 + i]->text());
    }
    int width = 0;
    int length = 0;
    // The margins are handed to the paper check, so they must have been read from their fields
    // before this.
    if (!ParsePaperSizeText(m_paper, width, length, set.margins, true))
        return 0;
    set.orientation = m_landscape->isChecked() ? 1 : 0;
    // Width and length come from the combo upright and are swapped here for landscape, the form
    // that Save() expects.
    set.paperWidth = set.orientation ? length : width;
    set.paperLength = set.orientation ? width : length;
    if (!m_db)
        return 0;
    CQoTransaction trans(m_db, CQoTransaction::ShowErrors);
    // The order matters: rows are touched only if the transaction opened, and the commit is tried
    // only if each row was written.
    if (!trans || !set.Save(m_db, GetKelApp()->PrinterName()) || !trans.Commit())
        return 0;
    m_set = set;
    return 1;
}

// ----------------------------------------------------------------------------- installation

void InstallListPrinting()
{
    QoListPrintHooks hooks;
    // Returns false and leaves out untouched when there is no database, the load fails or nothing
    // is stored, so the caller can tell stored settings from defaults.
    hooks.loadPageSettings = [](CQodbs* db, QoListPageSettings& out) {
        CListCtrlPageSet set;
        set.number = out.id;
        set.title = out.title;
        if (!db)
            return false;
        int n = 0;
        {
            // The inner block ends the changed error display right after the load.
            CQoShowErrors quiet(db, false);
            n = set.Load(db, GetKelApp()->PrinterName());
        }
        if (n <= 0)
            return false;
        out = set.ToListSettings();
        return true;
    };
    hooks.showPageSetup = [](int id, const QString& title, CQodbs* db, QWidget* parent) {
        CListCtrlPageSetupDlg dialog(db, id, title, parent);
        QoRunDialog(&dialog);
    };
    hooks.print = [](const QoPrintTable& table, int id, const QString& title, CQodbs* db, int command,
                     QWidget* parent) {
        CListCtrlPrint print(table, db);
        // Both values must be set before the job starts: the number selects the stored settings,
        // and the title is the fallback when the stored one is empty.
        print.Settings().number = id;
        print.Settings().title = title;
        // Command 0 asks for the preview; other values are passed on to Print().
        if (command == 0)
            return print.Preview(parent);
        return print.Print(command);
    };
    SetQoListPrintHooks(std::move(hooks));
}
