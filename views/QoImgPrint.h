#pragma once

#include "foundation/records/CBlob.h"
#include "views/VrlPrint.h"

// Prints one picture of the viewer on one page, inside margins of 20 mm, in the viewer's
// display mode.
class CQoImgPrint : public CVrlPrint {
public:
    CQoImgPrint(const CQoBlobItem& item, int displayMode)
        : m_item(item)
        , m_mode(displayMode)
    {
    }

    bool OnPreparePrinting(QoPrintInfo& info) override;
    void OnPrint(QPainter& painter, QoPrintInfo& info) override;

    // The rectangle a page of the device gets the picture in.
    static QRect PictureRect(const QRect& page, double dotsPerMmX, double dotsPerMmY);

private:
    CQoBlobItem m_item;
    int m_mode;
};

// Makes CQoImgPrint the picture viewer's "打印 ...".
void InstallImagePrinter();
