#include "exchange/tests/ExchangeFixture.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportRows.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "ledger/CCwBill.h"
#include "shell/Opr.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

CQoBookLine bookLine(const QString& account, double debit, double credit, const QStringList& items = {})
{
    CQoBookLine l;
    l.account = account;
    l.summary = QStringLiteral("摘要") + account;
    l.debit = debit;
    l.credit = credit;
    l.items = items;
    return l;
}
CQoBookVoucher voucher(int period, const QString& date, qint64 number, const QList<CQoBookLine>& lines)
{
    CQoBookVoucher v;
    v.period = period;
    v.date = date;
    v.letters = QStringLiteral("j");
    v.number = number;
    v.lines = lines;
    return v;
}

// A small book of 2023: a chart of three levels, one account kept by departments, a group
// of the book's own, openings, two vouchers and a cashier row.
CQoConvertedBook ConvertedBookTestBook()
{
    CQoConvertedBook b;
    b.unitName = QStringLiteral("O'Neil 单位");
    b.year = 2023;
    b.operators = {QStringLiteral(" 张三"), QStringLiteral(""), QStringLiteral("李四"), QStringLiteral("张三")};
    b.chart = {{QStringLiteral("1001"), QStringLiteral("库存现金"), 1, {}, false, {}},
               {QStringLiteral("1002"), QStringLiteral("银行存款"), 1, {}, false, {}},
               {QStringLiteral("100201"), QStringLiteral("工行"), 1, {}, false, {}},
               {QStringLiteral("1122"), QStringLiteral("应收账款"), 1, {}, false, {0}},
               {QStringLiteral("2001"), QStringLiteral("短期借款"), -1, {}, false, {}}};
    b.itemClasses = {{0, QString(), {QStringLiteral("A1"), QStringLiteral("B2")},
                      {QStringLiteral("财务科"), QStringLiteral("后勤科")}},
                     {5, QStringLiteral("项目"), {QStringLiteral("10"), QStringLiteral("20")},
                      {QStringLiteral("工程甲"), QStringLiteral("工程乙")}}};
    b.classLetters = {QStringLiteral("j")};
    b.classNames = {QStringLiteral("记账凭证")};
    b.openings = {{1, QStringLiteral("1001"), -1, QString(), 1000, 0, 0},
                  {1, QStringLiteral("1122"), 0, QStringLiteral("B2"), 500, 0, 0},
                  {1, QStringLiteral("2001"), -1, QString(), -1500, 0, 0}};
    CQoBookVoucher first = voucher(3, QStringLiteral("2023-03-15"), 1,
                                   {bookLine(QStringLiteral("100201"), 200, 0), bookLine(QStringLiteral("2001"), 0, 200)});
    first.maker = QStringLiteral("张三");
    first.reviewer = QStringLiteral("李四");
    b.vouchers << first
               << voucher(12, QStringLiteral("20231231"), 7,
                          {bookLine(QStringLiteral("1122"), 80, 0, {QStringLiteral("A1")}),
                           bookLine(QStringLiteral("1001"), 0, 80)});
    CQoBookVoucher cash = voucher(3, QStringLiteral("20230315"), 1, {bookLine(QStringLiteral("1001"), 50, 0)});
    cash.book = 2;
    cash.letters.clear();
    b.vouchers << cash;
    return b;
}

} // namespace

// A book as a reader fills it, checked and written into a data file of either engine that has
// just been given its modules' first rows, then read back.
class ConvertedBookTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(app->InitNewDataFile(&db, 2023)) << db.GetLastError().toStdString();
    }

    QStringList rows(const QString& sql, int columns) { return ExchangeRows(db, sql, columns); }
    QString book(bool directory, int kind = 1) const { return CCwBill::GetBookTableName(directory, kind, 0); }

    // Checks and writes the book in one transaction, as the runner does.
    CQoBookRefusals write(CQoConvertedBook& source, QStringList* passedOver = nullptr)
    {
        const CQoBookRefusals refused = CheckConvertedBook(source);
        QStringList left;
        CQoTransaction trans(&db);
        EXPECT_TRUE(WriteConvertedBook(&db, source, left)) << db.GetLastError().toStdString();
        EXPECT_TRUE(trans.Commit());
        if (passedOver)
            *passedOver = left;
        return refused;
    }

};

TEST_P(ConvertedBookTest, ASmallBookIsReadBackAsItWasRead)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    QStringList passedOver;
    const CQoBookRefusals refused = write(source, &passedOver);
    EXPECT_TRUE(refused.fatal.isEmpty());
    EXPECT_TRUE(refused.parts.isEmpty()) << refused.parts.join(u'\n').toStdString();
    EXPECT_TRUE(passedOver.isEmpty()) << passedOver.join(u'\n').toStdString();

    EXPECT_EQ(rows(QStringLiteral("Select NA From SysTab"), 1), QStringList{QStringLiteral("O'Neil 单位")});
    // Blank and repeated names go; the administrator keeps his row and takes the first name.
    EXPECT_EQ(rows(QStringLiteral("Select OPNO,NA From %1 Order By OPNO").arg(COpr().GetTableName(0)), 2),
              (QStringList{QStringLiteral("101|张三"), QStringLiteral("102|李四")}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,F From %1 Order By KNO").arg(CQoPrj().GetTableName(QoAccountLedger)), 2),
              (QStringList{QStringLiteral("1001|1"), QStringLiteral("1002|1"), QStringLiteral("100201|1"),
                           QStringLiteral("1122|1"), QStringLiteral("2001|-1")}));
    // Items whose codes are not all digits get positions; the source's code stays in NT.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,NT From %1 Order By KNO").arg(CQoPrj().GetTableName(QoAccountSubjects)), 3),
              (QStringList{QStringLiteral("01|财务科|A1"), QStringLiteral("02|后勤科|B2")}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA From %1 Order By KNO").arg(CQoPrj().GetTableName(QoAccountSubjects + 5)), 2),
              (QStringList{QStringLiteral("10|工程甲"), QStringLiteral("20|工程乙")}));
    EXPECT_EQ(rows(QStringLiteral("Select NA From %1 Where KNO='05'").arg(CQoPrj().GetTableName(QoAccountGroups)), 1),
              QStringList{QStringLiteral("项目")});
    EXPECT_EQ(rows(QStringLiteral("Select CNO From CerCls Where CNO='J'"), 1), QStringList{QStringLiteral("J")});

    // Openings on leaf accounts, in month 1, the item by its new code.
    EXPECT_EQ(rows(QStringLiteral("Select TT,KNO,K0,MY From %1 Where ye='0' Order By KNO").arg(book(false)), 4),
              (QStringList{QStringLiteral("202301|1001||1000"), QStringLiteral("202301|1122|02|500"),
                           QStringLiteral("202301|2001||-1500")}));
    EXPECT_EQ(rows(QStringLiteral("Select T,TT,CER,RN,KNO,K0,F,MY,OPR0,OPR1 From %1 Where ye='1' Order By TT,CER,RN")
                       .arg(book(false)),
                   10),
              (QStringList{QStringLiteral("20230315|202303|J0001|0|100201||1|200|101|102"),
                           QStringLiteral("20230315|202303|J0001|1|2001||-1|200|101|102"),
                           QStringLiteral("20231231|202312|J0007|0|1122|01|1|80||"),
                           QStringLiteral("20231231|202312|J0007|1|1001||-1|80||")}));
    EXPECT_EQ(rows(QStringLiteral("Select TT,CER From %1 Order By TT").arg(book(true)), 2),
              (QStringList{QStringLiteral("202303|J0001"), QStringLiteral("202312|J0007")}));
    // The cashier's book and the part of the chart it uses.
    EXPECT_EQ(rows(QStringLiteral("Select T,KNO,F,MY From %1").arg(book(false, 2)), 4),
              QStringList{QStringLiteral("20230315|1001|1|50")});
    EXPECT_EQ(rows(QStringLiteral("Select KNO From %1").arg(CQoPrj().GetTableName(QoAccountCashier)), 1),
              QStringList{QStringLiteral("1001")});
}

