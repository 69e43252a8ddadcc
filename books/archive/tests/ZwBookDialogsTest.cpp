/*
 * Tests the archive's conditions dialog, its print range dialog, the item list with its page view,
 * and the window that holds both. Dialogs are shown, filled through their controls and accepted by
 * calling CheckAndAccept, while a MessageRecorder collects the messages and questions. The list
 * and window tests post vouchers and call PreparePageSets before any view is made, since the list
 * takes its rows from the books and page counts found there. Tests that replace the dialog runner
 * or install a template maker put the global state back at the end.
 */
#include "ArchiveFixture.h"

#include "accounts/CwDataType.h"
#include "books/archive/ZwBookDlg.h"
#include "books/archive/ZwBookViews.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/CheckInputFormat.h"
#include "tests/support/FunctionTree.h"
#include "tests/support/MessageRecorder.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Chooses the year by the start of the entry's text, since an entry may hold more than the year. A
// year the list lacks is added, so that the dialog's own check can be tested on it.
void setYear(QWidget* dlg, const QString& year)
{
    auto* combo = qobject_cast<QComboBox*>(FindCtrl(dlg, 2004));
    ASSERT_NE(combo, nullptr);
    int at = combo->findText(year, Qt::MatchStartsWith);
    if (at < 0) {
        combo->addItem(year);
        at = combo->count() - 1;
    }
    combo->setCurrentIndex(at);
}

} // namespace

// The conditions dialog refuses a year not closed, a spacing above 2 and no book kind, in
// that order; a negative spacing counts as its size.
TEST_P(ArchiveTest, ConditionsAreChecked)
{
    // The last closed month is December 2023, so 2023 and 2022 pass the check and 2024 fails.
    services->closed = QStringLiteral("202312");
    // The limit itself is allowed: 2 passes and 2.01 does not. A negative spacing loses its sign
    // before the check, so -1.5 passes as 1.5 and -2.01 is refused as 2.01.
    const struct {
        const char* year;
        double given;
        const char* typed; // null: the given spacing stays
        bool general;
        int accepted;
        const char* message;
        double spacingAfter;
    } cases[] = {
        {"2024", .4, nullptr, true, 0, "2024年度账簿没有年结！", .4},
        {"2023", .4, "2.01", true, 0, "行距太大！", 2.01},
        {"2023", .4, "2", true, 1, "", 2},
        {"2023", -1.5, nullptr, true, 1, "", 1.5},
        {"2023", -2.01, nullptr, true, 0, "行距太大！", 2.01},
        {"2023", .4, nullptr, false, 0, "没有选择账簿种类！", .4},
        {"2022", .4, nullptr, true, 1, "", .4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << ' ' << c.given << ' ' << (c.typed ? c.typed : ""));
        QString unit;
        CZwBookDlg dlg(&unit, &db, 1);
        dlg.year = QStringLiteral("2023");
        // One book kind alone is set, so clearing its check box below leaves none chosen.
        dlg.kinds = {1, 0, 0};
        dlg.spacing = c.given;
        dlg.show();
        // The controls are changed after show, so that they hold the case's values and not those
        // the dialog starts with.
        setYear(&dlg, QString::fromLatin1(c.year));
        if (c.typed)
            dlg.SpacingEdit()->setText(QString::fromLatin1(c.typed));
        qobject_cast<QCheckBox*>(FindCtrl(&dlg, 1104))->setChecked(c.general);
        MessageRecorder rec;
        EXPECT_EQ(dlg.CheckAndAccept(), c.accepted);
        // value(0) is an empty string when no message came, which matches the empty text of the
        // accepted cases.
        EXPECT_EQ(rec.messages.value(0), QString::fromUtf8(c.message));
        // The field takes the typed spacing even when the dialog refuses it: 2.01 stays in place
        // after the message.
        EXPECT_DOUBLE_EQ(dlg.spacing, c.spacingAfter);
    }
    // The closed year itself passes only once December is closed.
    services->closed = QStringLiteral("202311");
    QString unit;
    CZwBookDlg dlg(&unit, &db, 1);
    dlg.year = QStringLiteral("2023");
    dlg.show();
    MessageRecorder rec;
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("2023年度账簿没有年结！")});
}

