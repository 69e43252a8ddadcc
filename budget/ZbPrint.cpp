/*
 * Lays out and prints indicator notices: the notice text and page settings become positioned lines
 * and rules first, and painting merely draws them. Paginate loads the settings, sets the paper and
 * calls BuildLayout, which fills m_layout; OnPrint then draws one page from it. PrintDocuments
 * repeats this for a batch on one printer. The header and settings must be in place before
 * BuildLayout, and the layout's font heights before NoticeFont, which sizes its fonts from them.
 * The layout holds for one resolution, so OnPrint builds it again when the painter's device has
 * another.
 */
#include "budget/ZbPrint.h"

#include "budget/DocumentWords.h"
#include "controls/app/KelApp.h"
#include "foundation/util/InstalledFonts.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "views/PaperSizes.h"
#include "views/PrintConstants.h"
#include "vouchers/CwpzDoc.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <algorithm>

QString NoPrinterForBatchText()
{
    // The batch has no preview of its own: each notice is previewed, or saved as PDF, from its form.
    return QStringLiteral("没有安装打印机，指标文书不能成批套打；可打开单张指标文书，用打印预览或另存为PDF文件。");
}

namespace {

// The values index fonts, fontColors and fontHeights alike and are stored as a line's font number,
// so their order must stay that of the page settings.
enum NoticeFontIndex { NfNumber, NfTitle, NfAddressee, NfBody, NfClosing, NfNote };

// The twelve opening brackets of the year-bracket styles, and the punctuation that may not
// begin a line (the closing brackets of styles 0 to 10; the closing quote is allowed).
const QString kOpeningBrackets = QStringLiteral("(（<＜〔［〖【{｛[“");
const QString kLineStartForbidden = QStringLiteral(",，;；!！?？:：。)）>＞〕］〗】}｝]");

// Full-width digits do not count as digits here, so AdjustLineBreak may split a number written
// with them.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The fraction is cut off, not rounded, so a position can lie up to one device unit short.
int toDevice(int tenthsOfMm, int dpi)
{
    return int(double(tenthsOfMm) * dpi / kTenthsPerInch);
}

} // namespace

QList<QoZbNoticeLine> QoZbNoticeLayout::LinesOfPage(int page) const
{
    QList<QoZbNoticeLine> out;
    for (const QoZbNoticeLine& line : lines) {
        if (line.page == page)
            out << line;
    }
    return out;
}

CZbPrint::CZbPrint()
{
    InstallChineseFontSubstitutes();
}

CZbPrint::~CZbPrint() = default;

// Depends on the heights BuildLayout stored: before a layout they are 0 and the font comes out one
// pixel high. An index out of range is clamped to the nearest font.
QFont CZbPrint::NoticeFont(int k) const
{
    const QoLogFont& f = pageSet.fonts[qBound(0, k, CZbPageSet::kFonts - 1)];
    QFont font = f.ToFont();
    const int height = qMax(1, m_layout.fontHeights[qBound(0, k, CZbPageSet::kFonts - 1)]);
    font.setPixelSize(height);
    if (f.height > 0) {
        // A positive height is the whole cell, ascent and descent, as on the Windows printer.
        const QFontMetricsF metrics(font);
        // Scaling by height / cell makes ascent plus descent fit the wanted height: height 100
        // with a measured cell of 125 gives a pixel size of 80. A negative height skips this and
        // is taken as the character size itself.
        const double cell = metrics.ascent() + metrics.descent();
        if (cell > 0)
            font.setPixelSize(qMax(1, int(height * height / cell)));
    }
    return font;
}

double CZbPrint::MeasureText(const QFont& font, const QString& text, const QPaintDevice* device)
{
    return device ? QFontMetricsF(font, device).horizontalAdvance(text) : QFontMetricsF(font).horizontalAdvance(text);
}