// The identity row takes the unit's name cut to the width the book gives; a book that names
// neither unit nor source keeps the new file's name, unless its source names the unit in a field
// of its own, which is written as it is, even empty.
TEST_P(ConvertedBookTest, TheUnitsNameIsCutToTheWidthTheBookGives)
{
    const QString longName = QStringLiteral("O'Neil 单位") + QString(120, u'甲');
    const struct {
        const char* name;
        QString unitName;
        QString sourceFile;
        int width; // 0 for the book's own
        bool fromSource;
        QString written;
    } cases[] = {
        {"a conversion's width", longName, QString(), 0, false, longName.left(40)},
        {"the identity row's whole width", longName, QString(), kQoUnitNameWidth, true, longName.left(100)},
        {"the source file's title", QStringLiteral("  "), QStringLiteral("C:\\账套\\单位乙.AIS"), 0, false,
         QStringLiteral("单位乙")},
        {"no name and no source", QString(), QString(), 0, false, QStringLiteral("××单位")},
        {"an empty field of the source's own", QString(), QString(), kQoUnitNameWidth, true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.Execute(QStringLiteral("Update SysTab Set NA='××单位'"))) << db.GetLastError().toStdString();
        CQoConvertedBook unit;
        unit.year = 2023;
        unit.unitName = c.unitName;
        unit.sourceFile = c.sourceFile;
        if (c.width > 0)
            unit.unitNameWidth = c.width;
        unit.unitNameFromSource = c.fromSource;
        // The data file's operators stay as they are.
        unit.operatorCodes = true;
        write(unit);
        EXPECT_EQ(rows(QStringLiteral("Select NA From SysTab"), 1), QStringList {c.written});
        EXPECT_EQ(rows(QStringLiteral("Select OPNO From %1 Order By OPNO").arg(COpr().GetTableName(0)), 1),
                  (QStringList {QStringLiteral("101"), QStringLiteral("102")}));
    }
}

// Each hostile part of a book is listed with its reason and left out; the good voucher beside
// them is written, nothing else.
TEST_P(ConvertedBookTest, HostilePartsAreListedAndNotWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CQoConvertedBook source = ConvertedBookTestBook();
    source.openings.clear();
    source.vouchers.clear();
    source.chart << CQoBookAccount {QStringLiteral("10 03"), QStringLiteral("空格"), 1, {}, false, {}}
                 << CQoBookAccount {QString(200, u'9'), QStringLiteral("太长"), 1, {}, false, {}}
                 << CQoBookAccount {QStringLiteral("1001"), QStringLiteral("重复"), 1, {}, false, {}};
    const struct {
        CQoBookVoucher voucher;
        const char* listed;
    } vouchers[] = {
        {voucher(2147483647, QStringLiteral("20230301"), 2, {bookLine(QStringLiteral("1001"), 1, 0), bookLine(QStringLiteral("2001"), 0, 1)}), "会计期间"},
        {voucher(3, QStringLiteral("20230230"), 3, {bookLine(QStringLiteral("1001"), 1, 0), bookLine(QStringLiteral("2001"), 0, 1)}), "日期不是有效日期"},
        {voucher(3, QStringLiteral("99999999"), 4, {bookLine(QStringLiteral("1001"), 1, 0), bookLine(QStringLiteral("2001"), 0, 1)}), "日期不是有效日期"},
        {voucher(3, QStringLiteral("20240301"), 5, {bookLine(QStringLiteral("1001"), 1, 0), bookLine(QStringLiteral("2001"), 0, 1)}), "日期不在本年度内"},
        {voucher(3, QStringLiteral("20230301"), 6, {bookLine(QStringLiteral("1001"), nan, 0), bookLine(QStringLiteral("2001"), 0, nan)}), "金额不是有效数字"},
        {voucher(3, QStringLiteral("20230301"), 7, {bookLine(QStringLiteral("1001"), inf, 0), bookLine(QStringLiteral("2001"), 0, inf)}), "金额不是有效数字"},
        {voucher(3, QStringLiteral("20230301"), 8, {bookLine(QStringLiteral("1001"), 1e17, 0), bookLine(QStringLiteral("2001"), 0, 1e17)}), "金额不是有效数字"},
        {voucher(3, QStringLiteral("20230301"), 9, {bookLine(QStringLiteral("1001"), 100, 0), bookLine(QStringLiteral("2001"), 0, 99)}), "借贷不平衡"},
        {voucher(3, QStringLiteral("20230301"), 10, {bookLine(QStringLiteral("1002"), 1, 0), bookLine(QStringLiteral("2001"), 0, 1)}), "不是末级科目"},
        {voucher(3, QStringLiteral("20230301"), 11, {bookLine(QStringLiteral("9999"), 1, 0), bookLine(QStringLiteral("2001"), 0, 1)}), "不是末级科目"},
        {voucher(3, QStringLiteral("20230301"), 0, {bookLine(QStringLiteral("1001"), 1, 0), bookLine(QStringLiteral("2001"), 0, 1)}), "凭证号"},
        {voucher(3, QStringLiteral("20230301"), 1, {bookLine(QStringLiteral("1001"), 1, 0), bookLine(QStringLiteral("2001"), 0, 1)}), "凭证号重复"},
        {voucher(3, QStringLiteral("20230301"), 12, {}), "没有分录"},
        // Balanced lines beside one the reader could not take.
        {voucher(3, QStringLiteral("20230301"), 13, {bookLine(QStringLiteral("1001"), 1, 0), bookLine(QStringLiteral("2001"), 0, 1),
                                                     UnreadableBookLine(QStringLiteral("1001"), QStringLiteral("读不出的金额"))}),
         "第3行：读不出的金额"},
    };
    source.vouchers << voucher(3, QStringLiteral("20230301"), 1, {bookLine(QStringLiteral("1001"), 5, 0), bookLine(QStringLiteral("2001"), 0, 5)});
    for (const auto& c : vouchers)
        source.vouchers << c.voucher;
    source.openings = {{1, QStringLiteral("1001"), -1, QString(), nan, 0, 0},
                       {1, QStringLiteral("1002"), -1, QString(), 10, 0, 0},
                       {1, QStringLiteral("1122"), -1, QString(), 10, 0, 0},
                       {1, QStringLiteral("2001"), -1, QString(), -1e30, 0, 0}};

    const CQoBookRefusals refused = write(source);
    ASSERT_EQ(refused.parts.size(), 3 + std::size(vouchers) + 4) << refused.parts.join(u'\n').toStdString();
    EXPECT_TRUE(refused.parts.at(0).contains(QStringLiteral("10 03")));
    EXPECT_TRUE(refused.parts.at(1).contains(QStringLiteral("代码不合适")));
    EXPECT_TRUE(refused.parts.at(2).contains(QStringLiteral("代码重复")));
    // The chart's refusals come first, then the openings', then the vouchers'.
    for (int n = 0; n < int(std::size(vouchers)); ++n)
        EXPECT_TRUE(refused.parts.at(7 + n).contains(QString::fromUtf8(vouchers[n].listed))) << refused.parts.at(7 + n).toStdString();
    EXPECT_TRUE(refused.parts.join(u'\n').contains(QStringLiteral("没有辅助核算项目")));

    EXPECT_EQ(rows(QStringLiteral("Select TT,CER,KNO,MY From %1 Order By RN").arg(book(false)), 4),
              (QStringList{QStringLiteral("202303|J0001|1001|5"), QStringLiteral("202303|J0001|2001|5")}));
    EXPECT_EQ(count(book(true)), 1);
    EXPECT_EQ(rows(QStringLiteral("Select NA From %1 Where KNO='1001'").arg(CQoPrj().GetTableName(QoAccountLedger)), 1),
              QStringList{QStringLiteral("库存现金")});
}

