#pragma once

#include <QList>
#include <QString>

class CQodbs;
class CQoPrj;
class CQords;

// The checks a distributing indicator document passes before it is saved: a distribution of
// this level's reserve (kind 32) against the reserve's balance, an issue of special funds
// (kind 33) against what is left of its one kind-23 source document. Balances are held per
// auxiliary combination: the codes K0-K14 of the groups a mode text (15 digits, as an
// account's CK) names with a digit other than 0. Rows are indicator records (CYsZb).
//
// A failed query refuses with the connection's error: it never reads as a balance of 0 or as
// covered.

// The document's budget item (type 4) and, for kinds 32 and 33, the reserve or upper-level
// item it draws on ("2" in place of its first digit), each an existing leaf; modes receives
// the groups both carry alike and every group of kind 5 (财政支出功能类) of the group list
// (kinds other than 32 and 33: empty). 1 valid, 0 refused (reported through the connection).
int CheckIndicatorItem(CQodbs* db, CQoPrj& item, const QString& unit, const QString& code, CQoPrj& sourceItem,
                       const QList<CQords>& groups, QString& modes);

// Empties the codes of the groups not in use, then adds each row into the first earlier row of
// the same codes (KNO not compared); the number of rows left.
int MergeByAuxiliaryModes(QList<CQords>& rows, const QString& modes);

// Takes each requested combination from the available ones (both merged first): 1 when every
// one is covered, else 0 with a line per combination in message ("“…”无指标余额\n",
// "“…”的指标余额不足\n"). Amounts within 1e-7 count as covered. What is requested is taken
// from its combination even when it exceeds it, leaving the remainder below zero.
int CheckBalancesCover(QList<CQords>& available, QList<CQords> requested, const QString& modes,
                       QString* message = nullptr);

// What the kind-33 rows of the unit and year distributing the source document leave of it:
// available receives the source's remainder per combination. 1 covered, 2 overdrawn already
// (the shortfall in the connection's error), 0 on a failure or a missing source ("…不存在").
int CheckSourceDocumentBalance(CQodbs* db, const QString& unit, const QString& month, const QString& source,
                               const QString& modes, QList<CQords>& available);

// A kind-33 document's rows against its source; a stored document (its number as saved
// before) gives back what it distributed itself. 1 covered, 2 insufficient (the lines in the
// connection's error), 0 on a failure.
int CheckDistributionAgainstSource(CQodbs* db, const QString& unit, const QString& month, const QString& source,
                                   const QString& modes, const QString& storedNumber, const QList<CQords>& rows);

// The reserve balance (kinds 22 and 32 of the whole book, jc "0") of the record's combination
// into the record's MY, leaving out the document numbered excluded: of that unit and of the
// year of the month, or every document of the number when no month is given. The query's
// count, -1.
int QueryReserveBalance(CQodbs* db, CQords& record, const QString& modes, const QString& excluded,
                        const QString& excludedUnit = QString(), const QString& excludedMonth = QString());

// A kind-32 document's rows against the reserve, the stored document of the unit (its number
// as saved before; the year of the rows) left out; 1 covered, 2 insufficient, 0 on a failure.
int CheckReserveBalance(CQodbs* db, const QString& unit, const QString& modes, const QString& storedNumber,
                        const QList<CQords>& rows);

// The adjustment rows of a distribution whose rows use other codes than their source's: per
// such row (|MY| at least 1e-4) on the source kind, bz "9", an "in" row on its own codes and
// an "out" row of the negated amount on the source's codes; the ins merged, then the outs.
void BuildAdjustmentRows(const QString& modes, const QList<CQords>& rows, QList<CQords>& out);
