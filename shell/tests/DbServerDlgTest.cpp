#include "foundation/database/tests/DbTestFixture.h"
#include "shell/DbServerDlg.h"
#include "shell/RegSettings.h"
#include "shell/tests/ShellTestSupport.h"

#include <QLineEdit>
#include <QSettings>

namespace {

class DbServerDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ResetShellSettings(); }
};

TEST_F(DbServerDlgTest, ClearingTheServerResetsUserAndPassword)
{
    CQoODBCUserDlg dlg;
    dlg.info.server = QStringLiteral("db.example");
    dlg.info.user = QStringLiteral("clerk");
    dlg.info.password = QStringLiteral("pw");
    dlg.show();
    dlg.ServerEdit()->clear();
    dlg.OnServerChange();
    EXPECT_EQ(dlg.UserEdit()->text(), QStringLiteral("postgres"));
    EXPECT_TRUE(dlg.PasswordEdit()->text().isEmpty());

    // A server with saved settings brings its user back, never a password.
    WriteAdoLinkSettings(QoDbServer, QStringLiteral("db.example"), QStringLiteral("clerk"), QStringLiteral("postgres"));
    dlg.ServerEdit()->setText(QStringLiteral("db.example"));
    dlg.OnServerChange();
    EXPECT_EQ(dlg.UserEdit()->text(), QStringLiteral("clerk"));
    EXPECT_TRUE(dlg.PasswordEdit()->text().isEmpty());
}

TEST_F(DbServerDlgTest, OkTestsTheConnectionBeforeClosing)
{
    MessageRecorder rec;
    CQodbs conn(QoDbServer);
    CQoODBCUserDlg bad;
    bad.db = &conn;
    bad.info.server = QStringLiteral("/nonexistent-socket-folder,1");
    bad.show();
    bad.OnOK();
    EXPECT_NE(bad.result(), QDialog::Accepted);
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_EQ(rec.messages.last(), QStringLiteral("无法连接此数据源！"));

    QOLT_REQUIRE_PG();
    rec.messages.clear();
    const CQoConnInfo pg = PgTestInfo();
    CQoODBCUserDlg good;
    good.db = &conn;
    good.info.server = pg.server;
    good.show();
    good.UserEdit()->setText(pg.user);
    good.OnOK();
    EXPECT_EQ(good.result(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    EXPECT_TRUE(conn.IsOpen());
    EXPECT_EQ(good.info.server, pg.server);
    EXPECT_EQ(good.info.user, pg.user);
}

} // namespace