// A source whose vouchers take numbers this system has no room for, or take one twice, and name
// makers its user list lacks: each such voucher gets the number after the highest of its class
// and month once the others have theirs, and the makers become operators after the listed ones.
TEST_P(ConvertedBookTest, VouchersNumberedAnewAndTheirMakersAddedWhereTheBookAsks)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    source.vouchersRenumbered = true;
    source.operatorsAddedFromVouchers = true;
    const QList<CQoBookLine> lines {bookLine(QStringLiteral("1001"), 3, 0), bookLine(QStringLiteral("2001"), 0, 3)};
    struct Case {
        int period;
        qint64 number;
        const char* letters;
        const char* maker;
    };
    // March's class J holds 1 (the book's own voucher); 5 comes later in the source than the
    // repeated 1 and still keeps its number, class X starts on its own.
    const Case cases[] {
        {3, 10001, "j", "王五"}, {3, 1, "J", "张三"}, {3, 5, "j", ""}, {3, 0, "x", "赵六"}, {4, -3, "j", "王五"},
    };
    for (const Case& c : cases) {
        CQoBookVoucher v = voucher(c.period, QStringLiteral("2023%1").arg(c.period * 100 + 10, 4, 10, QLatin1Char('0')),
                                   c.number, lines);
        v.letters = QString::fromUtf8(c.letters);
        v.maker = QString::fromUtf8(c.maker);
        source.vouchers << v;
    }
    // A class whose month is full refuses the voucher it cannot number.
    source.vouchers << voucher(5, QStringLiteral("20230510"), 9999, lines) << voucher(5, QStringLiteral("20230511"), 0, lines);

    const CQoBookRefusals refused = write(source);
    EXPECT_EQ(refused.parts,
              (QStringList {QStringLiteral("凭证 202303 j10001：凭证号已占用或超出范围，改为J0006"),
                            QStringLiteral("凭证 202303 J1：凭证号已占用或超出范围，改为J0007"),
                            QStringLiteral("凭证 202303 x0：凭证号已占用或超出范围，改为X0001"),
                            QStringLiteral("凭证 202304 j-3：凭证号已占用或超出范围，改为J0001"),
                            QStringLiteral("凭证 2023-05 j-0：凭证号“0”超出范围")}));
    ASSERT_EQ(refused.vouchers.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("Select TT,CER,OPR0 From %1 Order By TT,CER").arg(book(true)), 3),
              (QStringList {"202303|J0001|101", "202303|J0005|", "202303|J0006|103", "202303|J0007|101",
                            "202303|X0001|104", "202304|J0001|103", "202305|J9999|", "202312|J0007|"}));
    EXPECT_EQ(rows(QStringLiteral("Select OPNO,NA From %1 Order By OPNO").arg(COpr().GetTableName(0)), 2),
              (QStringList {"101|张三", "102|李四", "103|王五", "104|赵六"}));
}

// A summary longer than the books' column is cut to it where the book asks, and its voucher is
// kept and listed once by its month and number; a voucher of shorter summaries is not listed.
TEST_P(ConvertedBookTest, LongSummariesAreCutAndListedWhereTheBookAsks)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    source.summariesCut = true;
    const QString longer = QString(99, u'长') + QStringLiteral("多一点");
    CQoBookVoucher cut = voucher(4, QStringLiteral("20230410"), 2,
                                 {bookLine(QStringLiteral("1001"), 9, 0), bookLine(QStringLiteral("2001"), 0, 9)});
    cut.lines[0].summary = longer;
    cut.lines[1].summary = longer;
    source.vouchers << cut;
    CQoBookVoucher exact = voucher(4, QStringLiteral("20230411"), 3,
                                   {bookLine(QStringLiteral("1001"), 9, 0), bookLine(QStringLiteral("2001"), 0, 9)});
    exact.lines[0].summary = QString(100, u'整');
    source.vouchers << exact;
    QStringList passedOver;
    write(source, &passedOver);
    EXPECT_EQ(passedOver, QStringList{QStringLiteral("凭证 202304 J0002：摘要超过100字，已截短")});
    EXPECT_EQ(rows(QStringLiteral("Select CER,MRY From %1 Where TT='202304' Order By CER,RN").arg(book(false)), 2),
              (QStringList{QStringLiteral("J0002|") + longer.left(100), QStringLiteral("J0002|") + longer.left(100),
                           QStringLiteral("J0003|") + QString(100, u'整'), QStringLiteral("J0003|摘要2001")}));
}

// Where the book asks, a voucher's lines with items stand together as the detail lines of their
// account and side, lines that hold nothing are left out, and the directory row carries the
// first summary a line gives; the flat form keeps the lines as read.
TEST_P(ConvertedBookTest, LinesWithItemsStandUnderTheirMainLineWhereTheBookAsks)
{
    for (const bool underMainLines : {false, true}) {
        SCOPED_TRACE(underMainLines);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + book(false)));
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + book(true)));
        CQoConvertedBook source = ConvertedBookTestBook();
        source.vouchers.clear();
        source.openings.clear();
        source.linesUnderMainLines = underMainLines;
        CQoBookVoucher v = voucher(5, QStringLiteral("20230520"), 4,
                                   {bookLine(QStringLiteral("1122"), 30, 0, {QStringLiteral("A1")}),
                                    bookLine(QStringLiteral("1001"), 10, 0),
                                    bookLine(QStringLiteral("1122"), 50, 0, {QStringLiteral("B2")}),
                                    bookLine(QStringLiteral("2001"), 0, 90), bookLine(QStringLiteral("1001"), 0, 0)});
        v.lines[0].summary.clear();
        source.vouchers << v;
        write(source);
        const QStringList lines = rows(QStringLiteral("Select KNO,K0,F,MY From %1 Where TT='202305' Order By RN").arg(book(false)), 4);
        if (underMainLines) {
            EXPECT_EQ(lines, (QStringList{"1122|01|1|30", "1122|02|1|50", "1001||1|10", "2001||-1|90"}));
            EXPECT_EQ(rows(QStringLiteral("Select CER,MRY From %1").arg(book(true)), 2), QStringList{QStringLiteral("J0004|摘要1001")});
        } else {
            EXPECT_EQ(lines, (QStringList{"1122|01|1|30", "1001||1|10", "1122|02|1|50", "2001||-1|90", "1001||-1|0"}));
        }
    }
}

