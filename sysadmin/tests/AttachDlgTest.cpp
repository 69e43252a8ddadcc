/*
 * Exercises the dialog that attaches data files brought from another computer, on a real folder
 * tree below the fixture's directory. SetUp marks the fixture's data file with a log row, closes
 * it and copies it into the incoming folder next to two decoys. Each test then scripts the folder
 * choice, shows the dialog, inspects its list and presses OK. Success is judged by what lies under
 * the root afterwards, and logNote reads the marker row back to tell whose content a file holds.
 */
#include "controls/lists/QoTreeCtrl.h"
#include "sysadmin/AttachDlg.h"
#include "sysadmin/tests/SysAdminFixture.h"

#include <QFile>
#include <QTextEdit>

namespace {

// The dialog with the folder picker answered by the test.
class ScriptedAttachDlg : public CQoAttachDlg {
public:
    using CQoAttachDlg::CQoAttachDlg;
    QString folder;

protected:
    // Replaces the interactive choice, so folder has to be set before show(): right after show()
    // the tests already find the list filled from it.
    QString PickFolder(const QString&) override { return folder; }
};

// Data files copied from another computer into a folder: two year files of this program, a
// file that is named like one but is none, and a text file.
class AttachDlgTest : public SysAdminTest {
protected:
    void SetUp() override
    {
        SysAdminTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (isPg()) {
            GTEST_SKIP() << "server databases move between servers by backup and restore";
        }
        ASSERT_TRUE(app->WriteDataFileVersion(&db));
        exec(QStringLiteral("Insert Into QoLog (nType,nTaskID,sNote) Values (8,1,'带来的')"));
        // Closed before copying, so that QFile::copy takes a file this connection is no longer
        // writing.
        db.Close();
        incoming = dir.filePath(QStringLiteral("带来"));
        root = dir.filePath(QStringLiteral("根"));
        ASSERT_TRUE(QDir().mkpath(incoming + QStringLiteral("/某局")));
        ASSERT_TRUE(QDir().mkpath(root));
        // Both years are copies of one data file and differ only in name, so each carries the same
        // marker note.
        for (const char* year : {"2025", "2026"})
            ASSERT_TRUE(QFile::copy(catalog, incoming + QStringLiteral("/某局/%1.vqd").arg(QLatin1String(year))));
        for (const char* name : {"某局/2027.vqd", "说明.txt"}) {
            QFile text(incoming + u'/' + QString::fromUtf8(name));
            ASSERT_TRUE(text.open(QIODevice::WriteOnly));
            text.write("这不是数据文件");
        }
    }

    // Joins the notes of the nType 8 rows with '|'. A file without such rows gives an empty
    // string, while one that cannot be opened gives a visible text, so a missing file cannot pass
    // for an emptied one.
    QString logNote(const QString& file)
    {
        CQodbs conn(QoDbLocal);
        QStringList notes;
        if (!conn.Open(file, CQoConnInfo(QoDbLocal)))
            return QStringLiteral("<cannot open>");
        conn.QueryColumns(QStringLiteral("Select sNote From QoLog Where nType=8"), &notes, 1);
        return notes.join(u'|');
    }

    QString incoming;
    QString root;
};

TEST_P(AttachDlgTest, TheGoodFilesAreCopiedIntoTheRootAndNothingIsOverwritten)
{
    ScriptedAttachDlg dlg(root);
    dlg.folder = incoming;
    dlg.show();
    CQoAttachList* list = dlg.List();
    // Four files lie in the folder: the text file is left out, but 2027.vqd is listed although its
    // content is no data file.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("某局/2025.vqd"));
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("某局/2027.vqd"));
    EXPECT_TRUE(list->CanAttach(0) && list->IsTicked(0));
    EXPECT_TRUE(list->CanAttach(1) && list->IsTicked(1));
    EXPECT_FALSE(list->CanAttach(2));
    EXPECT_EQ(GetListItemImage(list, 2), 0);
    EXPECT_EQ(GetListItemImage(list, 0), 1);
    // The broken one cannot be ticked, and tells why when selected.
    SetTreeItemStateImage(list->topLevelItem(2), 3);
    // The state image was set directly on the item; the row must still not count as ticked.
    EXPECT_FALSE(list->IsTicked(2));
    list->setCurrentItem(list->topLevelItem(2));
    EXPECT_FALSE(dlg.MessageEdit()->toPlainText().isEmpty());
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_TRUE(dlg.MessageEdit()->toPlainText().isEmpty());

    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(rec.messages, QStringList {QStringLiteral("附加完毕，共附加了2个数据文件。")});
    for (const char* year : {"2025", "2026"}) {
        const QString copy = root + QStringLiteral("/某局/%1.vqd").arg(QLatin1String(year));
        EXPECT_EQ(logNote(copy), QStringLiteral("带来的")) << year;
    }
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/某局/2027.vqd")));
    // Hidden files are counted too, so a leftover working file beside the two copies would fail
    // this.
    EXPECT_EQ(QDir(root + QStringLiteral("/某局")).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Once there, the same files are refused: an existing data file is never replaced.
    ScriptedAttachDlg again(root);
    again.folder = incoming;
    again.show();
    EXPECT_FALSE(again.List()->CanAttach(0));
    EXPECT_TRUE(again.List()->RowMessage(0).contains(QStringLiteral("已存在")));
    QString error;
    {
        CQodbs conn(QoDbLocal);
        ASSERT_TRUE(conn.Open(root + QStringLiteral("/某局/2025.vqd"), CQoConnInfo(QoDbLocal)));
        // Emptying the log makes the attached file differ from its source: if the next attach
        // replaced it, the note would be back and the last check would fail.
        ASSERT_TRUE(conn.Execute(QStringLiteral("Delete From QoLog")));
    }
    // Called without the dialog, to show that the copying function itself refuses an existing
    // target and does not rely on the list's check.
    EXPECT_FALSE(AttachDataFile(incoming, QStringLiteral("某局/2025.vqd"), root, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(logNote(root + QStringLiteral("/某局/2025.vqd")), QString());
}

// A data file that lies in the chosen folder itself goes into an account-set folder named after
// that folder: never a bare year at the root.
TEST_P(AttachDlgTest, AFileInTheChosenFolderItselfGetsItsSetFolder)
{
    const QString set = incoming + QStringLiteral("/某局");
    ScriptedAttachDlg dlg(root);
    dlg.folder = set;
    dlg.show();
    ASSERT_EQ(dlg.List()->topLevelItemCount(), 3);
    // Names are relative to the chosen folder, so no set folder appears here; the copy still has
    // to land in 某局 below the root.
    EXPECT_EQ(dlg.List()->topLevelItem(0)->text(0), QStringLiteral("2025.vqd"));
    dlg.OnOK();
    EXPECT_EQ(rec.messages, QStringList {QStringLiteral("附加完毕，共附加了2个数据文件。")});
    EXPECT_EQ(logNote(root + QStringLiteral("/某局/2025.vqd")), QStringLiteral("带来的"));
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_P(AttachDlgTest, AnEmptyFolderClosesWithOk)
{
    const QString empty = dir.filePath(QStringLiteral("空"));
    ASSERT_TRUE(QDir().mkpath(empty));
    ScriptedAttachDlg dlg(root);
    dlg.folder = empty;
    dlg.show();
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // isEmpty also counts subfolders, so not even an empty account-set folder may be created.
    EXPECT_TRUE(QDir(root).isEmpty());
}

QOLT_ENGINE_SUITE(AttachDlgTest);

} // namespace
