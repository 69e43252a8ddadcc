#include "controls/app/KelApp.h"
#include "controls/app/SaveAs.h"
#include "controls/app/UiPrompts.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "tests/support/LiveChild.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedDialog.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString stored(const QString& name)
{
    QString text;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
    return text;
}

void store(const QString& name, const QString& text)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// What the save dialog was offered, and the answer it gives.
struct Offered {
    QString proposed;
    QStringList filters;
    int filterIndex = -2;
    QString suffix;
    int calls = 0;
};

class SaveAs : public ::testing::Test {
protected:
    void SetUp() override
    {
        CQoRegKey().DeleteKeyTree(QoRegRoot::CurrentUser, GetAppRegPath());
        m_folder = TestEnv::tempRoot() + QStringLiteral("/saveas");
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        // Files moved to the trash go to a trash of the test run, not the user's.
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(TestEnv::tempRoot() + QStringLiteral("/data")));
        m_oldChooser = SetQoSaveFileChooser(
            [this](QWidget*, const QString& proposed, const QStringList& filters, int& index, const QString& suffix) {
                ++offered.calls;
                offered.proposed = proposed;
                offered.filters = filters;
                offered.filterIndex = index;
                offered.suffix = suffix;
                return answer;
            });
    }
    void TearDown() override
    {
        SetQoSaveFileChooser(m_oldChooser);
        if (m_oldDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldDataHome);
        CQoRegKey().DeleteKeyTree(QoRegRoot::CurrentUser, GetAppRegPath());
    }

    QString m_folder;
    Offered offered;
    QString answer;

private:
    QByteArray m_oldDataHome;
    QoSaveFileChooser m_oldChooser;
};

TEST_F(SaveAs, TheRememberedTypeIsProposedWithItsExtensionAndFilter)
{
    store(QStringLiteral("SaveAsType"), QStringLiteral("1"));
    QString name = QStringLiteral("余额表");
    int type = -1, chosen = -1;
    EXPECT_FALSE(AskSaveAsFile(name, &type, &chosen, {1, 2})); // cancelled
    EXPECT_EQ(offered.proposed, QStringLiteral("余额表.xls"));
    EXPECT_EQ(offered.filterIndex, 0);
    EXPECT_EQ(offered.suffix, QStringLiteral("xls"));
    EXPECT_EQ(offered.filters, (QStringList{"1 Excel 97-2003文件(*.xls)", "2 Excel文件(*.xlsx)"}));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(name, QStringLiteral("余额表")); // a cancelled dialog leaves the name
}

TEST_F(SaveAs, ATypeNotOfferedFallsBackToTheFirstOffered)
{
    store(QStringLiteral("SaveAsType"), QStringLiteral("0"));
    QString name = QStringLiteral("表");
    int type = -1;
    AskSaveAsFile(name, &type, nullptr, {4, 2});
    EXPECT_EQ(offered.suffix, QStringLiteral("pdf"));
    EXPECT_EQ(offered.filterIndex, 0);
    EXPECT_EQ(type, 4);
}

TEST_F(SaveAs, AnUnknownTypeIdEndsBeforeAnyDialog)
{
    QString name = QStringLiteral("x");
    EXPECT_FALSE(AskSaveAsFile(name, nullptr, nullptr, {2, 9}));
    EXPECT_FALSE(AskSaveAsFile(name, nullptr, nullptr, {}));
    EXPECT_EQ(offered.calls, 0);
}

TEST_F(SaveAs, TheChosenFileIsTakenAndItsFolderAndTypeRemembered)
{
    answer = m_folder + QStringLiteral("/报表.PDF");
    QString name = QStringLiteral("报表");
    int type = -1, chosen = -1;
    ASSERT_TRUE(AskSaveAsFile(name, &type, &chosen, {2, 4}));
    EXPECT_EQ(name, answer);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(chosen, 4);

    name = QStringLiteral("下一个");
    AskSaveAsFile(name, &type, &chosen, {2, 4});
    EXPECT_EQ(offered.proposed, m_folder + QStringLiteral("/下一个.pdf"));
    EXPECT_EQ(offered.filterIndex, 1);
}