// The spacing edit takes the fractions the spacing is written in.
TEST_P(ArchiveTest, SpacingEditTakesFractions)
{
    QString unit;
    CZwBookDlg dlg(&unit, &db, 1);
    dlg.spacing = -.5;
    dlg.show();
    const CQoEdit* edit = dlg.SpacingEdit();
    // Showing the dialog is enough to drop the sign; nothing has been accepted yet.
    EXPECT_DOUBLE_EQ(dlg.spacing, .5);
    EXPECT_EQ(edit->text(), QStringLiteral("0.5"));
    const struct {
        const char* text;
        int accepted;
    } cases[] = {{".4", 1}, {"0.45", 1}, {"1.5", 1}, {"0.455", 0}, {"12", 0}};
    // The limits and the format come from the edit itself, so this checks the typing rule it
    // really uses. Two decimals pass and a third does not, a leading zero may be left out, and a
    // whole part of two digits is refused.
    for (const auto& c : cases)
        EXPECT_EQ(CheckInputFormat(0, edit->FirstLimit(), QString::fromLatin1(c.text), QString(), edit->InputFormat(),
                                   edit->SecondLimit()),
                  c.accepted)
            << c.text;
}

// Above 2000 rows of the year the operator is asked before the long numbering; only Yes goes on.
TEST_P(ArchiveTest, ManyRowsAskFirst)
{
    services->closed = QStringLiteral("202312");
    {
        // One transaction holds the whole batch of inserts, which spares a commit for each row.
        CQoTransaction trans(&db);
        for (int i = 0; i < CZwBookDlg::kLongRunRows; ++i)
            insert(line(QString(), QStringLiteral("202302"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 1));
        ASSERT_TRUE(trans.Commit());
    }
    // Rows of another year do not count.
    insert(line(QString(), QStringLiteral("202212"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 1));
    QString unit;
    CZwBookDlg dlg(&unit, &db, 1);
    dlg.year = QStringLiteral("2023");
    dlg.show();
    {
        MessageRecorder rec;
        // Exactly kLongRunRows rows of 2023 still pass without a question. Were the 2022 row
        // counted as well, the question would already come here.
        EXPECT_EQ(dlg.CheckAndAccept(), 1);
        EXPECT_TRUE(rec.questions.isEmpty());
    }
    // One more row of the year crosses the limit, and the question below names the 2001 rows.
    insert(line(QString(), QStringLiteral("202303"), QStringLiteral("J0002"), QStringLiteral("1001"), 1, 1));
    // A new recorder for each answer keeps the count of questions at one. Cancel has to stop the
    // run just as No does.
    for (int answer : {int(QoAnswerNo), int(QoAnswerCancel), int(QoAnswerYes)}) {
        MessageRecorder rec;
        rec.answers.push_back(answer);
        EXPECT_EQ(dlg.CheckAndAccept(), answer == QoAnswerYes ? 1 : 0);
        ASSERT_EQ(rec.questions.size(), 1);
        EXPECT_TRUE(rec.questions.first().startsWith(QStringLiteral("　　本年度账簿记录已有 2001 条。")));
    }
}

// Module 2 without groups hides three of the controls and keeps 1105. The auxiliary kind is handed
// in as chosen and must be cleared by showing the dialog, since a hidden choice could not be taken
// back by the operator.
TEST_P(ArchiveTest, DialogFitsTheModule)
{
    QString unit;
    CZwBookDlg cashier(&unit, &db, 2);
    cashier.groupCount = 0;
    cashier.kinds = {1, 1, 1};
    cashier.show();
    // isVisible is true only when the parents are shown as well, so the dialog has to be on screen
    // for these checks to mean anything.
    EXPECT_FALSE(FindCtrl(&cashier, 1101)->isVisible());
    EXPECT_FALSE(FindCtrl(&cashier, 1123)->isVisible());
    EXPECT_FALSE(FindCtrl(&cashier, 1106)->isVisible());
    EXPECT_EQ(cashier.kinds[CwArchiveAuxiliary], 0);
    EXPECT_TRUE(FindCtrl(&cashier, 1105)->isVisible());
    const QStringList menu = [&] {
        QStringList out;
        for (QAction* a : cashier.PageSetupMenu()->actions())
            out << a->text();
        return out;
    }();
    EXPECT_EQ(menu, (QStringList{"账簿启用表", "目录", "账页"}));
}

// The range of pages: out of the item's pages refused with its bounds, a reversed range
// swapped, the current page alone on its choice; one page leaves nothing to type.
TEST_P(ArchiveTest, PrintRangeIsChecked)
{
    // The item has pages 37 to 39: offset 36 and three pages. With currentPage 1 the page shown is
    // 36 + 1 + 1 = 38. The first two cases each step one page outside a bound.
    const struct {
        const char* name;
        int choice; // 1 current page
        int from, to;
        int accepted, fromAfter, toAfter;
    } cases[] = {
        {"below", 0, 36, 38, 0, 36, 38},
        {"above", 0, 37, 40, 0, 37, 40},
        {"reversed", 0, 39, 37, 1, 37, 39},
        {"current", 1, 36, 40, 1, 38, 38},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZwBookPrintDlg dlg;
        dlg.pageOffset = 36;
        dlg.pageCount = 3;
        dlg.currentPage = 1;
        dlg.fromPage = 37;
        dlg.toPage = 39;
        dlg.currentChoice = c.choice;
        dlg.show();
        EXPECT_EQ(qobject_cast<QAbstractButton*>(FindCtrl(&dlg, 1115))->text(), QStringLiteral("打印当前页：第 38 页"));
        EXPECT_EQ(dlg.FromEdit()->isEnabled(), c.choice == 0);
        // setText also works on a disabled edit, so the current-page case really holds 36 and 40,
        // which would be refused if they were read as a range.
        dlg.FromEdit()->setText(QString::number(c.from));
        dlg.ToEdit()->setText(QString::number(c.to));
        MessageRecorder rec;
        EXPECT_EQ(dlg.CheckAndAccept(), c.accepted);
        // A refused range stays in the fields as typed; an accepted one is put in order or
        // replaced by the current page.
        EXPECT_EQ(dlg.fromPage, c.fromAfter);
        EXPECT_EQ(dlg.toPage, c.toAfter);
        EXPECT_EQ(rec.messages.value(0), c.accepted ? QString() : QStringLiteral("起止页码应在 37 ～ 39 之间！"));
    }
    CZwBookPrintDlg one;
    one.part = 0;
    one.fromPage = one.toPage = 1;
    one.pageCount = 1;
    one.show();
    EXPECT_EQ(one.windowTitle(), QStringLiteral("打印账簿启用表"));
    EXPECT_FALSE(one.FromEdit()->isEnabled());
    EXPECT_FALSE(one.ToEdit()->isEnabled());
    // Clicking the other choice must not open the edits either when the item has a single page.
    qobject_cast<QAbstractButton*>(FindCtrl(&one, 1116))->click();
    EXPECT_FALSE(one.FromEdit()->isEnabled());
}

// The list names the items in their printed order; choosing one shows its pages; printing a
// range prints page by page and stops at the first page refused.
TEST_P(ArchiveTest, ListChoosesAndPrintsItems)
{
    postQuarter();
    TestArchive doc(&db, 1);
    doc.Request().flag = CZwBookDoc::kTemplateKey;
    ASSERT_EQ(doc.PreparePageSets(), 1);
    // Set before the list starts up, which looks for this code among its rows.
    doc.currentItem = QStringLiteral("2001");
    CZwBookListView list(&doc);
    CZwBookView pages(&doc);
    pages.resize(800, 500);
    pages.OnInitialUpdate();
    list.OnInitialUpdate();
    QStringList rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QStringList texts;
        for (int c = 0; c < 4; ++c)
            texts << list.topLevelItem(i)->text(c);
        rows << texts.join(u'|');
    }
    // Two accounts have vouchers, so two books follow the fixed rows. Each has one page, which
    // puts the second book's first page at 2.
    EXPECT_EQ(rows, (QStringList{"A|账簿启用表||1", "B|账簿目录||1", "1001|科目1001|1|1", "2001|科目2001|2|1"}));
    // The remembered item is chosen again.
    EXPECT_EQ(doc.variant, CZwBookDoc::PartLedger);
    // The first page 2 in the row becomes an offset of 1, the number of pages before the book.
    EXPECT_EQ(doc.pageOffset, 1);
    EXPECT_NE(doc.find(QStringLiteral("第 2 页")), nullptr);
    list.topLevelItem(1)->setSelected(false);
    list.setCurrentItem(list.topLevelItem(1));
    EXPECT_EQ(doc.currentItem, QStringLiteral("B"));
    EXPECT_EQ(doc.variant, CZwBookDoc::PartIndex);
    EXPECT_EQ(doc.pageOffset, 0);
    EXPECT_EQ(doc.itemPages, 1);
    EXPECT_FALSE(pages.IsCmdAvailable(57605));
    // The menu names what opening prints; nothing is edited here.
    const auto openText = [&] {
        std::unique_ptr<QMenu> menu = list.PrepareContextMenu();
        for (int id : {57634, 57635, 57637, 57642, 43025, 43004, 43006, 43007})
            EXPECT_EQ(FindMenuCommand(menu.get(), id), nullptr) << id;
        // The text is copied out before the menu is destroyed at the end of the lambda.
        QAction* open = FindMenuCommand(menu.get(), 43005);
        return open ? open->text() : QString();
    };
    EXPECT_EQ(openText(), QStringLiteral("打印账簿目录\tCtrl+O"));
    list.setCurrentItem(list.topLevelItem(2));
    EXPECT_EQ(openText(), QStringLiteral("打印科目1001账页\tCtrl+O"));

    // Three pages 5-7 of a book; the printer refuses page 6.
    doc.SelectItem(QStringLiteral("1001"), 4, 3);
    // Starts on the last page, page 7, so that the check at the end can tell a restored page from
    // the one where printing stopped.
    doc.currentPage = 2;
    QList<int> printed;
    pages.printPage = [&] {
        // The page is noted before the answer is given, so the refused page 6 is in the list too,
        // while OnPrintRange counts page 5 alone.
        printed << doc.pageOffset + doc.currentPage + 1;
        return printed.size() == 2 ? -1 : 1;
    };
    // The runner accepts the dialog without showing it, so the range printed is the one filled in
    // beforehand, the whole item.
    const QoDialogRunner previous = SetQoDialogRunner([](QDialog* d) {
        auto* range = qobject_cast<CZwBookPrintDlg*>(d);
        EXPECT_NE(range, nullptr);
        if (range) {
            EXPECT_EQ(range->fromPage, 5);
            EXPECT_EQ(range->toPage, 7);
        }
        return int(QDialog::Accepted);
    });
    MessageRecorder rec;
    EXPECT_EQ(pages.OnPrintRange(), 1);
    SetQoDialogRunner(previous);
    EXPECT_EQ(printed, (QList<int>{5, 6}));
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("第 6 页没有打印，打印到此停止。")});
    EXPECT_EQ(doc.currentPage, 2);
}

