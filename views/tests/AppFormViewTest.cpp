#include "views/tests/FakeTableDoc.h"

#include "controls/grid/MSFlexGrid.h"
#include "controls/lists/OwnerRecord.h"
#include "foundation/util/tests/PrintQString.h"
#include "controls/app/KelApp.h"
#include "views/AppFormView.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// Group boxes, tab pages, scroll viewports and grids between a control and its form view pass
// the view's unit through.
TEST(AppFormView, AControlDeepInsideContainersFindsTheViewsUnit)
{
    CAppFormView view(900);
    view.SetOwnUnitCode(QStringLiteral("001"));
    auto* box = new QGroupBox(&view);
    auto* grid = new CMSFlexGrid(box);
    auto* inGrid = new QLineEdit(grid);
    auto* tabs = new QTabWidget(&view);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("页"));
    auto* scroll = new QScrollArea(page);
    auto* inScroll = new QLineEdit;
    scroll->setWidget(inScroll);
    for (QWidget* control : {static_cast<QWidget*>(inGrid), static_cast<QWidget*>(inScroll)}) {
        const QoOwnerRecord owner = FindOwnerRecord(control);
        EXPECT_EQ(owner.window, &view);
        EXPECT_EQ(owner.unitCode, QStringLiteral("001"));
    }

    // A control of a plain dialog has no owner.
    QDialog plain;
    auto* edit = new QLineEdit(&plain);
    EXPECT_EQ(FindOwnerRecord(edit).window, nullptr);
}

TEST(AppFormView, WithoutATableDocumentTheViewWorksOnItsOwnUnitAndTheApplicationsDatabase)
{
    CAppFormView view(901);
    view.SetOwnUnitCode(QStringLiteral("002"));
    view.OnInitialUpdate();
    EXPECT_FALSE(view.IsUpdating());
    EXPECT_EQ(view.BoundUnitCode(), QStringLiteral("002"));
    EXPECT_EQ(view.GetDatabase(), GetKelApp()->GetDb());

    CFakeTableDoc doc;
    CAppFormView docView(902, &doc);
    docView.SetOwnUnitCode(QStringLiteral("003"));
    // The document's unit, not the view's own.
    EXPECT_EQ(docView.BoundUnitCode(), doc.GetUnitCode());
}

} // namespace
