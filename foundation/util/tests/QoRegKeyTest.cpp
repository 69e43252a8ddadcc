/*
 * Checks a registry-like store that keeps its keys in an ini file of QSettings. Keys are paths
 * with a root, values are texts, and integers are stored as texts too. RegKeyTest gives each test
 * the same key and deletes it afterwards, so tests may rely on starting empty. Some tests open the
 * ini file directly to see what was really written. The last test covers the program's base path,
 * which is shared state and has to be reset.
 */
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// QSettings cannot be copied; this works because C++17 builds the returned object directly in the
// caller.
QSettings organisationFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, u"verolan"_s);
}

// Each test works below its own key and removes it afterwards.
class RegKeyTest : public ::testing::Test {
protected:
    const QString key = u"Software\\verolan\\QoltRegTest"_s;
    CQoRegKey reg;

    // Uses a fresh object, so cleaning up does not depend on a key that the test left open. The
    // result is ignored because a test may have left nothing to delete.
    void TearDown() override { CQoRegKey().DeleteKeyTree(QoRegRoot::CurrentUser, key); }
};

} // namespace

// Guards the other tests: if the file lay elsewhere, they would write into the user's real
// settings.
TEST_F(RegKeyTest, SettingsLiveInThePrivateTestFolder)
{
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, u"x"_s, u"1"_s));
    const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope, u"verolan"_s).fileName();
    EXPECT_TRUE(file.startsWith(TestEnv::tempRoot())) << file.toStdString();
    EXPECT_TRUE(QFile::exists(file));
}

// Written below "\Sub" and read below "/Sub": both separators name the same key. The text holds a
// backslash, a comma, a semicolon and "@", which have meanings of their own in an ini file.
TEST_F(RegKeyTest, TextsRoundTripAndMissingValuesReadEmpty)
{
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key + u"\\Sub"_s, u"Path"_s, u"C:\\data, 2024;@x"_s));
    QString text;
    EXPECT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key + u"/Sub"_s, u"Path"_s, text));
    EXPECT_EQ(text, u"C:\\data, 2024;@x"_s);

    // A failed read must clear the old text, so a caller cannot take it for the stored value.
    text = u"stale"_s;
    EXPECT_FALSE(reg.ReadString(QoRegRoot::CurrentUser, key + u"\\Sub"_s, u"Missing"_s, text));
    EXPECT_EQ(text, QString());
    text = u"stale"_s;
    EXPECT_FALSE(reg.ReadString(QoRegRoot::CurrentUser, key + u"\\NoSuchKey"_s, u"Path"_s, text));
    EXPECT_EQ(text, QString());
}

// Value names are built from captions, class names and paths; a "/" or "\" in one must not
// turn the value into a subkey, or it would never be found again.
TEST_F(RegKeyTest, ValueNamesWithSlashesStayOneValue)
{
    // "%2F" and "100%" would clash with or break a plain percent escape, and "@" must stay apart
    // from the empty name. Each value is the index of its name, so two names that fall together
    // show up as a wrong number.
    const QStringList names = {u"科目/名称"_s, u"C:\\报表\\1"_s, u"a/b\\c"_s, u"%2F"_s, u"100%"_s, u"@"_s, QString()};
    for (qsizetype i = 0; i < names.size(); ++i)
        ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, names.at(i), QString::number(i)));

    for (qsizetype i = 0; i < names.size(); ++i) {
        QString text;
        EXPECT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key, names.at(i), text)) << names.at(i).toStdString();
        EXPECT_EQ(text, QString::number(i)) << names.at(i).toStdString();
    }
    QStringList subKeys;
    // A slash that got through unescaped would appear here as a subkey.
    EXPECT_TRUE(reg.EnumSubKeys(QoRegRoot::CurrentUser, key, subKeys));
    EXPECT_TRUE(subKeys.isEmpty()) << subKeys.join(u',').toStdString();

    QStringList listed;
    QStringList values;
    EXPECT_TRUE(reg.EnumValueNames(QoRegRoot::CurrentUser, key, listed, values));
    // Compared as sets because no sort order was asked for; the loop below then checks that each
    // value still belongs to its name.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(names.begin(), names.end()));
    for (qsizetype i = 0; i < listed.size(); ++i)
        EXPECT_EQ(values.at(i), QString::number(names.indexOf(listed.at(i))));

    EXPECT_TRUE(reg.DeleteValue(QoRegRoot::CurrentUser, key, u"a/b\\c"_s));
    QString text;
    EXPECT_FALSE(reg.ReadString(QoRegRoot::CurrentUser, key, u"a/b\\c"_s, text));
    EXPECT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key, u"科目/名称"_s, text));
}

