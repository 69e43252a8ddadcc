/*
 * Compares whole notice texts with those composed from a header and its distribution rows. The
 * header supplies the date and summary, the rows the amounts, units and functions, and the
 * database the names and page settings. A second part stores a source document and changed
 * settings first, because composing looks both up in the database.
 */
#include "BudgetCoreFixture.h"

#include "budget/NoticeText.h"
#include "budget/ZbPageSet.h"

// The indicator notice's texts, composed without a window.
class IndicatorNoticeTest : public BudgetCoreTest {};

// The composed notice of a distribution of 1234567.8 yuan: one exact text per case.
TEST_P(IndicatorNoticeTest, NoticeTextsAreComposedFromTheRows)
{
    session->SysTab().SetName(QStringLiteral("某县财政局"));
    group(4, QStringLiteral("功能分类"), 5);
    groupSubject(4, "201", QString(), QStringLiteral("一般公共服务"));
    groupSubject(4, "20101", "201", QStringLiteral("人大事务"));
    groupSubject(4, "2010101", "20101", QStringLiteral("行政运行"));
    groupSubject(4, "2010102", "20101", QStringLiteral("一般行政管理事务"));
    groupSubject(2, "001", QString(), QStringLiteral("甲单位"));
    groupSubject(2, "002", QString(), QStringLiteral("乙单位"));
    // The 1s stand at positions 2 and 4, counted from 0, the same group numbers that the rows fill
    // with unit and function.
    const QString modes = QStringLiteral("001010000000000");
    const auto row = [](const QString& unitCode, const QString& function, double amount) {
        CYsZb r = zb(QString(), "202312", "A0002", "3201", amount);
        aux(r, 2, unitCode);
        return aux(r, 4, function);
    };
    const QString tail = QStringLiteral("\r\n    此款请专款专用，特此通知\r\n    某县财政局\r\n    二○二三年十二月五日");
    // Each level shows only the digits it adds to its parent: 2010101 becomes 201, 01 and 01.
    const QString chain = QStringLiteral("（201类）一般公共服务、（01款）人大事务、（01项）行政运行");
    // Amounts are in units of 10000 with up to four decimals: 1234567.8 gives 123.4568. What all
    // rows share goes into the opening sentence and what differs is listed after 其中, so two
    // functions move the chain into the share lines. The summary 分配 replaces the verb 下达, while
    // other wording follows it.
    const struct {
        const char* name;
        const char* summary;
        QList<CQords> rows;
        QString expected;
    } cases[] = {
        {"no rows", "", {}, QStringLiteral("：\r\n    现下达指标。") + tail},
        {"one combination", "分配", {row("001", "2010101", 1234567.8)},
         QStringLiteral("甲单位：\r\n    现分配123.4568万元，此款列入功能分类：") + chain + QStringLiteral("。") + tail},
        {"two units", "2023年专项资金",
         {row("001", "2010101", 30000), row("002", "2010101", 20000), row("002", "2010101", 0.0000001)},
         QStringLiteral("甲单位等单位：\r\n    现下达2023年专项资金5万元，此款列入功能分类：") + chain
             + QStringLiteral("。其中：\r\n    甲单位3万元。\r\n    乙单位2万元。") + tail},
        {"two functions", "下达", {row("001", "2010101", 10000), row("001", "2010102", 10000)},
         QStringLiteral("甲单位：\r\n    现下达2万元。其中：\r\n    功能分类") + chain + QStringLiteral("1万元。\r\n    功能分类")
             + QStringLiteral("（201类）一般公共服务、（01款）人大事务、（02项）一般行政管理事务1万元。") + tail},
    };
    for (const auto& c : cases) {
        // The header's own amount is 0, so the totals in the text can only come from the rows.
        CYsZb header = zb(QString(), "202312", "A0002", "3201", 0);
        header.GetStr(CCwBill::ColDate) = QStringLiteral("20231205");
        header.GetStr(CCwBill::ColSummary) = QString::fromUtf8(c.summary);
        QString text;
        header.ComposeNoticeText(text, &db, c.rows, modes);
        EXPECT_EQ(text, c.expected) << c.name;
    }

    // A kind-33 document names its source's formal number; without the issuing unit at the end.
    useYear(2023);
    CYsZb source = zb(QString(), "202311", "A0001", "2301", 50000);
    source.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
    source.GetLong(CYsZb::ColWordNumber) = 7;
    store(source);
    CZbPageSet settings;
    settings.issuingUnitAtEnd = 0;
    settings.yearInNumber = 1;
    // Composing receives the database and not this object, so the settings must be saved first to
    // take effect.
    ASSERT_EQ(settings.Save(&db), 1);
    CYsZb issue = zb(QString(), "202312", "A0003", "3301", 0);
    issue.GetStr(CCwBill::ColDate) = QStringLiteral("20231205");
    issue.GetStr(CYsZb::ColSourceDocument) = QStringLiteral("A0001");
    QString text;
    issue.ComposeNoticeText(text, &db, {row("001", "2010101", 50000)}, QStringLiteral("000000000000000"));
    EXPECT_EQ(text, QStringLiteral("甲单位：\r\n    根据财预〔2023〕7号文件，现下达指标5万元。\r\n    此款请专款专用，特此通知"
                                   "\r\n    二○二三年十二月五日"));
    // The text passed in is replaced, not extended. The issuing unit appears here even though the
    // setting removed it from the notice's end.
    issue.ComposeIssueLines(text);
    EXPECT_EQ(text, QStringLiteral("抄送：\r\n某县财政局") + QString(20, u' ') + QStringLiteral("2023年12月5日印发"));

    // Covers the irregular spots: 10 to 19 have no leading 一, and round tens end in 十 with no
    // digit after it.
    const struct {
        int n;
        const char* text;
    } days[] = {{5, "五"}, {10, "十"}, {15, "十五"}, {20, "二十"}, {25, "二十五"}, {30, "三十"}, {31, "三十一"}, {12, "十二"}};
    for (const auto& d : days)
        EXPECT_EQ(DayToChinese(d.n), QString::fromUtf8(d.text)) << d.n;
}

QOLT_ENGINE_SUITE(IndicatorNoticeTest);
