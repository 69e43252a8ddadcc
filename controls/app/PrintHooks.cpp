#include "controls/app/PrintHooks.h"

#include <QMarginsF>
#include <QPageSize>
#include <QPrinterInfo>

namespace {
QoPrintHooks& printHooks()
{
    static QoPrintHooks installed;
    return installed;
}
double mm(int tenths)
{
    return tenths > 0 ? tenths / 10.0 : 0.0;
}
} // namespace

QoPrintHooks SetQoPrintHooks(QoPrintHooks newHooks)
{
    return std::exchange(printHooks(), std::move(newHooks));
}

QPageLayout PageLayoutOfPaper(const QoPaperRecord& paper)
{
    // The paper comes in printing orientation; a page size is always given upright.
    const double w = mm(paper.width);
    const double h = mm(paper.height);
    const QPageSize size(QSizeF(qMin(w, h), qMax(w, h)), QPageSize::Millimeter);
    const bool landscape = paper.landscape || w > h;
    const QMarginsF margins(mm(paper.left), mm(paper.top), mm(paper.right), mm(paper.bottom));
    QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    // Margins the page cannot hold are left out rather than refused; the printing subsystem
    // checks them against the printer.
    layout.setMode(QPageLayout::StandardMode);
    if (!layout.setMargins(margins))
        layout.setMargins(QMarginsF());
    return layout;
}

QString QoDefaultPrinterName()
{
    if (printHooks().defaultPrinter)
        return printHooks().defaultPrinter();
    return QPrinterInfo::defaultPrinterName();
}

std::optional<QPageLayout> QoCheckPrinterPaper(const QoPaperRecord& paper, const QString& printer, void* extra)
{
    if (printHooks().checkPaper)
        return printHooks().checkPaper(paper, printer, extra);
    return PageLayoutOfPaper(paper);
}