// With the issuing unit at the end, the lines A, B1, B2, U, D give addressee A, body B1 and B2,
// unit U and date D; without it U belongs to the body and unitLine stays empty. The outputs are
// cleared first, so they are empty on failure.
bool CZbPrint::SplitNoticeBody(QString& addressee, QString& body, QString& unitLine, QString& dateLine) const
{
    addressee.clear();
    body.clear();
    unitLine.clear();
    dateLine.clear();
    QString text = header.GetStr(CYsZb::ColText);
    // The pairs must go first: replacing line feeds before them would turn one break into two and
    // add empty lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    // A text typed in the form may break its lines with line feeds alone.
    text.replace(u'\n', u'\r');
    const QStringList lines = text.split(u'\r');
    const int closing = pageSet.issuingUnitAtEnd ? 2 : 1;
    // The least is three lines with the issuing unit and two without; at that size the body is
    // empty, which is allowed.
    if (lines.size() < 1 + closing)
        return false;
    addressee = lines.first();
    dateLine = lines.last();
    if (pageSet.issuingUnitAtEnd)
        unitLine = lines.at(lines.size() - 2);
    // Joined with the pair again because WrapText separates paragraphs at it.
    body = lines.mid(1, lines.size() - 1 - closing).join(QStringLiteral("\r\n"));
    return true;
}

// For example "总计（12" with the rest "34）" first gives up its digits, then the bracket, and ends as
// "总计" and "（1234）". Every further round has shortened the line by one character, and a line of
// two or fewer stops the loop, so it ends and a line that was not empty never becomes so.
void CZbPrint::AdjustLineBreak(QString& line, QString& rest)
{
    for (;;) {
        // A line of digits alone is part of a number wider than the line and has to stay split; an
        // empty line also leaves here.
        if (std::all_of(line.cbegin(), line.cend(), isAsciiDigit))
            return;
        // A number is not split over two lines.
        if (!rest.isEmpty() && (isAsciiDigit(rest.at(0)) || rest.at(0) == u'.')) {
            while (line.size() > 1 && (isAsciiDigit(line.back()) || line.back() == u'.')) {
                rest.prepend(line.back());
                line.chop(1);
            }
        }
        if (line.size() <= 2)
            return;
        if (kOpeningBrackets.contains(line.back())) {
            rest.prepend(line.back());
            line.chop(1);
            continue;
        }
        // The last character moves down to stand before the punctuation: "甲乙丙" and "，丁" become
        // "甲乙" and "丙，丁".
        if (!rest.isEmpty() && kLineStartForbidden.contains(rest.at(0))) {
            rest.prepend(line.back());
            line.chop(1);
            continue;
        }
        return;
    }
}

// Fills each line with as many characters as fit, then lets AdjustLineBreak move the break back.
// Empty text without indent still yields one empty line, so a caller must test for that itself.
int CZbPrint::WrapText(const QFont& font, int width, bool indent, const QString& text, QStringList& lines,
                       const QPaintDevice* device) const
{
    lines.clear();
    QString all = text;
    if (indent)
        all = QStringLiteral("    ") + IndentParagraphs(text, true);
    const QStringList paragraphs = all.split(QStringLiteral("\r\n"));
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    for (const QString& paragraph : paragraphs) {
        // An empty paragraph would never enter the loop below, so its blank line is added here.
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QString rest = paragraph;
        while (!rest.isEmpty()) {
            // Starting at one character takes something from the rest even when the width is too
            // small for a single character; without that the loop would not end.
            qsizetype n = 1;
            while (n < rest.size() && metrics.horizontalAdvance(rest.left(n + 1)) <= width)
                ++n;
            QString line = rest.left(n);
            rest = rest.mid(n);
            AdjustLineBreak(line, rest);
            lines << line;
        }
    }
    return int(lines.size());
}

