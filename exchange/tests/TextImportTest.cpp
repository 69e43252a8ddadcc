#include "exchange/tests/ExchangeFixture.h"

#include "exchange/ImportChecks.h"
#include "exchange/TextImport.h"
#include "foundation/util/QoStdioFile.h"

#include "accounts/CQoPrj.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

// The importers on an empty data file of either engine, from interface files written into a
// folder of the test's own.
class TextImportTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(folder.isValid());
    }

    void write(const QString& name, const QStringList& lines, bool unicode = false)
    {
        ASSERT_TRUE(CQoStdioFile::WriteTextFile(QDir(folder.path()).filePath(name), lines.join(QStringLiteral("\r\n")),
                                                unicode));
    }
    CQoImportSource source(const QString& descriptor, int year = 2004)
    {
        return CQoImportSource {&db, folder.path(), descriptor, year};
    }
    QStringList rows(const QString& sql, int columns) { return ExchangeRows(db, sql, columns); }
    void account(const QString& code, int f = 1)
    {
        CQoPrj a(code, QString(), QStringLiteral("科目") + code, f, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    }

    QTemporaryDir folder;
};

namespace {

// "Format.ini" sections of the audit set, columns numbered from 1 as other software does.
QString auditSection(const QString& table, const QString& file, const QStringList& columns)
{
    QStringList lines {u'[' + table + u']', QStringLiteral("文件名=") + file,
                       QStringLiteral("字段数=%1").arg(columns.size())};
    for (int i = 0; i < columns.size(); ++i)
        lines << QStringLiteral("字段%1=%2,%1,2").arg(i + 1).arg(columns.at(i));
    return lines.join(u'\n') + u'\n';
}

QString gssmSection(const QString& table, const QString& file, const QStringList& columns)
{
    return u'[' + table + QStringLiteral("]\n") + file + u'\n' + columns.join(QStringLiteral(",C..30\n"))
           + QStringLiteral(",C..30\n\n");
}

} // namespace

TEST_P(TextImportTest, AuditCurrenciesAndChartTakeTheirColumnsAndDirections)
{
    const QString descriptor =
        auditSection(QStringLiteral("货币"), QStringLiteral("货币.txt"), {"货币代码", "货币名称", "是否本位币"})
        + auditSection(QStringLiteral("科目"), QStringLiteral("科目.txt"),
                       {"科目代码", "科目名称", "科目方向", "借贷方向", "科目单位", "币别"});
    write(QStringLiteral("货币.txt"), {"RMB\t人民币\t1", "USD\t美元\t0", "  ", "HKD\t港币\t", "EUR\t欧元"});
    // The direction is read from 科目方向 alone; the short line is passed over.
    write(QStringLiteral("科目.txt"),
          {"1001\t现金\t借\t贷\t\t", "1002\t银行\tD\t\t\t", "1003\t其他\td\t\t\t", "2001\t借款\t贷\t借\t\t",
           "2002\t应付\tC\t\t\t", "2003\t预收\t\t借\t\t", "1401\t材料\t借\t\t吨\tUSD", " \t空\t借\t\t\t", "9\t短"},
          true);
    ASSERT_TRUE(ImportCurrenciesFile(source(descriptor))) << db.GetLastError().toStdString();
    ASSERT_TRUE(ImportAccountsFile(source(descriptor))) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,NU From WBT Order By KNO"), 3),
              (QStringList {"HKD|港币|港币", "USD|美元|美元"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,F,NU,WB From CWPRG10 Order By KNO"), 4),
              (QStringList {"1001|1||", "1002|1||", "1003|1||", "1401|1|吨|USD", "2001|-1||", "2002|-1||",
                            "2003|-1||"}));
    CQoPrj material;
    ASSERT_EQ(CQordsSql::Select(material, &db, QoAccountLedger, QStringLiteral("Where KNO='1401'")), 1);
    EXPECT_EQ(material.GetAttribute(6), 1);
    EXPECT_EQ(material.GetAttribute(7), 1);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

// An audit account the chart cannot hold (no name, a code of other characters) is told and not
// written; a currency given twice is written once.
TEST_P(TextImportTest, AuditAccountsTheChartCannotHoldAreToldAndNotWritten)
{
    const QString descriptor =
        auditSection(QStringLiteral("货币"), QStringLiteral("货币.txt"), {"货币代码", "货币名称"})
        + auditSection(QStringLiteral("科目"), QStringLiteral("科目.txt"), {"科目代码", "科目名称", "科目方向", "币别"});
    write(QStringLiteral("货币.txt"), {"USD\t美元", "USD\t美金"});
    write(QStringLiteral("科目.txt"), {"1001\t现金\t借\t", "1002\t\t借\t", "10-03\t其他\t借\t", "1101\t外币\t借\tUSD"}, true);
    CQoImportTally tally;
    CQoImportSource from = source(descriptor);
    from.tally = &tally;
    ASSERT_TRUE(ImportCurrenciesFile(from) && ImportAccountsFile(from)) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,NU From WBT Order By KNO"), 3), (QStringList {"USD|美元|美元"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,WB From CWPRG10 Order By KNO"), 2), (QStringList {"1001|", "1101|USD"}));
    const QString report = tally.Report();
    for (const char* told : {"科目“1002 ”：没有名称", "科目“10-03 其他”：代码不合适"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(told))) << told << "\n" << report.toStdString();
}

