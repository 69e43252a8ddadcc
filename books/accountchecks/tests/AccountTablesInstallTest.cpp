#include "AccountChecksFixture.h"

#include "accounts/CwDataType.h"
#include "books/accountchecks/AccountTables.h"
#include "documents/DocTemplate.h"
#include "shell/QoDataType.h"

// The four tree items open once the tables are installed: the book check in both modules,
// the pairing and rule tables in the accounting books, the correspondence in the cashier.
TEST_P(AccountChecksTest, InstalledTablesMakeTheirTreeItemsAvailable)
{
    struct Unregister {
        ~Unregister()
        {
            for (int key : {508, 509, 114, 510})
                SetAccountingTemplateMaker(key, {});
            ClearDocTemplates();
        }
    } unregister;
    InstallAccountTables();
    auto* books = dynamic_cast<CCwDataType*>(FindDataType(1));
    auto* cashier = dynamic_cast<CCwDataType*>(FindDataType(2));
    ASSERT_TRUE(books && cashier);
    books->RegisterTemplates();
    cashier->RegisterTemplates();
    books->DefineTreeItems();
    cashier->DefineTreeItems();
    struct Case {
        CCwDataType* module;
        int key;
    };
    const Case cases[] = {{books, 508}, {books, 509}, {books, 114}, {cashier, 508}, {cashier, 510}};
    for (const Case& c : cases) {
        bool seen = false;
        for (const CQoOpenRequest& item : c.module->Items()) {
            if (item.documentItem && item.key == c.key) {
                seen = true;
                EXPECT_TRUE(c.module->IsItemAvailable(item)) << c.key;
            }
        }
        EXPECT_TRUE(seen) << c.key;
    }
}

QOLT_ENGINE_SUITE(AccountChecksTest);