TEST_F(SaveAs, BadAnswersAreRefusedWithTheirMessage)
{
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        // An extension outside the five is refused even when the dialog allowed it.
        {"/报表.doc", "“%1”，文件名不正确，没有带正确的扩展（类型）名！"},
        {"/报表", "“%1”，文件名不正确，没有带正确的扩展（类型）名！"},
        {"/ .xlsx", "空文件名！"},
    };
    for (const Case& c : cases) {
        MessageRecorder recorder;
        answer = m_folder + QString::fromUtf8(c.file);
        QString name = QStringLiteral("报表");
        int chosen = -1;
        EXPECT_FALSE(AskSaveAsFile(name, nullptr, &chosen, {1, 2})) << c.file;
        EXPECT_EQ(recorder.messages, QStringList{QString::fromUtf8(c.message).replace("%1", answer)}) << c.file;
        EXPECT_EQ(chosen, -1) << c.file;
    }
    // The folder of a confirmed dialog is kept even when a later step refused.
    EXPECT_EQ(stored(QStringLiteral("SaveAsDir")), m_folder);
}

TEST_F(SaveAs, AFolderCannotBeSavedOver)
{
    QDir().mkpath(m_folder + QStringLiteral("/sub.xlsx"));
    answer = m_folder + QStringLiteral("/sub.xlsx");
    QString name = QStringLiteral("sub");
    EXPECT_FALSE(AskSaveAsFile(name, nullptr, nullptr, {2}));
}

// Saving over a file used to delete the old one at once: a failed export then lost it.
TEST_F(SaveAs, AnExistingFileStaysUntilTheNewOneIsComplete)
{
    const QString path = m_folder + QStringLiteral("/余额表.xlsx");
    writeFile(path, "old");
    answer = path;
    QString name = QStringLiteral("余额表");
    ASSERT_TRUE(AskSaveAsFile(name, nullptr, nullptr, {2}));
    EXPECT_EQ(readFile(path), QByteArray("old"));

    {
        CQoExportFile target(name);
        ASSERT_TRUE(target.IsOpen());
        EXPECT_NE(target.WritePath(), path);
        writeFile(target.WritePath(), "half");
        // The export fails and never commits.
    }
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(filesIn(m_folder), QStringList{QStringLiteral("余额表.xlsx")});

    {
        CQoExportFile target(name);
        writeFile(target.WritePath(), "new");
        EXPECT_TRUE(target.Commit());
    }
    EXPECT_EQ(readFile(path), QByteArray("new"));
    EXPECT_EQ(filesIn(m_folder), QStringList{QStringLiteral("余额表.xlsx")});
    // The old file went to the trash, where the user can get it back.
    bool inTrash = false;
    QDirIterator it(TestEnv::tempRoot() + QStringLiteral("/data/Trash/files"), QDir::Files);
    while (it.hasNext())
        inTrash = inTrash || readFile(it.next()) == QByteArray("old");
    EXPECT_TRUE(inTrash);
}

// An export killed half way, and one that another copy of the program is writing now, both
// within the second in which the next export into the folder starts.
TEST_F(SaveAs, WhatAKilledExportLeftGoesWithTheNextExportAndALiveOneStays)
{
    // A user's files with names of the same shape, and another program's.
    const QStringList others{QStringLiteral("余额表.backup.xlsx"), QStringLiteral("余额表.Qr7sTu.xlsx"),
                             QStringLiteral(".qoltexport-Qr7"), QStringLiteral(".qoltexport-Qr7sTu.tmp")};
    for (const QString& name : others)
        writeFile(m_folder + u'/' + name, "x");
    const QString path = m_folder + QStringLiteral("/余额表.db");
    // Writes half a file and what SQLite keeps beside it, and goes no further.
    const auto startExport = [path] {
        static CQoExportFile* target = nullptr;
        target = new CQoExportFile(path);
        QFile half(target->WritePath());
        QFile journal(target->WritePath() + QStringLiteral("-journal"));
        return target->IsOpen() && half.open(QIODevice::WriteOnly) && half.write("half") == 4
            && journal.open(QIODevice::WriteOnly);
    };
    const auto exportNow = [&] {
        CQoExportFile target(path);
        ASSERT_TRUE(target.IsOpen());
        writeFile(target.WritePath(), "new");
        EXPECT_TRUE(target.Commit());
    };
    // What is in the folder besides the user's files and the export's target.
    const auto temporaries = [&] {
        QStringList left = filesIn(m_folder);
        for (const QString& name : others + QStringList{QStringLiteral("余额表.db")})
            left.removeOne(name);
        left.sort();
        return left;
    };

    LiveChild atWork(startExport);
    ASSERT_TRUE(atWork.Ready());
    LiveChild killed(startExport);
    ASSERT_TRUE(killed.Ready());
    killed.Kill();
    const QStringList unfinished = temporaries();
    ASSERT_EQ(unfinished.size(), 4) << unfinished.join(u' ').toStdString();

    exportNow();
    EXPECT_EQ(readFile(path), QByteArray("new"));
    const QStringList stayed = temporaries();
    ASSERT_EQ(stayed.size(), 2) << stayed.join(u' ').toStdString();
    EXPECT_EQ(stayed[0] + QStringLiteral("-journal"), stayed[1]);
    EXPECT_EQ(readFile(m_folder + u'/' + stayed[0]), QByteArray("half")) << "the live export's file is untouched";

    // The other copy ends without cleaning up; the next export takes what it left.
    atWork.Kill();
    exportNow();
    QStringList left = filesIn(m_folder);
    left.sort();
    QStringList expected = others;
    expected << QStringLiteral("余额表.db");
    expected.sort();
    EXPECT_EQ(left, expected);
}

