#include "LedgerFixture.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CCwPrjModifyDlg.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QUuid>

#include <gtest/gtest.h>

// The side and class filters leave out the rows of the other side or class; any budget row
// loaded, kept or not, shows the side boxes.
TEST(ChartRowFilter, SidesAndClasses)
{
    const auto rows = [] {
        QList<CQords> out;
        for (const char* lb : {"00", "05", "08", "09", ""}) {
            CQoPrj a;
            a.GetStr(CQoPrj::ColAttributes) = QString::fromLatin1(lb);
            out << a;
        }
        return out;
    };
    struct Case {
        int side;
        int accountClass;
        int kept;
    };
    for (const Case& c : std::vector<Case>{{-1, -1, 5}, {0, -1, 3}, {1, -1, 2}, {0, 8, 1}, {-1, 0, 2}, {1, 5, 1}}) {
        QList<CQords> r = rows();
        EXPECT_TRUE(FilterAccountRows(r, c.side, c.accountClass));
        EXPECT_EQ(r.size(), c.kept) << c.side << "/" << c.accountClass;
    }
    QList<CQords> financial = rows().mid(0, 2);
    EXPECT_FALSE(FilterAccountRows(financial, -1, -1));
}

class ChartDialogTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        for (const auto& [code, cls] : std::vector<std::pair<QString, int>>{
                 {"1001", 0}, {"4001", 5}, {"7101", 8}, {"8001", 9}}) {
            CQoPrj a(code, QString(), QStringLiteral("科目") + code, 1, cls, QString(), QString());
            ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
        }
    }
    void TearDown() override
    {
        SetAppRegPath(QString());
        LedgerTest::TearDown();
    }
};

// Only the financial side shown: choosing class 8 (预算支出) brings the budget side in, and the
// choice is kept for the next opening.
TEST_P(ChartDialogTest, ABudgetClassShowsBothSides)
{
    CQoRegKey().WriteInt(GetAppRegPath(), QStringLiteral("CwPrjDlg_Fly"), 0);
    {
        CCwPrjDlg dlg(&db, 0, QoAccountLedger);
        dlg.show();
        EXPECT_EQ(dlg.SideFilter(), 0);
        EXPECT_TRUE(dlg.HasBudgetClasses());
        EXPECT_TRUE(dlg.FinancialBox()->isVisible());
        EXPECT_TRUE(dlg.FinancialBox()->isChecked());
        EXPECT_FALSE(dlg.BudgetBox()->isChecked());
        dlg.ChooseClass(8);
        EXPECT_EQ(dlg.SideFilter(), -1);
        EXPECT_EQ(dlg.ClassFilter(), 8);
        EXPECT_TRUE(dlg.FinancialBox()->isChecked());
        EXPECT_TRUE(dlg.BudgetBox()->isChecked());
        // Unchecking the only checked box swaps to the other side.
        dlg.ChooseClass(-1);
        dlg.BudgetBox()->setChecked(false);
        dlg.ClickSide(1);
        EXPECT_EQ(dlg.SideFilter(), 0);
        dlg.FinancialBox()->setChecked(false);
        dlg.ClickSide(0);
        EXPECT_EQ(dlg.SideFilter(), 1);
        EXPECT_TRUE(dlg.BudgetBox()->isChecked());
        dlg.ChooseClass(8);
        EXPECT_TRUE(dlg.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("chart_dialog.png"))));
        dlg.close();
    }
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
        CCwPrjDlg dlg(&db, 2, QoAccountLedger);
        dlg.show();
        dlg.ChooseClass(8);
        dlg.close();
    }
    int side = 5;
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
    const auto type = [&](int value, const QString& text) {
        dlg.OpeningEdit(value)->setText(text);
        dlg.OnOpeningValueChanged();
    };
    type(CCwPrjModifyDlg::Amount, "100");
    type(CCwPrjModifyDlg::Quantity, "4");
    EXPECT_DOUBLE_EQ(dlg.OpeningEdit(CCwPrjModifyDlg::UnitPrice)->text().toDouble(), 25.0);
    type(CCwPrjModifyDlg::UnitPrice, "20");
    EXPECT_DOUBLE_EQ(dlg.OpeningEdit(CCwPrjModifyDlg::Amount)->text().toDouble(), 80.0);
    // A price of 0 with no quantity typed leaves the quantity alone.
    dlg.OpeningEdit(CCwPrjModifyDlg::Quantity)->clear();
    dlg.OnOpeningValueChanged();
    type(CCwPrjModifyDlg::UnitPrice, "0");
    EXPECT_TRUE(dlg.OpeningEdit(CCwPrjModifyDlg::Quantity)->text().isEmpty());
}

// A multi-column book whose columns are a group the account does not carry is refused; the
// picture of the dialog is kept beside the test program.
TEST_P(ChartDialogTest, MultiColumnGroupMustBeCarried)
{
    ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false));
    QStringList messages;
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
    dlg.OnPageFormatChosen();
    EXPECT_TRUE(dlg.ColumnsCombo()->isVisible());
    ASSERT_TRUE(choose(dlg.ColumnsCombo(), "B "));
    EXPECT_TRUE(dlg.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("account_dialog.png"))));
    EXPECT_FALSE(dlg.CheckAndAccept());
    EXPECT_TRUE(messages.contains(QStringLiteral("多栏式账金额栏不是本科目的辅助核算项！"))) << messages.join(u'|').toStdString();
    QStringList mz;
    db.QueryColumns("Select MZ From CWPRG10 Where KNO='1001'", &mz, 1);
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

QOLT_ENGINE_SUITE(ChartDialogTest);