// A cashier book kept as a journal: rows that quote one voucher number are all kept, numbered
// from 1 in their order, and each has its maker, else the administrator, as every operator.
TEST_P(ConvertedBookTest, ACashierJournalKeepsEveryRowWithItsHandler)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    source.vouchers.removeIf([](const CQoBookVoucher& v) { return v.book == 2; });
    source.cashierJournal = true;
    const struct {
        const char* date;
        qint64 number;
        const char* maker;
        double debit, credit;
    } journal[] = {{"20230210", 3, "李四", 0, 200}, {"20230211", 3, "", 200, 0}, {"20230212", 0, "外人", 5, 0}};
    for (const auto& j : journal) {
        CQoBookVoucher row = voucher(2, QString::fromLatin1(j.date), j.number, {bookLine(QStringLiteral("100201"), j.debit, j.credit)});
        row.book = 2;
        row.letters = QStringLiteral("银");
        row.maker = QString::fromUtf8(j.maker);
        source.vouchers << row;
    }
    const CQoBookRefusals refused = write(source);
    EXPECT_TRUE(refused.parts.isEmpty()) << refused.parts.join(u'\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select RN,T,CER,F,MY,OPR0,OPR1,OPR2 From %1 Order By RN").arg(book(false, 2)), 8),
              (QStringList{QStringLiteral("1|20230210|银0003|-1|200|102|102|102"),
                           QStringLiteral("2|20230211|银0003|1|200|101|101|101"),
                           QStringLiteral("3|20230212|银0000|1|5|101|101|101")}));
}

// A source that keeps its cashier's accounts apart gives the cashier a chart of its own: its
// openings and rows stand on that chart (a row on a ledger account is refused), each row keeps
// the number and the voucher it quotes as the source gives them, and the ledger's chart is not
// copied to the cashier.
TEST_P(ConvertedBookTest, ACashierChartOfItsOwnTakesTheCashiersOpeningsAndRows)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    source.vouchers.removeIf([](const CQoBookVoucher& v) { return v.book == 2; });
    source.cashierJournal = true;
    for (const char* code : {"01", "02", "0201"}) {
        CQoBookAccount account;
        account.book = 2;
        account.code = QString::fromLatin1(code);
        account.name = QStringLiteral("账户") + account.code;
        account.accountClass = 1;
        source.chart << account;
    }
    source.openings << CQoBookOpening {2, QStringLiteral("01"), -1, QString(), 300, 0, 0}
                    << CQoBookOpening {2, QStringLiteral("1001"), -1, QString(), 40, 0, 0};
    const struct {
        const char* account;
        int number;
        const char* quoted;
    } journal[] = {{"01", 7, "记0003"}, {"0201", -1, ""}, {"1001", 9, ""}};
    for (const auto& j : journal) {
        CQoBookVoucher row = voucher(2, QStringLiteral("20230210"), 0, {bookLine(QString::fromLatin1(j.account), 20, 0)});
        row.book = 2;
        row.letters.clear();
        row.quotedKept = true;
        row.quoted = QString::fromUtf8(j.quoted);
        row.lines.first().number = j.number;
        source.vouchers << row;
    }
    QStringList left;
    const CQoBookRefusals refused = write(source, &left);
    EXPECT_EQ(refused.parts, (QStringList {QStringLiteral("期初余额“1001”：不是末级科目"),
                                            QStringLiteral("出纳凭证 2023-02 -0：第1行科目“1001”不是末级科目")}));
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,FNO From %1 Order By KNO").arg(CQoPrj().GetTableName(QoAccountCashier)), 3),
              (QStringList {QStringLiteral("01|账户01|"), QStringLiteral("02|账户02|"), QStringLiteral("0201|账户0201|02")}));
    EXPECT_EQ(rows(QStringLiteral("Select ye,KNO,RN,CER,MY From %1 Order By ye,RN").arg(book(false, 2)), 5),
              (QStringList {QStringLiteral("0|01|0||300"), QStringLiteral("1|0201|2||20"),
                            QStringLiteral("1|01|7|记0003|20")}));
}

// A class that asks for codes of one length gets them once the book is written, its lines
// following their items; a class kept flat has no parents whatever its codes begin with, and
// one not kept flat takes them from its codes.
TEST_P(ConvertedBookTest, ItemClassesTakeCodesOfOneLengthAndStayFlatWhereTheBookAsks)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    CQoBookItemClass renumbered {11, QStringLiteral("经济分类"), {QStringLiteral("3"), QStringLiteral("301"), QStringLiteral("40")},
                                 {QStringLiteral("修缮"), QStringLiteral("培训"), QStringLiteral("其他")}};
    renumbered.codesOfOneLength = true;
    CQoBookItemClass flat {7, QStringLiteral("支出分类"), {QStringLiteral("201"), QStringLiteral("20101")},
                           {QStringLiteral("一般"), QStringLiteral("人大")}};
    flat.flat = true;
    CQoBookItemClass tree {8, QStringLiteral("部门分类"), {QStringLiteral("201"), QStringLiteral("20101")},
                           {QStringLiteral("一般"), QStringLiteral("人大")}};
    source.itemClasses << renumbered << flat << tree;
    source.chart[2].groups = {11};
    source.vouchers[0].lines[0].items = QStringList(kQoAuxGroups);
    source.vouchers[0].lines[0].items[11] = QStringLiteral("301");
    QStringList left;
    const CQoBookRefusals refused = write(source, &left);
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    EXPECT_TRUE(refused.parts.isEmpty()) << refused.parts.join(u'\n').toStdString();
    // The first level's codes 3 and 40 take one length, the sub-item and the line follow.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,FNO,NA From CWPRG_FZ11 Order By KNO"), 3),
              (QStringList {QStringLiteral("01||修缮"), QStringLiteral("0101|01|培训"), QStringLiteral("02||其他")}));
    EXPECT_EQ(rows(QStringLiteral("Select K11 From %1 Where KNO='100201'").arg(book(false)), 1), QStringList {"0101"});
    EXPECT_EQ(rows(QStringLiteral("Select KNO,FNO From CWPRG_FZ7 Order By KNO"), 2), (QStringList {"201|", "20101|"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,FNO From CWPRG_FZ8 Order By KNO"), 2), (QStringList {"201|", "20101|201"}));
}

// A source that writes the administrator for a maker or reviewer it does not name, or names
// but does not list, has him so in the data file.
TEST_P(ConvertedBookTest, UnlistedMakersAndReviewersAreTheAdministratorWhereTheBookAsks)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    source.unlistedOperatorsAdministrator = true;
    source.vouchers[0].maker = QStringLiteral("外人");
    source.vouchers[0].reviewer.clear();
    write(source);
    EXPECT_EQ(rows(QStringLiteral("Select TT,CER,OPR0,OPR1 From %1 Order By TT").arg(book(true)), 4),
              (QStringList {QStringLiteral("202303|J0001|101|101"), QStringLiteral("202312|J0007|101|101")}));
}

// A source that marks vouchers posted without naming who posted them names the reviewer its
// posted vouchers carry: the data file gets him, with no password yet, where it has no operator
// of his code once the book's operators are in, whether those come from the book or stay the
// file's; one of that code the file or the book has stays as he is, and a book that names none
// adds nobody.
TEST_P(ConvertedBookTest, ThePostingReviewerIsMadeWhereTheDataFileLacksHim)
{
    const QString table = COpr().GetTableName(0);
    const struct {
        const char* what;
        bool operatorCodes;   // the vouchers give the file's operators by code
        const char* reviewer; // the book's posting reviewer, "" for none
        QStringList expected; // the operators afterwards
    } cases[] {
        {"the file's operators kept", true, "103", {"101|管理员", "102|操作员", "103|审核员"}},
        {"the book's operators written", false, "103", {"101|张三", "102|李四", "103|审核员"}},
        {"one the book lists", false, "102", {"101|张三", "102|李四"}},
        {"none named", true, "", {"101|管理员", "102|操作员"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + table));
        ASSERT_TRUE(EnsureConvertedOperator(&db, QString(kOprAdministrator), QStringLiteral("管理员")));
        ASSERT_TRUE(EnsureConvertedOperator(&db, QStringLiteral("102"), QStringLiteral("操作员")));
        CQoConvertedBook source;
        source.year = 2023;
        source.operatorCodes = c.operatorCodes;
        if (!c.operatorCodes)
            source.operators = {QStringLiteral("张三"), QStringLiteral("李四")};
        source.postingReviewer = QString::fromLatin1(c.reviewer);
        source.postingReviewerName = QStringLiteral("审核员");
        write(source);
        EXPECT_EQ(rows(QStringLiteral("Select OPNO,NA From %1 Order By OPNO").arg(table), 2), c.expected);
        // Every one of them is still to choose his password.
        EXPECT_EQ(rows(QStringLiteral("Select OPNO From %1 Where PSD<>'%2'").arg(table, QString(kOprNoPasswordYet)), 1),
                  QStringList());
    }
}

// A source whose openings repeat on parent accounts and beside their items': those go without a
// word, one on an account the chart lacks is listed when it holds something, and a bad amount is
// refused as ever.
TEST_P(ConvertedBookTest, OpeningsOffTheLeavesGoQuietlyWhereTheBookAsks)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    source.vouchers.clear();
    source.openingsOffLeavesQuiet = true;
    source.openings << CQoBookOpening{1, QStringLiteral("1002"), -1, QString(), 700, 0, 0}
                    << CQoBookOpening{1, QStringLiteral("1122"), -1, QString(), 500, 0, 0}
                    << CQoBookOpening{1, QStringLiteral("9999"), -1, QString(), 12.5, 0, 0}
                    << CQoBookOpening{1, QStringLiteral("9998"), -1, QString(), 0, 0, 0}
                    << CQoBookOpening{2, QStringLiteral("9997"), -1, QString(), 3, 0, 0}
                    << CQoBookOpening{2, QStringLiteral("100201"), -1, QString(), 700, 0, 0}
                    << CQoBookOpening{1, QStringLiteral("100201"), -1, QString(), std::nan(""), 0, 0};
    QStringList passedOver;
    const CQoBookRefusals refused = write(source, &passedOver);
    ASSERT_EQ(refused.parts.size(), 3) << refused.parts.join(u'\n').toStdString();
    EXPECT_EQ(refused.parts.mid(0, 2), (QStringList{QStringLiteral("年初余额 科目9999 12.50：科目不存在"),
                                                   QStringLiteral("出纳年初余额 科目9997 3.00：科目不存在")}));
    EXPECT_TRUE(refused.parts.at(2).startsWith(QStringLiteral("期初余额“100201”"))) << refused.parts.at(2).toStdString();
    EXPECT_TRUE(passedOver.isEmpty()) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,K0,MY From %1 Where ye='0' Order By KNO").arg(book(false)), 3),
              (QStringList{QStringLiteral("1001||1000"), QStringLiteral("1122|02|500"), QStringLiteral("2001||-1500")}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,MY From %1 Where ye='0'").arg(book(false, 2)), 2),
              QStringList{QStringLiteral("100201|700")});
}

