/*
 * Drives the account chart, the account editor and the exchange-rate dialogs without a user, then
 * compares what they show with what the database and the settings hold afterwards. Apart from the
 * row filter test, which needs no database, the tests share a fixture that installs all-granting
 * services, a settings path of its own and four accounts. A typical test loads a record, fills in
 * controls, calls the handler a user action would reach, saves, and reads the tables back with
 * SQL. Services, settings path, message and question handlers and the statement fault are set
 * through global functions, so a test that replaces one puts it back.
 */
#include "LedgerFixture.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CCwPrjModifyDlg.h"
#include "accounts/CWbt.h"
#include "controls/app/CommandIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "sysadmin/CCwWbrDlg.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppListServices.h"
#include "tests/support/MessageRecorder.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QApplication>
#include <QUuid>

#include <gtest/gtest.h>

// The side and class filters leave out the rows of the other side or class; any budget row
// loaded, kept or not, shows the side boxes.
TEST(ChartRowFilter, SidesAndClasses)
{
    // Builds a new list at each call because FilterAccountRows removes rows from the list it is
    // given; a shared list would carry one case's losses into the next.
    const auto rows = [] {
        QList<CQords> out;
        for (const char* lb : {"00", "05", "08", "09", ""}) {
            CQoPrj a;
            a.GetStr(CQoPrj::ColAttributes) = QString::fromLatin1(lb);
            out << a;
        }
        return out;
    };
    // For side and class, -1 means no filter; side 0 is the financial side and side 1 the budget
    // side.
    struct Case {
        int side;
        int accountClass;
        int kept;
    };
    // The empty attribute counts as class 0, so {-1, 0} keeps "00" and "", and side 0 keeps "00",
    // "05" and "". A chosen class outweighs the side: {0, 8} keeps the "08" row, although side 0
    // alone would drop it, and {1, 5} keeps "05" in the same way. Applying both filters would
    // leave 0 rows in these two cases.
    for (const Case& c : std::vector<Case>{{-1, -1, 5}, {0, -1, 3}, {1, -1, 2}, {0, 8, 1}, {-1, 0, 2}, {1, 5, 1}}) {
        QList<CQords> r = rows();
        // True even where no budget row survives the filter, as with {1, 5}, because the answer is
        // about the rows that came in.
        EXPECT_TRUE(FilterAccountRows(r, c.side, c.accountClass));
        EXPECT_EQ(r.size(), c.kept) << c.side << "/" << c.accountClass;
    }
    // The first two rows are "00" and "05", so no budget row is among them and the answer turns to
    // false.
    QList<CQords> financial = rows().mid(0, 2);
    EXPECT_FALSE(FilterAccountRows(financial, -1, -1));
}

// The application's services for an operator who holds every right, with the operation log.
class GrantingServices : public CQoAppListServices {
public:
    using CQoAppListServices::CQoAppListServices;
    // The arguments are ignored, so no test result depends on rights stored for an operator.
    int CheckModuleRight(int, int, bool) override { return 1; }
};

// Adds to the ledger fixture what the dialogs look up globally: the list services and the settings
// path. Both are replaced before a test body runs and taken back in TearDown.
class ChartDialogTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so it has to be
        // asked for here; going on would use an application and a database that may not have been
        // set up.
        if (HasFatalFailure() || IsSkipped())
            return;
        services = std::make_unique<GrantingServices>(app.get());
        SetQoListServices(services.get());
        // A new random key for each test keeps the filters and view modes saved by one test from
        // deciding how a dialog opens in another.
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Two accounts per side: classes 0 and 5 are financial, 8 and 9 are budget. The budget
        // pair is what makes the chart dialog offer its side boxes, and 1001 and 4001 are the
        // accounts the balance tests post to.
        for (const auto& [code, cls] : std::vector<std::pair<QString, int>>{
                 {"1001", 0}, {"4001", 5}, {"7101", 8}, {"8001", 9}}) {
            CQoPrj a(code, QString(), QStringLiteral("科目") + code, 1, cls, QString(), QString());
            ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
        }
    }
    // Runs even when SetUp stopped early, hence the check on the services. The global pointer is
    // cleared before the base teardown, and the object is destroyed after it, so the pointer never
    // refers to a destroyed object.
    void TearDown() override
    {
        SetAppRegPath(QString());
        if (services)
            SetQoListServices(nullptr);
        LedgerTest::TearDown();
        services.reset();
    }
    // The view (0 list, 2 tree) and the opening-balance box the chart dialog opens with.
    void openWith(int mode, int balances)
    {
        // Both values are written as text, unlike the side and class filters, which are kept as
        // integers. Call this before constructing the dialog, since they decide how it opens.
        CQoRegKey reg;
        reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Tab874_Index"), QString::number(mode));
        reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Tab874_YE0"), QString::number(balances));
    }
    // Owned here; SetQoListServices is given only the bare pointer, which is why TearDown clears
    // it before the reset.
    std::unique_ptr<GrantingServices> services;
};

