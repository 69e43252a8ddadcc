/*
 * Exports a small tree of units into a temporary folder and compares the folders, files and error
 * texts that come out. Each test goes through run(), which repeats the export while it leaves a
 * question open, and then lists the disk with written(). The question object carries the
 * operator's answer from one call to the next, so it has to outlive the single call. Only one unit
 * has a voucher, which lets the same tree show both leaves that succeed and leaves that fail.
 */
#include "exchange/tests/ExchangeFixture.h"

#include "exchange/InterfaceExport.h"
#include "foundation/util/QoQuestion.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Units 01 总部 with the leaves 0101 甲, 0102 乙 and 0103 丙, and the leaf 02 named "a/b"; only
// 乙 has a voucher in 2023.
class InterfaceExportTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(out.isValid());
        app->SysTab().SetName(QStringLiteral("某局"));
        addUnit(QStringLiteral("01"), QString(), QStringLiteral("总部"));
        addUnit(QStringLiteral("0101"), QStringLiteral("01"), QStringLiteral("甲"));
        addUnit(QStringLiteral("0102"), QStringLiteral("01"), QStringLiteral("乙"));
        addUnit(QStringLiteral("0103"), QStringLiteral("01"), QStringLiteral("丙"));
        addUnit(QStringLiteral("02"), QString(), QStringLiteral("a/b"));
        ASSERT_EQ(save(header(QStringLiteral("20230110"), QStringLiteral("J0001"), QStringLiteral("0102")),
                       balancedLines(100, QStringLiteral("0102"))),
                  2)
            << error().toStdString();
    }
    void addUnit(const QString& code, const QString& parent, const QString& name)
    {
        CQodw u;
        u.SetCode(code);
        u.SetParent(parent);
        u.SetName(name);
        u.GetStr(CQodw::ColShortName) = name;
        // The level follows from the parent alone, so this helper builds trees of two levels at
        // most.
        u.GetLong(CQodw::ColLevel) = parent.isEmpty() ? 1 : 2;
        ASSERT_EQ(CQordsSql::Insert(u, &db, 0), 1) << error().toStdString();
    }
    // Returns what the last call of the export returned. A call that needs a decision leaves the
    // question pending; the answer is put into the same object and the export is called again from
    // the start, where it finds it.
    int run(const QString& unit, int kind, CQoInterfaceExportResult& result, int answer = QoAnswerYes)
    {
        CQoQuestion question;
        const CQoInterfaceExport request {out.path(), 2023, kind, unit};
        int done = 0;
        // The bound keeps a question that is asked again and again from hanging the test.
        for (int round = 0; round < 3; ++round) {
            done = ExportInterfaceData(&db, request, result, &question);
            if (!question.IsPending())
                break;
            questions << question.GetText();
            // Where the answer does not let the work go on, the loop ends and the result of the
            // call that asked stands.
            if (!question.Answer(answer))
                break;
        }
        return done;
    }
    // The folders and files written, relative to the output folder.
    QStringList written() const
    {
        QStringList found;
        QDirIterator it(out.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(out.path()).relativeFilePath(it.next());
        // QDirIterator promises no order, and the tests compare whole lists.
        found.sort();
        return found;
    }

    QTemporaryDir out;
    QStringList questions;
};

TEST_P(InterfaceExportTest, AUnitGetsOneFolderAndEachLeafSubUnitOneBelowIt)
{
    CQoInterfaceExportResult result;
    // One leaf that could be written is enough for 1, although two others fail.
    ASSERT_EQ(run(QStringLiteral("01"), 0, result), 1);
    const QStringList all = written();
    // Below a parent's folder a leaf's code loses the parent's part: 0102 under 01 becomes 02乙.
    // Chosen by itself, the same unit keeps its whole code, as in 0102乙_协标1998 in the next test.
    QStringList folders;
    for (const QString& path : all) {
        if (QFileInfo(QDir(out.path()).filePath(path)).isDir())
            folders << path;
    }
    // The leaves that failed leave no half-written folder behind.
    EXPECT_EQ(folders, (QStringList {"01总部_国标2004", "01总部_国标2004/02乙"}));
    // The unit with sub-units holds only their folders; 乙 has its ledger.
    for (const char* file : {"GSSM.TXT", "DZZB.txt", "KJKM.txt", "JZPZ.txt", "KMYE.txt"})
        EXPECT_TRUE(all.contains(QStringLiteral("01总部_国标2004/02乙/") + QLatin1String(file))) << file;
    EXPECT_FALSE(all.contains(QStringLiteral("01总部_国标2004/GSSM.TXT")));
    // The leaves without vouchers are told; their siblings went on.
    EXPECT_EQ(result.errorCount, 2);
    EXPECT_EQ(result.errors, QStringLiteral("0101(甲)：没有记账凭证\n0103(丙)：没有记账凭证\n"));
}

