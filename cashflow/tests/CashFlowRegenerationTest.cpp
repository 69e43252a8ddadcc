#include "CashFlowFixture.h"

#include "controls/app/BusyHook.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

CQoVoucherRange aprilRange(bool includeUnreviewed = true, const QString& unit = QString())
{
    CQoVoucherRange range;
    range.unit = unit;
    range.year = QStringLiteral("2023");
    range.months[0] = QStringLiteral("04");
    range.months[1] = QStringLiteral("04");
    range.includeUnreviewed = includeUnreviewed;
    return range;
}

} // namespace

// Which rows a range holds: by month without days, reviewed only unless asked, never
// carry-forward vouchers or opening rows.
TEST_P(CashFlowTest, VoucherRangeSelectsItsRows)
{
    ASSERT_EQ(save(header("20230401", "J0001"), balancedLines()), 2) << error().toStdString();
    ASSERT_EQ(save(header("20230430", "J0002"), balancedLines()), 2) << error().toStdString();
    ASSERT_EQ(save(header("20230501", "J0003"), balancedLines()), 2) << error().toStdString();
    ASSERT_TRUE(db.Execute("Update CWBOOK1 Set OPR1='002' Where CER='J0001'"));
    CCwBill opening = line(QString(), "202304", "J0009", "1001", 1, 5, 0, "0");
    insert(opening);
    CCwBill carried = line(QString(), "202304", "J0008", "1001", 1, 5);
    carried.GetStr(CCwBill::ColFlag) = QStringLiteral("1");
    insert(carried);
    const auto vouchers = [this](const CQoVoucherRange& range) {
        return rows("Select Distinct CER From CWBOOK1 Where " + BuildVoucherRangeCondition(range) + " Order By CER", 1);
    };
    EXPECT_EQ(vouchers(aprilRange(true)), (QStringList{"J0001", "J0002"}));
    EXPECT_EQ(vouchers(aprilRange(false)), QStringList{"J0001"});
    CQoVoucherRange days = aprilRange(true);
    days.days[0] = QStringLiteral("02");
    days.days[1] = QStringLiteral("30");
    EXPECT_EQ(vouchers(days), QStringList{"J0002"});

    const QString all = DescribeVoucherRange(&db, aprilRange(false));
    EXPECT_TRUE(all.startsWith(QStringLiteral("2023年"))) << all.toStdString();
    EXPECT_TRUE(all.endsWith(QStringLiteral("的所有已审核凭证"))) << all.toStdString();
    unit(QStringLiteral("01"), QStringLiteral("机关"));
    const QString one = DescribeVoucherRange(&db, aprilRange(true, QStringLiteral("01")));
    EXPECT_TRUE(one.startsWith(QStringLiteral("(01)机关2023年"))) << one.toStdString();
    EXPECT_TRUE(one.endsWith(QStringLiteral("的所有凭证"))) << one.toStdString();
}

namespace {

// Installs a busy hook for a scope and puts the previous one back.
class BusyHookGuard {
public:
    explicit BusyHookGuard(QoBusyHook hook)
        : m_previous(SetQoBusyHook(std::move(hook)))
    {
    }
    ~BusyHookGuard() { SetQoBusyHook(m_previous); }
    BusyHookGuard(const BusyHookGuard&) = delete;
    BusyHookGuard& operator=(const BusyHookGuard&) = delete;

private:
    QoBusyHook m_previous;
};

} // namespace

class CashFlowRegeneration : public CashFlowTest {
protected:
    // Ten April vouchers, saved before the links were set up; the third and the seventh post
    // cash against 2001, which no link explains. One stale record of the first voucher.
    void SetUp() override
    {
        CashFlowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (int i = 1; i <= 10; ++i) {
            const bool unmapped = i == 3 || i == 7;
            const QString number = QStringLiteral("J%1").arg(i, 4, 10, QChar(u'0'));
            ASSERT_EQ(save(header(QStringLiteral("202304%1").arg(i + 10), number),
                           {entry("1001", 1, 10 * i), entry(unmapped ? "2001" : "4001", -1, 10 * i)}),
                      2)
                << error().toStdString();
        }
        CCwBill stale = line(QString(), "202304", "J0001", "999", 1, 1);
        insert(stale, QoLedgerCashFlow);
        storeStandardLinks();
    }
    QStringList records() { return rows("Select CER,KNO,F From CWBOOKC Order By CER,RN", 3); }
};