// Only the financial side shown: choosing class 8 (预算支出) brings the budget side in, and the
// choice is kept for the next opening.
TEST_P(ChartDialogTest, ABudgetClassShowsBothSides)
{
    // Stores side 0 before the dialog exists, so that it opens with the financial side alone. The
    // same value is read back at the end to see what the dialog saved.
    CQoRegKey().WriteInt(GetAppRegPath(), QStringLiteral("CwPrjDlg_Fly"), 0);
    {
        CCwPrjDlg dlg(&db, 0, QoAccountLedger);
        dlg.show();
        EXPECT_EQ(dlg.SideFilter(), 0);
        EXPECT_TRUE(dlg.HasBudgetClasses());
        EXPECT_TRUE(dlg.FinancialBox()->isVisible());
        EXPECT_TRUE(dlg.FinancialBox()->isChecked());
        EXPECT_FALSE(dlg.BudgetBox()->isChecked());
        // Class 8 lies outside the side shown, so the side filter widens from 0 to -1 and both
        // boxes become checked, while the class filter itself is 8.
        dlg.ChooseClass(8);
        EXPECT_EQ(dlg.SideFilter(), -1);
        EXPECT_EQ(dlg.ClassFilter(), 8);
        EXPECT_TRUE(dlg.FinancialBox()->isChecked());
        EXPECT_TRUE(dlg.BudgetBox()->isChecked());
        // Unchecking the only checked box swaps to the other side.
        dlg.ChooseClass(-1);
        // setChecked changes the box without a user's click, so ClickSide is called afterwards
        // with the side of the box, 1 for budget and 0 for financial. With both boxes on, clearing
        // the budget one leaves side 0.
        dlg.BudgetBox()->setChecked(false);
        dlg.ClickSide(1);
        EXPECT_EQ(dlg.SideFilter(), 0);
        dlg.FinancialBox()->setChecked(false);
        dlg.ClickSide(0);
        EXPECT_EQ(dlg.SideFilter(), 1);
        EXPECT_TRUE(dlg.BudgetBox()->isChecked());
        // The budget side is already the one shown, so class 8 needs no widening: the side stays
        // 1, and that is the value expected in the settings below.
        dlg.ChooseClass(8);
        EXPECT_TRUE(dlg.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("chart_dialog.png"))));
        dlg.close();
    }
    // 5 is neither of the expected values, so a read that left the variables untouched could not
    // pass for a saved 1 and 8. The dialog is gone by now, so the values can come only from the
    // settings.
    int side = 5;
    int accountClass = 5;
    CQoRegKey reg;
    EXPECT_TRUE(reg.ReadInt(GetAppRegPath(), QStringLiteral("CwPrjDlg_Fly"), &side));
    EXPECT_TRUE(reg.ReadInt(GetAppRegPath(), QStringLiteral("CwPrjDlg_Lb1"), &accountClass));
    EXPECT_EQ(side, 1);
    EXPECT_EQ(accountClass, 8);
}

// A picker never writes the filters.
TEST_P(ChartDialogTest, APickerKeepsNoSettings)
{
    {
        // The second argument opens the dialog as a picker, where the tests of the ordinary chart
        // dialog pass 0.
        CCwPrjDlg dlg(&db, 2, QoAccountLedger);
        dlg.show();
        dlg.ChooseClass(8);
        dlg.close();
    }
    int side = 5;
    // The settings path is new for this test, so a failed read means the value was never written,
    // not that an older one was kept.
    EXPECT_FALSE(CQoRegKey().ReadInt(GetAppRegPath(), QStringLiteral("CwPrjDlg_Lb1"), &side));
}

