/*
 * Checks the functions that keep user settings: login data, recent files, server links, backup,
 * document conditions, dialog positions and the printer. Each case runs with one living CQolt,
 * under whose registry path the values lie, and with an emptied store. The helpers value and write
 * go to the store directly through CQoRegKey, so a case can plant odd values or look at the stored
 * text without relying on the reader and writer under test agreeing with each other.
 */
#include "foundation/util/AppRegPath.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/QoRegKey.h"
#include "shell/QoDlgPosStore.h"
#include "shell/Qolt.h"
#include "shell/RegSettings.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // GoogleTest calls this after the fixture's members are built, so the application already
    // exists when the store is cleared.
    void SetUp() override { ResetShellSettings(); }

    QString value(const QString& key, const QString& name)
    {
        CQoRegKey reg;
        QString text;
        return reg.ReadString(QoRegRoot::CurrentUser, key, name, text) ? text : QStringLiteral("<none>");
    }
    // A failed ASSERT leaves only this helper, which is why it returns void; the case is marked as
    // failed but goes on.
    void write(const QString& key, const QString& name, const QString& text)
    {
        CQoRegKey reg;
        ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, name, text));
    }

    CQolt app;
    // Spelled out instead of asked from the application, so a changed registry path of the product
    // makes these cases fail.
    const QString path = QStringLiteral("Software\\verolan\\Qolt\\8.0");
};

TEST_F(SettingsTest, FreshConfigurationGivesTheDefaults)
{
    CSysTab sys;
    sys.ReadLoginSettings();
    EXPECT_EQ(sys.loginMode, 0);
    EXPECT_EQ(sys.dbKind, 0);
    EXPECT_EQ(sys.operatorCode, QStringLiteral("101"));
    EXPECT_EQ(sys.rootDir, GetDefaultDataFolder());
    EXPECT_TRUE(sys.dataFile.isEmpty());

    // Neither -1 is a default, so an output that was left untouched would be noticed.
    int recent = -1;
    int ime = -1;
    ReadUiSettings(&recent, &ime);
    EXPECT_EQ(recent, 6);
    EXPECT_EQ(ime, 0);
    // This reader differs from the others: with nothing stored it leaves the caller's value alone,
    // so the caller has to set its own default before the call.
    int delay = 1234;
    ReadToolTipWaitTime(&delay);
    EXPECT_EQ(delay, 1234);
    EXPECT_EQ(ReadSoftUpMode(), 3);
    EXPECT_EQ(ReadAppSurface(), 0);
}

TEST_F(SettingsTest, NonNumericValuesReadAsTheirDefaults)
{
    // Text that is not a number has to give the default 6, not 0. The valid "1" beside it shows
    // that one bad value does not spoil the others.
    write(path, QStringLiteral("RecentMenuItemNum"), QStringLiteral("abc"));
    write(path, QStringLiteral("ImeAutoChange"), QStringLiteral("1"));
    write(path, QStringLiteral("DBType"), QString());
    int recent = -1;
    int ime = -1;
    ReadUiSettings(&recent, &ime);
    EXPECT_EQ(recent, 6);
    EXPECT_EQ(ime, 1);
    CSysTab sys;
    sys.ReadLoginSettings();
    EXPECT_EQ(sys.dbKind, 0);
}

TEST_F(SettingsTest, RecentListKeepsSixNewestWithoutDuplicates)
{
    const QString root = QStringLiteral("/home/u/澜启星数据");
    CSysTab sys;
    sys.rootDir = root;
    // Each call also enters the file in the recent list. With room for six, the seventh pushes out
    // set1, the oldest, and set7 to set2 remain, newest first.
    for (int i = 1; i <= 7; ++i) {
        sys.dataFile = QStringLiteral("%1/set%2/2024.vqd").arg(root).arg(i);
        sys.WriteLoginSettings();
    }
    QStringList roots;
    QStringList files;
    ASSERT_EQ(ReadRecentDataFiles(roots, files), 6);
    EXPECT_EQ(files.front(), root + QStringLiteral("/set7/2024.vqd"));
    EXPECT_EQ(files.back(), root + QStringLiteral("/set2/2024.vqd"));
    // Roots and files run in parallel, so there is one root for each file even when all are the
    // same.
    EXPECT_EQ(roots, QStringList(6, root));

    // The same file in other letter case moves to the head instead of being added again.
    sys.dataFile = root + QStringLiteral("/SET4/2024.VQD");
    sys.SaveRecentDataFile();
    ASSERT_EQ(ReadRecentDataFiles(roots, files), 6);
    EXPECT_EQ(files.front(), sys.dataFile);
    EXPECT_EQ(files.count(root + QStringLiteral("/set4/2024.vqd")), 0);
    // The former head moves down by one, and the count stays at six because the old spelling was
    // taken out.
    EXPECT_EQ(files[1], root + QStringLiteral("/set7/2024.vqd"));

    // SaveRecentDataFile changed only the list; DataDir still holds the file of the last
    // WriteLoginSettings.
    EXPECT_EQ(value(path, QStringLiteral("DataDir")), root + QStringLiteral("/set7/2024.vqd"));
}

