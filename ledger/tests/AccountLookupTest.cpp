#include "VoucherFixture.h"

#include "accounts/AccountLookup.h"
#include "accounts/CCwPrjDlg.h"
#include "foundation/util/MessageSink.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QLineEdit>

#include <gtest/gtest.h>

class AccountLookupTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        SetQoMessageHandler(previousMessage);
        VoucherTest::TearDown();
    }
    // Once the chart dialog of the table type is the modal window, the operator opens the row
    // of the code in it (list or tree, as the dialog shows them); tries is how often the check
    // may come round before the dialog is there.
    static void chooseWhenShown(int tab, const QString& code, int tries = 1000)
    {
        QTimer::singleShot(0, [tab, code, tries] {
            auto* dlg = qobject_cast<CCwPrjDlg*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible() || dlg->TableType() != tab) {
                if (tries > 0)
                    chooseWhenShown(tab, code, tries - 1);
                return;
            }
            if (code.isEmpty()) {
                dlg->reject();
                return;
            }
            const bool tree = dlg->Panel().mode == 2 && dlg->Tree();
            QTreeWidget* view = tree ? static_cast<QTreeWidget*>(dlg->Tree()) : static_cast<QTreeWidget*>(dlg->List());
            for (QTreeWidgetItemIterator it(view); *it; ++it) {
                const QString shown = tree ? CQosetTree::NodeCode(*it) : (*it)->text(0).trimmed();
                if (shown == code) {
                    view->clearSelection();
                    view->setCurrentItem(*it);
                    (*it)->setSelected(true);
                    break;
                }
            }
            if (tree)
                dlg->Tree()->OpenItem();
            else
                dlg->List()->OpenItem();
            if (dlg->isVisible())
                dlg->reject();
        });
    }
    QoMessageHandler previousMessage;
    QStringList told;
};

// Picking through the chart: the account, then a subject of each group it carries, give the
// composite text; cancelling the subject picks nothing.
TEST_P(AccountLookupTest, PickingThroughTheChartGivesTheAccountWithItsSubjects)
{
    QString composite;
    chooseWhenShown(QoAccountLedger, QStringLiteral("1122"));
    chooseWhenShown(QoAccountSubjects + 1, QStringLiteral("002"));
    EXPECT_EQ(PickAccount(QString(), &db, QoAccountLedger, 1, true, composite), 1);
    EXPECT_EQ(composite, QStringLiteral("1122\\B002"));

    // Without subjects asked for, the account alone.
    QString plain = QStringLiteral("1122\\B001");
    chooseWhenShown(QoAccountLedger, QStringLiteral("1001"));
    EXPECT_EQ(PickAccount(QString(), &db, QoAccountLedger, 1, false, plain), 1);
    EXPECT_EQ(plain, QStringLiteral("1001"));

    // The subject dialog cancelled: nothing is picked and the text stays.
    QString kept = QStringLiteral("2001");
    chooseWhenShown(QoAccountLedger, QStringLiteral("1122"));
    chooseWhenShown(QoAccountSubjects + 1, QString());
    EXPECT_EQ(PickAccount(QString(), &db, QoAccountLedger, 1, true, kept), 0);
    EXPECT_EQ(kept, QStringLiteral("2001"));
}

// What the operator typed resolves to the account with the subjects of the groups it carries.
TEST_P(AccountLookupTest, TypedAccountResolvesWithItsSubjects)
{
    struct Case {
        const char* typed;
        int answer;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {"1122\\B001", 1, "1122\\B001", "科目1122"},
        {"1001\\B001", 1, "1001", "科目1001"},
        {"1002", 2, "1002", "科目1002"},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        told.clear();
        QLineEdit edit;
        QLabel name;
        edit.setText(QString::fromUtf8(c.typed));
        CQoPrj out;
        EXPECT_EQ(LookupAccountFromEdit(QString(), &db, QoAccountLedger, &edit, &name, &out), c.answer) << c.typed;
        if (c.answer == 0) {
            EXPECT_TRUE(told.isEmpty());
            continue;
        }
        EXPECT_EQ(out.GetCode(), QString::fromUtf8(c.code)) << c.typed;
        EXPECT_EQ(name.text(), QString::fromUtf8(c.name)) << c.typed;
    }
    // A code that does not exist is told and gives 0.
    QLineEdit missing;
    missing.setText(QStringLiteral("9999"));
    told.clear();
    EXPECT_EQ(LookupAccountFromEdit(QString(), &db, QoAccountLedger, &missing), 0);
    EXPECT_FALSE(told.isEmpty());
}

QOLT_ENGINE_SUITE(AccountLookupTest);
