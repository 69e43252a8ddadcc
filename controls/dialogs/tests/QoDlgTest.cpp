/*
 * Tests the common dialog base CQoDlg through small derived dialogs: stored placement, Enter and
 * OK handling, the context menu, function keys, hints and scaling. The derived dialogs count the
 * calls they get. The fixture swaps the calculator and help hooks for ones that append to a shared
 * list of calls, so a key press can be followed to its target. Placements live in the registry
 * under the application's path, which the fixture clears before and after each test.
 */
#include "controls/app/Calculators.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/Help.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/DlgLayout.h"
#include "controls/dialogs/QoDlg.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A dialog with two edits and OK and Cancel, counting its checks.
class CTestPlainDlg : public CQoDlg {
public:
    // The id becomes part of the name the placement is stored under, so dialogs with different ids
    // do not share one.
    explicit CTestPlainDlg(int id = 42)
        : CQoDlg(id)
    {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("确定"), this);
        cancel = new QPushButton(QStringLiteral("取消"), this);
        // The base class recognises controls by these ids: Ok and Cancel get their behaviour and
        // hints from them, and 1001 gets the hint from GetCtrlTip.
        SetCtrlId(first, 1001);
        SetCtrlId(second, 1002);
        SetCtrlId(ok, QoCmd::Ok);
        SetCtrlId(cancel, QoCmd::Cancel);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(ok),
                           static_cast<QWidget*>(cancel)})
            layout->addWidget(w);
    }
    int CheckAndAccept() override
    {
        ++checks;
        // Notes whether either button could still be pressed while the check was running.
        buttonsEnabledDuringCheck = ok->isEnabled() || cancel->isEnabled();
        return accepting;
    }
    QString GetCtrlTip(int ctrlId) override
    {
        return ctrlId == 1001 ? QStringLiteral("请输入代码。") : QString();
    }
    void OnClipboardChange() override { ++clipboardChanges; }

    QLineEdit* first;
    QLineEdit* second;
    QPushButton* ok;
    QPushButton* cancel;
    int checks = 0;
    // What CheckAndAccept returns; 0 refuses and keeps the dialog open.
    int accepting = 1;
    // Starts true so that a check that did not run cannot pass for one that ran with disabled
    // buttons.
    bool buttonsEnabledDuringCheck = true;
    int clipboardChanges = 0;
};

// A dialog whose size the user cannot change.
class CTestFixedDlg : public CTestPlainDlg {
public:
    CTestFixedDlg()
    {
        // The fixed size constraint is what makes the dialog count as not resizable, and so leaves
        // it without a placement name.
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
};

// A picture viewer stand-in that records the commands it gets.
class PictureViewer : public QWidget, public CQoCmdTarget {
public:
    using QWidget::QWidget;
    bool IsCmdAvailable(int) override { return true; }
    bool RunCommand(int id) override
    {
        received << id;
        return true;
    }
    // Marks the widget as a target for the picture buttons and page keys of the dialog around it.
    bool IsPictureViewer() const override { return true; }
    QList<int> received;
};

class QoDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Placements left by another test would change where the dialogs open here.
        CQoRegKey().DeleteKeyTree(QoRegRoot::CurrentUser, GetAppRegPath());
        // The hooks capture this fixture, so TearDown has to put the old ones back before it goes
        // away. Both return false and leave the text alone.
        m_oldCalc = SetQoCalculatorHooks({[this](QWidget* parent, bool writable, const QString&, QString*) {
                                              calls << QStringLiteral("calc");
                                              calcParent = parent;
                                              calcWritable = writable;
                                              return false;
                                          },
                                          [this](QWidget*, bool, QString*) {
                                              calls << QStringLiteral("interest");
                                              return false;
                                          }});
        // The context hook returns a document path, and the third hook records that this path was
        // then opened; a context request therefore leaves two entries.
        m_oldHelp = SetQoHelpHooks({[this](QWidget*, const QString&) { calls << QStringLiteral("help"); },
                                    [this](QWidget*, const QString& topic) {
                                        calls << QStringLiteral("context:") + topic;
                                        return QStringLiteral("/doc/帮助.pdf");
                                    },
                                    [this](const QString& path) {
                                        calls << QStringLiteral("open:") + path;
                                        return true;
                                    }});
    }
    void TearDown() override
    {
        SetQoCalculatorHooks(m_oldCalc);
        SetQoHelpHooks(m_oldHelp);
        CQoRegKey().DeleteKeyTree(QoRegRoot::CurrentUser, GetAppRegPath());
    }

    QString stored(const QString& name) const
    {
        QString text;
        CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
        return text;
    }

    QStringList calls;
    QWidget* calcParent = nullptr;
    // Starts true, so that false later proves the hook was called with a read-only request.
    bool calcWritable = true;

