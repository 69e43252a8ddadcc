#include "importers/CwChgDlg.h"
#include "importers/CwChgSettings.h"
#include "importers/tests/ConversionDialogFixture.h"
#include "importers/tests/SudaStandIn.h"

#include "accounts/CwDataType.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/RecordSql.h"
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
#include <QTreeWidget>

#include <memory>

namespace {

// The conversion dialog, over an open data file of either engine, searching the stand-in
// server for the sets of 速达, 速达3x and 浪潮.
class SudaDlgTest : public ServerDialogTest<SudaStandIn> {
protected:
    QString MakeDatabases() override
    {
        sudaDb = standIn.Make(QStringLiteral("dlg_suda"), sudaBooks());
        suda3xDb = standIn.Make(QStringLiteral("dlg_x3"), suda3xBooks());
        // The catalogue and the year's tables go into one list before Make, so both end up in the
        // same database.
        QStringList dbo = lsconfCatalogue(QStringLiteral("dbo"), 1, true);
        dbo << lsconfYear(QString(), QString(), 2008, QStringLiteral("现金"));
        lsconfDb = standIn.Make(QStringLiteral("dlg_lc"), dbo);
        return sudaDb;
    }

    // The names Make returned, kept because the expected rows show them.
    QString sudaDb;
    QString suda3xDb;
    QString lsconfDb;
};

} // namespace

TEST_P(SudaDlgTest, TheServersSetsAreListedAndConvertIntoYearFiles)
{
    dialog = std::make_unique<CCwChgDlg>(&db);
    dialog->show();
    // Keyed by the package in column 3, so the checks don't depend on the order of the rows.
    QMap<QString, QStringList> rows;
    for (int n = 0; n < dialog->List()->topLevelItemCount(); ++n)
        rows.insert(row(n).value(3), row(n));
    ASSERT_EQ(rows.size(), 3) << rows.keys().join(u',').toStdString();
    // The quote in the unit name must come through unchanged, and the three years share one row.
    EXPECT_EQ(rows.value(QStringLiteral("速达")),
              (QStringList{sudaDb, QStringLiteral("甲'乙"), QStringLiteral("2009、2010、2011"), QStringLiteral("速达")}));
    EXPECT_EQ(rows.value(QStringLiteral("速达3x")),
              (QStringList{suda3xDb, QStringLiteral("单位丙"), QStringLiteral("2021"), QStringLiteral("速达3x")}));
    // Here the unit column carries the database name after the unit's own name.
    EXPECT_EQ(rows.value(QStringLiteral("浪潮Sybase")).value(1), QStringLiteral("单位'丁") + lsconfDb);

    // 速达3x's set converts; its administrator logs in with the password typed for the run.
    int at = -1;
    // The map dropped the row positions, so the item to select is looked up again in the list.
    for (int n = 0; n < dialog->List()->topLevelItemCount(); ++n) {
        if (row(n).value(3) == u"速达3x")
            at = n;
    }
    // Clearing first leaves this set as the only one selected, and a single message is expected
    // below.
    dialog->List()->clearSelection();
    dialog->List()->topLevelItem(at)->setSelected(true);
    // Stands before the conversion so that its closing message is recorded.
    MessageRecorder rec;
    ConvertSelected();
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("转换完毕"))) << rec.messages[0].toStdString();
    const QString file = targetFolder + QStringLiteral("/单位丙/2021.vqd");
    // A local connection whichever engine the open data file uses, since the converted year is a
    // .vqd file.
    CQodbs year(QoDbLocal);
    ASSERT_TRUE(year.Open(file, CQoConnInfo(QoDbLocal))) << file.toStdString();
    COpr admin;
    // Exactly one operator may carry the number 101; the name and password checks below rest on
    // the record loaded here.
    ASSERT_EQ(CQordsSql::Select(admin, &year, 0, QStringLiteral("Where OPNO='101'")), 1);
    EXPECT_EQ(admin.GetStr(COpr::ColName).trimmed(), QStringLiteral("赵一"));
    EXPECT_TRUE(admin.VerifyPassword(&year, QStringLiteral("ABC123")));
    EXPECT_EQ(year.GetText(QStringLiteral("Count(*) From CWDIR1")).trimmed(), QStringLiteral("2"));
    // The open data file stays as it was.
    EXPECT_EQ(app->GetDb(), &db);
    EXPECT_TRUE(db.IsOpen());
}

// Runs the test twice, once for each parameter value.
INSTANTIATE_TEST_SUITE_P(Engines, SudaDlgTest, ::testing::Values(0, 1));
