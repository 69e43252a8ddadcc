#pragma once

#include "accounts/CCwPrj.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

class CQodbs;

// The indicator link of one ledger line: the budget account whose indicators the line draws
// on, the account of the line's own type that budget account governs (the line's account or
// an ancestor), and how lines of that link are told apart.
struct QoIndicatorLink {
    CCwPrj controlling;
    CCwPrj controlled;
    // Set when the line's unit is not a leaf internal unit (an empty unit included): the
    // indicator is then kept per unit.
    bool unitFlag = false;
    // The auxiliary modes both accounts share, 15 digits: a group whose digit is not "0"
    // takes part in the balance.
    QString commonModes;
    bool SharesGroup(int group) const;
};

// The months (TT) of the year of the month or date text.
QString MakeYearCondition(const QString& monthOrDate);
QString GetYearCondition(const CCwBill& row);
// "Where " the year condition and, for a number, " And CER=" and the quoted number.
QString MakeDocumentCondition(const QString& monthOrDate, const QString& number);
// The row's month (its date when the month is empty) and number.
QString GetDocumentCondition(const CCwBill& row);

// The budget account that controls the account of the unit: among the budget accounts
// whose TEL begins the account code and whose unit begins the unit (a row without unit is
// everyone's), the one with the highest code. The stored codes are compared as beginnings,
// so a "_" or "%" in them is no wildcard. The rows found (the record holds the first), -1.
int FindControllingAccount(CQodbs* db, CCwPrj& record, const QString& unit, const QString& account);

// The link of a line of the account type. 1 linked; 0 when no budget account controls the
// line (the reason, "…没有指标来源科目", in the connection); -1 when it cannot be completed:
// a database error, a missing budget or controlled account, or common auxiliaries that
// cannot be read, the reason in the connection.
int ResolveIndicatorLink(CQodbs* db, const CCwBill& line, int accountType, QoIndicatorLink& link);

// The indicator balance of the line's link: one row per unit (with the unit flag) and common
// auxiliary codes, with MY the indicator total, NU the amount used from the book and WB the
// balance. Book 1 counts the movement rows of vouchers that are not carried forward; a
// stored document (isNew unset, the header holding its stored month and number) leaves out
// its own rows. The number of rows, -1 on a database error.
int QueryIndicatorBalance(CQodbs* db, const CCwBill& line, int book, const QoIndicatorLink& link,
                          QList<CCwBill>& rows, bool isNew, const CCwBill& header);

// The voucher lines against what is left of their indicators, group by group: 1 accepted;
// 2 an overrun under the warning mode; 0 refused. Unless 1 the connection's last error holds
// the message listing every overrun group, or the reason of the refusal.
int CheckVoucherIndicatorBalances(CQodbs* db, const QList<CQords>& lines, bool isNew, const CCwBill& header);

// The voucher's check as the save asks it: carry-forward vouchers, data files without a
// type-5 module or without linked budget accounts pass at once. A stored voucher is known by
// its stored month and number. Shows nothing.
int CheckVoucherIndicatorControl(CQodbs* db, const CCwBill& header, const QList<CQords>& lines, bool isNew,
                                 const QString& oldMonth, const QString& oldNumber);
