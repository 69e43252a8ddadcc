/*
 * Drives the dialog that changes attributes of several accounts at once, and reads the accounts
 * back from the database after each accept. Each test opens the dialog on a semicolon-separated
 * list of codes, sets its controls directly and calls CheckAndAccept, which returns 1 when the
 * batch is stored and 0 when it is refused. Messages meant for the user are caught in told, so a
 * refusal can be checked by its text. Attributes that differ between the accounts are the main
 * concern: left untouched, they must survive the accept.
 */
#include "VoucherFixture.h"

#include "accounts/CCwPrjModifyMultDlg.h"
#include "foundation/util/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The batch attribute dialog over the accounts of the voucher data file, with the fixed
// groups 部门 (A) and 职员 (B) in place.
class BatchModifyTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A fatal failure or skip in the base SetUp only ends that function, so it has to be asked
        // for here before db is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << error().toStdString();
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        // The handler installed in SetUp captures this test object, so it must be taken out before
        // the object is gone.
        SetQoMessageHandler(previousMessage);
        VoucherTest::TearDown();
    }
    CQoPrj load(const QString& code)
    {
        CQoPrj a;
        // The check does not end the test; if the account is not found, the caller gets the object
        // as the failed search left it.
        EXPECT_GT(a.FindByUnitCode(&db, QoAccountLedger, QString(), code, 0), 0) << code.toStdString();
        return a;
    }
    // Selects the first item whose text begins with start. A missing item is reported as a failure
    // and the selection stays as it was.
    static void choose(QComboBox* combo, const QString& start)
    {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(start)) {
                combo->setCurrentIndex(i);
                return;
            }
        }
        ADD_FAILURE() << "no item " << start.toStdString();
    }
    // Finds the top-level item of a group by its letter and returns null if there is none, so
    // callers check the result first.
    static QTreeWidgetItem* group(QTreeWidget* tree, QChar letter)
    {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0).startsWith(letter))
                return tree->topLevelItem(i);
        return nullptr;
    }

    // Stays empty in these tests. The dialog receives its address, so it is a member and outlives
    // each dialog.
    QString unit;
    QoMessageHandler previousMessage;
    QStringList told;
};