// The opening balance keeps amount = quantity × unit price while the operator types.
TEST_P(ChartDialogTest, OpeningValuesFollowEachOther)
{
    CCwPrjModifyDlg dlg(&db);
    dlg.SetTable(CCwPrj(), QoAccountLedger);
    CQoPrj account;
    ASSERT_EQ(account.FindByUnitCode(&db, QoAccountLedger, QString(), "1001", 0), 1);
    dlg.SetRecord(CQosetModifyDlg::ModeModify, account);
    ASSERT_TRUE(dlg.LoadItem()) << db.GetLastError().toStdString();
    // Puts text in one of the three boxes and then calls the change handler by hand, so the test
    // does not depend on which signal of the line edit the dialog listens to.
    const auto type = [&](int value, const QString& text) {
        dlg.OpeningEdit(value)->setText(text);
        dlg.OnOpeningValueChanged();
    };
    // 100 / 4 gives the price 25. Typing a price of 20 next keeps the quantity and moves the
    // amount: 4 × 20 = 80.
    type(CCwPrjModifyDlg::Amount, "100");
    type(CCwPrjModifyDlg::Quantity, "4");
    EXPECT_DOUBLE_EQ(dlg.OpeningEdit(CCwPrjModifyDlg::UnitPrice)->text().toDouble(), 25.0);
    type(CCwPrjModifyDlg::UnitPrice, "20");
    EXPECT_DOUBLE_EQ(dlg.OpeningEdit(CCwPrjModifyDlg::Amount)->text().toDouble(), 80.0);
    // A price of 0 with no quantity typed leaves the quantity alone.
    dlg.OpeningEdit(CCwPrjModifyDlg::Quantity)->clear();
    dlg.OnOpeningValueChanged();
    // The amount is still there, so working the quantity out as amount / price would divide by 0;
    // the box has to stay empty instead of receiving a meaningless number.
    type(CCwPrjModifyDlg::UnitPrice, "0");
    EXPECT_TRUE(dlg.OpeningEdit(CCwPrjModifyDlg::Quantity)->text().isEmpty());
}

// A save that the data file refuses is told once, by the dialog, whose own transaction and the
// record's both undo their part without a word; the account stays as it was.
TEST_P(ChartDialogTest, AFailedSaveIsToldOnceByTheDialog)
{
    MessageRecorder rec;
    CCwPrjModifyDlg dlg(&db);
    dlg.SetTable(CCwPrj(), QoAccountLedger);
    CQoPrj account;
    ASSERT_EQ(account.FindByUnitCode(&db, QoAccountLedger, QString(), "1001", 0), 1);
    dlg.SetRecord(CQosetModifyDlg::ModeModify, account);
    ASSERT_TRUE(dlg.LoadItem()) << db.GetLastError().toStdString();
    dlg.NameEdit()->setText(QStringLiteral("库存现金"));
    // Refuses only updates that mention CWPRG10, the table of the ledger accounts, so loading the
    // record and the other statements of the save still run. The hook is static and would reach
    // other connections too, so it is cleared straight after the save.
    CQodbs::SetStatementFault([](const QString& sql) {
        return sql.startsWith(QLatin1String("update"), Qt::CaseInsensitive) && sql.contains(QLatin1String("CWPRG10"), Qt::CaseInsensitive);
    });
    EXPECT_FALSE(dlg.CheckAndAccept());
    CQodbs::SetStatementFault(nullptr);
    // Fatal, because the checks below take the first message and an empty list has none.
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(rec.messages.first(), db.GetLastError());
    // The text belongs to the injected refusal, which shows that the save failed for this reason
    // and not because of some earlier check in the dialog.
    EXPECT_TRUE(rec.messages.first().contains(QStringLiteral("语句被测试拦下"))) << rec.messages.first().toStdString();
    EXPECT_EQ(scalar("Select NA From CWPRG10 Where KNO='1001'"), QStringLiteral("科目1001"));
    // A transaction left open here would mean that one of the nested levels had not been closed by
    // its rollback.
    EXPECT_FALSE(db.IsInTransaction());
}

