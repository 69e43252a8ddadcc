#include "CashierFixture.h"

#include "cashier/CwJzDoc.h"
#include "cashier/CwXmDeshDoc.h"
#include "cashier/CwYeTjDoc.h"
#include "cashier/XmMultDoc.h"

#include <gtest/gtest.h>

#include <functional>

// The cashier documents' remembered queries: a condition list as a document stored it is read
// into the document's choices and written back the same on closing, each entry at its place.
class StoredConditionsTest : public CashierTest {
protected:
    // One stored list: what the document reads of it ("|"-joined) and whether it writes the
    // same list back.
    struct Case {
        const char* name;
        QStringList stored;
        const char* read;
        bool writtenBack = true;
    };
    template <class Doc>
    void check(const Case& c, const std::function<QString(Doc&)>& read)
    {
        SCOPED_TRACE(c.name);
        Doc doc;
        doc.SetDb(&db);
        doc.SetModuleNumber(QoModuleCashier);
        doc.Conditions() = c.stored;
        doc.InitDefaults();
        EXPECT_EQ(read(doc).toStdString(), c.read);
        doc.SaveConditions();
        if (c.writtenBack) {
            EXPECT_EQ(doc.Conditions(), c.stored);
        }
        Doc again;
        again.SetDb(&db);
        again.SetModuleNumber(QoModuleCashier);
        again.Conditions() = doc.Conditions();
        again.InitDefaults();
        EXPECT_EQ(read(again).toStdString(), c.read) << "read again";
    }
};

TEST_P(StoredConditionsTest, TheJournalReadsAndWritesBackItsList)
{
    const std::function<QString(CCwJzDoc&)> read = [](CCwJzDoc& d) {
        return QStringLiteral("%1|%2|%3|%4").arg(d.FromDate(), d.ToDate(), d.AccountCode()).arg(d.IsExternalMode());
    };
    for (const Case& c : {
             Case{"every entry", {"202304", "202306", "1002", "1", "1", "2", "3"}, "202304|202306|1002|1"},
             Case{"zeros", {"202305", "202305", "", "0", "0", "0", "0"}, "202305|202305||0"},
             Case{"empty numbers read as none", {"202305", "202305", "1001", "", "", "", ""}, "202305|202305|1001|0", false},
         })
        check<CCwJzDoc>(c, read);
}

TEST_P(StoredConditionsTest, TheComparisonReadsAndWritesBackItsList)
{
    const std::function<QString(CCwXmDeshDoc&)> read = [](CCwXmDeshDoc& d) {
        return QStringLiteral("%1|%2|%3").arg(d.period).arg(d.differencesOnly).arg(d.account);
    };
    for (const Case& c : {
             Case{"every entry", {"202304", "1", "1002"}, "202304|1|1002"},
             Case{"the account trimmed, no number", {"202304", "", " 1002 "}, "202304|0|1002", false},
             Case{"another layout", {"202304", "1"}, "|0|", false},
         })
        check<CCwXmDeshDoc>(c, read);
}

TEST_P(StoredConditionsTest, TheAdjustmentStatementReadsAndWritesBackItsList)
{
    const std::function<QString(CCwYeTjDoc&)> read = [](CCwYeTjDoc& d) {
        return QStringLiteral("%1|%2|%3|%4").arg(d.from, d.to, d.account).arg(d.peerBalance);
    };
    for (const Case& c : {
             Case{"every entry", {"20230401", "20230430", "10101", "900.500000"}, "20230401|20230430|10101|900.5"},
             Case{"no balance", {"20230101", "20231231", "1001", ""}, "20230101|20231231|1001|0", false},
         })
        check<CCwYeTjDoc>(c, read);
}

TEST_P(StoredConditionsTest, TheMultiColumnBookReadsAndWritesBackItsList)
{
    // The account entry is the template's, written from the template the document opens; the
    // date chosen is what the list written back holds.
    const std::function<QString(CXmMultDoc&)> read = [](CXmMultDoc& d) {
        d.SaveConditions();
        return d.Conditions().mid(CXmMultDoc::CondYear, 3).join(u'|');
    };
    for (const Case& c : {
             Case{"a day", {"", "2023", "04", "15", "", "", ""}, "2023|04|15"},
             Case{"a year", {"", "2023", "", "", "", "", ""}, "2023||"},
             Case{"another layout", {"", "2023"}, "||", false},
         })
        check<CXmMultDoc>(c, read);
}

QOLT_ENGINE_SUITE(StoredConditionsTest);
