#pragma once

#include "foundation/records/CQords.h"

#include <QList>

class CCwDoc;

// Narrows the account look-up of the accounting views by the combination rules.
void InstallAccountRuleLookup();

// The rules an accounting document narrows its look-ups by: read once, on first use, and kept
// for the document's life (a rule changed meanwhile reaches it when it is opened again). A
// failed read keeps nothing, so the next look-up reads again.
const QList<CQords>* DocumentAccountRules(CCwDoc* doc);