TEST_P(TextImportTest, AuditOpeningsOfPeriodOneGoToLeafAccountsInTheirOwnDirection)
{
    account(QStringLiteral("1001"));
    account(QStringLiteral("1002"));
    account(QStringLiteral("100201"));
    account(QStringLiteral("2001"), -1);
    account(QStringLiteral("1401"));
    const QString descriptor = auditSection(
        QStringLiteral("余额"), QStringLiteral("余额.txt"),
        {"会计年度", "会计期间", "科目代码", "原币期初借方余额", "本位币期初借方余额", "期初借方数量", "原币期初贷方余额",
         "本位币期初贷方余额", "期初贷方数量"});
    write(QStringLiteral("余额.txt"),
          {// a credit given on the credit side only: a positive amount on the credit side
           "2004\t1\t2001\t0\t0\t0\t0\t300\t0",
           // a debit, then the same account again: the later line replaces the earlier
           "2004\t01\t1001\t0\t50\t0\t0\t0\t0", "2004\t1\t1001\t0\t80\t0\t0\t0\t0",
           // quantity alone decides the side
           "2004\t1\t1401\t0\t0\t-4\t0\t0\t0",
           // another period, another year, an account with sub-accounts, an unknown one, nothing at all
           "2004\t2\t100201\t0\t9\t0\t0\t0\t0", "2003\t1\t100201\t0\t9\t0\t0\t0\t0", "2004\t1\t1002\t0\t9\t0\t0\t0\t0",
           "2004\t1\t9999\t0\t9\t0\t0\t0\t0", "2004\t1\t100201\t0\t0\t0\t0\t0\t0"});
    ASSERT_TRUE(ImportOpeningBalancesFile(source(descriptor))) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,F,MY,NU,TT,T,OPR1,MRY,YE From CWBOOK1 Order By KNO"), 9),
              (QStringList {"1001|1|80|0|200401|20040101|101|年初余额|0", "1401|-1|0|4|200401|20040101|101|年初余额|0",
                            "2001|-1|300|0|200401|20040101|101|年初余额|0"}));
}