// An item class whose names, notes or units are not one per code is refused and listed; one
// with a unit for each item is kept in quantities, each item in its unit.
TEST_P(ConvertedBookTest, AnItemClassWithListsThatDisagreeIsRefusedAndOneWithUnitsKeepsQuantities)
{
    const struct {
        QStringList names;
        QStringList notes;
        QStringList units;
        bool refused;
    } cases[] = {
        {{QStringLiteral("工程甲")}, {}, {}, true},
        {{QStringLiteral("工程甲"), QStringLiteral("工程乙")}, {QStringLiteral("说明")}, {}, true},
        {{QStringLiteral("工程甲"), QStringLiteral("工程乙")}, {}, {QStringLiteral("件")}, true},
        {{QStringLiteral("工程甲"), QStringLiteral("工程乙")}, {}, {QStringLiteral("件"), QStringLiteral("台")}, false},
    };
    for (const auto& c : cases) {
        CQoConvertedBook source = ConvertedBookTestBook();
        source.itemClasses[1].names = c.names;
        source.itemClasses[1].notes = c.notes;
        source.itemClasses[1].units = c.units;
        const CQoBookRefusals refused = CheckConvertedBook(source);
        EXPECT_EQ(refused.parts.join(u'\n').contains(QStringLiteral("辅助核算“5 项目”：代码与名称不对应")), c.refused)
            << refused.parts.join(u'\n').toStdString();
        EXPECT_EQ(source.itemClasses.size(), c.refused ? 1 : 2);
    }
    CQoConvertedBook source = ConvertedBookTestBook();
    source.itemClasses[1].units = {QStringLiteral("件"), QStringLiteral("台")};
    write(source);
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NU From CWPRG_FZ5 Order By KNO"), 2),
              (QStringList{QStringLiteral("10|件"), QStringLiteral("20|台")}));
    for (const auto& [table, code] : {std::pair<int, QString> {QoAccountGroups, QStringLiteral("05")},
                                      std::pair<int, QString> {QoAccountSubjects + 5, QStringLiteral("10")}}) {
        CQoPrj row;
        ASSERT_EQ(row.FindByTypeCode(&db, table, code, 0), 1) << code.toStdString();
        EXPECT_EQ(row.GetAttribute(6), 1) << code.toStdString();
    }
}

// An item code given twice keeps its first item, with its note and unit; each repeat is listed
// on a line of its own and the class keeps every other item, which openings and lines still find.
TEST_P(ConvertedBookTest, ARepeatedItemCodeKeepsTheFirstItemAndListsEachRepeat)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    CQoBookItemClass& projects = source.itemClasses[1];
    projects.codes = {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("10")};
    projects.names = {QStringLiteral("工程甲"), QStringLiteral("工程乙"), QStringLiteral("第二个"), QStringLiteral("工程丙"), QStringLiteral("第三个")};
    projects.notes = {QStringLiteral("甲说明"), QString(), QStringLiteral("二说明"), QString(), QString()};
    projects.units = {QStringLiteral("件"), QStringLiteral("台"), QStringLiteral("吨"), QStringLiteral("个"), QStringLiteral("米")};
    source.itemClasses[0].codes << QStringLiteral("A1");
    source.itemClasses[0].names << QStringLiteral("重复科");
    source.chart << CQoBookAccount {QStringLiteral("5001"), QStringLiteral("项目支出"), 1, {}, false, {5}};
    source.vouchers << voucher(4, QStringLiteral("20230410"), 2,
                               {bookLine(QStringLiteral("5001"), 30, 0, {QString(), QString(), QString(), QString(), QString(), QStringLiteral("10")}),
                                bookLine(QStringLiteral("1001"), 0, 30)});

    QStringList passedOver;
    const CQoBookRefusals refused = write(source, &passedOver);
    EXPECT_EQ(refused.parts, (QStringList {QStringLiteral("辅助核算“0 部门”：项目A1“重复科”重复，未转换"),
                                           QStringLiteral("辅助核算“5 项目”：项目10“第二个”重复，未转换"),
                                           QStringLiteral("辅助核算“5 项目”：项目10“第三个”重复，未转换")}));
    // Codes of letters are numbered by place, the source's code kept in the note.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,NT From CWPRG_FZ0 Order By KNO"), 3),
              (QStringList {QStringLiteral("01|财务科|A1"), QStringLiteral("02|后勤科|B2")}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,NU,NT From CWPRG_FZ5 Order By KNO"), 4),
              (QStringList {QStringLiteral("10|工程甲|件|甲说明"), QStringLiteral("20|工程乙|台|"), QStringLiteral("30|工程丙|个|")}));
    EXPECT_EQ(rows(QStringLiteral("Select K0 From %1 Where ye='0' And KNO='1122'").arg(book(false)), 1),
              QStringList {QStringLiteral("02")});
    EXPECT_EQ(rows(QStringLiteral("Select K5,MY From %1 Where ye='1' And KNO='5001'").arg(book(false)), 2),
              QStringList {QStringLiteral("10|30")});
}

