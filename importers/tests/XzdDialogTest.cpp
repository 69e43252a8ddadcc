#include "importers/CwChgDlg.h"
#include "importers/CwChgSettings.h"
#include "importers/tests/ConversionDialogFixture.h"
#include "importers/tests/XzdStandIn.h"

#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/Opr.h"
#include "tests/support/ScriptedDialog.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

// The conversion dialog on the SQL Server stand-in, over an open data file of either engine:
// a 新中大 unit and a 农友 account set show in the list and convert into year files that
// "101" logs in to with the password typed.
class XzdDialogTest : public ServerDialogTest<XzdStandInServer> {
protected:
    QString MakeDatabases() override
    {
        // The number goes into the database names, which keeps them apart from those of other
        // tests on the shared server. It is checked with EXPECT because gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        const int n = PgTestServer::shared().nextNumber();
        EXPECT_GT(n, 0);
        unit = QStringLiteral("xzd%1d").arg(n);
        const QString yearly = unit + QStringLiteral("2023");
        standIn.MakeNamed(yearly);
        // The two z_pz tables feed different checks: the 300 in z_pz00 comes back as the opening
        // balance of 1001, and voucher 3 of z_pz04, dated 2023-04-02, as 2023040003. The name in
        // b_qx is the one operator 101 must carry in the year file.
        standIn.Run(yearly, {
            "CREATE TABLE km (kmdm varchar(20), kmmc varchar(40), yefx int)",
            "INSERT INTO km VALUES ('1001','库存现金',1),('4001','实收资本',2)",
            "CREATE TABLE b_qx (XM varchar(20))",
            "INSERT INTO b_qx VALUES ('张三')",
            "CREATE TABLE z_pz00 (j float, d float, wbje float, sl float, kmdm varchar(20), bmry varchar(10), "
            "dwdm varchar(10), proj varchar(10))",
            "INSERT INTO z_pz00 VALUES (300,0,0,0,'1001','','',''),(0,300,0,0,'4001','','','')",
            "CREATE TABLE z_pz04 (pzh int, pzrq timestamp, zy varchar(60), zdy varchar(20), shy varchar(20), fj int, "
            "zkpzfl int, j float, d float, wbje float, sl float, kmdm varchar(20), bmry varchar(10), "
            "dwdm varchar(10), proj varchar(10))",
            "INSERT INTO z_pz04 VALUES (3,'2023-04-02','投入','张三','',0,1,40,0,0,0,'1001','','',''),"
            "(3,'2023-04-02','投入','张三','',0,2,0,40,0,0,'4001','','','')",
        });
        const QString main = QStringLiteral("nongyou%1d").arg(n);
        // The id ties the account set to its own books: with n = 12 it is 127, which names both
        // the database cwdb127 and the schema cwdb127 made below.
        const QString id = QString::number(n * 10 + 7);
        setName = QStringLiteral("农友套%1").arg(n);
        standIn.MakeNamed(main);
        standIn.MakeNamed(QStringLiteral("cwdb") + id);
        standIn.Run(main, {
            "CREATE TABLE cw_users (ID int, RealName varchar(20))",
            "INSERT INTO cw_users VALUES (1,'李四')",
            "CREATE TABLE cw_subject (subjectno varchar(20), subjectname varchar(40), subjecttype int)",
            "INSERT INTO cw_subject VALUES ('1001','库存现金',1),('4001','实收资本',3)",
            "CREATE TABLE cw_account (ID int, AccountName varchar(40), Director varchar(20), "
            "StartAccountDate varchar(20), LastCarryDate varchar(20))",
        });
        standIn.Run(main, QStringLiteral("INSERT INTO cw_account VALUES (%1,'%2','赵','2022-01-01','2022-12-31')").arg(id, setName));
        const QString schema = QStringLiteral("cwdb") + id;
        standIn.Run(main, QStringLiteral("CREATE SCHEMA %1").arg(schema));
        standIn.Run(main, QStringLiteral("CREATE TABLE %1.cw_subject (id int, subjectno varchar(20), subjectname varchar(40), "
                                       "subjecttype int)").arg(schema));
        // Both keys of a subject matter: cw_subjectsum refers to it by id, cw_entry by subjectno.
        standIn.Run(main, QStringLiteral("INSERT INTO %1.cw_subject VALUES (1,'1001','库存现金',1),(2,'4001','实收资本',3)")
                            .arg(schema));
        standIn.Run(main, QStringLiteral("CREATE TABLE %1.cw_subjectsum (subjectid int, yearmonth varchar(6), "
                                       "beginbalance float)").arg(schema));
        // Amounts are signed in these books, so 60 and -60 cancel out, as do the 9 and -9 of the
        // voucher below.
        standIn.Run(main, QStringLiteral("INSERT INTO %1.cw_subjectsum VALUES (1,'202201',60),(2,'202201',-60)").arg(schema));
        standIn.Run(main, QStringLiteral("CREATE TABLE %1.cw_voucher (id int, voucherno varchar(20), voucherdate varchar(20), "
                                       "dobill varchar(20), assessor varchar(20), addonscount varchar(4))").arg(schema));
        standIn.Run(main, QStringLiteral("INSERT INTO %1.cw_voucher VALUES (1,'0005','2022-05-06','李四','','1')").arg(schema));
        standIn.Run(main, QStringLiteral("CREATE TABLE %1.cw_entry (ID int, VoucherID int, VSummary varchar(60), "
                                       "SubjectNo varchar(20), SumMoney float)").arg(schema));
        standIn.Run(main, QStringLiteral("INSERT INTO %1.cw_entry VALUES (1,1,'收','1001',9),(2,1,'收','4001',-9)").arg(schema));
        return yearly;
    }

