// The operations of the cash-flow item account editor: the default items at the first
// opening, link changes, export, import and clearing.

#include "CashFlowFixture.h"
#include "RightsServices.h"

#include "cashflow/CashFlowEditor.h"
#include "cashflow/CshfFormView.h"
#include "foundation/database/QoConnInfo.h"
#include "tests/support/JetWriter.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

// Drives the item and link operations of the editor against a real data file, then reads the
// tables back and compares them as text. A test changes the file through the function under test,
// sometimes with a statement made to fail, and checks the return code, the stored rows, the error
// text and the messages collected in told. The later tests put the same operations behind the
// window. SetUp swaps the base fixture's list services for ones whose rights a test can deny. The
// statement fault is static state of CQodbs, so it has to be cleared again after each use.
class CashFlowEditorTest : public CashFlowTest {
protected:
    void SetUp() override
    {
        CashFlowTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so without
        // this check the lines below would use an app and services that may not exist.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The new services take over the operator of the base fixture's services, then replace
        // them in both registrations, so a code put into denied takes effect on the next call.
        rights = std::make_unique<RightsServices>(app.get());
        rights->opr = services->opr;
        SetQoListServices(rights.get());
        SetQosetServices(rights.get());
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("现金流量项目.db"));
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test before its own reset of the fault, and the static hook
        // would then break the statements of the teardown and of the next test.
        CQodbs::SetStatementFault(nullptr);
        CashFlowTest::TearDown();
        // Both registrations hold a plain pointer to this object, so it is released after the base
        // teardown, which may still reach it.
        rights.reset();
    }
    // Each row comes back as its columns joined by "/", for example "12/旧流出/-1" for code, name and
    // direction.
    QStringList items() { return rows(QStringLiteral("Select KNO,NA,F From CashFlow Order By KNO"), 3); }
    int count(const QString& table) { return db.CountRecords(table, QString(), QString()); }
    void record(const QString& unitCode)
    {
        // One inflow of 10 on item 111, in voucher J0001 of 202301. It lands in CWBOOKC, the table
        // the tests count for records; the unit is the one value that varies.
        CCwBill r = line(unitCode, QStringLiteral("202301"), QStringLiteral("J0001"), QStringLiteral("111"), 1, 10);
        insert(r, QoLedgerCashFlow);
    }
    // Fails the nth statement that contains the text.
    void failAt(const QString& text, int nth = 1)
    {
        // The counter is shared because the hook outlives this function and may be copied; copies
        // must go on counting together.
        auto seen = std::make_shared<int>(0);
        CQodbs::SetStatementFault([text, nth, seen](const QString& sql) {
            // Statements without the text are not counted, and the hook fires once: with nth 2 the
            // first match passes, the second fails and the third passes again. A test that needs
            // another failure has to call failAt again.
            return sql.contains(text, Qt::CaseInsensitive) && ++*seen == nth;
        });
    }

    std::unique_ptr<RightsServices> rights;
    QTemporaryDir dir;
    QString path;
};

TEST_P(CashFlowEditorTest, FirstOpeningInstallsTheAdministrativeList)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CashFlow")));
    rights->denied = {41};
    // A denied right gives 0, the same result as a list that is already there, so the caller sees
    // no error; the count shows that nothing was written.
    EXPECT_EQ(InstallCashFlowItemsIfEmpty(&db), 0);
    EXPECT_EQ(count("CashFlow"), 0);
    rights->denied.clear();
    {
        // Turns off the display of database errors for this scope, since the failure is intended.
        CQoShowErrors quiet(&db, false);
        failAt(QStringLiteral("Insert Into CashFlow"));
        EXPECT_EQ(InstallCashFlowItemsIfEmpty(&db), -1);
        CQodbs::SetStatementFault(nullptr);
    }
    EXPECT_EQ(count("CashFlow"), 0) << "a failed installation leaves no half list";
    // The chart holds budget accounts: the list of administrative units.
    EXPECT_EQ(InstallCashFlowItemsIfEmpty(&db), 1);
    // The 3 is the kind of list, not a number of rows: the same function gives 1 for the
    // enterprise list and 0 for an empty table.
    EXPECT_EQ(CountCashFlowItems(&db), 3);
    // Any existing list makes a further opening a no-op, so items the operator has changed are not
    // overwritten.
    EXPECT_EQ(InstallCashFlowItemsIfEmpty(&db), 0);
}