// Steps depend on each other: lengths and font heights come first because NoticeFont and TextWidth
// read them, the flowing text next, and the note last because its page depends on where that text
// ended.
int CZbPrint::BuildLayout(int dpiX, int dpiY, const QPaintDevice* device)
{
    QoZbNoticeLayout& l = m_layout;
    l = QoZbNoticeLayout();
    l.dpiX = dpiX;
    l.dpiY = dpiY;
    const CZbPageSet& s = pageSet;
    l.paperWidth = toDevice(s.paperWidth, dpiX);
    l.marginLeft = toDevice(s.marginLeft, dpiX);
    l.marginRight = toDevice(s.marginRight, dpiX);
    l.paperLength = toDevice(s.paperLength, dpiY);
    l.marginTop = toDevice(s.marginTop, dpiY);
    l.marginBottom = toDevice(s.marginBottom, dpiY);
    l.numberLineTop = toDevice(s.numberLineTop, dpiY);
    l.titleLineTop = toDevice(s.titleLineTop, dpiY);
    // Heights are in 1/100 inch, so 22 at 600 dpi becomes 132 units. The sign is dropped here;
    // NoticeFont reads it from the settings.
    for (int k = 0; k < CZbPageSet::kFonts; ++k)
        l.fontHeights[k] = int(double(qAbs(s.fonts[k].height)) * dpiY / 100);
    // One gap serves all the fonts, taken from the addressee's height: 132 units with a spacing of
    // 0.5 give 66.
    l.gap = int(l.fontHeights[NfAddressee] * s.lineSpacing);

    QString addressee, body, unitLine, dateLine;
    // The layout was reset above, so a failure leaves it without lines and OnPrint draws nothing.
    if (!SplitNoticeBody(addressee, body, unitLine, dateLine)) {
        l.pages = -1;
        return -1;
    }

    // Page 1: the formal number, and the signer at the right of the same line.
    const QString number = header.FormatDocumentNumber(s.NumberStyle());
    l.lines << QoZbNoticeLine{1, NfNumber, l.numberLineTop, s.numberAlign == 1 ? 1 : s.numberAlign == 2 ? 2 : 0,
                              number};
    if (s.needSigner) {
        const QString code = header.GetStr(CCwBill::ColCashier).trimmed();
        const QString name = code.isEmpty() ? QString() : CCwpzDoc::LookupOperatorName(code, m_db).trimmed();
        // The text is right aligned, so six spaces in place of a missing name hold the label away
        // from the right edge.
        l.lines << QoZbNoticeLine{1, NfNumber, l.numberLineTop, 2,
                                  QStringLiteral("签发：") + (name.isEmpty() ? QString(6, u' ') : name)};
    }

    // The areas in printing order: title, addressee, body, closing.
    struct Pending {
        int font;
        int align;
        QString text;
    };
    // Collected without page or position, since those follow from the heights of the lines before.
    QList<Pending> flow;
    QString title = header.GetStr(CYsZb::ColTitle);
    for (QString part : title.split(u'\r')) {
        part.remove(u'\n');
        flow << Pending{NfTitle, 1, part};
    }
    for (int i = 0; i < s.blankLinesBeforeAddressee; ++i)
        flow << Pending{NfAddressee, 0, QString()};
    flow << Pending{NfAddressee, 0, addressee};
    QStringList bodyLines;
    WrapText(NoticeFont(NfBody), l.TextWidth(), true, body, bodyLines, device);
    for (const QString& line : std::as_const(bodyLines))
        flow << Pending{NfBody, 0, line};
    if (s.issuingUnitAtEnd) {
        // Both lines are right aligned, so spaces appended to the shorter one push it left. The
        // difference is counted in characters, not in width: 4 against 10 appends 3 spaces.
        QString a = unitLine;
        QString b = dateLine;
        // The shorter line stands centred under the longer one.
        if (a.size() < b.size())
            a += QString((b.size() - a.size()) / 2, u' ');
        else if (b.size() < a.size())
            b += QString((a.size() - b.size()) / 2, u' ');
        flow << Pending{NfClosing, 2, a} << Pending{NfClosing, 2, b};
    } else {
        flow << Pending{NfClosing, 2, dateLine};
    }

    int y = l.titleLineTop;
    int page = 1;
    for (const Pending& p : std::as_const(flow)) {
        const int h = l.fontHeights[p.font];
        l.lines << QoZbNoticeLine{page, p.font, y, p.align, p.text};
        y += h + l.gap;
        // Tested after placing a line, with that line's own height standing for the next one. With
        // a limit of 1000, height 100 and gap 50, a line at 700 leaves the next at 850 on this
        // page, while a line at 850 sends the next to a new page.
        if (y + h > l.BottomLimit()) {
            ++page;
            y = l.marginTop;
        }
    }

    QStringList noteLines;
    const int n = WrapText(NoticeFont(NfNote), l.TextWidth(), false, header.GetStr(CYsZb::ColNote), noteLines,
                           device);
    const int h5 = l.fontHeights[NfNote];
    // An empty note is no line at all.
    const bool hasNote = !header.GetStr(CYsZb::ColNote).isEmpty() && n > 0;
    // The note is kept whole: three lines of 50 with gaps of 20 need 190 units, and if these do
    // not fit below the text the entire note moves to a further page.
    if (hasNote && y + n * h5 + (n - 1) * l.gap > l.BottomLimit())
        ++page;
    l.pages = page;

    if (hasNote) {
        // The note sits on the bottom margin of the last page, whatever the body's last line.
        const int noteTop = qMax(l.marginTop, l.BottomLimit() - (n - 1) * l.gap - n * h5);
        for (int j = 0; j < n; ++j)
            l.lines << QoZbNoticeLine{page, NfNote, noteTop + j * (h5 + l.gap), 0, noteLines.at(j)};
        QString numbers = s.noteLineNumbers;
        numbers.remove(u'\t').remove(u'\r').remove(u'\n');
        if (!numbers.trimmed().isEmpty()) {
            // The multiplier is the device units in a quarter millimetre, at least 1, so rules
            // keep their thickness across resolutions: 600 dpi gives 600 / 25.4 / 4, cut to 5. A
            // device other than a printer keeps 1.
            int m = 1;
            if (device && device->devType() == QInternal::Printer && device->widthMM() > 0)
                m = qMax(1, device->width() / (device->widthMM() * 4));
            else if (!device)
                m = qMax(1, int(dpiX / 25.4 / 4));
            for (const QString& part : numbers.split(u';')) {
                const int k = StrToInt(part);
                // Rule k runs in the middle of the gap after the first k lines. With the note at
                // 810, height 50 and gap 20, rule 1 lies at 870, between the first line's end at
                // 860 and the second's start at 880.
                l.rules << QoZbNoticeRule{page, noteTop + k * (h5 + l.gap) - l.gap / 2, l.LeftEdge(), l.RightEdge(),
                                          s.noteLineWidth * m};
            }
        }
    }
    return l.pages;
}

