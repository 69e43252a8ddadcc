/*
 * Checks what the management module offers the shell: its tables, rights, functions and tree
 * branch, and what it refuses an ordinary operator. Every case starts from reset settings with the
 * product's modules registered afresh and module 0 picked out of them. The table, right and
 * function lists are compared whole and in order, so adding or moving an entry in the module means
 * changing the expectation here too. Some cases switch module 1 off and ask again, because part of
 * the offer depends on it.
 */
#include "shell/QoApp.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "controls/lists/QoTreeCtrl.h"
#include "sysadmin/GlDataType.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

namespace {

class GlDataTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        // The management module has to be installed before the registration that the lookup below
        // relies on.
        InstallManagementModule();
        app.RegisterDataTypes();
        // Null if module 0 is absent or of another type; the first case asserts that it is
        // neither.
        gl = dynamic_cast<CGlDataType*>(app.DataTypes().value(0));
    }

    // Needs module 1 registered, since the lookup result is used directly; SetUp has seen to that.
    void setAccountingEnabled(bool on) { FindDataType(1)->SetEnabled(on); }

    // The branch as "group/item" texts.
    QStringList branch()
    {
        // The tree owns the items and dies with this call, so only texts are handed out.
        QTreeWidget tree;
        auto* top = new QTreeWidgetItem(&tree, QStringList(gl->Caption()));
        gl->FillTree(&tree, top);
        QStringList out;
        // Reads exactly two levels, in tree order. A group without items leaves no trace in the
        // result, and the checks on the first five and the last entry rely on the order.
        for (int g = 0; g < top->childCount(); ++g) {
            const QTreeWidgetItem* group = top->child(g);
            for (int i = 0; i < group->childCount(); ++i)
                out << group->text(0) + u'/' + group->child(i)->text(0);
        }
        return out;
    }

    CQolt app;
    CGlDataType* gl = nullptr;
    // Collects the messages shown, so a case can compare their text or prove that there were none.
    MessageRecorder rec;
};

TEST_F(GlDataTypeTest, TheProductRegistersTheManagementModuleFirst)
{
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->ModuleId(), 0);
    EXPECT_EQ(gl->Caption(), QStringLiteral("管理"));
    EXPECT_EQ(gl->ImageId(), 308);

    QList<CQoTable> tables;
    app.GetTables(tables, {0});
    QStringList names;
    // A record type can serve several tables, so the name is asked for with the entry's own table
    // number. Lower case keeps the spelling of names out of the comparison.
    for (const CQoTable& t : tables)
        names << t.record.GetTableName(t.nTab).toLower();
    EXPECT_EQ(names, (QStringList{"systab", "syscstab", "sysprtcs", "opr", "qodw", "hbdw", "pwr", "tabopr", "nomenu", "qovar", "qolog",
                                  "vrlmonth", "qoexcusive", "wbr", "qoincomtax", "qoformlist", "qoformformula", "qoformtopword", "qoformheadnote",
                                  "qopageset", "qofont", "fieldwidth", "cwprg_fz_grp", "cwprg_fz0", "cwprg_fz1",
                                  "cwprg_fz2", "cwprg_fz3", "cwprg_fz4", "cwprg_fz5", "cwprg_fz6", "cwprg_fz7",
                                  "cwprg_fz8", "cwprg_fz9", "cwprg_fz10", "cwprg_fz11", "cwprg_fz12", "cwprg_fz13",
                                  "cwprg_fz14", "gzimage", "wbt"}));
}

