#include "importers/ConversionRun.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "shell/Opr.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

class ConversionRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        ASSERT_TRUE(dir.isValid());
        app = std::make_unique<CQolt>();
        app->RegisterDataTypes();
        unitFolder = dir.filePath(QStringLiteral("单位甲"));
    }

    QString operatorsTable() const { return COpr().GetTableName(0); }

    // The operators of a converted file, as "code name".
    QStringList operators(CQodbs& db)
    {
        QStringList columns[2];
        db.QueryColumns(QStringLiteral("Select OPNO, NA From %1 Order By OPNO").arg(operatorsTable()), columns, 2);
        QStringList out;
        for (int i = 0; i < columns[0].size(); ++i)
            out << columns[0][i] + u' ' + columns[1][i];
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<CQolt> app;
    QString unitFolder;
};

} // namespace

TEST_F(ConversionRunTest, EachYearGetsItsFileAndAFailedYearLeavesNone)
{
    // The converter writes its operators in place of the defaults; 2021 fails half way, 2022
    // passes one row over.
    const QoYearConverter convert = [this](CQodbs* target, int year, QStringList& passedOver) {
        if (!target->Execute(QStringLiteral("Delete From ") + operatorsTable()))
            return false;
        if (!target->Execute(QStringLiteral("Insert Into %1 (OPNO,NA,PSD) Values ('102','张三%2','!')")
                                 .arg(operatorsTable())
                                 .arg(year)))
            return false;
        if (year == 2021) {
            target->SetErrorText(QStringLiteral("源数据读取失败"));
            return false;
        }
        if (year == 2022)
            passedOver << QStringLiteral("凭证 2022-03 记-5：日期20230105不在本年度");
        return true;
    };
    const CCwChgRunResult result =
        RunConversion(unitFolder, {2020, 2021, 2022}, QStringLiteral("abc123"), convert);
    EXPECT_EQ(result.converted, (QList<int>{2020, 2022}));
    ASSERT_EQ(result.failed.size(), 1);
    EXPECT_TRUE(result.failed.value(2021).contains(QStringLiteral("源数据读取失败")));

    // Nothing else is left in the folder: no file of 2021, no temporary file.
    QStringList files = QDir(unitFolder).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("2020.vqd"), QStringLiteral("2022.vqd"), QStringLiteral("转换清单.txt")}));

    QFile list(result.listFile);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString listed = QString::fromUtf8(list.readAll());
    EXPECT_TRUE(listed.contains(QStringLiteral("2022年度")));
    EXPECT_TRUE(listed.contains(QStringLiteral("记-5")));
    const QString message = result.Message();
    EXPECT_TRUE(message.contains(QStringLiteral("转换完毕，有1条数据未转换，见“%1”。").arg(result.listFile)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("下列年度未能转换：2021"))) << message.toStdString();

    // The administrator was added where the converter gave none, with the password typed.
    CQodbs db(QoDbLocal);
    ASSERT_TRUE(db.Open(unitFolder + QStringLiteral("/2022.vqd"), CQoConnInfo(QoDbLocal)));
    EXPECT_EQ(operators(db), (QStringList{QStringLiteral("101 管理员"), QStringLiteral("102 张三2022")}));
    QStringList stored;
    db.QueryColumns(QStringLiteral("Select PSD From %1 Where OPNO='101'").arg(operatorsTable()), &stored, 1);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("ABC123"), stored[0]));
    QStringList other;
    db.QueryColumns(QStringLiteral("Select PSD From %1 Where OPNO='102'").arg(operatorsTable()), &other, 1);
    EXPECT_FALSE(VerifyPassword(QStringLiteral("abc123"), other.value(0)));
}

TEST_F(ConversionRunTest, AnExistingFileIsNeverReplaced)
{
    ASSERT_TRUE(QDir().mkpath(unitFolder));
    QFile old(unitFolder + QStringLiteral("/2020.vqd"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept as it is");
    old.close();
    bool called = false;
    const CCwChgRunResult result =
        RunConversion(unitFolder, {2020}, QStringLiteral("abc123"), [&called](CQodbs*, int, QStringList&) {
            called = true;
            return true;
        });
    EXPECT_FALSE(called);
    EXPECT_TRUE(result.converted.isEmpty());
    EXPECT_TRUE(result.failed.contains(2020));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("kept as it is"));
}

TEST_F(ConversionRunTest, TheTargetFolderIsChecked)
{
    const QString target = dir.filePath(QStringLiteral("目标"));
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/在用")));
    ASSERT_TRUE(QFile::link(dir.path(), target + QStringLiteral("/链接")));
    const struct {
        QString target;
        QString unit;
        QString open;
        QString refusal;
    } cases[] = {
        {QString(), QStringLiteral("甲"), QString(), QStringLiteral("没有指定目标账套位置！")},
        {QStringLiteral("  "), QStringLiteral("甲"), QString(), QStringLiteral("没有指定目标账套位置！")},
        {target, QStringLiteral("/:*"), QString(), QStringLiteral("核算单位名称不能用作文件夹名！")},
        {target, QStringLiteral(".."), QString(), QStringLiteral("核算单位名称不能用作文件夹名！")},
        {target, QStringLiteral("."), QString(), QStringLiteral("核算单位名称不能用作文件夹名！")},
        {target, QStringLiteral("在用"), target + QStringLiteral("/在用/2024.vqd"),
         QStringLiteral("文件夹“%1”中有正在使用的数据文件！").arg(target + QStringLiteral("/在用"))},
        // Deeper down is inside the folder too.
        {target, QStringLiteral("在用"), target + QStringLiteral("/在用/旧/2023.vqd"),
         QStringLiteral("文件夹“%1”中有正在使用的数据文件！").arg(target + QStringLiteral("/在用"))},
        {target, QStringLiteral("链接"), QString(), QStringLiteral("指定的账套夹不正确！")},
    };
    for (const auto& c : cases) {
        QString folder = QStringLiteral("old");
        EXPECT_EQ(CheckConversionTarget(c.target, c.unit, c.open, folder), c.refusal) << c.unit.toStdString();
        EXPECT_TRUE(folder.isEmpty());
    }
    QString folder;
    EXPECT_EQ(CheckConversionTarget(target + u'/', QStringLiteral("单位/甲"), target + QStringLiteral("/在用/2024.vqd"), folder),
              QString());
    EXPECT_EQ(folder, target + QStringLiteral("/单位甲"));
    // A folder whose name only begins like the open file's folder does not hold it.
    EXPECT_EQ(CheckConversionTarget(target, QStringLiteral("在"), target + QStringLiteral("/在用/2024.vqd"), folder), QString());
}
