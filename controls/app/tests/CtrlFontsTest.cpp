#include "controls/app/CtrlFonts.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QListWidget>
#include <QSettings>
#include <QTreeWidget>

namespace {

// The values stored below a control's key, read the plain way.
QStringList storedNames(const QString& key)
{
    QSettings settings;
    settings.beginGroup(QString(key).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return settings.childKeys();
}

class CtrlFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("Software"));
        m_oldFont = SetQoFontChooser([this](QWidget*, QFont& font, QColor& colour) {
            ++fontAsked;
            if (!chosenFont)
                return false;
            font = *chosenFont;
            colour = chosenColour;
            return true;
        });
        m_oldColour = SetQoColorChooser([this](QWidget*, QColor& colour) {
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
        QSettings().remove(QStringLiteral("Software"));
    }

    std::optional<QFont> chosenFont;
    QColor chosenColour;
    QColor chosenBk;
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
    EXPECT_EQ(CtrlFontKey(&tree, 20), QStringLiteral("Software\\verolan\\CtrlFont\\TreeCtrl\\20"));
    EXPECT_EQ(CtrlFontKey(&list, 21), QStringLiteral("Software\\verolan\\CtrlFont\\ListCtrl\\21"));
    EXPECT_EQ(CtrlFontKey(&other, 22), QStringLiteral("Software\\verolan\\CtrlFont\\Ctrl\\22"));
    // A list built on a tree view says what it is.
    tree.setProperty(kQoCtrlKindProperty, QStringLiteral("ListCtrl"));
    EXPECT_EQ(CtrlKindOf(&tree), QStringLiteral("ListCtrl"));
}

TEST_F(CtrlFonts, OnlyWhatDiffersFromTheDefaultIsStoredAndReadsBack)
{
    const QString key = QStringLiteral("Software\\verolan\\CtrlFont\\Ctrl\\5");
    QoLogFont base;
    base.height = -12;
    base.weight = 400;
    base.faceName = QStringLiteral("Noto Sans CJK SC");
    QoLogFont changed = base;
    changed.weight = 700;
    changed.italic = 1;
    WriteRegFont(key, base, Qt::black, changed, QColor(255, 0, 0));

    QStringList names = storedNames(key);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Color", "Italic", "Weight"}));

    QoLogFont read = base;
    QColor colour = Qt::black;
    EXPECT_EQ(ReadRegFont(key, &read, &colour), 3);
    EXPECT_EQ(read, changed);
    EXPECT_EQ(colour, QColor(255, 0, 0));
    EXPECT_EQ(ColorRefOf(QColor(1, 2, 3)), 0x030201); // stored as the Windows COLORREF number

    // Writing the defaults again removes every value.
    WriteRegFont(key, base, Qt::black, base, Qt::black);
    EXPECT_TRUE(storedNames(key).isEmpty());
    EXPECT_EQ(ReadRegFont(key, &read, &colour), 0);
}

TEST_F(CtrlFonts, NamesAreReadWithoutRegardToCaseAndUnknownOnesAreCountedButIgnored)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Software/verolan/CtrlFont/Ctrl/6"));
    settings.setValue(QStringLiteral("height"), QStringLiteral("-20"));
    settings.setValue(QStringLiteral("FACENAME"), QStringLiteral("宋体"));
    settings.setValue(QStringLiteral("Weight"), QStringLiteral("bold")); // not a number reads as 0
    settings.setValue(QStringLiteral("Other"), QStringLiteral("1"));
    settings.endGroup();
    settings.sync();

    QoLogFont font;
    font.weight = 400;
    EXPECT_EQ(ReadRegFont(QStringLiteral("Software\\verolan\\CtrlFont\\Ctrl\\6"), &font, nullptr), 4);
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
    EXPECT_EQ(fontAsked, 1);
    EXPECT_EQ(list.font(), before);
    EXPECT_TRUE(storedNames(CtrlFontKey(&list, 32)).isEmpty());
}

TEST_F(CtrlFonts, BackgroundColourIsStoredUnlessItIsTheReferenceColour)
{
    QDialog dialog;
    QTreeWidget tree(&dialog);
    const QString key = CtrlFontKey(&tree, 40);
    const QColor reference = tree.palette().color(QPalette::Base);

    LoadOrChooseCtrlBkColor(&tree, 40, false); // nothing stored, nothing asked
    EXPECT_FALSE(offeredColour.isValid());

    chosenBk = QColor(250, 240, 200);
    LoadOrChooseCtrlBkColor(&tree, 40, true);
    EXPECT_EQ(offeredColour, reference);
    EXPECT_EQ(tree.palette().color(QPalette::Base), QColor(250, 240, 200));
    EXPECT_EQ(storedNames(key), QStringList{QStringLiteral("BkColor")});

    QTreeWidget again(&dialog);
    LoadOrChooseCtrlBkColor(&again, 40, false);
    EXPECT_EQ(again.palette().color(QPalette::Base), QColor(250, 240, 200));

    // A tree not yet coloured offers the stored colour; choosing its own colour removes the value.
    QTreeWidget fresh(&dialog);
    chosenBk = reference;
    LoadOrChooseCtrlBkColor(&fresh, 40, true);
    EXPECT_EQ(offeredColour, QColor(250, 240, 200));
    EXPECT_TRUE(storedNames(key).isEmpty());
}

} // namespace
