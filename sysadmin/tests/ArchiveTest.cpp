/*
 * Exercises the archive PDF from a module's pages up to the command and the grid of choices. A
 * case offers entries to a registered module, the archive code calls that module back to draw
 * their pages, and readPdf opens the finished bytes again so that text, page counts and bookmarks
 * can be compared. The first cases drive the writing and its cover and contents pages, the later
 * ones the command, its remembered file and the clamping of stored choices. The fixture keeps a
 * pointer to the module after registering it, so a case can change the module's answers between
 * runs.
 */
#include "sysadmin/QoArchiveDoc.h"
#include "sysadmin/QoArchiveView.h"
#include "sysadmin/tests/SysAdminFixture.h"

#include "controls/export/PdfWriter.h"
#include "tests/support/MessageRecorder.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A module whose archive entries and answers a case sets: each entry it writes gets the pages
// asked for, each page showing the entry's identification.
class ArchiveModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(9, QStringLiteral("档案"), 0); }
    int GetProvidableItems(CQodbs*, QList<CQoArchive>& items) override
    {
        items << offered;
        return int(items.size());
    }
    int GetProvideItemInfo(CQodbs*, CQoArchive& entry, QList<CQoArchive>&, CCtrlThread*, CQoPdfDoc& pdf) override
    {
        // An id without an answer of its own counts as willing (1). Zero or less returns before a
        // page is drawn: the cases use 0 for an entry to be dropped and -1 for a failure that ends
        // the run.
        const int answer = answers.value(entry.Id(), 1);
        if (answer <= 0)
            return answer;
        // An id missing from the table gives 0, so a willing module can still write no page at
        // all.
        for (int i = 0; i < pages.value(entry.Id()); ++i) {
            HPDF_Page page = HPDF_AddPage(pdf.Doc());
            HPDF_Page_SetFontAndSize(page, SelectPdfFont(pdf.Doc(), 2), 12);
            // The id is drawn into the page text so that a case can tell from the file read back
            // whose page it is, as with "正文条目01".
            DrawPdfTextBox(page, 0, CQoPdfBox{QStringLiteral("正文") + entry.Id(), 40, 700, 400, 740, false});
            // The entry's count has to grow with every page added, since the entries' page ranges
            // are checked against it: 2 pages from page 1 put the next entry at page 3.
            entry.AddPages(1);
        }
        return 1;
    }
    QList<CQoArchive> offered;
    QHash<QString, int> answers;
    QHash<QString, int> pages;
};

// The name doubles as the id, and the module looks up its answers and page counts by id. Two
// entries of one name would therefore share both; entries that only share a code, such as the two
// "10", stay apart.
CQoArchive makeEntry(const QString& code, const QString& name, int pages = 1, const QString& parent = QString())
{
    CQoArchive e;
    e.GetStr(CQoArchive::ColCode) = code;
    e.GetStr(CQoArchive::ColParent) = parent;
    e.GetStr(CQoArchive::ColName) = name;
    // Has to agree with the number given to SetIdentity in RegisterTemplates.
    e.GetLong(CQoArchive::ColModule) = 9;
    e.SetId(name);
    e.GetStr(CQoArchive::ColNeed) = QStringLiteral("1");
    e.GetLong(CQoArchive::ColPageCount) = pages; // what the module is asked to write
    return e;
}

QStringList names(const QList<CQoArchive>& entries)
{
    QStringList out;
    for (const CQoArchive& e : entries)
        out << e.GetStr(CQoArchive::ColName);
    return out;
}

QList<int> firstPages(const QList<CQoArchive>& entries)
{
    QList<int> out;
    for (const CQoArchive& e : entries)
        out << e.FirstPage();
    return out;
}

CQoArchiveCover testCover()
{
    return CQoArchiveCover{QStringLiteral("某单位"), 2026, QStringLiteral("甲"), QStringLiteral("乙"), QDate(2026, 12, 15)};
}

