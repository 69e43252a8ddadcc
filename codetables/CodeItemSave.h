#pragma once

#include <functional>

class CQodbs;
class CQoQuestion;
class CQoset;

// Stores a code item (of table tab; a new one when unchanged is null) and then what goes with
// it (also, run once the item is stored), all or none in a transaction of its own (a level
// of the caller's). The question is the one a code item's save asks; the result is the save's
// (> 0 stored, else the reason in the connection or the question pending).
int SaveCodeItemWith(CQodbs* db, int tab, CQoset& item, const CQoset* unchanged, CQoQuestion& question,
                     const std::function<bool()>& also);