private:
    QoCalculatorHooks m_oldCalc;
    QoHelpHooks m_oldHelp;
};

TEST_F(QoDlgTest, AResizableDialogKeepsItsPlacementUnderItsClassAndId)
{
    const QRect placed(130, 140, 420, 300);
    {
        CTestPlainDlg dialog;
        dialog.show();
        dialog.setGeometry(placed);
        dialog.reject();
    }
    // Stored as left, top, right, bottom: 130 + 420 = 550 and 140 + 300 = 440. Closing by reject
    // stores it just as accept does.
    EXPECT_EQ(stored(QStringLiteral("Rect_TestPlainDlg42")), QStringLiteral("130,140,550,440"));

    CTestPlainDlg again;
    again.show();
    EXPECT_EQ(again.geometry(), placed);
    again.showMaximized();
    again.accept();
    // A maximized dialog stores this word in place of its rectangle.
    EXPECT_EQ(stored(QStringLiteral("Rect_TestPlainDlg42")), QStringLiteral("Maximize"));

    CTestPlainDlg maximized;
    maximized.show();
    EXPECT_TRUE(maximized.windowState() & Qt::WindowMaximized);

    // Another template id of the same class keeps its own placement.
    CTestPlainDlg other(43);
    QString name;
    EXPECT_EQ(other.GetRectValueName(&name), 1);
    EXPECT_EQ(name, QStringLiteral("Rect_TestPlainDlg43"));
}

TEST_F(QoDlgTest, ADialogThatCannotBeResizedStoresNothing)
{
    CTestFixedDlg dialog;
    // Null is allowed when the caller wants to know only whether there is a name at all.
    EXPECT_EQ(dialog.GetRectValueName(nullptr), 0);
    dialog.show();
    dialog.move(200, 200);
    dialog.accept();
    QStringList names;
    QStringList texts;
    CQoRegKey().EnumValueNames(QoRegRoot::CurrentUser, GetAppRegPath(), names, texts);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(QoDlgTest, AMissingOrMalformedPlacementLeavesTheDesignedPlace)
{
    // Too few numbers, no numbers, a right edge of 200 left of the left edge of 300, and an empty
    // text.
    for (const char* value : {"1,2,3", "a,b,c,d", "300,300,200,400", ""}) {
        CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Rect_TestPlainDlg42"),
                                QString::fromLatin1(value));
        CTestPlainDlg reference(44); // the same dialog without any stored placement
        reference.show();
        CTestPlainDlg dialog;
        dialog.show();
        EXPECT_EQ(dialog.size(), reference.size()) << value;
    }
    // Left and right are both 10, so the width is 0 and the text counts as no placement.
    EXPECT_TRUE(RectFromPlacementText(QStringLiteral("10,10,10,20")).isNull());
    // Blanks around the numbers are accepted; the size is 110 - 10 = 100 by 220 - 20 = 200.
    EXPECT_EQ(RectFromPlacementText(QStringLiteral(" 10, 20 ,110,220")), QRect(10, 20, 100, 200));
}

