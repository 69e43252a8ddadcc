#include "reports/model/CQobbDocState.h"
#include "reports/model/RichCellText.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

// On a GUI application a new cell's text and background take the colours of the program's
// palette, so that reports follow the operator's colour scheme.
TEST(PaletteColourTest, NewCellsTakeTheColoursOfTheApplicationsPalette)
{
    const QPalette before = QGuiApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::WindowText, QColor(0x11, 0x22, 0x33));
    dark.setColor(QPalette::Base, QColor(0x44, 0x55, 0x66));
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(DefaultCellColour(), 0x332211);
    EXPECT_EQ(PaletteColour(QPalette::Base), 0x665544);
    CQobbDocState s;
    s.InsertColumns(0, 1);
    s.InsertRows(0, 1);
    EXPECT_EQ(s.Table().bkColors.value(0), 0x665544u);
    QGuiApplication::setPalette(before);
}