TEST_P(CashFlowRegeneration, FailedVouchersAreListedTheOthersKeepTheirs)
{
    EXPECT_EQ(RunCashFlowRegeneration(&db, aprilRange()), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("重新生成现金流量表。重新生成时，将首先删除已有的指定范围内的现金流量表记录，")))
        << asked.first().toStdString();
    EXPECT_EQ(told.last(), QStringLiteral("下列凭证无法生成现金流量表：\n202304_J0003\t202304_J0007"));
    QStringList expected;
    for (int i = 1; i <= 10; ++i) {
        if (i != 3 && i != 7)
            expected << QStringLiteral("J%1/111/1").arg(i, 4, 10, QChar(u'0'));
    }
    EXPECT_EQ(records(), expected);
    EXPECT_DOUBLE_EQ(scalar("Select Sum(F*MY) From CWBOOKC").toDouble(), 550 - 30 - 70);
    EXPECT_EQ(count("QoLog", "Where sNote Like '为%重新生成现金流量表。'"), 1);

    // Once the two are explained every voucher gets its records.
    storeLink(Link(1, QStringLiteral("113"), -1, QStringLiteral("2001")));
    told.clear();
    EXPECT_EQ(RunCashFlowRegeneration(&db, aprilRange()), 1) << error().toStdString();
    EXPECT_EQ(told, QStringList{"一共为10张凭证生成了现金流量表！"});
    EXPECT_EQ(count("CWBOOKC"), 10);
}

TEST_P(CashFlowRegeneration, RefusalsChangeNothing)
{
    const QStringList before = records();
    answer = QoAnswerNo;
    EXPECT_EQ(RunCashFlowRegeneration(&db, aprilRange()), 0);
    EXPECT_EQ(records(), before);
    answer = QoAnswerYes;

    unit(QStringLiteral("01"), QStringLiteral("机关"));
    parameter(QoParamOneUnitPerVoucher, 0);
    told.clear();
    EXPECT_EQ(RunCashFlowRegeneration(&db, aprilRange(true, QStringLiteral("01"))), 0);
    EXPECT_EQ(error(), QStringLiteral("应该选择所有单位"));
    EXPECT_EQ(told, QStringList{"应该选择所有单位"});
    EXPECT_EQ(records(), before);
}

