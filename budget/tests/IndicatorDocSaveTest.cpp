#include "BudgetCoreFixture.h"

#include "budget/DocumentWords.h"
#include "budget/IndicatorBalances.h"
#include "budget/IndicatorDocSave.h"
#include "foundation/util/QoQuestion.h"

// A document of kind 22 or 32 on group I (支出功能, an account group) as the window hands it
// to the save: the header as the form left it, one body row per amount with its account in the
// first cell and its amount in the second; a distribution of kind 33 has its source account in
// the third.
class IndicatorDocSaveTest : public BudgetCoreTest {
protected:
    void SetUp() override
    {
        BudgetCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        expenditureItems();
    }
    QoIndicatorSave document(const QString& kind, const QString& number, const QStringList& amounts)
    {
        QoIndicatorSave save;
        save.header = zb(QString(), QStringLiteral("202303"), number, kind, 0);
        save.header.GetStr(CCwBill::ColSummary) = QStringLiteral("下达");
        save.header.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
        save.header.GetLong(CYsZb::ColWordNumber) = 1;
        EXPECT_GE(LoadAuxiliaryGroupList(&db, QoAccountProject, save.groups, 2), 0) << error().toStdString();
        EXPECT_EQ(CheckIndicatorItem(&db, save.item, QString(), kind, save.sourceItem, save.groups, save.modeText), 1)
            << error().toStdString();
        save.body.account[0] = 0;
        save.body.amount = 1;
        if (kind.startsWith(QLatin1String("33")))
            save.body.account[1] = 2;
        for (const QString& text : amounts)
            save.body.cells << QStringList{QStringLiteral("I201"), text, QString()};
        return save;
    }
    // The save as the window runs it: a question is asked and, after a Yes, the save runs again.
    int save(QoIndicatorSave& document)
    {
        CQoQuestion question;
        return AskAndRetry(question, [&] { return SaveIndicatorDocument(&db, document, &question); });
    }
};

TEST_P(IndicatorDocSaveTest, RowsAreCheckedAndWrittenWithTheNormalisedNumber)
{
    QoIndicatorSave zero = document(QStringLiteral("22"), QStringLiteral("12"), {QStringLiteral("5"), QStringLiteral("0.0004")});
    EXPECT_EQ(save(zero), 0);
    EXPECT_EQ(error(), QStringLiteral("金额为零"));
    EXPECT_EQ(zero.faultRow, 1);
    EXPECT_EQ(zero.faultColumn, 1);
    EXPECT_EQ(book(), QStringList{});

    QoIndicatorSave doc = document(QStringLiteral("22"), QStringLiteral("12"), {QStringLiteral("5"), QStringLiteral("0.01")});
    ASSERT_EQ(save(doc), 1) << error().toStdString();
    EXPECT_EQ(doc.header.GetStr(CCwBill::ColDocument), QStringLiteral("00012"));
    EXPECT_EQ(book(), (QStringList{" 00012 22 5 ", " 00012 22 0.01 "}));
    EXPECT_EQ(doc.written, 2);
    EXPECT_TRUE(asked.isEmpty());

    QoIndicatorSave wrong = document(QStringLiteral("22"), QStringLiteral("A13"), {QStringLiteral("5")});
    wrong.header.GetLong(CYsZb::ColWordNumber) = 2;
    QStringList refusals;
    for (const char* account : {"P201", "1001"}) {
        wrong.body.cells[0][0] = QString::fromLatin1(account);
        EXPECT_EQ(save(wrong), 0);
        refusals << error();
        EXPECT_EQ(wrong.faultRow, 0);
        EXPECT_EQ(wrong.faultColumn, 0);
    }
    EXPECT_EQ(refusals, (QStringList{"科目所属的科目组不正确", "没有指定科目所属的科目组"}));
    EXPECT_EQ(wrong.header.GetStr(CCwBill::ColDocument), QStringLiteral("A0013"));
    EXPECT_EQ(book(), (QStringList{" 00012 22 5 ", " 00012 22 0.01 "}));
    // The save shows nothing: the window does.
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// A distribution beyond the reserve asks first: No writes nothing, Yes writes the rows.
TEST_P(IndicatorDocSaveTest, OverrunQuestionComesBeforeAnythingIsWritten)
{
    QoIndicatorSave doc = document(QStringLiteral("32"), QStringLiteral("B1"), {QStringLiteral("40")});
    answer = QoAnswerNo;
    EXPECT_EQ(save(doc), 0);
    ASSERT_EQ(asked.size(), 1);
    // The question names the document, what it draws on and the combination that falls short.
    EXPECT_EQ(asked.at(0), QStringLiteral("№(2023)B0001分配本级预留指标，以下指标余额不足：\n“\\I201”的指标余额不足\n继续吗？"));
    EXPECT_EQ(book(), QStringList{});
    // Without anybody to ask, the overrun refuses.
    EXPECT_EQ(SaveIndicatorDocument(&db, doc, nullptr), 0);
    EXPECT_EQ(error(), asked.at(0));
    EXPECT_EQ(book(), QStringList{});
    answer = QoAnswerYes;
    EXPECT_EQ(save(doc), 1) << error().toStdString();
    EXPECT_EQ(book(), QStringList{" B0001 32 40 "});
}

// A grant distributed beyond its source asks; Yes writes the rows and the adjustment rows that
// move the source's code to the distributed one.
TEST_P(IndicatorDocSaveTest, GrantDistributionWritesItsAdjustmentRows)
{
    item(QStringLiteral("23"), QString(), QStringLiteral("I"));
    item(QStringLiteral("33"), QString(), QStringLiteral("I"));
    CYsZb grant = zb(QString(), QStringLiteral("202303"), QStringLiteral("A0001"), QStringLiteral("23"), 100);
    store(aux(grant, 8, QStringLiteral("201"), QStringLiteral("201")));
    QoIndicatorSave doc = document(QStringLiteral("33"), QStringLiteral("B1"), {QStringLiteral("150")});
    doc.header.GetStr(CYsZb::ColSourceDocument) = QStringLiteral("A0001");
    doc.body.cells[0][0] = QStringLiteral("I202");
    doc.body.cells[0][2] = QStringLiteral("I201");
    answer = QoAnswerNo;
    EXPECT_EQ(save(doc), 0);
    EXPECT_EQ(asked, QStringList{QStringLiteral(
                         "№(2023)B0001分配上级专款№(2023)A0001，以下指标余额不足：\n“\\I201”的指标余额不足\n继续吗？")});
    EXPECT_EQ(book(QStringLiteral("Where DH='B0001'")), QStringList{});
    answer = QoAnswerYes;
    ASSERT_EQ(save(doc), 1) << error().toStdString();
    EXPECT_EQ(doc.sourceDocument.GetStr(CCwBill::ColDocument), QStringLiteral("A0001"));
    QStringList cols[4];
    db.QueryColumns(QStringLiteral("Select KNO,bz,K8,MY From CWBOOK4 Where DH='B0001' Order By RN"), cols, 4);
    QStringList rows;
    for (int i = 0; i < cols[0].size(); ++i)
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(cols[0][i].trimmed(), cols[1][i].trimmed(), cols[2][i].trimmed())
                    .arg(cols[3][i].toDouble());
    EXPECT_EQ(rows, (QStringList{"33 0 202 150", "23 9 202 150", "23 9 201 -150"}));
}

QOLT_ENGINE_SUITE(IndicatorDocSaveTest);