TEST_P(BatchModifyTest, DifferingDirectionsAreKeptWhenLeftUnchanged)
{
    CCwPrjModifyMultDlg dlg(&unit, &db, QStringLiteral("1001;2001"), QoAccountLedger);
    dlg.show();
    ASSERT_EQ(dlg.FoundCount(), 2);
    // The accounts disagree, 1 for 1001 and -1 for 2001, so the combo starts on its entry for
    // keeping things as they are.
    EXPECT_EQ(dlg.DirectionCombo()->currentText(), QStringLiteral("?保持原状"));
    ASSERT_EQ(dlg.CheckAndAccept(), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(load(QStringLiteral("1001")).GetLong(CQoPrj::ColDirection), 1);
    EXPECT_EQ(load(QStringLiteral("2001")).GetLong(CQoPrj::ColDirection), -1);

    // A direction chosen goes to every account, and the change is logged.
    choose(dlg.DirectionCombo(), QStringLiteral("1"));
    ASSERT_EQ(dlg.CheckAndAccept(), 1) << told.join(u'|').toStdString();
    // The item beginning with "1" stores -1, not 1. So 1001 is the account that really changes,
    // while 2001 already had this direction.
    EXPECT_EQ(load(QStringLiteral("1001")).GetLong(CQoPrj::ColDirection), -1);
    EXPECT_TRUE(column(QStringLiteral("Select sNote From QoLog"))
                    .contains(QStringLiteral("成批修改1001;2001的科目属性")));
}

// A group carried by some of the accounts is partly checked: left so, each keeps its own mode;
// checked, every account carries it.
TEST_P(BatchModifyTest, MixedGroupKeepsEachModeUntilChecked)
{
    account(QStringLiteral("5001"), QString(), 1, 0, QStringLiteral("A"));
    account(QStringLiteral("5002"), QString(), 1, 0);
    CCwPrjModifyMultDlg dlg(&unit, &db, QStringLiteral("5001;5002"), QoAccountLedger);
    dlg.show();
    QTreeWidgetItem* a = group(dlg.GroupTree(), u'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->checkState(0), Qt::PartiallyChecked);
    ASSERT_EQ(dlg.CheckAndAccept(), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(load(QStringLiteral("5001")).GetAuxiliaryModeAt(0), 1);
    EXPECT_EQ(load(QStringLiteral("5002")).GetAuxiliaryModeAt(0), 0);
    // The item found before the first accept is used again, which relies on CheckAndAccept leaving
    // the tree's items in place.
    a->setCheckState(0, Qt::Checked);
    ASSERT_EQ(dlg.CheckAndAccept(), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(load(QStringLiteral("5001")).GetAuxiliaryModeAt(0), 1);
    EXPECT_EQ(load(QStringLiteral("5002")).GetAuxiliaryModeAt(0), 1);
}

// Page format 6 keeps its multi-column group as two digits; "  科目" keeps none.
TEST_P(BatchModifyTest, MultiColumnGroupOfPageFormatSix)
{
    account(QStringLiteral("5101"), QString(), 1, 0, QStringLiteral("B"));
    account(QStringLiteral("5102"), QString(), 1, 0, QStringLiteral("B"));
    struct Case {
        const char* item;
        const char* stored;
    };
    // The order of the cases matters: the first stores "01", the zero-based number of group B in
    // two digits, and the second must then clear it on the same accounts.
    for (const Case c : {Case{"B ", "01"}, Case{"  科目", ""}}) {
        CCwPrjModifyMultDlg dlg(&unit, &db, QStringLiteral("5101;5102"), QoAccountLedger);
        dlg.show();
        choose(dlg.PageFormatCombo(), QStringLiteral("6"));
        // Setting the index from code does not open or close the list, so the handler for its
        // closing is called by hand.
        dlg.OnPageFormatCloseUp();
        EXPECT_TRUE(dlg.ColumnsCombo()->isVisibleTo(&dlg));
        choose(dlg.ColumnsCombo(), QString::fromUtf8(c.item));
        ASSERT_EQ(dlg.CheckAndAccept(), 1) << told.join(u'|').toStdString();
        for (const char* code : {"5101", "5102"}) {
            const CQoPrj a = load(QString::fromLatin1(code));
            EXPECT_EQ(a.GetAttribute(10), 6);
            // Trimmed, so that blanks padding the column make no difference; for the second case a
            // column of blanks counts as empty.
            EXPECT_EQ(a.GetStr(CQoPrj::ColColumns).trimmed(), QString::fromLatin1(c.stored)) << c.item;
        }
    }
}

// An account deleted meanwhile refuses the batch, and none of the others is changed.
TEST_P(BatchModifyTest, VanishedAccountChangesNothing)
{
    account(QStringLiteral("5201"), QString(), 1, 0);
    account(QStringLiteral("5202"), QString(), 1, 0);
    CCwPrjModifyMultDlg dlg(&unit, &db, QStringLiteral("5201;5202"), QoAccountLedger);
    dlg.show();
    ASSERT_EQ(dlg.FoundCount(), 2);
    // The account is removed behind the open dialog, which has already counted it as found.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG10 Where KNO='5202'"))) << error().toStdString();
    choose(dlg.DirectionCombo(), QStringLiteral("1"));
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(told, QStringList{"科目5202不存在"});
    // Direction -1 was chosen, yet 5201 still has 1: the missing 5202 stops the whole batch and
    // not just its own change.
    EXPECT_EQ(load(QStringLiteral("5201")).GetLong(CQoPrj::ColDirection), 1);

    // With fewer than two of the codes left there is nothing to change together.
    CCwPrjModifyMultDlg few(&unit, &db, QStringLiteral("5201;5202;5203"), QoAccountLedger);
    few.show();
    // FoundCount tells how many accounts exist, not how many codes were passed: of the three only
    // 5201 is left.
    EXPECT_EQ(few.FoundCount(), 1);
}

QOLT_ENGINE_SUITE(BatchModifyTest);