// The file read back: the text of every page and the bookmarks as "level:title@page".
struct ReadBack {
    // Bytes that do not load as a PDF leave this at 0 and both lists empty, so the cases that
    // index pages assert the count first.
    int pageCount = 0;
    QStringList pages;
    QStringList bookmarks;
};

ReadBack readPdf(const QByteArray& bytes)
{
    ReadBack out;
    // The document reads from the buffer while it is in use, so the buffer is declared first and
    // is destroyed last.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    out.pageCount = doc.pageCount();
    for (int p = 0; p < doc.pageCount(); ++p)
        out.pages << doc.getAllText(p).text();
    QPdfBookmarkModel model;
    model.setDocument(&doc);
    // A named std::function rather than auto, because the lambda calls itself through the captured
    // reference.
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex i = model.index(r, 0, parent);
            // A bookmark is listed before its children, so the list reads in outline order. Pages
            // count from 0 here, while an entry's first page counts from 1.
            out.bookmarks << QStringLiteral("%1:%2@%3")
                                 .arg(i.data(int(QPdfBookmarkModel::Role::Level)).toInt())
                                 .arg(i.data(int(QPdfBookmarkModel::Role::Title)).toString())
                                 .arg(i.data(int(QPdfBookmarkModel::Role::Page)).toInt());
            walk(i);
        }
    };
    walk(QModelIndex());
    return out;
}

class ArchiveTest : public SysAdminTest {
protected:
    void SetUp() override
    {
        SysAdminTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it is tested
        // again here before anything is registered.
        if (IsSkipped() || HasFatalFailure())
            return;
        module = new ArchiveModule;
        module->Register();
    }
    void TearDown() override
    {
        // The picker outlives a case, while the lambdas set as pickers capture the case's locals
        // by reference; it must be cleared before another case could call it.
        SetArchiveFilePicker({});
        SysAdminTest::TearDown();
    }

    // The entries as the module is asked to write them (the page counts are the module's).
    void offer(const QList<CQoArchive>& entries)
    {
        // The count moves from the entry to the module here, under the entry's id. Ids from an
        // earlier call keep their counts, and a repeated id keeps the last one.
        for (const CQoArchive& e : entries)
            module->pages[e.Id()] = e.PageCount();
        module->offered = entries;
    }

    QByteArray build(const QList<CQoArchive>& entries)
    {
        // The module must hold the page counts before the build starts, since it is asked for its
        // pages during the build.
        offer(entries);
        return BuildArchivePdf(&db, entries, testCover(), nullptr);
    }

    ArchiveModule* module = nullptr;
    MessageRecorder rec;
};

