/*
 * Drives the collector dialog against a test database, without user input: tests write grid cells,
 * combo and edit texts directly, then call the collecting, refreshing or saving method and look at
 * the result. The fixture replaces the process-wide field loader, interface lister and message
 * handler, so the dialog gets its interface fields from the fixture's columns and its messages
 * land in a string list. Each test opens a dialog on a record and checks grid position, error
 * text, collected links or stored rows. Tests that look at stored links insert the collector and
 * its links before opening the dialog.
 */
#include "CollectorFixture.h"

#include "controls/dialogs/CQoEdit.h"
#include "controls/grid/GridEditors.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/MessageSink.h"
#include "vouchers/external/ZwDrvDlg.h"

#include <QComboBox>

// The rule dialog over the test interface "01": its fields come from the fixture's columns.
class CollectorDialogTest : public CollectorTest {
protected:
    void SetUp() override
    {
        CollectorTest::SetUp();
        // A fatal failure or skip in the base only ends the base method, so it is tested here
        // before anything is built on a half-made fixture.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The loader answers for code "01" alone; 0 for another code means the interface does not
        // exist. The columns are copied on each call, so the dialog works on its own array.
        previousLoader = SetZwDrvFieldLoader([this](CQodbs*, const CQodw*, const QString& code, CQoDbColArray& out) {
            if (code != QLatin1String("01"))
                return 0;
            out = source.columns;
            return 1;
        });
        previousLister = SetZwDrvInterfaceLister([](CQodbs*, QStringList& items) {
            items << QStringLiteral("01 测试接口");
            return 1;
        });
        // Messages are collected instead of shown; the save tests print them as the reason when an
        // accept fails.
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
        SignInToApplication();
    }
    void TearDown() override
    {
        // The installed functions capture this fixture, so they have to be gone before it is
        // destroyed.
        SetZwDrvFieldLoader(previousLoader);
        SetZwDrvInterfaceLister(previousLister);
        // Stays empty when the set-up ended before the handler was replaced; then there is nothing
        // to put back.
        if (previousMessage)
            SetQoMessageHandler(previousMessage);
        CollectorTest::TearDown();
    }
    // The collector stored as it is, with its links.
    void storeCollector(CZwDrv c, const QList<CZwsDrv>& links)
    {
        // The interface is set on the by-value copy only. A test that opens the dialog with its
        // own record sets the same code there itself.
        c.GetStr(CZwDrv::ColDrv) = QStringLiteral("01");
        // A failing assertion leaves this helper, not the calling test, which goes on with what
        // was stored.
        ASSERT_EQ(CQordsSql::Insert(c, &db, 0), 1) << error().toStdString();
        for (const CZwsDrv& l : links)
            store(l);
    }
    std::unique_ptr<CZwDrvModifyDlg> open(int mode, const CZwDrv& record)
    {
        auto dlg = std::make_unique<CZwDrvModifyDlg>(&db, nullptr);
        dlg->SetRecord(mode, record);
        // An expectation rather than an assertion, because a fatal assertion returns without a
        // value and this function must return the dialog.
        EXPECT_EQ(dlg->LoadItem(), 1) << error().toStdString();
        return dlg;
    }
    // The data row of the field grid that feeds the collector column.
    static int fieldRow(CZwDrvModifyDlg& dlg, int column)
    {
        // Adds one for the caption row: the column at index 0 is fed by grid row 1. A column the
        // grid does not carry gives -1 + 1 = 0, the caption row itself.
        return int(dlg.FieldGrid()->RowColumns().indexOf(column)) + 1;
    }
    int linkCount(const QString& code)
    {
        return db.QueryCount(QStringLiteral("Select Count(*) From ZwsDrv Where KNO='%1'").arg(code));
    }

    ZwDrvFieldLoader previousLoader;
    ZwDrvInterfaceLister previousLister;
    QoMessageHandler previousMessage;
    QStringList told;
};

