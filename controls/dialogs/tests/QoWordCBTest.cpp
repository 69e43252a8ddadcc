/*
 * Exercises a combo box whose phrases are kept as rows of SysCsTab: Cs 9007, the group in CsN, the
 * key as text in CsNa and the phrase in CsVal. A test first binds a combo with LoadPhrases, then
 * puts a text into the edit and calls SavePhrase or DeletePhrase, directly or through the context
 * menu's commands. What the combo lists is compared with what a second, newly loaded combo reads,
 * which tells the list on screen from the stored rows.
 */
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CtrlTips.h"
#include "controls/dialogs/QoWordCB.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/database/tests/RecordTables.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// Keeps the combo's own order, so the tests can tell phrases appended by saving from phrases
// sorted by loading.
QStringList itemsOf(const QComboBox& combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

// Phrase lists on a fresh data file of each engine, with the parameter table in place.
class WordCB : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before the table is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(CreateTestTable(db, CSysCsTab()));
    }

    // The phrases stored for a list, as a freshly bound combo shows them.
    QStringList reloaded(int group = 4, int key = 9541)
    {
        CQoWordCB other;
        other.LoadPhrases(group, key, &db);
        return itemsOf(other);
    }

    void save(CQoWordCB& combo, const QString& text)
    {
        // SavePhrase takes its text from the edit, so the text is set first. The combo must have
        // been through LoadPhrases, which gives it its group and key.
        combo.setEditText(text);
        combo.SavePhrase();
    }

    int phraseRows(const QString& where = QString())
    {
        // The extra condition is appended as it is, so it has to begin with " And". Without one,
        // the phrases of all groups and keys are counted together.
        return count(QStringLiteral("SysCsTab"), QStringLiteral("Where Cs=9007") + where);
    }
};

