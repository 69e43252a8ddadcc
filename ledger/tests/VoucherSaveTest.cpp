#include "VoucherCoreFixture.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/QoDbDriver.h"

#include <gtest/gtest.h>

#include <QThread>

#include <thread>

namespace {

// The budget indicators' control as their module will answer it, with what it was asked.
class IndicatorControlFake : public CQoVoucherServices {
public:
    int CheckIndicatorControl(CQodbs* db, const CCwBill& header, const QList<CQords>& lines, bool isNew,
                              const QString& oldMonth, const QString& oldNumber) override
    {
        asked << QStringLiteral("%1 %2 lines %3 %4 %5")
                     .arg(header.GetStr(CCwBill::ColNumber))
                     .arg(lines.size())
                     .arg(isNew ? QStringLiteral("new") : QStringLiteral("old"))
                     .arg(oldMonth, oldNumber);
        if (answer != 1)
            db->SetErrorText(QStringLiteral("以下指标来源相同的记录行的指标余额数不足："));
        return answer;
    }
    int answer = 1;
    QStringList asked;
};

// The attachment pictures as their module will store them, failing after the lines are written.
class FailingPictures : public CQoVoucherServices {
public:
    bool InsertPictures(CQodbs* db, const QString&, const QString&, const QString&, const QList<CQords>&) override
    {
        db->SetErrorText(QStringLiteral("图片保存失败"));
        return false;
    }
};

} // namespace

class VoucherSaveTest : public VoucherCoreTest {
protected:
    QStringList bookRows(const char* table = "CWBOOK1")
    {
        QStringList cols[6];
        db.QueryColumns(QStringLiteral("Select CER,KNO,RN,DZ,ye,OPR1 From %1 Order By CER,RN").arg(QLatin1String(table)), cols, 6);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1/%2/%3/%4/%5/%6").arg(cols[0].at(i), cols[1].at(i), cols[2].at(i), cols[3].at(i),
                                                         cols[4].at(i), cols[5].at(i));
        return out;
    }
    // Whether another connection waits for a numbering lock this one holds; asked for some
    // seconds, until it does.
    bool anotherSaverWaits()
    {
        for (int i = 0; i < 2000; ++i) {
            if (scalar("Select Count(*) From pg_locks Where locktype='advisory' And Not granted") == "1")
                return true;
            QThread::msleep(5);
        }
        return false;
    }
    // A cashier row linked to a voucher by its month and number.
    void cashierRow(const QString& month, const QString& number)
    {
        CCwBill row = header(month + QStringLiteral("05"), number);
        row.GetStr(CCwBill::ColAccount) = QStringLiteral("1001");
        row.GetDouble(CCwBill::ColAmount) = 5;
        insert(row, QoLedgerBook2);
    }
};

TEST_P(VoucherSaveTest, NewVoucherWritesItsDirectoryRowAndLines)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
    EXPECT_EQ(count("CWDIR1"), 1);
    EXPECT_EQ(scalar("Select KNO From CWDIR1"), "");
    EXPECT_EQ(scalar("Select ye From CWDIR1"), "1");
    EXPECT_EQ(bookRows(), (QStringList{"J0001/1001/0/3/1/", "J0001/2001/1/3/1/"}));
    // A zero line leaves a gap in the line numbers.
    QList<CQords> lines = balancedLines(50);
    lines.insert(1, entry("1002", 1, 0.0004));
    ASSERT_EQ(save(header("20230411", "J0002"), lines), 3) << error().toStdString();
    EXPECT_EQ(column("Select RN From CWBOOK1 Where CER='J0002' Order By RN"), (QStringList{"0", "2"}));
}

// The lines go to the book in statements of many rows each, as many as the engine binds values
// for; a voucher of more lines than one statement takes is written whole, in its order.
TEST_P(VoucherSaveTest, ManyLinesAreWrittenWholeAcrossStatements)
{
    constexpr int kPairs = 1100; // 2,200 lines of 38 values each: more than one statement on both engines
    QList<CQords> lines;
    for (int i = 0; i < kPairs; ++i)
        lines << entry("1001", 1, i + 1) << entry("2001", -1, i + 1);
    CCwBill h = header("20230410", "J0001");
    {
        CQoTransaction trans(&db);
        ASSERT_EQ(h.InsertVoucherLines(&db, 1, 0, lines), 1) << error().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    // The header is left as the last line was written.
    EXPECT_EQ(h.GetLong(CCwBill::ColLine), 2 * kPairs - 1);
    EXPECT_EQ(scalar("Select Count(*) From CWBOOK1 Where CER='J0001'"), QString::number(2 * kPairs));
    EXPECT_EQ(scalar("Select Sum(MY) From CWBOOK1 Where F=1"), QString::number(kPairs * (kPairs + 1) / 2));
    // Each line keeps its place: lines 2k and 2k+1 are the debit and credit of k+1.
    EXPECT_EQ(scalar("Select Count(*) From CWBOOK1 Where MY<>RN/2+1 Or F<>1-2*(RN-2*(RN/2))"), "0");
}

TEST_P(VoucherSaveTest, SecondSaveOfOneNumberIsRefusedAndWritesNothing)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2);
    const QStringList before = snapshot();
    EXPECT_EQ(save(header("20230412", "J0001"), balancedLines(7)), -1);
    EXPECT_EQ(error(), QStringLiteral("凭证号重复！"));
    EXPECT_EQ(snapshot(), before);
    // Numbered by year, another month of the year cannot take the number either.
    parameter(0, 1);
    EXPECT_EQ(save(header("20230512", "J0001"), balancedLines(7)), -1);
    EXPECT_EQ(error(), QStringLiteral("凭证号重复！"));
    EXPECT_EQ(snapshot(), before);
}