TEST_P(ArchiveTest, ModulesWriteInTurnAndTheirPagesChain)
{
    const struct {
        const char* what;
        int middleAnswer;
        QStringList names;
        QList<int> first;
    } cases[] = {
        {"an entry without pages shares its first page with the next", 1, {"甲", "乙", "丙"}, {1, 3, 3}},
        {"an entry the module passes over is dropped", 0, {"甲", "丙"}, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the writing removes dropped entries from the list it
        // is given.
        QList<CQoArchive> entries{makeEntry("0001", "甲", 2), makeEntry("0002", "乙", 0), makeEntry("0003", "丙", 5)};
        offer(entries);
        module->answers[QStringLiteral("乙")] = c.middleAnswer;
        CQoPdfDoc pdf;
        EXPECT_EQ(WriteArchiveEntries(&db, entries, nullptr, pdf), c.names.size());
        EXPECT_EQ(names(entries), c.names);
        EXPECT_EQ(firstPages(entries), c.first);
        // 2 + 0 + 5 pages in both cases; cover and contents are not part of this count.
        EXPECT_EQ(pdf.PageCount(), 7);
    }
}

TEST_P(ArchiveTest, TheContentsAreSortedAsTextDeduplicatedAndIndentedByDepth)
{
    QList<CQoArchive> entries{makeEntry("2", "二", 1), makeEntry("10", "十", 3), makeEntry("10", "后十", 2),
                              makeEntry("11", "孤", 1, QStringLiteral("99")), makeEntry("101", "十之一", 1, "10")};
    CQoPdfDoc pdf;
    offer(entries);
    // Both entries with the code "10" are still written and counted here; sorting and dropping the
    // duplicate show only after AddArchiveFrontMatter.
    ASSERT_EQ(WriteArchiveEntries(&db, entries, nullptr, pdf), 5);
    AddArchiveFrontMatter(pdf, entries, testCover());
    // "10" before "2" (text order); the later of two "10" stands; pages close up after sorting.
    EXPECT_EQ(names(entries), (QStringList{"后十", "十之一", "孤", "二"}));
    // Recomputed from the counts of the entries that stand: 2 pages from page 1, then 1 + 2 = 3, 3
    // + 1 = 4 and 4 + 1 = 5. The 3 pages of the dropped "十" do not count.
    EXPECT_EQ(firstPages(entries), (QList<int>{1, 3, 4, 5}));
    // A parent chapter that names no entry counts as a level: depth 2, 20 points of indent.
    EXPECT_EQ(ArchiveEntryDepth(entries[2], entries), 2);
    EXPECT_EQ(ArchiveEntryDepth(entries[1], entries), 2);
    EXPECT_EQ(ArchiveEntryDepth(entries[0], entries), 1);
}

TEST_P(ArchiveTest, ThirtyEightEntriesTakeTwoContentsPagesAfterTheCover)
{
    ASSERT_EQ(ArchiveContentsLinesPerPage(), 37);
    QList<CQoArchive> entries;
    // The codes are padded to four digits because the contents are sorted as text; unpadded, "10"
    // would come before "2".
    for (int i = 1; i <= 38; ++i)
        entries << makeEntry(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("条目%1").arg(i, 2, 10, QLatin1Char('0')));
    const ReadBack pdf = readPdf(build(entries));
    // One cover, two contents pages as 38 lines exceed 37 by one, and one page for each entry. The
    // first entry's page is therefore at index 3.
    ASSERT_EQ(pdf.pageCount, 1 + 2 + 38);
    EXPECT_TRUE(pdf.pages[0].contains(QStringLiteral("2026年会计档案")));
    EXPECT_TRUE(pdf.pages[1].contains(QStringLiteral("目录")));
    EXPECT_TRUE(pdf.pages[1].contains(QStringLiteral("条目37")));
    EXPECT_FALSE(pdf.pages[1].contains(QStringLiteral("条目38")));
    EXPECT_TRUE(pdf.pages[2].contains(QStringLiteral("条目38")));
    EXPECT_TRUE(pdf.pages[3].contains(QStringLiteral("正文条目01")));
}

TEST_P(ArchiveTest, TheFileHoldsCoverContentsAndBookmarks)
{
    // The last entry wrote no pages: its line and bookmark point to the last page there is. The
    // root bookmark only holds the others.
    const ReadBack pdf = readPdf(build({makeEntry("0001", "凭证", 2), makeEntry("0002", "子目", 1, "0001"),
                                        makeEntry("0003", "空档", 0)}));
    ASSERT_EQ(pdf.pageCount, 5);
    for (const char* text : {"某单位", "2026年会计档案", "法定代表人:甲", "主管:乙", "存档时间:2026年12月15日"})
        EXPECT_TRUE(pdf.pages[0].contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(pdf.pages[1].contains(QStringLiteral("凭证...")));
    EXPECT_TRUE(pdf.pages[1].contains(QStringLiteral("空档")));
    // The cover and one contents page shift first page 1 to index 2 and first page 3 to index 4.
    // The empty entry would start at index 5, past the end, and is held at 4. The root has no
    // page, hence -1.
    EXPECT_EQ(pdf.bookmarks, (QStringList{"0:会计存档@-1", "1:封面@0", "1:目录@1", "1:凭证@2", "2:子目@4", "1:空档@4"}));
}

TEST_P(ArchiveTest, NothingLeftStillGivesTheCoverAlone)
{
    // The only entry is passed over, so no contents page and no bookmark is made either.
    module->answers[QStringLiteral("甲")] = 0;
    const ReadBack pdf = readPdf(build({makeEntry("0001", "甲", 2)}));
    EXPECT_EQ(pdf.pageCount, 1);
    EXPECT_TRUE(pdf.bookmarks.isEmpty());
}

TEST_P(ArchiveTest, AFailedOrStoppedRunLeavesAnOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("档案.pdf"));
    const QByteArray old("old archive bytes");
    {
        // The inner scope closes the file, so the old bytes are on disk before the run begins.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    const QList<CQoArchive> entries{makeEntry("0001", "甲", 2), makeEntry("0002", "乙", 1)};
    offer(entries);
    // The first entry has already written its 2 pages when the second fails, so the run stops with
    // a half-made document in hand.
    module->answers[QStringLiteral("乙")] = -1;
    EXPECT_FALSE(RunArchiveTask(&db, entries, testCover(), path, nullptr, nullptr));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // Nothing else may remain in the folder either, such as a partly written file under another
    // name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("档案.pdf")});

    // The same run with every module willing replaces it.
    f.close();
    // Without an answer set, both ids fall back to 1.
    module->answers.clear();
    EXPECT_TRUE(RunArchiveTask(&db, entries, testCover(), path, nullptr, nullptr));
    // Opened again after the run, since the handle used above belonged to the old content.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
}

TEST_P(ArchiveTest, TheCommandChecksTheRightAndTheChoicesFirst)
{
    CQoArchive unticked = makeEntry("0001", "甲");
    unticked.GetStr(CQoArchive::ColNeed) = QStringLiteral("0");
    offer({unticked});
    int asked = 0;
    SetArchiveFilePicker([&](QWidget*, const QString&) {
        ++asked;
        return QString();
    });
    CQoArchiveDoc doc;
    doc.SetDb(&db);

    // The entry is unticked as well, yet only the missing right is reported: the right is checked
    // before the choices.
    app->denied.insert(6);
    EXPECT_FALSE(doc.OnArchive());
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("没有权限6")});

    app->denied.clear();
    rec.messages.clear();
    EXPECT_FALSE(doc.OnArchive());
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("没有选择需要存档数据目录")});
    EXPECT_EQ(db.GetLastError(), QStringLiteral("没有选择需要存档数据目录"));
    // Neither refusal gets as far as asking for a file.
    EXPECT_EQ(asked, 0);
}