class LoggingApp : public CKelApp {
public:
    int LogEvent(const QString& text) override
    {
        logged << text;
        return 1;
    }
    QStringList logged;
};

TEST_F(SaveAs, OnlyAnExportThatIsInPlaceIsLogged)
{
    LoggingApp app;
    const QString path = m_folder + QStringLiteral("/凭证.pdf");
    writeFile(path, "old");
    {
        MessageRecorder recorder;
        CQoExportFile target(path);
        QFile::remove(target.WritePath()); // the writer left nothing behind
        EXPECT_FALSE(target.CommitAndLog(QStringLiteral("凭证")));
        EXPECT_EQ(recorder.messages.size(), 1);
    }
    EXPECT_TRUE(app.logged.isEmpty());
    EXPECT_EQ(readFile(path), QByteArray("old")); // back from the trash

    {
        CQoExportFile target(path);
        writeFile(target.WritePath(), "new");
        EXPECT_TRUE(target.CommitAndLog(QStringLiteral("凭证")));
    }
    EXPECT_EQ(app.logged, QStringList{QStringLiteral("“凭证”导出：“%1”").arg(path)});
    EXPECT_EQ(readFile(path), QByteArray("new"));
}

// The running program asks through the platform's save dialog, offering the types and the
// proposed name; the file named there is the answer. Without it installed the question is
// cancelled at once.
TEST_F(SaveAs, TheInstalledSaveDialogOffersTheTypesAndGivesTheFileNamed)
{
    const QoSaveFileChooser fixtures = SetQoSaveFileChooser({});
    const QoFontChooser font = SetQoFontChooser({});
    const QoColorChooser colour = SetQoColorChooser({});
    const QStringList filters{QStringLiteral("2 Excel文件(*.xlsx)"), QStringLiteral("4 PDF文件(*.pdf)")};
    int index = 1;
    EXPECT_TRUE(QoAskSaveFileName(nullptr, m_folder + QStringLiteral("/汇总表.pdf"), filters, index, QStringLiteral("pdf"))
                    .isEmpty());

    InstallQoUiPrompts();
    const QString named = m_folder + QStringLiteral("/账务汇总表.pdf");
    QStringList shownFilters;
    QString shownFilter;
    ScriptedModals modals;
    modals.steps.push_back([&](QDialog& d) {
        auto* dialog = qobject_cast<QFileDialog*>(&d);
        if (!dialog)
            return;
        shownFilters = dialog->nameFilters();
        shownFilter = dialog->selectedNameFilter();
        dialog->selectFile(named);
        // QFileDialog's own accept checks the name typed, as the button does.
        d.accept();
    });
    const QString answer =
        QoAskSaveFileName(nullptr, m_folder + QStringLiteral("/汇总表.pdf"), filters, index, QStringLiteral("pdf"));
    SetQoSaveFileChooser(fixtures);
    SetQoFontChooser(font);
    SetQoColorChooser(colour);
    ASSERT_EQ(modals.shown.size(), 1);
    EXPECT_TRUE(modals.shown.first().endsWith(QStringLiteral("|QFileDialog"))) << modals.shown.first().toStdString();
    EXPECT_EQ(shownFilters, filters);
    EXPECT_EQ(shownFilter, filters.at(1));
    EXPECT_EQ(answer, named);
    EXPECT_EQ(index, 1);
}

} // namespace