// Numbered by the save: the number after the highest of the class in the month, the gap
// below it left alone; the header, the lines, the book and the log line all carry it.
TEST_P(VoucherSaveTest, SaveNumbersTheVoucherAfterTheHighest)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2);
    ASSERT_EQ(save(header("20230410", "J0003"), balancedLines()), 2);
    ASSERT_EQ(save(header("20230510", "J0007"), balancedLines()), 2);
    CCwBill h = header("20230411", "J0000");
    QList<CQords> lines = balancedLines(25);
    CQoShowErrors quiet(&db, false);
    h.ApplyHeaderToLines(&db, lines, {});
    ASSERT_EQ(h.SaveVoucher(&db, 1, lines, nullptr, nullptr, nullptr, true, QString(), QString(), true), 2)
        << error().toStdString();
    EXPECT_EQ(h.GetStr(CCwBill::ColNumber), QStringLiteral("J0004"));
    for (const CQords& line : lines)
        EXPECT_EQ(line.GetStr(CCwBill::ColNumber), QStringLiteral("J0004"));
    EXPECT_EQ(column("Select MY From CWBOOK1 Where CER='J0004' And F=1"), QStringList{"25"});
    EXPECT_EQ(count("QoLog", "Where sNote='新增凭证：202304_J0004'"), 1);
}

