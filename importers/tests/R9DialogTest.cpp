#include "importers/CwChgDlg.h"
#include "importers/CwChgSettings.h"
#include "importers/tests/ConversionDialogFixture.h"
#include "importers/tests/R9StandIn.h"

#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/DbServerDlg.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// The conversion dialog over an open data file of either engine, its source the stand-in SQL
// Server holding an 用友R9 database of two account sets and a 用友票据通 database.
class R9DialogTest : public ServerDialogTest<R9StandIn> {
protected:
    QString MakeDatabases() override
    {

        // Set 01 is listed for 2021 and 2022, set 02 for 2022 alone; accounts, balances and
        // vouchers exist just for 01, so 02 serves to test the listing. Each voucher balances, 25
        // against 25 in 2022 and 8 against 8 in 2021. Both are numbered 记0001, so kjqj is what
        // tells their entries apart.
        r9 = standIn.Make(
            QStringLiteral("dlg_r9"),
            {QStringLiteral("CREATE TABLE GL_Ztcs (hsdwdm varchar(10), hsdwmc varchar(40), ztbh varchar(4), "
                            "ztmc varchar(40), kjnd varchar(4))"),
             QStringLiteral("INSERT INTO GL_Ztcs VALUES ('001','单位甲','01','账套A','2021'),('001','单位甲','01','账套A','2022'),"
                            "('001','单位甲','02','账套B','2022')"),
             QStringLiteral("CREATE TABLE GL_Czy (ID int, Name varchar(20), gsdm varchar(10))"),
             QStringLiteral("INSERT INTO GL_Czy VALUES (1,'张三','001')"),
             QStringLiteral("CREATE TABLE GL_Kmxx (kmdm varchar(20), kmmc varchar(40), kmxz int, yefx varchar(2), "
                            "fzsm varchar(20), fzhs varchar(20), kmdw varchar(10), kmbz varchar(10), kjnd varchar(4), "
                            "gsdm varchar(10), ZTH varchar(4))"),
             QStringLiteral("INSERT INTO GL_Kmxx VALUES ('1001','库存现金',1,'J','','','','','2021','001','01'),"
                            "('4001','实收资本',3,'D','','','','','2021','001','01'),"
                            "('1001','库存现金',1,'J','','','','','2022','001','01'),"
                            "('4001','实收资本',3,'D','','','','','2022','001','01')"),
             QStringLiteral("CREATE TABLE GL_Kmye (kjnd varchar(4), kmdm varchar(20), yeblx varchar(1), kmncj float, "
                            "kmncd float, gsdm varchar(10), ZTH varchar(4))"),
             QStringLiteral("INSERT INTO GL_Kmye VALUES ('2022','1001','B',300,0,'001','01'),('2022','4001','B',0,300,'001','01')"),
             QStringLiteral("CREATE TABLE GL_Pzml (srID int, shID int, fjzs int, Pzrq varchar(8), kjqj varchar(6), "
                            "pzh varchar(10), pzzy varchar(40), ZT varchar(2), gsdm varchar(10), ZTH varchar(4))"),
             QStringLiteral("INSERT INTO GL_Pzml VALUES (1,1,0,'20220105','202201','记0001','','1','001','01'),"
                            "(1,1,0,'20210105','202101','记0001','','1','001','01')"),
             QStringLiteral("CREATE TABLE GL_Pznr (kjqj varchar(6), pzh varchar(10), flh int, sl float, wbje float, "
                            "je float, kmdm varchar(20), bmdm varchar(10), xmdm varchar(10), wldm varchar(10), "
                            "jdbz varchar(2), zy varchar(40), gsdm varchar(10), ZTH varchar(4))"),
             QStringLiteral("INSERT INTO GL_Pznr VALUES ('202201','记0001',1,0,0,25,'1001','','','','借','收','001','01'),"
                            "('202201','记0001',2,0,0,25,'4001','','','','贷','收','001','01'),"
                            "('202101','记0001',1,0,0,8,'1001','','','','借','收','001','01'),"
                            "('202101','记0001',2,0,0,8,'4001','','','','贷','收','001','01')"),
             QStringLiteral("CREATE TABLE GL_Pzlx (pzlxdm varchar(4), pzlxmc varchar(20), pzlxjc varchar(4), "
                            "gsdm varchar(10), ZTH varchar(4))"),
             QStringLiteral("INSERT INTO GL_Pzlx VALUES ('记','记账凭证','记','001','01')")});
        // These tables have no year column: 2023 comes from the AcctDate of the one journal row,
        // so a change of that date also changes the year listed and the file name expected below.
        pjt = standIn.Make(
            QStringLiteral("dlg_pjt"),
            {QStringLiteral("CREATE TABLE CN_AcctInfo (ID int, AcctType int, AcctName varchar(40), FPreBalance float)"),
             QStringLiteral("INSERT INTO CN_AcctInfo VALUES (1,0,'现金',10)"),
             QStringLiteral("CREATE TABLE CN_AcctBook (ID int, AcctID int, Period int, Debit float, Credit float, "
                            "Summary varchar(40), AcctDate timestamp, Cashier varchar(20))"),
             QStringLiteral("INSERT INTO CN_AcctBook VALUES (1,1,2,5,0,'收','2023-02-01','出纳甲')"),
             QStringLiteral("CREATE TABLE CN_Unit (UnitName varchar(40), IsCancel int)"),
             QStringLiteral("INSERT INTO CN_Unit VALUES ('单位丙',0)")});

        return r9;
    }

