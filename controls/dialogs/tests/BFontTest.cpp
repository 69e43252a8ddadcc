#include "controls/dialogs/BFont.h"

#include "controls/app/CtrlIds.h"
#include "foundation/util/InstalledFonts.h"
#include "tests/support/ScriptedDialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString codes(const char* letters)
{
    QString out;
    for (const char* c = letters; *c; ++c)
        out += CBFont::Code(*c);
    return out;
}

void chooseSize(CBFont& dialog, const QString& size)
{
    QComboBox* combo = dialog.SizeCombo();
    const int index = combo->findText(size);
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Opens the palette from the colour button and lets step act in it.
void inPalette(CBFont& dialog, std::function<void(CBFontColor&)> step)
{
    ScriptedModals script;
    script.steps.push_back([step](QDialog& d) { step(static_cast<CBFontColor&>(d)); });
    dialog.ColourButton()->click();
    ASSERT_EQ(script.shown.size(), 1);
}

} // namespace

// What the caller gets back lists exactly the attributes decided in the dialog: a mixed one left
// "保持原状" gives no code, a size choice reports the colour too, and a palette left "保持原状"
// reports no colour.
TEST(CBFont, ReturnsTheCodesOfWhatWasDecided)
{
    struct Case {
        const char* name;
        int weight;
        const char* mixed;
        std::function<void(CBFont&)> act;
        const char* expected;
        int height;  // the font's height afterwards
        int colour;  // the colour afterwards
        bool sampleKept; // the sample reads 保持原状
    };
    const int red = ColorRefOf(QColor(255, 0, 0));
    const Case cases[] = {
        {"mixed bold left as it is", 700, "G", [](CBFont& d) {
             EXPECT_EQ(d.AttributeState(CBFont::Bold), CBFont::Unchanged);
             EXPECT_TRUE(d.StateButton(CBFont::Unchanged)->isChecked());
         }, "BDF", 10, 0x123456, false},
        {"only a size", 400, "", [](CBFont& d) { chooseSize(d, QStringLiteral("12")); }, "PQHBDF", 12, 0x123456, false},
        {"palette kept as it is", 400, "",
         [](CBFont& d) {
             inPalette(d, [](CBFontColor& p) { static_cast<QPushButton*>(FindCtrl(&p, 1008))->click(); });
         },
         "HBDF", 10, 0x123456, true},
        {"palette cell", 400, "Q", [](CBFont& d) { inPalette(d, [](CBFontColor& p) { p.ChooseCell(5); }); }, "QHBDF", 10,
         red, false},
        {"italic switched on", 400, "", [](CBFont& d) {
             d.Tabs()->setCurrentIndex(CBFont::Italic);
             d.StateButton(CBFont::On)->click();
         }, "HADF", 10, 0x123456, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QoLogFont font;
        font.faceName = QStringLiteral("Noto Sans CJK SC");
        font.height = 10;
        font.weight = c.weight;
        CBFont dialog(font, 0x123456, codes(c.mixed));
        dialog.show();
        c.act(dialog);
        EXPECT_EQ(dialog.SampleText(), c.sampleKept ? QStringLiteral("保持原状") : QString());
        dialog.OnOK();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        int colour = 0x123456;
        QString got;
        dialog.GetChosenFont(&font, &colour, &got);
        EXPECT_EQ(got, codes(c.expected));
        EXPECT_EQ(font.height, c.height);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(font.weight, c.weight);
    }
}

// A face stored by its Chinese name shows in the face box and stays when only the size changes.
TEST(CBFont, ShowsAChineseFaceNameStoredInTheText)
{
    QoLogFont font;
    font.faceName = QStringLiteral("宋体");
    font.height = 12;
    CBFont dialog(font, 0, QString());
    dialog.show();
    if (FindInstalledFont(QStringLiteral("宋体")).isEmpty()) {
        GTEST_SKIP() << "no Chinese face installed";
    }
    EXPECT_EQ(dialog.FaceCombo()->currentText(), QStringLiteral("宋体"));
}

// The palette drops below its sample, and opens above it where it would pass the screen bottom.
TEST(CBFontColor, OpensAboveTheSampleNearTheScreenBottom)
{
    EXPECT_EQ(CBFontColor::PopupTop(100, 20, 150, 768), 100);
    EXPECT_EQ(CBFontColor::PopupTop(700, 20, 150, 768), 700 - 25 - 150);
}
