/*
 * Tests the dialog that numbers and names report tables, against a database that receives its
 * tables in SetUp. A test stores reports, opens the dialog on one of them, edits its fields and
 * calls CheckAndAccept directly; the directory and log tables then show what was written. Mode 0
 * changes an existing table, and the change reaches the database together with a log note. Mode 1
 * is for a new table, whose entries are only checked. A MessageRecorder must exist before the step
 * that may raise a message, which can be the constructor.
 */
#include "reports/dialogs/CQobbSaveDlg.h"

#include "calculator/QoVar.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/ReportTables.h"
#include "shell/QoLog.h"
#include "shell/Qolt.h"
#include "shell/SysTab.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

#include <memory>

// Supplies the application object and tables that the dialog and the storage functions work with.
// The database itself comes from the base class and is only lent to the application.
class CQobbSaveDlgTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallReportTables();
        QoRegisterTableClasses<CQoLogTable>();
        app = std::make_unique<CQolt>();
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        app->SysTab().Operator().SetCode(QStringLiteral("102"));
        app->SysTab().operatorCode = QStringLiteral("102");
        QList<CQoTable> tables;
        GetReportTables(tables);
        // The log table is needed as well, because a change made by the dialog leaves a note
        // there.
        tables << CQoTable{0, CQoVar()} << CQoTable{0, CQoLog()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
    }

    void TearDown() override
    {
        // app is null when SetUp ended early. Otherwise the borrowed database is detached and the
        // application destroyed before the base class tears down its own part.
        if (app)
            app->SysTab().db = nullptr;
        app.reset();
        EngineTest::TearDown();
    }

    // A 2 × 2 report under the number (and its sub-table when one is named).
    void store(int nNo, const QString& sub = QString(), const QString& host = QString())
    {
        // The list sizes go with the 2 × 2 cells: four texts, colours and alignments, two widths
        // and two heights. Changing the counts means changing these lists too. The assertion at
        // the end leaves only this helper; the calling test is marked as failed but runs on.
        CQobb t;
        t.nColNum = t.nRowNum = 2;
        t.cellTexts = QStringList(4, QString());
        t.colWidths = t.rowHeights = QList<quint32>(2, 100);
        t.lineStyles = QList<QoBbPair>(9);
        t.lineColors = QList<QoBbColorPair>(9);
        t.bkColors = QList<quint32>(4, 0xFFFFFF);
        t.aligns = t.blockStarts = t.blockEnds = t.numFormats = QList<QoBbPair>(4);
        t.sMasterName = QStringLiteral("资产表");
        t.sSubName = QStringLiteral("附表");
        t.sNa = QStringLiteral("0000000");
        t.DEPTAB = host;
        ASSERT_EQ(::SaveReport(t, QString(), QString(), nNo, sub, &db), 1) << db.GetLastError().toStdString();
    }

    std::unique_ptr<CQobbSaveDlg> dialog(int mode, int nNo, const QString& sub)
    {
        // A number of -1 with mode 1 stands for a new master table. The dialog is shown but not
        // run modally, so the visibility checks work and the test keeps control.
        auto dlg = std::make_unique<CQobbSaveDlg>(mode, nNo, sub, nullptr, &db);
        dlg->show();
        return dlg;
    }

    // "number:sub-table" of every directory row, joined by "|".
    std::string directory()
    {
        // The two lists are parallel, one entry per row. A master has an empty sub-table number,
        // so report 12 with sub-table 001 reads "12:|12:001"; the sort order in the query keeps
        // this text stable.
        QStringList columns[2];
        db.QueryColumns(QStringLiteral("Select nNo, Rtrim(sSubNo) From BbInfo7 Order By nNo, sSubNo"), columns, 2);
        QStringList out;
        for (int i = 0; i < columns[0].size(); ++i)
            out << columns[0].at(i).trimmed() + u':' + columns[1].at(i);
        return out.join(u'|').toStdString();
    }

    std::string logNotes()
    {
        // No order is requested, which is enough as long as a test expects at most one note.
        QStringList notes;
        db.QueryColumns(QStringLiteral("Select sNote From QoLog"), &notes, 1);
        return notes.join(u'|').toStdString();
    }

    std::unique_ptr<CQolt> app;
};