    // A row is a list of cells, so contains() asks for a cell equal to unit and not for a part of
    // one: the set's name has to be given in full, as in 单位甲(账套A). The result is -1 when no row
    // has such a cell.
    int rowOf(const QString& unit)
    {
        for (int n = 0; n < dialog->List()->topLevelItemCount(); ++n) {
            if (row(n).contains(unit))
                return n;
        }
        return -1;
    }

    // Selects the row and presses "&S.转换", typing the password when the run asks for it.
    void convertRow(int n)
    {
        // A row still selected from an earlier call could otherwise be converted along with this
        // one.
        dialog->List()->clearSelection();
        // n must be an existing row: topLevelItem() gives null for -1 or a row past the end.
        dialog->List()->topLevelItem(n)->setSelected(true);
        EXPECT_EQ(ConvertSelected(), 1);
    }

    // The administrator of a converted year file takes the typed password.
    void expectLogin(const QString& file)
    {
        // Year files are opened with the local engine, whichever engine the open data file uses. A
        // failed ASSERT here leaves this helper alone, and the test goes on with the next file.
        CQodbs year(QoDbLocal);
        ASSERT_TRUE(year.Open(file, CQoConnInfo(QoDbLocal))) << file.toStdString();
        EXPECT_TRUE(VerifyPassword(QStringLiteral("ABC123"), year.GetText(QStringLiteral("PSD From Opr Where OPNO='101'"))));
    }

    // The names as Make returned them, the tag followed by a running number; empty when a database
    // could not be made.
    QString r9;
    QString pjt;
};

} // namespace