// An audit opening the books cannot hold is told in the tally and not written: sides whose
// difference is too wide for the amount column, and a balance without an item on an account
// kept by items. The other lines are written.
TEST_P(TextImportTest, AuditOpeningsTheBooksCannotHoldAreToldAndNotWritten)
{
    account(QStringLiteral("1001"));
    account(QStringLiteral("1002"));
    CQoPrj byItems(QStringLiteral("1221"), QString(), QStringLiteral("其他应收"), 1, 0, QString(), QString());
    ASSERT_TRUE(byItems.SetAuxiliaryMode(0, 1));
    ASSERT_EQ(CQordsSql::Insert(byItems, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    const QString descriptor = auditSection(QStringLiteral("余额"), QStringLiteral("余额.txt"),
                                            {"会计期间", "科目代码", "本位币期初借方余额", "本位币期初贷方余额"});
    write(QStringLiteral("余额.txt"),
          {"1\t1001\t-9000000000000000\t9000000000000000", "1\t1002\t25\t0", "1\t1221\t40\t0"});
    CQoImportTally tally;
    CQoImportSource from = source(descriptor);
    from.tally = &tally;
    ASSERT_TRUE(ImportOpeningBalancesFile(from)) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,F,MY From CWBOOK1 Order By KNO"), 3), (QStringList {"1002|1|25"}));
    const QString report = tally.Report();
    for (const char* told : {"期初余额“1001”：金额不是有效数字或超出范围", "期初余额“1221”：未转换（没有辅助核算项目）"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(told))) << told << "\n" << report.toStdString();
}

TEST_P(TextImportTest, AuditVoucherLinesMakeOneDirectoryRowPerVoucherAndTheirClasses)
{
    for (const char* code : {"1001", "1002", "2001"})
        account(QString::fromLatin1(code));
    const QString descriptor = auditSection(QStringLiteral("凭证"), QStringLiteral("凭证.txt"),
                                            {"期间", "凭证日期", "凭证字", "凭证号", "摘要", "科目代码", "原币金额", "借方金额",
                                             "贷方金额", "数量", "附单据数", "是否已过账"});
    write(QStringLiteral("凭证.txt"),
          {"01\t2004-01-05\t记\t12\t付款\t1001\t0\t100\t0\t0\t2\t1",
           "01\t2004-01-05\t记\t12\t付款\t2001\t0\t0\t105\t0\t2\t1",
           // a line with nothing in it is not written but counts
           "01\t2004-01-05\t记\t12\t空\t2001\t0\t0\t0\t0\t0\t1",
           "01\t2004-01-05\t记\t12\t付款\t1002\t0\t5\t0\t0\t0\t1",
           // a longer number keeps its last four characters; a month out of range is passed over
           "02\t20040203\t 转 \t 123456 \t转账\t1001\t0\t7\t0\t0\t0\t0", "13\t20041303\t转\t1\t错\t1001\t0\t7\t0\t0\t0\t0",
           "02\t20040203\t转\t123456\t转账\t2001\t0\t0\t7\t0\t0\t0",
           // a class of small letters is kept in capitals
           "03\t20040301\txj\t1\t现金\t1001\t0\t3\t0\t0\t0\t0", "03\t20040301\txj\t1\t现金\t2001\t0\t0\t3\t0\t0\t0"});
    ASSERT_TRUE(ImportVouchersFile(source(descriptor))) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select TT,CER,RN,KNO,F,MY,OPR0,OPR1,PN From CWBOOK1 Order By TT,RN"), 9),
              (QStringList {"200401|记0012|1|1001|1|100|102|103|2", "200401|记0012|2|2001|-1|105|102|103|2",
                            "200401|记0012|4|1002|1|5|102|103|0", "200402|转3456|5|1001|1|7|102||0",
                            "200402|转3456|7|2001|-1|7|102||0", "200403|xj0001|8|1001|1|3|102||0",
                            "200403|xj0001|9|2001|-1|3|102||0"}));
    EXPECT_EQ(rows(QStringLiteral("Select TT,CER From CWDIR1 Order By TT"), 2),
              (QStringList {"200401|记0012", "200402|转3456", "200403|xj0001"}));
    EXPECT_EQ(rows(QStringLiteral("Select CNO,NA From CERCLS Order By CNO"), 2),
              (QStringList {"XJ|xj", "记|记", "转|转"}));
}

// An audit voucher the books cannot hold is told and not written, whole: one whose debits and
// credits differ, one with a line on an account with sub-accounts, one without a day (the file
// gives no day column), one whose balanced lines stand beside a pair of lines on no account, one
// whose balanced lines stand beside a pair whose amounts cannot be read, one whose balanced lines
// stand beside a line whose day cannot be read and one of another year. Its neighbours are
// written; a line on no account that holds nothing is no line.
TEST_P(TextImportTest, AuditVouchersTheBooksCannotHoldAreToldAndNotWritten)
{
    for (const char* code : {"1001", "1002", "100201", "2001"})
        account(QString::fromLatin1(code));
    const QStringList columns {"期间", "凭证日期", "凭证字", "凭证号", "科目代码", "借方金额", "贷方金额"};
    write(QStringLiteral("凭证.txt"),
          {"01\t20040105\t记\t1\t1001\t100\t0", "01\t20040105\t记\t1\t2001\t0\t90",
           "01\t20040106\t记\t2\t1002\t5\t0", "01\t20040106\t记\t2\t2001\t0\t5",
           "01\t20040107\t记\t3\t1001\t8\t0", "01\t20040107\t记\t3\t2001\t0\t8",
           "01\t20040108\t记\t5\t1001\t3\t0", "01\t20040108\t记\t5\t2001\t0\t3", "01\t20040108\t记\t5\t\t4\t0",
           "01\t20040108\t记\t5\t \t0\t4", "01\t20040108\t记\t3\t\t0\t0", "01\t20040109\t记\t6\t1001\t2\t0",
           "01\t20040109\t记\t6\t2001\t0\t2", "01\t20040109\t记\t6\t1001\t2O\t0", "01\t20040109\t记\t6\t2001\t0\t2O",
           "01\t20040230\t记\t7\t1001\t4\t0", "01\t20040110\t记\t7\t1001\t1\t0", "01\t20040110\t记\t7\t2001\t0\t1",
           "01\t20030110\t记\t7\t2001\t0\t4"});
    write(QStringLiteral("无日期.txt"), {"02\t记\t4\t1001\t6\t0", "02\t记\t4\t2001\t0\t6"});
    CQoImportTally tally;
    CQoImportSource from = source(auditSection(QStringLiteral("凭证"), QStringLiteral("凭证.txt"), columns));
    from.tally = &tally;
    ASSERT_TRUE(ImportVouchersFile(from)) << db.GetLastError().toStdString();
    QStringList dateless = columns;
    dateless.removeAt(1);
    from.descriptor = auditSection(QStringLiteral("凭证"), QStringLiteral("无日期.txt"), dateless);
    ASSERT_TRUE(ImportVouchersFile(from)) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select CER,KNO,MY,T From CWBOOK1 Order By CER,KNO"), 4),
              (QStringList {"记0003|1001|8|20040107", "记0003|2001|8|20040107"}));
    EXPECT_EQ(rows(QStringLiteral("Select CER From CWDIR1"), 1), QStringList {"记0003"});
    const QString report = tally.Report();
    for (const char* told : {"2004年01月 记0001（借贷不平衡）", "2004年01月 记0002（第1行科目“1002”不是末级科目）",
                             "2004年02月 记0004（没有日期）", "2004年01月 记0005（第3行科目“”不是末级科目）",
                             "2004年01月 记0006（第3行：金额不是有效数字或超出范围）",
                             "凭证：日期不在本年度内1行，日期不是有效日期1行，金额不是有效数字或超出范围2行",
                             "2004年01月 记0007（第1行：日期不是有效日期）"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(told))) << told << "\n" << report.toStdString();
}

