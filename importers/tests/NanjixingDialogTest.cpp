#include "importers/tests/ConversionDialogFixture.h"
#include "importers/CwChgDlg.h"
#include "importers/CwChgSettings.h"
#include "importers/tests/ServerSetStandIn.h"

#include "accounts/CwDataType.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "ledger/CCwBill.h"
#include "foundation/database/RecordSql.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Opr.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedDialog.h"

#include <QDir>
#include <QLineEdit>
#include <QTreeWidget>

#include <memory>

namespace {

// The conversion dialog over an open data file of either engine, its source a SQL Server data
// source (the stand-in) holding a 南极星 database and a 管家婆 one.
class ServerSetsDialogTest : public ServerDialogTest<ServerSetStandIn> {
protected:
    // Only the 南极星 name is returned, yet the test expects both databases in the list, so the probe
    // has to look beyond the database it is given.
    QString MakeDatabases() override
    {
        // Table suffixes are unit, year and month: 00120206 is unit 001, June 2020, and 00120200
        // with month 0 holds the year's openings. 2019 stands in AccDataInfo without tables of its
        // own and must still give a year file.
        nanjixing = standIn.Make(
            QStringLiteral("njx_dialog"),
            {"CREATE TABLE UnitInfo (UnitID varchar(10), UnitName varchar(60), UnitPrincipal varchar(20), "
             "UnitFinanceCharge varchar(20), BuildAccTime timestamp)",
             "INSERT INTO UnitInfo VALUES ('001', '单位甲', '', '', '2019-01-01')",
             "CREATE TABLE BaseAccountSubject (subjectid varchar(20), SubjectName varchar(60), SubjectSort int)",
             "INSERT INTO BaseAccountSubject VALUES ('1001', '库存现金', 1), ('4001', '实收资本', 4)",
             "CREATE TABLE AccDataInfo (TheFinancialYear int)", "INSERT INTO AccDataInfo VALUES (2019), (2020)",
             "CREATE TABLE UserInfo (UserName varchar(20))", "INSERT INTO UserInfo VALUES ('张三')",
             "CREATE TABLE SubjectAndBalance00120200 (AccSubjectID varchar(20), DebitSum float, CreditSum float, "
             "deptid varchar(10))",
             "INSERT INTO SubjectAndBalance00120200 VALUES ('1001', 500, 0, '001'), ('4001', 0, 500, '001')",
             "CREATE TABLE AccCredenceAdditionalInfo00120206 (CredenceNo int, CredenceTime timestamp, filler varchar(20), "
             "checker varchar(20), accessories int)",
             "INSERT INTO AccCredenceAdditionalInfo00120206 VALUES (2, '2020-06-10', '张三', '', 1)",
             "CREATE TABLE AccountCredence00120206 (ID int, CredenceNo int, Summary varchar(60), accsubjectid varchar(20), "
             "DebitSum float, CreditSum float)",
             "INSERT INTO AccountCredence00120206 VALUES (1, 2, '收款', '1001', 60, 0), (2, 2, '收款', '4001', 0, 60)"});
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this method
        // returns a string.
        EXPECT_FALSE(nanjixing.isEmpty());
        // The voucher table stays empty, as this set is only listed and never converted; its row
        // is recognised by the branch 总店.
        guanjiapo = standIn.Make(
            QStringLiteral("njx_dialog"),
            {"CREATE TABLE Ac_Table (CreateDateTime timestamp)", "INSERT INTO Ac_Table VALUES ('2021-01-01')",
             "CREATE TABLE Ac_Voucher_Bill (BillNumberId int, Summary varchar(60), ATypeId varchar(10), FDebitTotal float, "
             "FCreditTotal float, stypeId varchar(30))",
             "CREATE TABLE Ac_Period (Fyear varchar(10))", "INSERT INTO Ac_Period VALUES ('2021')",
             "CREATE TABLE sType (TypeId varchar(30), FullName varchar(60), parid varchar(30))",
             "INSERT INTO sType VALUES ('00001', '总店', 'root')"});
        EXPECT_FALSE(guanjiapo.isEmpty());

        return nanjixing;
    }

