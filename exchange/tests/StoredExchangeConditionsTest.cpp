/*
 * Feeds lists of stored entries to two exchange documents and compares the state each one takes up
 * with an expected text. A case pairs a list with that text, and a reader lambda flattens the
 * document's fields into one string, so a single comparison covers them together. Both tests hand
 * their cases to the fixture's check, which adds the shared database and the module.
 */
#include "exchange/tests/ExchangeFixture.h"

#include "documents/tests/StoredConditionsCheck.h"
#include "exchange/QoDrvDoc.h"
#include "exchange/QoProvideDoc.h"
#include "shell/ModuleIds.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The exchange documents' remembered queries, each read and written back (CheckStoredConditions).
class StoredExchangeConditionsTest : public ExchangeTest {
protected:
    using Case = StoredConditionsCase;
    template <class Doc>
    void check(const Case& c, const std::function<QString(Doc&)>& read)
    {
        CheckStoredConditions<Doc>(&db, QoModuleManagement, c, read);
    }
};

TEST_P(StoredExchangeConditionsTest, TheExternalDataDocumentReadsAndWritesBackItsList)
{
    // The days, the range flag, the interface the grid reads and the file chosen for it.
    const std::function<QString(CQoDrvDoc&)> read = [](CQoDrvDoc& d) {
        const CQoDrvDoc::Choices& c = d.choices;
        // An empty field keeps its separator, so a case without a file ends in a bar, as in
        // "20230401|20230401|0|02|".
        return QStringList{c.begin, c.end, QString::number(c.range), d.Grid()->m_data.m_drv.GetCode(), c.source}.join(u'|');
    };
    for (const Case& c : {
             // In the last case one entry stands where five belong: even its date is not taken as
             // the first day, and the range flag reads 0.
             Case{"every entry", {"20230401", "20230430", "1", "01", "/data/in.xls"}, "20230401|20230430|1|01|/data/in.xls"},
             Case{"one day", {"20230401", "20230401", "0", "02", ""}, "20230401|20230401|0|02|"},
             Case{"another layout", {"20230401"}, "||0||", false},
         })
        check<CQoDrvDoc>(c, read);
}

TEST_P(StoredExchangeConditionsTest, TheProvisionDocumentReadsAndWritesBackItsList)
{
    // The names and the folder, the two flags, the chosen items and the month.
    const std::function<QString(CQoProvideDoc&)> read = [](CQoProvideDoc& d) {
        const CQoProvideDoc::Choices& c = d.choices;
        // Items are stored with semicolons but joined here with commas: "a;b" must come out as
        // "a,b", which shows that the selection was really split.
        return QStringList{c.unitName, c.ledgerName, c.folder, QString::number(c.allLeaves), QString::number(c.clearPassword),
                           d.Selection().join(u','), c.period}
            .join(u'|');
    };
    for (const Case& c : {
             // In the last case both empty flags read as 0, the empty selection leaves nothing
             // between its bars, and the short month "2023" is kept as it stands.
             Case{"every entry", {"测试单位", "基本账套", "/data/out", "1", "0", "a;b", "202304"},
                  "测试单位|基本账套|/data/out|1|0|a,b|202304"},
             Case{"no month, password cleared", {"测试单位", "二号账套", "/data/out", "0", "1", "a", ""},
                  "测试单位|二号账套|/data/out|0|1|a|"},
             Case{"empty flags read as none", {"U", "L", "F", "", "", "", "2023"}, "U|L|F|0|0||2023", false},
         })
        check<CQoProvideDoc>(c, read);
}

// Tests written with TEST_P run only once their suite is instantiated with parameters.
QOLT_ENGINE_SUITE(StoredExchangeConditionsTest);

} // namespace