// QSettings::remove on a name also takes the group of that name, so deleting the value must spare
// the subkey's contents.
TEST_F(RegKeyTest, DeletingAValueKeepsASubkeyOfTheSameName)
{
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, u"Grid"_s, u"value"_s));
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key + u"\\Grid"_s, u"Width"_s, u"80"_s));
    EXPECT_TRUE(reg.DeleteValue(QoRegRoot::CurrentUser, key, u"Grid"_s));
    // The value is already gone, and that is reported even though the subkey still exists.
    EXPECT_FALSE(reg.DeleteValue(QoRegRoot::CurrentUser, key, u"Grid"_s));
    QString text;
    EXPECT_FALSE(reg.ReadString(QoRegRoot::CurrentUser, key, u"Grid"_s, text));
    EXPECT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key + u"\\Grid"_s, u"Width"_s, text));
    EXPECT_EQ(text, u"80"_s);
}

// A text that is no number counts as present and reads as 0. A missing value returns false and
// leaves the caller's number alone, so a default set beforehand survives.
TEST_F(RegKeyTest, IntegersAreTextAndReadLeniently)
{
    ASSERT_TRUE(reg.WriteInt(key, u"Count"_s, -42));
    QString text;
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key, u"Count"_s, text));
    EXPECT_EQ(text, u"-42"_s);
    int value = 7;
    EXPECT_TRUE(reg.ReadInt(key, u"Count"_s, &value));
    EXPECT_EQ(value, -42);

    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, u"Word"_s, u"宽度"_s));
    value = 7;
    EXPECT_TRUE(reg.ReadInt(key, u"Word"_s, &value));
    EXPECT_EQ(value, 0);

    value = 7;
    EXPECT_FALSE(reg.ReadInt(key, u"Missing"_s, &value));
    EXPECT_EQ(value, 7);
}

TEST_F(RegKeyTest, WritingTheStoredTextWritesNothing)
{
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, u"Mode"_s, u"1"_s));
    // A rewrite of the settings file drops comments, so a comment added by hand shows whether
    // the file was written again.
    const QString file = organisationFile().fileName();
    {
        // The inner block closes the file, so the added line is on disk before the next write.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("; untouched\n");
    }
    EXPECT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, u"Mode"_s, u"1"_s));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("; untouched"));
    }
    // The counterpart: a changed text does rewrite the file, which proves that the comment is a
    // valid sign.
    EXPECT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, u"Mode"_s, u"2"_s));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("; untouched"));
    }
    QString text;
    EXPECT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key, u"Mode"_s, text));
    EXPECT_EQ(text, u"2"_s);
}

// Mode 2 sorts by number (1, 2, 10) and mode 1 by text (1, 10, 2). The values must move together
// with their names.
TEST_F(RegKeyTest, ValueListsSortByNameOrByNumber)
{
    for (const QString& name : {u"10"_s, u"2"_s, u"1"_s})
        ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, name, u"v"_s + name));
    QStringList names;
    QStringList values;
    EXPECT_TRUE(reg.EnumValueNames(QoRegRoot::CurrentUser, key, names, values, 2));
    EXPECT_EQ(names, (QStringList {u"1"_s, u"2"_s, u"10"_s}));
    EXPECT_EQ(values, (QStringList {u"v1"_s, u"v2"_s, u"v10"_s}));
    EXPECT_TRUE(reg.EnumValueNames(QoRegRoot::CurrentUser, key, names, values, 1));
    EXPECT_EQ(names, (QStringList {u"1"_s, u"10"_s, u"2"_s}));
    EXPECT_EQ(values, (QStringList {u"v1"_s, u"v10"_s, u"v2"_s}));

    // The lists still hold the three entries from the call before, so a missing key has to empty
    // them.
    EXPECT_FALSE(reg.EnumValueNames(QoRegRoot::CurrentUser, key + u"\\None"_s, names, values, 0));
    EXPECT_TRUE(names.isEmpty());
}

// "TreeSibling" begins with the same letters as "Tree", so matching by plain prefix would delete
// it too. "Only" has no value of its own, just a subkey, and must go as well.
TEST_F(RegKeyTest, DeleteKeyTreeRemovesEverythingBelowAndNothingBeside)
{
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key + u"\\Tree"_s, u"a"_s, u"1"_s));
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key + u"\\Tree\\L1"_s, u"b"_s, u"2"_s));
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key + u"\\Tree\\L1\\L2"_s, u"c/d"_s, u"3"_s));
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key + u"\\Tree\\Only"_s + u"\\Deeper"_s, u"e"_s, u"4"_s));
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key + u"\\TreeSibling"_s, u"a"_s, u"5"_s));

    EXPECT_TRUE(reg.DeleteKeyTree(QoRegRoot::CurrentUser, key + u"\\Tree"_s));
    QStringList subKeys;
    EXPECT_FALSE(reg.EnumSubKeys(QoRegRoot::CurrentUser, key + u"\\Tree"_s, subKeys));
    EXPECT_TRUE(reg.EnumSubKeys(QoRegRoot::CurrentUser, key, subKeys));
    EXPECT_EQ(subKeys, QStringList {u"TreeSibling"_s});
    EXPECT_FALSE(reg.DeleteKeyTree(QoRegRoot::CurrentUser, key + u"\\Tree"_s));
}

