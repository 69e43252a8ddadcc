#include "AccountsFixture.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CwDataType.h"
#include "accounts/CwHsDlg.h"
#include "accounts/CCerCls.h"
#include "calculator/QoVar.h"

#include <gtest/gtest.h>

#include <QTreeWidget>


class AccountingModulesTest : public AccountsAppTest {
protected:
    void SetUp() override
    {
        AccountsAppTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        books = dynamic_cast<CCwDataType*>(FindDataType(1));
        cashier = dynamic_cast<CCwDataType*>(FindDataType(2));
    }

    // The branch as "group/item" texts.
    static QStringList branch(CCwDataType* module)
    {
        QTreeWidget tree;
        auto* top = new QTreeWidgetItem(&tree, QStringList(module->Caption()));
        module->FillTree(&tree, top);
        QStringList out;
        for (int g = 0; g < top->childCount(); ++g) {
            const QTreeWidgetItem* group = top->child(g);
            for (int i = 0; i < group->childCount(); ++i)
                out << group->text(0) + u'/' + group->child(i)->text(0);
        }
        return out;
    }

    CCwDataType* books = nullptr;
    CCwDataType* cashier = nullptr;
};

TEST_P(AccountingModulesTest, TheModulesNameThemselvesAndTheirTables)
{
    ASSERT_NE(books, nullptr);
    ASSERT_NE(cashier, nullptr);
    EXPECT_EQ(books->Caption(), QStringLiteral("会计账务"));
    EXPECT_EQ(cashier->Caption(), QStringLiteral("出纳账务"));
    QList<CQoTable> tables;
    books->GetTables(tables);
    QStringList names;
    for (const CQoTable& t : std::as_const(tables))
        names << t.record.GetTableName(t.nTab);
    EXPECT_EQ(names, (QStringList{"CWPRG10", "CerCls", "CwBz", "MryLib"}));
    tables.clear();
    cashier->GetTables(tables);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.first().record.GetTableName(tables.first().nTab), QStringLiteral("CWPRG20"));
}

TEST_P(AccountingModulesTest, NewDataFileOfTheBooksWritesTheFlags)
{
    ASSERT_TRUE(db.CreateTable(CQoVar().BuildTableDef(0)));
    ASSERT_TRUE(books->InitNewDataFile(&db, 2026)) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("CwBz")), 2);
    ASSERT_TRUE(cashier->InitNewDataFile(&db, 2026)) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("CwBz")), 2);
}

TEST_P(AccountingModulesTest, RightsFollowTheApprovalFlow)
{
    SetQoDb(&db);
    QStringList codes;
    QStringList names;
    cashier->GetRights(codes, names);
    EXPECT_TRUE(codes.contains(QStringLiteral("27")));
    EXPECT_TRUE(codes.contains(QStringLiteral("28")));
    EXPECT_FALSE(codes.contains(QStringLiteral("29")));
    EXPECT_EQ(names.at(codes.indexOf(QStringLiteral("61"))), QStringLiteral("缴款单查询"));
    EXPECT_FALSE(codes.contains(QStringLiteral("14")));
    codes.clear();
    names.clear();
    books->GetRights(codes, names);
    EXPECT_EQ(names.at(codes.indexOf(QStringLiteral("16"))), QStringLiteral("凭证结转标志"));
    EXPECT_EQ(names.at(codes.indexOf(QStringLiteral("05"))), QStringLiteral("核算参数"));
}

TEST_P(AccountingModulesTest, TreeShowsParametersAndFlags)
{
    EXPECT_EQ(branch(books), (QStringList{"设置/核算参数", "设置/科目", "设置/辅助科目组", "设置/辅助科目", "设置/外币",
                                          "设置/外币汇率", "凭证/结转标志"}));
    EXPECT_EQ(branch(cashier), (QStringList{"设置/核算参数", "设置/科目", "设置/辅助科目组", "设置/辅助科目", "设置/外币",
                                            "设置/外币汇率"}));
}

TEST_P(AccountingModulesTest, ParameterDialogListsTheModulesParameters)
{
    SetQoDb(&db);
    CCwHsDlg dlg(1, &db);
    dlg.show();
    QStringList ids;
    for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i)
        ids << dlg.List()->topLevelItem(i)->text(0);
    EXPECT_EQ(ids, (QStringList{"A1", "A2", "A3", "A4", "A19", "A20", "A21", "A22", "A25"}));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("核算参数(会计账务)"));
    EXPECT_EQ(dlg.List()->topLevelItem(8)->text(2), QStringLiteral("是"));
    dlg.reject();

    CCwHsDlg cashierDlg(2, &db);
    cashierDlg.show();
    EXPECT_EQ(cashierDlg.List()->topLevelItemCount(), 14);
    EXPECT_EQ(cashierDlg.List()->topLevelItem(0)->text(1), QStringLiteral("拨款凭证票据号长度"));
    EXPECT_EQ(cashierDlg.List()->topLevelItem(0)->text(2), QStringLiteral("5位"));
    cashierDlg.reject();
}

QOLT_ENGINE_SUITE(AccountingModulesTest);