// The function tree's 账簿打印 opens the archive's template once it is installed.
TEST_P(ArchiveTest, TreeItemIsAvailable)
{
    app->SysTab().db = &db;
    // The maker has to be in place before RegisterTemplates, which the lookup below depends on.
    InstallBookArchive();
    CZwDataType books;
    books.RegisterTemplates();
    EXPECT_NE(FindTemplate(CZwBookDoc::kTemplateKey), nullptr);
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList(books.Caption()));
    books.FillTree(&tree, top);
    QTreeWidgetItem* node = FindTreeItem(top, QStringLiteral("账簿/账簿打印"));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->flags() & Qt::ItemIsEnabled);
    // An empty maker takes the archive out again, so that later tests do not find it installed.
    SetAccountingTemplateMaker(CZwBookDoc::kTemplateKey, {});
    ClearDocTemplates();
    app->SysTab().db = nullptr;
}

// The window splits into the item list and the pages, and shows the item chosen last time,
// or the enable sheet when that book is gone.
TEST_P(ArchiveTest, WindowShowsListAndPages)
{
    postQuarter();
    // 1001 has vouchers and its row is found. 1999 has none, so the list falls back to the enable
    // sheet, and the document's currentItem has to change to "A" with it.
    const struct {
        const char* remembered;
        const char* shown;
        int part;
    } cases[] = {{"1001", "1001", CZwBookDoc::PartLedger}, {"1999", "A", CZwBookDoc::PartEnable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered);
        std::unique_ptr<CQoDocTemplate> docTemplate(MakeBookArchiveTemplate());
        TestArchive doc(&db, 1);
        ASSERT_EQ(doc.PreparePageSets(), 1);
        doc.currentItem = QString::fromLatin1(c.remembered);
        CQoChildFrm* made = docTemplate->CreateNewFrame(&doc);
        auto* frame = qobject_cast<CZwBookChildFrm*>(made);
        ASSERT_NE(frame, nullptr);
        frame->resize(900, 600);
        // Showing the frame makes the split, so the splitter and both views can be checked only
        // after this.
        frame->show();
        ASSERT_NE(frame->Splitter(), nullptr);
        EXPECT_EQ(frame->Splitter()->widget(0), frame->ListView());
        EXPECT_EQ(frame->Splitter()->widget(1), frame->PageView());
        // The enable sheet, the index and the two books.
        EXPECT_EQ(frame->ListView()->topLevelItemCount(), 4);
        EXPECT_EQ(doc.currentItem, QString::fromLatin1(c.shown));
        EXPECT_EQ(doc.variant, c.part);
        EXPECT_EQ(frame->CommandTarget(), static_cast<CQoCmdTarget*>(frame->PageView()));
        // The frame and its views go before the document they point to, which lives on the stack
        // of this pass.
        delete made;
    }
}