TEST_F(GlDataTypeTest, RightsAndFunctionsFollowTheAccountingModule)
{
    QStringList codes;
    QStringList names;
    gl->GetRights(codes, names);
    EXPECT_EQ(codes, (QStringList{"01", "14", "06", "04", "18", "07", "29", "21", "16", "17", "12", "11", "36", "34", "35",
                                  "10", "15", "13"}));
    // Names are found by the position of their code: "18" is at index 4, so its name must be at
    // index 4 as well.
    EXPECT_EQ(names.at(codes.indexOf(QStringLiteral("18"))), QStringLiteral("数据转换"));
    QList<int> numbers;
    QStringList functions;
    gl->GetTaskNames(numbers, functions);
    EXPECT_EQ(numbers, (QList<int>{0, 1, 2, 3, 5, 30, 6, 7, 10, 22, 23, 18, 26, 29, 12, 13, 14, 15, 16, 17, 27, 28, 36,
                                   34, 35, 31, 11}));
    EXPECT_EQ(functions.at(numbers.indexOf(5)), QStringLiteral("建新年度数据文件"));

    // Without the accounting books the conversion is neither a right nor a function.
    setAccountingEnabled(false);
    // Emptied so that nothing left from the first call can decide the checks on the second.
    codes.clear();
    names.clear();
    gl->GetRights(codes, names);
    EXPECT_FALSE(codes.contains(QStringLiteral("18")));
    // The name has to go together with its code, or every later name would belong to the wrong
    // right.
    EXPECT_EQ(codes.size(), names.size());
    numbers.clear();
    functions.clear();
    gl->GetTaskNames(numbers, functions);
    EXPECT_FALSE(numbers.contains(18));
}

TEST_F(GlDataTypeTest, TheBranchHidesTheUnitsItemAndTheExchangeItemsWithoutAccounting)
{
    const QStringList items = branch();
    EXPECT_EQ(items.mid(0, 5), (QStringList{"设置/操作环境注册", "设置/建立新数据文件", "设置/数据文件信息",
                                            "设置/数据访问权限", "设置/月结"}));
    // Group accounting is off in this product, so the units item stays hidden.
    EXPECT_FALSE(items.contains(QStringLiteral("角色/内部核算单位")));
    EXPECT_TRUE(items.contains(QStringLiteral("角色/外币汇率")));
    EXPECT_TRUE(items.contains(QStringLiteral("数据/数据提供")));
    EXPECT_TRUE(items.contains(QStringLiteral("数据/导出标准接口数据")));
    EXPECT_EQ(items.last(), QStringLiteral("工具/薪酬所得税计税器"));

    setAccountingEnabled(false);
    const QStringList without = branch();
    for (const char* text : {"数据/导出标准接口数据", "数据/标准接口数据导入", "数据/其他软件数据转换", "数据/数据提供"})
        EXPECT_FALSE(without.contains(QString::fromUtf8(text))) << text;
    // This item sits in the same group as the four that vanished, so the items are hidden singly
    // and the group stays.
    EXPECT_TRUE(without.contains(QStringLiteral("数据/外部数据读取接口")));
}

// The item stays in the branch with its check mark off, and opening it does nothing.
TEST_F(GlDataTypeTest, AnItemWithARightIsRefusedToAnOperatorWithoutIt)
{
    // Set before the branch is filled, as the check marks read below belong to that filling.
    app.SysTab().Operator().SetCode(QStringLiteral("102"));
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList(gl->Caption()));
    gl->FillTree(&tree, top);
    QTreeWidgetItem* info = nullptr;
    // The search is recursive because the item lies below a group. Without a match the pointer
    // stays null and the assertion stops the case.
    for (QTreeWidgetItem* item : tree.findItems(QStringLiteral("数据文件信息"), Qt::MatchExactly | Qt::MatchRecursive))
        info = item;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->data(0, CGlDataType::ItemNumberRole).toInt(), 10003);
    EXPECT_EQ(GetTreeItemCheck(info), 0);
    EXPECT_EQ(gl->OnTreeOpen(info), 0);
    // The refusal is silent: the cleared check mark is the only sign, unlike the new data file
    // item in the next case, which gives a message.
    EXPECT_TRUE(rec.messages.isEmpty());

    // An item without a right opens for him.
    QTreeWidgetItem* calculator = tree.findItems(QStringLiteral("计算器"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(calculator, nullptr);
    EXPECT_EQ(GetTreeItemCheck(calculator), 1);
}

TEST_F(GlDataTypeTest, OnlyTheAdministratorCreatesADataFileFromTheBranch)
{
    app.SysTab().Operator().SetCode(QStringLiteral("102"));
    // The command is run directly, without a tree item, so the refusal does not depend on a check
    // mark.
    EXPECT_EQ(gl->ExecuteTreeCommand(CGlDataType::kBase + 2, CGlDataType::kBase + 2), 0);
    EXPECT_EQ(rec.messages, QStringList(QStringLiteral("只有系统管理员“101”才能建立新数据文件！")));
}

} // namespace