// Both the empty key and the bare organisation key stand for the whole file, so they are refused
// instead of emptying it.
TEST_F(RegKeyTest, TheWholeSettingsFileIsNeverDeleted)
{
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, u"keep"_s, u"1"_s));
    EXPECT_FALSE(reg.DeleteKeyTree(QoRegRoot::CurrentUser, QString()));
    EXPECT_FALSE(reg.DeleteKeyTree(QoRegRoot::CurrentUser, u"Software\\verolan\\"_s));
    QString text;
    EXPECT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key, u"keep"_s, text));
}

// The key lives on through its subkey, so listing its values succeeds and returns none.
TEST_F(RegKeyTest, DeleteAllValuesKeepsSubkeys)
{
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, u"a"_s, u"1"_s));
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, u"b/c"_s, u"2"_s));
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key + u"\\Sub"_s, u"a"_s, u"3"_s));
    EXPECT_TRUE(reg.DeleteAllValues(QoRegRoot::CurrentUser, key));
    QStringList names;
    QStringList values;
    EXPECT_TRUE(reg.EnumValueNames(QoRegRoot::CurrentUser, key, names, values));
    EXPECT_TRUE(names.isEmpty());
    QString text;
    EXPECT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key + u"\\Sub"_s, u"a"_s, text));
}

// The key cannot be opened until something is stored below it. Once it is open, a missing value
// gives the same code as a missing key.
TEST_F(RegKeyTest, QueryStringNeedsAnOpenKey)
{
    QString text;
    EXPECT_EQ(reg.QueryString(u"a"_s, text), QoRegNotOpen);
    EXPECT_EQ(reg.Open(QoRegRoot::CurrentUser, key), QoRegNotFound);
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, key, u"a"_s, u"x"_s));
    ASSERT_EQ(reg.Open(QoRegRoot::CurrentUser, key), QoRegOk);
    EXPECT_EQ(reg.QueryString(u"a"_s, text), QoRegOk);
    EXPECT_EQ(text, u"x"_s);
    EXPECT_EQ(reg.QueryString(u"b"_s, text), QoRegNotFound);
    reg.Close();
    EXPECT_FALSE(reg.IsOpen());
}

// Keys outside the current user's root report failure for writing and for reading.
TEST_F(RegKeyTest, MachineWideKeysAreNeitherReadNorWritten)
{
    EXPECT_FALSE(reg.WriteString(QoRegRoot::ClassesRoot, u".vqd"_s, QString(), u"vqdFile"_s));
    QString text;
    EXPECT_FALSE(reg.ReadString(QoRegRoot::LocalMachine, key, u"a"_s, text));
    EXPECT_FALSE(organisationFile().contains(u".vqd/@"_s));
}

TEST(AppRegPath, ControlSettingsGoBelowTheProgramKey)
{
    EXPECT_EQ(GetAppRegPath(), u"Software\\verolan\\Qolt"_s);
    CQoRegKey reg;
    ASSERT_TRUE(reg.WriteInt(GetAppRegPath() + u"\\Dlgdw"_s, u"Rect_CQoDlg/100"_s, 5));
    {
        // The block ends this second view of the file before the store is used again.
        QSettings file = organisationFile();
        file.beginGroup(u"Qolt/Dlgdw"_s);
        // childKeys lists only direct values, so 1 shows that the slash in the name did not open a
        // group.
        EXPECT_EQ(file.childKeys().size(), 1);
    }

    // Slashes are accepted and come back as backslashes. The new path hides the value written
    // above, since lookups now go below another key.
    SetAppRegPath(u"Software/verolan/Qolt/2025"_s);
    EXPECT_EQ(GetAppRegPath(), u"Software\\verolan\\Qolt\\2025"_s);
    int value = -1;
    EXPECT_FALSE(reg.ReadInt(GetAppRegPath() + u"\\Dlgdw"_s, u"Rect_CQoDlg/100"_s, &value));
    // An empty path brings back the default. Without this, later code in the same process would
    // keep using the changed path.
    SetAppRegPath(QString());
    EXPECT_TRUE(reg.ReadInt(GetAppRegPath() + u"\\Dlgdw"_s, u"Rect_CQoDlg/100"_s, &value));
    EXPECT_EQ(value, 5);
    // This test has no fixture to clean up after it, so it removes its own subkey.
    EXPECT_TRUE(reg.DeleteKeyTree(QoRegRoot::CurrentUser, GetAppRegPath() + u"\\Dlgdw"_s));
}
