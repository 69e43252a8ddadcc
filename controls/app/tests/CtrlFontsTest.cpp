/*
 * Checks how a control's font, text colour and background colour are stored under its registry
 * key, read back and applied. The fixture replaces the font and colour choosers with lambdas that
 * answer from its own fields: a test sets chosenFont, chosenColour or chosenBk before the call and
 * reads fontAsked or offeredColour after it. The application's settings are deleted before and
 * after each test, so that nothing one test stores reaches the next.
 */
#include "controls/app/CtrlFonts.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QListWidget>
#include <QTreeWidget>

namespace {

// The names of the values stored below a control's key.
QStringList storedNames(const QString& key)
{
    // EnumValueNames fills both lists; the texts are dropped because the tests ask only which
    // values exist.
    QStringList names;
    QStringList texts;
    CQoRegKey().EnumValueNames(QoRegRoot::CurrentUser, key, names, texts);
    return names;
}

void clearSettings()
{
    // Removes the whole tree below the application's path, not just its CtrlFont keys, so other
    // settings kept there go too.
    CQoRegKey().DeleteKeyTree(QoRegRoot::CurrentUser, GetAppRegPath());
}

class CtrlFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearSettings();
        // The lambda captures this, so TearDown has to put the old chooser back before the fixture
        // is destroyed.
        m_oldFont = SetQoFontChooser([this](QWidget*, QFont& font, QColor& colour) {
            ++fontAsked;
            if (!chosenFont)
                return false;
            font = *chosenFont;
            colour = chosenColour;
            return true;
        });
        m_oldColour = SetQoColorChooser([this](QWidget*, QColor& colour) {
            // Recorded before the answer is decided, so a test sees the offered colour even when
            // the chooser then cancels.
            offeredColour = colour;
            if (!chosenBk.isValid())
                return false;
            colour = chosenBk;
            return true;
        });
    }
    void TearDown() override
    {
        SetQoFontChooser(m_oldFont);
        SetQoColorChooser(m_oldColour);
        clearSettings();
    }

    // Empty makes the font chooser answer "cancelled".
    std::optional<QFont> chosenFont;
    QColor chosenColour;
    // Invalid, as a default QColor is, makes the colour chooser answer "cancelled".
    QColor chosenBk;
    // Stays invalid until the colour chooser is called, which is how a test can tell that nobody
    // asked.
    QColor offeredColour;
    int fontAsked = 0;

private:
    QoFontChooser m_oldFont;
    QoColorChooser m_oldColour;
};

TEST_F(CtrlFonts, KeysNameTheKindOfControlAndItsId)
{
    QDialog dialog;
    QTreeWidget tree(&dialog);
    QListWidget list(&dialog);
    QWidget other(&dialog);
    const QString base = GetAppRegPath();
    EXPECT_EQ(CtrlFontKey(&tree, 20), base + QStringLiteral("\\CtrlFont\\TreeCtrl\\20"));
    EXPECT_EQ(CtrlFontKey(&list, 21), base + QStringLiteral("\\CtrlFont\\ListCtrl\\21"));
    EXPECT_EQ(CtrlFontKey(&other, 22), base + QStringLiteral("\\CtrlFont\\Ctrl\\22"));
    // A list built on a tree view says what it is.
    tree.setProperty(kQoCtrlKindProperty, QStringLiteral("ListCtrl"));
    EXPECT_EQ(CtrlKindOf(&tree), QStringLiteral("ListCtrl"));
}

TEST_F(CtrlFonts, OnlyWhatDiffersFromTheDefaultIsStoredAndReadsBack)
{
    const QString key = GetAppRegPath() + QStringLiteral("\\CtrlFont\\Ctrl\\5");
    QoLogFont base;
    base.height = -12;
    base.weight = 400;
    base.faceName = QStringLiteral("Noto Sans CJK SC");
    QoLogFont changed = base;
    changed.weight = 700;
    changed.italic = 1;
    WriteRegFont(key, base, Qt::black, changed, QColor(255, 0, 0));

    QStringList names = storedNames(key);
    // Sorted so that the comparison does not depend on the order of enumeration.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Color", "Italic", "Weight"}));

    QoLogFont read = base;
    QColor colour = Qt::black;
    // Three stored values give the count 3; height and face name were not stored and keep what
    // base put into read.
    EXPECT_EQ(ReadRegFont(key, &read, &colour), 3);
    EXPECT_EQ(read, changed);
    EXPECT_EQ(colour, QColor(255, 0, 0));
    // Red is the lowest byte and blue the highest: 1 + 2 * 256 + 3 * 65536 = 0x030201.
    EXPECT_EQ(ColorRefOf(QColor(1, 2, 3)), 0x030201); // stored as the Windows COLORREF number

    // Writing the defaults again removes every value.
    WriteRegFont(key, base, Qt::black, base, Qt::black);
    EXPECT_TRUE(storedNames(key).isEmpty());
    EXPECT_EQ(ReadRegFont(key, &read, &colour), 0);
}

