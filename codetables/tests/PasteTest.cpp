#include "UnitFixture.h"

#include "controls/app/ProgressHook.h"
#include "foundation/util/tests/AnsweredQuestions.h"

#include <gtest/gtest.h>

namespace {

// Counts what a paste shows of its progress while it lives.
struct ProgressWatch {
    int maximum = -1;
    int steps = 0;
    QoProgressHook old;
    ProgressWatch()
    {
        old = SetQoProgressHook([this](int m) -> QoProgressStep {
            maximum = m;
            return [this] { ++steps; };
        });
    }
    ~ProgressWatch() { SetQoProgressHook(old); }
};

} // namespace

// Pasting copied or cut records of the public test chart, in a data file without units.
class PasteTest : public UnitTest {
protected:
    QStringList rows()
    {
        QStringList out;
        QStringList cols[3];
        db.QueryColumns("Select KNO,FNO,NA From TestCode Order By KNO", cols, 3);
        for (int i = 0; i < cols[0].size(); ++i)
            out << cols[0].at(i) + u'/' + cols[1].at(i) + u'/' + cols[2].at(i);
        return out;
    }
    // Pastes the clipboard (source unit "", table type 0, the source parent, the segments)
    // under the target parent.
    int paste(const QString& sourceParent, const QStringList& segments, const QString& target, bool cut = false,
              CQoset* record = nullptr)
    {
        CQoset local = TestCode();
        CQoset& r = record ? *record : local;
        r.SetParent(target);
        CQoQuestion question;
        return r.PasteRecords("", QStringList{"", "0", sourceParent} + segments, cut, true, &db, 0, &db, question);
    }
};

// Copies pasted back under their own parent get the next free codes and "(复件)" names, with
// their sub-items under the new codes.
TEST_P(PasteTest, CopiesPastedInPlaceAreNumberedOnAsCopies)
{
    put("", "01", "", "资产");
    put("", "0101", "01", "现金");
    put("", "010101", "0101", "库存现金");
    put("", "0102", "01", "银行");
    put("", "0103", "01", "票据");
    CQoset r = TestCode();
    ProgressWatch progress;
    ASSERT_EQ(paste("01", {"01", "02", "03"}, "01", false, &r), 3) << db.GetLastError().toStdString();
    EXPECT_EQ(r.GetCode(), QStringLiteral("0104;0105;0106"));
    // One step of the progress bar per pasted record.
    EXPECT_EQ(progress.maximum, 3);
    EXPECT_EQ(progress.steps, 3);
    EXPECT_EQ(rows(), (QStringList{"01//资产", "0101/01/现金", "010101/0101/库存现金", "0102/01/银行", "0103/01/票据",
                                   "0104/01/(复件)现金", "010401/0104/库存现金", "0105/01/(复件)银行",
                                   "0106/01/(复件)票据"}));
    EXPECT_EQ(lastLog(), QStringLiteral("复制单位：0101;0102;0103 --> 0104;0105;0106"));
}

// Segments are fitted to the target level: padded with zeros, or cut at the left.
TEST_P(PasteTest, SegmentsAreFittedToTheTargetLevel)
{
    put("", "01", "", "资产");
    put("", "0101", "01", "现金");
    put("", "010101", "0101", "库存现金");
    put("", "02", "", "负债");
    put("", "02005", "02", "应付");
    put("", "03", "", "权益");
    put("", "037", "03", "基金");
    ASSERT_EQ(paste("01", {"01"}, "02"), 1) << db.GetLastError().toStdString();
    ASSERT_EQ(paste("01", {"01"}, "03"), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(), (QStringList{"01//资产", "0101/01/现金", "010101/0101/库存现金", "02//负债", "02001/02/现金",
                                   "0200101/02001/库存现金", "02005/02/应付", "03//权益", "031/03/现金",
                                   "03101/031/库存现金", "037/03/基金"}));
}

