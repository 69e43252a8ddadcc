#pragma once

#include "cashflow/CZwPrjRuler.h"
#include "cashflow/CZwpp.h"

#include <QList>
#include <QStringList>

class CQodbs;

// The writes of the pairing table and the combination rules that take many rows at once (a
// paste, an extraction, a delete of the selection): each row in a transaction of its own, so
// that one row's failure leaves the others written. The number of rows that failed goes to
// *failed, the last one's reason in the connection.

// The pairings of pasted lines "budget<TAB>financial"; a line of another shape gives an empty
// pairing, which its save refuses as such.
QList<CZwpp> PairingsFromLines(const QStringList& lines);
// Saves each pairing as new (a row that does not fit the table is that row's failure, never
// written in part); the saved ones, as written, in *saved. false when a transaction could not
// begin: the run stops there.
bool SaveAccountPairingsEach(CQodbs* db, const QList<CZwpp>& pairings, QList<CZwpp>* saved, int* failed);
// Deletes each pairing; the run stops at a transaction that could not begin.
void DeleteAccountPairingsEach(CQodbs* db, QList<CZwpp>& pairings, int* failed);

// Saves each line, a rule's record text, as a new rule; a line of another shape, or a value
// too long for its column, is that line's failure. The saved rules in *saved. false when a
// transaction could not begin: the run stops there.
bool SaveAccountRulesFromLines(CQodbs* db, const QStringList& lines, QList<CZwPrjRuler>* saved, int* failed);
// Deletes each rule; the run stops at a transaction that could not begin.
void DeleteAccountRulesEach(CQodbs* db, QList<CZwPrjRuler>& rules, int* failed);