TEST_P(CollectorDialogTest, AtMostTenLinkFields)
{
    auto dlg = open(CQosetModifyDlg::ModeAdd, CZwDrv());
    CZwDrvNeedGrid* grid = dlg->LinkFieldGrid();
    // Twelve rows are the caption and eleven fields, one more than allowed. All hold the same
    // name, yet the limit is reported and not the repeat, so the count is checked first; the row
    // marked is the eleventh.
    grid->SetRows(12);
    for (int r = 1; r < 12; ++r)
        grid->SetTextMatrix(r, 1, QStringLiteral("LX 类型"));
    CQoShowErrors quiet(&db, false);
    EXPECT_FALSE(grid->CollectFields());
    EXPECT_EQ(error(), QStringLiteral("关联字段最多只能有10个"));
    EXPECT_EQ(grid->Row(), 11);
    // Ten rows are taken, empty rows between them do not count.
    grid->SetRows(13);
    grid->SetTextMatrix(11, 1, QString());
    // The seven names wrap round: rows 1 to 7 take BM, JE, JF, DF, LX, WH, KM and row 8 takes BM
    // again. BM is therefore the first repeated name, which the message must give.
    for (int r = 1; r <= 10; ++r)
        grid->SetTextMatrix(r, 1, source.columns.at(r % 7).field);
    grid->SetTextMatrix(12, 1, QString());
    // Clears the text of the first failure, so that the next comparison can only be met by the
    // second call.
    db.SetErrorText(QString());
    EXPECT_FALSE(grid->CollectFields());
    EXPECT_EQ(error(), QStringLiteral("BM重复")) << "repeated names are the next check";
}

TEST_P(CollectorDialogTest, LinkRowsNeedADirectionAndSkipBlankOnes)
{
    storeCollector(collector({{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}}), {});
    auto dlg = open(CQosetModifyDlg::ModeModify, collector({{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}}));
    CZwsDrvGrid* grid = dlg->LinkGrid();
    ASSERT_TRUE(grid->UsesLinks());
    const QList<int>& shown = grid->ShownColumns();
    // Grid columns follow the shown list, shifted by one for the fixed column on the left; the
    // positions have to be looked up since the list depends on the fields chosen.
    const int direction = int(shown.indexOf(CZwsDrv::ColDirection)) + 1;
    const int account = int(shown.indexOf(CZwsDrv::ColAccount)) + 1;
    const int value = int(shown.indexOf(CZwsDrv::ColLink0)) + 1;
    grid->SetRows(4);
    grid->SetTextMatrix(1, direction, QStringLiteral("借"));
    grid->SetTextMatrix(1, account, QStringLiteral("1001 科目1001"));
    grid->SetTextMatrix(1, value, QStringLiteral("21"));
    // A direction alone does not make a link: row 2 has neither account nor value and is dropped,
    // leaving rows 1 and 3 as the two links.
    grid->SetTextMatrix(2, direction, QStringLiteral("贷"));
    grid->SetTextMatrix(3, direction, QStringLiteral("贷"));
    grid->SetTextMatrix(3, account, QStringLiteral("2001"));
    CQoShowErrors quiet(&db, false);
    ASSERT_TRUE(grid->CollectLinks()) << error().toStdString();
    ASSERT_EQ(dlg->Links().size(), 2);
    // The cell held code and name, "1001 科目1001"; only the code goes into the key. Row 3 shows
    // that a bare code is taken as well.
    EXPECT_EQ(CZwsDrv(dlg->Links().at(0)).GetAccountKey(), QStringLiteral("1001"));
    EXPECT_EQ(dlg->Links().at(0).GetStr(CZwsDrv::ColLink0), QStringLiteral("21"));
    EXPECT_EQ(dlg->Links().at(1).GetLong(CZwsDrv::ColDirection), -1);

    // With its account still filled, row 3 is not blank, so the missing direction is an error and
    // the cell to fill becomes current.
    grid->SetTextMatrix(3, direction, QString());
    EXPECT_FALSE(grid->CollectLinks());
    EXPECT_EQ(error(), QStringLiteral("没有指定方向"));
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), direction);

    // An account with sub-accounts is no account of a line.
    grid->SetTextMatrix(3, direction, QStringLiteral("贷"));
    grid->SetTextMatrix(3, account, QStringLiteral("1002"));
    EXPECT_FALSE(grid->CollectLinks());
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), account);
}

