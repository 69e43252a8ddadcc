#pragma once

#include "controls/app/LogFont.h"

#include <QString>

class CQodbs;

// The page settings of the printed indicator notice, one set per data file, kept as system
// parameter rows (CS 9153) for the values that differ from the defaults. Lengths are in
// 0.1 mm. The fonts keep the stored field numbers of a LOGFONT (CSN 100 × (k + 1) + field).
struct CZbPageSet {
    static constexpr int kFonts = 6; // 文号, 标题, 单位, 正文, 落款, 附注

    double lineSpacing = 1.0;
    int numberLineTop = 1500;
    int titleLineTop = 1800;
    int blankLinesBeforeAddressee = 1;
    int paperWidth = 2100;
    int paperLength = 2970;
    int marginLeft = 200;
    int marginTop = 250;
    int marginRight = 200;
    int marginBottom = 200;
    int fontColors[kFonts] = {0, 0, 0, 0, 0, 0}; // COLORREF values
    QoLogFont fonts[kFonts];
    int needSigner = 1;
    int numberAlign = 1; // 0 left, 1 centre, 2 right
    int issuingUnitAtEnd = 1;
    QString noteLineNumbers = QStringLiteral("1;3;4");
    int noteLineWidth = 3;
    int bracketStyle = 4;
    int yearInNumber = 0;

    CZbPageSet();
    void SetDefaults();
    // The defaults, then the stored rows; the rows read, negative when they cannot be read
    // (the defaults stay).
    int Load(CQodbs* db);
    // Replaces the stored rows by one per value that differs from its default, with its line
    // in the operation log, in a transaction of its own (a level of the caller's). 1, or 0
    // changing nothing (the reason in the connection).
    int Save(CQodbs* db);
    // 0 when the settings can be printed, else the negative code of the first failing check
    // (it tells the dialog which control to focus) with its message.
    int Validate(QString* message = nullptr) const;
    // The year-bracket style of a formal document number as the settings write it: -1 when
    // the year is not in the number.
    int NumberStyle() const { return yearInNumber ? bracketStyle : -1; }
};
