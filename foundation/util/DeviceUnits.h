#pragma once

class QPaintDevice;

// Horizontal device pixels per quarter millimetre, at least 1 (1 when the device does not
// know its physical size).
int GetDcPixelsPerQuarterMm(const QPaintDevice& device);

// A length in tenths of a millimetre as device pixels, vertically or horizontally, by the
// device's logical resolution.
int TenthMmToPixelsY(const QPaintDevice& device, int tenthMm);
int TenthMmToPixelsX(const QPaintDevice& device, int tenthMm);
