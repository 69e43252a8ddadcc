#include "VoucherCoreFixture.h"

#include <gtest/gtest.h>

class VoucherNumberTest : public VoucherCoreTest {
protected:
    // A directory row of a voucher (the numbering reads the directory).
    void directoryRow(const QString& date, const QString& number, const QString& unit = QString())
    {
        CCwBill row = header(date, number, unit);
        ASSERT_EQ(CQordsSql::Insert(row, &db, QoLedgerDir1), 1) << db.GetLastError().toStdString();
    }
    QString next(bool afterHighest, const QString& letters, const QString& month, int book = 1)
    {
        CCwBill row;
        return row.NextVoucherNumber(&db, book, afterHighest, letters, month, QString());
    }
    // The number check of a header before its own row is written.
    QString check(CCwBill h, int book = 1)
    {
        db.SetErrorText(QString());
        return h.CheckVoucherNumber(&db, book, false) ? QStringLiteral("ok") : db.GetLastError();
    }
};

TEST_P(VoucherNumberTest, FirstFreeOrAfterTheHighest)
{
    EXPECT_EQ(next(false, "J", "202304"), "J0001");
    EXPECT_EQ(next(true, "J", "202304"), "J0001");
    for (const char* n : {"J0001", "J0002", "J0004"})
        directoryRow("20230410", n);
    // A JZ number is no J number, though it begins with J.
    directoryRow("20230410", "JZ0003");
    directoryRow("20230410", "JZ0009");
    EXPECT_EQ(next(false, "J", "202304"), "J0003");
    EXPECT_EQ(next(true, "J", "202304"), "J0005");
    EXPECT_EQ(next(true, "JZ", "202304"), "JZ0010");
    EXPECT_EQ(next(false, "JZ", "202304"), "JZ0001");
    // Another month numbers from 1 while vouchers are numbered by month.
    EXPECT_EQ(next(true, "J", "202305"), "J0001");
}

// Where numbers follow the dates, a new voucher is given a number its save accepts: the first
// free one after every number dated before it, not a gap below them.
TEST_P(VoucherNumberTest, ANewVoucherIsGivenANumberItsDateAccepts)
{
    directoryRow("20230405", "J0001");
    directoryRow("20230420", "J0003");
    directoryRow("20230425", "J0004");
    const struct {
        const char* date;
        const char* number;
    } cases[] = {
        {"20230405", "J0002"}, // the gap, before the number dated after the day
        {"20230410", "J0002"},
        {"20230430", "J0005"}, // not the gap J0002: J0004 is dated before it
        {"20230501", "J0001"}, // another month numbers from 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        CCwBill h;
        h.NewVoucherHeader(&db, 1, QStringLiteral("J"), QString(), QString::fromLatin1(c.date));
        EXPECT_EQ(h.GetStr(CCwBill::ColNumber), QString::fromLatin1(c.number));
        EXPECT_EQ(check(h), QStringLiteral("ok"));
    }
    // Numbers free of the dates take the first gap.
    parameter(3, 1);
    CCwBill h;
    h.NewVoucherHeader(&db, 1, QStringLiteral("J"), QString(), QStringLiteral("20230430"));
    EXPECT_EQ(h.GetStr(CCwBill::ColNumber), QStringLiteral("J0002"));
    EXPECT_EQ(check(h), QStringLiteral("ok"));
}

TEST_P(VoucherNumberTest, YearNumberingSpansTheMonths)
{
    parameter(0, 1);
    directoryRow("20230110", "J0001");
    directoryRow("20230310", "J0002");
    directoryRow("20220310", "J0007");
    EXPECT_EQ(next(true, "J", "202304"), "J0003");
    EXPECT_EQ(next(false, "J", "202312"), "J0003");
}

