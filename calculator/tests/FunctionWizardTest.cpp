/*
 * Checks the function wizard from its data up to its dialog. The catalogue tests build the
 * category tree for a place of use, read it back through root, node and function indexes, and put
 * the ledger names to ParseLedgerFuncCode, so that what is offered can also be decoded. The dialog
 * tests set a formula, show the dialog, fill rows or click a picker, and let CheckAndAccept
 * compose the call or refuse it with a message and a new focus. The categories depend on the
 * modules registered with the application, which the fixture builds anew for each test.
 */
#include "calculator/CaculateChild.h"
#include "calculator/FunctionCatalogue.h"
#include "calculator/FunctionDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/Help.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/tests/PrintQString.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

// A module whose code picker answers with what it was asked.
class PickerModule : public CQoDataType {
public:
    explicit PickerModule(int id) : m_id(id) {}
    void RegisterTemplates() override { SetIdentity(m_id, QStringLiteral("模块%1").arg(m_id), 0); }
    QString FormatCode(const QString& text, int kind) override
    {
        // The text goes in last, so a percent sign in it is not read as a place marker. Module 1
        // asked with kind 0 and "10" answers "1选0:10", which tells who was asked and with what.
        return QStringLiteral("%1选%2:%3").arg(m_id).arg(kind).arg(text);
    }

private:
    int m_id;
};

// An application with the modules 1, 2, 4 and 5 registered.
class FunctionWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        app = std::make_unique<CQolt>();
        for (int id : {1, 2, 4, 5})
            (new PickerModule(id))->Register();
    }
    void TearDown() override { app.reset(); }

    // Keeps the order and the repeats of the roots, so comparisons with it fix the sequence of the
    // categories and not just their presence.
    static QStringList rootTexts(const CQoFunctionCatalogue& catalogue)
    {
        QStringList texts;
        for (int root : catalogue.Roots())
            texts << catalogue.Nodes()[root].text;
        return texts;
    }

    // The function names under a root node.
    static QStringList namesUnder(const CQoFunctionCatalogue& catalogue, int node)
    {
        QStringList names;
        const auto& n = catalogue.Nodes()[node];
        // A node without a function has a negative index and adds no name itself. A name comes
        // before those of the node's children, so the list follows the tree from top to bottom.
        if (n.function >= 0)
            names << catalogue.Functions()[n.function].name;
        for (int child : n.children)
            names << namesUnder(catalogue, child);
        return names;
    }

    // Finds the nth root with this text, counted from 0. The counter drops only at a match,
    // because && stops at a different text: with nth 1 the first match leaves 0 and the second is
    // returned. Too few matches give -1.
    static int rootOf(const CQoFunctionCatalogue& catalogue, const QString& text, int nth = 0)
    {
        for (int root : catalogue.Roots()) {
            if (catalogue.Nodes()[root].text == text && nth-- == 0)
                return root;
        }
        return -1;
    }

    std::unique_ptr<CQolt> app;
    MessageRecorder rec;
};

// The last text stands twice because the catalogue has two roots of that name, one for each
// indicator book. They differ by position alone, so rootOf needs its nth argument for the second.
const QStringList kFamilies = {"会计复式账簿取数函数", "会计单式账簿取数函数", "现金流量账取数函数", "预算指标取数函数",
                               "预算指标取数函数"};

} // namespace

// An unset slot holds -1 and is not counted by ParamCount. The const objects have no initializer,
// which compiles only while the types initialise their own members.
TEST(FunctionRecords, StartWithoutParametersAndWithoutPicker)
{
    const QOFUN function;
    for (int param : function.params)
        EXPECT_EQ(param, -1);
    EXPECT_EQ(function.required, 0);
    EXPECT_EQ(function.ParamCount(), 0);
    const QOFUNCS param;
    EXPECT_EQ(param.pickerType, -1);
    EXPECT_EQ(param.pickerKind, -1);
}

