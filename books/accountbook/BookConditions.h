#pragma once

#include <QString>
#include <QStringList>

// The account book's remembered query, as the book document keeps it between sessions in its
// condition list of 37 entries. The defaults are what an empty entry reads as.
struct QoBookConditions {
    static constexpr int kEntries = 37;

    QString account;                          // account code or pattern of the condition record
    QStringList auxCodes = QStringList(15);   // the auxiliary codes K0 to K14
    bool auxDetail = false;                   // auxiliary detail, as chosen
    bool byPeriod = false;                    // the book covers a chosen period
    bool enumerate = false;                   // enumerate the sub-accounts (the dialog's)
    bool withUnreviewed = false;              // unreviewed vouchers included
    int format = -1;                          // page format as chosen; -1 the account's own
    int columnOption = -3;                    // multi-column amount group as chosen; -3 default
    int moveGroup = -1;                       // what moving to another account moves
    QString year;                             // four digits
    QString monthFrom;                        // two digits each
    QString monthTo;
    int detailChoice = 0;                     // 0 automatic, 1 detail, 2 summary
    QString textFilter;                       // summary text filter (active books)
    QString amountFrom;                       // amount range (active books)
    QString amountTo;
    int depth = -1;                           // multi-column depth; negative keeps every level
    bool periodRange = false;                 // the period has an end month or day
    QString dayFrom;                          // two digits each; empty for a period of months
    QString dayTo;

    // The conditions of a stored list; an empty entry reads as in defaults, or as in a
    // default-made struct.
    static QoBookConditions FromList(const QStringList& list, const QoBookConditions& defaults);
    static QoBookConditions FromList(const QStringList& list);
    // The stored list of kEntries entries.
    QStringList ToList() const;
};
