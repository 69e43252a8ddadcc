#include "shell/tests/ShellDbFixture.h"

#include "codetables/QosetServices.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/FileHelpers.h"
#include "shell/ControlledSets.h"
#include "shell/CtrlDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class ControlledSetsTest : public ShellDbTest {
protected:
    // The parameter rows of a group as "CsN/CsNa/CsVal/Lpo", in order.
    QStringList group(int cs)
    {
        QStringList cols[4];
        db.QueryColumns(QStringLiteral("Select CsN,CsNa,CsVal,Lpo From SysCsTab Where Cs=%1 Order By CsN,CsVal").arg(cs),
                        cols, 4);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringList{cols[0][i], cols[1][i].trimmed(), cols[2][i].trimmed(), cols[3][i].trimmed()}.join(u'/');
        return out;
    }
    void putRow(int cs, int csn, const QString& csna, const QString& csval, const QString& lpo)
    {
        CSysCsTab row;
        ASSERT_TRUE(row.InsertRow(&db, cs, csn, csna, csval, lpo)) << db.GetLastError().toStdString();
    }
    QString kindText() const { return QString::number(kind); }
    // Another account set: a folder beside this data file's, or an account number.
    QString otherSet() const { return isPg() ? QStringLiteral("0002") : dir.filePath(QStringLiteral("../其他")); }
};

// The monitoring setting: the mode is checked, a local master folder may not be this data
// file's own, and its kind must be one that may monitor (none in this product).
TEST_P(ControlledSetsTest, TheMasterSetIsChecked)
{
    struct Case {
        int mode;
        QString folder;
        QString message; // empty: stored
    } cases[] = {
        {3, QString(), "受控许可方式不正确！"},
        {2, otherSet(), "主控账套类型不正确！"},
        {0, QString(), QString()},
        {1, QString(), QString()},
    };
    if (!isPg()) {
        for (const QString& own : {dir.path(), dir.path() + QStringLiteral("/"), QStringLiteral("."), QStringLiteral("./")})
            EXPECT_FALSE(SetMasterSet(&db, 2, own, QString())) << own.toStdString();
        EXPECT_EQ(db.GetLastError(), "主控账套不能是自己！");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const bool stored = SetMasterSet(&db, c.mode, c.folder, QStringLiteral("vkd"));
        EXPECT_EQ(stored, c.message.isEmpty());
        if (!stored) {
            EXPECT_EQ(db.GetLastError(), c.message);
        }
    }
    // The type goes with an empty folder.
    EXPECT_EQ(group(5201), QStringList{kindText() + "/1//"});
}

// Only exactly one row of the kind is a setting; a mode text outside 0..2 counts modulo 3; the
// next store leaves one row.
TEST_P(ControlledSetsTest, TheMasterSetIsReadFromOneRow)
{
    CQoMonitorSetting s;
    GetMasterSetInfo(s, &db);
    EXPECT_EQ(s.mode, 0);
    EXPECT_TRUE(s.folder.isEmpty() && s.type.isEmpty());

    putRow(5201, kind, "5", "模板", "mon");
    putRow(5201, 1 - kind, "1", "别处", "x");
    GetMasterSetInfo(s, &db);
    EXPECT_EQ(s.mode, 2);
    EXPECT_EQ(s.folder, "模板");
    EXPECT_EQ(s.type, "mon");

    putRow(5201, kind, "1", "别的", "mon");
    GetMasterSetInfo(s, &db);
    EXPECT_EQ(s.mode, 0);
    EXPECT_TRUE(s.folder.isEmpty());
    ASSERT_TRUE(SetMasterSet(&db, 1, QString(), QString())) << db.GetLastError().toStdString();
    QStringList rows = group(5201);
    QStringList expected{kindText() + "/1//", QString::number(1 - kind) + "/1/别处/x"};
    rows.sort();
    expected.sort();
    EXPECT_EQ(rows, expected);
}

// The master set's data file of the open year: beside this data file's folder, or the
// account's database.
TEST_P(ControlledSetsTest, MasterDataFileNames)
{
    app->SysTab().SetYear(2024);
    QString name = QStringLiteral("old");
    MasterDataFileName(name, &db);
    EXPECT_TRUE(name.isEmpty());
    putRow(5201, kind, "2", isPg() ? "0002" : "../模板", "mon");
    MasterDataFileName(name, &db);
    const QString expected = isPg() ? QStringLiteral("vqd00022024")
                                    : QDir::cleanPath(dir.filePath(QStringLiteral("../模板"))) + QStringLiteral("/2024.vqd");
    EXPECT_EQ(name, expected);
    // The code tables ask the application for it.
    EXPECT_EQ(GetQosetServices().GetMasterDataFileName(&db), expected);
    EXPECT_EQ(GetTemplateFilePath(), GetDefaultDataFolder() + QStringLiteral("/账模/8.0版"));
}