TEST_P(ConvertedBookTest, AnAbsurdYearOrOpeningMonthRefusesTheWholeBook)
{
    const struct {
        int year;
        int openingPeriod;
        bool refused;
    } cases[] = {
        {0, 1, true}, {1899, 1, true}, {10000, 1, true}, {2147483647, 1, true},
        {2023, 0, true}, {2023, 13, true}, {2023, -2147483647, true}, {2023, 12, false},
    };
    for (const auto& c : cases) {
        CQoConvertedBook source = ConvertedBookTestBook();
        source.year = c.year;
        source.openingPeriod = c.openingPeriod;
        const CQoBookRefusals refused = CheckConvertedBook(source);
        EXPECT_EQ(!refused.fatal.isEmpty(), c.refused) << c.year << ' ' << c.openingPeriod;
    }
}

// The book's rows go a batch at a time: the statements do not grow with the vouchers and
// openings, in either form of voucher rows.
TEST_P(ConvertedBookTest, TwelveVouchersAndOpeningsTakeAsManyStatementsAsOne)
{
    for (const bool underMainLines : {false, true}) {
        SCOPED_TRACE(underMainLines);
        qint64 counted[2] = {0, 0};
        for (const int vouchers : {1, 12}) {
            CQoConvertedBook source = ConvertedBookTestBook();
            source.linesUnderMainLines = underMainLines;
            source.vouchers.removeIf([](const CQoBookVoucher& v) { return v.book == 1; });
            for (int n = 1; n <= vouchers; ++n)
                source.vouchers << voucher(4, QStringLiteral("20230410"), n,
                                           {bookLine(QStringLiteral("1122"), n, 0, {QStringLiteral("A1")}),
                                            bookLine(QStringLiteral("2001"), 0, n)});
            // The fewer openings keep an item of their own: its class is read once either way.
            if (vouchers == 1)
                source.openings.resize(2);
            CheckConvertedBook(source);
            QStringList passedOver;
            CQoTransaction trans(&db);
            CQodbs::StatementCounter sent;
            ASSERT_TRUE(WriteConvertedBook(&db, source, passedOver)) << db.GetLastError().toStdString();
            counted[vouchers == 1 ? 0 : 1] = sent.Count();
            EXPECT_EQ(rows(QStringLiteral("Select Count(*) From %1 Where ye='1'").arg(book(false)), 1),
                      QStringList{QString::number(2 * vouchers)});
            trans.Rollback(false);
        }
        EXPECT_EQ(counted[1], counted[0]);
    }
}

// A batch the engine refuses partway writes none of its rows and says why; the caller's
// transaction then takes back the batches before it, and a new file is not made at all.
TEST_P(ConvertedBookTest, ARefusedBatchWritesNothingAndSaysWhy)
{
    // The vouchers that write their own directory rows share a batch with the cashier's book; the
    // others have one of their own.
    const struct {
        const char* refused; // the table whose rows the engine refuses
        bool underMainLines;
        const char* left;    // lines, directory rows and cashier rows left until the rollback
    } cases[] = {{"CWDIR1", false, "0 0 0"}, {"CWDIR1", true, "0 0 0"}, {"CWBOOK2", false, "4 2 0"},
                 {"CWBOOK2", true, "0 0 0"}};
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.refused);
        SCOPED_TRACE(table.toStdString() + (c.underMainLines ? " under main lines" : ""));
        CQoConvertedBook source = ConvertedBookTestBook();
        source.linesUnderMainLines = c.underMainLines;
        CheckConvertedBook(source);
        CQodbs::SetStatementFault([&table](const QString& sql) {
            const QString text = sql.trimmed();
            return (text.startsWith(QLatin1String("Insert"), Qt::CaseInsensitive)
                    || text.startsWith(QLatin1String("Copy"), Qt::CaseInsensitive))
                   && text.section(u'(', 0, 0).contains(table, Qt::CaseInsensitive);
        });
        QStringList passedOver;
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        const bool written = WriteConvertedBook(&db, source, passedOver);
        CQodbs::SetStatementFault(nullptr);
        EXPECT_FALSE(written);
        EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("语句被测试拦下"))) << db.GetLastError().toStdString();
        // The refused batch is gone whole; the batches before it, the openings' among them, stay
        // until the caller undoes its transaction.
        const QStringList left = rows(QStringLiteral("Select Count(*) From %1 Where ye='1'").arg(book(false)), 1)
                                 + rows(QStringLiteral("Select Count(*) From %1").arg(book(true)), 1)
                                 + rows(QStringLiteral("Select Count(*) From %1").arg(book(false, 2)), 1);
        EXPECT_EQ(left.join(u' '), QString::fromLatin1(c.left));
        EXPECT_EQ(rows(QStringLiteral("Select Count(*) From %1 Where ye='0'").arg(book(false)), 1), QStringList{"3"});
        trans.Rollback(false);
        EXPECT_EQ(rows(QStringLiteral("Select Count(*) From %1").arg(book(false)), 1), QStringList{"0"});
    }
}

// A class may give its rows without an item of their own a catch-all item: it takes the next
// code the data file proposes after the class's items (a class without items the first code),
// and every line and opening that names it stands on that code.
TEST_P(ConvertedBookTest, ACatchAllItemTakesTheNextCodeAfterItsClassesItems)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    const QString catchAll = QStringLiteral("\x01其他");
    source.itemClasses[1].catchAllItem = catchAll;
    source.itemClasses[1].catchAllName = QStringLiteral("其他项目");
    CQoBookItemClass units {3, QString(), {}, {}};
    units.catchAllItem = catchAll;
    units.catchAllName = QStringLiteral("其他应收单位");
    source.itemClasses << units;
    source.chart[2].groups = {3, 5};
    QStringList items(kQoAuxGroups);
    items[3] = catchAll;
    items[5] = QStringLiteral("10");
    source.vouchers[0].lines[0].items = items;
    source.openings << CQoBookOpening {1, QStringLiteral("100201"), -1, QString(), 30, 0, 0, 1, items};
    source.openings.last().items[5] = catchAll;
    source.openings << CQoBookOpening {1, QStringLiteral("2001"), 5, catchAll, -30, 0, 0};
    QStringList left;
    const CQoBookRefusals refused = write(source, &left);
    EXPECT_TRUE(refused.parts.isEmpty()) << refused.parts.join(u'\n').toStdString();
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA From %1 Order By KNO").arg(CQoPrj().GetTableName(QoAccountSubjects + 5)), 2),
              (QStringList {QStringLiteral("10|工程甲"), QStringLiteral("20|工程乙"), QStringLiteral("21|其他项目")}));
    const QStringList unitsItems =
        rows(QStringLiteral("Select KNO,NA From %1").arg(CQoPrj().GetTableName(QoAccountSubjects + 3)), 2);
    ASSERT_EQ(unitsItems.size(), 1);
    EXPECT_TRUE(unitsItems.first().endsWith(QStringLiteral("|其他应收单位"))) << unitsItems.first().toStdString();
    const QString unit = unitsItems.first().section(u'|', 0, 0);
    EXPECT_FALSE(unit.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("Select ye,KNO,K3,K5,MY From %1 Where KNO In ('100201','2001') And (ye='0' Or F=1) "
                                  "Order By ye,KNO,MY")
                       .arg(book(false)),
                   5),
              (QStringList {QStringLiteral("0|100201|%1|21|30").arg(unit), QStringLiteral("0|2001|||-1500"),
                            QStringLiteral("0|2001||21|-30"),
                            QStringLiteral("1|100201|%1|10|200").arg(unit)}));
}

