#include "importers/CwChgDlg.h"
#include "importers/tests/ConversionDialogFixture.h"
#include "importers/tests/K3TplusStandIn.h"

#include "accounts/CwDataType.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/tests/DbTestFixture.h"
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
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <memory>

namespace {

// The conversion dialog with "SQL Server" chosen, over an open data file of either engine: the
// stand-in server holds one 金蝶K3 and one 用友畅捷T+ account set.
class K3TplusDlgTest : public ServerDialogTest<K3TplusStandIn> {
protected:
    // Returns the K3 name only, but the T+ database is on the same server and is expected in the
    // dialog's list as well.
    QString MakeDatabases() override
    {
        // A smaller set than k3SetStatements makes: no category in the profile, no link between
        // vouchers, and no balance, item or cashier tables. The conversion has to get through
        // without them. One voucher lies in 2021 and one in 2022, so each year file has something
        // to show.
        k3 = standIn.Make(QStringLiteral("k3dlg"));
        standIn.Run(k3, {
            QStringLiteral("CREATE TABLE t_SystemProfile (FKey varchar(40), FValue varchar(255))"),
            QStringLiteral("INSERT INTO t_SystemProfile VALUES ('CompanyName', '公司甲'), ('StartYear', '2021'), "
                           "('CurrentYear', '2022')"),
            QStringLiteral("CREATE TABLE t_Account (FAccountID int, FNumber varchar(40), FName varchar(80), FDC int, "
                           "FDetailID int)"),
            QStringLiteral("INSERT INTO t_Account VALUES (1, '1001', '库存现金', 1, 0), (2, '4001', '实收资本', -1, 0)"),
            QStringLiteral("CREATE TABLE t_User (FUserID int, Fname varchar(40))"),
            QStringLiteral("INSERT INTO t_User VALUES (1, '张三')"),
            QStringLiteral("CREATE TABLE t_VoucherGroup (FGroupID int, FName varchar(20))"),
            QStringLiteral("INSERT INTO t_VoucherGroup VALUES (1, '记')"),
            QStringLiteral("CREATE TABLE t_Voucher (FVoucherID int, FYear int, FPeriod int, FGroupID int, FNumber int, "
                           "FPreparerID int, FPosterID int, FCashierID int, FAttachments int, FDate timestamp, "
                           "FExplanation varchar(80))"),
            QStringLiteral("INSERT INTO t_Voucher VALUES (1, 2021, 2, 1, 1, 1, 0, 0, 0, '2021-02-03', '投资'), "
                           "(2, 2022, 6, 1, 1, 1, 0, 0, 0, '2022-06-09', '投资')"),
            QStringLiteral("CREATE TABLE t_VoucherEntry (FVoucherID int, FEntryID int, FAccountID int, FCurrencyID int, "
                           "FDC int, FDetailID int, FQuantity float, FAmountFor float, FAmount float, "
                           "FExplanation varchar(80))"),
            QStringLiteral("INSERT INTO t_VoucherEntry VALUES (1, 0, 1, 0, 0, 0, 0, 0, 10, '投资'), "
                           "(1, 1, 2, 0, 1, 0, 0, 0, 10, '投资'), (2, 0, 1, 0, 0, 0, 0, 0, 20, '投资'), "
                           "(2, 1, 2, 0, 1, 0, 0, 0, 20, '投资')"),
        });
        // This set has no voucher tables and its cashier table is empty, so the one account is
        // what can be checked after the conversion.
        tplus = standIn.Make(QStringLiteral("tplusdlg"));
        standIn.Run(tplus, {
            QStringLiteral("CREATE TABLE EAP_AccInformation (Name varchar(40), Value varchar(255))"),
            QStringLiteral("INSERT INTO EAP_AccInformation VALUES ('CompanyName', '公司乙'), ('EnableYear', '2023')"),
            QStringLiteral("CREATE TABLE AA_Account (id int, accountingyear int, code varchar(40), name varchar(80), "
                           "isquantity int, idUnit int, dcdirection int, iddefaultcurrencyDTO int, "
                           "isauxaccdepartment int, isauxaccperson int, isauxaccsupplier int, isauxacccustomer int, "
                           "isauxaccproject int, isauxaccinventory int)"),
            QStringLiteral("INSERT INTO AA_Account VALUES (1, 2023, '1001', '库存现金', 0, 0, 652, 0, 0, 0, 0, 0, 0, 0)"),
            QStringLiteral("CREATE TABLE CS_CashAccountDaily (year int, idbankaccount int, summary varchar(80), "
                           "code varchar(30), amountDr float, amountCr float, maker varchar(40), voucherdate timestamp)"),
        });

        return k3;
    }

