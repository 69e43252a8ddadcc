#include "LedgerFixture.h"

#include "accounts/CMryLib.h"
#include "accounts/CMryLibDlg.h"
#include "controls/dialogs/CheckListDlg.h"
#include "foundation/util/MessageSink.h"

#include <QComboBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

class SummaryCollectionTest : public LedgerTest {
protected:
    void lines(const QString& unit, const QString& month, const QString& number, const QString& summary, int count,
               const QString& flag = QStringLiteral("0"), const QString& ye = QStringLiteral("1"))
    {
        for (int i = 0; i < count; ++i) {
            CCwBill row = line(unit, month, number, QStringLiteral("1001"), 1, 10, 0, ye);
            row.GetStr(CCwBill::ColSummary) = summary;
            row.GetStr(CCwBill::ColFlag) = flag;
            row.GetLong(CCwBill::ColLine) = i;
            insert(row);
        }
    }
};

QOLT_ENGINE_SUITE(SummaryCollectionTest);

// A summary counts once per voucher (unit, month and number, joined on both engines), among the
// ordinary movement rows; only those of more than one voucher are collected, most used first.
TEST_P(SummaryCollectionTest, SummariesOfSeveralVouchersAreCollectedWithTheirVoucherCount)
{
    // Keys that would add up to the same number were they joined with "+": 202301+0002 and
    // 202302+0001, 202301+0003 and 202302+0002.
    lines(QString(), QStringLiteral("202301"), QStringLiteral("0002"), QStringLiteral("购办公用品"), 3);
    lines(QString(), QStringLiteral("202302"), QStringLiteral("0001"), QStringLiteral("购办公用品"), 2);
    lines(QStringLiteral("01"), QStringLiteral("202302"), QStringLiteral("0001"), QStringLiteral("购办公用品"), 1);
    lines(QString(), QStringLiteral("202301"), QStringLiteral("0003"), QStringLiteral("张三's 差旅费"), 2);
    lines(QString(), QStringLiteral("202302"), QStringLiteral("0002"), QStringLiteral("张三's 差旅费"), 1);
    lines(QString(), QStringLiteral("202303"), QStringLiteral("0001"), QStringLiteral("只用一次"), 4);
    // Carried-forward vouchers and opening rows do not count.
    lines(QString(), QStringLiteral("202303"), QStringLiteral("0002"), QStringLiteral("只用一次"), 1, QStringLiteral("1"));
    lines(QString(), QStringLiteral("202303"), QStringLiteral("0003"), QStringLiteral("只用一次"), 1, QStringLiteral("0"),
          QStringLiteral("0"));

    CMryLib work;
    QList<CQords> out{CMryLib()};
    ASSERT_EQ(CollectFrequentSummaries(work, &db, QoLedgerBook1, out), 2) << db.GetLastError().toStdString();
    QStringList got;
    for (const CQords& r : std::as_const(out))
        got << QStringLiteral("%1/%2").arg(r.GetStr(CMryLib::ColPhrase)).arg(r.GetLong(CMryLib::ColUses));
    EXPECT_EQ(got, (QStringList{"购办公用品/3", "张三's 差旅费/2"}));

    // The collected phrases are stored one by one into the library of the data file.
    for (const CQords& r : std::as_const(out)) {
        CMryLib phrase(r);
        EXPECT_EQ(SaveSummaryPhrase(phrase, &db, true, QString()), 1) << db.GetLastError().toStdString();
    }
    QStringList listed;
    EXPECT_EQ(ListSummaryPhrases(&db, QStringLiteral("gb"), listed), 1);
    EXPECT_EQ(listed, QStringList{"购办公用品"});
}

