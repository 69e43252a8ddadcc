#include "documents/DocTemplate.h"
#include "views/FormChildFrm.h"
#include "views/TableViews.h"
#include "views/tests/FakeTableDoc.h"

#include "controls/app/CQoChildFrm.h"
#include "controls/app/CommandIds.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

namespace {

constexpr int kFrameId = 9301;
constexpr int kFrameCommand = 43999;

class CopyCountingView : public CTestFormView {
public:
    using CTestFormView::CTestFormView;
    void OnEditCopy() override { ++copies; }
    int copies = 0;
};

// A frame that counts the command its accelerators give.
template <class Frame>
class CountingFrame : public Frame {
public:
    explicit CountingFrame(int id) : Frame(id) {}
    bool OnCommand(int commandId) override
    {
        if (commandId == kFrameCommand) {
            ++commands;
            return true;
        }
        return Frame::OnCommand(commandId);
    }
    int commands = 0;
};

struct Opened {
    CFakeTableDoc doc;
    CFormChildFrm* frame = nullptr;
    CopyCountingView* view = nullptr;
    int* commands = nullptr;
};

void open(Opened& o, bool editingFrame)
{
    o.doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
    o.doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
    o.doc.Finish({});
    if (editingFrame) {
        auto* frame = new CountingFrame<CFormChildFrm1>(kFrameId);
        o.frame = frame;
        o.commands = &frame->commands;
    } else {
        auto* frame = new CountingFrame<CFormChildFrm>(kFrameId);
        o.frame = frame;
        o.commands = &frame->commands;
    }
    o.frame->SetDocument(&o.doc);
    o.view = new CopyCountingView(&o.doc, 8);
    o.frame->SetView(o.view);
    o.frame->resize(600, 400);
    o.frame->show();
    QApplication::setActiveWindow(o.frame);
    o.view->OnInitialUpdate();
    o.view->setFocus();
    QCoreApplication::processEvents();
}

class FormChildFrmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterAcceleratorTable(kFrameId, {{QKeySequence(Qt::CTRL | Qt::Key_C), kFrameCommand},
                                            {QKeySequence(Qt::Key_F9), kFrameCommand}});
        RegisterFrameToolBar(kFrameId, {QoCmd::FileSave, 0, QoCmd::Copy});
    }
};

// The editing frame leaves Ctrl+C to the view although its own accelerators map it; the plain
// frame takes it. Keys the view does not keep reach the frame in both.
TEST_F(FormChildFrmTest, CtrlCReachesTheViewInTheEditingFrame)
{
    for (bool editing : {false, true}) {
        Opened o;
        open(o, editing);
        SCOPED_TRACE(editing ? "CFormChildFrm1" : "CFormChildFrm");
        ASSERT_TRUE(o.view->hasFocus());
        QTest::keyClick(o.view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(o.view->copies, editing ? 1 : 0);
        EXPECT_EQ(*o.commands, editing ? 0 : 1);
        QTest::keyClick(o.view, Qt::Key_F9);
        EXPECT_EQ(*o.commands, editing ? 1 : 2);
        delete o.frame;
    }
}

TEST_F(FormChildFrmTest, TheKeysTheViewKeeps)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool view;
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, true},   {Qt::Key_F, Qt::ControlModifier, true},
        {Qt::Key_H, Qt::ControlModifier, true},   {Qt::Key_A, Qt::ControlModifier, true},
        {Qt::Key_R, Qt::ControlModifier, true},   {Qt::Key_X, Qt::ControlModifier, true},
        {Qt::Key_V, Qt::ControlModifier, true},   {Qt::Key_Z, Qt::ControlModifier, true},
        {Qt::Key_Insert, Qt::ControlModifier, true}, {Qt::Key_Insert, Qt::ShiftModifier, true},
        {Qt::Key_Insert, Qt::NoModifier, false},  {Qt::Key_S, Qt::ControlModifier, false},
        {Qt::Key_C, Qt::NoModifier, false},       {Qt::Key_P, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(CFormChildFrm1::IsViewKey(&event), c.view) << c.key << " " << int(c.mods);
    }
}

