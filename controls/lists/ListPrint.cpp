#include "controls/lists/ListPrint.h"

#include "controls/app/KelApp.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoRegKey.h"

#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTreeWidget>

namespace {

QoListPrintHooks& hooks()
{
    static QoListPrintHooks h;
    return h;
}

QString keptPaperKey()
{
    return GetAppRegPath() + QStringLiteral("\\ListPageSet");
}

// The kept paper: "width height landscape left top right bottom".
bool readKeptPaper(QoListPageSettings& set)
{
    QString text;
    if (!CQoRegKey().ReadString(QoRegRoot::CurrentUser, keptPaperKey(), QString::number(set.id), text))
        return false;
    const QStringList f = text.split(QLatin1Char(' '));
    if (f.size() != 7 || StrToInt(f[0]) <= 0 || StrToInt(f[1]) <= 0)
        return false;
    set.paperWidth = StrToInt(f[0]);
    set.paperHeight = StrToInt(f[1]);
    set.landscape = StrToInt(f[2]) != 0;
    set.left = StrToInt(f[3]);
    set.top = StrToInt(f[4]);
    set.right = StrToInt(f[5]);
    set.bottom = StrToInt(f[6]);
    return true;
}

void writeKeptPaper(const QoListPageSettings& set)
{
    const QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                             .arg(set.paperWidth)
                             .arg(set.paperHeight)
                             .arg(set.landscape ? 1 : 0)
                             .arg(set.left)
                             .arg(set.top)
                             .arg(set.right)
                             .arg(set.bottom);
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, keptPaperKey(), QString::number(set.id), text);
}

