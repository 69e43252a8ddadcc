#include "AccountsFixture.h"

#include "accounts/CMryLib.h"
#include "foundation/util/QoStdioFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SummaryPhrasesTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        const CMryLib lib;
        ASSERT_TRUE(db.CreateTable(lib.TableClass().BuildTableDef(0))) << db.GetLastError().toStdString();
    }
    int add(const QString& phrase, const QString& code = QString(), int uses = 0)
    {
        CMryLib row;
        row.GetStr(CMryLib::ColPhrase) = phrase;
        row.GetStr(CMryLib::ColInitials) = code;
        row.GetLong(CMryLib::ColUses) = uses;
        return SaveSummaryPhrase(row, &db, true, QString());
    }
    // "phrase/code/uses" in the library's order.
    QStringList rows()
    {
        QStringList cols[3];
        db.QueryColumns(QStringLiteral("Select MRY,FPY,USN From MryLib Order By USN Desc,MRY"), cols, 3);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1/%2/%3").arg(cols[0].at(i), cols[1].at(i), cols[2].at(i));
        return out;
    }
    QStringList list(const QString& typed)
    {
        QStringList out;
        EXPECT_GE(ListSummaryPhrases(&db, typed, out), 0) << db.GetLastError().toStdString();
        return out;
    }
    static QStringList texts(const QList<CQords>& records)
    {
        QStringList out;
        for (const CQords& r : records) {
            out << QStringLiteral("%1/%2/%3")
                       .arg(r.GetStr(CMryLib::ColPhrase), r.GetStr(CMryLib::ColInitials))
                       .arg(r.GetLong(CMryLib::ColUses));
        }
        return out;
    }
};

} // namespace

QOLT_ENGINE_SUITE(SummaryPhrasesTest);

// A phrase with a quote goes through every statement of the library: saved trimmed with its
// initials, found, counted, renamed with its count kept, and deleted.
TEST_P(SummaryPhrasesTest, PhraseWithQuoteSavesRenamesCountsAndDeletes)
{
    ASSERT_EQ(add(QStringLiteral("  张三's  ")), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(), QStringList{"张三's/ZS'S/0"});
    EXPECT_EQ(list(QStringLiteral("张三'")), QStringList{"张三's"});

    EXPECT_TRUE(IncrementSummaryUseCount(&db, QStringLiteral("张三's"))) << db.GetLastError().toStdString();
    EXPECT_TRUE(IncrementSummaryUseCount(&db, QStringLiteral("不在库中")));
    EXPECT_EQ(rows(), QStringList{"张三's/ZS'S/1"}) << "a phrase outside the library is not added";

    ASSERT_EQ(UpdateSummaryPhrase(QStringLiteral("李四's"), QStringLiteral("张三's"), &db, false), 1)
        << db.GetLastError().toStdString();
    EXPECT_EQ(rows(), QStringList{"李四's/LS'S/1"}) << "renamed, count kept, initials of the new text";

    ASSERT_EQ(DeleteSummaryPhrase(&db, QStringLiteral("李四's")), 1) << db.GetLastError().toStdString();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
}

// A second phrase of the same text, by insert or by renaming another one, is refused with the
// reason set (not shown) and leaves the library as it was, even outside a caller's transaction.
TEST_P(SummaryPhrasesTest, DuplicatePhraseIsRefusedAndWritesNothing)
{
    ASSERT_EQ(add(QStringLiteral("办公费"), QString(), 4), 1);
    ASSERT_EQ(add(QStringLiteral("差旅费")), 1);
    const QStringList before = rows();

    EXPECT_EQ(add(QStringLiteral(" 办公费")), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("“办公费”已存在"));
    EXPECT_EQ(rows(), before);

    EXPECT_EQ(UpdateSummaryPhrase(QStringLiteral("办公费"), QStringLiteral("差旅费"), &db, false), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("“办公费”已存在"));
    EXPECT_EQ(rows(), before);

    EXPECT_EQ(add(QStringLiteral("   ")), 0) << "an empty phrase";
    EXPECT_EQ(UpdateSummaryPhrase(QStringLiteral("新词"), QStringLiteral("没有这个词"), &db, false), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("“新词”操作失败"));
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
}

