#include "importers/ConversionRun.h"
#include "importers/ConversionSteps.h"

#include "accounts/CwDataType.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Opr.h"
#include "shell/QoDataType.h"
#include "sysadmin/GlDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

TEST(ConversionStepsTest, ItemCodesAreKeptOnlyWhenAllAreDigits)
{
    const struct {
        QStringList source;
        QStringList expected;
    } cases[] = {
        {{"001", "002", "010"}, {"001", "002", "010"}},
        {{"A1", "B2"}, {"01", "02"}},
        {{"01", "B2", "03"}, {"01", "02", "03"}},
        // An empty code would give an item nobody can name.
        {{"01", ""}, {"01", "02"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertedItemCodes(c.source), c.expected) << c.source.join(u',').toStdString();

    QStringList hundred;
    for (int n = 0; n < 100; ++n)
        hundred << QStringLiteral("X%1").arg(n);
    const QStringList codes = ConvertedItemCodes(hundred);
    EXPECT_EQ(codes.first(), QStringLiteral("001"));
    EXPECT_EQ(codes.last(), QStringLiteral("100"));
}

TEST(ConversionStepsTest, OpeningsAndLineAmounts)
{
    const struct {
        double amount, quantity, foreign;
        bool written;
    } openings[] = {
        {0, 5, 0, true}, {0.0005, 0, 0, false}, {-0.002, 0, 0, true}, {0, 0, -0.5, true}, {0, 0, 0, false},
    };
    for (const auto& o : openings)
        EXPECT_EQ(IsOpeningWorthWriting(o.amount, o.quantity, o.foreign), o.written)
            << o.amount << ' ' << o.quantity << ' ' << o.foreign;

    const struct {
        double debit, credit;
        int direction;
        double amount;
    } lines[] = {
        {0.5, 0, 1, 0.5}, {0, 100, -1, 100}, {-30, 0, 1, -30}, {0.0005, 20, -1, 19.9995}, {0, -40, -1, -40},
    };
    for (const auto& l : lines) {
        int direction = 0;
        double amount = 0;
        ConvertLineAmount(l.debit, l.credit, direction, amount);
        EXPECT_EQ(direction, l.direction) << l.debit << ' ' << l.credit;
        EXPECT_DOUBLE_EQ(amount, l.amount) << l.debit << ' ' << l.credit;
    }
}

namespace {

class ConversionStepsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        ASSERT_TRUE(dir.isValid());
        // The new files get the real modules' tables and first rows.
        InstallManagementModule();
        InstallAccountingModules();
        app = std::make_unique<CQolt>();
        app->RegisterDataTypes();
        unitFolder = dir.filePath(QStringLiteral("单位甲"));
    }

    // Converts 2022 with the converter and opens the new file.
    void convert(const QoYearConverter& converter)
    {
        const CCwChgRunResult result = RunConversion(unitFolder, {2022}, QStringLiteral("abc123"), converter);
        ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
        ASSERT_TRUE(db.Open(unitFolder + QStringLiteral("/2022.vqd"), CQoConnInfo(QoDbLocal)));
    }

    void TearDown() override
    {
        db.Close();
        app.reset();
        for (const int id : {QoModuleManagement, QoModuleAccounting, QoModuleCashier})
            SetDataTypeMaker(id, nullptr);
    }

    QStringList operators()
    {
        QStringList columns[2];
        db.QueryColumns(QStringLiteral("Select OPNO, NA From %1 Order By OPNO").arg(COpr().GetTableName(0)), columns,
                        2);
        QStringList out;
        for (int i = 0; i < columns[0].size(); ++i)
            out << columns[0][i] + u' ' + columns[1][i];
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<CQolt> app;
    QString unitFolder;
    CQodbs db{QoDbLocal};
};

} // namespace

TEST_F(ConversionStepsFileTest, UnitNameAndOperatorsGoIntoTheNewFile)
{
    CCwChgOperators written;
    convert([&written](CQodbs* target, int, QStringList&) {
        // A name with an apostrophe, longer than the column takes.
        return WriteConvertedUnitName(target, QStringLiteral("O'Neil 单位") + QString(40, u'甲'),
                                      QStringLiteral("/data/kis/单位乙.AIS")) &&
               WriteConvertedOperators(target,
                                       {QStringLiteral("张三"), QStringLiteral(" "), QStringLiteral("李四"),
                                        QStringLiteral("张三"), QStringLiteral("王五")},
                                       written);
    });
    EXPECT_EQ(db.GetText(QStringLiteral("NA From SysTab")), (QStringLiteral("O'Neil 单位") + QString(40, u'甲')).left(40));
    EXPECT_EQ(operators(), (QStringList{QStringLiteral("101 张三"), QStringLiteral("102 李四"), QStringLiteral("103 王五")}));
    EXPECT_EQ(written.CodeOf(QStringLiteral("李四")), QStringLiteral("102"));
    EXPECT_EQ(written.CodeOf(QStringLiteral("赵六")), QString());
}

TEST_F(ConversionStepsFileTest, NoNamesLeaveOnlyTheAdministratorTheRunAdds)
{
    CCwChgOperators written;
    convert([&written](CQodbs* target, int, QStringList&) {
        return WriteConvertedUnitName(target, QStringLiteral("  "), QStringLiteral("C:\\账套\\单位乙.AIS")) &&
               WriteConvertedOperators(target, {}, written);
    });
    EXPECT_EQ(db.GetText(QStringLiteral("NA From SysTab")), QStringLiteral("单位乙"));
    EXPECT_EQ(operators(), QStringList{QStringLiteral("101 管理员")});
}