// A multi-column book whose columns are a group the account does not carry is refused; the
// picture of the dialog is kept beside the test program.
TEST_P(ChartDialogTest, MultiColumnGroupMustBeCarried)
{
    // The fixed groups have to exist before the dialog loads, since the test picks group B from
    // the columns combo and ticks it in the group list.
    ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false));
    QStringList messages;
    // The handler writes to a local list, so the previous one must be back in place before that
    // list goes out of scope.
    const QoMessageHandler previous = SetQoMessageHandler([&](QoMsgKind, const QString& text) { messages << text; });
    CCwPrjModifyDlg dlg(&db);
    dlg.SetTable(CCwPrj(), QoAccountLedger);
    CQoPrj account;
    ASSERT_EQ(account.FindByUnitCode(&db, QoAccountLedger, QString(), "1001", 0), 1);
    dlg.SetRecord(CQosetModifyDlg::ModeModify, account);
    ASSERT_TRUE(dlg.LoadItem()) << db.GetLastError().toStdString();
    dlg.show();
    EXPECT_TRUE(dlg.IsRowShown("class"));
    EXPECT_TRUE(dlg.IsRowShown("groups"));
    EXPECT_FALSE(dlg.IsRowShown("contacts"));
    // Selects the first entry that starts with the given text, and returns false if there is none,
    // so that a missing entry stops the test instead of leaving the old choice in place.
    const auto choose = [](QComboBox* combo, const QString& start) {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(start)) {
                combo->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(choose(dlg.PageFormatCombo(), "6"));
    // Setting the index from code is not a user's choice, so the handler is called directly; it is
    // what brings up the columns combo checked next.
    dlg.OnPageFormatChosen();
    EXPECT_TRUE(dlg.ColumnsCombo()->isVisible());
    ASSERT_TRUE(choose(dlg.ColumnsCombo(), "B "));
    EXPECT_TRUE(dlg.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("account_dialog.png"))));
    EXPECT_FALSE(dlg.CheckAndAccept());
    EXPECT_TRUE(messages.contains(QStringLiteral("多栏式账金额栏不是本科目的辅助核算项！"))) << messages.join(u'|').toStdString();
    QStringList mz;
    db.QueryColumns("Select MZ From CWPRG10 Where KNO='1001'", &mz, 1);
    // One row with an empty MZ: the account is found, and the refused save stored nothing in it.
    EXPECT_EQ(mz, QStringList{QString()});
    // With group B carried the columns are stored as 01.
    dlg.GroupList()->item(1)->setCheckState(Qt::Checked);
    messages.clear();
    EXPECT_TRUE(dlg.CheckAndAccept()) << messages.join(u'|').toStdString() << db.GetLastError().toStdString();
    mz.clear();
    db.QueryColumns("Select MZ From CWPRG10 Where KNO='1001'", &mz, 1);
    EXPECT_EQ(mz, QStringList{QStringLiteral("01")});
    SetQoMessageHandler(previous);
}