// A voucher numbered by the save takes the letters of its class as stored, or of the first
// class where its own is missing, and is refused where its flag is not defined.
TEST_P(VoucherSaveTest, TheSaveNumbersInTheLettersOfTheClassAndHoldsTheFlag)
{
    const struct {
        const char* letters;
        const char* flag;
        const char* expected; // the number given, or the refusal
    } cases[] = {
        {"J", "0", "J0001"},
        {"J", "7", "凭证标志数未被定义！"},
        {"jz", "0", "JZ0001"},
        {"X", "0", "J0002"},
        {"X", "7", "凭证标志数未被定义！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.letters) + " flag " + c.flag);
        const int before = count("CWDIR1");
        CCwBill h = header("20230410", QString::fromLatin1(c.letters) + QStringLiteral("0000"));
        h.GetStr(CCwBill::ColFlag) = QString::fromLatin1(c.flag);
        QList<CQords> lines = balancedLines();
        CQoShowErrors quiet(&db, false);
        h.ApplyHeaderToLines(&db, lines, {});
        const bool saved = h.SaveVoucher(&db, 1, lines, nullptr, nullptr, nullptr, true, QString(), QString(), true) == 2;
        EXPECT_EQ(saved ? h.GetStr(CCwBill::ColNumber) : error(), QString::fromUtf8(c.expected));
        EXPECT_EQ(count("CWDIR1"), before + (saved ? 1 : 0));
    }
}

// The number a new voucher gets or is refused, whether the save numbers it or the caller did:
// the vouchers already there, the numbering parameters, then the voucher saved. A refused save
// leaves the data file as it was.
TEST_P(VoucherSaveTest, NewNumberIsCheckedBeforeItsRowIsWritten)
{
    struct Existing {
        const char* date;
        const char* number;
        const char* unit = "";
    };
    const struct {
        const char* name;
        std::vector<Existing> existing;
        bool byYear;
        bool freeOfDates;
        const char* date;
        const char* number; // "" : numbered by the save
        const char* expected; // the number saved, or the refusal
        const char* unit = "";
        bool byUnit = false;
    } cases[] = {
        {"after the highest", {{"20230410", "J0001"}, {"20230410", "J0003"}}, false, false, "20230411", "", "J0004"},
        {"first of its month", {{"20230410", "J0003"}}, false, false, "20230511", "", "J0001"},
        {"another class is not counted", {{"20230410", "JZ0007"}}, false, false, "20230411", "", "J0001"},
        {"another class dated after is not counted", {{"20230412", "JZ0007"}}, false, false, "20230411", "", "J0001"},
        {"a later voucher holds a lower number",
         {{"20230410", "J0001"}, {"20230412", "J0003"}},
         false,
         false,
         "20230411",
         "",
         "在2023年04月11日之后的凭证号最小的是“J0003”，此凭证的凭证号应在此之前！"},
        {"numbers free of dates", {{"20230410", "J0001"}, {"20230412", "J0003"}}, false, true, "20230411", "", "J0004"},
        {"no sequence after 9999", {{"20230410", "J9999"}}, false, false, "20230410", "", "凭证序号不正确(位数不符、不完全是数字或是零)！"},
        {"numbered by year", {{"20230410", "J0005"}}, true, false, "20230512", "", "J0006"},
        {"by year, a later month holds a lower number",
         {{"20230510", "J0005"}},
         true,
         false,
         "20230420",
         "",
         "在2023年04月20日之后的凭证号最小的是“J0005”，此凭证的凭证号应在此之前！"},
        {"caller's number", {{"20230410", "J0003"}}, false, false, "20230411", "J0004", "J0004"},
        {"caller's number taken", {{"20230410", "J0003"}}, false, false, "20230410", "J0003", "凭证号重复！"},
        {"caller's number taken in another month of the year", {{"20230410", "J0003"}}, true, false, "20230512", "J0003", "凭证号重复！"},
        {"caller's number below an earlier voucher's",
         {{"20230410", "J0003"}},
         false,
         false,
         "20230415",
         "J0002",
         "在2023年04月15日之前的凭证号已排到“J0003”，此凭证的凭证号应在此之后！"},
        {"caller's number above a later voucher's",
         {{"20230412", "J0003"}},
         false,
         false,
         "20230411",
         "J0004",
         "在2023年04月11日之后的凭证号最小的是“J0003”，此凭证的凭证号应在此之前！"},
        {"caller's number without a sequence", {}, false, false, "20230411", "J0000", "凭证序号不正确(位数不符、不完全是数字或是零)！"},
        // Vouchers kept by unit: numbered and checked within the voucher's unit.
        {"by unit, after the unit's highest",
         {{"20230410", "J0001", "01"}, {"20230410", "J0005", "02"}},
         false,
         false,
         "20230411",
         "",
         "J0002",
         "01",
         true},
        {"by unit, first of its unit", {{"20230410", "J0004", "02"}}, false, false, "20230411", "", "J0001", "01", true},
        {"by unit, a later voucher of the unit holds a lower number",
         {{"20230412", "J0002", "01"}},
         false,
         false,
         "20230411",
         "",
         "在2023年04月11日之后的凭证号最小的是“J0002”，此凭证的凭证号应在此之前！",
         "01",
         true},
        {"by unit, caller's number of another unit", {{"20230410", "J0003", "02"}}, false, false, "20230411", "J0003", "J0003", "01", true},
        {"by unit, caller's number taken in the unit", {{"20230410", "J0003", "01"}}, false, false, "20230411", "J0003", "凭证号重复！", "01", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"CWDIR1", "CWBOOK1", "QoLog"})
            ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + QLatin1String(table)));
        parameter(0, 0);
        parameter(3, 0);
        parameter(QoParamOneUnitPerVoucher, c.byUnit ? 1 : 0);
        for (const Existing& e : c.existing) {
            const QString unit = QString::fromLatin1(e.unit);
            ASSERT_EQ(save(header(QString::fromLatin1(e.date), QString::fromLatin1(e.number), unit), balancedLines(100, unit)), 2)
                << error().toStdString();
        }
        parameter(0, c.byYear ? 1 : 0);
        parameter(3, c.freeOfDates ? 1 : 0);
        const QStringList before = snapshot();
        const bool numberedBySave = QLatin1String(c.number).isEmpty();
        const QString unit = QString::fromLatin1(c.unit);
        CCwBill h = header(QString::fromLatin1(c.date), numberedBySave ? QStringLiteral("J0000") : QString::fromLatin1(c.number),
                           unit);
        QList<CQords> lines = balancedLines(25, unit);
        CQoShowErrors quiet(&db, false);
        h.ApplyHeaderToLines(&db, lines, {});
        const int written = h.SaveVoucher(&db, 1, lines, nullptr, nullptr, nullptr, true, QString(), QString(), numberedBySave);
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.startsWith(u'J')) {
            ASSERT_EQ(written, 2) << error().toStdString();
            EXPECT_EQ(h.GetStr(CCwBill::ColNumber), expected);
            EXPECT_EQ(column("Select rtrim(CER) From CWBOOK1 Where MY=25"), (QStringList{expected, expected}));
            EXPECT_TRUE(column("Select rtrim(CER) From CWDIR1 Where TT='" + h.GetStr(CCwBill::ColMonth) + "'").contains(expected));
            EXPECT_EQ(count("CWDIR1"), int(c.existing.size()) + 1);
        } else {
            EXPECT_EQ(written, -1);
            EXPECT_EQ(error(), expected);
            EXPECT_EQ(snapshot(), before);
        }
    }
}

TEST_P(VoucherSaveTest, NewNumberMovesTheCashierLinkAndReplacesTheLines)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2);
    cashierRow("202304", "J0001");
    ASSERT_EQ(save(header("20230410", "J0003"), balancedLines(30)), 2);
    // The old key J0001 becomes J0003.
    ASSERT_EQ(db.Execute("Delete From CWDIR1 Where CER='J0003'"), true);
    ASSERT_EQ(db.Execute("Delete From CWBOOK1 Where CER='J0003'"), true);
    ASSERT_EQ(save(header("20230410", "J0003"), balancedLines(40), false, "202304", "J0001"), 2)
        << error().toStdString();
    EXPECT_EQ(column("Select CER From CWDIR1"), QStringList{"J0003"});
    EXPECT_EQ(column("Select MY From CWBOOK1 Where F=1"), QStringList{"40"});
    EXPECT_EQ(column("Select CER From CWBOOK2"), QStringList{"J0003"});
    EXPECT_EQ(column("Select TT From CWBOOK2"), QStringList{"202304"});
}