    // Finds a set by the name in column 1, since the order of the list is not fixed here. A
    // missing name gives -1, which the caller must rule out before using the row: topLevelItem(-1)
    // is null.
    int rowOf(const QString& unitName)
    {
        for (int n = 0; n < dialog->List()->topLevelItemCount(); ++n) {
            if (dialog->List()->topLevelItem(n)->text(1) == unitName)
                return n;
        }
        return -1;
    }

    // Selects the row and presses "&S.转换", typing the password when the run asks for it.
    QStringList convertRow(int n)
    {
        // Without this the row converted before could still be selected and be converted a second
        // time.
        dialog->List()->clearSelection();
        dialog->List()->topLevelItem(n)->setSelected(true);
        // The recorder has to exist before the conversion starts, so that the closing message
        // lands in its list.
        MessageRecorder recorder;
        ConvertSelected();
        return recorder.messages;
    }

    // The year file's administrator, and whether the password typed lets him in.
    void expectLogin(const QString& path, const QString& name)
    {
        // The file is opened afresh by its path, so the check reads what was really written to
        // disk. A failed ASSERT leaves just this helper; the test itself goes on.
        CQodbs year(QoDbLocal);
        ASSERT_TRUE(year.Open(path, CQoConnInfo(QoDbLocal))) << path.toStdString();
        QStringList stored[2];
        year.QueryColumns(QStringLiteral("Select PSD,NA From %1 Where OPNO='101'").arg(COpr().GetTableName(0)), stored, 2);
        // Exactly one operator 101 is required, which also makes the index 0 below valid. The
        // columns arrive in the order of the Select: the password in stored[0], the name in
        // stored[1].
        ASSERT_EQ(stored[0].size(), 1);
        EXPECT_TRUE(VerifyPassword(QStringLiteral("ABC123"), stored[0][0]));
        EXPECT_EQ(stored[1][0].trimmed(), name);
    }

    QString unit;
    QString setName;
};

} // namespace

TEST_P(XzdDialogTest, TheSetsShowAndConvertIntoFilesTheAdministratorOpens)
{
    dialog = std::make_unique<CCwChgDlg>(&db);
    dialog->show();
    const int xzd = rowOf(unit);
    const int nongyou = rowOf(setName);
    ASSERT_GE(xzd, 0);
    ASSERT_GE(nongyou, 0);
    EXPECT_EQ(dialog->List()->topLevelItem(xzd)->text(2), QStringLiteral("2023"));
    EXPECT_EQ(dialog->List()->topLevelItem(xzd)->text(3), QStringLiteral("新中大"));
    EXPECT_EQ(dialog->List()->topLevelItem(nongyou)->text(2), QStringLiteral("2022"));
    EXPECT_EQ(dialog->List()->topLevelItem(nongyou)->text(3), QStringLiteral("农友"));

    const QStringList first = convertRow(xzd);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.first().startsWith(QStringLiteral("转换完毕"))) << first.first().toStdString();
    // The path is built from the target folder, the unit's name and the year, so 新中大's file takes
    // the bare unit name without the 2023 that ends the database name.
    const QString xzdFile = targetFolder + u'/' + unit + QStringLiteral("/2023.vqd");
    expectLogin(xzdFile, QStringLiteral("张三"));
    {
        CQodbs year(QoDbLocal);
        ASSERT_TRUE(year.Open(xzdFile, CQoConnInfo(QoDbLocal)));
        EXPECT_DOUBLE_EQ(year.GetDouble(QStringLiteral("MY From CWBOOK1 Where ye=0 And KNO='1001'")), 300);
        // TT is the year and month, 202304, and CER the voucher number padded to four digits,
        // 0003.
        EXPECT_EQ(year.GetText(QStringLiteral("TT||CER From CWDIR1")).trimmed(), QStringLiteral("2023040003"));
    }

    const QStringList second = convertRow(nongyou);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_TRUE(second.first().startsWith(QStringLiteral("转换完毕"))) << second.first().toStdString();
    const QString nongyouFile = targetFolder + u'/' + setName + QStringLiteral("/2022.vqd");
    expectLogin(nongyouFile, QStringLiteral("李四"));
    {
        CQodbs year(QoDbLocal);
        ASSERT_TRUE(year.Open(nongyouFile, CQoConnInfo(QoDbLocal)));
        // The credit account is asked this time: its opening of -60 must arrive with its sign.
        EXPECT_DOUBLE_EQ(year.GetDouble(QStringLiteral("MY From CWBOOK1 Where ye=0 And KNO='4001'")), -60);
        EXPECT_EQ(year.GetText(QStringLiteral("TT||CER From CWDIR1")).trimmed(), QStringLiteral("2022050005"));
    }
    // The open data file is left as it was.
    EXPECT_EQ(app->GetDb(), &db);
    EXPECT_TRUE(db.IsOpen());
}

// Runs the test once for each of the two engines the open data file can have; the year files are
// local ones in both runs.
INSTANTIATE_TEST_SUITE_P(Engines, XzdDialogTest, ::testing::Values(0, 1));
