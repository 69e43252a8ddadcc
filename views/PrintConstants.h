#pragma once

// What the views' printing shares: the rights that guard printing and the page settings, the
// log task of a print and the printer list of the cards.
inline constexpr int kPrintRight = 17;
inline constexpr int kPageSetupRight = 16;
inline constexpr int kPrintLogTask = 17;
inline constexpr int kCardList = 9003;
// Device pixels per tenth of a millimetre are the dots per inch divided by this.
inline constexpr double kTenthsPerInch = 253.94735772853;
