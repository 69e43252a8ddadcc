#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Reporting periods of report sub-tables. A sub-table number is a path of period codes:
// N2023 (a year), N2023\Y04 (a month), N2023\J02 (a quarter), N2023\B01 (a half year) and,
// under a month, N2023\Y04\R15 (a day), N2023\Y04\X02 (ten days), N2023\Y04\C01 (half a month).
// They are small and read nothing, so formulas can use them before any report exists.

// The letter of period kind 0 to 6 (N, Y, J, B, R, X, C); a null character for another kind.
QChar GetPeriodLetter(int kind);

// The name of a period code, by its last level: 年, 月, 季, 日, 上半年, 中旬, 下半月 …; a bare
// letter B, X or C gives 半年, 旬 or 半月; "" for an unknown letter or an empty code.
QString GetPeriodName(const QString& code);

// The name of the code of a kind's part: the kind's letter followed, when index >= 0, by
// index + 1 in two digits.
QString GetPeriodKindName(int kind, int index);

// The six texts of a sub-table number: start of the year, start of the enclosing period, start
// and end of the period (at the period's own precision: yyyy, yyyymm or yyyymmdd), its last
// day (yyyymmdd) and its caption. False, every text empty, when the code is not a sub-table
// number.
bool DecodeReportPeriod(QStringList& out, const QString& code);