TEST_P(WordCB, APhraseWithQuotesRoundTripsAndItsDeleteRemovesOnlyThatPhrase)
{
    // The single quotes in this phrase would end an SQL literal early if it were pasted in as it
    // stands, so saving, loading and deleting must all treat it as a value.
    const QString quoted = QStringLiteral("付'款' Or ''='");
    CSysCsTab row;
    // The same text kept by another list, another group and another parameter.
    ASSERT_TRUE(row.InsertRow(&db, 9007, 4, "9542", quoted, ""));
    ASSERT_TRUE(row.InsertRow(&db, 9007, 5, "9541", quoted, ""));
    ASSERT_TRUE(row.InsertRow(&db, 1000, 4, "9541", quoted, ""));

    CQoWordCB combo;
    combo.LoadPhrases(4, 9541, &db);
    // The rows inserted above hold the same text but differ in key, group or parameter, so none of
    // them may show up here.
    EXPECT_EQ(combo.count(), 0);
    save(combo, quoted);
    save(combo, QStringLiteral("O'Brien"));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
    // A saved phrase is appended and becomes the current item, here index 1. The reloaded list is
    // sorted instead, which puts O'Brien first.
    EXPECT_EQ(itemsOf(combo), (QStringList{quoted, "O'Brien"}));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(reloaded(), (QStringList{"O'Brien", quoted}));
    // The doubled quote is SQL for a single one: the row holds the phrase as typed, and the key
    // 9541 is stored as text.
    EXPECT_EQ(scalar("Select CsNa From SysCsTab Where Cs=9007 And CsN=4 And CsVal='O''Brien'"), "9541");

    combo.setEditText(quoted);
    combo.DeletePhrase();
    EXPECT_EQ(itemsOf(combo), QStringList{"O'Brien"});
    // Deleting takes the phrase out of the list and the table but leaves the text standing in the
    // edit.
    EXPECT_EQ(combo.currentText(), quoted);
    EXPECT_EQ(reloaded(), QStringList{"O'Brien"});
    EXPECT_EQ(reloaded(4, 9542), QStringList{quoted});
    EXPECT_EQ(reloaded(5, 9541), QStringList{quoted});
    EXPECT_EQ(count("SysCsTab", "Where Cs=1000"), 1);
    // Left under 9007 are O'Brien and the quoted phrase of key 9542 and of group 5; the row with
    // Cs 1000 is not counted.
    EXPECT_EQ(phraseRows(), 3);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

TEST_P(WordCB, TheListComesBackInPhraseOrderAndOnlyWithItsOwnKey)
{
    CQoWordCB combo;
    // The key 954 lies between 95 and 9541 as a prefix, so matching on leading digits in either
    // direction would mix the lists tested below.
    combo.LoadPhrases(4, 954, &db);
    for (const char* phrase : {"cherry", "apple", "banana"})
        save(combo, phrase);
    EXPECT_EQ(itemsOf(combo), (QStringList{"cherry", "apple", "banana"}));

    // Lists whose key begins with the same digits, or whose group differs, stay apart.
    CSysCsTab row;
    ASSERT_TRUE(row.InsertRow(&db, 9007, 4, "9541", "aardvark", ""));
    ASSERT_TRUE(row.InsertRow(&db, 9007, 4, "95", "abacus", ""));
    ASSERT_TRUE(row.InsertRow(&db, 9007, 14, "954", "acorn", ""));
    EXPECT_EQ(reloaded(4, 954), (QStringList{"apple", "banana", "cherry"}));
    EXPECT_EQ(reloaded(4, 95), QStringList{"abacus"});

    // A negative key is a key like any other, not "any key".
    CQoWordCB negative;
    negative.LoadPhrases(-1, -2, &db);
    EXPECT_EQ(negative.count(), 0);
    save(negative, QStringLiteral("负"));
    EXPECT_EQ(reloaded(-1, -2), QStringList{"负"});
    EXPECT_EQ(scalar("Select CsNa From SysCsTab Where CsN=-1"), "-2");

    // Loading leaves the edit as it was and chooses no phrase.
    CQoWordCB typed;
    typed.setEditable(true);
    typed.setEditText(QStringLiteral("已输入"));
    typed.LoadPhrases(4, 954, &db);
    EXPECT_EQ(typed.count(), 3);
    EXPECT_EQ(typed.currentIndex(), -1);
    EXPECT_EQ(typed.currentText(), "已输入");
}

TEST_P(WordCB, SavingSkipsEmptyTextsAndTextsThatAListedPhraseBeginsWith)
{
    CQoWordCB combo;
    combo.LoadPhrases(4, 9541, &db);
    save(combo, QStringLiteral("payment of fees"));
    struct Case {
        const char* text;
        bool saved;
    };
    // The cases run on one combo and build on each other. The comparison goes one way: "pay" is
    // refused because a listed phrase begins with it, while "payment of fees and taxes" is saved
    // although it begins with a listed phrase. "fees" is saved because it stands inside a listed
    // phrase, not at its start.
    const Case cases[] = {
        {"", false},
        {"payment", false},
        {"PAYMENT of", false}, // letters compared without case
        {"payment of fees", false},
        {"payment of fees and taxes", true},
        {"pay", false},
        {"fees", true},
    };
    for (const Case& c : cases) {
        // Rows pile up from case to case, so the difference is checked, not the total.
        const int before = phraseRows();
        save(combo, QString::fromUtf8(c.text));
        EXPECT_EQ(phraseRows() - before, c.saved ? 1 : 0) << c.text;
        // The list must agree with the table: a refused text is not listed either. "payment of
        // fees" is the exception, being refused because it is already there.
        EXPECT_EQ(combo.findText(QString::fromUtf8(c.text), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0,
                  c.saved || QString::fromUtf8(c.text) == "payment of fees")
            << c.text;
    }
    EXPECT_EQ(reloaded(), (QStringList{"fees", "payment of fees", "payment of fees and taxes"}));
}

TEST_P(WordCB, DeletingRemovesStoredRowsTheListDidNotShowButNeverTheWholeList)
{
    CQoWordCB combo;
    combo.LoadPhrases(4, 9541, &db);
    save(combo, QStringLiteral("甲"));
    // Saved by another window after this list was filled.
    CSysCsTab row;
    ASSERT_TRUE(row.InsertRow(&db, 9007, 4, "9541", "乙", ""));
    ASSERT_TRUE(row.InsertRow(&db, 9007, 4, "9541", "乙", ""));

    combo.setEditText(QStringLiteral("乙"));
    combo.DeletePhrase();
    // The combo never listed 乙, so the delete must work from the edit's text and not from a chosen
    // item. One call removes both equal rows.
    EXPECT_EQ(itemsOf(combo), QStringList{"甲"});
    EXPECT_EQ(reloaded(), QStringList{"甲"});

    // An empty text, or one differing only in case, deletes nothing else.
    combo.setEditText(QString());
    combo.DeletePhrase();
    save(combo, QStringLiteral("Abc"));
    combo.setEditText(QStringLiteral("abc"));
    // Deleting compares letters exactly, unlike saving, which ignores case: "abc" must leave "Abc"
    // both listed and stored.
    combo.DeletePhrase();
    EXPECT_EQ(itemsOf(combo), (QStringList{"甲", "Abc"}));
    EXPECT_EQ(reloaded(), (QStringList{"Abc", "甲"}));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

TEST_P(WordCB, APhraseThatCannotBeStoredIsNotListedAndTheOperatorIsTold)
{
    CQoWordCB combo;
    combo.LoadPhrases(4, 9541, &db);
    save(combo, QString(256, u'x'));
    // A phrase goes into the list only if its row could be stored; otherwise the screen would show
    // a phrase that is gone at the next load.
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(phraseRows(), 0);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_FALSE(rec.messages.first().isEmpty());

    // Without the table the list stays empty.
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table SysCsTab")));
    rec.messages.clear();
    db.SetShowErrors(false);
    CQoWordCB broken;
    broken.LoadPhrases(4, 9541, &db);
    EXPECT_EQ(broken.count(), 0);
    // Being bound depends on LoadPhrases having been called, not on the rows having been read.
    EXPECT_TRUE(broken.IsBound());
}

QOLT_ENGINE_SUITE(WordCB);

// The context menu on an SQLite data file.
class WordCBMenu : public WordCB {
};

TEST_P(WordCBMenu, TheMenuSavesAndDeletesAndOnlyABoundComboHasOne)
{
    CQoWordCB combo;
    // Before LoadPhrases there is no group or key to save under, so the result is a null pointer
    // and not an empty menu.
    EXPECT_FALSE(combo.PrepareContextMenu());
    combo.LoadPhrases(7, 9281, &db, QStringLiteral("'|[]\\"));
    EXPECT_EQ(combo.BoundText(), "'|[]\\");
    EXPECT_TRUE(combo.isEditable());

    std::unique_ptr<QMenu> menu = combo.PrepareContextMenu();
    ASSERT_TRUE(menu);
    QStringList texts;
    QList<int> ids;
    for (QAction* a : menu->actions()) {
        texts << a->text();
        ids << CommandIdOf(a);
    }
    EXPECT_EQ(texts, (QStringList{"保存词语", "删除词条"}));
    EXPECT_EQ(ids, (QList<int>{43023, 43024}));

    combo.setEditText(QStringLiteral("差旅费"));
    // The menu is not opened here; its command ids go straight to OnCommand. The edit keeps its
    // text after the save, so the second command deletes the same phrase.
    EXPECT_TRUE(combo.OnCommand(CommandIdOf(menu->actions().at(0))));
    EXPECT_EQ(reloaded(7, 9281), QStringList{"差旅费"});
    EXPECT_TRUE(combo.OnCommand(CommandIdOf(menu->actions().at(1))));
    EXPECT_EQ(reloaded(7, 9281), QStringList());
    // An id that is not one of the menu's two commands is reported as not handled.
    EXPECT_FALSE(combo.OnCommand(43007));
}

TEST_P(WordCBMenu, ARightClickShowsTheMenuAndRunsTheChosenCommand)
{
    CQoWordCB combo;
    combo.LoadPhrases(7, 9281, &db);
    combo.show();
    combo.setEditText(QStringLiteral("办公费"));

    QStringList shown;
    // Queued before the event is sent, because sendEvent does not return until the menu has
    // closed. The timer fires while the menu is open, notes its entries and picks the first one
    // with Return.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(popup);
        for (QAction* a : popup->actions())
            shown << a->text();
        popup->setActiveAction(popup->actions().first());
        QTest::keyClick(popup, Qt::Key_Return);
    });
    // Sent to the combo itself, so the line edit inside it does not receive the click first.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(combo.width() - 2, 2), combo.mapToGlobal(QPoint(combo.width() - 2, 2)));
    QApplication::sendEvent(&combo, &event);
    EXPECT_EQ(shown, (QStringList{"保存词语", "删除词条"}));
    EXPECT_EQ(reloaded(7, 9281), QStringList{"办公费"});
    EXPECT_EQ(itemsOf(combo), QStringList{"办公费"});
}

// A derived fixture is a suite of its own for GoogleTest and needs its own instantiation; this one
// names the local engine alone.
INSTANTIATE_TEST_SUITE_P(Engines, WordCBMenu, ::testing::Values(int(QoDbLocal)), EngineName);

TEST(WordCBTip, ThePhraseComboExplainsItsMenuAsItsDefaultHint)
{
    CQoWordCB combo;
    // The combo is not bound here, so the default hint must not depend on LoadPhrases.
    EXPECT_EQ(GetDefaultCtrlTip(&combo), PhraseComboDefaultTip());
}

} // namespace