// A journal may keep its maker in the maker's column alone, the administrator in the
// reviewer's and the cashier's.
TEST_P(ConvertedBookTest, AJournalSignedByItsMakerAloneHasTheAdministratorInTheOtherColumns)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    source.vouchers.removeIf([](const CQoBookVoucher& v) { return v.book == 2; });
    source.cashierJournal = true;
    source.cashierJournalMakerOnly = true;
    for (const char* maker : {"李四", "", "外人"}) {
        CQoBookVoucher row = voucher(2, QStringLiteral("20230210"), 0, {bookLine(QStringLiteral("1001"), 5, 0)});
        row.book = 2;
        row.letters.clear();
        row.maker = QString::fromUtf8(maker);
        row.lines.first().number = int(source.vouchers.size());
        source.vouchers << row;
    }
    const CQoBookRefusals refused = write(source);
    EXPECT_TRUE(refused.parts.isEmpty()) << refused.parts.join(u'\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select RN,OPR0,OPR1,OPR2 From %1 Order By RN").arg(book(false, 2)), 4),
              (QStringList {QStringLiteral("2|102|101|101"), QStringLiteral("3|101|101|101"), QStringLiteral("4|101|101|101")}));
}

// An account's foreign amounts may be marked apart from its currency; a cashier's account that
// copies the ledger's takes the class its ledger account was written with.
TEST_P(ConvertedBookTest, ForeignMarksAndLedgerClassesAreWrittenAsTheBookGivesThem)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    source.accountClassesKept = true;
    source.chart[0].currency = QStringLiteral("USD");
    source.chart[0].foreignAmounts = 0;
    source.chart[2].foreignAmounts = 1;
    source.chart[4].currency = QStringLiteral("HKD");
    source.chart[4].accountClass = 1;
    source.vouchers.removeIf([](const CQoBookVoucher& v) { return v.book == 2; });
    for (const CQoBookAccount& ledger : QList<CQoBookAccount>(source.chart)) {
        CQoBookAccount copy = ledger;
        copy.book = 2;
        copy.accountClass = 0;
        copy.ledgerClass = true;
        source.chart << copy;
    }
    const CQoBookRefusals refused = write(source);
    EXPECT_TRUE(refused.parts.isEmpty()) << refused.parts.join(u'\n').toStdString();
    const QStringList expected {QStringLiteral("1001|USD|0|0"), QStringLiteral("100201||1|0"), QStringLiteral("2001|HKD|1|1")};
    for (const int chart : {int(QoAccountLedger), int(QoAccountCashier)}) {
        QStringList read;
        for (const char* code : {"1001", "100201", "2001"}) {
            CQoPrj account;
            EXPECT_EQ(account.FindByTypeCode(&db, chart, QString::fromLatin1(code), 0), 1) << code;
            read << QStringLiteral("%1|%2|%3|%4")
                        .arg(QString::fromLatin1(code), account.GetStr(CQoPrj::ColCurrency).trimmed())
                        .arg(account.GetAttribute(7))
                        .arg(account.GetAttribute(1));
        }
        EXPECT_EQ(read, expected) << chart;
    }
}

// The indexes of the table as the engine keeps them, in the order they were made: on SQLite
// each one's name and statement, then the order the engine's planner sees them in; on a server
// each one's definition.
QStringList indexesOf(CQodbs& db, const QString& table)
{
    if (db.GetEngine() != QoSqlEngine::Sqlite)
        return ExchangeRows(db,
                            QStringLiteral("Select indexname,indexdef From pg_indexes Where tablename='%1' Order By indexname")
                                .arg(table.toLower()),
                            2);
    return ExchangeRows(db,
                        QStringLiteral("Select name,sql From sqlite_master Where type='index' And tbl_name='%1' Order By rowid")
                            .arg(table),
                        2)
           + ExchangeRows(db, QStringLiteral("Select name From pragma_index_list('%1')").arg(table), 1);
}

// The books' indexes, which an SQLite file makes once the book's rows are in, are the ones the
// file had, in their order; every row stands in each of them, and a book written into a file
// whose ledger holds rows leaves that ledger's indexes as they were.
TEST_P(ConvertedBookTest, TheBooksIndexesAreTheFilesOwnAfterTheRows)
{
    const bool sqlite = db.GetEngine() == QoSqlEngine::Sqlite;
    const QStringList tables {book(false), book(true), book(false, 2)};
    QList<QStringList> before;
    for (const QString& table : tables) {
        before << indexesOf(db, table);
        EXPECT_GE(before.last().size(), 2) << table.toStdString();
    }
    const auto writeAndCompare = [&] {
        CQoConvertedBook source = ConvertedBookTestBook();
        const CQoBookRefusals refused = write(source);
        EXPECT_TRUE(refused.parts.isEmpty()) << refused.parts.join(u'\n').toStdString();
        for (int t = 0; t < tables.size(); ++t)
            EXPECT_EQ(indexesOf(db, tables.at(t)), before.at(t)) << tables.at(t).toStdString();
        if (sqlite) {
            EXPECT_EQ(rows(QStringLiteral("Pragma integrity_check"), 1), QStringList {QStringLiteral("ok")});
        }
    };
    const QString lines = QStringLiteral("Select Count(*) From %1 Where ye='1'").arg(book(false));
    const QString ledgerIndexes =
        QStringLiteral("Select rowid,name From sqlite_master Where type='index' And tbl_name='%1'").arg(book(false));
    writeAndCompare();
    const QStringList firstLines = rows(lines, 1);
    EXPECT_EQ(firstLines, QStringList {QStringLiteral("4")});
    // The ledger holds rows now: its indexes stay where they are while the second book's rows
    // go into them one by one.
    const QStringList standing = sqlite ? rows(ledgerIndexes, 2) : QStringList();
    writeAndCompare();
    EXPECT_EQ(rows(lines, 1), QStringList {QStringLiteral("8")});
    if (sqlite) {
        EXPECT_EQ(rows(ledgerIndexes, 2), standing);
    }
}

// While an empty SQLite table's indexes are set aside, its unique index refuses a repeated key
// at the row that repeats it; the indexes come back in their order whether Rebuild runs or the
// writer gives up on the way; a server's tables keep their indexes throughout.
TEST_P(ConvertedBookTest, IndexesSetAsideKeepTheUniqueOneAndComeBackInTheirOrder)
{
    const bool sqlite = db.GetEngine() == QoSqlEngine::Sqlite;
    const QString table = QStringLiteral("IdxAside");
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table %1 (a Integer, b Integer, c Integer)").arg(table)));
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Index %1_1 On %1 (a)").arg(table)));
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Unique Index %1_2 On %1 (b,a)").arg(table)));
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Index %1_3 On %1 (c, b)").arg(table)));
    const QStringList before = indexesOf(db, table);
    ASSERT_EQ(before.size(), sqlite ? 6 : 3);
    const QString insert = QStringLiteral("Insert Into %1 (a,b,c) Values (?,?,?)").arg(table);
    const auto insertRow = [&](int a, int b, int c) {
        return db.RunCommandRows(insert, 1, [&](int, QVariantList& row) { row << a << b << c; }) == 1;
    };
    const QStringList standing {sqlite ? table + QStringLiteral("_2") : QString()};
    for (const bool rebuilt : {true, false}) {
        SCOPED_TRACE(rebuilt ? "rebuilt" : "given up");
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        {
            CQoIndexesAfterRows aside(&db);
            ASSERT_TRUE(aside.SetAside({table})) << db.GetLastError().toStdString();
            if (sqlite) {
                EXPECT_EQ(rows(QStringLiteral("Select name From sqlite_master Where type='index' And tbl_name='%1'").arg(table), 1),
                          standing);
            } else {
                EXPECT_EQ(indexesOf(db, table), before);
            }
            EXPECT_TRUE(insertRow(1, 1, 1));
            EXPECT_TRUE(insertRow(2, 1, 2));
            // The refused row is undone on its own, as a batch of the writer is.
            ASSERT_TRUE(db.BeginAtomic());
            EXPECT_FALSE(insertRow(1, 1, 3));
            EXPECT_TRUE(db.EndAtomic(false));
            if (rebuilt) {
                EXPECT_TRUE(aside.Rebuild()) << db.GetLastError().toStdString();
            }
        }
        EXPECT_EQ(indexesOf(db, table), before);
        EXPECT_EQ(rows(QStringLiteral("Select a,b,c From %1 Order By a").arg(table), 3),
                  (QStringList {QStringLiteral("1|1|1"), QStringLiteral("2|1|2")}));
        if (sqlite) {
            EXPECT_EQ(rows(QStringLiteral("Pragma integrity_check"), 1), QStringList {QStringLiteral("ok")});
        }
        trans.Rollback(false);
    }
}