TEST_F(SettingsTest, RecentFileOutsideItsRootIsOfferedAsItsFolder)
{
    // Root and file belong together by their value name. File 1 does not lie below its root, so
    // "/elsewhere/set" is offered. File 2 does when letter case is ignored, so its full path is
    // kept.
    write(path + QStringLiteral("\\RecentlyRoot"), QStringLiteral("1"), QStringLiteral("/data/roots/"));
    write(path + QStringLiteral("\\RecentlyFile"), QStringLiteral("1"), QStringLiteral("/elsewhere/set/2024.vqd"));
    write(path + QStringLiteral("\\RecentlyRoot"), QStringLiteral("2"), QStringLiteral("/data/roots/"));
    write(path + QStringLiteral("\\RecentlyFile"), QStringLiteral("2"), QStringLiteral("/DATA/Roots/set/2023.vqd"));
    QStringList roots;
    QStringList files;
    ASSERT_EQ(ReadRecentDataFiles(roots, files), 2);
    EXPECT_EQ(files, (QStringList{"/elsewhere/set", "/DATA/Roots/set/2023.vqd"}));
}

TEST_F(SettingsTest, ServerConnectionsAreSavedWithoutPassword)
{
    CSysTab sys;
    sys.dbKind = 1;
    sys.server = QStringLiteral("db.example,5432");
    sys.user = QStringLiteral("kj");
    sys.catalogue = QStringLiteral("vqd00012024");
    sys.WriteLoginSettings();
    EXPECT_EQ(value(path, QStringLiteral("ADO_DSN")), sys.server);
    // The value is named after the server and holds three lines: user, an empty one, catalogue.
    // The empty line has to stay, because the catalogue is read from the third.
    EXPECT_EQ(value(path + QStringLiteral("\\ADO_Link"), sys.server), QStringLiteral("kj\n\nvqd00012024"));

    // A second object knows nothing of the first, so its fields can only come from the store.
    CSysTab back;
    back.ReadLoginSettings();
    EXPECT_EQ(back.server, sys.server);
    EXPECT_EQ(back.user, QStringLiteral("kj"));
    EXPECT_EQ(back.catalogue, QStringLiteral("vqd00012024"));
}

TEST_F(SettingsTest, PasswordLineOfOlderSettingsIsNeverTaken)
{
    // The user line is empty and the middle line filled. The reader has no output for the middle
    // line and must still find the catalogue behind it.
    write(path + QStringLiteral("\\ADO_Link"), QStringLiteral("srv"), QStringLiteral("\nScRaMbLeD\ncat"));
    QString server = QStringLiteral("srv");
    QString user;
    QString catalogue;
    EXPECT_TRUE(ReadAdoLinkSettings(1, server, user, catalogue));
    EXPECT_EQ(user, QStringLiteral("postgres")); // an empty user gets the kind's default
    EXPECT_EQ(catalogue, QStringLiteral("cat"));

    server = QStringLiteral("unknown");
    EXPECT_FALSE(ReadAdoLinkSettings(1, server, user, catalogue));
    EXPECT_EQ(user, QStringLiteral("postgres"));
    // The server name is the name the link is stored under, so an empty one cannot be saved.
    EXPECT_FALSE(WriteAdoLinkSettings(1, QString(), QStringLiteral("u"), QStringLiteral("c")));
}

