/*
 * Drives the dialog for a database server's login data: what happens to user and password when the
 * server changes, the connection test behind OK, and the text certificate that carries a server
 * and user to another computer. The tests fill the dialog's info before showing it, then change
 * the edit fields and call the handlers directly. A file chooser set by the test takes the place
 * of the file dialog. The connection test has one part that needs no server and one that does.
 */
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/DbServerDlg.h"
#include "shell/RegSettings.h"
#include "shell/tests/ShellTestSupport.h"

#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/util/QoStdioFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>

namespace {

class DbServerDlgTest : public ::testing::Test {
protected:
    // Servers saved by one test would otherwise supply a user name to the next.
    void SetUp() override { ResetShellSettings(); }
};

TEST_F(DbServerDlgTest, ClearingTheServerResetsUserAndPassword)
{
    CQoODBCUserDlg dlg;
    dlg.info.server = QStringLiteral("db.example");
    dlg.info.user = QStringLiteral("clerk");
    dlg.info.password = QStringLiteral("pw");
    dlg.show();
    // The fields are emptied and the handler is then called directly. With no server, the user
    // falls back to "postgres" and the old password goes.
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
    // To the PostgreSQL client library a host beginning with a slash is a socket folder, so the
    // attempt fails on the missing folder without needing a network.
    bad.info.server = QStringLiteral("/nonexistent-socket-folder,1");
    bad.show();
    bad.OnOK();
    // The failed test must keep OK from accepting the dialog, so the operator can correct the
    // entries.
    EXPECT_NE(bad.result(), QDialog::Accepted);
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_TRUE(rec.messages.last().startsWith(QStringLiteral("无法连接此数据源！\n连接不上数据库服务器")))
        << rec.messages.last().toStdString();

    // What follows needs a running server, so the refusal is checked before this line.
    QOLT_REQUIRE_PG();
    rec.messages.clear();
    const CQoConnInfo pg = PgTestInfo();
    CQoODBCUserDlg good;
    // The connection that just failed is used again and must open this time.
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

// The certificate hands server and user to another computer and never a password.
TEST_F(DbServerDlgTest, ACertificateCarriesServerAndUserButNoPassword)
{
    const QString path = TestEnv::tempRoot() + QStringLiteral("/授权证书.txt");
    // A file left by an earlier run could otherwise satisfy the checks below.
    QFile::remove(path);
    CQoODBCUserDlg dlg;
    dlg.info.server = QStringLiteral("db.example,5433");
    dlg.info.user = QStringLiteral("clerk");
    dlg.info.password = QStringLiteral("Secret9");
    QStringList offered;
    dlg.SetFileChooser([&](bool save, const QString& initial) {
        // Records the save flag and the suggested file name. True formats as 1, so an export shows
        // up as "1 " followed by the name.
        offered << QStringLiteral("%1 %2").arg(save).arg(QFileInfo(initial).fileName());
        return path;
    });
    dlg.show();
    dlg.OnExportCertificate();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0], QStringLiteral("1 澜启星数据库授权证书.txt"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 2);
    // FF FE is the byte order mark of little-endian UTF-16. The text after it has two bytes per
    // unit, so a file of 12 bytes would hold (12 - 2) / 2 = 5 units.
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(text, QStringLiteral("//////////////////////////\r\n//  澜启星数据库授权证书\r\nDSN：db.example,5433\r\n"
                                   "UID：clerk\r\nPswd：\r\n"));
    // Searches for the password as it would look in UTF-16: six letters with five zero bytes
    // between them, 11 bytes in all. The length is given because the first zero byte would
    // otherwise end the string.
    EXPECT_FALSE(bytes.contains(QByteArray("S\0e\0c\0r\0e\0t", 11)));
    CQoRegKey reg;
    QString remembered;
    // The export also stores the chosen path in the user's settings.
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DatabaseUserImpower"), remembered));
    EXPECT_EQ(remembered, path);

    // Read back into another dialog: server and user, the password left for the operator to type.
    CQoODBCUserDlg other;
    // A password is set beforehand so that the empty field at the end shows the import clears it.
    other.info.password = QStringLiteral("typed");
    other.SetFileChooser([&](bool, const QString&) { return path; });
    other.show();
    other.OnImportCertificate();
    EXPECT_EQ(other.ServerEdit()->text(), QStringLiteral("db.example,5433"));
    EXPECT_EQ(other.UserEdit()->text(), QStringLiteral("clerk"));
    EXPECT_TRUE(other.PasswordEdit()->text().isEmpty());
}

// A certificate of other hands: keys in any case, half-width colons, a password inside ignored.
TEST_F(DbServerDlgTest, CertificateKeysAreReadInAnyCaseWithEitherColon)
{
    const QString path = TestEnv::tempRoot() + QStringLiteral("/cert2.txt");
    // The first line is a comment and must be skipped. The server line has a half-width colon and
    // the user line a full-width one.
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(path, QStringLiteral("// 证书\ndsn:srv\nUid：sa2\npswd:xyz\n"), true));
    CQoConnInfo info(QoDbServer);
    info.password = QStringLiteral("old");
    ASSERT_TRUE(ReadConnCertificate(path, info));
    EXPECT_EQ(info.server, QStringLiteral("srv"));
    EXPECT_EQ(info.user, QStringLiteral("sa2"));
    // The reader leaves the password it was given untouched, neither taking "xyz" from the file
    // nor clearing "old". Emptying the field is the work of the dialog's import.
    EXPECT_EQ(info.password, QStringLiteral("old"));
    EXPECT_FALSE(ReadConnCertificate(TestEnv::tempRoot() + QStringLiteral("/missing.txt"), info));
}

} // namespace
