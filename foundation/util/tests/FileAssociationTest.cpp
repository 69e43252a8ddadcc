/*
 * Calls RegisterFileAssociation against a private data folder and reads back the desktop entry and
 * the MIME package it leaves there. The fixture empties the folder and redirects XDG_DATA_HOME
 * before each test body, so a registration must come after SetUp to stay out of the user's own
 * data. Contents are compared as whole lines for the desktop entry and through an XML parser for
 * the package; calls that should write nothing are checked by the folder staying empty.
 */
#include "foundation/util/FileAssociation.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

// Points the user's XDG data folder at a private folder for the test and puts it back.
class FileAssociation : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = qgetenv("XDG_DATA_HOME");
        // qgetenv gives an empty array both for an unset variable and for an empty one, so this
        // flag is what lets TearDown restore the right state.
        m_hadOld = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        dataHome = TestEnv::tempRoot() + QStringLiteral("/xdg-data-") +
                   QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // What an earlier run left would break the tests that expect an empty folder, and could
        // let a stale file pass for a new one.
        QDir(dataHome).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dataHome));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    }
    void TearDown() override
    {
        if (m_hadOld)
            qputenv("XDG_DATA_HOME", m_old);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    QString desktopFile() const { return dataHome + QStringLiteral("/applications/vqdFile.desktop"); }
    QString mimeFile() const { return dataHome + QStringLiteral("/mime/packages/vqdFile.xml"); }

    static QString read(const QString& path)
    {
        // A file that can't be opened reads as empty text, so a missing file fails the caller's
        // comparison instead of stopping the test here.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList desktopLines() const { return read(desktopFile()).split(QLatin1Char('\n')); }

    QString dataHome;

private:
    QByteArray m_old;
    bool m_hadOld = false;
};

TEST_F(FileAssociation, WritesMimeTypeAndDesktopEntryForTheUser)
{
    // The angle brackets and the ampersand must be escaped in the XML; the parser below has to
    // give back exactly this text.
    const QString description = QStringLiteral("澜启星数据文件 <预算&会计>");
    ASSERT_TRUE(RegisterFileAssociation(QStringLiteral("vqd"), description, QStringLiteral("/opt/澜启星 软件/qolt"),
                                        QString(), QString()));

    const QStringList lines = desktopLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("[Desktop Entry]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    // The blank in the path forces the quotes, and %f stays outside them as an argument of its
    // own.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"/opt/澜启星 软件/qolt\" %f")));
    EXPECT_TRUE(lines.contains(QStringLiteral("MimeType=application/x-vqd;")));

    QFile xml(mimeFile());
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QXmlStreamReader r(&xml);
    QString type, glob, comment;
    // atEnd() also turns true on a parse error, so malformed XML ends the loop and is caught by
    // hasError() after it.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("mime-type"))
            type = r.attributes().value(QStringLiteral("type")).toString();
        else if (r.name() == QLatin1String("glob"))
            glob = r.attributes().value(QStringLiteral("pattern")).toString();
        else if (r.name() == QLatin1String("comment"))
            comment = r.readElementText();
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(type, QStringLiteral("application/x-vqd"));
    EXPECT_EQ(glob, QStringLiteral("*.vqd"));
    EXPECT_EQ(comment, description);

    // Where the desktop's own tool is installed, it must have taken the type.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        // A line of globs2 begins with a weight, so only the type and pattern that follow it are
        // compared.
        EXPECT_TRUE(read(dataHome + QStringLiteral("/mime/globs2")).contains(QStringLiteral("application/x-vqd:*.vqd")));
    }
}

// The program path must stay one argument whatever it holds: blanks, quotes, "$", "`", "\"
// and "%" would otherwise split it, run a shell expansion or read as a field code.
TEST_F(FileAssociation, QuotesAndEscapesTheProgramPath)
{
    ASSERT_TRUE(RegisterFileAssociation(QStringLiteral("vqd"), QStringLiteral("d"),
                                        QStringLiteral("/tmp/a $b\"c%d\\e`f"), QString(), QString()));
    // Two layers of escaping apply: quoting puts a backslash before $, the quote, the backtick and
    // the backslash, then the entry's string rules double each backslash. So $ becomes \\$ and one
    // backslash becomes four, while % is doubled to %%.
    EXPECT_TRUE(desktopLines().contains(QStringLiteral("Exec=\"/tmp/a \\\\$b\\\\\"c%%d\\\\\\\\e\\\\`f\" %f")))
        << read(desktopFile()).toStdString();
}

TEST_F(FileAssociation, ModeSWritesNothing)
{
    // These modes report success although nothing is registered, so a true result alone doesn't
    // prove that files exist.
    for (const char* mode : {"s", "Silent", "3.5"}) {
        EXPECT_TRUE(RegisterFileAssociation(QStringLiteral("vqd"), QStringLiteral("d"), QStringLiteral("/opt/qolt"),
                                            QString::fromUtf8(mode), QString()));
    }
    EXPECT_TRUE(QDir(dataHome).isEmpty());
}

TEST_F(FileAssociation, RefusesNamesThatWouldLeaveTheFolderOrBreakTheEntry)
{
    EXPECT_FALSE(RegisterFileAssociation(QStringLiteral("../vqd"), QStringLiteral("d"), QStringLiteral("/opt/qolt"),
                                         QString(), QString()));
    EXPECT_FALSE(RegisterFileAssociation(QString(), QStringLiteral("d"), QStringLiteral("/opt/qolt"), QString(),
                                         QString()));
    // The line break would start a second Exec line in the entry.
    EXPECT_FALSE(RegisterFileAssociation(QStringLiteral("vqd"), QStringLiteral("d"),
                                         QStringLiteral("/opt/qolt\nExec=/bin/evil"), QString(), QString()));
    // A refusal has to come before any subfolder is made, or the folder would no longer be empty.
    EXPECT_TRUE(QDir(dataHome).isEmpty());
}

} // namespace
