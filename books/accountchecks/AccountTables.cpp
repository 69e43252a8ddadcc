#include "books/accountchecks/AccountTables.h"

#include "accounts/CwDataType.h"
#include "books/accountchecks/BookCheckDoc.h"
#include "shell/ModuleIds.h"

void InstallAccountTables()
{
    SetAccountingTemplateMaker(CCwBookCheckDoc::kTemplateKey, [](int) { return MakeBookCheckTemplate(); });
}
