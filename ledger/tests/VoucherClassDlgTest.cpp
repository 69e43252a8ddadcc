#include "VoucherFixture.h"

#include "accounts/CCerClsDlg.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/CheckInputFormat.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Operator 001 holds the right of the voucher classes.
class ClassRightsServices : public CVoucherTestServices {
public:
    using CVoucherTestServices::CVoucherTestServices;
    int CheckModuleRight(int module, int right, bool) override { return module == 1 && right == 14 ? rights : 1; }
    int rights = 1;
};

class VoucherClassDlgTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rights = std::make_unique<ClassRightsServices>(app.get());
        rights->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(rights.get());
        // The fixture's classes go: these cases start without any.
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CerCls")));
    }
    void TearDown() override
    {
        SetQoColorChooser({});
        SetQoListServices(services.get());
        VoucherTest::TearDown();
    }
    // The next modal dialog, once it is shown, is handed to the step.
    static void onModal(std::function<void(QWidget*)> step)
    {
        QTimer::singleShot(0, [step] {
            if (QWidget* w = QApplication::activeModalWidget())
                step(w);
        });
    }
    // One class through the item dialog, as the operator types it.
    int addClass(const QString& letters, const QString& name, const QString& debitMust = QString())
    {
        CCerClsModifyDlg dlg(&db, QString(), true);
        dlg.show();
        dlg.Edit(CCerCls::ColLetters)->setText(letters);
        dlg.Edit(CCerCls::ColName)->setText(name);
        dlg.Edit(CCerCls::ColDebitMust)->setText(debitMust);
        dlg.OnOK();
        return dlg.result();
    }
    QStringList classes()
    {
        QStringList cols[4];
        db.QueryColumns(QStringLiteral("Select CNO,NA,XNO01,BK From CerCls Order By CNO"), cols, 4);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1/%2/%3/%4").arg(cols[0].at(i), cols[1].at(i), cols[2].at(i), cols[3].at(i));
        return out;
    }

    std::unique_ptr<ClassRightsServices> rights;
};

} // namespace

QOLT_ENGINE_SUITE(VoucherClassDlgTest);

// The letters lose their blanks and go upper case, empty rule items are dropped, the first class
// tells what happens to the voucher numbers; the checks keep the dialog open with their message.
TEST_P(VoucherClassDlgTest, ItemDialogNormalisesAndChecks)
{
    EXPECT_EQ(addClass(QStringLiteral(" ab "), QStringLiteral("收款"), QStringLiteral("1001;;1002;")), QDialog::Accepted);
    EXPECT_EQ(classes(), QStringList{"AB/收款/1001;1002/16777215"});
    EXPECT_EQ(rec.messages.join(u'|'), QStringLiteral("这是第一个分类字，设置后，现有凭证的凭证号前将冠上此分类字"));

    const struct {
        const char* letters;
        const char* name;
        const char* debitMust;
        const char* message;
    } refusals[] = {
        {"ABCDEFG", "付款", "", "类别字不能为空，或不能超过6个字符!"},
        {"", "付款", "", "类别字不能为空，或不能超过6个字符!"},
        {"FK", "", "", "类别说明不能为空，请重输!"},
        {"ab", "重复", "", "新增分类字和已有分类字重复"},
        {"F_K", "付款", "", "类别字中不能含“_”。"},
    };
    for (const auto& r : refusals) {
        rec.messages.clear();
        CCerClsModifyDlg dlg(&db, QString(), true);
        dlg.show();
        // The letters edit takes six characters as typed; the check stands for any text given.
        dlg.Edit(CCerCls::ColLetters)->SetInputFormat(QStringLiteral("STRING"), 0);
        dlg.Edit(CCerCls::ColLetters)->setText(QString::fromUtf8(r.letters));
        dlg.Edit(CCerCls::ColName)->setText(QString::fromUtf8(r.name));
        dlg.OnOK();
        EXPECT_TRUE(dlg.isVisible()) << r.letters;
        EXPECT_EQ(rec.messages.join(u'|'), QString::fromUtf8(r.message)) << r.letters;
    }
    EXPECT_EQ(classes(), QStringList{"AB/收款/1001;1002/16777215"});

    // The rule lists take digits, ";" and the two wildcards of both engines, nothing else.
    CCerClsModifyDlg dlg(&db, QStringLiteral("AB"), false);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("修改凭证类别..."));
    EXPECT_EQ(dlg.Edit(CCerCls::ColDebitMust)->text(), QStringLiteral("1001;1002"));
    const QString format = dlg.Edit(CCerCls::ColVoucherNot)->InputFormat();
    EXPECT_EQ(CheckInputFormat(0, 255, QStringLiteral("10%;1_2"), QString(), format, -1), 1);
    EXPECT_EQ(CheckInputFormat(0, 255, QStringLiteral("10*"), QString(), format, -1), 0);
    EXPECT_EQ(CheckInputFormat(0, 255, QStringLiteral("1001A"), QString(), format, -1), 0);
}