TEST_P(CollectorDialogTest, SplitAmountsDropTheStoredLinks)
{
    const CZwDrv stored = collector({{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}});
    storeCollector(stored, {link(1, "1001", "21"), link(-1, "2001", "22")});
    CZwDrv record = stored;
    // Matches the interface that was stored with the collector, whose code was set on a copy.
    record.GetStr(CZwDrv::ColDrv) = QStringLiteral("01");
    auto dlg = open(CQosetModifyDlg::ModeModify, record);
    EXPECT_TRUE(dlg->LinkGrid()->UsesLinks());
    EXPECT_EQ(dlg->Links().size(), 2);
    EXPECT_EQ(dlg->LinkGrid()->Rows(), 4) << "two links, the entry row and the captions";

    CZwDrvCkGrid* fields = dlg->FieldGrid();
    // Moves the amount from the single amount field to the debit amount. With split amounts the
    // links no longer apply, although the link field LX is still chosen.
    fields->SetTextMatrix(fieldRow(*dlg, CZwDrv::ColAmount), 1, QString());
    fields->SetTextMatrix(fieldRow(*dlg, CZwDrv::ColDebitAmount), 1, QStringLiteral("JF 借方"));
    // Lays the link grid out from the changed fields; the links held in the dialog are dropped
    // here, the stored ones only on saving.
    dlg->RefreshLinkGrid();
    EXPECT_FALSE(dlg->LinkGrid()->UsesLinks());
    EXPECT_TRUE(dlg->Links().isEmpty());
    EXPECT_LE(dlg->LinkGrid()->Rows(), 2);

    ASSERT_EQ(dlg->CheckAndAccept(), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(linkCount(QStringLiteral("0001")), 0);
    CZwDrv saved;
    ASSERT_EQ(saved.FindByCode(&db, QStringLiteral("0001"), 0), 1);
    EXPECT_EQ(saved.GetStr(CZwDrv::ColDebitAmount), QStringLiteral("JF"));
    EXPECT_TRUE(saved.GetStr(CZwDrv::ColAmount).isEmpty());
}

TEST_P(CollectorDialogTest, NewCollectorStartsWithTheSelectedOnesLinks)
{
    CZwDrv stored = collector({{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}});
    storeCollector(stored, {link(1, "1001", "21"), link(-1, "2001", "2")});
    stored.GetStr(CZwDrv::ColDrv) = QStringLiteral("01");
    // In add mode the record passed in is the selected collector, serving as the pattern: its two
    // links are loaded under code 0001 and must be written under the new code.
    auto dlg = open(CQosetModifyDlg::ModeAdd, stored);
    EXPECT_EQ(dlg->Links().size(), 2);
    dlg->CodeEdit()->setText(QStringLiteral("0002"));
    dlg->NameEdit()->setText(QStringLiteral("新采集器"));
    ASSERT_EQ(dlg->CheckAndAccept(), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(linkCount(QStringLiteral("0002")), 2);
    // The links were copied, not moved; the pattern keeps its own.
    EXPECT_EQ(linkCount(QStringLiteral("0001")), 2);
}

TEST_P(CollectorDialogTest, ANewCodeTakesTheLinksOnceAndDeletingTakesThemAway)
{
    CZwDrv stored = collector({{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}});
    storeCollector(stored, {link(1, "1001", "21"), link(-1, "2001", "2")});
    stored.GetStr(CZwDrv::ColDrv) = QStringLiteral("01");
    auto dlg = open(CQosetModifyDlg::ModeModify, stored);
    // Changing the code in modify mode renames the collector. Its links must follow, so two are
    // found under 0003 and none stay behind under 0001.
    dlg->CodeEdit()->setText(QStringLiteral("0003"));
    ASSERT_EQ(dlg->CheckAndAccept(), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(linkCount(QStringLiteral("0003")), 2);
    EXPECT_EQ(linkCount(QStringLiteral("0001")), 0);

    CZwDrv gone;
    ASSERT_EQ(gone.FindByCode(&db, QStringLiteral("0003"), 0), 1);
    CQoShowErrors quiet(&db, false);
    EXPECT_GT(gone.DeleteRecord(&db, 0, QString(), QStringLiteral("0003"), false), 0) << error().toStdString();
    // No collector at all is left, which also shows that the rename did not leave a second record
    // under the old code.
    EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From ZwDrv")), 0);
    EXPECT_EQ(linkCount(QStringLiteral("0003")), 0);
}

TEST_P(CollectorDialogTest, AFailedLinkInsertKeepsTheOldLinks)
{
    CZwDrv stored = collector({{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}});
    storeCollector(stored, {link(1, "1001", "21"), link(-1, "2001", "2")});
    stored.GetStr(CZwDrv::ColDrv) = QStringLiteral("01");
    auto dlg = open(CQosetModifyDlg::ModeModify, stored);
    ASSERT_EQ(dlg->Links().size(), 2);
    // A link value too long for its column makes the insert fail after the old links went.
    dlg->LinkGrid()->SetTextMatrix(1, int(dlg->LinkGrid()->ShownColumns().indexOf(CZwsDrv::ColLink0)) + 1,
                                   QString(40, u'9'));
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    // Saving replaces the links by deleting and inserting again, so the two old rows are still
    // here only if the deletion is undone together with the failed insert.
    EXPECT_EQ(linkCount(QStringLiteral("0001")), 2);
}

TEST_P(CollectorDialogTest, FieldGridMarksTheFirstFailingRow)
{
    struct GridCase {
        const char* name;
        QList<std::pair<int, QString>> cells;
        QString message;
        // The collector column whose row must be current after the failure; -1 marks a case that
        // must be accepted.
        int markedColumn;
    };
    // The cases also fix the order of the checks: an unknown name is reported before a repeat,
    // even when the repeat stands in other rows. For a repeat, JE in debit and credit amount, the
    // first of the two rows is marked.
    const QList<GridCase> cases{
        {"unknown field", {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColAmount, "XX 无此"}, {CZwDrv::ColLink0, ""}},
         QStringLiteral("XX不存在"), CZwDrv::ColAmount},
        {"unknown before a repeat", {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColDebitAmount, "JE"},
          {CZwDrv::ColCreditAmount, "JE"}, {CZwDrv::ColDebitAccount, "YY"}},
         QStringLiteral("YY不存在"), CZwDrv::ColDebitAccount},
        {"repeat", {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColDebitAmount, "JE"}, {CZwDrv::ColCreditAmount, "JE"}},
         QStringLiteral("JE重复"), CZwDrv::ColDebitAmount},
        {"conflict", {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColDebitAccount, "BM"}, {CZwDrv::ColAmount, "JE"}},
         QStringLiteral("会计科目和借、贷方会计科目是互斥的"), CZwDrv::ColAccount},
        {"accepted", {{CZwDrv::ColAccount, "KM 科目"}, {CZwDrv::ColDebitAmount, "JF"}}, QString(), -1},
    };
    auto dlg = open(CQosetModifyDlg::ModeAdd, CZwDrv());
    CZwDrvCkGrid* grid = dlg->FieldGrid();
    CQoShowErrors quiet(&db, false);
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One dialog serves all cases, so the cells of the previous case are emptied first;
        // otherwise its fields would take part in the next check.
        for (int r = 1; r < grid->Rows(); ++r)
            grid->SetTextMatrix(r, 1, QString());
        for (const auto& [column, text] : c.cells)
            grid->SetTextMatrix(fieldRow(*dlg, column), 1, text);
        db.SetErrorText(QString());
        EXPECT_EQ(grid->CollectFields(), c.markedColumn < 0);
        if (c.markedColumn >= 0) {
            EXPECT_EQ(error(), c.message);
            EXPECT_EQ(grid->Row(), fieldRow(*dlg, c.markedColumn));
        } else {
            // The cell held "KM 科目"; the collector keeps the field name without the caption.
            EXPECT_EQ(dlg->Collector().GetStr(CZwDrv::ColAccount), QStringLiteral("KM"));
        }
    }
}