TEST_P(VoucherNumberTest, LettersFallBackToTheFirstClassAndTheCashierHasNone)
{
    EXPECT_EQ(next(false, "X", "202304"), "J0001");
    EXPECT_EQ(next(false, "", "202304"), "J0001");
    EXPECT_EQ(next(false, "J", "202304", 2), "0001");
    ASSERT_TRUE(db.Execute("Delete From CerCls"));
    EXPECT_EQ(next(false, "J", "202304"), "0001");
}

TEST_P(VoucherNumberTest, NumberChecksGiveTheProgramsMessages)
{
    directoryRow("20230408", "J0007");
    directoryRow("20230408", "JZ0001");
    struct Case {
        const char* date;
        const char* number;
        const char* bz;
        QString expected;
    };
    const QList<Case> cases{
        {"20230409", "J0008", "0", "ok"},
        {"20230410", "J0007", "0", "凭证号重复！"},
        {"20230410", "X0008", "0", "凭证分类字不存在！"},
        {"20230410", "J0008", "7", "凭证标志数未被定义！"},
        {"20230410", "J008", "0", "凭证序号不正确(位数不符、不完全是数字或是零)！"},
        {"20230410", "J0000", "0", "凭证序号不正确(位数不符、不完全是数字或是零)！"},
        {"20230410", "J00A1", "0", "凭证序号不正确(位数不符、不完全是数字或是零)！"},
        // Date order: a later day may not take a lower number, an earlier day no higher one.
        {"20230410", "J0005", "0", "在2023年04月10日之前的凭证号已排到“J0007”，此凭证的凭证号应在此之后！"},
        {"20230407", "J0009", "0", "在2023年04月07日之后的凭证号最小的是“J0007”，此凭证的凭证号应在此之前！"},
        // The same day is not compared, and JZ numbers do not bind J's.
        {"20230408", "J0005", "0", "ok"},
        {"20230410", "JZ0002", "0", "ok"},
        // A closed month.
        {"20221210", "J0001", "0", "2022年12月已经月结！"},
    };
    for (const Case& c : cases) {
        CCwBill h = header(QString::fromLatin1(c.date), QString::fromLatin1(c.number));
        h.GetStr(CCwBill::ColFlag) = QString::fromLatin1(c.bz);
        EXPECT_EQ(check(h), c.expected) << c.number << " " << c.date;
    }
    // Numbers in any order once the parameter frees them.
    parameter(3, 1);
    EXPECT_EQ(check(header("20230410", "J0005")), "ok");
}

TEST_P(VoucherNumberTest, ShortSequenceWithALetterIsASequenceFault)
{
    ASSERT_TRUE(db.Execute("Delete From CerCls"));
    voucherClass(QStringLiteral("记"));
    const QString message = QStringLiteral("凭证序号不正确(位数不符、不完全是数字或是零)！");
    EXPECT_EQ(check(header("20230410", "记001")), message);
    EXPECT_EQ(check(header("20230410", "记0000")), message);
    EXPECT_EQ(check(header("20230410", "记0001")), "ok");
    EXPECT_EQ(check(header("20230410", "0001")), "凭证分类字不存在！");
}

TEST_P(VoucherNumberTest, YearNumberingFindsTheSameNumberInAnotherMonth)
{
    directoryRow("20230310", "J0003");
    EXPECT_EQ(check(header("20230410", "J0003")), "ok");
    parameter(0, 1);
    EXPECT_EQ(check(header("20230410", "J0003")), "凭证号重复！");
}

TEST_P(VoucherNumberTest, AFailedOrderQueryFailsTheCheck)
{
    directoryRow("20230408", "J0007");
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("Max(CER)")); });
    CQoShowErrors quiet(&db, false);
    EXPECT_NE(check(header("20230410", "J0005")), "ok");
    EXPECT_NE(check(header("20230410", "J0008")), "ok");
}

