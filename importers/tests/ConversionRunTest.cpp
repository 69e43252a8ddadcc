#include "importers/ConversionRun.h"
#include "importers/tests/ConvertedYearChecks.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "shell/Opr.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>
#include <utility>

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
    EXPECT_EQ(ConvertedOperators(db), (QStringList{QStringLiteral("101 管理员"), QStringLiteral("102 张三2022")}));
    QStringList stored;
    db.QueryColumns(QStringLiteral("Select PSD From %1 Where OPNO='101'").arg(operatorsTable()), &stored, 1);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("ABC123"), stored[0]));
    QStringList other;
    db.QueryColumns(QStringLiteral("Select PSD From %1 Where OPNO='102'").arg(operatorsTable()), &other, 1);
    EXPECT_FALSE(VerifyPassword(QStringLiteral("abc123"), other.value(0)));
}

// A data file of a year found in the folder is replaced only with the operator's consent, and
// only by a complete successor: without consent nothing is converted; with it, a year that
// fails keeps its file as it was, and a year converted sends the old file to the trash whole.
// With consent the list of the earlier run goes to the trash too, listed or not.
TEST_F(ConversionRunTest, AnExistingFileIsReplacedOnlyWithConsentAndByACompleteSuccessor)
{
    const struct {
        const char* name;
        bool consent;
        bool converts;
        bool replaced;
    } cases[] = {
        {"without consent", false, true, false},
        {"with consent, the year failing", true, false, false},
        {"with consent", true, true, true},
    };
    // Each round's trash is a folder of its own; the cases after this one find their own again.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const auto restoreDataHome = qScopeGuard([&dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString trash = dir.filePath(QStringLiteral("trash%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(trash));
        qputenv("XDG_DATA_HOME", QFile::encodeName(trash));
        ASSERT_TRUE(QDir(unitFolder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(unitFolder));
        const QByteArray oldBooks = QByteArray("kept as it is: ") + c.name;
        const QByteArray oldList = QByteArray("2019年度：\n    凭证 2019-01 记-1：借贷不平衡\n");
        for (const auto& [name, bytes] : {std::pair {QStringLiteral("/2020.vqd"), oldBooks},
                                          std::pair {QStringLiteral("/转换清单.txt"), oldList}}) {
            QFile old(unitFolder + name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(bytes);
        }
        bool called = false;
        const CCwChgRunResult result = RunConversion(
            unitFolder, {2020}, QStringLiteral("abc123"),
            [&called, &c](CQodbs* target, int, QStringList&) {
                called = true;
                if (!c.converts)
                    target->SetErrorText(QStringLiteral("源数据读取失败"));
                return c.converts;
            },
            c.consent);
        EXPECT_EQ(called, c.consent);
        EXPECT_EQ(result.converted, c.replaced ? QList<int>{2020} : QList<int>{});
        EXPECT_EQ(result.failed.contains(2020), !c.replaced);

        QFile year(unitFolder + QStringLiteral("/2020.vqd"));
        ASSERT_TRUE(year.open(QIODevice::ReadOnly));
        const QByteArray now = year.readAll();
        year.close();
        QFile trashed(trash + QStringLiteral("/Trash/files/2020.vqd"));
        if (c.replaced) {
            EXPECT_NE(now, oldBooks);
            CQodbs db(QoDbLocal);
            ASSERT_TRUE(db.Open(year.fileName(), CQoConnInfo(QoDbLocal)));
            EXPECT_EQ(ConvertedOperators(db), QStringList{QStringLiteral("101 管理员")});
            ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
            EXPECT_EQ(trashed.readAll(), oldBooks);
        } else {
            EXPECT_EQ(now, oldBooks);
            EXPECT_FALSE(trashed.exists());
        }
        // Nothing is listed this time: with consent the earlier list is gone, to the trash.
        EXPECT_EQ(QFileInfo::exists(unitFolder + QStringLiteral("/转换清单.txt")), !c.consent);
        QFile list(trash + QStringLiteral("/Trash/files/转换清单.txt"));
        EXPECT_EQ(list.exists(), c.consent);
        if (c.consent) {
            ASSERT_TRUE(list.open(QIODevice::ReadOnly));
            EXPECT_EQ(list.readAll(), oldList);
        }
    }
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