TEST_P(TextImportTest, AuditCalendarGivesTheMonthsItNames)
{
    const QString descriptor = QStringLiteral("[会计月历]\n期间数=3\n期间=1,20040101,20040125,1\n期间=2,20040126,20040225,0\n"
                                              "期间=3,20040226,20040331,0\n");
    ASSERT_TRUE(ImportAccountingCalendar(source(descriptor))) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select YY,MM,T0,T1 From VRLMONTH Where nType=1 Order By MM"), 4),
              (QStringList {"2004|01|20040101|20040125", "2004|02|20040126|20040225", "2004|03|20040226|20040331"}));
}

TEST_P(TextImportTest, NationalArchivesGiveFifteenGroupsAndReplaceCodesThatAreNotDigits)
{
    QStringList names;
    QString descriptor = QStringLiteral("[辅助核算项档案]\n");
    for (int i = 0; i < 16; ++i)
        names << QStringLiteral("档案%1").arg(i);
    descriptor += names.join(u'\n') + QStringLiteral("\n\n");
    for (int i = 0; i < 16; ++i) {
        descriptor += gssmSection(names.at(i), QStringLiteral("XM%1.txt").arg(i),
                                  {names.at(i) + QStringLiteral("编号"), names.at(i) + QStringLiteral("名称")});
        write(QStringLiteral("XM%1.txt").arg(i), {i == 0 ? "\"01\"\t\"甲\"" : "\"1\"\t\"项\""}, true);
    }
    write(QStringLiteral("XM1.txt"), {"\"A01\"\t\"乙\"", "\"B02\"\t\"丁\"", "\"01\"\t\"甲\"", "\"02\"\t\"丙\""}, true);
    ASSERT_TRUE(ImportAuxiliaryArchiveFile(source(descriptor))) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("CWPRG_FZ_GRP")), 15);
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,NT From CWPRG_FZ_GRP Where KNO In ('00','14')"), 3),
              (QStringList {"00|档案0|档案0", "14|档案14|档案14"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,NT From CWPRG_FZ1 Order By KNO"), 3),
              (QStringList {"0001|乙|A01", "0002|丁|B02", "01|甲|", "02|丙|"}));
}

