/*
 * Stores page settings, fonts and column widths through SaveAll and reads them back through
 * LoadAll, on each database engine. Rows are told apart by a number, a key text and a printer
 * name, which comes from the application unless it is passed in. What equals the defaults leaves
 * no row, so most tests change one value first and then count rows or compare a fresh object.
 * Failed saves are provoked to show that the earlier rows survive them.
 */
#include "documents/PageSet.h"
#include "documents/tests/DocTestFixture.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

namespace {

class PageSetTest : public DocDbTest {
protected:
    // The number of rows in a table, narrowed by the condition if one is given.
    int stored(const QString& table, const QString& where = QString()) { return count(table, where); }
};

TEST_P(PageSetTest, SettingsEqualToTheDefaultsStoreNothingAndLeaveNothingBehind)
{
    // One changed page value makes one page row, and each of the two widths makes a row of its
    // own.
    CQoPageSet changed;
    changed.SetValue(CQoPageSet::ColPageTop, 300);
    changed.widths = {10, 12};
    ASSERT_TRUE(changed.SaveAll(&db, nullptr, 7, QStringLiteral("0")));
    EXPECT_EQ(stored(QStringLiteral("QoPageSet")), 1);
    EXPECT_EQ(stored(QStringLiteral("FieldWidth")), 2);

    // Saving under the same key replaces what was there, so saving plain defaults takes the three
    // rows away again.
    CQoPageSet defaults;
    ASSERT_TRUE(defaults.SaveAll(&db, nullptr, 7, QStringLiteral("0")));
    EXPECT_EQ(stored(QStringLiteral("QoPageSet")), 0);
    EXPECT_EQ(stored(QStringLiteral("QoFont")), 0);
    EXPECT_EQ(stored(QStringLiteral("FieldWidth")), 0);

    CQoPageSet back;
    // The odd value 999 must be gone after the reset. LoadAll then answers 0, as nothing is
    // stored, and the object still equals a new one.
    back.SetValue(CQoPageSet::ColPageTop, 999);
    back.ResetPageSet();
    EXPECT_EQ(back.LoadAll(&db, 7, QStringLiteral("0")), 0);
    EXPECT_TRUE(back.SamePageSet(CQoPageSet()));
}

TEST_P(PageSetTest, ALandscapePageIsStoredTurnedAndReadBackAsLaidOut)
{
    CQoPageSet landscape;
    // The size stays at its default. The changed margin is what makes the settings differ, so that
    // a page row is written at all.
    landscape.SetValue(CQoPageSet::ColPageLeft, 150);
    ASSERT_TRUE(landscape.SaveAll(&db, nullptr, 7, QStringLiteral("1")));
    // The shorter side is stored as the width, though the page is laid out 2970 wide and 2100
    // long; loading turns it back.
    EXPECT_EQ(rows(QStringLiteral("QoPageSet"), QStringLiteral("PageWidth,PageLength")), QStringList{"2100|2970"});
    CQoPageSet back;
    ASSERT_EQ(back.LoadAll(&db, 7, QStringLiteral("1")), 1);
    EXPECT_EQ(back.Value(CQoPageSet::ColPageWidth), 2970);
    EXPECT_EQ(back.Value(CQoPageSet::ColPageLength), 2100);
    EXPECT_EQ(back.Value(CQoPageSet::ColPageLeft), 150);

    CQoPageSet portrait;
    portrait.SetValue(CQoPageSet::ColPageCopies, 1);
    portrait.SetValue(CQoPageSet::ColPageWidth, 2100);
    portrait.SetValue(CQoPageSet::ColPageLength, 2970);
    ASSERT_TRUE(portrait.SaveAll(&db, nullptr, 7, QStringLiteral("2")));
    // The upright page stores the same 2100 and 2970 as the landscape one, so these two columns
    // alone do not tell the orientations apart.
    EXPECT_EQ(rows(QStringLiteral("QoPageSet"), QStringLiteral("PageWidth,PageLength"), QStringLiteral("Where sFieldMode='2'")),
              QStringList{"2100|2970"});
}

TEST_P(PageSetTest, APrintSpacingBelowOneReadsAsTheScreenSpacing)
{
    // Zero and a negative number are both below one, so each reads back as the screen spacing 31.
    // Both rounds use the same key, and the second save replaces the first.
    for (int stored : {0, -1}) {
        CQoPageSet p;
        p.SetValue(CQoPageSet::ColPageRow, 31);
        p.SetValue(CQoPageSet::ColPrtPageRow, stored);
        ASSERT_TRUE(p.SaveAll(&db, nullptr, 7, QStringLiteral("3")));
        CQoPageSet back;
        back.LoadAll(&db, 7, QStringLiteral("3"));
        EXPECT_EQ(back.Value(CQoPageSet::ColPrtPageRow), 31) << stored;
    }
}

// A document's page setup is stored with its log line; a log line that cannot be written keeps
// the settings stored before.
TEST_P(PageSetTest, ADocumentsPageSetupIsStoredWithItsLogLine)
{
    const CQoPageSet defaults;
    CQoPageSet first;
    // SaveDocumentPageSet gets no key argument; the settings are found again below under this key
    // text.
    first.keyText = QStringLiteral("5");
    first.SetValue(CQoPageSet::ColPageTop, 300);
    ASSERT_TRUE(SaveDocumentPageSet(&db, first, defaults, 7, QStringLiteral("收入日报"))) << db.GetLastError().toStdString();
    EXPECT_EQ(stored(QStringLiteral("QoPageSet")), 1);
    QStringList notes;
    db.QueryColumns(QStringLiteral("Select sNote From QoLog"), &notes, 1);
    EXPECT_EQ(notes, QStringList{QStringLiteral("设置了“收入日报”的页面属性")});

    CQoPageSet second = first;
    second.SetValue(CQoPageSet::ColPageTop, 400);
    second.widths = {10, 12};
    // The fault picks out statements that mention QoLog, so the page settings and widths can be
    // written before the log line fails.
    const CQodbs::StatementFault old = CQodbs::SetStatementFault(
        [](const QString& sql) { return sql.contains(QStringLiteral("QoLog"), Qt::CaseInsensitive); });
    {
        // Keeps the expected failure quiet, for this block only.
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(SaveDocumentPageSet(&db, second, defaults, 7, QStringLiteral("收入日报")));
    }
    // The fault is static and would reach into later tests if the old one were not put back.
    CQodbs::SetStatementFault(old);
    EXPECT_FALSE(db.IsInTransaction());
    // The widths were new in the second save and must be gone again, the top margin must be 300
    // and not 400, and the log keeps its single line.
    EXPECT_EQ(stored(QStringLiteral("FieldWidth")), 0);
    CQoPageSet back;
    back.LoadAll(&db, 7, QStringLiteral("5"));
    EXPECT_EQ(back.GetValue(CQoPageSet::ColPageTop).GetInt(0), 300);
    EXPECT_EQ(count(QStringLiteral("QoLog")), 1);
}

TEST_P(PageSetTest, AKeyPairTakesPageAndFontsFromOneTemplateAndWidthsFromTheOther)
{
    CQoPageSet three;
    three.SetValue(CQoPageSet::ColMaxPage, 33);
    three.fonts[CQoPageSet::FontBody].height = -20;
    three.widths = {3, 3};
    ASSERT_TRUE(three.SaveAll(&db, nullptr, 7, QStringLiteral("3")));
    CQoPageSet five;
    five.SetValue(CQoPageSet::ColMaxPage, 55);
    five.widths = {5, 5, 5};
    ASSERT_TRUE(five.SaveAll(&db, nullptr, 7, QStringLiteral("5")));

    CQoPageSet both;
    // The pair reads as "3", a tab and "5". Page and fonts come from the first key, so the maximum
    // is 33 and not 55; the widths come from the second, three fives and not two threes.
    ASSERT_EQ(both.LoadAll(&db, 7, FormatKeyPair(3, 5)), 1);
    EXPECT_EQ(both.Value(CQoPageSet::ColMaxPage), 33);
    EXPECT_EQ(both.fonts[CQoPageSet::FontBody].height, -20);
    EXPECT_EQ(both.widths, (QList<int>{5, 5, 5}));
    EXPECT_EQ(both.keyText, QStringLiteral("3\t5"));
}

TEST_P(PageSetTest, AChangedFooterFontWritesOneFontRowAndNoPageRow)
{
    CQoPageSet p;
    p.fonts[CQoPageSet::FontTail].faceName = QStringLiteral("仿宋");
    ASSERT_TRUE(p.SaveAll(&db, nullptr, 7, QStringLiteral("0")));
    // Only the face name was changed, but the row carries the whole font: -14 is the default
    // height, and the printer is the one the fixture set.
    EXPECT_EQ(rows(QStringLiteral("QoFont"), QStringLiteral("nOrd,lfFaceName,lfHeight,LPO")),
              QStringList{"3|仿宋|-14|打印机A"});
    EXPECT_EQ(stored(QStringLiteral("QoPageSet")), 0);
    CQoPageSet back;
    back.LoadAll(&db, 7, QStringLiteral("0"));
    EXPECT_EQ(back.fonts[CQoPageSet::FontTail].faceName, QStringLiteral("仿宋"));
    EXPECT_TRUE(back.SamePageSet(p));
}

TEST_P(PageSetTest, EachPrinterKeepsItsOwnRowsWhateverItsName)
{
    // An apostrophe reaches the SQL text only escaped, and a name longer than the printer
    // column is cut alike when it is written and when it is looked for.
    const QString quoted = QStringLiteral("HP LaserJet 'Büro' 2");
    const QString longName = QStringLiteral("Canon imageRUNNER ADVANCE C5535i II PCL6 Netz");
    // Each printer gets a top margin of its own, so a row read for the wrong printer shows in the
    // value.
    const struct {
        QString printer;
        int top;
    } printers[] = {{QStringLiteral("打印机A"), 210}, {quoted, 220}, {longName, 230}};
    // Number and key are the same in each round, so the printer name alone keeps the three rows
    // apart.
    for (const auto& p : printers) {
        app->SetPrinterName(p.printer);
        CQoPageSet set;
        set.SetValue(CQoPageSet::ColPageTop, p.top);
        ASSERT_TRUE(set.SaveAll(&db, nullptr, 7, QStringLiteral("0"))) << db.GetLastError().toStdString();
    }
    EXPECT_EQ(stored(QStringLiteral("QoPageSet")), 3);
    for (const auto& p : printers) {
        app->SetPrinterName(p.printer);
        CQoPageSet back;
        EXPECT_EQ(back.LoadAll(&db, 7, QStringLiteral("0")), 1) << p.printer.toStdString();
        EXPECT_EQ(back.Value(CQoPageSet::ColPageTop), p.top) << p.printer.toStdString();
    }
    // The name is compared without regard to case, as the printer list gives it.
    const QString lower = quoted.toLower();
    // The application's printer is still the long name with margin 230. Reading 220 shows that the
    // name passed in was used instead.
    CQoPageSet back;
    EXPECT_EQ(back.LoadAll(&db, 7, QStringLiteral("0"), &lower), 1);
    EXPECT_EQ(back.Value(CQoPageSet::ColPageTop), 220);

    // Saving again for one printer replaces only its own row.
    app->SetPrinterName(quoted);
    // Defaults store nothing, so this save removes the row of the quoted printer and leaves the
    // other two.
    CQoPageSet defaults;
    ASSERT_TRUE(defaults.SaveAll(&db, nullptr, 7, QStringLiteral("0")));
    EXPECT_EQ(stored(QStringLiteral("QoPageSet")), 2);
}

TEST_P(PageSetTest, AFailedSaveKeepsTheSettingsStoredBefore)
{
    CQoPageSet first;
    first.SetValue(CQoPageSet::ColPageTop, 300);
    ASSERT_TRUE(first.SaveAll(&db, nullptr, 7, QStringLiteral("0")));
    // The widths come last: everything replaced before them must come back.
    exec(QStringLiteral("Drop Table FieldWidth"));
    CQoPageSet second;
    second.SetValue(CQoPageSet::ColPageTop, 400);
    second.fonts[CQoPageSet::FontTitle].height = -40;
    second.widths = {8};
    EXPECT_FALSE(second.SaveAll(&db, nullptr, 7, QStringLiteral("0")));
    // The margin is the first save's 300 again, and the title font written on the way has not
    // stayed.
    EXPECT_EQ(rows(QStringLiteral("QoPageSet"), QStringLiteral("PageTop")), QStringList{"300"});
    EXPECT_EQ(stored(QStringLiteral("QoFont")), 0);
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_TRUE(rec.messages.isEmpty());
}

QOLT_ENGINE_SUITE(PageSetTest);

} // namespace
