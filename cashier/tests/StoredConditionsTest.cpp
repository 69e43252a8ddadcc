/*
 * Feeds remembered condition lists to each cashier document and compares what the document then
 * holds with an expected text. Each test supplies a reader that joins the document's values with
 * bars, and a table of cases giving a name, the stored list and the expected text. The shared
 * check takes both and runs them for one document type. The cases that pass a final false hold a
 * text which the values read do not carry on, such as an empty number read as 0 or an account with
 * spaces around it.
 */
#include "CashierFixture.h"

#include "cashier/BkDoc.h"
#include "cashier/CwJzDoc.h"
#include "cashier/CwXmDeshDoc.h"
#include "cashier/CwYeTjDoc.h"
#include "cashier/QBkBillDoc.h"
#include "cashier/XmMultDoc.h"
#include "documents/tests/StoredConditionsCheck.h"

#include <gtest/gtest.h>

#include <functional>

// The cashier documents' remembered queries, each read and written back (CheckStoredConditions).
class StoredConditionsTest : public CashierTest {
protected:
    using Case = StoredConditionsCase;
    // Doc appears only inside the reader's type, and a lambda does not convert during deduction.
    // The tests therefore keep their reader in a std::function and name the document type in the
    // call.
    template <class Doc>
    void check(const Case& c, const std::function<QString(Doc&)>& read)
    {
        CheckStoredConditions<Doc>(&db, QoModuleCashier, c, read);
    }
};

TEST_P(StoredConditionsTest, TheJournalReadsAndWritesBackItsList)
{
    const std::function<QString(CCwJzDoc&)> read = [](CCwJzDoc& d) {
        return QStringLiteral("%1|%2|%3|%4").arg(d.FromDate(), d.ToDate(), d.AccountCode()).arg(d.IsExternalMode());
    };
    // Seven entries are stored but four values are compared. An empty mode entry reads as 0, the
    // same as a stored 0.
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
    // A list of another length is not taken in part. With two entries instead of three, the period
    // stays empty and the flag 0, although both were in the list, which gives "|0|".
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
    // The balance is held as a number, so the stored 900.500000 prints as 900.5 and an empty entry
    // prints as 0.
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
        // The list has to be written before Conditions() is read, or the comparison would not see
        // what the document saves. Taking three entries from CondYear gives year, month and day.
        // For the short list the expected "||" is three empty entries, so its 2023 was not kept.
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

TEST_P(StoredConditionsTest, TheFundRequestCardReadsAndWritesBackItsList)
{
    // The filters and role, then the bill a new one starts from: its date, account, first
    // three auxiliary codes and last one, and its two fund accounts.
    const std::function<QString(CQBkBillDoc&)> read = [](CQBkBillDoc& d) {
        const CQBkBill& b = d.templateBill;
        // Each arg call fills the lowest place numbers still open. The two filters take %1 and %2,
        // the role %3 and the six bill texts %4 to %9, so the calls must stay in this order.
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
            .arg(d.dateFilter, d.applicantFilter)
            .arg(d.role)
            .arg(b.GetStr(CQBkBill::ColDate), b.GetStr(CQBkBill::ColAccount),
                 QStringList{b.GetStr(CQBkBill::ColAux0), b.GetStr(CQBkBill::ColAux0 + 1), b.GetStr(CQBkBill::ColAux0 + 2)}
                     .join(u','),
                 b.GetStr(CQBkBill::ColAux0 + 14), b.GetStr(CQBkBill::ColOwnAccount), b.GetStr(CQBkBill::ColPartyAccount));
    };
    // Builds the 22 entries of a stored card. Three filters, the date and the account take indexes
    // 0 to 4, and the auxiliary codes start at 5. The second code is left empty, and eleven more
    // blanks stand for codes 3 to 13. That puts aux14 at 5 + 14 = 19, with the two fund accounts
    // after it at 20 and 21.
    const auto list = [](const char* filters[3], const char* date, const char* account, const char* aux0, const char* aux2,
                         const char* aux14, const char* own, const char* party) {
        QStringList l{filters[0], filters[1], filters[2], date, account, aux0, QString(), aux2};
        l += QStringList(11, QString());
        return l << aux14 << own << party;
    };
    const char* applicant[3] = {"20230410", "P01", "2"};
    const char* query[3] = {"20230410", "", ""};
    // An empty role entry reads as -1, not 0, while the applicant's case keeps its stored 2.
    for (const Case& c : {
             Case{"every entry", list(applicant, "20230411", "1002", "D1", "P01", "X9", "F01", "F02"),
                  "20230410|P01|2|20230411|1002|D1,,P01|X9|F01|F02"},
             Case{"no role reads the query", list(query, "20230411", "", "", "", "", "", ""),
                  "20230410||-1|20230411||,,|||", false},
         })
        check<CQBkBillDoc>(c, read);
}

TEST_P(StoredConditionsTest, TheAllocationBillReadsAndWritesBackItsList)
{
    // The query, then what a new bill starts from: its date, counter account, payer and
    // account book, and the auxiliary group the card shows. Whether to print after saving is
    // recorded for the window's session, not read back.
    const std::function<QString(CBkDoc&)> read = [](CBkDoc& d) {
        const CBkDoc::Choices& c = d.choices;
        return QStringList{c.period, c.subKind, c.notPrinted, c.payeeUnit, d.bill.GetStr(CYsMoney::ColDate),
                           d.bill.GetStr(CYsMoney::ColAccount), d.bill.GetStr(CYsMoney::ColOwnAccount),
                           QString::number(d.counterBook), c.auxGroup}
            .join(u'|');
    };
    // Ten entries are stored and nine are shown: the eighth, at index 7, is the print choice and
    // has no place in the text. The last case sets it to 1 and still expects the same text as the
    // case with empty texts.
    for (const Case& c : {
             Case{"every entry", {"202304", "2", "1", "P01", "20230415", "1002", "F01", "0", "1", "3"},
                  "202304|2|1|P01|20230415|1002|F01|1|3"},
             Case{"empty texts stay empty", {"2023", "", "", "", "20230101", "", "", "0", "0", ""}, "2023||||20230101|||0|"},
             Case{"no group shown", {"20230401", "", "0", "", "20230401", "1001", "", "0", "0", "-1"},
                  "20230401||0||20230401|1001||0|-1"},
             Case{"printing after saving is not read back", {"2023", "", "", "", "20230101", "", "", "1", "", ""},
                  "2023||||20230101|||0|", false},
         })
        check<CBkDoc>(c, read);
}

QOLT_ENGINE_SUITE(StoredConditionsTest);