// An archive that gives a code twice keeps the first item of it and tells the repeat; the other
// archives are written as they stand.
TEST_P(TextImportTest, NationalArchiveOfACodeGivenTwiceKeepsTheFirstAndTellsTheRepeat)
{
    const QString descriptor = QStringLiteral("[辅助核算项档案]\n部门\n职员\n\n")
                               + gssmSection(QStringLiteral("部门"), QStringLiteral("XM0.txt"), {"部门编号", "部门名称"})
                               + gssmSection(QStringLiteral("职员"), QStringLiteral("XM1.txt"), {"职员编号", "职员名称"});
    write(QStringLiteral("XM0.txt"), {"\"01\"\t\"办公室\"", "\"01\"\t\"财务\""}, true);
    write(QStringLiteral("XM1.txt"), {"\"001\"\t\"张\""}, true);
    CQoImportTally tally;
    CQoImportSource from = source(descriptor);
    from.tally = &tally;
    ASSERT_TRUE(ImportAuxiliaryArchiveFile(from)) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA From CWPRG_FZ_GRP Order By KNO"), 2), (QStringList {"00|部门", "01|职员"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA From CWPRG_FZ0"), 2), (QStringList {"01|办公室"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA From CWPRG_FZ1"), 2), (QStringList {"001|张"}));
    EXPECT_TRUE(tally.Report().contains(QStringLiteral("辅助核算“0 部门”：项目01“财务”重复，未转换"))) << tally.Report().toStdString();
}

TEST_P(TextImportTest, NationalBalancesAndVouchersBookItemsThroughTheGroupMap)
{
    const QString descriptor =
        QStringLiteral("[辅助核算项档案]\n部门\n职员\n\n")
        + gssmSection(QStringLiteral("部门"), QStringLiteral("XM0.txt"), {"部门编号", "部门名称"})
        + gssmSection(QStringLiteral("职员"), QStringLiteral("XM1.txt"), {"职员编号", "职员名称"})
        + gssmSection(QStringLiteral("会计科目"), QStringLiteral("KJKM.txt"),
                      {"科目编号", "科目名称", "科目级次", "辅助核算标志", "辅助核算项", "科目类型", "计量单位", "余额方向"})
        + gssmSection(QStringLiteral("科目余额及发生额"), QStringLiteral("KMYE.txt"),
                      {"科目编号", "币种", "辅助核算组", "期初余额", "期初数量", "期初外币余额", "会计月度"})
        + gssmSection(QStringLiteral("记账凭证"), QStringLiteral("JZPZ.txt"),
                      {"凭证日期", "凭证种类", "凭证编号", "行号", "摘要", "科目编号", "借方金额", "贷方金额", "数量",
                       "辅助核算组", "记账标志", "作废标志"});
    write(QStringLiteral("XM0.txt"), {"\"01\"\t\"办公室\"", "\"A01\"\t\"财务\""}, true);
    write(QStringLiteral("XM1.txt"), {"\"001\"\t\"张\"", "\"003\"\t\"李\""}, true);
    // 1221 carries 职员 then 部门: its map is "0-1\1-0".
    write(QStringLiteral("KJKM.txt"),
          {"\"1001\"\t\"现金\"\t1\t\"0\"\t\"\"\t\"\"\t\"\"\t\"借\"",
           "\"1221\"\t\"其他应收\"\t1\t\"2\"\t\"职员/部门\"\t\"\"\t\"\"\t\"借\"",
           "\"2001\"\t\"借款\"\t1\t\"0\"\t\"\"\t\"\"\t\"\"\t\"贷\""},
          true);
    write(QStringLiteral("KMYE.txt"),
          {"\"1001\"\t\"\"\t\"\"\t500\t0\t0\t\"01\"", "\"2001\"\t\"\"\t\"\"\t-20\t0\t0\t\"01\"",
           // the account line of 1221 deletes and writes nothing; its item line is booked
           "\"1221\"\t\"\"\t\"\"\t70\t0\t0\t\"01\"", "\"1221\"\t\"\"\t\"003/A01\"\t70\t0\t0\t\"01\"",
           "\"1001\"\t\"\"\t\"\"\t999\t0\t0\t\"02\""},
          true);
    write(QStringLiteral("JZPZ.txt"),
          {"\"20031231\"\t\"记\"\t\"1\"\t1\t\"上年\"\t\"1001\"\t1\t0\t0\t\"\"\t\"1\"\t\"0\"",
           "\"2004-12-31\"\t\"记\"\t\"0007\"\t1\t\"年末\"\t\"1221\"\t8\t0\t0\t\"001/A01\"\t\"1\"\t\"0\"",
           "\"2004-12-31\"\t\"记\"\t\"0007\"\t2\t\"年末\"\t\"1001\"\t0\t8\t0\t\"\"\t\"1\"\t\"\"",
           "\"2004/06/30\"\t\"记\"\t\"0009\"\t1\t\"作废\"\t\"1001\"\t3\t0\t0\t\"\"\t\"0\"\t\"1\""},
          true);
    const CQoImportSource from = source(descriptor);
    ASSERT_TRUE(ImportAuxiliaryArchiveFile(from) && ImportStdAccounts(from) && ImportStdBalances(from)
                && ImportStdVouchers(from))
        << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NT From CWPRG10 Where KNO='1221'"), 2), (QStringList {"1221|0-1\\1-0"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,K0,K1,F,MY From CWBOOK1 Where YE='0' Order By KNO"), 5),
              (QStringList {"1001|||1|500", "1221|0002|003|1|70", "2001|||-1|-20"}));
    EXPECT_EQ(rows(QStringLiteral("Select T,CER,RN,KNO,K0,K1,F,MY,OPR1 From CWBOOK1 Where YE='1' Order By RN"), 9),
              (QStringList {"20041231|记0007|1|1221|0002|001|1|8|103", "20041231|记0007|2|1001|||-1|8|103"}));
    EXPECT_EQ(count(QStringLiteral("CWDIR1")), 1);
}