TEST_F(QoDlgTest, EnterMovesToTheNextControlAndPressesOkOnlyOnOk)
{
    CTestPlainDlg dialog;
    dialog.show();
    // hasFocus() needs an active window, so the dialog is made active before the focus is set.
    QApplication::setActiveWindow(&dialog);
    dialog.first->setFocus();
    QTest::keyClick(dialog.first, Qt::Key_Return);
    EXPECT_TRUE(dialog.second->hasFocus());
    EXPECT_EQ(dialog.checks, 0);
    EXPECT_TRUE(dialog.isVisible());

    dialog.ok->setFocus();
    QTest::keyClick(dialog.ok, Qt::Key_Return);
    EXPECT_EQ(dialog.checks, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));

    CTestPlainDlg direct;
    // Mode 0 turns off the step to the next control, so Enter in an edit goes straight to the
    // check and closes the dialog.
    direct.SetNextCtrlMode(0);
    direct.show();
    QApplication::setActiveWindow(&direct);
    direct.first->setFocus();
    QTest::keyClick(direct.first, Qt::Key_Return);
    EXPECT_EQ(direct.checks, 1);
    EXPECT_FALSE(direct.isVisible());
}

TEST_F(QoDlgTest, ARefusedCheckKeepsTheDialogOpenWithItsButtonsBack)
{
    CTestPlainDlg dialog;
    dialog.accepting = 0;
    dialog.show();
    dialog.ok->click();
    EXPECT_EQ(dialog.checks, 1);
    // The buttons are disabled while the check runs and enabled again after a refusal, so a second
    // click cannot start another check in between.
    EXPECT_FALSE(dialog.buttonsEnabledDuringCheck);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.ok->isEnabled());
    EXPECT_TRUE(dialog.cancel->isEnabled());

    // accept() from anywhere runs the same check.
    dialog.accept();
    EXPECT_EQ(dialog.checks, 2);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(QoDlgTest, TheButtonsOfAnOwnedDialogCommandOnlyThatDialog)
{
    // A list dialog makes its item dialog in advance, as its child: that dialog's 确定 and 取消
    // close only the item dialog.
    CTestPlainDlg outer;
    auto* inner = new CTestPlainDlg(43);
    // Passing the window flags keeps the inner dialog a window of its own; setParent without them
    // would embed it in the outer one. From here on the outer dialog owns and deletes it.
    inner->setParent(&outer, inner->windowFlags());
    outer.show();
    inner->show();
    inner->cancel->click();
    EXPECT_FALSE(inner->isVisible());
    EXPECT_TRUE(outer.isVisible());
    inner->show();
    inner->ok->click();
    EXPECT_EQ(inner->checks, 1);
    EXPECT_EQ(outer.checks, 0);
    EXPECT_TRUE(outer.isVisible());
}

