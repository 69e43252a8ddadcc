/*
 * Prints the image viewer's picture on a single page: InstallImagePrinter registers a callback
 * that builds one job per print request, and the job's overrides set the page range and draw the
 * picture.
 */
#include "views/QoImgPrint.h"

#include "controls/app/CommandIds.h"
#include "controls/dialogs/QoImage.h"

#include <QPainter>
#include <QPrinter>

bool CQoImgPrint::OnPreparePrinting(QoPrintInfo& info)
{
    info.minPage = info.maxPage = 1;
    return CVrlPrint::OnPreparePrinting(info);
}

QRect CQoImgPrint::PictureRect(const QRect& page, double dotsPerMmX, double dotsPerMmY)
{
    // At 300 dots per inch, about 11.81 dots per millimetre, the margin becomes 236 dots.
    const int mx = qRound(20 * dotsPerMmX);
    const int my = qRound(20 * dotsPerMmY);
    return page.adjusted(mx, my, -mx, -my);
}

void CQoImgPrint::OnPrint(QPainter& painter, QoPrintInfo&)
{
    QPaintDevice* device = painter.device();
    const double perMmX = device->logicalDpiX() / 25.4;
    const double perMmY = device->logicalDpiY() / 25.4;
    const QRect page(0, 0, device->width(), device->height());
    m_item.bytes.DrawPicture(&painter, PictureRect(page, perMmX, perMmY), m_mode);
}

void InstallImagePrinter()
{
    SetQoImagePrinter([](QWidget*, const CQoBlobItem& item, int displayMode) {
        CQoImgPrint job(item, displayMode);
        job.Print(QoCmd::Print);
    });
}
