#include "VoucherFixture.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CWbt.h"
#include "accounts/CWbtDlg.h"
#include "sysadmin/CCwWbrDlg.h"
#include "tests/support/FunctionTree.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedDialog.h"

#include <QComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The set-up items of 会计账务 › 设置 in the function tree, opened on the application's data
// file with one currency, USD.
class SetupItemsTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        CWbt usd;
        usd.SetCode(QStringLiteral("USD"));
        usd.SetName(QStringLiteral("美元"));
        usd.GetStr(CWbt::ColUnit) = QStringLiteral("元");
        ASSERT_TRUE(usd.InsertInTrans(&db, 0)) << db.GetLastError().toStdString();
    }
};

// Each item is enabled and opens its dialog on the table it keeps; the dialog, closed, leaves
// the item done.
TEST_P(SetupItemsTest, TheFiveSetupItemsOpenTheirDialogs)
{
    auto* books = dynamic_cast<CCwDataType*>(FindDataType(1));
    ASSERT_NE(books, nullptr);
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList(books->Caption()));
    books->FillTree(&tree, top);

    // What each dialog shows of its table, read by the scripted operator before it cancels.
    QStringList seen;
    const auto chart = [&seen](QDialog& d) {
        auto* dlg = qobject_cast<CCwPrjDlg*>(&d);
        seen << (dlg ? QString::number(dlg->TableType()) : QStringLiteral("?"));
    };
    ScriptedModals operatorScript;
    operatorScript.steps = {
        chart,
        chart,
        chart,
        [&seen](QDialog& d) {
            auto* dlg = qobject_cast<CWbtDlg*>(&d);
            QStringList codes;
            for (int i = 0; dlg && i < dlg->List()->topLevelItemCount(); ++i)
                codes << dlg->List()->topLevelItem(i)->text(0).trimmed();
            seen << codes.join(u',');
        },
        [&seen](QDialog& d) {
            auto* dlg = qobject_cast<CCwWbrDlg*>(&d);
            seen << (dlg ? dlg->CurrencyCombo()->currentText().trimmed() : QStringLiteral("?"));
        },
    };
    MessageRecorder rec;
    for (const char* item : {"科目", "辅助科目组", "辅助科目", "外币", "外币汇率"}) {
        const QString path = QStringLiteral("设置/") + QString::fromUtf8(item);
        QTreeWidgetItem* node = FindTreeItem(top, path);
        ASSERT_NE(node, nullptr) << path.toStdString();
        EXPECT_TRUE(node->flags() & Qt::ItemIsEnabled) << path.toStdString();
        EXPECT_EQ(books->OpenTreeItem(node, 1), 1) << path.toStdString();
    }
    // The chart dialogs are captioned by their tables; the subjects open on the first group, 部门.
    EXPECT_EQ(operatorScript.shown, (QStringList{QStringLiteral("总账科目|CCwPrjDlg"), QStringLiteral("公用科目组|CCwPrjDlg"),
                                                 QStringLiteral("部门|CCwPrjDlg"), QStringLiteral("外币|CWbtDlg"),
                                                 QStringLiteral("外币汇率...|CCwWbrDlg")}));
    EXPECT_EQ(seen, (QStringList{QString::number(QoAccountLedger), QString::number(QoAccountGroups),
                                 QString::number(QoAccountSubjects), QStringLiteral("USD"), QStringLiteral("USD 美元")}));
    EXPECT_TRUE(operatorScript.steps.empty());
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
}

QOLT_ENGINE_SUITE(SetupItemsTest);