// A label's letter leads to its control (a label without one shows the "&" as it is), and a
// cashier account keeps the general-ledger account it goes with.
TEST_P(ChartDialogTest, CashierAccountLinkAndLabelLetters)
{
    CQoPrj cash(QStringLiteral("101"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << db.GetLastError().toStdString();
    CCwPrjModifyDlg dlg(&db);
    dlg.SetTable(CCwPrj(), QoAccountCashier);
    CQoPrj account;
    ASSERT_EQ(account.FindByUnitCode(&db, QoAccountCashier, QString(), "101", 0), 1);
    dlg.SetRecord(CQosetModifyDlg::ModeModify, account);
    ASSERT_TRUE(dlg.LoadItem()) << db.GetLastError().toStdString();
    dlg.show();
    EXPECT_TRUE(dlg.IsRowShown("link"));
    EXPECT_FALSE(dlg.IsRowShown("source"));
    // Labels of rows hidden for this table type are passed over. For the others, a remaining "&"
    // is right only if the label has a buddy, because QLabel then treats it as a shortcut mark
    // instead of printing it.
    for (const QLabel* label : dlg.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&dlg) && label->text().contains(u'&')) {
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
    }
    // 1001 is one of the ledger accounts inserted in SetUp, so the link points to an account that
    // exists. It is stored in the TEL column of the cashier table CWPRG20.
    dlg.LinkEdit()->setText(QStringLiteral("1001"));
    EXPECT_TRUE(dlg.CheckAndAccept()) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select TEL From CWPRG20 Where KNO='101'"), QStringList{QStringLiteral("1001")});

    // The general-ledger accounts have neither row.
    CCwPrjModifyDlg ledger(&db);
    ledger.SetTable(CCwPrj(), QoAccountLedger);
    ASSERT_EQ(account.FindByUnitCode(&db, QoAccountLedger, QString(), "1001", 0), 1);
    ledger.SetRecord(CQosetModifyDlg::ModeModify, account);
    ASSERT_TRUE(ledger.LoadItem());
    EXPECT_FALSE(ledger.IsRowShown("link"));
    EXPECT_FALSE(ledger.IsRowShown("source"));
}

// A budget account takes its indicator source from the "..." picker and keeps it when saved;
// a source that is the account itself or its parent, one that does not exist, or one that
// another account already draws on is refused and nothing is stored.
TEST_P(ChartDialogTest, IndicatorSourcePickedAndSaved)
{
    // The budget accounts belong to the indicator module, whose tables no module registered
    // here makes: the table is made from its declaration.
    ASSERT_TRUE(db.CreateTable(CQoPrj().BuildTableDef(QoAccountBudget))) << db.GetLastError().toStdString();
    // A code longer than four characters takes its first four as parent, so 500201 goes under
    // 5002, which is inserted before it. The other three have no parent.
    for (const char* code : {"5001", "5002", "5003", "500201"}) {
        const QString c = QString::fromLatin1(code);
        CQoPrj a(c, c.size() > 4 ? c.left(4) : QString(), QStringLiteral("指标") + c, 1, 8, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountBudget), 1) << db.GetLastError().toStdString();
    }
    QStringList messages;
    const QoMessageHandler previous = SetQoMessageHandler([&](QoMsgKind, const QString& text) { messages << text; });
    const auto source = [&](const QString& code) {
        return column(QStringLiteral("Select ADR From CWPRG50 Where KNO='%1'").arg(code));
    };
    // The picker reads the saved view when it opens, and the timer below works through its tree,
    // so the tree view is stored first.
    openWith(2, 0);
    {
        CCwPrjModifyDlg dlg(&db);
        dlg.SetTable(CCwPrj(), QoAccountBudget);
        CQoPrj account;
        ASSERT_EQ(account.FindByUnitCode(&db, QoAccountBudget, QString(), "5003", 0), 1);
        dlg.SetRecord(CQosetModifyDlg::ModeModify, account);
        ASSERT_TRUE(dlg.LoadItem()) << db.GetLastError().toStdString();
        dlg.show();
        EXPECT_TRUE(dlg.IsRowShown("source"));
        // The "..." button is found as the push button that shares a parent widget with the source
        // edit.
        auto* pick = dlg.SourceEdit()->parentWidget()->findChild<QPushButton*>();
        ASSERT_NE(pick, nullptr);
        // The operator picks 5001 among the budget accounts in the picker's tree.
        int runs = 0;
        int pickedFrom = 0;
        // Queued before the click because the picker is modal: click() does not return until it
        // closes, so this has to run inside the picker's own event loop. If another modal widget
        // is active, it returns early and the count of runs stays 0.
        QTimer::singleShot(0, [&] {
            auto* open = qobject_cast<CCwPrjDlg*>(QApplication::activeModalWidget());
            if (!open)
                return;
            ++runs;
            pickedFrom = open->TableType();
            // Selecting takes two steps: the code is put into the tree's record, then the tree
            // moves to the node with that code. The enter key then accepts it and closes the
            // picker, which lets click() return.
            open->Tree()->Record().SetCode(QStringLiteral("5001"));
            open->Tree()->SelectRecordCode();
            open->OnEnterKey();
        });
        pick->click();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(pickedFrom, int(QoAccountBudget));
        EXPECT_EQ(dlg.SourceEdit()->text(), QStringLiteral("5001"));
        EXPECT_TRUE(dlg.CheckAndAccept()) << messages.join(u'|').toStdString() << db.GetLastError().toStdString();
        EXPECT_EQ(source(QStringLiteral("5003")), QStringList{QStringLiteral("5001")});
    }
    // In turn: the account itself, its parent, a code that does not exist, and a source already in
    // use. The last case depends on the block above, which stored 5001 as the source of 5003;
    // without that save it would not be refused.
    struct Case {
        const char* account;
        const char* source;
        const char16_t* refusal;
    } cases[] = {
        {"5002", "5002", u"指标科目和它的指标来源科目之间不能相同或互为父子关系"},
        {"500201", "5002", u"指标科目和它的指标来源科目之间不能相同或互为父子关系"},
        {"5002", "5999", u"指标来源科目：5999不存在"},
        {"5002", "5001", u"指标科目“5001”已经被指定成“5003(指标5003)”的指标来源科目科目了"},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.account);
        CCwPrjModifyDlg dlg(&db);
        dlg.SetTable(CCwPrj(), QoAccountBudget);
        CQoPrj account;
        ASSERT_EQ(account.FindByUnitCode(&db, QoAccountBudget, QString(), code, 0), 1);
        dlg.SetRecord(CQosetModifyDlg::ModeModify, account);
        ASSERT_TRUE(dlg.LoadItem()) << db.GetLastError().toStdString();
        dlg.SourceEdit()->setText(QString::fromLatin1(c.source));
        // Cleared for each case, since two of them expect the same text and an earlier refusal
        // would otherwise satisfy the later check.
        messages.clear();
        EXPECT_FALSE(dlg.CheckAndAccept()) << c.account << "/" << c.source;
        // QStringList::contains compares whole entries, so the message must match in full,
        // including the codes and the name filled into it.
        EXPECT_TRUE(messages.contains(QString::fromUtf16(c.refusal)))
            << c.account << "/" << c.source << ": " << messages.join(u'|').toStdString();
        EXPECT_EQ(source(code), QStringList{QString()}) << c.account;
    }
    SetQoMessageHandler(previous);
}