// The background colour is kept with red in the low byte: blue chosen is stored as 0xFF0000, a
// stored 255 shows red, in the sample and on the class's row.
TEST_P(VoucherClassDlgTest, BackgroundColourKeepsRedInTheLowByte)
{
    SetQoColorChooser([](QWidget*, QColor& colour) {
        EXPECT_EQ(colour, QColor(Qt::white)) << "starts at the class's colour";
        colour = QColor(0, 0, 255);
        return true;
    });
    {
        CCerClsModifyDlg dlg(&db, QString(), true);
        dlg.show();
        dlg.Edit(CCerCls::ColLetters)->setText(QStringLiteral("FK"));
        dlg.Edit(CCerCls::ColName)->setText(QStringLiteral("付款"));
        dlg.OnChooseColor();
        EXPECT_EQ(dlg.Sample()->palette().color(QPalette::Window), QColor(0, 0, 255));
        dlg.OnOK();
        ASSERT_EQ(dlg.result(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    }
    EXPECT_EQ(classes(), QStringList{"FK/付款//16711680"});

    ASSERT_TRUE(db.Execute(QStringLiteral("Update CerCls Set BK=255")));
    CCerClsModifyDlg red(&db, QStringLiteral("FK"), false);
    red.show();
    EXPECT_EQ(red.Sample()->palette().color(QPalette::Window), QColor(255, 0, 0));
    // The colour label's key reaches the button that opens the colour dialog.
    QLabel* colourLabel = nullptr;
    for (QLabel* l : red.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("&K.凭证背景色："))
            colourLabel = l;
    ASSERT_NE(colourLabel, nullptr);
    EXPECT_EQ(colourLabel->buddy(), FindCtrl(&red, 1230));
    if (!isPg()) {
        EXPECT_TRUE(red.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("voucher_class_item.png"))));
    }

    CCerClsDlg dlg(&db);
    dlg.show();
    ASSERT_EQ(dlg.List()->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.List()->RowColours().value(0), QColor(255, 0, 0));
    EXPECT_EQ(dlg.List()->headerItem()->text(2), QStringLiteral("借方必有"));
    EXPECT_EQ(dlg.List()->headerItem()->text(7), QStringLiteral("凭证必无"));
}