TEST_P(VoucherSaveTest, ReviewedMeanwhileIsNotChanged)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2);
    ASSERT_TRUE(db.Execute("Update CWDIR1 Set OPR1='002'"));
    const QStringList before = snapshot();
    EXPECT_EQ(save(header("20230410", "J0001"), balancedLines(9), false, "202304", "J0001"), -1);
    // The operator is told who reviewed it and what to do, not a bare failure.
    EXPECT_EQ(error(), QStringLiteral("凭证2023年04月№J0001，已由查询员(002)审核，不能修改！请重新打开此凭证查看。"));
    EXPECT_EQ(snapshot(), before);
}

TEST_P(VoucherSaveTest, IndicatorControlRefusesInsideTheSave)
{
    IndicatorControlFake control;
    SetVoucherServices(&control);
    struct Restore {
        ~Restore() { SetVoucherServices(nullptr); }
    } restore;
    control.answer = 0;
    const QStringList before = snapshot();
    EXPECT_EQ(save(header("20230410", "J0001"), balancedLines()), -1);
    EXPECT_EQ(error(), QStringLiteral("以下指标来源相同的记录行的指标余额数不足："));
    EXPECT_EQ(snapshot(), before);
    // A warning was put to the operator before the save: the voucher is written.
    control.answer = 2;
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
    control.answer = 1;
    ASSERT_EQ(save(header("20230410", "J0002"), balancedLines(5)), 2) << error().toStdString();
    ASSERT_EQ(save(header("20230410", "J0003"), balancedLines(5), false, "202304", "J0002"), 2) << error().toStdString();
    EXPECT_EQ(control.asked, (QStringList{"J0001 2 lines new  ", "J0001 2 lines new  ", "J0002 2 lines new  ",
                                          "J0003 2 lines old 202304 J0002"}));
    EXPECT_EQ(column("Select CER From CWDIR1 Order By CER"), (QStringList{"J0001", "J0003"}));
}

TEST_P(VoucherSaveTest, VoucherWithoutLinesIsRemoved)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2);
    EXPECT_EQ(save(header("20230410", "J0001"), {}, false, "202304", "J0001"), 0);
    EXPECT_EQ(error(), QStringLiteral("空凭证！"));
    EXPECT_EQ(count("CWDIR1"), 0);
    EXPECT_EQ(count("CWBOOK1"), 0);
}

TEST_P(VoucherSaveTest, UnclosedPreviousMonthStopsTheSave)
{
    parameter(18, 1);
    services->closed = QStringLiteral("202303");
    EXPECT_EQ(save(header("20230510", "J0001"), balancedLines()), -1);
    EXPECT_EQ(error(), QStringLiteral("2023年04月还没有月结，不能操作2023年05月的凭证"));
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
    // Moved into May it fails on its new month.
    EXPECT_EQ(save(header("20230510", "J0001"), balancedLines(), false, "202304", "J0001"), -1);
    EXPECT_EQ(error(), QStringLiteral("2023年04月还没有月结，不能操作2023年05月的凭证"));
}

// The save commits by itself: a step failing after the lines are written takes them back with
// the directory row, the lines and the link of the cashier row.
TEST_P(VoucherSaveTest, AFailureAfterTheLinesLeavesTheVoucherAsItWas)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2);
    cashierRow("202304", "J0001");
    FailingPictures pictures;
    SetVoucherServices(&pictures);
    struct Restore {
        ~Restore() { SetVoucherServices(nullptr); }
    } restore;
    const QStringList before = snapshot();
    CCwBill h = header("20230410", "J0002");
    QList<CQords> lines = balancedLines(12);
    h.ApplyHeaderToLines(&db, lines, {});
    const QList<CQords> none;
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_EQ(h.SaveVoucher(&db, 1, lines, nullptr, nullptr, &none, false, "202304", "J0001"), -1);
    }
    EXPECT_EQ(error(), QStringLiteral("图片保存失败"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(column("Select MY From CWBOOK1 Where F=1"), QStringList{"100"});
}

TEST_P(VoucherSaveTest, AFailureAtAnyStatementOfASaveLeavesNothing)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2);
    cashierRow("202304", "J0001");
    failEachStatement([&] {
        CCwBill h = header("20230410", "J0002");
        QList<CQords> lines = balancedLines(12);
        h.ApplyHeaderToLines(&db, lines, {});
        return h.SaveVoucher(&db, 1, lines, nullptr, nullptr, nullptr, false, "202304", "J0001") > 0;
    });
    // A new voucher numbered by the save.
    failEachStatement([&] {
        CCwBill h = header("20230411", "J0000");
        QList<CQords> lines = balancedLines(13);
        h.ApplyHeaderToLines(&db, lines, {});
        return h.SaveVoucher(&db, 1, lines, nullptr, nullptr, nullptr, true, QString(), QString(), true) > 0;
    });
}