// A staff member's photographs are stored with the member, numbered in order, and come back
// with the dialog; a deleted one is gone after the next save.
TEST_P(ChartDialogTest, StaffPhotosGoWithTheMember)
{
    ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false));
    CQoPrj member(QStringLiteral("001"), QString(), QStringLiteral("张三"), 1, 1, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(member, &db, QoAccountSubjects + 1), 1) << db.GetLastError().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.bmp"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // QImage picks the format from the file suffix, so this writes a BMP, which the second dialog
    // has to report as the extension of the stored picture.
    ASSERT_TRUE(image.save(path));

    // Loads the member afresh from the database into the dialog it is given, so the second dialog
    // can show only what the first one saved.
    const auto open = [&](CCwPrjModifyDlg& dlg, const QString& code) {
        dlg.SetTable(CCwPrj(), QoAccountSubjects + 1);
        CQoPrj row;
        EXPECT_EQ(row.FindByUnitCode(&db, QoAccountSubjects + 1, QString(), code, 0), 1);
        dlg.SetRecord(CQosetModifyDlg::ModeModify, row);
        EXPECT_TRUE(dlg.LoadItem()) << db.GetLastError().toStdString();
        dlg.show();
    };
    {
        CCwPrjModifyDlg dlg(&db);
        open(dlg, QStringLiteral("001"));
        ASSERT_TRUE(dlg.PhotoViewer()->isVisible());
        EXPECT_EQ(dlg.PhotoViewer()->PlaceholderText(), QStringLiteral("图片"));
        // Stands in for the file dialog, which would otherwise wait for a user. It returns the
        // same path both times, so two runs of the command give two pictures of one file.
        dlg.PhotoViewer()->SetFileChooser([&](const QString&, bool) { return path; });
        dlg.PhotoViewer()->RunCommand(43004);
        dlg.PhotoViewer()->RunCommand(43004);
        ASSERT_EQ(dlg.Pictures().size(), 2);
        EXPECT_TRUE(dlg.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("staff_dialog.png"))));
        EXPECT_TRUE(dlg.CheckAndAccept()) << db.GetLastError().toStdString();
    }
    // Two rows numbered 1 and 2 although the files are identical: the same picture added twice is
    // kept twice.
    EXPECT_EQ(column("Select RN From GzImage Where KNO='001' Order By RN"), (QStringList{"1", "2"}));
    {
        CCwPrjModifyDlg dlg(&db);
        open(dlg, QStringLiteral("001"));
        ASSERT_EQ(dlg.Pictures().size(), 2);
        EXPECT_EQ(dlg.Pictures().at(0).extension, QStringLiteral("BMP"));
        EXPECT_TRUE(dlg.PhotoViewer()->HasCurrentPicture());
        // Works on the current picture, hence the check before it that there is one. The table is
        // read only after the save, when one of the two rows is left.
        dlg.PhotoViewer()->RunCommand(43007);
        EXPECT_TRUE(dlg.CheckAndAccept()) << db.GetLastError().toStdString();
    }
    EXPECT_EQ(column("Select Count(*) From GzImage Where KNO='001'"), QStringList{QStringLiteral("1")});
}