TEST_P(CollectorDialogTest, TheAccountButtonPutsThePickedAccountIntoTheCell)
{
    auto dlg = open(CQosetModifyDlg::ModeAdd, CZwDrv());
    CZwsDrvGrid* grid = dlg->LinkGrid();
    // A collector without any fields still uses links, so the account column is there to be
    // tested.
    ASSERT_TRUE(grid->UsesLinks());
    const int account = int(grid->ShownColumns().indexOf(CZwsDrv::ColAccount)) + 1;
    ASSERT_GT(account, 0);
    QString started;
    // The picker is static and this one refers to a local variable, so the previous one is put
    // back before the test ends.
    const auto previous = CZwsDrvGrid::SetAccountPicker([&](QString& composite) {
        started = composite;
        composite = QStringLiteral("1122\\B001");
        return true;
    });
    grid->SetRow(1);
    grid->SetCol(account);
    grid->StartCellEdit();
    ASSERT_NE(grid->EditEditor(), nullptr);
    // The text goes into the open editor, not into the cell. The picker must start from what is
    // being typed, reduced to the code "1122", and its answer must reach the cell.
    grid->EditEditor()->setText(QStringLiteral("1122 科目1122"));
    grid->ToggleCheck();
    CZwsDrvGrid::SetAccountPicker(previous);
    EXPECT_EQ(started, QStringLiteral("1122"));
    EXPECT_EQ(grid->TextMatrix(1, account), QStringLiteral("1122\\B001"));
}