// An account the chart cannot hold (a code of other characters, one given twice, no name) is told
// and not written; the others are, with their class, unit, direction and groups.
TEST_P(TextImportTest, NationalAccountsTheChartCannotHoldAreToldAndNotWritten)
{
    const QString descriptor =
        QStringLiteral("[辅助核算项档案]\n部门\n\n") + gssmSection(QStringLiteral("部门"), QStringLiteral("XM0.txt"), {"部门编号", "部门名称"})
        + gssmSection(QStringLiteral("会计科目"), QStringLiteral("KJKM.txt"), {"科目编号", "科目名称", "辅助核算项", "计量单位", "余额方向"});
    write(QStringLiteral("XM0.txt"), {"\"01\"\t\"办公室\""}, true);
    write(QStringLiteral("KJKM.txt"),
          {"\"1001\"\t\"现金\"\t\"\"\t\"\"\t\"借\"", "\"10'01\"\t\"引号\"\t\"\"\t\"\"\t\"借\"",
           "\"1001\"\t\"又一个\"\t\"\"\t\"\"\t\"借\"", "\"1002\"\t\"\"\t\"\"\t\"\"\t\"借\"",
           "\"2001\"\t\"借款\"\t\"部门\"\t\"吨\"\t\"贷\""},
          true);
    CQoImportTally tally;
    CQoImportSource from = source(descriptor);
    from.tally = &tally;
    ASSERT_TRUE(ImportAuxiliaryArchiveFile(from) && ImportStdAccounts(from)) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,F,NU,NT From CWPRG10 Order By KNO"), 5),
              (QStringList {"1001|现金|1||", "2001|借款|-1|吨|0-0"}));
    const QString report = tally.Report();
    for (const char* told : {"科目“10'01 引号”：代码不合适", "科目“1001 又一个”：代码重复", "科目“1002 ”：没有名称"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(told))) << told << "\n" << report.toStdString();
}

// A chart read into a data file that holds accounts of the same codes keeps the file's ones,
// each once; a source naming one of them otherwise is told.
TEST_P(TextImportTest, AChartReadOverTheFilesOwnKeepsItsAccountsOnceAndTellsOtherNames)
{
    struct Case {
        const char* what;
        QString descriptor;
        QString file;
        QStringList lines;
        bool (*read)(const CQoImportSource&);
    };
    const Case cases[] {
        {"audit", auditSection(QStringLiteral("科目"), QStringLiteral("科目.txt"), {"科目代码", "科目名称", "科目方向"}),
         QStringLiteral("科目.txt"), {"1001\t科目1001\t借", "2001\t短期借款\t贷", "1002\t银行\t借"}, ImportAccountsFile},
        {"national",
         gssmSection(QStringLiteral("会计科目"), QStringLiteral("KJKM.txt"), {"科目编号", "科目名称", "余额方向"}),
         QStringLiteral("KJKM.txt"),
         {"\"1001\"\t\"科目1001\"\t\"借\"", "\"2001\"\t\"短期借款\"\t\"贷\"", "\"1002\"\t\"银行\"\t\"借\""},
         ImportStdAccounts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG10")));
        account(QStringLiteral("1001"));
        account(QStringLiteral("2001"), -1);
        write(c.file, c.lines, true);
        CQoImportTally tally;
        CQoImportSource from = source(c.descriptor);
        from.tally = &tally;
        ASSERT_TRUE(c.read(from)) << db.GetLastError().toStdString();
        EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,F From CWPRG10 Order By KNO,NA"), 3),
                  (QStringList {"1001|科目1001|1", "1002|银行|1", "2001|科目2001|-1"}));
        // Only the account named otherwise is told.
        const QString report = tally.Report();
        EXPECT_TRUE(report.contains(QStringLiteral("科目“2001 短期借款”：数据文件中已有科目“2001 科目2001”，保留原科目")))
            << report.toStdString();
        EXPECT_FALSE(report.contains(QStringLiteral("1001")) || report.contains(QStringLiteral("1002"))) << report.toStdString();
    }
}

