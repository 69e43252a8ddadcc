#pragma once

#include "foundation/records/CQords.h"

#include <QList>

class CCwDoc;

// Registers the combination-rule table with the accounting module's tables and narrows the
// account look-up of the accounting views by the rules. Once per program.
void InstallAccountRules();

// The rules an accounting document narrows its look-ups by: read once, on first use, and kept
// for the document's life (a rule changed meanwhile reaches it when it is opened again). A
// failed read keeps nothing, so the next look-up reads again.
const QList<CQords>* DocumentAccountRules(CCwDoc* doc);