// Without a window: the operation leaves its question to the caller and changes nothing until
// it is granted, returns its refusals and its outcome as text, and shows nothing; its rows and
// log line are those the command writes.
TEST_P(CashFlowRegeneration, TheOperationAsksThroughItsCallerAndShowsNothing)
{
    // The busy window is the program's, shown through the hook while the work runs.
    int busy = 0;
    const BusyHookGuard hook([&busy] {
        ++busy;
        return std::shared_ptr<void>();
    });
    const QStringList before = records();
    CQoQuestion question;
    QString report = QStringLiteral("stale");
    EXPECT_EQ(RegenerateCashFlowRecords(&db, aprilRange(), question, &report), 0);
    EXPECT_EQ(busy, 0) << "no busy window while the question waits";
    ASSERT_TRUE(question.IsPending());
    EXPECT_TRUE(question.GetText().contains(QStringLiteral("重新生成现金流量表。重新生成时，将首先删除已有的指定范围内的现金流量表记录，")))
        << question.GetText().toStdString();
    EXPECT_EQ(question.GetButtons(), int(QoMsgYesNoCancel));
    EXPECT_TRUE(report.isEmpty()) << "nothing to tell while the question waits";
    EXPECT_EQ(records(), before);
    EXPECT_FALSE(db.IsInTransaction());

    // Granted, the same run does the work: the two vouchers without links are listed.
    ASSERT_TRUE(question.Answer(QoAnswerYes));
    EXPECT_EQ(RegenerateCashFlowRecords(&db, aprilRange(), question, &report), 0);
    EXPECT_EQ(report, QStringLiteral("下列凭证无法生成现金流量表：\n202304_J0003\t202304_J0007"));
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(records().size(), 8);
    EXPECT_EQ(count("QoLog", "Where sNote Like '为%重新生成现金流量表。'"), 1);

    storeLink(Link(1, QStringLiteral("113"), -1, QStringLiteral("2001")));
    EXPECT_EQ(agreeing([&](CQoQuestion& q) { return RegenerateCashFlowRecords(&db, aprilRange(), q, &report); }), 1)
        << report.toStdString();
    EXPECT_EQ(report, QStringLiteral("一共为10张凭证生成了现金流量表！"));
    EXPECT_EQ(count("CWBOOKC"), 10);

    // A refusal comes back before any question, in the report and the connection.
    unit(QStringLiteral("01"), QStringLiteral("机关"));
    parameter(QoParamOneUnitPerVoucher, 0);
    CQoQuestion refused;
    EXPECT_EQ(RegenerateCashFlowRecords(&db, aprilRange(true, QStringLiteral("01")), refused, &report), 0);
    EXPECT_EQ(report, QStringLiteral("应该选择所有单位"));
    EXPECT_EQ(error(), QStringLiteral("应该选择所有单位"));
    EXPECT_FALSE(refused.IsPending());

    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// A failure at any statement keeps the old records and writes no log line.
TEST_P(CashFlowRegeneration, AFailureAnywhereKeepsTheOldRecords)
{
    storeLink(Link(1, QStringLiteral("113"), -1, QStringLiteral("2001")));
    failEachStatement(
        [this] {
            return agreeing([this](CQoQuestion& q) { return RegenerateCashFlowRecords(&db, aprilRange(), q, nullptr); }) == 1;
        },
        [this] { return records() + rows("Select sNote From QoLog Order By sNote", 1); });
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// A regeneration writes the records of all its vouchers together: a range of twice the
// vouchers takes no more statements, where one insert per voucher took a round trip each.
TEST_P(CashFlowRegeneration, StatementsDoNotGrowWithTheVouchers)
{
    storeLink(Link(1, QStringLiteral("113"), -1, QStringLiteral("2001")));
    const auto statements = [this] {
        CQodbs::StatementCounter sent;
        EXPECT_EQ(RunCashFlowRegeneration(&db, aprilRange()), 1) << error().toStdString();
        return sent.Count();
    };
    // The first regeneration reads what the later ones find remembered.
    statements();
    const qint64 ten = statements();
    for (int i = 11; i <= 20; ++i) {
        const QString number = QStringLiteral("J%1").arg(i, 4, 10, QChar(u'0'));
        ASSERT_EQ(save(header(QStringLiteral("202304%1").arg(i + 10), number), {entry("1001", 1, i), entry("4001", -1, i)}), 2)
            << error().toStdString();
    }
    EXPECT_EQ(statements(), ten);
    EXPECT_EQ(count("CWBOOKC"), 20);
    EXPECT_DOUBLE_EQ(scalar("Select Sum(F*MY) From CWBOOKC").toDouble(), 550 + 155);
}

QOLT_ENGINE_SUITE(CashFlowRegeneration);
QOLT_ENGINE_SUITE(CashFlowTest);

namespace {

// A line of the accounting book as a voucher of April (or another month) holds it.
struct BookLine {
    const char* month;
    const char* number;
    const char* unit;
    const char* account;
    const char* staff;
    int f;
    double amount;
    const char* summary;
};

} // namespace

// The records a regeneration writes are, column for column, those each voucher of the range
// gives alone, whichever way it takes for a voucher: receipts and payments, two item lines and
// a zero line among them, a parallel voucher's budget lines, a direct treasury payment, a
// voucher without cash, one no link explains, a main line with its details, a summary that
// ends in a blank, one voucher number used by two units, and two item lines of one place; with
// one unit per voucher and with several, for all units and (one unit per voucher) for each
// unit alone, whose lines are all of one unit.
TEST_P(CashFlowTest, ARegeneratedRangeHoldsTheRecordsEachVoucherGivesAlone)
{
    account(QStringLiteral("8001"), QString(), 1, 8);
    unit(QStringLiteral("01"), QStringLiteral("机关"));
    unit(QStringLiteral("02"), QStringLiteral("二级"));
    storeStandardLinks();
    const BookLine book[] = {
        {"202304", "J0001", "01", "1001", "", 1, 100, "收款"},
        {"202304", "J0001", "01", "4001", "", -1, 100, "收款"},
        {"202304", "J0002", "01", "5001", "", 1, 30, "付款"},
        {"202304", "J0002", "01", "5001", "", 1, 20.5, "付款"},
        {"202304", "J0002", "01", "1001", "", -1, 50.5, "付款"},
        {"202304", "J0003", "01", "1002", "", -1, 25, "零行"},
        {"202304", "J0003", "01", "5001", "", 1, 0, "零行"},
        {"202304", "J0003", "01", "5001", "", 1, 25, "零行"},
        {"202304", "J0004", "01", "5001", "", 1, 40, "平行"},
        {"202304", "J0004", "01", "1001", "", -1, 40, "平行"},
        {"202304", "J0004", "01", "8001", "", 1, 40, "平行"},
        {"202304", "J0004", "01", "8201", "", -1, 40, "平行"},
        {"202304", "J0005", "01", "5001", "", 1, 80, "直接支付"},
        {"202304", "J0005", "01", "4001", "", -1, 80, "直接支付"},
        {"202304", "J0006", "01", "5001", "", 1, 7, "无现金"},
        {"202304", "J0006", "01", "2302", "", -1, 7, "无现金"},
        {"202304", "J0007", "01", "1001", "", 1, 10, "未设置"},
        {"202304", "J0007", "01", "2001", "", -1, 10, "未设置"},
        {"202304", "J0008", "01", "1001", "", 1, 60, "明细"},
        {"202304", "J0008", "01", "1122", "", -1, 60, "主行"},
        {"202304", "J0008", "01", "1122", "S01", -1, 60, "明细"},
        {"202304", "J0009", "02", "1001", "", 1, 5, "尾部空格"},
        {"202304", "J0009", "02", "2302", "", -1, 5, "尾部空格"},
        {"202304", "J0010", "01", "1001", "", 1, 10, "两个单位"},
        {"202304", "J0010", "01", "4001", "", -1, 10, "两个单位"},
        {"202304", "J0010", "02", "1002", "", 1, 20, "两个单位"},
        {"202304", "J0010", "02", "4001", "", -1, 20, "两个单位"},
        {"202304", "J0011", "01", "1001", "", -1, 12, "同序号"},
        {"202304", "J0011", "01", "5001", "", 1, 6, "同序号"},
        {"202304", "J0011", "01", "5001", "", 1, 6, "同序号"},
        {"202305", "J0001", "01", "1001", "", 1, 9, "五月"},
        {"202305", "J0001", "01", "4001", "", -1, 9, "五月"},
    };
    QString previous;
    int rn = 0;
    for (const BookLine& l : book) {
        const QString voucher = QLatin1String(l.month) + QLatin1String(l.number);
        rn = voucher == previous ? rn + 1 : 0;
        previous = voucher;
        CCwBill row = line(QString::fromLatin1(l.unit), QString::fromLatin1(l.month), QString::fromLatin1(l.number),
                           QString::fromLatin1(l.account), l.f, l.amount);
        row.GetStr(CCwBill::ColAux0 + 1) = QString::fromLatin1(l.staff);
        row.GetStr(CCwBill::ColSummary) = QString::fromUtf8(l.summary);
        row.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        row.GetLong(CCwBill::ColLine) = rn;
        insert(row);
    }
    // Stored as another program may have left it: a record's writing keeps no trailing blank.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set MRY='尾部空格 ' Where CER='J0009'")));
    // Two item lines of one place, as a damaged voucher may hold them (alike, so that their
    // order among themselves does not show).
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set RN=1 Where CER='J0011' And KNO='5001'")));
    // May is not in the range, nor a record without a month: they stay.
    insert(line(QStringLiteral("01"), "202305", "J0001", "999", 1, 7), QoLedgerCashFlow);
    insert(line(QStringLiteral("01"), "202304", "J0001", "998", 1, 3), QoLedgerCashFlow);
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOKC Set TT=NULL Where KNO='998'")));
    const auto compare = [this](bool oneUnit, const QString& unitOfRange) {
        SCOPED_TRACE(unitOfRange.toStdString());
        const CQoVoucherRange range = aprilRange(true, unitOfRange);
        const QString inRange = BuildVoucherRangeCondition(range);
        QList<CQords> built;
        QString failed;
        ASSERT_EQ(BuildRangeCashFlowRecords(&db, range, built, failed), 1) << error().toStdString();
        QStringList expected;
        for (const CQords& record : std::as_const(built))
            expected << StoredColumnsText(record);
        expected.sort();
        if (unitOfRange.isEmpty()) {
            // Two vouchers of item lines, one of a zero line, the payments of a direct payment,
            // each of J0008, J0009 and the two units of J0010 once, and J0011's two.
            EXPECT_EQ(expected.size(), 13) << expected.join(u'\n').toStdString();
            EXPECT_EQ(failed.toStdString(), oneUnit ? "\n(01)202304_J0007" : "\n202304_J0007");
        }

        told.clear();
        EXPECT_EQ(RunCashFlowRegeneration(&db, range), failed.isEmpty() ? 1 : 0);
        if (!failed.isEmpty()) {
            EXPECT_EQ(told.value(0).toStdString(), (QStringLiteral("下列凭证无法生成现金流量表：") + failed).toStdString());
        }
        QList<CQords> stored;
        CCwBill reader;
        ASSERT_GE(CQordsSql::Select(reader, &db, QoLedgerCashFlow, QStringLiteral("Where ") + inRange, &stored), 0)
            << error().toStdString();
        QStringList written;
        for (const CQords& record : std::as_const(stored))
            written << StoredColumnsText(record);
        written.sort();
        EXPECT_EQ(written.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        // A text is stored as the voucher alone writes it, not only read back alike.
        const auto blankEnded = std::count_if(built.cbegin(), built.cend(), [](const CQords& record) {
            return record.GetStr(CCwBill::ColSummary).endsWith(u' ');
        });
        EXPECT_EQ(count("CWBOOKC", "Where MRY Like '% ' And " + inRange), blankEnded);
        EXPECT_EQ(count("CWBOOKC", "Where DH Is Null Or MRYCK Is Null"), 0);
        EXPECT_EQ(count("CWBOOKC", QStringLiteral("Where DH Like '%\u3000'")), 0);
        EXPECT_EQ(count("CWBOOKC", "Where TT='202305'"), 1);
        EXPECT_EQ(count("CWBOOKC", "Where TT Is Null"), 1);
    };
    for (const int oneUnit : {1, 0}) {
        SCOPED_TRACE(oneUnit);
        parameter(QoParamOneUnitPerVoucher, oneUnit);
        ASSERT_TRUE(RebuildVoucherDirectory(&db, oneUnit)) << error().toStdString();
        // Texts another program may have left out.
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWDIR1 Set DH=NULL Where CER='J0001'")));
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set MRYCK=NULL Where CER='J0001'")));
        // A directory text that ends in a blank outside ASCII.
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWDIR1 Set DH='附件\u3000' Where CER='J0002'")));
        compare(oneUnit, QString());
        if (oneUnit) {
            compare(oneUnit, QStringLiteral("01"));
            compare(oneUnit, QStringLiteral("02"));
        }
    }
}

// Whether a voucher balances is decided by its lines' signed amounts, F × MY, as the voucher
// alone decides it: the regeneration keeps the records of the vouchers that balance, also by a
// direction other than debit or credit, and lists those that do not, as building each voucher
// alone does. The range is the whole year, whose records a server joins otherwise than a
// month's.
TEST_P(CashFlowTest, ARegeneratedVoucherBalancesByItsSignedAmounts)
{
    storeStandardLinks();
    const struct {
        const char* number;
        const char* account;
        int f;
        double amount;
    } book[] = {
        {"J0001", "1001", 1, 50},    {"J0001", "4001", -1, 50},                              // receipt
        {"J0002", "1001", 1, 50},    {"J0002", "4001", -1, 49},                              // short by 1
        {"J0003", "1001", 2, 25},    {"J0003", "4001", -1, 50},                              // 2 × 25
        {"J0004", "5001", 1, 30},    {"J0004", "1001", -1, 30},                              // payment
        {"J0005", "1001", 1, 30},    {"J0005", "4001", -1, 20},   {"J0005", "4001", -1, 9.5}, // short by 0.5
        {"J0006", "5001", 1, 20.25}, {"J0006", "5001", 1, 0.75},  {"J0006", "1001", -1, 21},  // two items
        {"J0007", "1001", 2, 25},    {"J0007", "4001", -1, 25},                              // 2 × 25 against 25
    };
    QString previous;
    int rn = 0;
    for (const auto& l : book) {
        rn = QLatin1String(l.number) == previous ? rn + 1 : 0;
        previous = QLatin1String(l.number);
        CCwBill row = line(QString(), "202304", QString::fromLatin1(l.number), QString::fromLatin1(l.account), l.f, l.amount);
        row.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        row.GetLong(CCwBill::ColLine) = rn;
        insert(row);
    }
    ASSERT_TRUE(RebuildVoucherDirectory(&db, 1)) << error().toStdString();
    CQoVoucherRange range = aprilRange();
    range.months[0] = QStringLiteral("01");
    range.months[1] = QStringLiteral("12");
    QList<CQords> built;
    QString failed;
    ASSERT_EQ(BuildRangeCashFlowRecords(&db, range, built, failed), 1) << error().toStdString();
    EXPECT_EQ(failed.toStdString(), "\n202304_J0002\t202304_J0005\t202304_J0007");
    QStringList expected;
    for (const CQords& record : std::as_const(built))
        expected << StoredColumnsText(record);
    expected.sort();
    EXPECT_EQ(expected.size(), 5) << expected.join(u'\n').toStdString();

    told.clear();
    EXPECT_EQ(RunCashFlowRegeneration(&db, range), 0);
    EXPECT_EQ(told.value(0).toStdString(), (QStringLiteral("下列凭证无法生成现金流量表：") + failed).toStdString());
    QList<CQords> stored;
    CCwBill reader;
    ASSERT_GE(CQordsSql::Select(reader, &db, QoLedgerCashFlow, QString(), &stored), 0) << error().toStdString();
    QStringList written;
    for (const CQords& record : std::as_const(stored))
        written << StoredColumnsText(record);
    written.sort();
    EXPECT_EQ(written.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}
