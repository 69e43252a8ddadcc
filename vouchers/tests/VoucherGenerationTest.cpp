#include "ledger/tests/VoucherCoreFixture.h"

#include "foundation/util/tests/PrintQString.h"
#include "vouchers/VoucherGeneration.h"

#include <gtest/gtest.h>

namespace {

// The generation of a maker whose header is typed as the cases give it and whose data are the
// lines handed to it, on the voucher test data file.
class VoucherGenerationTest : public VoucherCoreTest {
protected:
    void TearDown() override
    {
        CQoVoucherGeneration::SetStepHook({});
        CQodbs::SetStatementFault(nullptr);
        VoucherCoreTest::TearDown();
    }

    struct Maker {
        int book = 1;
        QString date = QStringLiteral("20230415");
        QString letters = QStringLiteral("J");
        QString sequence = QStringLiteral("0001");
        QList<CQords> lines;
        bool merge = true;
        // The link back's answer; it sees the line count it is given.
        std::function<bool(int)> afterSaved;
    };

    CQoVoucherGeneration::Outcome run(const Maker& maker, CQoVoucherGeneration* keep = nullptr)
    {
        CQoVoucherGeneration own(&db, maker.book);
        CQoVoucherGeneration& generation = keep ? *keep : own;
        generation.mergeLines = maker.merge;
        CCwBill& header = generation.Header();
        header.GetStr(CCwBill::ColFlag) = QStringLiteral("0");
        header.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        CQoVoucherGeneration::Steps steps;
        steps.readHeader = [&] {
            if (!generation.SetHeaderDate(maker.date))
                return false;
            if (maker.book != QoLedgerBook2)
                header.SetVoucherNumber(maker.letters, maker.sequence);
            return true;
        };
        steps.collectLines = [&] {
            generation.Lines() = maker.lines;
            return true;
        };
        if (maker.afterSaved)
            steps.afterSaved = maker.afterSaved;
        return generation.Run(steps);
    }