// The toolbar is the frame's command 43214 "工具栏"; its buttons take the document's prompts,
// and a frame without a document has none to give.
TEST_F(FormChildFrmTest, TheToolbarTakesTheDocumentsPrompts)
{
    Opened o;
    o.doc.command = QStringLiteral("保存账簿\n保存本账簿的修改");
    o.doc.readOnly = 1;
    open(o, false);
    CQoToolBar* bar = o.frame->ToolBar();
    EXPECT_EQ(o.frame->FindBar(QoCmd::ToggleToolBar), bar);
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("工具栏"));
    EXPECT_TRUE(bar->isVisibleTo(o.frame));
    ASSERT_FALSE(bar->actions().isEmpty());
    EXPECT_EQ(bar->actions().first()->text(), QStringLiteral("保存账簿"));
    EXPECT_EQ(o.frame->GetMessageString(QoCmd::FileSave), QStringLiteral("保存本账簿的修改"));
    // The read-only state is taken again when the buttons are set up.
    EXPECT_EQ(o.doc.ReadOnlyFlag(), 1);
    EXPECT_TRUE(o.frame->OnCommand(QoCmd::ToggleToolBar));
    EXPECT_FALSE(bar->isVisibleTo(o.frame));

    CFormChildFrm bare(kFrameId);
    int hide = 1;
    QString text = QStringLiteral("x");
    bare.GetCommandText(QoCmd::FileSave, hide, text);
    EXPECT_EQ(hide, 0);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(bare.GetMessageString(QoCmd::FileSave, QStringLiteral("平台提示")), QStringLiteral("平台提示"));
    delete o.frame;
}

} // namespace

namespace {

// Once the table views are installed, a template that names no view or frame of its own opens a
// table document in the table view inside a table-document frame; other documents keep the
// stand-in.
TEST(TableViewsInstalled, ATableDocumentOpensInTheTableView)
{
    InstallTableViews();
    CQoDocTemplate docTemplate([] { return new CFakeTableDoc; }, nullptr, nullptr, 9302, 1);
    CFakeTableDoc doc;
    CQoChildFrm* frame = docTemplate.CreateNewFrame(&doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(qobject_cast<CFormChildFrm*>(frame), nullptr);
    EXPECT_NE(qobject_cast<CForthView*>(frame->View()), nullptr);
    EXPECT_EQ(doc.FindView(), frame->View());
    EXPECT_EQ(frame->AcceleratorId(), CQoDocTemplate::kResourceId);

    CVrlDoc plain;
    CQoChildFrm* plainFrame = docTemplate.CreateNewFrame(&plain);
    ASSERT_NE(plainFrame, nullptr);
    EXPECT_EQ(qobject_cast<CForthView*>(plainFrame->View()), nullptr);
    delete plainFrame;
    delete frame;

    // A frame that brings its own accelerator table keeps it.
    CQoDocTemplate ownKeys([] { return new CFakeTableDoc; }, [] { return new CFormChildFrm(kFrameId); }, nullptr, 9303, 1);
    CFakeTableDoc keyed;
    CQoChildFrm* keyedFrame = ownKeys.CreateNewFrame(&keyed);
    ASSERT_NE(keyedFrame, nullptr);
    EXPECT_EQ(keyedFrame->AcceleratorId(), kFrameId);
    delete keyedFrame;
    SetDefaultViewMaker({});
    SetDefaultFrameMaker({});
}

} // namespace

// The buttons carry no pictures: one the document gives no caption keeps its own, so no empty
// box shows on the toolbar (the table frames' 刷新).
TEST_F(FormChildFrmTest, ButtonsWithoutADocumentCaptionKeepTheirOwn)
{
    constexpr int kBarId = 9302;
    RegisterFrameToolBar(kBarId, {QoCmd::FileSave, 0, QoCmd::Copy, QoCmd::Refresh, 0, QoCmd::Help});
    CFormChildFrm frame(kBarId);
    QStringList texts;
    for (QAction* action : frame.ToolBar()->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, (QStringList{"保存", "复制", "刷新", "帮助"}));
}

namespace {

// A table document that offers one of the shared document commands.
class RegeneratingDoc : public CFakeTableDoc {
public:
    bool offers = true;
    void GetCommandTip(int commandId, int* hide, QString& text) override
    {
        CQoDoc::GetCommandTip(commandId, hide, text);
        if (offers && commandId == 43029) {
            text = QStringLiteral("重新生成\n重新生成当前时段的记录");
            *hide = 0;
        }
    }
};

QStringList buttonTexts(CFormChildFrm& frame)
{
    QStringList texts;
    for (QAction* action : frame.ToolBar()->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

} // namespace

// The table-document frame carries the shared document commands: a document that offers one
// (the cash flow statement's 重新生成) gets its button, the others see no trace of them.
TEST_F(FormChildFrmTest, TheTableFrameShowsTheSharedCommandsADocumentOffers)
{
    InstallTableViews();
    for (bool offers : {true, false}) {
        SCOPED_TRACE(offers);
        RegeneratingDoc doc;
        doc.offers = offers;
        CFormChildFrm frame(CQoDocTemplate::kResourceId);
        frame.SetDocument(&doc);
        frame.SetupToolBar(frame.ToolBar());
        const QStringList texts = buttonTexts(frame);
        EXPECT_EQ(texts.contains(QStringLiteral("重新生成")), offers) << texts.join(' ').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("刷新")));
        EXPECT_FALSE(texts.contains(QString())) << "a button without caption";
        frame.SetDocument(nullptr);
    }
    SetDefaultViewMaker({});
    SetDefaultFrameMaker({});
}
