#pragma once

#include <QString>
#include <QStringList>

// The voucher window's remembered query and options, as the voucher document and its
// selection dialog (" 凭证目录") keep them between sessions in the document's condition list.
// Every entry is kept as the text stored, so a list read and written back is the same list;
// the document reads its options from the texts itself. Entries that nothing here reads are
// kept as they were stored.
struct QoVoucherConditions {
    // The fixed entries; the keys of the chosen vouchers follow them.
    static constexpr int kFixedEntries = 22;

    // ---- The selection dialog's ----
    QString period;                           // a year, or a year and month
    QString number = QStringLiteral("0001");  // voucher number
    QString date;                             // yyyymmdd
    QString unit;                             // the unit code of the selection
    QString spare4;                           // "0" after a save
    QString letters;                          // class letters filter, empty for all
    QString maker;                            // maker filter (operator code)
    QString reviewer;                         // reviewer filter
    QString flagFilter = QStringLiteral("-1"); // carry-forward flag filter, -1 all
    QString spare9;
    QString spare10;
    // ---- The document's ----
    QString nextDate;                           // date of the next new voucher
    QString showSummary = QStringLiteral("1");  // the attached table shows the summary column
    QString spare13 = QStringLiteral("1");
    QString printAttached = QStringLiteral("1"); // the attached table prints with the voucher
    QString nextLetters;                        // class letters of the next new voucher
    QString cashier;                            // cashier of new vouchers
    QString fullNames;                          // auxiliary subjects with full names (nonzero)
    QString entryMode;                          // 0 normal, 1 main and attached, 2 double entry
    QString showMainCode;                       // the main account's code shown (nonzero)
    QString halfFilter;                         // 1 financial, 2 budget, 3 both; else none
    QString colour;                             // a Windows colour value in decimal digits
    // ---- The chosen vouchers ----
    QStringList keys;                           // "TT_CER" or "TT_CER_unit" each

    // The conditions of a stored list; missing entries read empty.
    static QoVoucherConditions FromList(const QStringList& list);
    // The stored list: the fixed entries, then the keys.
    QStringList ToList() const;
};