TEST_P(CashFlowEditorTest, TwoWayLinksAreTwoRowsShownAsOne)
{
    // Direction 0 on a flow item means both directions. It is never stored as 0 there but split
    // into a row with -1 and a row with 1.
    const CCashFlowPrg twoWay = Link(1, QStringLiteral("121"), 0, QStringLiteral("2302"));
    ASSERT_EQ(SaveCashFlowLinkChange(&db, twoWay, nullptr), 1) << error().toStdString();
    // The parts are link class, item, direction, account and one further code, which is empty here
    // and leaves the trailing "/".
    EXPECT_EQ(storedLinks(), QStringList({"1/121/-1/2302/", "1/121/1/2302/"}));
    QList<CQords> links;
    ASSERT_GE(BuildCashFlowLinkWhere(&db, links, 1, QStringLiteral("121")), 0);
    // Folds the -1 and 1 rows just read into one link. That merged link is what the window holds,
    // and below it is passed as the old link to be replaced.
    MergeTwoWayLinks(links);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(GetCashFlowLinkDirectionText(links.first()), QStringLiteral("双"));

    // A failure at the second write keeps both old rows.
    const CCashFlowPrg debit = Link(1, QStringLiteral("121"), 1, QStringLiteral("2302"));
    {
        CQoShowErrors quiet(&db, false);
        // Turning a two-way link into a debit link deletes two old rows. Failing the second delete
        // means the first has already run, so the old pair survives only if the change is rolled
        // back as a whole.
        failAt(QStringLiteral("Delete From CashFlowPrg"), 2);
        EXPECT_EQ(SaveCashFlowLinkChange(&db, debit, &links.first()), 0);
        CQodbs::SetStatementFault(nullptr);
    }
    EXPECT_EQ(storedLinks(), QStringList({"1/121/-1/2302/", "1/121/1/2302/"}));

    // With an old link given the call replaces it, whereas nullptr above meant a plain addition.
    // Both old rows go and the single debit row stays.
    ASSERT_EQ(SaveCashFlowLinkChange(&db, debit, &links.first()), 1) << error().toStdString();
    EXPECT_EQ(storedLinks(), QStringList({"1/121/1/2302/"}));
    ASSERT_EQ(DeleteCashFlowLinkRows(&db, debit), 1) << error().toStdString();
    EXPECT_TRUE(storedLinks().isEmpty());

    // A cash account is one row without a direction.
    ASSERT_EQ(SaveCashFlowLinkChange(&db, Link(0, QString(), 1, QStringLiteral("1001")), nullptr), 1)
        << error().toStdString();
    // The direction 1 passed in is dropped: a link of class 0 is stored with direction 0 and an
    // empty item.
    EXPECT_EQ(storedLinks(), QStringList({"0//0/1001/"}));
}