TEST_P(ArchiveTest, TheCommandWritesTheChosenFileAndRemembersIt)
{
    offer({makeEntry("0001", "甲", 1)});
    QTemporaryDir dir;
    QString proposed;
    SetArchiveFilePicker([&](QWidget*, const QString& p) {
        proposed = p;
        return dir.filePath(QStringLiteral("选定.pdf"));
    });
    CQoArchiveDoc doc;
    doc.SetDb(&db);
    doc.InitDefaults();
    // The operator is told the work is done only once the file is there to open.
    QStringList told;
    // Whether the file exists is looked up at the moment of the message, which is what proves the
    // order. The handler replaced is the one to put back.
    const QoMessageHandler recorder = SetQoMessageHandler([&](QoMsgKind, const QString& text) {
        told << text + (QFileInfo::exists(dir.filePath(QStringLiteral("选定.pdf"))) ? "|file" : "|none");
    });
    // Declared after the locals the handler captures, so the old handler is back before they are
    // destroyed, also when the case leaves early.
    const auto restore = qScopeGuard([&] { SetQoMessageHandler(recorder); });
    EXPECT_TRUE(doc.OnArchive());
    EXPECT_EQ(told, QStringList{QStringLiteral("任务执行完毕！档案已保存到“%1”。|file").arg(dir.filePath(QStringLiteral("选定.pdf")))});
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/备份/") + GetCurrentUnitName() + QStringLiteral("2024会计档案.pdf")))
        << proposed.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("选定.pdf"))));
    // The next proposal lies in the folder of the file written.
    EXPECT_EQ(QFileInfo(doc.ProposedPath()).absolutePath(), dir.path());
    // A successful run also stores the choices, as parallel lists of ids and flags.
    EXPECT_EQ(doc.m_ids, QStringList{QStringLiteral("甲")});
    EXPECT_EQ(doc.m_flags, QStringList{QStringLiteral("1")});
}