TEST_F(FunctionWizardTest, EachPlaceOffersItsCategories)
{
    const QStringList others = {"报表取数函数", "资产取数函数", "工资取数函数", "存货取数函数", "取科目名称函数",
                                "数据文件信息函数", "数学函数", "基础函数"};
    // One object is rebuilt for place after place; the exact comparisons of the roots hold only if
    // Build drops what the previous place left.
    CQoFunctionCatalogue catalogue;
    catalogue.Build(QoWizardReport);
    EXPECT_EQ(catalogue.Params().size(), 77);
    EXPECT_EQ(rootTexts(catalogue), (kFamilies + others)) << "no voucher functions in a report";

    catalogue.Build(QoWizardVoucherTpl);
    EXPECT_EQ(rootTexts(catalogue), (kFamilies + QStringList{"会计凭证取数函数"} + others));

    catalogue.Build(QoWizardColumnValue);
    EXPECT_EQ(rootTexts(catalogue), (QStringList{"数学函数", "基础函数"}));

    catalogue.Build(QoWizardSummary);
    EXPECT_EQ(rootTexts(catalogue), (kFamilies + QStringList{"数学函数", "基础函数"}));
    // A summary keeps the families but loses govc, which the first family has in a voucher
    // template. A name that is not offered gives -1.
    EXPECT_EQ(catalogue.FindFunction(QStringLiteral("govc")), -1);
    EXPECT_TRUE(catalogue.Params()[7].help.contains(QStringLiteral("A0：本期")));
    for (int root : catalogue.Roots()) {
        if (!kFamilies.contains(catalogue.Nodes()[root].text))
            continue;
        // Taken by value because ParseLedgerFuncCode overwrites its first argument. With false as
        // the last argument it leaves the bare main code there, which in a summary must be y, f or
        // n; the copy in name keeps the spelling for the failure text.
        for (QString main : namesUnder(catalogue, root)) {
            const QString name = main;
            QString direction, kind, digits;
            int book = 0, measure = 0;
            ASSERT_TRUE(ParseLedgerFuncCode(main, direction, kind, digits, book, measure, false)) << name.toStdString();
            EXPECT_TRUE(main == u"y" || main == u"f" || main == u"n") << name.toStdString();
        }
    }

    // Without the accounting module there is no accounting family.
    app.reset();
    // The old application is destroyed before this line; a plain assignment would construct the
    // second while the first is still alive.
    app = std::make_unique<CQolt>();
    (new PickerModule(2))->Register();
    catalogue.Build(QoWizardReport);
    EXPECT_EQ(rootTexts(catalogue).first(), QStringLiteral("会计单式账簿取数函数"));
    EXPECT_EQ(rootTexts(catalogue).count(QStringLiteral("预算指标取数函数")), 0);
}