// The header must already hold the notice. The paper is prepared before the layout is built, so
// that the resolution is read from a printer already set up.
bool CZbPrint::Paginate(QoPrintInfo& info)
{
    pageSet.Load(m_db);
    if (pageSet.Validate() != 0)
        return false;
    QoPaperRecord paper;
    paper.width = pageSet.paperWidth;
    paper.height = pageSet.paperLength;
    paper.left = pageSet.marginLeft;
    paper.top = pageSet.marginTop;
    paper.right = pageSet.marginRight;
    paper.bottom = pageSet.marginBottom;
    paper.landscape = false;
    if (!PreparePrinterPaper(info, paper))
        return false;
    const QPaintDevice* device = info.printer;
    // Without a printer the layout assumes 600 dpi; OnPrint corrects it if the painter's device
    // differs.
    const int dpiX = device ? device->logicalDpiX() : 600;
    const int dpiY = device ? device->logicalDpiY() : 600;
    const int pages = BuildLayout(dpiX, dpiY, device);
    if (pages <= 0) {
        QoShowMessage(QStringLiteral("无法分页！"), QoMsgKind::Error);
        return false;
    }
    info.minPage = 1;
    info.maxPage = pages;
    return true;
}

bool CZbPrint::OnPreparePrinting(QoPrintInfo& info)
{
    // Pagination comes first so that the page range is known to the base class, and a failure
    // there stops the job before it is called.
    return Paginate(info) && CVrlPrint::OnPreparePrinting(info);
}

// Takes top as the upper edge of the line. The state is saved and restored so that the clip of one
// line does not cut the next.
void CZbPrint::DrawLine(QPainter& painter, const QoZbNoticeLine& line) const
{
    const QoZbNoticeLayout& l = m_layout;
    const int k = qBound(0, line.font, CZbPageSet::kFonts - 1);
    const int h = l.fontHeights[k];
    const QFont font = NoticeFont(k);
    painter.save();
    painter.setFont(font);
    painter.setPen(ColorOfColorRef(pageSet.fontColors[k]));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    const double width = MeasureText(font, line.text, painter.device());
    double x = l.LeftEdge();
    if (line.align == 2)
        x = l.RightEdge() - width;
    else if (line.align == 1)
        x = (l.LeftEdge() + l.RightEdge()) / 2 - width / 2;
    // Left and centred lines are cut at the margins. A right-aligned line is clipped to its own
    // extent, so one wider than the text area still prints whole; the added unit makes up for the
    // cut fraction of its width.
    painter.setClipRect(QRect(line.align == 2 ? int(l.RightEdge() - width) : l.LeftEdge(), line.top,
                              line.align == 2 ? int(width) + 1 : l.TextWidth(), h));
    const QFontMetricsF metrics(font, painter.device());
    // drawText takes the baseline, so the ascent is added to the line's top.
    painter.drawText(QPointF(x, line.top + metrics.ascent()), line.text);
    painter.restore();
}