// The link changes of the editor's window, called without it: each row written or deleted with
// its log line, all of a change or none of it at any failing statement, nothing shown.
TEST_P(CashFlowEditorTest, LinkChangesWriteTheirLogLinesAllOrNothing)
{
    const auto notes = [this] { return rows(QStringLiteral("Select sNote From QoLog Order By sNote"), 1); };
    // Links and log notes are compared as one list, so a link written without its note, or a note
    // left behind by an undone link, counts as a difference.
    const auto state = [&] { return storedLinks() + notes(); };
    const CCashFlowPrg twoWay = Link(1, QStringLiteral("121"), 0, QStringLiteral("2302"));
    failEachStatement([&] { return SaveCashFlowLinkChange(&db, twoWay, nullptr) == 1; }, state);
    ASSERT_EQ(SaveCashFlowLinkChange(&db, twoWay, nullptr), 1) << error().toStdString();
    // A two-way link is two rows and so two notes. The exact count also shows that the failed
    // attempts before it left no notes.
    EXPECT_EQ(notes().size(), 2);
    EXPECT_EQ(notes().filter(QStringLiteral("增加现金流量项目科目：")).size(), 2) << notes().join(u'|').toStdString();

    QList<CQords> links;
    ASSERT_GE(BuildCashFlowLinkWhere(&db, links, 1, QStringLiteral("121")), 0);
    MergeTwoWayLinks(links);
    ASSERT_EQ(links.size(), 1);
    const CCashFlowPrg debit = Link(1, QStringLiteral("121"), 1, QStringLiteral("2302"));
    failEachStatement([&] { return SaveCashFlowLinkChange(&db, debit, &links.first()) == 1; }, state);
    ASSERT_EQ(SaveCashFlowLinkChange(&db, debit, &links.first()), 1) << error().toStdString();
    // The change removes the two rows of the old link and adds one, so there are now 2 deletion
    // notes, and the additions go from 2 to 3.
    EXPECT_EQ(notes().filter(QStringLiteral("删除现金流量项目科目：")).size(), 2) << notes().join(u'|').toStdString();
    EXPECT_EQ(notes().filter(QStringLiteral("增加现金流量项目科目：")).size(), 3) << notes().join(u'|').toStdString();

    failEachStatement([&] { return DeleteCashFlowLinkRows(&db, debit) == 1; }, state);
    ASSERT_EQ(DeleteCashFlowLinkRows(&db, debit), 1) << error().toStdString();
    EXPECT_TRUE(storedLinks().isEmpty());
    // Deleting the remaining debit row brings the deletions from 2 to 3.
    EXPECT_EQ(notes().filter(QStringLiteral("删除现金流量项目科目：")).size(), 3) << notes().join(u'|').toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

TEST_P(CashFlowEditorTest, ExportThenImportRestoresItemsAndLinks)
{
    storeStandardLinks();
    const QStringList itemsBefore = items();
    const QStringList linksBefore = storedLinks();
    ASSERT_TRUE(ExportCashFlowItems(&db, path));
    ASSERT_TRUE(QFile::exists(path));
    {
        // A column the data file does not declare is left behind.
        CQodbs file;
        ASSERT_TRUE(file.Open(path, CQoConnInfo(QoDbLocal)));
        ASSERT_TRUE(file.Execute(QStringLiteral("Alter Table CashFlowPrg Add Column Extra varchar(10)")));
    }
    // Three differences from the exported state follow: a missing link, a renamed item and a
    // record. A successful import has to undo the first two and remove the third.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CashFlowPrg Where KNO='114'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CashFlow Set NA='改' Where KNO='1'")));
    record(QStringLiteral("01"));

    QString question;
    // Returns 1 when there is data to lose and names the kinds found, here items, links and
    // records. On an empty file it returns 0 and leaves the question empty.
    ASSERT_EQ(BuildReplaceItemsQuestion(&db, question), 1);
    EXPECT_EQ(question, QStringLiteral("当前数据文件中已经有现金流量表项目、流量项目与会计科目关联、现金流量账，")
                            + QStringLiteral("执行此操作时，会删除之，你愿意这么做吗？"));
    // The old text shows that the import clears the report even when the operator declines.
    QString report = QStringLiteral("stale");
    // The callback is the confirmation. Declining gives -1, apart from 0 for a failure and 1 for
    // success, and the record is still there afterwards.
    EXPECT_EQ(ImportCashFlowItems(&db, path, [] { return false; }, &report), -1);
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
    EXPECT_EQ(count("CWBOOKC"), 1);
    told.clear();
    ASSERT_EQ(ImportCashFlowItems(&db, path, [] { return true; }, &report), 1) << report.toStdString();
    EXPECT_EQ(items(), itemsBefore);
    EXPECT_EQ(storedLinks(), linksBefore);
    // The imported file brings items and links but no records, and the old records go together
    // with the items they were booked on.
    EXPECT_EQ(count("CWBOOKC"), 0);
    EXPECT_EQ(report, QStringLiteral("已从“%1”中导入现金流量表项目！").arg(path));
    EXPECT_TRUE(told.isEmpty()) << "the import shows nothing itself";
}

TEST_P(CashFlowEditorTest, AFileWithoutItemsOrLinksIsRefusedAndAFailedImportKeepsTheOldData)
{
    storeStandardLinks();
    ASSERT_TRUE(ExportCashFlowItems(&db, path));
    const QStringList itemsBefore = items();
    const QStringList linksBefore = storedLinks();
    // One file lacks the link table, the other has it but holds no items. Both are refused with
    // the same message, although the second can be read without an error.
    const struct {
        const char* change;
    } files[] = {{"Drop Table CashFlowPrg"}, {"Delete From CashFlow"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.change);
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        // QFile::copy does not overwrite an existing file, so the copy of the first round has to
        // go before the second.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        {
            CQodbs file;
            ASSERT_TRUE(file.Open(copy, CQoConnInfo(QoDbLocal)));
            ASSERT_TRUE(file.Execute(QString::fromLatin1(f.change)));
        }
        QString report;
        EXPECT_EQ(ImportCashFlowItems(&db, copy, [] { return true; }, &report), 0);
        EXPECT_EQ(report, QStringLiteral("数据文件“%1”中没有现金流量表项目信息！").arg(copy));
    }
    told.clear();
    QString report;
    // The first link insert fails, so the import stops partway through its writing. Items and
    // links must both read as before, and no transaction may stay open.
    failAt(QStringLiteral("Insert Into CashFlowPrg"));
    EXPECT_EQ(ImportCashFlowItems(&db, path, [] { return true; }, &report), 0);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(items(), itemsBefore);
    EXPECT_EQ(storedLinks(), linksBefore);
    EXPECT_FALSE(report.isEmpty());
    // The caller gets the database's own error text through the report, because the import itself
    // shows no message.
    EXPECT_EQ(report, error());
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// The earlier program's exchange file is an Access file: it is read as such, whatever its
// name, its declared columns only.
TEST_P(CashFlowEditorTest, TheEarlierProgramsAccessFileIsImported)
{
    const QString legacy = dir.filePath(QStringLiteral("现金流量项目.MDB"));
    QString report;
    // The file does not exist yet. That is told apart from a readable file without items by its
    // own message, though both return 0.
    EXPECT_EQ(ImportCashFlowItems(&db, legacy, [] { return true; }, &report), 0);
    EXPECT_EQ(report, QStringLiteral("打开数据文件“%1”失败！").arg(legacy));

    // The column OLD has no counterpart in the target table, and the null in the second row stands
    // under it, so neither may disturb the import.
    JetTable items{QStringLiteral("CashFlow"),
                   {{QStringLiteral("CLS"), JetType::Long},
                    {QStringLiteral("KNO"), JetType::Text},
                    {QStringLiteral("FNO"), JetType::Text},
                    {QStringLiteral("NA"), JetType::Text},
                    {QStringLiteral("F"), JetType::Long},
                    {QStringLiteral("OLD"), JetType::Text}},
                   {{1, QStringLiteral("1"), QString(), QStringLiteral("旧项目"), 1, QStringLiteral("x")},
                    {2, QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("旧流出"), -1, QVariant()}}};
    JetTable links{QStringLiteral("CashFlowPrg"),
                   {{QStringLiteral("Prg"), JetType::Text},
                    {QStringLiteral("KNO"), JetType::Text},
                    {QStringLiteral("F"), JetType::Long},
                    {QStringLiteral("Hide"), JetType::Long},
                    {QStringLiteral("PNO"), JetType::Text}},
                   {{QStringLiteral("1"), QStringLiteral("12"), -1, 0, QStringLiteral("2302")}}};
    for (int g = 0; g < 15; ++g)
        links.columns << JetColumn{QStringLiteral("P%1").arg(g), JetType::Text};
    // The values must follow the order of the columns just added, P0 to P14. Only P1 gets a value,
    // and "01" turns up again as the last part of the stored link below.
    for (int g = 0; g < 15; ++g)
        links.rows[0] << QVariant(g == 1 ? QStringLiteral("01") : QString());
    QString failure;
    ASSERT_TRUE(WriteJetFile(legacy, {items, links}, 4, &failure)) << failure.toStdString();
    EXPECT_EQ(ImportCashFlowItems(&db, legacy, [] { return true; }, &report), 1) << report.toStdString();
    // The local table named items hides the fixture's method, hence this->.
    EXPECT_EQ(this->items(), (QStringList{QStringLiteral("1/旧项目/1"), QStringLiteral("12/旧流出/-1")}));
    EXPECT_EQ(storedLinks(), QStringList{QStringLiteral("1/12/-1/2302/01")});
}

TEST_P(CashFlowEditorTest, AFailedExportLeavesTheUsersFile)
{
    {
        // The scope closes the file before the export runs, so that "kept" is on disk and no open
        // handle interferes.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    told.clear();
    // The export fails when it first touches the links. The old content can survive only if the
    // target is not overwritten before the new file is complete.
    failAt(QStringLiteral("CashFlowPrg"));
    EXPECT_FALSE(ExportCashFlowItems(&db, path));
    CQodbs::SetStatementFault(nullptr);
    EXPECT_TRUE(told.contains(QStringLiteral("创建数据文件“%1”失败！").arg(path))) << told.join(u'\n').toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("kept"));
}

TEST_P(CashFlowEditorTest, ClearingDeletesTheRecordsOfEveryUnit)
{
    storeStandardLinks();
    record(QStringLiteral("01"));
    record(QStringLiteral("02"));
    {
        // The clearing runs inside the caller's transaction, and its deletions last only through
        // the Commit here.
        CQoTransaction trans(&db);
        ASSERT_TRUE(ClearCashFlowData(&db)) << error().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    for (const char* table : {"CashFlow", "CashFlowPrg", "CWBOOKC"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
    QString question;
    EXPECT_EQ(BuildReplaceItemsQuestion(&db, question), 0);
    EXPECT_TRUE(question.isEmpty());
}

// Replacing the items without the window: a failing install keeps the items, links and
// records as they were; otherwise every record goes and only the chosen template's items stay.
TEST_P(CashFlowEditorTest, ReplacingTheItemsIsAllOrNothing)
{
    storeStandardLinks();
    record(QStringLiteral("01"));
    const int items = count(QStringLiteral("CashFlow"));
    const int links = count(QStringLiteral("CashFlowPrg"));
    const int records = count(QStringLiteral("CWBOOKC"));
    // Guards the comparison below: with no records at the start, an unchanged count would prove
    // nothing.
    ASSERT_GT(records, 0);
    // Every insert fails while deletions still pass, so the old data can already be deleted when
    // the new template fails to go in.
    CQodbs::SetStatementFault(
        [](const QString& sql) { return sql.trimmed().startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive); });
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(ReplaceCashFlowItems(&db, 0));
    }
    CQodbs::SetStatementFault(nullptr);
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(count(QStringLiteral("CashFlow")), items);
    EXPECT_EQ(count(QStringLiteral("CashFlowPrg")), links);
    EXPECT_EQ(count(QStringLiteral("CWBOOKC")), records);

    ASSERT_TRUE(ReplaceCashFlowItems(&db, 0)) << error().toStdString();
    EXPECT_GT(count(QStringLiteral("CashFlow")), 0);
    EXPECT_EQ(count(QStringLiteral("CashFlowPrg")), 0);
    EXPECT_EQ(count(QStringLiteral("CWBOOKC")), 0);
    // Template -1 installs nothing, so this is the plain clearing; 0 above put a fresh list in
    // place.
    ASSERT_TRUE(ReplaceCashFlowItems(&db, -1)) << error().toStdString();
    EXPECT_EQ(count(QStringLiteral("CashFlow")), 0);
}

// The window as the operator uses it: an item chosen in the tree, an account typed, "双向"
// chosen and "增加\n科目" pressed; the cash node lists its accounts without a direction.
TEST_P(CashFlowEditorTest, TheWindowAddsATwoWayAccountShownAsOneRow)
{
    storeStandardLinks();
    CCshfDoc doc;
    doc.SetDb(&db);
    doc.SetModuleNumber(1);
    // The condition names the item to open on, which is why 121 is already the current item of the
    // tree below.
    doc.Conditions() = QStringList(1, QStringLiteral("121"));
    doc.InitDefaults();
    CCshfFormView view(&doc);
    // The document template lays the view out through the meta-object: without it the window
    // opened with no item tree.
    EXPECT_GE(view.metaObject()->indexOfMethod("OnInitialUpdate()"), 0);
    // The size is set before the layout is built; the tree's expected height of 500 comes from
    // here.
    view.resize(900, 500);
    view.OnInitialUpdate();
    ASSERT_NE(view.ItemTree(), nullptr);
    view.show();
    // The items stand on the left, beside the accounts of the chosen one.
    EXPECT_TRUE(view.ItemTree()->isVisible());
    EXPECT_EQ(view.ItemTree()->geometry(), QRect(0, 0, 300, 500)) << view.ItemTree()->parentWidget()->objectName().toStdString();
    EXPECT_EQ(view.ItemTree()->currentItem() ? CQosetTree::NodeCode(view.ItemTree()->currentItem()) : QString(),
              QStringLiteral("121"));
    ASSERT_EQ(view.LinkList()->topLevelItemCount(), 1);
    EXPECT_EQ(view.LinkList()->topLevelItem(0)->text(2), QStringLiteral("5001"));

    // The code is typed key by key: an incomplete code gives no message box at each key.
    told.clear();
    QTest::keyClicks(view.AccountEdit(), QStringLiteral("2001"));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    // Index 2 is the two-way choice, as the two stored rows for account 2001 confirm.
    view.DirectionCombo()->setCurrentIndex(2);
    view.SaveLinkFromForm(true);
    EXPECT_EQ(storedLinks().filter(QStringLiteral("/2001/")).size(), 2) << told.join(u'\n').toStdString();
    QStringList shown;
    // Column 0 holds the direction and column 2 the account, so the two stored rows must appear as
    // a single "双2001".
    for (int r = 0; r < view.LinkList()->topLevelItemCount(); ++r)
        shown << view.LinkList()->topLevelItem(r)->text(0) + view.LinkList()->topLevelItem(r)->text(2);
    EXPECT_TRUE(shown.contains(QStringLiteral("双2001"))) << shown.join(u' ').toStdString();

    // The cash node: the accounts alone, no direction column.
    QTreeWidgetItem* cash = view.ItemTree()->topLevelItem(view.ItemTree()->topLevelItemCount() - 1);
    view.ItemTree()->setCurrentItem(cash);
    EXPECT_EQ(view.IsFlowItemSelected(), 0);
    // Without a direction column the list is laid out anew, so the account is not in column 2 here
    // as it is for a flow item.
    EXPECT_EQ(view.LinkList()->columnCount(), 2);
    EXPECT_EQ(view.LinkList()->topLevelItemCount(), 2);
}

// The replacement of the items shows nothing of its own; the window's 清空 tells its failure
// once and keeps the items, or clears them and says so.
TEST_P(CashFlowEditorTest, TheWindowTellsWhatAReplacementLeavesUntold)
{
    storeStandardLinks();
    const QStringList before = items();
    told.clear();
    failAt(QStringLiteral("Delete From CashFlowPrg"));
    EXPECT_FALSE(ReplaceCashFlowItems(&db, 0));
    CQodbs::SetStatementFault(nullptr);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(items(), before);

    CCshfDoc doc;
    doc.SetDb(&db);
    doc.SetModuleNumber(1);
    doc.InitDefaults();
    CCshfFormView view(&doc);
    view.OnInitialUpdate();
    answer = QoAnswerYes;
    // The fault armed earlier was used up and cleared, so it is set again for the window's own
    // run. The yes in answer lets the clearing get past its question.
    failAt(QStringLiteral("Delete From CashFlowPrg"));
    view.OnClearItems();
    CQodbs::SetStatementFault(nullptr);
    // Exactly one message: the operation stays silent and leaves its reason in error(), and the
    // window alone reports it.
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_NE(told.first(), QStringLiteral("清空完毕！"));
    EXPECT_EQ(items(), before);
    told.clear();
    view.OnClearItems();
    EXPECT_EQ(told, QStringList{QStringLiteral("清空完毕！")});
    EXPECT_TRUE(items().isEmpty());
}

// TEST_P bodies do not run until their suite is instantiated, which is done here.
QOLT_ENGINE_SUITE(CashFlowEditorTest);
