/*
 * Scales lengths by the device's resolution, with 254 tenths of a millimetre to the inch: 100
 * tenths at 96 dpi give 9600 / 254 = 37 pixels, the fraction dropped.
 */
#include "foundation/util/DeviceUnits.h"

#include <QPaintDevice>

int GetDcPixelsPerQuarterMm(const QPaintDevice& device)
{
    const int widthMm = device.widthMM();
    if (widthMm <= 0)
        return 1;
    return qMax(1, device.width() / (widthMm * 4));
}

int TenthMmToPixelsY(const QPaintDevice& device, int tenthMm)
{
    return int(qint64(tenthMm) * device.logicalDpiY() / 254);
}

int TenthMmToPixelsX(const QPaintDevice& device, int tenthMm)
{
    return int(qint64(tenthMm) * device.logicalDpiX() / 254);
}