// A later opening line of an account and its items takes the place of an earlier one; the
// account's own line takes the place of all its items' lines before it.
TEST_P(TextImportTest, NationalOpeningsOfALaterLineReplaceEarlierOnes)
{
    const QString descriptor =
        QStringLiteral("[辅助核算项档案]\n部门\n\n") + gssmSection(QStringLiteral("部门"), QStringLiteral("XM0.txt"), {"部门编号", "部门名称"})
        + gssmSection(QStringLiteral("会计科目"), QStringLiteral("KJKM.txt"), {"科目编号", "科目名称", "辅助核算项", "余额方向"})
        + gssmSection(QStringLiteral("科目余额及发生额"), QStringLiteral("KMYE.txt"),
                      {"科目编号", "辅助核算组", "期初余额", "会计月度"});
    write(QStringLiteral("XM0.txt"), {"\"01\"\t\"办公室\"", "\"02\"\t\"财务\""}, true);
    write(QStringLiteral("KJKM.txt"),
          {"\"1001\"\t\"现金\"\t\"\"\t\"借\"", "\"1221\"\t\"其他应收\"\t\"部门\"\t\"借\"",
           "\"1231\"\t\"预付\"\t\"部门\"\t\"借\""},
          true);
    write(QStringLiteral("KMYE.txt"),
          {"\"1001\"\t\"\"\t500\t\"01\"", "\"1001\"\t\"\"\t600\t\"01\"",
           "\"1221\"\t\"01\"\t10\t\"01\"", "\"1221\"\t\"02\"\t20\t\"01\"", "\"1221\"\t\"01\"\t30\t\"01\"",
           "\"1231\"\t\"01\"\t40\t\"01\"", "\"1231\"\t\"\"\t40\t\"01\"", "\"1231\"\t\"02\"\t50\t\"01\""},
          true);
    const CQoImportSource from = source(descriptor);
    ASSERT_TRUE(ImportAuxiliaryArchiveFile(from) && ImportStdAccounts(from) && ImportStdBalances(from))
        << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select KNO,K0,MY,OPR0 From CWBOOK1 Where YE='0' Order By KNO,K0"), 4),
              (QStringList {"1001||600|101", "1221|01|30|101", "1221|02|20|101", "1231|02|50|101"}));
}

