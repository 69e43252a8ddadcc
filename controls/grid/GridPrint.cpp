#include "controls/grid/GridPrint.h"

#include "controls/grid/GridHost.h"
#include "controls/grid/MSFlexGrid.h"
#include "foundation/util/MessageSink.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

bool CListCtrlPageSet::Load()
{
    if (!GridHost().loadPageSettings)
        return false;
    return GridHost().loadPageSettings(id, title, header, footer);
}

void SplitAtLineBreaks(const QString& text, QStringList& lines)
{
    lines.append(text.split(QStringLiteral("\r\n")));
}

QString ExpandPagePlaceholders(const QString& text, int pageCount, int page)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%')) {
            out += text[i];
            continue;
        }
        if (++i >= text.size())
            break;
        if (text[i] == QLatin1Char('0'))
            out += QString::number(page);
        else if (text[i] == QLatin1Char('1'))
            out += QString::number(pageCount);
        else
            out += text[i];
    }
    return out;
}

CGridPrint::CGridPrint(CMSFlexGrid* grid, int id, const QString& title) : m_grid(grid)
{
    m_set.id = id;
    m_set.title = title;
}

void CGridPrint::LoadSettings()
{
    const QString title = m_set.title;
    m_set.Load();
    if (m_set.title.isEmpty())
        m_set.title = title;
    m_header.clear();
    m_footer.clear();
    SplitAtLineBreaks(m_set.header, m_header);
    SplitAtLineBreaks(m_set.footer, m_footer);
}

int CGridPrint::RowsPerPage()
{
    const int height = m_set.landscape ? m_set.paperWidth : m_set.paperHeight;
    const int room = height - int(m_header.size()) * m_set.headerLineHeight -
                     int(m_footer.size()) * m_set.footerLineHeight - m_set.titleHeight - m_set.bottom - m_set.top -
                     m_set.rowHeight;
    const int rows = m_set.rowHeight > 0 ? room / m_set.rowHeight : 0;
    // Without room for one body row there is no page to lay out.
    if (room < m_set.footerLineHeight || rows < 1) {
        QoShowMessage(QStringLiteral("纸张长度太小！"), QoMsgKind::Error);
        return 0;
    }
    return rows;
}

int CGridPrint::PageCount()
{
    const int perPage = RowsPerPage();
    if (perPage < 1)
        return 0;
    const int data = qMax(0, m_grid->Rows() - m_grid->FixedRows());
    return qMax(1, (data + perPage - 1) / perPage);
}

void CGridPrint::PrintPage(QPainter& painter, int page)
{
    const int perPage = RowsPerPage();
    if (perPage < 1)
        return;
    const int pages = PageCount();
    const QRect r = painter.viewport();
    const double pw = m_set.landscape ? m_set.paperHeight : m_set.paperWidth;
    const double fx = r.width() / pw;
    const double fy = fx;
    const int left = int(m_set.left * fx), top = int(m_set.top * fy), right = int(m_set.right * fx);
    const int width = r.width() - left - right;
    const int titleH = int(m_set.titleHeight * fy), headH = int(m_set.headerLineHeight * fy);
    const int footH = int(m_set.footerLineHeight * fy), rowH = qMax(1, int(m_set.rowHeight * fy));
    const double dpiY = painter.device()->logicalDpiY();
    auto fontOf = [&](const QString& face, int height) {
        QFont f(face);
        f.setPixelSize(qMax(1, int(height * dpiY / 100)));
        return f;
    };
    painter.save();
    painter.setFont(fontOf(m_set.titleFace, m_set.titleFontHeight));
    painter.drawText(QRect(left, top, width, titleH), Qt::AlignCenter, m_set.title);
    painter.setFont(fontOf(m_set.bodyFace, m_set.headerFontHeight));
    int y = top + titleH;
    for (const QString& line : m_header) {
        painter.drawText(QRect(left, y, width, headH), Qt::AlignLeft | Qt::AlignVCenter,
                         ExpandPagePlaceholders(line, pages, page));
        y += headH;
    }
    std::vector<int> widths;
    double total = 0;
    for (int c = 0; c < m_grid->Cols(); ++c)
        total += m_grid->ColWidth(c);
    for (int c = 0; c < m_grid->Cols(); ++c)
        widths.push_back(total > 0 ? int(m_grid->ColWidth(c) * width / total) : 0);
    painter.setFont(fontOf(m_set.bodyFace, m_set.bodyFontHeight));
    QPen pen(Qt::black);
    pen.setWidth(qMax(1, int(painter.device()->logicalDpiX() / 100)));
    painter.setPen(pen);
    const int slotCount = perPage + 1;
    painter.drawRect(left, y, width, slotCount * rowH);
    auto drawRow = [&](int gridRow, int slot, bool caption) {
        int x = left;
        const int rowTop = y + slot * rowH;
        for (int c = 0; c < m_grid->Cols(); ++c) {
            Qt::Alignment align = Qt::AlignLeft;
            if (caption)
                align = Qt::AlignHCenter;
            else {
                const int a = m_grid->GetColumnDesc(gridRow, c).alignment;
                align = a >= 3 && a <= 5 ? Qt::AlignHCenter : (a >= 6 && a <= 8 ? Qt::AlignRight : Qt::AlignLeft);
            }
            painter.drawText(QRect(x + 4, rowTop, widths[size_t(c)] - 9, rowH), align | Qt::AlignVCenter,
                             m_grid->TextMatrix(gridRow, c));
            x += widths[size_t(c)];
            painter.drawLine(x, y, x, y + slotCount * rowH);
        }
        painter.drawLine(left, rowTop + rowH, left + width, rowTop + rowH);
    };
    for (int fixedRow = 0; fixedRow < m_grid->FixedRows() && fixedRow < 1; ++fixedRow)
        drawRow(fixedRow, 0, true);
    for (int j = 0; j < perPage; ++j) {
        const int gridRow = perPage * (page - 1) + m_grid->FixedRows() + j;
        if (gridRow >= m_grid->Rows())
            break;
        drawRow(gridRow, j + 1, false);
    }
    y += slotCount * rowH + 2 * pen.width();
    for (const QString& line : m_footer) {
        painter.drawText(QRect(left, y, width, footH), Qt::AlignLeft | Qt::AlignVCenter,
                         ExpandPagePlaceholders(line, pages, page));
        y += footH;
    }
    painter.restore();
}

bool CGridPrint::Print()
{
    if (GridHost().checkModuleRight && !GridHost().checkModuleRight(0, 17, true))
        return false;
    if (!GridHost().checkModuleRight)
        return false;
    LoadSettings();
    const int pages = PageCount();
    if (pages < 1)
        return false;
    QPrinter printer;
    printer.setPageSize(QPageSize(QSizeF(m_set.paperWidth / 10.0, m_set.paperHeight / 10.0), QPageSize::Millimeter));
    printer.setPageOrientation(m_set.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFromTo(1, pages);
    QPrintDialog dialog(&printer, m_grid);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QPainter painter(&printer);
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? qMin(printer.toPage(), pages) : pages;
    for (int p = from; p <= to; ++p) {
        if (p > from)
            printer.newPage();
        PrintPage(painter, p);
    }
    return true;
}
