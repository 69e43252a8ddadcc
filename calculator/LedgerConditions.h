#pragma once

#include <QString>

// Condition texts over the ledger tables, shared by the ledger functions of formulas and by
// the voucher, book and consolidation queries. Every code taken from a formula or an operator
// enters the text escaped: "%" and "_" of a code match only themselves, while a "?" stays the
// one-character wildcard the account texts use (504??01).

// The rows whose column begins with one of the codes of values (separated by ";", empty
// items skipped), joined by " Or " and in brackets when more than one test was written. With
// parentMatch also the rows whose code is a beginning of an item (the item's parents). The
// condition replaces values (empty for a list without items). The message, when given, is set
// to "未指定字段名" first and left so. False, values unchanged, when the column is empty or
// not a plain column name.
bool BuildFieldMatchSql(QString& values, const QString& column, QString* message, bool parentMatch);
bool BuildFieldMatchSql(QString& values, QString* message, const QString& column);

// The condition of an account-code text: its plain codes on KNO and each auxiliary group's
// codes on K0 to K14, joined by " And " and in brackets when more than one was written. The
// condition replaces text. False, with text unchanged and the message (when given)
// "辅助科目字段名序数超界", for a group letter after O.
bool BuildAuxCodeSql(QString& text, QString* message);

// The filter of a book query on opening balances (ye) and external related units (HB):
// openingForm above 0 keeps the turnovers and, by relatedSelection, the openings of the
// related unit (only the debit ones when openingSides is 0), or all but those (below 0);
// openingForm 0 or below selects rows without a related unit (selection 0), rows of the data
// type dataType (when 0 or more) with a related unit (above 0), or rows without one or with
// the given one (below 0). prefixMode 1 starts the text with "Where ", 0 with nothing, 2 with
// " And "; an empty condition stays empty.
QString BuildBookFilterSql(int prefixMode, int dataType, int relatedSelection, const QString& relatedUnit,
                           int openingForm, int openingSides);