// A national voucher the books cannot hold (debits and credits that differ though no line was
// lost, a line on an account with sub-accounts, on one the chart lacks or on none, a line whose
// day cannot be read) is told and not written, even where its other lines balance; its
// neighbours are, with the class letters as the file wrote them. A line whose day cannot be read
// names no month: it goes with the lines of its class and number next to it, before or after, and
// one between other vouchers' lines refuses none of them.
TEST_P(TextImportTest, NationalVouchersTheBooksCannotHoldAreToldAndNotWritten)
{
    const QString descriptor = gssmSection(QStringLiteral("记账凭证"), QStringLiteral("JZPZ.txt"),
                                           {"凭证日期", "凭证种类", "凭证编号", "行号", "摘要", "科目编号", "借方金额",
                                            "贷方金额", "记账标志"});
    account(QStringLiteral("1001"));
    account(QStringLiteral("5101"));
    account(QStringLiteral("510101"));
    QStringList lines;
    struct Voucher {
        const char* number;
        const char* debitAccount;
        const char* debit;
        const char* credit;
    };
    for (const Voucher& v : {Voucher {"1", "1001", "10", "10"}, Voucher {"2", "5101", "20", "20"},
                             Voucher {"3", "510101", "30", "31"}, Voucher {"4", "510101", "40", "40"}}) {
        lines << QStringLiteral("\"20040105\"\t\"xj\"\t\"%1\"\t1\t\"摘要\"\t\"%2\"\t%3\t0\t\"0\"")
                     .arg(QString::fromUtf8(v.number), QString::fromUtf8(v.debitAccount), QString::fromUtf8(v.debit));
        lines << QStringLiteral("\"20040105\"\t\"xj\"\t\"%1\"\t2\t\"摘要\"\t\"1001\"\t0\t%2\t\"0\"")
                     .arg(QString::fromUtf8(v.number), QString::fromUtf8(v.credit));
    }
    const auto line = [&lines](const char* day, const char* number, int place, const char* account, int debit, int credit) {
        lines << QStringLiteral("\"%1\"\t\"xj\"\t\"%2\"\t%3\t\"摘要\"\t\"%4\"\t%5\t%6\t\"0\"")
                     .arg(QString::fromUtf8(day), QString::fromUtf8(number))
                     .arg(place)
                     .arg(QString::fromUtf8(account))
                     .arg(debit)
                     .arg(credit);
    };
    // Two vouchers whose lines on 1001 balance, each with a pair of lines of its own beside them.
    for (const auto& [number, code] : {std::pair {"5", "9999"}, std::pair {"6", ""}}) {
        for (const auto& [place, account, debit, credit] :
             {std::tuple {1, "1001", 5, 0}, std::tuple {2, "1001", 0, 5}, std::tuple {3, code, 7, 0},
              std::tuple {4, code, 0, 7}})
            line("20040105", number, place, account, debit, credit);
    }
    // One whose balanced lines have a pair whose day cannot be read before and after them, and a
    // stray line of its kind between two vouchers that are not its own.
    line("2004-02-30", "7", 1, "1001", 7, 0);
    line("20040106", "7", 2, "1001", 5, 0);
    line("20040106", "7", 3, "1001", 0, 5);
    line("200401O6", "7", 4, "1001", 0, 7);
    line("20040107", "8", 1, "1001", 9, 0);
    line("20041306", "9", 1, "1001", 0, 3);
    line("20040107", "8", 2, "1001", 0, 9);
    write(QStringLiteral("JZPZ.txt"), lines, true);
    CQoImportTally tally;
    CQoImportSource from = source(descriptor);
    from.tally = &tally;
    ASSERT_TRUE(ImportStdVouchers(from)) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select CER,RN,KNO,F,MY,OPR0 From CWBOOK1 Order By CER,RN"), 6),
              (QStringList {"xj0001|1|1001|1|10|102", "xj0001|2|1001|-1|10|102", "xj0004|1|510101|1|40|102",
                            "xj0004|2|1001|-1|40|102", "xj0008|1|1001|1|9|102", "xj0008|2|1001|-1|9|102"}));
    EXPECT_EQ(rows(QStringLiteral("Select CER From CWDIR1 Order By CER"), 1), (QStringList {"xj0001", "xj0004", "xj0008"}));
    const QString report = tally.Report();
    for (const char* told : {"下列5张凭证未导入", "第1行科目“5101”不是末级科目", "借贷不平衡", "XJ0005（第3行科目“9999”不是末级科目）",
                             "XJ0006（第3行科目“”不是末级科目）", "2004年01月 XJ0007（第1行：日期不是有效日期）",
                             "记账凭证：日期不是有效日期3行"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(told))) << told << "\n" << report.toStdString();
}

TEST_P(TextImportTest, AMissingTableStopsTheImporterWithItsMessage)
{
    struct Case {
        const char* name;
        std::function<bool(const CQoImportSource&)> run;
        const char* message;
    };
    const QList<Case> cases {
        {"audit chart", ImportAccountsFile, "找不到科目表的格式定义！"},
        {"audit vouchers", [](const CQoImportSource& s) { return ImportVouchersFile(s); }, "找不到凭证表的格式定义！"},
        {"national chart", ImportStdAccounts, "找不到会计科目表的格式定义！"},
        {"national vouchers", [](const CQoImportSource& s) { return ImportStdVouchers(s); }, "找不到记账凭证表的格式定义！"},
    };
    for (const Case& c : cases) {
        rec.messages.clear();
        EXPECT_FALSE(c.run(source(QStringLiteral("[其他]\n文件名=x.txt\n")))) << c.name;
        EXPECT_EQ(rec.messages, QStringList {QString::fromUtf8(c.message)}) << c.name;
    }
    // Without its archive section the national set keeps the data file's groups.
    EXPECT_TRUE(ImportAuxiliaryArchiveFile(source(QString())));
}

TEST_P(TextImportTest, ARowThatCannotBeWrittenFailsTheImporter)
{
    const QString descriptor = auditSection(QStringLiteral("货币"), QStringLiteral("货币.txt"), {"货币代码", "货币名称"});
    write(QStringLiteral("货币.txt"), {"USD\t美元", "HKD\t港币"});
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("insert"), Qt::CaseInsensitive); });
    const bool imported = ImportCurrenciesFile(source(descriptor));
    CQodbs::SetStatementFault(nullptr);
    EXPECT_FALSE(imported);
}

QOLT_ENGINE_SUITE(TextImportTest);