TEST_P(R9DialogTest, TheServerSetsAreListedAndConvertIntoYearFiles)
{
    dialog = std::make_unique<CCwChgDlg>(&db);
    dialog->show();
    // Both sets belong to 单位甲, so the set's name in brackets is what keeps their rows apart.
    const int setA = rowOf(QStringLiteral("单位甲(账套A)"));
    const int setB = rowOf(QStringLiteral("单位甲(账套B)"));
    const int cashier = rowOf(QStringLiteral("单位丙"));
    ASSERT_GE(setA, 0);
    ASSERT_GE(setB, 0);
    ASSERT_GE(cashier, 0);
    EXPECT_EQ(row(setA).value(2), QStringLiteral("2021、2022"));
    EXPECT_EQ(row(setB).value(2), QStringLiteral("2022"));
    EXPECT_EQ(row(cashier).value(2), QStringLiteral("2023"));

    {
        // The recorder lives for this one conversion, which must get by without asking a question.
        MessageRecorder rec;
        convertRow(setA);
        EXPECT_TRUE(rec.questions.isEmpty()) << rec.questions.join(u'\n').toStdString();
    }
    // The folder is named like the row, and one conversion of the row writes a file for each of
    // the set's years.
    const QString unit = targetFolder + QStringLiteral("/单位甲(账套A)");
    QStringList made = QDir(unit).entryList({QStringLiteral("*.vqd")}, QDir::Files);
    // Sorted so that the comparison does not depend on the order in which the directory is listed.
    made.sort();
    EXPECT_EQ(made, (QStringList{"2021.vqd", "2022.vqd"}));
    for (const QString& file : std::as_const(made))
        expectLogin(unit + u'/' + file);
    {
        CQodbs year(QoDbLocal);
        ASSERT_TRUE(year.Open(unit + QStringLiteral("/2022.vqd"), CQoConnInfo(QoDbLocal)));
        EXPECT_EQ(year.GetText(QStringLiteral("TT||CER From CWDIR1")).trimmed(), QStringLiteral("202201记0001"));
        // The opening is the 300 in kmncj of the 2022 balance row for 1001.
        EXPECT_DOUBLE_EQ(year.GetDouble(QStringLiteral("MY From CWBOOK1 Where ye=0 And KNO='1001'")), 300);
        EXPECT_EQ(year.GetText(QStringLiteral("NA From Opr Where OPNO='101'")).trimmed(), QStringLiteral("张三"));
    }

    {
        MessageRecorder rec;
        // The row is looked up again, so the test does not rely on the list keeping its order
        // after the first conversion.
        convertRow(rowOf(QStringLiteral("单位丙")));
    }
    const QString cashierUnit = targetFolder + QStringLiteral("/单位丙");
    EXPECT_EQ(QDir(cashierUnit).entryList({QStringLiteral("*.vqd")}, QDir::Files), QStringList{"2023.vqd"});
    expectLogin(cashierUnit + QStringLiteral("/2023.vqd"));
    // The open data file is the same, in the same year.
    EXPECT_EQ(app->GetDb(), &db);
    EXPECT_TRUE(db.IsOpen());
    // 2024 lies outside the converted years 2021 to 2023, so a switch of the open file to one of
    // them would show here.
    EXPECT_EQ(app->SysTab().GetInt(CSysTab::ColYear), 2024);
}

// Covers every TEST_P of the suite, including the one defined below, since the tests are expanded
// when the program starts and not at this line.
INSTANTIATE_TEST_SUITE_P(Engines, R9DialogTest, ::testing::Values(0, 1));

// "…" on a SQL Server source tries the typed settings through the ODBC data source they name and
// shows the packages' kinds by their own names.
TEST_P(R9DialogTest, TheServerDialogTriesTheDataSourceThroughOdbc)
{
    dialog = std::make_unique<CCwChgDlg>(&db);
    dialog->show();
    EXPECT_EQ(dialog->KindCombo()->itemText(0), QStringLiteral("Access"));
    EXPECT_EQ(dialog->KindCombo()->itemText(1), QStringLiteral("SQL Server"));
    {
        // The step has to be in place before OnBrowseSource, because the modal dialog opens inside
        // that call and is filled in from there.
        ScriptedModals modals;
        modals.steps.push_back([this](QDialog& shown) {
            auto* source = qobject_cast<CQoODBCUserDlg*>(&shown);
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->windowTitle(), QStringLiteral("配置 SQL Server 数据库连接"));
            // The server field takes the name of the ODBC data source written to odbc.ini, not a
            // host name; host and port are in that entry.
            source->ServerEdit()->setText(standIn.info.server);
            source->UserEdit()->setText(standIn.info.user);
            source->PasswordEdit()->setText(standIn.info.password);
            // Keeps the messages of the connection attempt, so that a failure can print them.
            MessageRecorder rec;
            EXPECT_EQ(source->CheckAndAccept(), 1) << rec.messages.join(u'\n').toStdString();
            // Closes the modal as accepted, which lets OnBrowseSource carry on.
            source->accept();
        });
        dialog->OnBrowseSource();
        EXPECT_EQ(modals.shown.size(), 1);
    }
    // With the typed settings accepted, the list must show the server's sets.
    EXPECT_GE(rowOf(QStringLiteral("单位甲(账套A)")), 0);
}