QOLT_ENGINE_SUITE(ConvertedBookTest);

// The new-file runner on data files of the disk: a book refused whole or a failed fill leaves
// no file and no folder; an existing file is replaced only with the operator's consent, and
// then only once its successor is complete.
class NewBookFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        InstallManagementModule();
        InstallLedger();
        InstallAccountingModules();
        app = std::make_unique<CQolt>();
        app->RegisterDataTypes();
        request.folder = dir.filePath(QStringLiteral("单位甲"));
        request.year = 2023;
        request.password = QStringLiteral("abc123");
    }

    QStringList readBack(const QString& file, const QString& sql, int columns)
    {
        CQodbs on(QoDbLocal);
        EXPECT_TRUE(on.Open(file, CQoConnInfo(QoDbLocal)));
        return ExchangeRows(on, sql, columns);
    }

    QTemporaryDir dir;
    std::unique_ptr<CQolt> app;
    CQoNewBookFile request;
};

TEST_F(NewBookFileTest, ABookGetsItsFileWithTheAdministratorsPassword)
{
    CQoConvertedBook source = ConvertedBookTestBook();
    source.vouchers << voucher(5, QStringLiteral("20230501"), 2,
                               {bookLine(QStringLiteral("1001"), 9, 0), bookLine(QStringLiteral("2001"), 0, 8)});
    CQoNewBookResult result;
    ASSERT_TRUE(WriteBookIntoNewFile(request, source, result)) << result.error.toStdString();
    EXPECT_EQ(QFileInfo(result.created).fileName(), QStringLiteral("2023.vqd"));
    EXPECT_EQ(readBack(result.created, QStringLiteral("Select OPNO,NA From %1 Order By OPNO").arg(COpr().GetTableName(0)), 2),
              (QStringList{QStringLiteral("101|张三"), QStringLiteral("102|李四")}));
    const QStringList stored =
        readBack(result.created, QStringLiteral("Select PSD From %1 Where OPNO='101'").arg(COpr().GetTableName(0)), 1);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_NE(stored.first(), kOprNoPasswordYet);
    EXPECT_TRUE(result.passedOver.join(u'\n').contains(QStringLiteral("借贷不平衡"))) << result.passedOver.join(u'\n').toStdString();
    EXPECT_EQ(readBack(result.created, QStringLiteral("Select Count(*) From %1 Where ye='1'").arg(CCwBill::GetBookTableName(false, 1, 0)), 1),
              QStringList{QStringLiteral("4")});
}

TEST_F(NewBookFileTest, NothingIsLeftWhenTheBookOrTheFillFails)
{
    CQoConvertedBook absurd = ConvertedBookTestBook();
    CQoNewBookResult result;
    request.year = 99999;
    EXPECT_FALSE(WriteBookIntoNewFile(request, absurd, result));
    EXPECT_FALSE(result.error.isEmpty());
    request.year = 2023;
    EXPECT_FALSE(CreateBookFile(
        request,
        [](CQodbs* target, QStringList&) {
            target->SetErrorText(QStringLiteral("源数据读取失败"));
            return false;
        },
        result));
    EXPECT_TRUE(result.error.contains(QStringLiteral("源数据读取失败"))) << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(request.folder));

    // The engine refuses the book's rows partway through the writing, the chart written.
    CQodbs::SetStatementFault([](const QString& sql) {
        const QString text = sql.trimmed();
        return text.startsWith(QLatin1String("Insert Into CWBOOK1"), Qt::CaseInsensitive)
               || text.startsWith(QLatin1String("Copy CWBOOK1("), Qt::CaseInsensitive);
    });
    CQoConvertedBook book = ConvertedBookTestBook();
    EXPECT_FALSE(WriteBookIntoNewFile(request, book, result));
    CQodbs::SetStatementFault(nullptr);
    EXPECT_TRUE(result.error.contains(QStringLiteral("语句被测试拦下"))) << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(request.folder));
}

// A password the administrator cannot be given refuses the run before anything is made: the
// conversions and the national imports hold their passwords to the one rule.
TEST_F(NewBookFileTest, APasswordTheAdministratorCannotHaveMakesNothing)
{
    const struct {
        QString password;
        QString why;
    } cases[] = {
        {QString(), QStringLiteral("管理员密码不能为空！")},
        {QStringLiteral("abc-12"), QStringLiteral("密码只能由数字和字母组成，最长为9位！")},
        {QStringLiteral("abcdef1234"), QStringLiteral("密码只能由数字和字母组成，最长为9位！")},
        {QStringLiteral("密码1"), QStringLiteral("密码只能由数字和字母组成，最长为9位！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        request.password = c.password;
        bool filled = false;
        CQoNewBookResult result;
        EXPECT_FALSE(CreateBookFile(
            request,
            [&filled](CQodbs*, QStringList&) {
                filled = true;
                return true;
            },
            result));
        EXPECT_EQ(result.error, c.why);
        EXPECT_FALSE(filled);
        EXPECT_FALSE(QFileInfo::exists(request.folder));
        EXPECT_EQ(RefuseAdministratorPassword(c.password, c.password), c.why);
    }
    EXPECT_EQ(RefuseAdministratorPassword(QStringLiteral("abc123"), QStringLiteral("ABC123")), QString());
    EXPECT_EQ(RefuseAdministratorPassword(QStringLiteral("abc123"), QStringLiteral("abc124")),
              QStringLiteral("两次输入不一致！请重新确认。"));
}

TEST_F(NewBookFileTest, AnExistingFileIsReplacedOnlyWithConsent)
{
    ASSERT_TRUE(QDir().mkpath(request.folder));
    const QString existing = QDir(request.folder).filePath(QStringLiteral("2023.vqd"));
    {
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old books");
    }
    CQoNewBookResult result;
    const auto fill = [](CQodbs*, QStringList&) { return true; };
    EXPECT_FALSE(CreateBookFile(request, fill, result));
    EXPECT_TRUE(result.error.contains(QStringLiteral("已存在"))) << result.error.toStdString();
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old books"));
    kept.close();

    request.replaceConsented = true;
    ASSERT_TRUE(CreateBookFile(request, fill, result)) << result.error.toStdString();
    EXPECT_EQ(readBack(existing, QStringLiteral("Select OPNO From %1 Where OPNO='101'").arg(COpr().GetTableName(0)), 1),
              QStringList{kOprAdministrator});
    // The old books are in the trash, whole.
    QFile trashed(dir.filePath(QStringLiteral("data/Trash/files/2023.vqd")));
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), QByteArray("old books"));
}