TEST_P(VoucherSaveTest, DeleteTakesTheLinesAndLogs)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2);
    cashierRow("202304", "J0001");
    CCwBill scratch;
    // Another operator's voucher stays.
    services->opr.SetCode(QStringLiteral("002"));
    EXPECT_EQ(scratch.DeleteVoucher(&db, 1, QString(), "202304", "J0001"), 0);
    EXPECT_EQ(count("CWDIR1"), 1);
    services->opr.SetCode(QStringLiteral("001"));
    ASSERT_NE(scratch.DeleteVoucher(&db, 1, QString(), "202304", "J0001"), 0) << error().toStdString();
    EXPECT_EQ(count("CWDIR1"), 0);
    EXPECT_EQ(count("CWBOOK1"), 0);
    EXPECT_EQ(column("Select CER From CWBOOK2"), QStringList{""});
    EXPECT_EQ(column("Select sNote From QoLog Order By sNote"),
              (QStringList{"删除凭证：2023年04月№J0001", "新增凭证：202304_J0001"}));
}

TEST_P(VoucherSaveTest, ReviewRules)
{
    parameter(1, 0);
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2);
    CCwBill scratch;
    auto audit = [&](const char* number) {
        db.SetErrorText(QString());
        return scratch.AuditVoucher(&db, 1, QString(), "202304", QString::fromLatin1(number)) ? QStringLiteral("ok")
                                                                                             : error();
    };
    EXPECT_EQ(audit("J0001"), QStringLiteral("凭证2023年04月№J0001，操作员与审核员相同"));
    EXPECT_EQ(audit("J0009"), QStringLiteral("凭证2023年04月№J0009，不存在"));
    parameter(1, 1);
    EXPECT_EQ(audit("J0001"), "ok");
    EXPECT_EQ(column("Select OPR1 From CWBOOK1"), (QStringList{"001", "001"}));
    EXPECT_EQ(column("Select OPR1 From CWDIR1"), QStringList{"001"});
    EXPECT_EQ(audit("J0001"), QStringLiteral("凭证2023年04月№J0001，已经被审核"));

    // Only the reviewer takes the review back.
    auto unaudit = [&](const char* number) {
        db.SetErrorText(QString());
        return scratch.UnauditVoucher(&db, 1, QString(), "202304", QString::fromLatin1(number)) ? QStringLiteral("ok")
                                                                                               : error();
    };
    services->opr.SetCode(QStringLiteral("002"));
    EXPECT_EQ(unaudit("J0001"), QStringLiteral("凭证2023年04月№J0001，非您审核的，不能取消它的审核"));
    services->opr.SetCode(QStringLiteral("001"));
    EXPECT_EQ(unaudit("J0001"), "ok");
    EXPECT_EQ(column("Select OPR1 From CWDIR1"), QStringList{""});
    EXPECT_EQ(unaudit("J0001"), QStringLiteral("凭证2023年04月№J0001，没有被审核！不必取消它的审核"));
}

TEST_P(VoucherSaveTest, ReviewHoldsTheLinesToTheContentRules)
{
    parameter(1, 1);
    parameter(2, 0);
    CCwBill scratch;
    auto review = [&](const char* number, const QList<CQords>& lines) {
        CCwBill h = header("20230410", QString::fromLatin1(number));
        QList<CQords> copy = lines;
        h.ApplyHeaderToLines(&db, copy, {});
        EXPECT_NE(h.WriteVoucherDirectory(&db, 1, true, QString(), QString()), 0) << error().toStdString();
        EXPECT_EQ(h.InsertVoucherLines(&db, 1, 0, copy), 1);
        db.SetErrorText(QString());
        return scratch.AuditVoucher(&db, 1, QString(), "202304", QString::fromLatin1(number)) ? QStringLiteral("ok")
                                                                                             : error();
    };
    EXPECT_EQ(review("J0001", {entry("1001", 1, 10), entry("100201", 1, 10)}),
              QStringLiteral("凭证2023年04月№J0001，没有贷方分录"));
    parameter(2, 1);
    EXPECT_EQ(review("J0002", {entry("1001", 1, 10), entry("100201", 1, 10)}),
              QStringLiteral("凭证2023年04月№J0002，借贷不平"));
    parameter(2, 0);
    EXPECT_EQ(review("J0003", {entry("1001", 1, 10), entry("8001", 1, 5), entry("8101", -1, 15)}),
              QStringLiteral("凭证2023年04月№J0003，财务类分录没有贷方分录"));
    // Balanced in total, not within the financial part.
    EXPECT_EQ(review("J0004", {entry("1001", 1, 10), entry("2001", -1, 15), entry("8001", 1, 10), entry("8101", -1, 5)}),
              QStringLiteral("凭证2023年04月№J0004，财务类分录借贷不平"));
    EXPECT_EQ(review("J0005", {entry("1002", 1, 10), entry("2001", -1, 10)}),
              QStringLiteral("凭证2023年04月№J0005，1002不是末级科目"));
    EXPECT_EQ(review("J0006", {entry("1122", 1, 10), entry("2001", -1, 10)}),
              QStringLiteral("凭证2023年04月№J0006，1122带辅助核算模式，但记录中却没有辅助科目！"));
    EXPECT_EQ(review("J0007", {entry("1001", 1, 10, QString(), "001"), entry("2001", -1, 10)}),
              QStringLiteral("凭证2023年04月№J0007，1001不带辅助核算模式，但记录中却有辅助科目！"));
    EXPECT_EQ(review("J0008", {entry("1122", 1, 10, QString(), "009"), entry("2001", -1, 10)}),
              QStringLiteral("凭证2023年04月№J0008，B组辅助科目009不存在！"));
    // Mode 2 carries the group as well as mode 1.
    EXPECT_EQ(review("J0009", {entry("1123", 1, 10, QString(), "001"), entry("2001", -1, 10)}), "ok");
    EXPECT_EQ(review("J0010", {entry("1122", 1, 10, QString(), "002"), entry("2001", -1, 10)}), "ok");
}

