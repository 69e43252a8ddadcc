/*
 * Checks the check-list dialog, which returns the chosen index and stores it in the registry under
 * the prompt, to preselect it next time. A runner hook acts in place of the user, and the blocks
 * of the first test build on each other through the stored values, so their order matters.
 */
#include "controls/dialogs/CheckListDlg.h"

#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "tests/support/MessageRecorder.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// Answers the check-list dialog: records what it preselected, then picks an entry (or cancels).
struct CheckListAnswer {
    // A negative pick cancels the dialog; any other is selected and confirmed with OnOK.
    explicit CheckListAnswer(int pick)
    {
        m_old = SetQoCheckListRunner([this, pick](CVrlCheckDlg& dlg) {
            preselected = dlg.Combo()->currentIndex();
            caption = dlg.windowTitle();
            if (pick < 0) {
                dlg.reject();
                return;
            }
            dlg.Combo()->setCurrentIndex(pick);
            dlg.OnOK();
        });
    }
    ~CheckListAnswer() { SetQoCheckListRunner(m_old); }
    // -2 is not a combo index, not even the -1 for no selection, so it shows that the runner was
    // never called.
    int preselected = -2;
    QString caption;
    QoCheckListRunner m_old;
};

// Removes the stored choices, so a test starts without any and leaves none behind.
void clearStore()
{
    CQoRegKey reg;
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, GetAppRegPath() + QStringLiteral("\\VrlCheck"));
}

} // namespace

TEST(CheckListDlg, RemembersTheChoicePerPrompt)
{
    clearStore();
    {
        // Each block has its own answer object, whose destructor restores the runner before the
        // next one is installed.
        CheckListAnswer a(1);
        EXPECT_EQ(ShowCheckListDlgText(QStringLiteral("现金;银行;其他"), QStringLiteral("付款方式"), QStringLiteral("付款"), -1), 1);
        EXPECT_EQ(a.preselected, 0);
        EXPECT_EQ(a.caption, QStringLiteral("付款"));
    }
    {
        CheckListAnswer a(2);
        EXPECT_EQ(ShowCheckListDlgText(QStringLiteral("现金;银行;其他"), QStringLiteral("付款方式"), QString(), -1), 2);
        EXPECT_EQ(a.preselected, 1) << "the index stored for the prompt";
        EXPECT_EQ(a.caption, QStringLiteral("选择"));
    }
    {
        CheckListAnswer a(-1);
        EXPECT_EQ(ShowCheckListDlg(QString(), QString(), {"a", "b"}, -1), -1) << "cancel";
    }
    {
        CheckListAnswer a(1);
        ShowCheckListDlg(QString(), QString(), {"a", "b"}, -1);
    }
    QString stored;
    CQoRegKey reg;
    EXPECT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath() + QStringLiteral("\\VrlCheck"),
                               QStringLiteral("默认"), stored));
    EXPECT_EQ(stored, "1") << "an empty prompt stores under 默认";
    {
        CheckListAnswer a(0);
        // The second block stored 2 for this prompt, but the two entries here end at index 1.
        ShowCheckListDlg(QStringLiteral("付款方式"), QString(), {"a", "b"}, -1);
        EXPECT_EQ(a.preselected, 0) << "a stored index beyond the list selects the first entry";
    }
    clearStore();
}

TEST(CheckListDlg, FindComboItem)
{
    QComboBox c;
    c.addItems({"101 现金", "", "102 银行", "abc"});
    // The beginning of an entry is enough, and the entry found also becomes the current one.
    EXPECT_EQ(FindComboItem(&c, "102"), 2);
    EXPECT_EQ(c.currentIndex(), 2);
    EXPECT_EQ(FindComboItem(&c, "ABC"), 3);
    // Every text begins with the empty one, yet only the blank entry counts as a match, not the
    // first.
    EXPECT_EQ(FindComboItem(&c, ""), 1);
    EXPECT_EQ(FindComboItem(&c, "9"), -1);
}