// The access setting: entries without a folder are dropped, local folders stored relative,
// server accounts as typed, kinds checked; the sets stay whatever the mode.
TEST_P(ControlledSetsTest, AuthorizedSetsAreStoredAndReadBack)
{
    QStringList folders;
    QStringList types;
    EXPECT_EQ(GetAuthorizedSets(&db, folders, types), 0);
    EXPECT_TRUE(folders.isEmpty());

    const QString first = isPg() ? QStringLiteral("0003") : dir.filePath(QStringLiteral("../甲"));
    ASSERT_TRUE(SetAuthorizedSets(&db, 1, {first, QString(), QStringLiteral("0004")}, {"vkd", "wvkd", "WVKD"}))
        << db.GetLastError().toStdString();
    EXPECT_EQ(GetAuthorizedSets(&db, folders, types), 1);
    EXPECT_EQ(folders, (QStringList{isPg() ? QStringLiteral("0003") : QStringLiteral("../甲"), "0004"}));
    EXPECT_EQ(types, (QStringList{"vkd", "WVKD"}));
    EXPECT_EQ(group(5101).first(), "-1/数据访问权限/1/");

    EXPECT_FALSE(SetAuthorizedSets(&db, 2, {"0005"}, {"vqd"}));
    EXPECT_EQ(db.GetLastError(), "vqd：账套类型不正确！");
    EXPECT_FALSE(SetAuthorizedSets(&db, 3, {}, {}));
    EXPECT_EQ(db.GetLastError(), "授权方式不正确！");
    EXPECT_EQ(GetAuthorizedSets(&db, folders, types), 1);
    EXPECT_EQ(folders.size(), 2);
}

// Both settings are stored together or not at all.
TEST_P(ControlledSetsTest, AFailingSecondStoreLeavesTheFirstUnchanged)
{
    ASSERT_TRUE(SetMasterSet(&db, 1, QString(), QString()));
    const QStringList before = group(5201);
    CQoMonitorSetting monitor;
    monitor.mode = 0;
    int inserts = 0;
    const auto previous = CQodbs::SetStatementFault([&inserts](const QString& sql) {
        return sql.contains(QLatin1String("insert into syscstab"), Qt::CaseInsensitive) && ++inserts == 2;
    });
    const bool stored = StoreAccessSettings(&db, monitor, 2, {"0006"}, {"vkd"});
    CQodbs::SetStatementFault(previous);
    EXPECT_FALSE(stored);
    EXPECT_EQ(group(5201), before);
    EXPECT_TRUE(group(5101).isEmpty());
}

// The dialog shows what is stored and checks the grid's rows before storing both settings.
TEST_P(ControlledSetsTest, TheDialogShowsAndStoresTheSettings)
{
    {
        CQoCtrlDlg dlg(&db);
        EXPECT_TRUE(dlg.MonitorMode(0)->isChecked());
        EXPECT_TRUE(dlg.AccessMode(0)->isChecked());
        EXPECT_EQ(dlg.TypeCombo()->count(), 0);
        EXPECT_FALSE(dlg.FolderEdit()->isEnabled());
        EXPECT_FALSE(dlg.Grid()->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.Grid()->Rows(), 2); // the caption row and the blank row
        EXPECT_EQ(dlg.FolderLabel()->text(), isPg() ? "账号：" : "账套夹：");
        EXPECT_EQ(dlg.BrowseButton()->isVisibleTo(&dlg), !isPg());

        dlg.AccessMode(2)->setChecked(true);
        EXPECT_TRUE(dlg.Grid()->isVisibleTo(&dlg));
        dlg.MonitorMode(1)->setChecked(true);
        CCtrldGrid* grid = dlg.Grid();
        const int row = grid->Rows() - 1;
        grid->SetTextMatrix(row, 1, QStringLiteral("0007"));
        EXPECT_EQ(dlg.CheckAndAccept(), 0);
        EXPECT_EQ(rec.messages.last(), "没有选择账套！");
        EXPECT_EQ(grid->Row(), row);
        EXPECT_EQ(grid->Col(), 2);
        EXPECT_TRUE(group(5201).isEmpty());

        grid->SetTextMatrix(row, 2, FormatSetTypeText(kind, "wvkd", "集团财务监控汇总"));
        EXPECT_EQ(dlg.CheckAndAccept(), 1) << rec.messages.join(u'\n').toStdString();
    }
    EXPECT_EQ(group(5201), QStringList{kindText() + "/1//"});
    EXPECT_EQ(group(5101), (QStringList{"-1/数据访问权限/2/", kindText() + "/授权账套/0007/wvkd"}));

    CQoCtrlDlg again(&db);
    EXPECT_TRUE(again.MonitorMode(1)->isChecked());
    EXPECT_TRUE(again.AccessMode(2)->isChecked());
    EXPECT_EQ(again.Grid()->TextMatrix(1, 1), "0007");
    EXPECT_EQ(again.Grid()->TextMatrix(1, 2), isPg() ? "集团财务监控汇总账套(wvkd)" : "集团财务监控汇总账套(*.wvkd)");
}

QOLT_ENGINE_SUITE(ControlledSetsTest);