// Number 1 in a period whose directory could not be read may belong to a voucher already;
// a book that keeps no directory table has no numbers yet.
TEST_P(VoucherNumberTest, AFailedDirectoryReadGivesNoNumber)
{
    directoryRow("20230410", "J0001");
    CQoShowErrors quiet(&db, false);
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("From CWDIR1")); });
    for (const bool afterHighest : {false, true}) {
        CCwBill row;
        row.GetStr(CCwBill::ColNumber) = QStringLiteral("J0009");
        EXPECT_EQ(row.NextVoucherNumber(&db, 1, afterHighest, "J", "202304", QString()), "") << afterHighest;
        EXPECT_EQ(row.GetStr(CCwBill::ColNumber), "J0009") << afterHighest;
    }
    CQodbs::SetStatementFault({});
    for (const bool afterHighest : {false, true})
        EXPECT_EQ(next(afterHighest, "J", "202304", 2), "0001") << afterHighest;
}

TEST_P(VoucherNumberTest, ClassRulesListEveryViolation)
{
    CCerCls cls;
    cls.GetStr(CCerCls::ColLetters) = QStringLiteral("J");
    cls.GetStr(CCerCls::ColDebitMust) = QStringLiteral("1001;1002");
    QList<CQords> lines{entry("5001", 1, 10), entry("1001", -1, 10)};
    EXPECT_EQ(CheckVoucherClassRules(&db, cls, lines), 0);
    EXPECT_EQ(error(), QStringLiteral("此凭证与J字类凭证的科目限制相违背：\n借方必有科目：1001;1002，但此凭证没有！"));
    cls.GetStr(CCerCls::ColCreditNot) = QStringLiteral("10");
    EXPECT_EQ(CheckVoucherClassRules(&db, cls, lines), 0);
    EXPECT_EQ(error(), QStringLiteral("此凭证与J字类凭证的科目限制相违背：\n借方必有科目：1001;1002，但此凭证没有、"
                                      "贷方必无科目：10，但此凭证却有：1001科目！"));
    lines[0] = entry("100201", 1, 10);
    cls.GetStr(CCerCls::ColCreditNot).clear();
    EXPECT_EQ(CheckVoucherClassRules(&db, cls, lines), 1);
    EXPECT_EQ(CheckVoucherClassRules(&db, cls, {}), 1);
}

TEST_P(VoucherNumberTest, AdjacentVouchersStayInTheirClass)
{
    directoryRow("20230401", "J0001");
    directoryRow("20230402", "JZ0001");
    directoryRow("20230403", "J0002");
    CCwBill current = header("20230403", "J0002");
    CCwBill scratch;
    ASSERT_EQ(scratch.FindAdjacentVoucher(&db, current, 0), 1);
    EXPECT_EQ(current.GetStr(CCwBill::ColNumber), "J0001");
    EXPECT_EQ(scratch.FindAdjacentVoucher(&db, current, 0), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("已经是最前一张了！"));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_EQ(current.GetStr(CCwBill::ColNumber), "J0001");
}

TEST_P(VoucherNumberTest, KeysReadAndParse)
{
    EXPECT_EQ(FormatVoucherDisplayKey(&db, QString(), "202401", "JZ0005"), QStringLiteral("2024年01月№JZ0005"));
    EXPECT_EQ(MakeVoucherKeyText(QString(), "202401", "JZ0005"), "202401_JZ0005");
    EXPECT_EQ(MakeVoucherKeyText("01", "202401", "JZ0005"), "202401_JZ0005_01");
    CCwBill row;
    row.SetUnit("09");
    row.ParseVoucherKey("202401_JZ0005");
    EXPECT_EQ(row.GetStr(CCwBill::ColMonth), "202401");
    EXPECT_EQ(row.GetStr(CCwBill::ColNumber), "JZ0005");
    EXPECT_EQ(row.GetUnit(), "");
    // With one unit per voucher the unit's name leads the key.
    unit("01", "一分厂");
    parameter(24, 1);
    EXPECT_EQ(FormatVoucherDisplayKey(&db, "01", "202401", "JZ0005"), QStringLiteral("一分厂2024年01月№JZ0005"));
}

QOLT_ENGINE_SUITE(VoucherNumberTest);