TEST_P(ArchiveTest, RememberedChoicesAreClampedToTheOptions)
{
    QList<CQoArchive> entries{makeEntry("0001", "甲"), makeEntry("0002", "乙"), makeEntry("0003", "丙"), makeEntry("0004", "丁")};
    for (int i = 0; i < 3; ++i)
        entries[i].GetStr(CQoArchive::ColChoices) = QStringLiteral("按月;按年");
    entries[3].GetLong(CQoArchive::ColChoice) = 7; // no options: left as the module set it
    CQoArchiveDoc doc;
    // The three lists run in parallel: the item and the flag at an index belong to the id at the
    // same index.
    doc.m_ids = QStringList{"甲", "乙", "丙", "丁"};
    doc.m_items = QStringList{"5", "-3", "", ""};
    doc.m_flags = QStringList{"0", "1", "", "0"};
    doc.ApplyRemembered(entries);
    // Two options give the indexes 0 and 1, so a stored 5 becomes 1 and a stored -3 becomes 0.
    EXPECT_EQ(entries[0].GetLong(CQoArchive::ColChoice), 1);
    EXPECT_EQ(entries[1].GetLong(CQoArchive::ColChoice), 0);
    EXPECT_EQ(entries[3].GetLong(CQoArchive::ColChoice), 7);
    EXPECT_EQ(entries[0].GetStr(CQoArchive::ColNeed), QStringLiteral("0"));
    EXPECT_EQ(entries[2].GetStr(CQoArchive::ColNeed), QStringLiteral("1")); // empty: the module's

    // The grid shows the clamped option and lets only entries with options choose one.
    offer(entries);
    module->offered = entries;
    CQoArchiveDoc shown;
    shown.SetDb(&db);
    shown.m_ids = doc.m_ids;
    shown.m_items = doc.m_items;
    shown.m_flags = doc.m_flags;
    CQoArchiveView view(&shown);
    view.resize(800, 400);
    view.OnInitialUpdate();
    CQoArchiveGrid* grid = view.Grid();
    // Row 0 is the heading, so entry n stands in row n + 1. Column 2 holds the option and column 3
    // the tick, drawn as U+221A.
    ASSERT_EQ(grid->Rows(), 5);
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("按年"));
    EXPECT_EQ(grid->TextMatrix(2, 2), QStringLiteral("按月"));
    EXPECT_EQ(grid->TextMatrix(2, 3), QString(QChar(0x221A)));
    EXPECT_EQ(grid->IsCellLocked(1, 2), 0);
    // The fourth entry has no options, so its option cell is locked while its tick can still be
    // changed.
    EXPECT_EQ(grid->IsCellLocked(4, 2), 1);
    EXPECT_EQ(grid->IsCellLocked(4, 3), 0);
    grid->SetTextMatrix(1, 3, QString(QChar(0x221A)));
    grid->SetTextMatrix(2, 2, QStringLiteral("按年"));
    // Reads the edited cells back into entries: the tick set in row 1 and the option changed in
    // row 2.
    const QList<CQoArchive> chosen = grid->CollectChoices();
    EXPECT_EQ(chosen[0].GetStr(CQoArchive::ColNeed), QStringLiteral("1"));
    EXPECT_EQ(chosen[1].GetLong(CQoArchive::ColChoice), 1);
    // The first was clamped from 5 to 1, the second was set to "按年" in the grid, and the empty
    // third becomes 0. The fourth is stored as 0 too, although its entry held 7.
    EXPECT_EQ(shown.m_items, (QStringList{"1", "1", "0", "0"}));
}

// Supplies the engine parameters that the TEST_P cases above need in order to run.
QOLT_ENGINE_SUITE(ArchiveTest);

} // namespace