    // Selects the row of the unit and presses "&S.转换", typing the password when asked.
    void convertUnit(const QString& unit, MessageRecorder& recorder)
    {
        // Drops the row of an earlier call, which would otherwise be converted again.
        dialog->List()->clearSelection();
        for (int n = 0; n < dialog->List()->topLevelItemCount(); ++n) {
            // Column 1 is the unit's name; column 0 is the database. A name that is not listed
            // leaves nothing selected.
            if (row(n).value(1) == unit)
                dialog->List()->topLevelItem(n)->setSelected(true);
        }
        // Works on the selection made above and so has to come last.
        ConvertSelected();
        Q_UNUSED(recorder);
    }

    // "101" of a converted year file logs in with the typed password.
    void expectAdministrator(CQodbs& year)
    {
        QStringList stored;
        // The table name is asked of COpr and not written out, so the check follows a change made
        // there.
        year.QueryColumns(QStringLiteral("Select PSD From %1 Where OPNO='101'").arg(COpr().GetTableName(0)), &stored, 1);
        // One row is expected, and the ASSERT also keeps stored[0] from being read on an empty
        // list.
        ASSERT_EQ(stored.size(), 1);
        // Checked through VerifyPassword and not by comparing strings, so the form in which the
        // password is stored does not matter here.
        EXPECT_TRUE(VerifyPassword(QStringLiteral("ABC123"), stored[0]));
    }

    // Both names come from standIn.Make and are kept because the dialog shows them in its first
    // column.
    QString k3;
    QString tplus;
};

} // namespace

TEST_P(K3TplusDlgTest, TheServerSetsAreListedAndConvertIntoYearFiles)
{
    // The list is checked straight after show, so the dialog has to fill it by then without a
    // further step.
    dialog = std::make_unique<CCwChgDlg>(&db);
    dialog->show();
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 2);
    // Keyed by unit name, so the test does not depend on the order in which the databases are
    // listed.
    QMap<QString, QStringList> rows;
    for (int n = 0; n < 2; ++n)
        rows.insert(row(n).value(1), row(n));
    // The years share one cell, joined with 、. 2021 and 2022 are the start and current year of the
    // profile and also the years of the two vouchers.
    EXPECT_EQ(rows.value(QStringLiteral("公司甲")),
              (QStringList{k3, QStringLiteral("公司甲"), QStringLiteral("2021、2022"), QStringLiteral("金蝶K3")}));
    EXPECT_EQ(rows.value(QStringLiteral("公司乙")),
              (QStringList{tplus, QStringLiteral("公司乙"), QStringLiteral("2023"), QStringLiteral("用友畅捷T+")}));

    {
        // A recorder for each conversion, bounded by its block, so the count of one message covers
        // this run alone.
        MessageRecorder rec;
        convertUnit(QStringLiteral("公司甲"), rec);
        // Tables the set does not keep are listed as not read; the run itself goes through.
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("转换完毕"))) << rec.messages[0].toStdString();
    }
    const QString unit = targetFolder + QStringLiteral("/公司甲");
    QStringList made = QDir(unit).entryList({QStringLiteral("*.vqd")}, QDir::Files);
    // Sorted here, so the comparison does not hang on the order that entryList gives.
    made.sort();
    // One file per year in a folder named after the unit, and no third one.
    EXPECT_EQ(made, (QStringList{"2021.vqd", "2022.vqd"}));
    for (const int year : {2021, 2022}) {
        CQodbs file(QoDbLocal);
        ASSERT_TRUE(file.Open(unit + QStringLiteral("/%1.vqd").arg(year), CQoConnInfo(QoDbLocal)));
        // GetText is given the query from the columns on, without the word Select. The period
        // makes the first part, 202102 for February 2021 and 202206 for June 2022, and each
        // voucher has number 1.
        EXPECT_EQ(file.GetText(QStringLiteral("TT||CER From CWDIR1")).trimmed(),
                  year == 2021 ? QStringLiteral("202102记0001") : QStringLiteral("202206记0001"));
        // Each year file has its own operator table, so the password is checked in both.
        expectAdministrator(file);
    }

    {
        MessageRecorder rec;
        convertUnit(QStringLiteral("公司乙"), rec);
        // Tables the set does not keep are listed as not read; the run itself goes through.
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("转换完毕"))) << rec.messages[0].toStdString();
    }
    // The T+ set was enabled in 2023 and its account is of that year, so that is the file to look
    // for.
    CQodbs file(QoDbLocal);
    ASSERT_TRUE(file.Open(targetFolder + QStringLiteral("/公司乙/2023.vqd"), CQoConnInfo(QoDbLocal)));
    EXPECT_EQ(file.GetText(QStringLiteral("KNO From CWPRG10")).trimmed(), QStringLiteral("1001"));
    expectAdministrator(file);
    // The open data file stays the application's.
    EXPECT_EQ(app->GetDb(), &db);
    EXPECT_TRUE(db.IsOpen());
}

// Runs the test once for each of the two parameters; without an instantiation a TEST_P has no
// cases to run.
INSTANTIATE_TEST_SUITE_P(Engines, K3TplusDlgTest, ::testing::Values(0, 1));