TEST_P(VoucherSaveTest, EachUnitBalancesByItselfOnReview)
{
    parameter(1, 1);
    parameter(2, 0);
    parameter(24, 0);
    unit("01", "一分厂");
    unit("02", "二分厂");
    CCwBill h = header("20230410", "J0001");
    QList<CQords> lines{entry("1001", 1, 10, "01"), entry("2001", -1, 10, "02")};
    h.ApplyHeaderToLines(&db, lines, {});
    ASSERT_NE(h.WriteVoucherDirectory(&db, 1, true, QString(), QString()), 0) << error().toStdString();
    ASSERT_EQ(h.InsertVoucherLines(&db, 1, 0, lines), 1);
    CCwBill scratch;
    EXPECT_EQ(scratch.AuditVoucher(&db, 1, QString(), "202304", "J0001"), 0);
    EXPECT_EQ(error(), QStringLiteral("01(一分厂)：凭证2023年04月№J0001，没有贷方分录"));
}

// The content check reads the accounts of all the lines together; each line is still held to
// its own account, in the order of the lines, whether the lines are checked as one voucher or
// unit by unit.
TEST_P(VoucherSaveTest, TheContentCheckHoldsEachLineToItsOwnAccount)
{
    // More accounts than one statement reads, so that the later ones come from another.
    QList<CQords> many;
    QStringList manyClasses;
    for (int i = 0; i < 150; ++i) {
        const QString code = QStringLiteral("5%1").arg(i, 3, 10, QLatin1Char('0'));
        account(code, QString(), 1, i % 2 ? 8 : 0);
        many << entry(code, 1, 1);
        manyClasses << QString::number(i % 2 ? 8 : 0);
    }
    QList<CQords> manyBalanced = many;
    manyBalanced << entry("2001", -1, 75) << entry("8101", -1, 75);
    QList<CQords> manyMissing = manyBalanced;
    manyMissing[120] = entry("5999", 1, 1);
    const struct {
        const char* name;
        QList<CQords> lines;
        QString expected;   // "ok" or the refusal
        QString classes;    // of the lines, where the check passes
    } cases[] = {
        {"the first line at fault is named",
         {entry("1001", 1, 10), entry("9999", 1, 10), entry("1002", -1, 20)},
         QStringLiteral("凭证2023年04月№J0001，9999不存在"), QString()},
        {"a parent account before a missing one",
         {entry("1001", 1, 10), entry("1002", 1, 10), entry("9999", -1, 20)},
         QStringLiteral("凭证2023年04月№J0001，1002不是末级科目"), QString()},
        {"an account named twice gets its class on both lines",
         {entry("8001", 1, 5), entry("1001", 1, 10), entry("8001", 1, 5), entry("8101", -1, 10), entry("2001", -1, 10)},
         "ok", "8 0 8 7 1"},
        {"accounts read by more than one statement", manyBalanced, "ok", manyClasses.join(u' ') + QStringLiteral(" 1 7")},
        {"a missing account among them", manyMissing, QStringLiteral("凭证2023年04月№J0001，5999不存在"), QString()},
    };
    // The check of the lines as one voucher: "ok" or the refusal, and the lines' classes where
    // it passed.
    const auto check = [this](const QList<CQords>& named, const QString& expected, const QString& expectedClasses) {
        CCwBill h = header("20230410", "J0001");
        QList<CQords> lines = named;
        h.ApplyHeaderToLines(&db, lines, {});
        db.SetErrorText(QString());
        const bool passed = h.CheckVoucherPerUnit(&db, 1, lines, true) != 0;
        EXPECT_EQ(passed ? QStringLiteral("ok") : error(), expected);
        if (passed) {
            QStringList classes;
            for (const CQords& line : std::as_const(lines))
                classes << QString::number(line.GetLong(CCwBill::ColClass));
            EXPECT_EQ(classes.join(u' '), expectedClasses);
        }
    };
    for (const int perUnit : {0, 1}) {
        parameter(24, perUnit);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (perUnit ? " (one unit a voucher)" : " (unit by unit)"));
            check(c.lines, c.expected, c.classes);
        }
    }
    // Lines of units: a unit's lines take the public accounts and the unit's own, never another
    // unit's; a public parent is no leaf for them either.
    unit("01", "一分厂");
    unit("02", "二分厂");
    CQoPrj own(QStringLiteral("1003"), QString(), QStringLiteral("科目1003"), 1, 8, QString(), QString());
    own.SetUnit(QStringLiteral("01"));
    ASSERT_EQ(CQordsSql::Insert(own, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    // A code with a wildcard character is a leaf though another code matches it as a pattern.
    account(QStringLiteral("5_"), QString(), 1, 0);
    account(QStringLiteral("5x01"), QString(), 1, 0);
    const struct {
        const char* name;
        QList<CQords> lines;
        QString expected;
        QString classes;
    } unitCases[] = {
        {"each unit's lines with their accounts",
         {entry("1001", 1, 10, "01"), entry("2001", -1, 10, "01"), entry("1003", 1, 5, "01"), entry("8101", -1, 5, "01"),
          entry("8001", 1, 5, "02"), entry("8101", -1, 5, "02")},
         "ok", "0 1 8 7 8 7"},
        {"another unit's own account", {entry("1001", 1, 10, "02"), entry("1003", -1, 10, "02")},
         QStringLiteral("02(二分厂)：凭证2023年04月№J0001，1003不存在"), QString()},
        {"a public parent account", {entry("1002", 1, 10, "01"), entry("2001", -1, 10, "01")},
         QStringLiteral("01(一分厂)：凭证2023年04月№J0001，1002不是末级科目"), QString()},
        {"a code with a wildcard character", {entry("5_", 1, 10, "01"), entry("2001", -1, 10, "01")}, "ok", "0 1"},
    };
    // Unit by unit: a voucher of one unit would have to be the header's.
    parameter(24, 0);
    for (const auto& c : unitCases) {
        SCOPED_TRACE(c.name);
        check(c.lines, c.expected, c.classes);
    }
}

TEST_P(VoucherSaveTest, AFailureAtAnyStatementOfAReviewLeavesNothing)
{
    parameter(1, 1);
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2);
    failEachStatement([&] {
        CCwBill scratch;
        return scratch.AuditVoucher(&db, 1, QString(), "202304", "J0001") != 0;
    });
}