TEST_F(QoDlgTest, ADisabledOkDoesNothingEvenWhenEnterArrives)
{
    CTestPlainDlg dialog;
    dialog.SetNextCtrlMode(0);
    dialog.show();
    dialog.ok->setEnabled(false);
    // Both ways to OK are tried: Enter as a command, which mode 0 turns into OK, and the direct
    // call. Neither may reach the check while the button is disabled.
    dialog.OnCommand(QoCmd::NextControl);
    dialog.OnOK();
    EXPECT_EQ(dialog.checks, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(QoDlgTest, TheContextMenuOffersHelpAndCalculatorsAndDropsTheTaxCalculatorInTheMainWindow)
{
    class CTestMenuDlg : public CTestPlainDlg {
    public:
        void BuildContextMenu(QMenu* menu) override
        {
            // Puts separators at the start, doubled in the middle and at the end. The prepared
            // menu keeps just the one between the standard commands and the dialog's own.
            menu->insertSeparator(menu->actions().constFirst());
            menu->addSeparator();
            menu->addSeparator();
            AddMenuCommand(menu, 50001, QStringLiteral("自己的"));
            menu->addSeparator();
        }
        // Disables one command; it has to stay in the menu, greyed out, not disappear.
        int IsCmdEnabled(int id) override { return id != QoCmd::InterestCalculator; }
    };
    CTestMenuDlg dialog;
    std::unique_ptr<QMenu> menu = dialog.PrepareContextMenu();
    // Separators are written as -1 so that their places can be compared along with the ids.
    QList<int> ids;
    for (QAction* a : menu->actions())
        ids << (a->isSeparator() ? -1 : CommandIdOf(a));
    EXPECT_EQ(ids, (QList<int>{QoCmd::Help, QoCmd::Calculator, QoCmd::InterestCalculator, QoCmd::IncomeTaxCalculator,
                               -1, 50001}));
    EXPECT_FALSE(FindMenuCommand(menu.get(), QoCmd::InterestCalculator)->isEnabled());
    EXPECT_TRUE(FindMenuCommand(menu.get(), QoCmd::Calculator)->isEnabled());

    CKelApp app;
    // The same dialog is now the application's main window, and its menu loses the income tax
    // entry.
    app.SetMainWindow(&dialog);
    menu = dialog.PrepareContextMenu();
    EXPECT_EQ(FindMenuCommand(menu.get(), QoCmd::IncomeTaxCalculator), nullptr);
}

TEST_F(QoDlgTest, FunctionKeysReachTheCalculatorsAndHelp)
{
    // The income tax calculator is reached through a virtual method of the application, not
    // through a hook, so it needs an application object of its own.
    class TaxApp : public CKelApp {
    public:
        int ShowIncomeTaxDlg(int writable, QString* text) override
        {
            asked = true;
            askedWritable = writable;
            askedText = text;
            return 0;
        }
        bool asked = false;
        int askedWritable = -1;
        // A non-null marker that is not dereferenced; finding null afterwards proves that null was
        // passed.
        QString* askedText = reinterpret_cast<QString*>(1);
    } app;

    CTestPlainDlg dialog;
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F12);
    EXPECT_EQ(calcParent, &dialog);
    EXPECT_FALSE(calcWritable); // read-only from a dialog
    // Ctrl+F12 opens the interest calculator and Shift+F12 the income tax one. The latter goes to
    // the application and so leaves no entry in calls.
    QTest::keyClick(&dialog, Qt::Key_F12, Qt::ControlModifier);
    QTest::keyClick(&dialog, Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_TRUE(app.asked);
    EXPECT_EQ(app.askedWritable, 0);
    EXPECT_EQ(app.askedText, nullptr);
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(calls, (QStringList{"calc", "interest", "help"}));

    // Help inside the help dialog would only open it again.
    CTestPlainDlg helpDialog(923);
    helpDialog.show();
    calls.clear();
    QTest::keyClick(&helpDialog, Qt::Key_F1);
    // The command is sent as well as the key, since the suppression has to hold for both ways.
    helpDialog.OnCommand(QoCmd::Help);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(QoDlgTest, ContextHelpUsesTheTopicOrTheCaptionAndOpensTheChosenDocument)
{
    CTestPlainDlg dialog;
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F1, Qt::ShiftModifier); // no topic, no caption
    EXPECT_TRUE(calls.isEmpty());

    dialog.setWindowTitle(QStringLiteral("凭证录入"));
    // Without a topic the window caption is used; once a topic is set it takes precedence over the
    // caption.
    dialog.OnCommand(QoCmd::ContextHelp);
    dialog.SetHelpTopic(QStringLiteral("凭证"));
    QTest::keyClick(&dialog, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(calls, (QStringList{"context:凭证录入", "open:/doc/帮助.pdf", "context:凭证", "open:/doc/帮助.pdf"}));
}

TEST_F(QoDlgTest, PictureButtonsAndPageKeysGoToTheVisibleViewer)
{
    CTestPlainDlg dialog;
    // Created before the visible viewer, so a search that simply took the first one would send the
    // commands to the wrong widget.
    auto* hidden = new PictureViewer(&dialog);
    auto* viewer = new PictureViewer(&dialog);
    dialog.layout()->addWidget(hidden);
    dialog.layout()->addWidget(viewer);
    auto* next = new QPushButton(QStringLiteral(">>"), &dialog);
    SetCtrlId(next, QoCtrl::PictureNext);
    dialog.layout()->addWidget(next);
    hidden->hide();
    dialog.show();
    hidden->hide();

    next->click();
    dialog.OnCommand(QoCtrl::PictureAdd);
    dialog.OnCommand(QoCtrl::PictureSaveAs);
    QTest::keyClick(&dialog, Qt::Key_PageUp);
    // The dialog translates its own ids into viewer commands: next becomes NextPage, add becomes
    // New, save as becomes SaveAs, and Page Up becomes PreviousPage.
    EXPECT_EQ(viewer->received, (QList<int>{QoCmd::NextPage, QoCmd::New, QoCmd::SaveAs, QoCmd::PreviousPage}));
    EXPECT_TRUE(hidden->received.isEmpty());
}

TEST_F(QoDlgTest, ControlsGetTheirHintsAndTheDefaultsOfTheirKind)
{
    // Set before the dialog is shown, since the hints are examined right after that. The expected
    // duration is ten times the wait: 1500 gives 15000.
    GetKelApp()->SetToolTipWaitTime(1500);
    CTestPlainDlg dialog;
    auto* combo = new QComboBox(&dialog);
    dialog.layout()->addWidget(combo);
    dialog.show();
    EXPECT_EQ(dialog.first->toolTip(), QStringLiteral("请输入代码。"));
    EXPECT_EQ(dialog.first->toolTipDuration(), 15000);
    // GetCtrlTip returns nothing for this edit and its kind has no default, so it stays without a
    // hint; Ok, Cancel and the combo box get a standard text.
    EXPECT_TRUE(dialog.second->toolTip().isEmpty());
    EXPECT_EQ(dialog.ok->toolTip(),
              QStringLiteral("保存新增或变更内容，确定选择事项，或执行指定功能操作后关闭对话框，进入下一步操作。"));
    EXPECT_EQ(dialog.cancel->toolTip(), QStringLiteral("作废刚才的对话框操作，关闭对话框后，返回前一步操作。"));
    EXPECT_EQ(combo->toolTip(), QStringLiteral("单击右边的下拉箭头，或按下箭头键，可弹出列表框供选择。"));
    // The application object is shared, so the changed wait time must not stay behind for other
    // tests.
    GetKelApp()->SetToolTipWaitTime(2000);
}

TEST_F(QoDlgTest, AClipboardChangeReachesTheDialog)
{
    CTestPlainDlg dialog;
    QGuiApplication::clipboard()->setText(QStringLiteral("剪贴板"));
    // At least one, because a single change of the clipboard may be signalled more than once.
    EXPECT_GE(dialog.clipboardChanges, 1);
}

TEST_F(QoDlgTest, ADialogLaidOutByHandScalesItsControlsAndCannotShrink)
{
    class CTestHandDlg : public CQoDlg {
    public:
        CTestHandDlg()
            : CQoDlg(77)
        {
            // The size given in the constructor is the designed one: it becomes the minimum and
            // the base from which controls are scaled.
            resize(200, 100);
            box = new QWidget(this);
            box->setGeometry(20, 10, 100, 40);
        }
        QWidget* box;
    };
    CTestHandDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.minimumSize(), QSize(200, 100));
    dialog.resize(400, 200);
    // Twice the designed size doubles both position and size: 20,10 with 100 x 40 becomes 40,20
    // with 200 x 80.
    EXPECT_EQ(dialog.box->geometry(), QRect(40, 20, 200, 80));

    // A control moved by the program keeps its new place through later resizing.
    MoveDlgControl(dialog.box, 100, 50, 200, 100);
    dialog.resize(200, 100);
    EXPECT_EQ(dialog.box->geometry(), QRect(50, 25, 50, 25));
}

} // namespace