TEST_F(FunctionWizardTest, LedgerNamesAreThoseTheLedgerFunctionsDecode)
{
    CQoFunctionCatalogue catalogue;
    catalogue.Build(QoWizardVoucherTpl);
    const QStringList family1 = namesUnder(catalogue, rootOf(catalogue, kFamilies[0]));
    for (const char* name : {"yc", "y", "ydc", "yd", "tc", "t", "tdc", "td", "f", "fd", "n", "nd", "z", "zd", "q", "qd",
                             "tl", "tld", "tll", "tlld", "k", "kd", "slyc", "wbfd", "govc"})
        EXPECT_TRUE(family1.contains(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(namesUnder(catalogue, rootOf(catalogue, kFamilies[1])).contains(QStringLiteral("xmslfd")));
    EXPECT_TRUE(namesUnder(catalogue, rootOf(catalogue, kFamilies[2])).contains(QStringLiteral("xjnd")));
    // The second indicator book has what the first has: amounts with y, f and n.
    EXPECT_EQ(namesUnder(catalogue, rootOf(catalogue, kFamilies[4], 1)),
              (QStringList{"yzyc", "yzy", "yzydc", "yzyd", "yzf", "yzfd", "yzn", "yznd"}));
    // Both indicator books take the same eight endings, yc, y, ydc, yd, f, fd, n and nd, after
    // "zb" here and after "yz" above.
    EXPECT_EQ(namesUnder(catalogue, rootOf(catalogue, kFamilies[3], 0)),
              (QStringList{"zbyc", "zby", "zbydc", "zbyd", "zbf", "zbfd", "zbn", "zbnd"}));

    // Every generated ledger name decodes, in its own spelling.
    int checked = 0;
    for (int root : catalogue.Roots()) {
        const QString text = catalogue.Nodes()[root].text;
        if (!kFamilies.contains(text) && text != u"资产取数函数" && text != u"存货取数函数")
            continue;
        for (const QString& name : namesUnder(catalogue, root)) {
            if (name == u"govc" || name == u"gda" || name == u"cha")
                continue;
            // With true as the last argument the parser writes the canonical spelling back into
            // this copy. A family name must already be canonical; asset and stock names need only
            // decode.
            QString canonical = name;
            QString direction, kind, digits;
            int book = 0, measure = 0;
            EXPECT_TRUE(ParseLedgerFuncCode(canonical, direction, kind, digits, book, measure, true)) << name.toStdString();
            if (kFamilies.contains(text)) {
                EXPECT_EQ(canonical, name);
            }
            ++checked;
        }
    }
    // Guards the loop itself: if the roots were renamed or empty, the checks inside would pass by
    // never running.
    EXPECT_GT(checked, 150);
}

TEST_F(FunctionWizardTest, ComposesTheCallFromTheFilledRows)
{
    CQoFunctionDlg dlg;
    dlg.SetFormula(QStringLiteral("round("));
    // In Qt isVisible is true only when the parents are shown too, so the row checks below need
    // the dialog on screen.
    dlg.show();
    ASSERT_NE(dlg.SelectedFunction(), nullptr);
    EXPECT_EQ(dlg.SelectedFunction()->name, QStringLiteral("round"));
    EXPECT_EQ(dlg.RowLabel(0)->text(), QStringLiteral("数值表达式："));
    EXPECT_EQ(dlg.RowLabel(1)->text(), QStringLiteral("小数位数："));
    EXPECT_TRUE(dlg.RowEdit(1)->isVisible());
    EXPECT_FALSE(dlg.RowEdit(2)->isVisible());
    EXPECT_FALSE(dlg.RowButton(0)->isVisible());
    EXPECT_FALSE(dlg.RowButton(1)->isVisible());
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("应至少指定前1个参数！")});
    // Asks the dialog for its own focus child, which Qt knows even while the window is inactive,
    // so the check does not depend on the desktop.
    EXPECT_EQ(dlg.focusWidget(), dlg.RowEdit(0));

    struct Case {
        const char* function;
        QStringList rows;
        const char* formula; // empty: refused
        const char* message;
        int focusRow;
    };
    // Surrounding blanks are cut and empty rows after the last filled one are dropped, but an
    // empty row before it keeps its comma: a, blank, c gives strrepl(a,,c), so c stays third. With
    // a alone the rows end at 1 of the 3 required, and the focus goes to row 1, the first empty
    // one.
    const Case cases[] = {
        {"iif", {"a>1", "1", "2"}, "iif(a>1,1,2)", "", -1},
        {"strrepl", {"a", "", "c"}, "strrepl(a,,c)", "", -1},
        {"strrepl", {"a", "", ""}, "", "应至少指定前3个参数！", 1},
        {"yc", {" 504 "}, "yc(504)", "", -1},
        {"changeday", {"20230415"}, "changeday(20230415)", "", -1},
        {"date", {}, "date()", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Recorder and dialog are shared by the cases. Old messages are dropped here and the
        // surplus rows emptied below, or text from one case would reach the next formula.
        rec.messages.clear();
        ASSERT_TRUE(dlg.Tree()->SelectItemByKey(nullptr, QString::fromLatin1(c.function)));
        for (int row = 0; row < CQoFunctionDlg::kRows; ++row)
            dlg.RowEdit(row)->setText(row < c.rows.size() ? c.rows[row] : QString());
        const bool accepted = dlg.CheckAndAccept() != 0;
        EXPECT_EQ(accepted, *c.formula != 0);
        if (accepted) {
            EXPECT_EQ(dlg.Formula(), QString::fromLatin1(c.formula));
            EXPECT_TRUE(rec.messages.isEmpty());
        } else {
            EXPECT_EQ(rec.messages, QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(dlg.focusWidget(), dlg.RowEdit(c.focusRow));
        }
    }
    ASSERT_TRUE(dlg.Tree()->SelectItemByKey(nullptr, QStringLiteral("changeday")));
    EXPECT_TRUE(dlg.RowEdit(0)->isVisible());
    EXPECT_FALSE(dlg.RowEdit(1)->isVisible());
}

TEST_F(FunctionWizardTest, OpensOnTheFormulasFunctionAndOffersTheModulesPickers)
{
    CQoFunctionDlg dlg;
    // Two calls stand in the formula, and the first one decides what is selected.
    dlg.SetFormula(QStringLiteral("yc(\"1001\")+yd(\"1002\")"));
    dlg.show();
    const QList<QTreeWidgetItem*> selected = dlg.Tree()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->text(0), QStringLiteral("yc 期初"));
    EXPECT_EQ(dlg.RowLabel(0)->text(), QStringLiteral("会计科目："));
    EXPECT_TRUE(dlg.HelpText().startsWith(QStringLiteral("以科目代码表示，可以是一个表达式。")));
    EXPECT_TRUE(dlg.RowButton(0)->isVisible());
    EXPECT_FALSE(dlg.RowButton(1)->isVisible()) << "时间 has no picker";

    dlg.RowEdit(0)->setText(QStringLiteral("10"));
    dlg.RowButton(0)->click();
    // The row's text went to FormatCode and the answer replaced it: module 1, kind 0, text "10".
    // The focus then returns to the row.
    EXPECT_EQ(dlg.RowEdit(0)->text(), QStringLiteral("1选0:10"));
    EXPECT_EQ(dlg.focusWidget(), dlg.RowEdit(0));
    // Leaves a picture beside the test program; the result of save is not checked, so a folder
    // without write access does not fail the test.
    dlg.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("function_wizard.png")));

    // A ledger name in another spelling opens on its canonical item.
    CQoFunctionDlg other;
    other.SetFormula(QStringLiteral("CYD(1)"));
    other.show();
    ASSERT_EQ(other.Tree()->selectedItems().size(), 1);
    EXPECT_EQ(other.Tree()->selectedItems().first()->text(0), QStringLiteral("ydc 期初"));

    // An unknown name selects nothing and opens the first category.
    CQoFunctionDlg unknown;
    unknown.SetFormula(QStringLiteral("nosuch(1)"));
    unknown.show();
    EXPECT_TRUE(unknown.Tree()->selectedItems().isEmpty());
    EXPECT_TRUE(unknown.Tree()->topLevelItem(0)->isExpanded());
    EXPECT_EQ(unknown.CheckAndAccept(), 0);
    EXPECT_EQ(rec.messages.last(), QStringLiteral("未选择函数"));
    EXPECT_EQ(unknown.focusWidget(), unknown.Tree());
}