TEST_P(VoucherSaveTest, TwoConnectionsSaveOneNumber)
{
    if (!isPg()) {
        GTEST_SKIP() << "an SQLite data file has one writer at a time";
    }
    CQodbs other;
    ASSERT_TRUE(openOther(other)) << other.GetLastError().toStdString();
    parameter(0, 1);
    // The first save holds its transaction open while the second saves another month's voucher
    // of the same number.
    CQoShowErrors quiet(&db, false);
    CQoTransaction first(&db);
    CCwBill h1 = header("20230410", "J0001");
    QList<CQords> l1 = balancedLines();
    h1.ApplyHeaderToLines(&db, l1, {});
    ASSERT_EQ(h1.SaveVoucher(&db, 1, l1, nullptr, nullptr, nullptr, true), 2) << error().toStdString();
    int second = 0;
    QString secondError;
    std::thread worker([&] {
        CQodbs conn;
        ASSERT_TRUE(openOther(conn));
        second = save(header("20230512", "J0001"), balancedLines(), true, QString(), QString(), &conn);
        secondError = conn.GetLastError();
    });
    // The second waits for the first's lock; then the first commits.
    EXPECT_TRUE(anotherSaverWaits());
    ASSERT_TRUE(first.Commit());
    worker.join();
    EXPECT_EQ(second, -1);
    EXPECT_EQ(secondError, QStringLiteral("凭证号重复！"));
    EXPECT_EQ(count("CWDIR1"), 1);
}

// Savers numbered by the save take their numbers in turn: the second waits for the first's
// lock and then numbers after the voucher the first wrote, whole with its lines and log line;
// dated before the first's voucher, it is refused once it sees that one, and writes nothing.
TEST_P(VoucherSaveTest, TwoConnectionsNumberAfterTheHighestInTurn)
{
    if (!isPg()) {
        GTEST_SKIP() << "an SQLite data file has one writer at a time";
    }
    const auto saveNumbered = [this](CQodbs* conn, const char* date, double amount) {
        CCwBill h = header(QString::fromLatin1(date), "J0000");
        QList<CQords> lines = balancedLines(amount);
        CQoShowErrors quiet(conn, false);
        h.ApplyHeaderToLines(conn, lines, {});
        const int written = h.SaveVoucher(conn, 1, lines, nullptr, nullptr, nullptr, true, QString(), QString(), true);
        return written == 2 ? h.GetStr(CCwBill::ColNumber) : conn->GetLastError();
    };
    const struct {
        const char* name;
        const char* firstDate;
        const char* secondDate;
        const char* second; // the second's number, or its refusal
    } cases[] = {
        {"in turn", "20230410", "20230410", "J0002"},
        {"the second dated before the first", "20230412", "20230411",
         "在2023年04月11日之后的凭证号最小的是“J0001”，此凭证的凭证号应在此之前！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"CWDIR1", "CWBOOK1", "QoLog"})
            ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + QLatin1String(table)));
        CQoShowErrors quiet(&db, false);
        CQoTransaction first(&db);
        ASSERT_EQ(saveNumbered(&db, c.firstDate, 10), QStringLiteral("J0001"));
        QString second;
        std::thread worker([&] {
            CQodbs conn;
            ASSERT_TRUE(openOther(conn));
            second = saveNumbered(&conn, c.secondDate, 20);
        });
        EXPECT_TRUE(anotherSaverWaits());
        ASSERT_TRUE(first.Commit());
        worker.join();
        const QString expected = QString::fromUtf8(c.second);
        EXPECT_EQ(second, expected);
        if (expected == QLatin1String("J0002")) {
            EXPECT_EQ(column("Select rtrim(CER) From CWDIR1 Order By CER"), (QStringList{"J0001", "J0002"}));
            EXPECT_EQ(column("Select rtrim(CER) From CWBOOK1 Order By CER,RN"), (QStringList{"J0001", "J0001", "J0002", "J0002"}));
            EXPECT_EQ(column("Select MY From CWBOOK1 Where F=1 Order By CER"), (QStringList{"10", "20"}));
            EXPECT_EQ(count("QoLog", "Where sNote In ('新增凭证：202304_J0001','新增凭证：202304_J0002')"), 2);
        } else {
            EXPECT_EQ(column("Select rtrim(CER) From CWBOOK1 Order By CER,RN"), (QStringList{"J0001", "J0001"}));
            EXPECT_EQ(count("CWDIR1"), 1);
            EXPECT_EQ(count("QoLog"), 1);
        }
    }
}