QPageLayout layoutOf(const QoListPageSettings& set)
{
    const QPageSize size(QSizeF(set.paperWidth / 10.0, set.paperHeight / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    const QMarginsF margins(set.left / 10.0, set.top / 10.0, set.right / 10.0, set.bottom / 10.0);
    QPageLayout layout(size, set.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins);
    return layout;
}

int columnFormat(QTreeWidget* list, int column)
{
    const int a = list->headerItem()->textAlignment(column);
    return (a & Qt::AlignRight) ? 1 : (a & Qt::AlignHCenter) ? 2 : 0;
}

} // namespace

QoListPrintHooks SetQoListPrintHooks(QoListPrintHooks h)
{
    QoListPrintHooks old = hooks();
    hooks() = std::move(h);
    return old;
}

const QoListPrintHooks& GetQoListPrintHooks()
{
    return hooks();
}

bool LoadListPageSettings(CQodbs* db, QoListPageSettings& set)
{
    if (hooks().loadPageSettings)
        return hooks().loadPageSettings(db, set);
    return readKeptPaper(set);
}

void ShowListPageSetup(int id, const QString& title, CQodbs* db, QWidget* parent)
{
    if (hooks().showPageSetup) {
        hooks().showPageSetup(id, title, db, parent);
        return;
    }
    QoListPageSettings set;
    set.id = id;
    set.title = title;
    LoadListPageSettings(db, set);
    QPrinter printer;
    printer.setPageLayout(layoutOf(set));
    QPageSetupDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QPageLayout chosen = printer.pageLayout();
    const QSizeF mm = chosen.pageSize().size(QPageSize::Millimeter);
    const QMarginsF m = chosen.margins(QPageLayout::Millimeter);
    set.paperWidth = qRound(mm.width() * 10);
    set.paperHeight = qRound(mm.height() * 10);
    set.landscape = chosen.orientation() == QPageLayout::Landscape;
    set.left = qRound(m.left() * 10);
    set.top = qRound(m.top() * 10);
    set.right = qRound(m.right() * 10);
    set.bottom = qRound(m.bottom() * 10);
    writeKeptPaper(set);
}

QString ExpandListPageNumbers(const QString& line, int pageCount, int page)
{
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('%') && i + 1 < line.size()
            && (line[i + 1] == QLatin1Char('0') || line[i + 1] == QLatin1Char('1'))) {
            out += QString::number(line[i + 1] == QLatin1Char('0') ? page : pageCount);
            ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

CQoListPrint::CQoListPrint(QTreeWidget* list, int id, const QString& title, CQodbs* db)
    : m_list(list)
    , m_db(db)
{
    m_set.id = id;
    m_set.title = title;
}

void CQoListPrint::PrepareColumns()
{
    const QString title = m_set.title;
    LoadListPageSettings(m_db, m_set);
    if (m_set.title.isEmpty())
        m_set.title = title;
    m_widths.clear();
    m_alignments.clear();
    m_captions.clear();
    for (int c = 0; c < m_list->columnCount(); ++c) {
        m_widths << (m_list->isColumnHidden(c) ? 0 : m_list->columnWidth(c));
        m_alignments << columnFormat(m_list, c);
        m_captions << m_list->headerItem()->text(c).left(255);
    }
    m_header = m_set.header.split(QStringLiteral("\r\n"));
    m_footer = m_set.footer.split(QStringLiteral("\r\n"));
}

int CQoListPrint::RowsPerPage() const
{
    const int room = m_set.PageHeight() - int(m_header.size()) * m_set.headerLineHeight
                     - int(m_footer.size()) * m_set.footerLineHeight - m_set.titleHeight - m_set.bottom - m_set.top
                     - m_set.rowHeight;
    const int rows = m_set.rowHeight > 0 ? room / m_set.rowHeight : 0;
    if (room < m_set.footerLineHeight || rows < 1) {
        QoShowMessage(QStringLiteral("纸张长度太小！"), QoMsgKind::Error);
        return 0;
    }
    return rows;
}

int CQoListPrint::PageCount() const
{
    const int perPage = RowsPerPage();
    if (perPage < 1)
        return 0;
    return qMax(0, m_list->topLevelItemCount() - 1) / perPage + 1;
}

void CQoListPrint::PrintPage(QPainter& painter, int page) const
{
    const int n = RowsPerPage();
    if (n < 1)
        return;
    const int pages = PageCount();
    QPaintDevice* device = painter.device();
    // Device pixels per tenth of a millimetre, from the sheet the device is.
    const double s = double(device->width()) / m_set.PageWidth();
    const double dpi = device->logicalDpiY();
    auto px = [s](int tenths) { return int(tenths * s); };
    auto fontOf = [dpi](const QString& face, int height) {
        QFont f(face);
        f.setPixelSize(qMax(1, int(height * dpi / 100)));
        return f;
    };
    const int paperW = px(m_set.PageWidth());
    const int L = px(m_set.left), R = paperW - px(m_set.right);
    const int titleH = px(m_set.titleHeight), headH = px(m_set.headerLineHeight);
    const int footH = px(m_set.footerLineHeight), rowH = qMax(1, px(m_set.rowHeight));
    const int p = qMax(1, int(device->logicalDpiX() / 101.6)); // a quarter millimetre

    painter.save();
    painter.setPen(Qt::black);
    int y = px(m_set.top);
    painter.setFont(fontOf(m_set.titleFace, m_set.titleFontHeight));
    painter.drawText(QRect(L, y, R - L, titleH), Qt::AlignCenter, m_set.title);
    y += titleH;
    painter.setFont(fontOf(m_set.headerFace, m_set.headerFontHeight));
    for (const QString& line : m_header) {
        painter.drawText(QRect(L, y, R - L, headH), Qt::AlignLeft | Qt::AlignVCenter,
                         ExpandListPageNumbers(line, pages, page));
        y += headH;
    }

    // Columns fill the printable width in their screen proportions.
    QList<int> widths;
    long long total = 0;
    for (int w : m_widths)
        total += qMax(0, w);
    for (int w : m_widths)
        widths << (total > 0 ? int(qMax(0, w) * (R - L) / total) : 0);

    const int T = y, B = T + (n + 1) * rowH;
    QPen pen(Qt::black);
    pen.setWidth(p);
    painter.setPen(pen);
    painter.drawRect(QRect(L - p, T - p, R - L + 2 * p, B - T + 2 * p));
    painter.drawRect(QRect(L, T, R - L, B - T));
    for (int k = 1; k <= n; ++k)
        painter.drawLine(L, T + rowH * k, R, T + rowH * k);
    int x = L;
    for (int w : widths) {
        x += w;
        if (w > 0)
            painter.drawLine(x, T, x, B);
    }

    painter.setFont(fontOf(m_set.bodyFace, m_set.bodyFontHeight));
    const int first = (page - 1) * n;
    x = L;
    for (int c = 0; c < widths.size(); ++c) {
        const int w = widths[c];
        if (w > 8) {
            const QRect caption(x + p + 4, T + p, w - p - 9, rowH - p - 1);
            painter.drawText(caption, Qt::AlignCenter, m_captions[c]);
            const Qt::Alignment align = m_alignments[c] == 1   ? Qt::AlignRight
                                        : m_alignments[c] == 2 ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
            for (int r = 0; r < n && first + r < m_list->topLevelItemCount(); ++r) {
                const QRect box(x + p + 4, T + rowH * (r + 1) + p, w - p - 9, rowH - p - 1);
                painter.drawText(box, align | Qt::AlignVCenter, m_list->topLevelItem(first + r)->text(c));
            }
        }
        x += w;
    }

    y = B + 2 * p;
    painter.setFont(fontOf(m_set.footerFace, m_set.footerFontHeight));
    for (const QString& line : m_footer) {
        painter.drawText(QRect(L, y, R - L, footH), Qt::AlignLeft | Qt::AlignVCenter,
                         ExpandListPageNumbers(line, pages, page));
        y += footH;
    }
    painter.restore();
}

void CQoListPrint::applyPaper(QPrinter& printer) const
{
    printer.setPageLayout(layoutOf(m_set));
    printer.setFullPage(true);
}

bool CQoListPrint::PrintTo(QPrinter& printer)
{
    if (PageCount() < 1)
        return false;
    applyPaper(printer);
    return paintPages(printer);
}

bool CQoListPrint::paintPages(QPrinter& printer) const
{
    const int pages = PageCount();
    if (pages < 1)
        return false;
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? qMin(printer.toPage(), pages) : pages;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer.newPage();
        PrintPage(painter, page);
    }
    return painter.end();
}

bool CQoListPrint::Print(QWidget* parent)
{
    if (!GetKelApp()->CheckModuleRight(0, 17, 1))
        return false;
    PrepareColumns();
    const int pages = PageCount();
    if (pages < 1)
        return false;
    QPrinter printer;
    const QString name = GetKelApp()->PrinterName();
    if (!name.isEmpty())
        printer.setPrinterName(name);
    applyPaper(printer);
    printer.setFromTo(1, pages);
    printer.setDocName(m_set.title);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pages);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return PrintTo(printer);
}

bool CQoListPrint::Preview(QWidget* parent)
{
    PrepareColumns();
    if (PageCount() < 1)
        return false;
    QPrinter printer;
    applyPaper(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter* target) {
        target->setFromTo(0, 0);
        paintPages(*target);
    });
    return dialog.exec() == QDialog::Accepted;
}