    // "account direction amount" of each stored line of the book, in line order.
    QStringList storedLines(const QString& table = QStringLiteral("CWBOOK1"))
    {
        QStringList cols[3];
        db.QueryColumns(QStringLiteral("Select KNO,F,MY From %1 Where ye='1' Order By TT,CER,RN").arg(table), cols, 3);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << cols[0].at(i).trimmed() + u' ' + cols[1].at(i) + u' ' + QString::number(cols[2].at(i).toDouble());
        return out;
    }
    QStringList logNotes()
    {
        return column(QStringLiteral("Select sNote From QoLog Order By sNote"));
    }
};

// Same-account lines are combined unless the maker says not to, a line that rounds to nothing
// is dropped, and the rest is one voucher of the typed number with its log line.
TEST_P(VoucherGenerationTest, LinesAreMergedTrimmedAndSavedAsOneVoucher)
{
    const QList<CQords> source{entry(QStringLiteral("1001"), 1, 100), entry(QStringLiteral("1001"), 1, 0.01),
                               entry(QStringLiteral("1122"), 1, 0.004, QString(), QStringLiteral("001")),
                               entry(QStringLiteral("2001"), -1, 100.01)};
    const struct {
        bool merge;
        QStringList stored;
    } cases[] = {
        {true, {QStringLiteral("1001 1 100.01"), QStringLiteral("2001 -1 100.01")}},
        {false, {QStringLiteral("1001 1 100"), QStringLiteral("1001 1 0.01"), QStringLiteral("2001 -1 100.01")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.merge);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1")));
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWDIR1")));
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From QoLog")));
        int linked = -1;
        Maker maker;
        maker.lines = source;
        maker.merge = c.merge;
        maker.afterSaved = [&](int lineCount) {
            linked = lineCount;
            return true;
        };
        const CQoVoucherGeneration::Outcome outcome = run(maker);
        EXPECT_EQ(outcome.result, 1) << outcome.message.toStdString();
        EXPECT_EQ(outcome.savedLines, c.stored.size());
        EXPECT_EQ(linked, c.stored.size());
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_EQ(storedLines(), c.stored);
        EXPECT_EQ(column(QStringLiteral("Select TT" "||'/'||" "CER" "||'/'||" "OPR0 From CWDIR1")),
                  QStringList(QStringLiteral("202304/J0001/001")));
        const QStringList notes = logNotes();
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes.first().startsWith(QStringLiteral("新增凭证："))) << notes.first().toStdString();
    }
}

// Each refusal leaves the data file as it was, gives the reason and names the field the
// operator has to change; a link back that refuses after the save undoes the save.
TEST_P(VoucherGenerationTest, RefusedRunsWriteNothingAndNameTheCause)
{
    ASSERT_EQ(save(header(QStringLiteral("20230410"), QStringLiteral("J0001")), balancedLines(50)), 2) << error().toStdString();
    using Field = CQoVoucherGeneration::Field;
    const struct {
        const char* name;
        const char* date;
        const char* letters;
        const char* sequence;
        QList<CQords> lines;
        bool linkRefuses;
        const char* message; // how the reason begins
        Field field;
    } cases[] = {
        {"taken number", "20230415", "J", "0001", balancedLines(), false, "凭证号重复！", Field::Number},
        {"closed month", "20221215", "J", "0001", balancedLines(), false, "2022年12月已经月结！", Field::None},
        {"unbalanced", "20230415", "J", "0002", {entry(QStringLiteral("1001"), 1, 100), entry(QStringLiteral("2001"), -1, 90)},
         false, "凭证2023年04月№J0002，借贷不平", Field::None},
        {"class rule", "20230415", "A", "0001", balancedLines(), false, "此凭证与A字类凭证的科目限制相违背", Field::Date},
        {"link refused", "20230415", "J", "0002", balancedLines(), true, "单据已被他人修改", Field::None},
    };
    voucherClass(QStringLiteral("A"), CCerCls::ColVoucherMust, QStringLiteral("1002"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = snapshot();
        Maker maker;
        maker.date = QString::fromLatin1(c.date);
        maker.letters = QString::fromLatin1(c.letters);
        maker.sequence = QString::fromLatin1(c.sequence);
        maker.lines = c.lines;
        bool savedWhenLinked = false;
        if (c.linkRefuses) {
            maker.afterSaved = [&](int) {
                savedWhenLinked = count(QStringLiteral("CWDIR1"), QStringLiteral("Where CER='J0002'")) == 1;
                db.SetErrorText(QStringLiteral("单据已被他人修改"));
                return false;
            };
        }
        const CQoVoucherGeneration::Outcome outcome = run(maker);
        EXPECT_EQ(outcome.result, -1);
        EXPECT_TRUE(outcome.message.startsWith(QString::fromUtf8(c.message))) << outcome.message.toStdString();
        EXPECT_EQ(outcome.field, c.field);
        EXPECT_EQ(outcome.savedLines, 0);
        EXPECT_EQ(savedWhenLinked, c.linkRefuses);
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_EQ(snapshot(), before);
    }
}

// A run that makes no line must not touch the voucher whose number was typed: that one may be
// another run's, or another operator's; nor is the link back asked.
TEST_P(VoucherGenerationTest, NoLinesLeaveTheVoucherOfTheTypedNumberAlone)
{
    ASSERT_EQ(save(header(QStringLiteral("20230410"), QStringLiteral("J0001")), balancedLines(50)), 2) << error().toStdString();
    const QStringList before = snapshot();
    const QStringList lines = storedLines();
    const QList<QList<CQords>> sources{{}, {entry(QStringLiteral("1001"), 1, 0.004), entry(QStringLiteral("2001"), -1, 0.004)}};
    for (const QList<CQords>& source : sources) {
        bool linked = false;
        Maker maker;
        maker.lines = source;
        maker.afterSaved = [&](int) { return linked = true; };
        const CQoVoucherGeneration::Outcome outcome = run(maker);
        EXPECT_EQ(outcome.result, 0) << outcome.message.toStdString();
        EXPECT_EQ(outcome.savedLines, 0);
        EXPECT_FALSE(linked);
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(storedLines(), lines);
    }
}

// The cashier book numbers no voucher: its rows carry the date, their line numbers and the
// generated mark, and no directory row is written.
TEST_P(VoucherGenerationTest, TheCashierBookGetsNumberedRowsWithoutAVoucher)
{
    Maker maker;
    maker.book = 2;
    maker.lines = {entry(QStringLiteral("1001"), 1, 30), entry(QStringLiteral("2001"), -1, 20)};
    const CQoVoucherGeneration::Outcome outcome = run(maker);
    EXPECT_EQ(outcome.result, 1) << outcome.message.toStdString();
    EXPECT_EQ(outcome.savedLines, 2);
    QStringList cols[5];
    db.QueryColumns(QStringLiteral("Select KNO,DZ,RN,T,CER From CWBOOK2 Order By RN"), cols, 5);
    ASSERT_EQ(cols[0].size(), 2);
    EXPECT_EQ(cols[0].at(0).trimmed(), QStringLiteral("1001"));
    EXPECT_EQ(cols[2], (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cols[1].at(i).trimmed(), QStringLiteral("3"));
        EXPECT_EQ(cols[3].at(i), QStringLiteral("20230415"));
        EXPECT_EQ(cols[4].at(i).trimmed(), QString());
    }
    EXPECT_EQ(count(QStringLiteral("CWDIR1")), 0);
}

// A statement that fails anywhere in the run, of either book, is never reported as a kept
// voucher, and the data file is as it was.
TEST_P(VoucherGenerationTest, AFailedStatementAnywhereKeepsNothing)
{
    for (const int book : {1, 2}) {
        SCOPED_TRACE(book);
        Maker maker;
        maker.book = book;
        maker.lines = balancedLines(80);
        maker.afterSaved = [](int) { return true; };
        failEachStatement([&] { return run(maker).result == 1; });
    }
}

QOLT_ENGINE_SUITE(VoucherGenerationTest);

} // namespace