// With the opening-balance box on, the list shows each account's opening balance and the
// total of the level.
TEST_P(ChartDialogTest, TheListShowsOpeningBalances)
{
    // The sign and the amount are separate arguments: 1 with 500 is shown as 500, and -1 with 200
    // as -200.
    insert(line("", "202301", "0000", "1001", 1, 500, 0, "0"));
    insert(line("", "202301", "0000", "4001", -1, 200, 0, "0"));
    // The single-level list with the opening-balance box on, as kept from the last time.
    openWith(0, 1);
    CCwPrjDlg dlg(&db, 0, QoAccountLedger);
    dlg.show();
    ASSERT_TRUE(dlg.BalanceOption()->isChecked());
    QTreeWidget* list = dlg.List();
    ASSERT_NE(list, nullptr);
    // The balance is looked up as the last column, and its heading is checked first, so a list
    // opened without balances stops the test here instead of giving misleading amounts.
    const int last = list->columnCount() - 1;
    ASSERT_EQ(list->headerItem()->text(last), QStringLiteral("金额"));
    QHash<QString, QString> amounts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        amounts.insert(list->topLevelItem(i)->text(1), list->topLevelItem(i)->text(last).remove(u','));
    EXPECT_DOUBLE_EQ(amounts.value(QStringLiteral("科目1001")).toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(amounts.value(QStringLiteral("科目4001")).toDouble(), -200.0);
    EXPECT_TRUE(amounts.contains(QStringLiteral("合计")));
    dlg.close();
}

// The tree deletes the selected account's opening balance once the operator agrees.
TEST_P(ChartDialogTest, TheTreeDeletesOpeningBalances)
{
    insert(line("", "202301", "0000", "1001", 1, 500, 0, "0"));
    insert(line("", "202301", "0000", "4001", -1, 200, 0, "0"));
    QStringList asked;
    // Answers yes in place of a message box and records the question, so the test can tell a
    // confirmed deletion from one that never asked.
    const QoQuestionHandler previous = SetQoQuestionHandler([&](const QString& text, int) {
        asked << text;
        return int(QoAnswerYes);
    });
    openWith(2, 1);
    CCwPrjDlg dlg(&db, 0, QoAccountLedger);
    dlg.show();
    // The steps below go through the tree, so the test stops if the stored view was not taken up.
    ASSERT_EQ(dlg.Panel().mode, 2);
    dlg.Tree()->Record().SetCode(QStringLiteral("1001"));
    ASSERT_TRUE(dlg.Tree()->SelectRecordCode());
    EXPECT_TRUE(dlg.DeleteSelectedOpeningBalances()) << db.GetLastError().toStdString();
    SetQoQuestionHandler(previous);
    EXPECT_FALSE(asked.isEmpty());
    // Only the row of 4001 is left: the deletion was limited to the selected account.
    EXPECT_EQ(column("Select KNO From CWBOOK1 Order By KNO"), QStringList{QStringLiteral("4001")});
    dlg.close();
}

// The tree deletes only the part of the opening balances it is given: the plain rows, or
// those held against one counterpart unit, or against any when its code is empty.
TEST_P(ChartDialogTest, TheTreeDeletesOnlyItsPartOfTheOpeningBalances)
{
    // Adds one opening row for account 1001 held against the given counterpart unit; an empty code
    // makes a plain row.
    const auto opening = [&](const QString& counterpart, double amount) {
        CCwBill row = line("", "202301", "0000", "1001", 1, amount, 0, "0");
        row.GetStr(CCwBill::ColRelatedUnit) = counterpart;
        insert(row);
    };
    const QoQuestionHandler previous = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerYes); });
    struct Case {
        int internal;
        QString counterpart;
        QStringList left;
    };
    // Each case starts from three rows with the counterparts "", "01" and "02". Without the
    // internal flag, the plain row goes and "01" and "02" stay. With the flag and "01", that row
    // alone goes. With the flag and no code, both counterpart rows go and the plain one stays.
    const Case cases[] = {
        {0, QString(), {"01", "02"}},
        {1, QStringLiteral("01"), {"", "02"}},
        {1, QString(), {""}},
    };
    for (const Case& c : cases) {
        // Empties the table first, so that rows left by the previous case do not mix with the
        // three added now.
        EXPECT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1")));
        opening(QString(), 5);
        opening(QStringLiteral("01"), 70);
        opening(QStringLiteral("02"), 20);
        // The tree is used without a dialog, so its database, table and filter are set by hand
        // before the deletion. A new tree for each case starts without the filter of the last one.
        CCwPrjTree tree;
        tree.Setup(&db, CCwPrj(), QoAccountLedger);
        tree.SetOpeningFilter(c.internal, c.counterpart);
        EXPECT_TRUE(tree.DeleteOpeningBalancesOf(QString(), QStringLiteral("1001"))) << db.GetLastError().toStdString();
        // Trailing blanks are trimmed so that padding in the column does not affect the comparison
        // with "" or "01".
        EXPECT_EQ(column("Select rtrim(HB) From CWBOOK1 Order By HB"), c.left) << c.internal << c.counterpart.toStdString();
    }
    SetQoQuestionHandler(previous);
}