TEST_P(InterfaceExportTest, AnEarlierExportIsReplacedOnlyAfterYes)
{
    CQoInterfaceExportResult result;
    ASSERT_EQ(run(QStringLiteral("0102"), 1, result), 1) << result.errors.toStdString();
    EXPECT_EQ(written(), (QStringList {"0102乙_协标1998", "0102乙_协标1998/Format.ini", "0102乙_协标1998/会计科目.txt",
                                       "0102乙_协标1998/余额.txt", "0102乙_协标1998/凭证.txt", "0102乙_协标1998/货币.txt"}));
    const QString folder = QDir(out.path()).filePath(QStringLiteral("0102乙_协标1998"));
    // A file no export writes. If it is gone afterwards, the folder was really removed and not
    // just written over.
    QFile mark(QDir(folder).filePath(QStringLiteral("mark.txt")));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();

    for (const int answer : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        questions.clear();
        EXPECT_EQ(run(QStringLiteral("0102"), 1, result, answer), 0);
        EXPECT_EQ(questions, QStringList {QStringLiteral("16“%1”已存在，要删除它吗？").arg(QDir::toNativeSeparators(folder))});
        EXPECT_TRUE(mark.exists());
    }
    EXPECT_EQ(run(QStringLiteral("0102"), 1, result), 1);
    EXPECT_FALSE(mark.exists());
    EXPECT_TRUE(QDir(folder).exists());
}

TEST_P(InterfaceExportTest, AllUnitsGoBelowTheDataFilesFolderAndAnUnknownUnitWritesNothing)
{
    CQoInterfaceExportResult result;
    // An empty unit code stands for all units. In this kind the leaves without vouchers are
    // written too, unlike kind 0, where they are errors.
    ASSERT_EQ(run(QString(), 2, result), 1);
    QStringList folders;
    for (const QString& path : written()) {
        if (!path.endsWith(QStringLiteral(".xml")))
            folders << path;
    }
    EXPECT_EQ(folders, (QStringList {"某局_国标2010(企业)", "某局_国标2010(企业)/01总部", "某局_国标2010(企业)/01总部/01甲",
                                     "某局_国标2010(企业)/01总部/02乙", "某局_国标2010(企业)/01总部/03丙",
                                     "某局_国标2010(企业)/02a／b"}));
    // Each leaf holds its pair of audit files.
    EXPECT_EQ(result.errorCount, 0) << result.errors.toStdString();
    for (const char* leaf : {"01总部/01甲", "01总部/02乙", "01总部/03丙", "02a／b"}) {
        const QDir dir(QDir(out.path()).filePath(QStringLiteral("某局_国标2010(企业)/") + QString::fromUtf8(leaf)));
        EXPECT_EQ(dir.entryList(QDir::Files, QDir::Name), QStringList({"公共档案.xml", "总账.xml"})) << leaf;
    }

    // Emptied so that the two refused runs below can be checked against an empty output folder.
    QDir(QDir(out.path()).filePath(QStringLiteral("某局_国标2010(企业)"))).removeRecursively();
    // A chosen leaf that fails writes nothing at all.
    EXPECT_EQ(run(QStringLiteral("0101"), 0, result), 0);
    EXPECT_EQ(result.errors, QStringLiteral("0101(甲)：没有记账凭证\n"));
    EXPECT_EQ(written(), QStringList());
    EXPECT_EQ(run(QStringLiteral("09"), 0, result), 0);
    EXPECT_EQ(written(), QStringList());
}

QOLT_ENGINE_SUITE(InterfaceExportTest);