TEST_P(PasteTest, APasteIsRefusedWholeOrNotAtAll)
{
    put("", "01", "", "资产");
    put("", "0101", "01", "现金");
    put("", "0102", "01", "银行");
    put("", "02", "", "负债");
    book(1, "", "02");
    const QStringList before = rows();
    db.SetShowErrors(false);
    struct Case {
        const char* what;
        QStringList clipboard; // after the source unit and type
        const char* target;
        bool cut;
        const char* message;
    } cases[] = {
        {"a referenced leaf", {"01", "01"}, "02", false, "当前上级单位“02”为末级且已被引用，不能在此粘贴！"},
        {"a parent that does not exist", {"01", "01"}, "09", false, "当前上级单位“09”不存在！"},
        {"a cut back under its own parent", {"01", "01"}, "01", true, "不能原地移动单位！"},
        {"too little on the clipboard", {"01"}, "01", false, "剪贴板信息不足！"},
        {"an empty segment", {"01", ""}, "01", false, "剪贴板信息不足！"},
    };
    for (const Case& c : cases) {
        CQoset r = TestCode();
        r.SetParent(QString::fromUtf8(c.target));
        db.SetErrorText(QString());
        CQoQuestion question;
        EXPECT_EQ(r.PasteRecords("", QStringList{"", "0"} + c.clipboard, c.cut, true, &db, 0, &db, question), -1) << c.what;
        EXPECT_FALSE(question.IsPending()) << c.what;
        EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.message)) << c.what;
    }
    EXPECT_EQ(rows(), before);

    // The second copy collides with an existing code: the first one goes too.
    put("", "03", "", "权益");
    put("", "0302", "03", "基金");
    EXPECT_EQ(paste("01", {"01", "02"}, "03"), -1);
    EXPECT_EQ(rows(), before + QStringList({"03//权益", "0302/03/基金"}));
}

// A cut within the data file moves the records with their sub-items and references.
TEST_P(PasteTest, ACutMovesTheRecords)
{
    put("", "01", "", "资产");
    put("", "0101", "01", "现金");
    put("", "010101", "0101", "库存现金");
    put("", "02", "", "负债");
    put("", "0205", "02", "应付");
    book(1, "", "010101");
    ASSERT_EQ(paste("01", {"01"}, "02", true), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select KNO From TestCode Order By KNO"),
              (QStringList{"01", "02", "0201", "020101", "0205"}));
    EXPECT_EQ(column("Select KMDM From TestBook"), QStringList{"020101"});
}

// A copy pasted by a unit under a public parent with nothing under it may be public or the
// unit's own: the paste leaves the choice to its caller before it writes anything, and makes
// the copies public after Yes, the unit's after any other answer.
TEST_P(PasteTest, ACopyUnderAnEmptyPublicParentIsPublicOnlyAfterYes)
{
    putPublicParents();
    const QString question = kPublicCopyQuestion;
    const QStringList before = rows();
    const auto paste = [&](CQoQuestion& q) {
        CQoset r = TestCode();
        r.SetParent(QStringLiteral("02"));
        return r.PasteRecords(QStringLiteral("0102"), QStringList{"", "0", "01", "01"}, false, true, &db, 0, &db, q);
    };
    CQoQuestion waiting;
    EXPECT_EQ(paste(waiting), 0);
    ASSERT_TRUE(waiting.IsPending());
    EXPECT_EQ(waiting.GetText(), question);
    EXPECT_EQ(rows(), before) << "nothing is written while the question waits";

    const struct {
        int answer;
        const char* unit;
    } cases[] = {{QoAnswerYes, ""}, {QoAnswerNo, "0102"}, {QoAnswerCancel, "0102"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From TestCode Where FNO='02'")));
        QStringList asked;
        EXPECT_EQ(RunAnswering(c.answer, asked, paste), 1) << db.GetLastError().toStdString();
        EXPECT_EQ(asked, QStringList{question});
        EXPECT_EQ(column("Select HDO From TestCode Where FNO='02'"), QStringList{QString::fromLatin1(c.unit)});
    }
    EXPECT_TRUE(rec.questions.isEmpty());
}

QOLT_ENGINE_SUITE(PasteTest);