TEST_F(CtrlFonts, NamesAreReadWithoutRegardToCaseAndUnknownOnesAreCountedButIgnored)
{
    const QString key = GetAppRegPath() + QStringLiteral("\\CtrlFont\\Ctrl\\6");
    CQoRegKey reg;
    reg.WriteString(QoRegRoot::CurrentUser, key, QStringLiteral("height"), QStringLiteral("-20"));
    reg.WriteString(QoRegRoot::CurrentUser, key, QStringLiteral("FACENAME"), QStringLiteral("宋体"));
    reg.WriteString(QoRegRoot::CurrentUser, key, QStringLiteral("Weight"), QStringLiteral("bold")); // reads as 0
    reg.WriteString(QoRegRoot::CurrentUser, key, QStringLiteral("Other"), QStringLiteral("1"));

    QoLogFont font;
    font.weight = 400;
    // height, FACENAME, Weight and Other make four, although only the first three change the font.
    EXPECT_EQ(ReadRegFont(key, &font, nullptr), 4);
    EXPECT_EQ(font.height, -20);
    EXPECT_EQ(font.faceName, QStringLiteral("宋体"));
    EXPECT_EQ(font.weight, 0);
}

TEST_F(CtrlFonts, AListNeverChangedKeepsItsDialogFont)
{
    QDialog dialog;
    QFont dialogFont = dialog.font();
    dialogFont.setPixelSize(15);
    dialog.setFont(dialogFont);
    QListWidget list(&dialog);
    LoadOrChooseCtrlFont(&list, 30, false);
    EXPECT_EQ(list.font().pixelSize(), 15);
    // Qt sets this attribute when a widget is given a font of its own; without it the 15 pixels
    // are inherited from the dialog.
    EXPECT_FALSE(list.testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(fontAsked, 0);
}

TEST_F(CtrlFonts, AChosenFontIsKeptAndChoosingTheDialogFontAgainDeletesEveryValue)
{
    QDialog dialog;
    QFont dialogFont = dialog.font();
    dialogFont.setPixelSize(14);
    dialog.setFont(dialogFont);
    QListWidget list(&dialog);
    const QString key = CtrlFontKey(&list, 31);
    // Read before any colour is applied, because the last step needs the original text colour as
    // its answer.
    const QColor systemText = list.palette().color(QPalette::Text);

    QFont big = dialogFont;
    big.setPixelSize(22);
    big.setBold(true);
    chosenFont = big;
    chosenColour = QColor(0, 0, 200);
    LoadOrChooseCtrlFont(&list, 31, true);
    EXPECT_EQ(list.font().pixelSize(), 22);
    EXPECT_EQ(list.palette().color(QPalette::Text), QColor(0, 0, 200));
    EXPECT_TRUE(storedNames(key).contains(QStringLiteral("Height")));
    EXPECT_TRUE(storedNames(key).contains(QStringLiteral("Color")));

    // A new list of the same id gets the stored font without asking.
    QListWidget again(&dialog);
    LoadOrChooseCtrlFont(&again, 31, false);
    EXPECT_EQ(again.font().pixelSize(), 22);
    EXPECT_EQ(again.font().weight(), QFont::Bold);
    EXPECT_EQ(again.palette().color(QPalette::Text), QColor(0, 0, 200));

    // Font and colour both go back to the defaults; a colour that still differed would keep its
    // Color value and the key would not be empty.
    chosenFont = dialogFont;
    chosenColour = systemText;
    LoadOrChooseCtrlFont(&list, 31, true);
    EXPECT_TRUE(storedNames(key).isEmpty());
    EXPECT_EQ(list.font().pixelSize(), 14);
}

TEST_F(CtrlFonts, CancellingTheFontDialogChangesNothing)
{
    QDialog dialog;
    QListWidget list(&dialog);
    const QFont before = list.font();
    LoadOrChooseCtrlFont(&list, 32, true);
    // chosenFont is empty here, so the chooser was asked once and answered false.
    EXPECT_EQ(fontAsked, 1);
    EXPECT_EQ(list.font(), before);
    EXPECT_TRUE(storedNames(CtrlFontKey(&list, 32)).isEmpty());
}

TEST_F(CtrlFonts, BackgroundColourIsStoredUnlessItIsTheReferenceColour)
{
    QDialog dialog;
    QTreeWidget tree(&dialog);
    const QString key = CtrlFontKey(&tree, 40);
    // Read before the tree is coloured; it serves as the expected first offer and later as the
    // answer that removes the value.
    const QColor reference = tree.palette().color(QPalette::Base);

    LoadOrChooseCtrlBkColor(&tree, 40, false); // nothing stored, nothing asked
    EXPECT_FALSE(offeredColour.isValid());

    chosenBk = QColor(250, 240, 200);
    LoadOrChooseCtrlBkColor(&tree, 40, true);
    // Nothing is stored yet, so the chooser starts from the tree's own base colour.
    EXPECT_EQ(offeredColour, reference);
    EXPECT_EQ(tree.palette().color(QPalette::Base), QColor(250, 240, 200));
    EXPECT_EQ(storedNames(key), QStringList{QStringLiteral("BkColor")});

    QTreeWidget again(&dialog);
    LoadOrChooseCtrlBkColor(&again, 40, false);
    EXPECT_EQ(again.palette().color(QPalette::Base), QColor(250, 240, 200));

    // A tree not yet coloured offers the stored colour; choosing its own colour removes the value.
    QTreeWidget fresh(&dialog);
    // Read from the first tree, but fresh is the same kind of widget in the same dialog and has
    // the same base colour.
    chosenBk = reference;
    LoadOrChooseCtrlBkColor(&fresh, 40, true);
    EXPECT_EQ(offeredColour, QColor(250, 240, 200));
    EXPECT_TRUE(storedNames(key).isEmpty());
}

} // namespace
