/*
 * Checks which controls of the date dialog stay on screen, found by their ids. Each test sets the
 * dialog's public fields before show(), lets the pending events run, and then reads the controls
 * and the period.
 */
#include "controls/app/CtrlIds.h"
#include "documents/DateDlg.h"
#include "foundation/util/tests/PrintQString.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// A missing control counts as not shown, so a false result does not prove that the id exists.
// isHidden() asks about the control itself and not about its parents.
bool Shown(const QWidget& dlg, int id)
{
    const QWidget* w = FindCtrl(&dlg, id);
    return w && !w->isHidden();
}

} // namespace

TEST(DateDlg, DefaultsShowOnlyTheTimeRow)
{
    CQoDateDlg dlg;
    dlg.m_timeLabel = QStringLiteral("报告期");
    dlg.m_title = QStringLiteral("计算所有报表");
    // Taken before show(), so that the comparison below measures the shrinking.
    const int fullHeight = dlg.height();
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Shown(dlg, 1052)) << "no prompt";
    EXPECT_FALSE(Shown(dlg, 2000));
    EXPECT_FALSE(Shown(dlg, 2001));
    EXPECT_EQ(dlg.m_showUnit, 0);
    for (int id : {2002, 2004, 2005, 2006, 1, 2})
        EXPECT_TRUE(Shown(dlg, id)) << id;
    EXPECT_EQ(qobject_cast<QLabel*>(FindCtrl(&dlg, 2002))->text(), QStringLiteral("报告期："));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("计算所有报表"));
    EXPECT_LT(dlg.height(), fullHeight) << "the dialog shrinks to what remains";
    EXPECT_EQ(dlg.m_period.year.size(), 4);
    EXPECT_TRUE(dlg.m_period.day.isEmpty());
    dlg.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/date_dialog.png"));
}

TEST(DateDlg, WithoutMonthAndDayOnlyTheYearRemains)
{
    CQoDateDlg dlg;
    dlg.m_showMonth = 0;
    dlg.m_showDay = 0;
    dlg.m_prompt = QStringLiteral("请选择年度");
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Shown(dlg, 1052));
    EXPECT_TRUE(Shown(dlg, 2004));
    EXPECT_FALSE(Shown(dlg, 2005));
    EXPECT_FALSE(Shown(dlg, 2006));
    // Hiding the month and day rows goes with a period that accepts both parts empty.
    EXPECT_EQ(dlg.m_period.emptyMonthAllowed, 1);
    EXPECT_EQ(dlg.m_period.emptyDayAllowed, 1);
}
