#pragma once

#include <QString>
#include <QStringList>

class CQodbs;

// Where pasted vouchers go: the book, unit, period (a month "yyyymm" or a year "yyyy"), class
// letters and carry-forward flag (-1: none) of the voucher list they are pasted into.
struct QoVoucherPasteTarget {
    int book = 1;
    QString unit;
    QString month;
    QString letters;
    int flag = -1;
};

// The month a voucher pasted for the unit goes into: the target's month, or, numbered through
// the year (or with a year as the period), the latest month of that year holding vouchers of
// the unit, at the earliest the target's own month. "" when it cannot be read.
QString VoucherPasteMonth(CQodbs* db, const QoVoucherPasteTarget& target, const QString& unit);

// Copies the voucher of sourceUnit named by row ("yyyymm_number") from sourceDb (sameDb: this
// data file) into the target: the next free number of its month, its maker the current
// operator, unreviewed; its lines pass the checks of typed lines. The voucher's save keeps its
// own transaction and log line. row becomes the pasted voucher's list text ("mm_number"); a
// voucher without lines is passed over. False with the reason in the connection.
bool CopyVoucherToTarget(CQodbs* db, const QoVoucherPasteTarget& target, CQodbs* sourceDb, bool sameDb,
                         const QString& sourceUnit, QString& row);

// Copies every voucher of rows so, all of them or none in a transaction of its own (a level of
// the caller's). Nothing is shown: false with the reason in the connection.
bool PasteVouchers(CQodbs* db, const QoVoucherPasteTarget& target, CQodbs* sourceDb, bool sameDb,
                   const QString& sourceUnit, QStringList& rows);
