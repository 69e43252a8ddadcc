/*
 * Drives the data information dialog against a fake module that writes down what it was asked. One
 * list holds the periods it reported and the other the topics it was told to act on, so a case
 * reads from them whether the dialog loaded, acted or reloaded. The starting period comes from the
 * registry, which SetUp fills before a case builds its dialog. What the dialog logged is then read
 * back from the test's data file.
 */
#include "sysadmin/tests/SysAdminFixture.h"

#include "controls/app/CommandIds.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "sysadmin/DataInfoDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

// A module that reports three rows: one clean with an action, one with findings whose action
// flag is set, and one without action.
class ReportingModule : public CQoDataType {
public:
    // The log queries in both cases pass this same 8 to find this module's lines.
    void RegisterTemplates() override { SetIdentity(8, QStringLiteral("报告"), 0); }
    void GetRights(QStringList& codes, QStringList& names) override
    {
        // Codes and names pair up by position. "05" is the right the rows' action asks for, and a
        // case takes it away as the number 5.
        codes = {QStringLiteral("36"), QStringLiteral("05")};
        names = {QStringLiteral("账务信息"), QStringLiteral("整理")};
    }
    void ReportDataInfo(CQodbs*, const QString&, const QString& year, const QString& month, int&, int&, QString& caption,
                        QList<VRLDATAINFO>& rows) override
    {
        // One entry per report, year and month joined: "2024" and "03" give "202403". The list's
        // size therefore counts the loads.
        periods << year + month;
        caption = QStringLiteral("报告信息");
        VRLDATAINFO clean;
        clean.status = 0;
        clean.topic = QStringLiteral("凭证连续性");
        clean.result = QStringLiteral("连续");
        clean.details = QStringLiteral("第一行\r\n第二行");
        clean.actionFlag = 1;
        clean.actionText = QStringLiteral("整理凭证号");
        clean.actionRight = QStringLiteral("05");
        clean.actionLogNo = 9;
        // A copy that changes just status and topic, so if its action is refused while the clean
        // row's is offered, the status is the reason.
        VRLDATAINFO warned = clean;
        warned.status = 1;
        warned.topic = QStringLiteral("未审核凭证");
        VRLDATAINFO plain;
        plain.topic = QStringLiteral("科目级次");
        rows << clean << warned << plain;
    }
    int RunDataInfoAction(CQodbs*, const QString&, const QString&, const QString&, const VRLDATAINFO& row) override
    {
        // Noted before the result is chosen, so an action that fails is still counted as
        // attempted.
        actions << row.topic;
        return succeed ? 1 : 0;
    }
    QStringList periods;
    QStringList actions;
    bool succeed = true;
};

class DataInfoDlgTest : public SysAdminTest {
protected:
    void SetUp() override
    {
        SysAdminTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        module = new ReportingModule;
        module->Register();
        CQoRegKey reg;
        reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DataInfo_Year"), QStringLiteral("2024"));
        reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DataInfo_Month"), QStringLiteral("03"));
    }
    void select(CDataInfoDlg& dialog, int row)
    {
        // Clearing first leaves exactly one row selected. Current item and selection are both set,
        // so they agree on the row.
        dialog.List()->clearSelection();
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(row));
        dialog.List()->topLevelItem(row)->setSelected(true);
    }
    ReportingModule* module = nullptr;
};

TEST_P(DataInfoDlgTest, OnlyACleanRowOffersItsActionAndLeavingLogsOnce)
{
    CDataInfoDlg dialog(&db, nullptr, module);
    dialog.show();
    EXPECT_EQ(module->periods, QStringList{QStringLiteral("202403")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("报告信息"));
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 3);
    // The details went in with "\r\n" and are shown with a plain "\n".
    EXPECT_EQ(dialog.DetailText(), QStringLiteral("第一行\n第二行"));
    if (!isPg()) {
        EXPECT_TRUE(savePicture(dialog, QStringLiteral("data_info_dialog.png")));
    }

    // No row was picked by the test yet: the dialog itself starts on the first one.
    EXPECT_EQ(dialog.List()->IsCmdAllowed(QoCmd::Open), 1);
    for (int row : {1, 2}) {
        select(dialog, row);
        EXPECT_EQ(dialog.List()->IsCmdAllowed(QoCmd::Open), 0) << row;
    }
    // Without the action's right the clean row offers nothing either.
    select(dialog, 0);
    app->denied = {5};
    EXPECT_EQ(dialog.List()->IsCmdAllowed(QoCmd::Open), 0);
    app->denied.clear();

    dialog.List()->OpenItem();
    EXPECT_EQ(module->actions, QStringList{QStringLiteral("凭证连续性")});
    EXPECT_EQ(logNotes(9, 8), QStringList{QStringLiteral("整理凭证号")});
    // The second report is the reload after the action succeeded; the failing case below stays at
    // one.
    EXPECT_EQ(module->periods.size(), 2);

    dialog.reject();
    EXPECT_EQ(logNotes(22, 8), QStringList{QStringLiteral("查看数据信息")});
}

TEST_P(DataInfoDlgTest, AFailedActionWritesNothingAndThePeriodIsRemembered)
{
    module->succeed = false;
    CDataInfoDlg dialog(&db, nullptr, module);
    dialog.show();
    dialog.List()->OpenItem();
    EXPECT_EQ(module->actions.size(), 1);
    EXPECT_TRUE(logNotes(9, 8).isEmpty());
    EXPECT_EQ(module->periods.size(), 1);
    // The item is found by its beginning, so text after the month number does not matter. The
    // handler is then called directly, and the last report is what counts.
    dialog.MonthCombo()->setCurrentIndex(dialog.MonthCombo()->findText(QStringLiteral("05"), Qt::MatchStartsWith));
    dialog.OnPeriodChanged();
    EXPECT_EQ(module->periods.last(), QStringLiteral("202405"));
    dialog.reject();
    QString month;
    CQoRegKey reg;
    reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DataInfo_Month"), month);
    // SetUp stored "03", so "05" can only have been written by the dialog.
    EXPECT_EQ(month, QStringLiteral("05"));
}

QOLT_ENGINE_SUITE(DataInfoDlgTest);

} // namespace