TEST_P(CQobbSaveDlgTest, ANewReportIsOfferedTheNextNumberAndYearAndMonth)
{
    store(12);
    auto dlg = dialog(1, -1, QString());
    ASSERT_FALSE(dlg->Refused());
    EXPECT_TRUE(dlg->MasterOnly());
    // The highest stored number is 12, so 13 is offered.
    EXPECT_EQ(dlg->MasterNoEdit()->text(), QStringLiteral("13"));
    // One digit per check box, in their order: the first two, 年报 and 月报, are ticked.
    EXPECT_EQ(dlg->PeriodKinds(), QStringLiteral("1100000"));
    EXPECT_TRUE(dlg->MasterNoEdit()->isVisible());
    EXPECT_FALSE(dlg->PartEdit()->isVisible());
    EXPECT_TRUE(dlg->PeriodCheck(4)->isEnabled());

    // setChecked does not emit clicked, so the update is called by hand here. The click() calls
    // further down need no such help.
    dlg->PeriodCheck(0)->setChecked(false);
    dlg->UpdatePeriodChecks();
    EXPECT_EQ(dlg->PeriodKinds(), QStringLiteral("0000000"));
    for (int i = 1; i < CQobbSaveDlg::kPeriodKinds; ++i)
        EXPECT_FALSE(dlg->PeriodCheck(i)->isEnabled()) << i;
    // Ticking 年报 again brings back the 月报 chosen before: the two choices do not overwrite
    // each other.
    dlg->PeriodCheck(0)->click();
    EXPECT_EQ(dlg->PeriodKinds(), QStringLiteral("1100000"));
    EXPECT_TRUE(dlg->PeriodCheck(2)->isEnabled());
    EXPECT_TRUE(dlg->PeriodCheck(4)->isEnabled());
    // 月报 off takes the kinds under a month with it, and brings back those chosen.
    dlg->PeriodCheck(4)->click();
    // Check 4 depends on 月报 (check 1). Unticking 月报 makes check 4 read 0 and disables it, yet its
    // choice is remembered: "1000000" becomes "1100100" once 月报 returns.
    dlg->PeriodCheck(1)->click();
    EXPECT_EQ(dlg->PeriodKinds(), QStringLiteral("1000000"));
    EXPECT_FALSE(dlg->PeriodCheck(4)->isEnabled());
    dlg->PeriodCheck(1)->click();
    EXPECT_EQ(dlg->PeriodKinds(), QStringLiteral("1100100"));
}

// The master part alone is shorter than with the sub-table part below it: after the taller
// layout was used, changing a master table does not open with an empty band over its buttons.
TEST_P(CQobbSaveDlgTest, TheMasterPartAloneKeepsItsOwnHeight)
{
    store(12);
    int masterHeight = 0;
    {
        auto master = dialog(0, 12, QString());
        ASSERT_TRUE(master->MasterOnly());
        // The height is measured and not written as a number, since it varies with fonts and
        // style.
        masterHeight = master->height();
        master->reject();
    }
    {
        // Mode 1 on an existing number adds a sub-table, which brings in the taller layout. The
        // block closes and destroys this dialog before the master is opened again.
        auto sub = dialog(1, 12, QString());
        ASSERT_FALSE(sub->MasterOnly());
        ASSERT_GT(sub->height(), masterHeight);
        sub->reject();
    }
    auto master = dialog(0, 12, QString());
    EXPECT_EQ(master->height(), masterHeight);
}

TEST_P(CQobbSaveDlgTest, MasterFieldsAreCheckedInOrderAndNothingIsWritten)
{
    store(12);
    struct Case {
        const char* number;
        const char* name;
        const char* message;
    };
    // Each case has a single fault, and the number is tried before the name. The last one uses the
    // valid number 5, so a write despite the missing name would appear in the directory as "5:".
    const Case cases[] = {
        {"", "表", "母表号不能为空"},
        {"0", "表", "母表号应为大于零的数"},
        {"5", "", "母表名不能为空"},
    };
    for (const Case& c : cases) {
        MessageRecorder messages;
        auto dlg = dialog(0, 12, QString());
        dlg->MasterNoEdit()->setText(QString::fromUtf8(c.number));
        dlg->MasterNameEdit()->setText(QString::fromUtf8(c.name));
        EXPECT_EQ(dlg->CheckAndAccept(), 0) << c.message;
        // The whole list is compared, so a second message after the first refusal would fail too.
        EXPECT_EQ(messages.messages, QStringList(QString::fromUtf8(c.message)));
    }
    EXPECT_EQ(directory(), "12:");
    EXPECT_EQ(logNotes(), "");
}

TEST_P(CQobbSaveDlgTest, ChangingAMasterNumberRenumbersTheReportAndLogsIt)
{
    store(12);
    store(12, QStringLiteral("01"));
    MessageRecorder messages;
    auto dlg = dialog(0, 12, QString());
    ASSERT_FALSE(dlg->Refused());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("修改母表"));
    EXPECT_EQ(dlg->MasterNameEdit()->text(), QStringLiteral("资产表"));
    dlg->MasterNoEdit()->setText(QStringLiteral("15"));
    EXPECT_EQ(dlg->CheckAndAccept(), 1) << messages.messages.join(u'|').toStdString();
    // The sub-table moves along with its master, but the log holds one note for the whole change.
    EXPECT_EQ(directory(), "15:|15:01");
    EXPECT_EQ(logNotes(), "修改母表：12-->15");
}