// A new voucher numbered by the save holds the numbering lock over few statements, however
// many lines it has: on a server one, the voucher itself with its log line, sent with the
// lock and the commit. A voucher of more lines than one statement takes is written whole all
// the same.
TEST_P(VoucherSaveTest, NumberedVoucherIsWrittenInFewStatementsUnderTheLock)
{
    const QString lockSql = db.GetDriver()->TransactionLockSql();
    for (const int pairs : {1, 30, 1100}) {
        SCOPED_TRACE(pairs);
        for (const char* table : {"CWDIR1", "CWBOOK1", "QoLog"})
            ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + QLatin1String(table)));
        ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
        QList<CQords> lines;
        for (int i = 0; i < pairs; ++i)
            lines << entry("1001", 1, i + 1) << entry("2001", -1, i + 1);
        CCwBill h = header("20230411", "J0000");
        CQoShowErrors quiet(&db, false);
        h.ApplyHeaderToLines(&db, lines, {});
        int underLock = -1;
        CQodbs::SetStatementFault([&](const QString& sql) {
            if (underLock >= 0)
                ++underLock;
            else if (!lockSql.isEmpty() && sql == lockSql)
                underLock = 0;
            return false;
        });
        const int written = h.SaveVoucher(&db, 1, lines, nullptr, nullptr, nullptr, true, QString(), QString(), true);
        CQodbs::SetStatementFault({});
        ASSERT_EQ(written, 2 * pairs) << error().toStdString();
        EXPECT_EQ(h.GetStr(CCwBill::ColNumber), QStringLiteral("J0002"));
        // The header is left as the last line was written.
        EXPECT_EQ(h.GetLong(CCwBill::ColLine), 2 * pairs - 1);
        EXPECT_EQ(scalar("Select Count(*) From CWBOOK1 Where CER='J0002'"), QString::number(2 * pairs));
        EXPECT_EQ(scalar("Select Sum(MY) From CWBOOK1 Where CER='J0002' And F=1"), QString::number(pairs * (pairs + 1) / 2));
        EXPECT_EQ(scalar("Select Count(*) From CWBOOK1 Where CER='J0002' And (MY<>RN/2+1 Or F<>1-2*(RN-2*(RN/2)))"), "0");
        EXPECT_EQ(scalar("Select MY From CWDIR1 Where CER='J0002'"), "0");
        // The log line is the one the log writes: its module, task, operator and computer.
        const QString logged = QStringLiteral("Select nType||','||nTaskID||','||rtrim(sOp)||','||rtrim(sComputer) From QoLog Where sNote=");
        ASSERT_TRUE(QoListClassOf(h).WriteLog(&db, 11, u'W', QStringLiteral("比对")));
        EXPECT_EQ(column(logged + QStringLiteral("'新增凭证：202304_J0002'")), column(logged + QStringLiteral("'比对'")));
        EXPECT_FALSE(db.IsInTransaction());
        if (isPg() && pairs < 500) {
            EXPECT_EQ(underLock, 1);
        }
    }
}

// The header goes into a voucher's lines with the unit rule read once for all of them: outside
// a transaction every read of it is a statement to the data file.
TEST_P(VoucherSaveTest, TheHeaderGoesIntoTheLinesWithOneReadOfTheUnitRule)
{
    for (const int pairs : {1, 30}) {
        SCOPED_TRACE(pairs);
        QList<CQords> lines;
        for (int i = 0; i < pairs; ++i)
            lines << entry("1001", 1, i + 1) << entry("2001", -1, i + 1);
        CCwBill h = header("20230411", "J0001");
        ASSERT_FALSE(db.IsInTransaction());
        const CQodbs::StatementCounter sent;
        EXPECT_EQ(h.ApplyHeaderToLines(&db, lines, {}), 2 * pairs);
        EXPECT_LE(sent.Count(), 1);
        for (const CQords& line : std::as_const(lines))
            EXPECT_EQ(line.GetStr(CCwBill::ColNumber), QStringLiteral("J0001"));
    }
}

QOLT_ENGINE_SUITE(VoucherSaveTest);