void CZbPrint::OnPrint(QPainter& painter, QoPrintInfo& info)
{
    QPaintDevice* device = painter.device();
    // Line breaks and positions belong to the resolution they were measured at, so a painter on
    // another device needs its own layout.
    if (device && (device->logicalDpiX() != m_layout.dpiX || device->logicalDpiY() != m_layout.dpiY))
        BuildLayout(device->logicalDpiX(), device->logicalDpiY(), device);
    if (m_layout.pages <= 0)
        return;
    painter.save();
    // The layout measures from the paper's edge.
    if (auto* printer = dynamic_cast<QPrinter*>(device); printer && !printer->fullPage()) {
        const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
        const QRectF page = printer->pageRect(QPrinter::DevicePixel);
        // The painter's origin is then the corner of the printable area. If that lies 100 units
        // inside the paper, this shifts by -100 and layout position 0 falls on the paper's edge.
        painter.translate(paper.left() - page.left(), paper.top() - page.top());
    }
    for (const QoZbNoticeLine& line : m_layout.LinesOfPage(info.curPage))
        DrawLine(painter, line);
    for (const QoZbNoticeRule& rule : std::as_const(m_layout.rules)) {
        if (rule.page != info.curPage)
            continue;
        QPen pen(ColorOfColorRef(pageSet.fontColors[NfClosing]));
        pen.setWidth(rule.width);
        pen.setStyle(Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLine(rule.left, rule.y, rule.right, rule.y);
    }
    painter.restore();
}

// Each notice replaces header and rows, and they keep the last one loaded after the return. The
// result counts notices whose job started, so skipped and failed ones are left out.
int CZbPrint::PrintDocuments(CQodbs* db, const QString& unit, const QString& month, const QStringList& keys)
{
    m_db = db;
    // Every notice of the batch goes to the printer chosen for the first.
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    printer.setDocName(JobName());
    bool chosen = false;
    int printed = 0;
    for (const QString& key : keys) {
        // Built just to take the key apart into unit and document number, which the load then asks
        // for.
        CYsZb named(unit, month, key);
        CYsZb loaded;
        QList<CQords> loadedRows;
        if (loaded.LoadDocument(db, loadedRows, named.GetUnit(), month, named.GetStr(CCwBill::ColDocument)) <= 0)
            continue;
        header = loaded;
        rows = loadedRows;
        QoPrintInfo info;
        info.printer = &printer;
        // Stays false until a dialog has been accepted, so if the first notice cannot be paginated
        // the next one brings up the dialog.
        info.direct = chosen;
        info.offerWithoutPrinter = true;
        if (!Paginate(info)) {
            // Without a printer no notice of the batch prints: said once, not once a notice.
            if (info.noPrinter) {
                QoShowMessage(NoPrinterForBatchText(), QoMsgKind::Warning);
                break;
            }
            continue;
        }
        if (!chosen) {
            // Cancelling the dialog of the first notice ends the whole batch.
            if (!CVrlPrint::OnPreparePrinting(info))
                break;
            chosen = true;
        } else {
            // No dialog sets a range for the later notices, and info is new for each, so the full
            // range is given here.
            info.fromPage = info.minPage;
            info.toPage = info.maxPage;
        }
        PrintPages(*this, printer, info);
        OnEndPrinting(info);
        // A job that could not start ends the batch before it is counted, as the remaining notices
        // would go to the same printer.
        if (info.startFailed) {
            QoShowMessage(QStringLiteral("未能启动打印作业。"), QoMsgKind::Error);
            break;
        }
        ++printed;
    }
    return printed;
}