TEST_P(CQobbSaveDlgTest, ChangingASubTableNumberKeepsItsPrefix)
{
    // Both separators must lead to the same sub-table; the results below always use the backslash.
    for (const char* given : {"001\\002", "001/002"}) {
        // Both rounds share one database, so the renamed table and the note of the first round
        // must go before the second.
        db.Execute(QStringLiteral("Delete From BbInfo7"));
        db.Execute(QStringLiteral("Delete From QoLog"));
        store(12);
        store(12, QStringLiteral("001"));
        store(12, QStringLiteral("001\\002"));
        MessageRecorder messages;
        auto dlg = dialog(0, 12, QString::fromUtf8(given));
        ASSERT_FALSE(dlg->Refused()) << given;
        EXPECT_FALSE(dlg->MasterOnly());
        // The number is split after its last separator: "001\" is the fixed prefix, and only "002"
        // can be edited.
        EXPECT_EQ(dlg->PrefixEdit()->text(), QStringLiteral("001\\"));
        EXPECT_EQ(dlg->PartEdit()->text(), QStringLiteral("002"));
        EXPECT_FALSE(dlg->MasterNoEdit()->isEnabled());
        dlg->PartEdit()->setText(QString());
        EXPECT_EQ(dlg->CheckAndAccept(), 0);
        EXPECT_EQ(messages.messages, QStringList(QStringLiteral("子表号不能为空")));
        // The refusal left the dialog usable, so the same object is corrected and accepted.
        dlg->PartEdit()->setText(QStringLiteral("003"));
        ASSERT_EQ(dlg->CheckAndAccept(), 1) << messages.messages.join(u'|').toStdString();
        EXPECT_EQ(dlg->SubNo(), QStringLiteral("001\\003"));
        EXPECT_EQ(directory(), "12:|12:001|12:001\\003") << given;
        EXPECT_EQ(logNotes(), "修改子表：12(001\\002-->001\\003)") << given;
    }
}

TEST_P(CQobbSaveDlgTest, ANewSubTableTakesThePrefixWithOneBackslash)
{
    store(12);
    store(12, QStringLiteral("001"));
    // The parent number arrives with a slash and a backslash at its end; both together shrink to
    // the one backslash of the prefix.
    auto dlg = dialog(1, 12, QStringLiteral("001/\\"));
    ASSERT_FALSE(dlg->Refused());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("新增子表"));
    EXPECT_EQ(dlg->PrefixEdit()->text(), QStringLiteral("001\\"));
    dlg->PartEdit()->setText(QStringLiteral("07"));
    dlg->SubNameEdit()->setText(QStringLiteral("七月"));
    EXPECT_EQ(dlg->CheckAndAccept(), 1);
    EXPECT_EQ(dlg->SubNo(), QStringLiteral("001\\07"));
    EXPECT_EQ(dlg->SubName(), QStringLiteral("七月"));
    // A new table is only checked here; the report window saves it.
    EXPECT_EQ(directory(), "12:|12:001");
}

TEST_P(CQobbSaveDlgTest, TablesThatCannotBeChangedCloseTheDialog)
{
    store(12);
    // This table really exists, so the first case is refused for its fixed period and not for
    // being absent.
    store(12, QStringLiteral("N2024\\Y03"));
    // The books are closed up to 2024-02. The new table for 2024-01 in the last case falls within
    // that span.
    app->SysTab().GetStr(CSysTab::ColClosed) = QStringLiteral("202402");
    struct Case {
        int mode;
        int nNo;
        const char* sub;
        const char* message;
    };
    const Case cases[] = {
        {0, 12, "N2024\\Y03", "不能修改固定报告期的报表！"},
        {0, 99, "", "该母表不存在！"},
        {0, 12, "05", "该子表不存在！"},
        {1, 12, "N2024\\Y01", "此表所在月份已月结！"},
    };
    for (const Case& c : cases) {
        MessageRecorder messages;
        auto dlg = dialog(c.mode, c.nNo, QString::fromUtf8(c.sub));
        EXPECT_TRUE(dlg->Refused()) << c.message;
        EXPECT_EQ(messages.messages, QStringList(QString::fromUtf8(c.message)));
        // The helper calls show() after the constructor has already refused, so the closing is
        // complete only once pending events have run.
        QCoreApplication::processEvents();
        EXPECT_FALSE(dlg->isVisible()) << c.message;
    }
}

TEST_P(CQobbSaveDlgTest, DroppingTheSecondaryHostAsksFirstAndNoKeepsTheDialogOpen)
{
    store(12, QString(), QStringLiteral("CWPRJ"));
    MessageRecorder messages;
    auto dlg = dialog(0, 12, QString());
    dlg->HostCombo()->addItem(QStringLiteral("CWPRJ 项目"));
    // Entry 0 takes the place of the host CWPRJ stored with the report, and this change is what
    // raises the question.
    dlg->HostCombo()->setCurrentIndex(0);
    // The prepared answer must be in place before CheckAndAccept asks.
    messages.answers = {QoAnswerNo};
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    ASSERT_EQ(messages.questions.size(), 1);
    // Only the beginning is compared, so the rest of the question may change freely.
    EXPECT_TRUE(messages.questions.at(0).startsWith(QStringLiteral("次宿主发生了变化")));
    EXPECT_EQ(logNotes(), "");
    EXPECT_EQ(directory(), "12:");
}

// TEST_P bodies run only for an instantiated suite, so the suite has to be named here.
QOLT_ENGINE_SUITE(CQobbSaveDlgTest);