// Typed ASCII letters search the initials in upper case on both engines, any other text the
// phrases; "%" and "_" typed match only themselves; at most 50, most used first.
TEST_P(SummaryPhrasesTest, TypedTextFindsPhrasesByInitialsOrText)
{
    ASSERT_EQ(add(QStringLiteral("收入"), QString(), 2), 1);
    ASSERT_EQ(add(QStringLiteral("其他收入")), 1);
    ASSERT_EQ(add(QStringLiteral("支出")), 1);
    ASSERT_EQ(add(QStringLiteral("完成100%")), 1);
    ASSERT_EQ(add(QStringLiteral("A_B"), QStringLiteral("ab")), 1);
    ASSERT_EQ(add(QStringLiteral("AxB"), QStringLiteral("ab")), 1);

    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"sr", {"收入", "其他收入"}},
        {" SR ", {"收入", "其他收入"}},
        {"收入", {"收入", "其他收入"}},
        {"%", {"完成100%"}},
        {"_", {"A_B"}},
        {"q", {"其他收入"}},
        {"xyz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list(QString::fromUtf8(c.typed)), c.found) << c.typed;

    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(add(QStringLiteral("词%1").arg(i, 2, 10, QLatin1Char('0'))), 1);
    const QStringList all = list(QString());
    ASSERT_EQ(all.size(), 50);
    EXPECT_EQ(all.first(), QStringLiteral("收入")) << "most used first";
}

// Lines of tab-separated fields: digits the count, ASCII letters or digits the code, anything
// else the phrase; a line with a code alone is its own phrase. The same lines read from an
// ANSI (GB18030) file and a UTF-16 file import alike.
TEST_P(SummaryPhrasesTest, TextLinesImportPhraseCodeAndCount)
{
    const QString text = QStringLiteral("办公费\tBGF\t12\r\nA4纸\r\n\r\n\t差旅费 \n12\tabc\t印刷费\t3\r");
    CMryLib work;
    QList<CQords> out;
    EXPECT_EQ(ImportSummaryText(work, text.left(text.indexOf(u'\n') + 1), out), 1);
    EXPECT_EQ(texts(out), QStringList{"办公费/BGF/12"});

    QTemporaryDir dir;
    for (const bool unicode : {false, true}) {
        const QString path = dir.filePath(unicode ? QStringLiteral("u.txt") : QStringLiteral("a.txt"));
        ASSERT_TRUE(CQoStdioFile::WriteTextFile(path, text, unicode));
        out.clear();
        const QString read = CQoStdioFile::ReadTextFile(path);
        EXPECT_EQ(ImportSummaryText(work, read, out), 4) << unicode;
        EXPECT_EQ(texts(out), (QStringList{"办公费/BGF/12", "A4纸/A4纸/0", "差旅费//0", "印刷费/abc/3"})) << unicode;
    }

    // Stored, the codes are upper case.
    for (const CQords& r : std::as_const(out)) {
        CMryLib row(r);
        ASSERT_EQ(SaveSummaryPhrase(row, &db, true, QString()), 1) << db.GetLastError().toStdString();
    }
    EXPECT_EQ(rows(), (QStringList{"办公费/BGF/12", "印刷费/ABC/3", "A4纸/A4纸/0", "差旅费/CLF/0"}));
}

// A worksheet with a header row "词条" takes the phrase, code and count columns below it; one
// without takes every cell holding a character outside ASCII.
TEST_P(SummaryPhrasesTest, SheetRowsImportBelowTheHeaderOrEveryChineseCell)
{
    const auto row = [](const QStringList& cells) {
        QList<CQov> values;
        for (const QString& c : cells)
            values << CQov(c);
        return CQords(values);
    };
    CMryLib work;
    QList<CQords> out;
    const QList<CQords> withHeader{row({"摘要词库"}),
                                   row({"用数", "词条", "首拼音"}),
                                   row({"7", " 办公费 ", "bgf"}),
                                   row({"", "  ", "x"}),
                                   row({"2.0", "差旅费"})};
    EXPECT_EQ(ImportSummaryTable(work, withHeader, out), 2);
    EXPECT_EQ(texts(out), (QStringList{"办公费/bgf/7", "差旅费//2"}));

    const QList<CQords> plain{row({"1", "办公费", "abc"}), row({"x差旅费 ", "", "z"})};
    EXPECT_EQ(ImportSummaryTable(work, plain, out), 2);
    EXPECT_EQ(texts(out), (QStringList{"办公费//0", "x差旅费//0"}));
}
