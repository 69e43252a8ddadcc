#pragma once

#include "foundation/records/CBlob.h"

#include <QList>

class CQodbs;
class CQoQuestion;
class CQoset;

// Payable and receivable units (subject tables 2 and 3), whose opening balances another module
// keeps.
bool IsUnitSubjectType(int nTab);

// What goes with an account, auxiliary group or subject saved from its card.
struct QoAccountSaveParts {
    // The staff photographs stored again under the saved code (a staff subject's card);
    // null leaves the photographs alone.
    const QList<CQoBlobItem>* photos = nullptr;
    // The opening balance typed on the card, stored for an item without auxiliary groups.
    bool withOpening = false;
    double amount = 0;
    double quantity = 0;
    double foreign = 0;
};

// Stores the item of table nTab (a new one when unchanged is null) with its photographs, its
// opening balance and the opening balance's log line, all or none in a transaction of its own
// (a level of the caller's). The result is the code item's save: > 0 stored; else nothing
// changed, the reason in the connection or the item's question pending in question.
int SaveAccountItem(CQodbs* db, int nTab, CQoset& item, const CQoset* unchanged, const QoAccountSaveParts& parts,
                    CQoQuestion& question);