    int rowOf(const QString& unit) const
    {
        for (int n = 0; n < dialog->List()->topLevelItemCount(); ++n) {
            if (dialog->List()->topLevelItem(n)->text(1) == unit || dialog->List()->topLevelItem(n)->text(0) == unit)
                return n;
        }
        return -1;
    }

    // A row number outside the list gives a null item, which the loop tests before asking for
    // columns, so the result is an empty list.
    QStringList rowTexts(int n) const
    {
        QTreeWidgetItem* item = dialog->List()->topLevelItem(n);
        QStringList out;
        for (int c = 0; item && c < item->columnCount(); ++c)
            out << item->text(c);
        return out;
    }

    QString nanjixing;
    QString guanjiapo;
};

} // namespace

TEST_P(ServerSetsDialogTest, AServerSetConvertsIntoYearFilesTheAdministratorLogsInTo)
{
    dialog = std::make_unique<CCwChgDlg>(&db);
    dialog->show();
    // Fatal, because the loop below reads exactly rows 0 and 1.
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 2);
    // The order of the rows is left open: each is found by its text, and -1 remains when it is
    // missing.
    int unit = -1;
    int branch = -1;
    for (int n = 0; n < 2; ++n) {
        const QStringList texts = rowTexts(n);
        if (texts.contains(QStringLiteral("单位甲")))
            unit = n;
        if (texts.contains(QStringLiteral("总店")))
            branch = n;
    }
    ASSERT_GE(unit, 0) << rowTexts(0).join(u'|').toStdString() << ' ' << rowTexts(1).join(u'|').toStdString();
    ASSERT_GE(branch, 0);
    EXPECT_TRUE(rowTexts(unit).contains(QStringLiteral("南极星")));
    // contains compares whole cells, so both years must stand in one cell, joined by this mark.
    EXPECT_TRUE(rowTexts(unit).contains(QStringLiteral("2019、2020")));
    EXPECT_TRUE(rowTexts(branch).contains(QStringLiteral("管家婆")));

    // Clears whatever the dialog selected by itself, so that only the 南极星 row is converted.
    dialog->List()->clearSelection();
    dialog->List()->topLevelItem(unit)->setSelected(true);
    {
        MessageRecorder rec;
        EXPECT_EQ(ConvertSelected(), 1);
        EXPECT_EQ(rec.messages.size(), 1);
    }
    const QString folder = targetFolder + QStringLiteral("/单位甲");
    QStringList made = QDir(folder).entryList({QStringLiteral("*.vqd")}, QDir::Files);
    made.sort();
    EXPECT_EQ(made, (QStringList{"2019.vqd", "2020.vqd"}));

    // The year files are opened as local ones under either parameter, whatever engine the open
    // data file uses.
    CQodbs year(QoDbLocal);
    ASSERT_TRUE(year.Open(folder + QStringLiteral("/2020.vqd"), CQoConnInfo(QoDbLocal)));
    COpr admin;
    // Operator numbers start at 101, so the only user in UserInfo has this one.
    ASSERT_EQ(CQordsSql::Select(admin, &year, 0, QStringLiteral("Where OPNO='101'")), 1);
    EXPECT_EQ(admin.GetStr(COpr::ColName).trimmed(), QStringLiteral("张三"));
    // Checked against the new file, not the open one: the password must have been stored there by
    // the conversion.
    EXPECT_TRUE(admin.VerifyPassword(&year, QStringLiteral("ABC123")));
    // Voucher 2 of 2020-06-10 becomes period 202006 and number 0002, padded to four digits.
    EXPECT_EQ(year.GetText(QStringLiteral("TT||CER From CWDIR1")).trimmed(), QStringLiteral("2020060002"));
    // Rows with ye=0 are openings: debit 500 less credit 0. June's 60 must not be counted in.
    EXPECT_DOUBLE_EQ(year.GetDouble(QStringLiteral("MY From CWBOOK1 Where ye=0 And KNO='1001'")), 500);
    year.Close();
    // The open data file stays as it was.
    EXPECT_EQ(app->GetDb(), &db);
    EXPECT_TRUE(db.IsOpen());
    // 2024 is neither of the converted years, so a switch to one of the new files would show here.
    EXPECT_EQ(app->SysTab().GetInt(CSysTab::ColYear), 2024);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerSetsDialogTest, ::testing::Values(0, 1));