// A voucher of no unit is one voucher whether its lines keep the unit empty or NULL: two such
// vouchers count twice, and one whose lines keep it both ways counts once.
TEST_P(SummaryCollectionTest, VouchersOfNoUnitCountOnceEachHoweverTheUnitIsStored)
{
    lines(QString(), QStringLiteral("202304"), QStringLiteral("0001"), QStringLiteral("购书"), 2);
    lines(QString(), QStringLiteral("202304"), QStringLiteral("0002"), QStringLiteral("购书"), 1);
    lines(QString(), QStringLiteral("202304"), QStringLiteral("0003"), QStringLiteral("会议"), 2);
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set HDO=NULL Where CER In ('0001','0002') Or (CER='0003' And RN=1)")))
        << db.GetLastError().toStdString();

    CMryLib work;
    QList<CQords> out;
    ASSERT_EQ(CollectFrequentSummaries(work, &db, QoLedgerBook1, out), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(out.first().GetStr(CMryLib::ColPhrase), QStringLiteral("购书"));
    EXPECT_EQ(out.first().GetLong(CMryLib::ColUses), 2);
}

// "从账簿摘要中提取" in the library dialog: the operator picks the accounting books among the
// books of the modules present, is asked once with the phrases listed, and Yes stores them
// with their voucher counts; a book without repeated summaries says so.
TEST_P(SummaryCollectionTest, TheDialogCollectsFromTheChosenBook)
{
    lines(QString(), QStringLiteral("202301"), QStringLiteral("0001"), QStringLiteral("购办公用品"), 1);
    lines(QString(), QStringLiteral("202301"), QStringLiteral("0002"), QStringLiteral("购办公用品"), 1);
    lines(QString(), QStringLiteral("202301"), QStringLiteral("0003"), QStringLiteral("购办公用品"), 2);
    lines(QString(), QStringLiteral("202301"), QStringLiteral("0004"), QStringLiteral("只用一次"), 1);
    QStringList offered;
    QString answerWith = QStringLiteral("会计账簿");
    const QoCheckListRunner previousRunner = SetQoCheckListRunner([&](CVrlCheckDlg& dlg) {
        offered = dlg.m_entries;
        dlg.Combo()->setCurrentIndex(int(dlg.m_entries.indexOf(answerWith)));
        dlg.OnOK();
    });
    QStringList asked;
    QStringList told;
    const QoQuestionHandler previousQuestion = SetQoQuestionHandler([&](const QString& text, int) {
        asked << text;
        return int(QoAnswerYes);
    });
    const QoMessageHandler previousMessage = SetQoMessageHandler([&](QoMsgKind, const QString& text) { told << text; });
    {
        CMryLibDlg dlg(&db, false, QString());
        dlg.show();
        QCoreApplication::processEvents();
        asked.clear();
        ASSERT_TRUE(dlg.List()->IsCmdEnabled(CMryLibList::CmdCollect));
        dlg.List()->OnCollectFromBooks();
        EXPECT_EQ(offered.mid(0, 2), (QStringList{"会计账簿", "出纳账簿"})) << offered.join(u'|').toStdString();
        EXPECT_EQ(asked, QStringList{"采集到以下1条重复使用的摘要，要把它们写入摘要词库吗？\r\n购办公用品\r\n"});
        EXPECT_EQ(column(QStringLiteral("Select MRY From MryLib")), QStringList{"购办公用品"});
        EXPECT_EQ(column(QStringLiteral("Select USN From MryLib")), QStringList{"3"});
        ASSERT_GE(dlg.List()->topLevelItemCount(), 1);
        EXPECT_EQ(dlg.List()->topLevelItem(0)->text(0), QStringLiteral("购办公用品"));

        asked.clear();
        answerWith = QStringLiteral("出纳账簿");
        dlg.List()->OnCollectFromBooks();
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        EXPECT_EQ(told, QStringList{"没有采集到重复使用的摘要"}) << told.join(u'|').toStdString();
    }
    SetQoCheckListRunner(previousRunner);
    SetQoQuestionHandler(previousQuestion);
    SetQoMessageHandler(previousMessage);
}