TEST_P(CollectorDialogTest, AnotherInterfaceRefillsTheFieldChoices)
{
    QStringList loaded;
    // Takes the place of the fixture's loader to record each code asked for. The returned function
    // needs no keeping, as the tear-down restores the one from before the fixture.
    SetZwDrvFieldLoader([&](CQodbs*, const CQodw*, const QString& code, CQoDbColArray& out) {
        loaded << code;
        if (code == QLatin1String("01"))
            out = source.columns;
        else
            out = {CQoDbCol(Col::Text(QStringLiteral("AA"), QStringLiteral("甲"), 10))};
        return 1;
    });
    SetZwDrvInterfaceLister([](CQodbs*, QStringList& items) {
        items << QStringLiteral("01 测试接口") << QStringLiteral("02 其他接口");
        return 2;
    });
    CZwDrv record = collector({{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColDebitAmount, "JF"}});
    record.GetStr(CZwDrv::ColDrv) = QStringLiteral("01");
    auto dlg = open(CQosetModifyDlg::ModeAdd, record);
    EXPECT_EQ(loaded, QStringList{QStringLiteral("01")});
    // The field shows with its caption.
    EXPECT_EQ(dlg->FieldGrid()->TextMatrix(fieldRow(*dlg, CZwDrv::ColAccount), 1), QStringLiteral("KM 科目"));
    dlg->OnCloseUpInterface();
    EXPECT_EQ(loaded.size(), 1) << "the same interface again changes nothing";

    // Selecting the entry in code is followed by the explicit close-up call, which compares the
    // interface and loads the fields of "02".
    dlg->InterfaceCombo()->setCurrentIndex(1);
    dlg->OnCloseUpInterface();
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    CZwDrvCkGrid* grid = dlg->FieldGrid();
    // Called for its side effect, not its value: asking for the cell fills the combo editor with
    // the choices that are read next.
    grid->GetCellValue(fieldRow(*dlg, CZwDrv::ColAccount), 1);
    QStringList offered;
    for (int i = 0; i < grid->ComboEditor()->count(); ++i)
        offered << grid->ComboEditor()->itemText(i);
    // The empty first choice lets a field be cleared; none of the fields of "01" may remain.
    EXPECT_EQ(offered, (QStringList{QString(), QStringLiteral("AA 甲")}));

    // The help text arrives through the message handler, so it is the last message collected.
    dlg->OnSummaryHelp();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().startsWith(QStringLiteral("摘要中可以使用的变量："))) << told.last().toStdString();
    EXPECT_TRUE(told.last().contains(QStringLiteral("当前核算单位名 #UnitName")));
}

QOLT_ENGINE_SUITE(CollectorDialogTest);