// The tree shows a closed folder on each item and an open one while an item is expanded; Help
// asked of the tree is the wizard's help.
TEST_F(FunctionWizardTest, TheTreeShowsFoldersAndPassesHelpToTheWizard)
{
    CQoFunctionDlg dlg;
    dlg.SetFormula(QStringLiteral("nosuch(1)"));
    dlg.show();
    CQoFunctionTree* tree = dlg.Tree();
    // 500 and 501 map to the image positions 0 and 1, closed and open, which GetItemImage returns
    // below.
    EXPECT_EQ(tree->GetIconIndex(500), 0);
    EXPECT_EQ(tree->GetIconIndex(501), 1);
    ASSERT_GE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* first = tree->topLevelItem(0);
    QTreeWidgetItem* second = tree->topLevelItem(1);
    ASSERT_GT(first->childCount(), 0);
    EXPECT_EQ(tree->GetItemImage(first), 1) << "opened at the start";
    EXPECT_EQ(tree->GetItemImage(second), 0);
    EXPECT_EQ(tree->GetItemImage(first->child(0)), 0);
    // The image must follow the state both ways, not just be set once at the start.
    first->setExpanded(false);
    second->setExpanded(true);
    EXPECT_EQ(tree->GetItemImage(first), 0);
    EXPECT_EQ(tree->GetItemImage(second), 1);

    QList<QWidget*> helpedFor;
    QoHelpHooks hooks;
    hooks.helpTopics = [&](QWidget* parent, const QString&) { helpedFor << parent; };
    // The hook holds helpedFor by reference, so the old hooks must be back before that list goes
    // out of scope. The checks in between are EXPECT, since a failing ASSERT would return early
    // and leave the hook in place.
    const QoHelpHooks old = SetQoHelpHooks(hooks);
    EXPECT_TRUE(tree->RunCommand(QoCmd::Help));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the call is recorded while the hook is
    // still set.
    QCoreApplication::sendEvent(tree, &f1);
    SetQoHelpHooks(old);
    EXPECT_EQ(helpedFor, (QList<QWidget*>{&dlg, &dlg}));
}