// Closing the dialog after the first class was added tells that the voucher pages go back to
// their default layouts; adding a second class tells nothing; removing the last one tells it
// with "撤销".
TEST_P(VoucherClassDlgTest, ClosingAfterTheFirstOrLastClassResetsTheLayouts)
{
    const QString reset = QStringLiteral("由于%1了凭证类别字，凭证编辑等与凭证号有关的页面将改变成默认设置！");
    {
        CCerClsDlg dlg(&db);
        dlg.show();
        onModal([](QWidget* w) {
            auto* item = qobject_cast<CCerClsModifyDlg*>(w);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->windowTitle(), QStringLiteral("增加凭证类别..."));
            item->Edit(CCerCls::ColLetters)->setText(QStringLiteral("jz"));
            item->Edit(CCerCls::ColName)->setText(QStringLiteral("记账"));
            // The next class is asked for at once; the operator cancels it.
            onModal([](QWidget* next) { qobject_cast<QDialog*>(next)->reject(); });
            item->OnOK();
        });
        dlg.List()->AddItem();
        EXPECT_EQ(dlg.List()->topLevelItemCount(), 1);
        ASSERT_EQ(dlg.List()->selectedItems().size(), 1);
        EXPECT_EQ(dlg.List()->selectedItems().first()->text(0), QStringLiteral("JZ"));
        if (!isPg()) {
            EXPECT_TRUE(dlg.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("voucher_classes.png"))));
        }
        rec.messages.clear();
        dlg.reject();
        EXPECT_EQ(rec.messages.join(u'|'), reset.arg(QStringLiteral("设置")));
    }
    {
        EXPECT_EQ(addClass(QStringLiteral("SK"), QStringLiteral("收款")), QDialog::Accepted);
        CCerClsDlg dlg(&db);
        dlg.show();
        rec.messages.clear();
        dlg.reject();
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
    }
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CerCls Where CNO='SK'")));
        CCerClsDlg dlg(&db);
        dlg.show();
        ASSERT_EQ(dlg.List()->selectedItems().size(), 1) << "the first class is selected";
        rec.answers.push_back(QoAnswerYes);
        dlg.List()->OnDelete();
        EXPECT_EQ(rec.questions.last(), QStringLiteral("真的要删除吗？"));
        EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
        rec.messages.clear();
        dlg.reject();
        EXPECT_EQ(rec.messages.join(u'|'), reset.arg(QStringLiteral("撤销")));
    }
    EXPECT_TRUE(classes().isEmpty());
}

// With two classes selected modify and delete are off; copy, cut and paste never show; without
// the right of the classes nothing may be added.
TEST_P(VoucherClassDlgTest, CommandsFollowTheSelectionAndTheRight)
{
    EXPECT_EQ(addClass(QStringLiteral("SK"), QStringLiteral("收款")), QDialog::Accepted);
    EXPECT_EQ(addClass(QStringLiteral("FK"), QStringLiteral("付款")), QDialog::Accepted);
    CCerClsDlg dlg(&db);
    dlg.show();
    CCerClsList* list = dlg.List();
    list->selectAll();
    EXPECT_FALSE(FindCtrl(&dlg, 1096)->isEnabled());
    EXPECT_FALSE(FindCtrl(&dlg, 1097)->isEnabled());
    EXPECT_TRUE(FindCtrl(&dlg, 1095)->isEnabled());
    const std::unique_ptr<QMenu> menu = list->PrepareContextMenu();
    for (const int id : {QoCmd::Copy, QoCmd::Cut, QoCmd::Paste})
        EXPECT_EQ(FindMenuCommand(menu.get(), id), nullptr) << id;
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(FindCtrl(&dlg, 1096)->isEnabled());
    rights->rights = 0;
    EXPECT_EQ(list->IsCmdEnabled(QoCmd::New), 0);
    EXPECT_EQ(list->IsCmdEnabled(QoCmd::Modify), 0);
    // The bottom row: the three commands, then the button that closes the dialog.
    const std::pair<int, const char*> row[] = {{1095, "&A.增加"}, {1096, "&R.修改"}, {1097, "&D.删除"}, {QoCmd::Cancel, "&X.关闭"}};
    for (const auto& [id, text] : row) {
        auto* button = qobject_cast<QPushButton*>(FindCtrl(&dlg, id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->text(), QString::fromUtf8(text));
    }
    qobject_cast<QPushButton*>(FindCtrl(&dlg, QoCmd::Cancel))->click();
    EXPECT_FALSE(dlg.isVisible());
}
