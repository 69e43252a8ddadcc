#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>
#include <optional>

// A paper as the print classes hand it to the application: sizes and margins in tenths of a
// millimetre (a margin of -1 means "not tested").
struct QoPaperRecord {
    int width = 2100;
    int height = 2970;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool landscape = false;
};

// What the application base needs of the printing subsystem. The printing subsystem installs
// its own answers; until then the default printer comes from the system and the paper check
// only turns the paper into a page layout.
struct QoPrintHooks {
    // The name of the default printer; empty when no printer is installed.
    std::function<QString()> defaultPrinter;
    // Tests the printer against the paper and builds its page layout; shows its own message and
    // gives nothing when the printer cannot take the paper.
    std::function<std::optional<QPageLayout>(const QoPaperRecord& paper, const QString& printer, void* extra)> checkPaper;
};

// Installs the hooks (an empty member keeps the default) and returns the ones they replace.
QoPrintHooks SetQoPrintHooks(QoPrintHooks hooks);

// The page layout of a paper without any printer test.
QPageLayout PageLayoutOfPaper(const QoPaperRecord& paper);

// The installed answers, or the defaults.
QString QoDefaultPrinterName();
std::optional<QPageLayout> QoCheckPrinterPaper(const QoPaperRecord& paper, const QString& printer, void* extra);