// Rates need a positive foreign and base amount; a changed day replaces the row it was
// opened with, and two rates deleted at once leave one log line naming both days.
TEST_P(ChartDialogTest, ExchangeRates)
{
    QStringList messages;
    const QoMessageHandler previousMessages =
        SetQoMessageHandler([&](QoMsgKind, const QString& text) { messages << text; });
    {
        // Opened before any currency exists, so the dialog has nothing to show rates for: it gives
        // the message and closes. Pending events are processed first, because the closing may
        // still be waiting in the queue.
        CCwWbrDlg none(&db);
        none.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages.contains(QStringLiteral("未设置外币！")));
        EXPECT_FALSE(none.isVisible());
    }
    CWbt usd;
    usd.SetCode(QStringLiteral("USD"));
    usd.SetName(QStringLiteral("美元"));
    usd.GetStr(CWbt::ColUnit) = QStringLiteral("元");
    ASSERT_TRUE(usd.InsertInTrans(&db, 0)) << db.GetLastError().toStdString();

    // Fills in the rate dialog and returns the result of its check, 1 when stored and 0 when
    // refused. An empty date with adding set makes a new rate; a date without it opens that day's
    // rate for change. The day is split over three boxes: "20230105" becomes 2023, 01 and 05.
    const auto rate = [&](const QString& date, bool adding, const QString& day, const QString& foreign,
                          const QString& base) {
        CCwWbrModifyDlg dlg(&db, QStringLiteral("USD"), date, adding);
        dlg.show();
        dlg.YearEdit()->setText(day.left(4));
        dlg.MonthEdit()->setText(day.mid(4, 2));
        dlg.DayEdit()->setText(day.mid(6, 2));
        dlg.ForeignEdit()->setText(foreign);
        dlg.BaseEdit()->setText(base);
        return dlg.CheckAndAccept();
    };
    messages.clear();
    EXPECT_EQ(rate(QString(), true, "20230105", "0", "650"), 0);
    // Compares the whole list, so exactly one message is allowed: the empty base amount of the
    // next call must not be confused with this foreign amount of 0.
    EXPECT_EQ(messages, QStringList{QStringLiteral("外币数不合理，重输一数!")});
    messages.clear();
    EXPECT_EQ(rate(QString(), true, "20230105", "100", ""), 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral("本位币数不合理，重输一数!")});
    EXPECT_EQ(column("Select Count(*) From Wbr"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rate(QString(), true, "20230105", "100", "650"), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(rate(QString(), true, "20230201", "100", "660"), 1) << db.GetLastError().toStdString();
    // Opened as 20230201 and saved as 20230202. Two days remain afterwards, not three, because the
    // row under the old day is replaced.
    EXPECT_EQ(rate("20230201", false, "20230202", "100", "661"), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select T From Wbr Order By T"), (QStringList{"20230105", "20230202"}));

    // A new rate is proposed for today with 100 foreign units.
    {
        CCwWbrModifyDlg proposed(&db, QStringLiteral("USD"), QString(), true);
        proposed.show();
        EXPECT_EQ(proposed.ForeignEdit()->text(), QStringLiteral("100"));
        EXPECT_TRUE(proposed.BaseEdit()->text().isEmpty());
        EXPECT_EQ(proposed.windowTitle(), QStringLiteral("增加汇率..."));
    }

    const QoQuestionHandler previousQuestions = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerYes); });
    CCwWbrDlg dlg(&db);
    dlg.show();
    ASSERT_EQ(dlg.List()->topLevelItemCount(), 2);
    // The newest day comes first, and its base amount is the 661 of the changed rate, not the 660
    // first entered.
    EXPECT_EQ(dlg.List()->topLevelItem(0)->text(0), QStringLiteral("20230202"));
    EXPECT_EQ(dlg.List()->topLevelItem(0)->text(2), QStringLiteral("661"));
    EXPECT_FALSE(dlg.List()->IsCmdAllowed(QoCmd::Copy));
    EXPECT_FALSE(dlg.List()->IsCmdAllowed(QoCmd::Paste));
    // Both rows are selected and deleted in one call, which is what puts the two days into a
    // single log line, in the order of the list: 20230202 before 20230105.
    dlg.List()->selectAll();
    dlg.List()->OnDelete();
    EXPECT_EQ(column("Select Count(*) From Wbr"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    EXPECT_TRUE(column("Select sNote From QoLog")
                    .contains(QStringLiteral("删除科目<USD>下列时间的汇率： 20230202 20230105")))
        << column("Select sNote From QoLog").join(u'|').toStdString();
    EXPECT_TRUE(dlg.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rates_dialog.png"))));
    dlg.close();
    SetQoQuestionHandler(previousQuestions);
    SetQoMessageHandler(previousMessages);
}

// Tests written with TEST_P run only for the parameters their suite is instantiated with, which is
// the part of this line. ChartRowFilter is a plain TEST and does not need it.
QOLT_ENGINE_SUITE(ChartDialogTest);