TEST_F(SettingsTest, BackupDefaultsAreNotStored)
{
    const QString time = QStringLiteral("150000");
    // The slash at the end must not make the default folder look like a different one, or BakPath
    // would be stored.
    ASSERT_TRUE(SaveBackupSettings(1, 1, DefaultBackupFolder() + u'/', &time));
    for (const char* name : {"BakMode", "BakTime", "BakPath", "BakTime_Time"})
        EXPECT_EQ(value(path, QString::fromLatin1(name)), QStringLiteral("<none>")) << name;
    int mode = -1;
    int interval = -1;
    QString folder;
    QString readTime;
    ReadBackupSettings(path, &mode, &interval, &folder, &readTime);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(interval, 1);
    EXPECT_EQ(folder, DefaultBackupFolder());
    // Only the time was passed in, but it is read back with a second line, so callers have to
    // expect two.
    EXPECT_EQ(readTime, QStringLiteral("150000\n1"));

    const QString other = QStringLiteral("090000\n2");
    // The blanks around the folder are cut off before it is stored.
    ASSERT_TRUE(SaveBackupSettings(0, 2, QStringLiteral(" /mnt/bak "), &other));
    ReadBackupSettings(path, &mode, &interval, &folder, &readTime);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(interval, 2);
    EXPECT_EQ(folder, QStringLiteral("/mnt/bak"));
    EXPECT_EQ(readTime, other);
}

TEST_F(SettingsTest, DocumentConditionsPerOperator)
{
    app.SysTab().operatorCode = QStringLiteral("102");
    QString key;
    GetDocOpenModeKey(key, 7, 2);
    EXPECT_EQ(key, path + QStringLiteral("\\DocOpenMode\\102\\7\\2"));
    WriteDocOpenModes(7, 2, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The shorter list has to replace the longer one completely; entries left from the first call
    // would come back as "b" and "c".
    WriteDocOpenModes(7, 2, {QStringLiteral("x")});
    QStringList back;
    ReadDocOpenModes(7, 2, back);
    EXPECT_EQ(back, QStringList{QStringLiteral("x")});
    // The operator code is part of the key, so operator 101 finds nothing, and the reader has to
    // empty the list still holding "x".
    app.SysTab().operatorCode = QStringLiteral("101");
    ReadDocOpenModes(7, 2, back);
    EXPECT_TRUE(back.isEmpty());
}

TEST_F(SettingsTest, DialogPositionsWrittenOnlyWhenTheCornerMoved)
{
    QWidget dialog;
    dialog.setGeometry(100, 120, 300, 200);
    CQoDlgPosStore store;
    store.Remember(705, &dialog);
    store.Save();
    const QString stored = value(path + QStringLiteral("\\DlgPos"), QStringLiteral("705"));
    ASSERT_NE(stored, QStringLiteral("<none>"));

    // A new size at the same corner is not written.
    dialog.resize(500, 400);
    store.Remember(705, &dialog);
    store.Save();
    EXPECT_EQ(value(path + QStringLiteral("\\DlgPos"), QStringLiteral("705")), stored);

    // A new store knows only what Load brings in, so a successful Restore proves the position was
    // saved.
    CQoDlgPosStore loaded;
    loaded.Load();
    QWidget other;
    other.setGeometry(0, 0, 50, 60);
    ASSERT_TRUE(loaded.Restore(705, &other));
    EXPECT_EQ(other.frameGeometry().topLeft(), dialog.frameGeometry().topLeft());
    // Restore moves the window but leaves its size alone; for an id that was never remembered it
    // returns false.
    EXPECT_EQ(other.size(), QSize(50, 60));
    EXPECT_FALSE(loaded.Restore(706, &other));
}

} // namespace

namespace {

TEST_F(SettingsTest, TheCurrentPrinterComesFromTheSettingsAndGoesBack)
{
    // A name set beforehand shows that loading from an empty store clears it.
    app.SetPrinterName(QStringLiteral("旧的"));
    LoadCurrentPrinter();
    EXPECT_EQ(app.PrinterName(), QString()) << "nothing stored: no printer";
    app.SetPrinterName(QStringLiteral("账簿打印机"));
    SaveCurrentPrinter();
    EXPECT_EQ(value(path, QStringLiteral("Current_Printer")), QStringLiteral("账簿打印机"));
    // Emptied between saving and loading, so the name checked last can only come from the store.
    app.SetPrinterName(QString());
    LoadCurrentPrinter();
    EXPECT_EQ(app.PrinterName(), QStringLiteral("账簿打印机"));
}

} // namespace
