#include "importers/CwChg.h"
#include "importers/CwChgDlg.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/ConvertedYearChecks.h"
#include "importers/tests/KisFixture.h"
#include "importers/tests/SampleSourceBooks.h"

#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Opr.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

QDate day(int y, int m, int d)
{
    return QDate(y, m, d);
}

using sample_books::kisSampleBook;

class KisConvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InstallConversion();
        app = StartConversionModules();
        source = dir.filePath(QStringLiteral("kis/单位甲.AIS"));
        QDir().mkpath(dir.filePath(QStringLiteral("kis")));
        target = dir.filePath(QStringLiteral("out"));
    }

    void TearDown() override
    {
        db.Close();
        SetManagementDialog(22, {});
        StopConversionModules(app);
    }

    // Finds the sets of the folder, converts the first set's years and opens the first file made.
    CCwChgRunResult convert(const KisBook& book, const QList<int>& years = {2022})
    {
        QString error;
        EXPECT_TRUE(book.Write(source, &error)) << error.toStdString();
        CCwChgState state;
        state.DbKind = QoDbLocal;
        state.DataSource = dir.filePath(QStringLiteral("kis"));
        CCwChg().ProbeSources(state);
        EXPECT_EQ(state.FoundSets.size(), 1);
        if (state.FoundSets.isEmpty())
            return {};
        found = state.FoundSets.first();
        // Only the years asked for.
        CCwGrp& set = state.FoundSets.first();
        for (int i = int(set.Years.size()) - 1; i >= 0; --i) {
            if (!years.contains(set.Years.at(i))) {
                set.Years.removeAt(i);
                set.Files.removeAt(i);
            }
        }
        state.ChosenSet = 0;
        unitFolder = target + QStringLiteral("/单位甲");
        const CCwChgRunResult result = ConvertChosenSet(state, CQoConnInfo(), unitFolder, QStringLiteral("abc123"));
        if (!result.converted.isEmpty()) {
            EXPECT_TRUE(db.Open(unitFolder + QStringLiteral("/%1.vqd").arg(result.converted.first()),
                                CQoConnInfo(QoDbLocal)));
        }
        return result;
    }

    QStringList column(const QString& sql)
    {
        QStringList out;
        db.QueryColumns(sql, &out, 1);
        for (QString& s : out)
            s = s.trimmed();
        return out;
    }

    QString text(const QString& sql) { return db.GetText(sql).trimmed(); }

    QTemporaryDir dir;
    std::unique_ptr<CQolt> app;
    QString source;
    QString target;
    QString unitFolder;
    CCwGrp found;
    CQodbs db{QoDbLocal};
};

} // namespace

TEST_F(KisConvertTest, TheYearTakesItsOwnPeriodsAndMonths)
{
    const CCwChgRunResult result = convert(kisSampleBook());
    EXPECT_EQ(found.Years, (QList<int>{2021, 2022, 2023}));
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
    EXPECT_EQ(text(QStringLiteral("NA From SysTab")), QStringLiteral("单位甲"));
    // Periods 13 to 24 only: January to December of 2022.
    EXPECT_EQ(column(QStringLiteral("Select Distinct TT From CWDIR1 Order By TT")),
              (QStringList{"202201", "202203", "202212"}));
    EXPECT_EQ(column(QStringLiteral("Select Distinct T From CWBOOK1 Where ye='1' Order By T")),
              (QStringList{"20220105", "20220301", "20220302", "20220303", "20221231"}));
    // The opening rows are those of period 13 in RMB, dated the year's first day.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where ye='0' Order By KNO")),
              (QStringList{"1001", "100201", "1122", "1403", "4001"}));
    EXPECT_EQ(column(QStringLiteral("Select Distinct T From CWBOOK1 Where ye='0'")), QStringList{"20220101"});
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("MY From CWBOOK1 Where ye='0' And KNO='1001'")), 1000);
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("NU From CWBOOK1 Where ye='0' And KNO='1403'")), 5);
    // The voucher classes, upper-cased, and the December voucher under them.
    EXPECT_EQ(column(QStringLiteral("Select CER From CWDIR1 Where TT='202212'")), QStringList{"XJ0001"});
    EXPECT_EQ(db.GetInt(QStringLiteral("Count(*) From CerCls Where CNO='XJ'")), 1);
}

TEST_F(KisConvertTest, ChartDirectionsQuantitiesAndGroups)
{
    const CCwChgRunResult result = convert(kisSampleBook());
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
    const struct {
        const char* code;
        int direction;
        int quantities;
        int group; // carried auxiliary group after the renumbering, -1 none
    } accounts[] = {
        {"1001", 1, 0, -1}, {"1122", 1, 0, 0}, {"1403", 1, 1, -1}, {"2001", -1, 0, -1},
        {"2202", 1, 0, 3},  // "c" is no credit mark; class 6 ends as group 3
        {"4001", -1, 0, -1},
    };
    for (const auto& a : accounts) {
        CQoPrj account;
        ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QString::fromLatin1(a.code), 0), 1) << a.code;
        EXPECT_EQ(account.GetLong(CQoPrj::ColDirection), a.direction) << a.code;
        EXPECT_EQ(account.GetAttribute(6), a.quantities) << a.code;
        for (int g = 0; g < kQoAuxGroups; ++g)
            EXPECT_EQ(account.GetAuxiliaryModeAt(g), g == a.group ? 1 : 0) << a.code << " group " << g;
    }
    EXPECT_EQ(text(QStringLiteral("NU From CWPRG10 Where KNO='1403'")), QStringLiteral("吨"));
    EXPECT_EQ(text(QStringLiteral("NA From CWPRG10 Where KNO='6601'")), QStringLiteral("未命名"));
    EXPECT_EQ(text(QStringLiteral("FNO From CWPRG10 Where KNO='100201'")), QStringLiteral("1002"));

    // Classes 2, 1, 3 and 6 moved to 0, 2, 1 and 3 with their items; the fixed groups keep
    // their own names; class 2's letter codes became 01 and 02 with the old codes kept.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ_GRP Order By KNO")), (QStringList{"00", "01", "02", "03"}));
    EXPECT_EQ(column(QStringLiteral("Select NA From CWPRG_FZ_GRP Order By KNO")),
              (QStringList{QStringLiteral("部门"), QStringLiteral("职员"), QStringLiteral("应付单位"), QStringLiteral("应收单位")}));
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ0 Order By KNO")), (QStringList{"01", "02"}));
    EXPECT_EQ(column(QStringLiteral("Select NT From CWPRG_FZ0 Order By KNO")), (QStringList{"A1", "B2"}));
    EXPECT_EQ(column(QStringLiteral("Select NA From CWPRG_FZ1")), QStringList{QStringLiteral("财务科")});
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ2")), QStringList{"001"});
    EXPECT_EQ(column(QStringLiteral("Select NT From CWPRG_FZ3")), QStringList{"P1"});
    EXPECT_EQ(db.GetInt(QStringLiteral("Count(*) From CWPRG_FZ6")), 0);

    // The balance and the lines name the items by their new codes, in the moved columns.
    EXPECT_EQ(text(QStringLiteral("K0 From CWBOOK1 Where ye='0' And KNO='1122'")), QStringLiteral("02"));
    EXPECT_EQ(text(QStringLiteral("K0 From CWBOOK1 Where ye='1' And KNO='1122'")), QStringLiteral("01"));
    EXPECT_EQ(text(QStringLiteral("K3 From CWBOOK1 Where ye='1' And KNO='2202'")), QStringLiteral("01"));
    EXPECT_EQ(db.GetInt(QStringLiteral("Count(*) From CWBOOK1 Where K2<>'' Or K6<>''")), 0);
}

TEST_F(KisConvertTest, VouchersKeepTheirNumbersOrGetFreeOnesAndTheListSaysSo)
{
    const CCwChgRunResult result = convert(kisSampleBook());
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
    // March: the first 5 keeps its number, the other 5 and 10001 follow it.
    EXPECT_EQ(column(QStringLiteral("Select CER From CWDIR1 Where TT='202203' Order By CER")),
              (QStringList{QStringLiteral("记0005"), QStringLiteral("记0006"), QStringLiteral("记0007")}));
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where TT='202203' And CER='记0005' Order By KNO")),
              (QStringList{"1001", "2202"}));
    const QStringList renumbered = column(QStringLiteral("Select CER From CWBOOK1 Where TT='202203' And KNO='1403'"));
    ASSERT_EQ(renumbered.size(), 1);
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where TT='202203' And CER='%1' Order By KNO").arg(renumbered[0])),
              (QStringList{"100201", "1403"}));
    const QString other = renumbered[0] == QStringLiteral("记0006") ? QStringLiteral("记0007") : QStringLiteral("记0006");
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where TT='202203' And CER='%1' Order By KNO").arg(other)),
              (QStringList{"1001", "4001"}));
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("NU From CWBOOK1 Where TT='202203' And KNO='1403'")), 2);

    // Headers: operators by name, attachments, the first summary; a line without a summary
    // takes the voucher's.
    EXPECT_EQ(text(QStringLiteral("OPR0 From CWDIR1 Where TT='202201'")), QStringLiteral("102"));
    EXPECT_EQ(text(QStringLiteral("OPR1 From CWDIR1 Where TT='202201'")), QStringLiteral("101"));
    EXPECT_EQ(db.GetInt(QStringLiteral("PN From CWDIR1 Where TT='202201'")), 1);
    EXPECT_EQ(text(QStringLiteral("MRY From CWBOOK1 Where ye='1' And TT='202201' And KNO='1001'")), QStringLiteral("销售"));
    // Debit and credit lines: half a yuan is a debit, a credit is a credit line of its amount.
    EXPECT_EQ(db.GetInt(QStringLiteral("F From CWBOOK1 Where TT='202212' And KNO='1001'")), 1);
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("MY From CWBOOK1 Where TT='202212' And KNO='1001'")), 0.5);
    EXPECT_EQ(db.GetInt(QStringLiteral("F From CWBOOK1 Where TT='202212' And KNO='2001'")), -1);
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("MY From CWBOOK1 Where TT='202212' And KNO='2001'")), 0.5);

    // The list: both renumbered vouchers old → new, the voucher dated 2023, the balance of an
    // account the chart does not have; nothing about the parent account's balance.
    const QStringList listed = result.passedOver.value(2022);
    const QString all = listed.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("记5：凭证号已占用或超出范围，改为%1").arg(renumbered[0]))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("记10001：凭证号已占用或超出范围，改为%1").arg(other))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("日期“20230401”不在2022年度"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("科目9999"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("科目1002 "))) << all.toStdString();
    EXPECT_EQ(listed.size(), 4) << all.toStdString();
    QFile list(result.listFile);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(list.readAll()).contains(QStringLiteral("记10001")));
    EXPECT_TRUE(result.Message().startsWith(QStringLiteral("转换完毕，有4条数据未转换"))) << result.Message().toStdString();
}

TEST_F(KisConvertTest, WithoutUsersThePostersComeFirstThenThePreparers)
{
    KisBook book = kisSampleBook();
    book.withUsers = false;
    // Posters 张三 and 王会计, preparers 李四 and 张三.
    book.line(13, 2, QStringLiteral("记"), day(2022, 1, 6), QStringLiteral("1001"), 1, QStringLiteral("另一"), 0,
              QString(), 0, QStringLiteral("张三"), QStringLiteral("王会计"));
    book.line(13, 2, QStringLiteral("记"), day(2022, 1, 6), QStringLiteral("4001"), -1, QString(), 0, QString(), 0,
              QStringLiteral("张三"), QStringLiteral("王会计"));
    const CCwChgRunResult result = convert(book);
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
    QStringList rows[2];
    db.QueryColumns(QStringLiteral("Select OPNO, NA From %1 Order By OPNO").arg(COpr().GetTableName(0)), rows, 2);
    ASSERT_EQ(rows[0], (QStringList{"101", "102", "103"}));
    EXPECT_TRUE(rows[1].mid(0, 2).contains(QStringLiteral("张三")));
    EXPECT_TRUE(rows[1].mid(0, 2).contains(QStringLiteral("王会计")));
    EXPECT_EQ(rows[1][2], QStringLiteral("李四"));
    // Names on the vouchers find their codes.
    const QString maker = text(QStringLiteral("OPR0 From CWDIR1 Where TT='202201' And CER='记0001'"));
    EXPECT_EQ(maker, QStringLiteral("103"));
}

// A voucher's header takes the largest attachment count, preparer and poster of its lines,
// whichever line has them, and a line without a summary the largest summary of its voucher.
TEST_F(KisConvertTest, AVoucherTakesTheLargestHeaderFieldsOfItsLines)
{
    KisBook book = kisSampleBook();
    constexpr int kAttachments = 4;
    book.line(15, 20, QStringLiteral("记"), day(2022, 3, 20), QStringLiteral("1001"), 3, QString(), 0, QString(), 0,
              QStringLiteral("张三"), QStringLiteral("李四"));
    book.lines.rows.last()[kAttachments] = 5;
    book.line(15, 20, QStringLiteral("记"), day(2022, 3, 20), QStringLiteral("4001"), -3, QStringLiteral("收款"), 0,
              QString(), 0, QStringLiteral("李四"), QStringLiteral("张三"));
    book.lines.rows.last()[kAttachments] = 2;
    const CCwChgRunResult result = convert(book);
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
    // 李四 (102) is the larger name, on the second line as preparer and the first as poster.
    EXPECT_EQ(text(QStringLiteral("OPR0 From CWDIR1 Where TT='202203' And CER='记0020'")), QStringLiteral("102"));
    EXPECT_EQ(text(QStringLiteral("OPR1 From CWDIR1 Where TT='202203' And CER='记0020'")), QStringLiteral("102"));
    EXPECT_EQ(db.GetInt(QStringLiteral("PN From CWDIR1 Where TT='202203' And CER='记0020'")), 5);
    EXPECT_EQ(column(QStringLiteral("Select MRY From CWBOOK1 Where TT='202203' And CER='记0020' Order By KNO")),
              (QStringList{QStringLiteral("收款"), QStringLiteral("收款")}));
}

// A voucher's lines follow their entry numbers, not the order the file stores them in.
TEST_F(KisConvertTest, AVouchersLinesFollowTheirEntryNumbers)
{
    KisBook book = kisSampleBook();
    constexpr int kEntry = 8;
    book.line(15, 21, QStringLiteral("记"), day(2022, 3, 21), QStringLiteral("1001"), 3, QStringLiteral("后"));
    book.lines.rows.last()[kEntry] = 900;
    book.line(15, 21, QStringLiteral("记"), day(2022, 3, 21), QStringLiteral("4001"), -3, QStringLiteral("先"));
    book.lines.rows.last()[kEntry] = 800;
    const CCwChgRunResult result = convert(book);
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where TT='202203' And CER='记0021' Order By RN")),
              (QStringList{"4001", "1001"}));
}

TEST_F(KisConvertTest, TheCashierGetsItsOpeningsJournalAndOnlyItsAccounts)
{
    const CCwChgRunResult result = convert(kisSampleBook());
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
    const QString book = CCwBill::GetBookTableName(false, 2, 0);
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("MY From %1 Where ye='0' And KNO='100201'").arg(book)), 5000);
    QStringList rows[7];
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select T,TT,CER,F,MY,OPR0,RN From %1 Where ye='1' Order By RN").arg(book),
                              rows, 7),
              2);
    EXPECT_EQ(rows[0], (QStringList{"20220210", "20220211"}));
    EXPECT_EQ(rows[1], (QStringList{"202202", "202202"}));
    EXPECT_EQ(rows[2][0].trimmed(), QStringLiteral("银0003"));
    EXPECT_EQ(rows[3], (QStringList{"-1", "1"}));
    EXPECT_DOUBLE_EQ(rows[4][0].toDouble(), 200);
    // A handler who is no operator leaves the administrator.
    EXPECT_EQ(rows[5][0].trimmed(), QStringLiteral("101"));
    EXPECT_EQ(rows[5][1].trimmed(), QStringLiteral("101"));
    EXPECT_EQ(rows[6], (QStringList{"1", "2"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG20 Order By KNO")), (QStringList{"1002", "100201"}));
}

// The converted file as its administrator sees it: he logs in with the password typed for the
// run, the balance table shows the source's openings, and every voucher balances.
TEST_F(KisConvertTest, CrossCheckTheConvertedYear)
{
    const CCwChgRunResult result = convert(kisSampleBook());
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();

    COpr admin;
    ASSERT_EQ(CQordsSql::Select(admin, &db, 0, QStringLiteral("Where OPNO='101'")), 1);
    EXPECT_EQ(admin.GetStr(COpr::ColName).trimmed(), QStringLiteral("张三"));
    EXPECT_TRUE(admin.VerifyPassword(&db, QStringLiteral("ABC123")));
    EXPECT_FALSE(admin.VerifyPassword(&db, QStringLiteral("abc124")));

    const struct {
        const char* code;
        double balance; // in the account's direction
    } expected[] = {{"1001", 1000}, {"1002", 5000}, {"1122", 300}, {"4001", 6300}, {"2001", 0}};
    for (const auto& e : expected) {
        CQoPrj account;
        ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QString::fromLatin1(e.code), 0), 1) << e.code;
        QList<CQords> accounts{account};
        CCwBill ledger;
        ASSERT_EQ(ledger.QueryBalances(&db, QoAccountLedger, QString(), QString::fromLatin1(e.code), accounts), 1);
        const QString shown = accounts[0].GetStr(CQoPrj::ColNote).remove(u',').trimmed();
        EXPECT_NEAR(shown.toDouble(), e.balance, 0.005) << e.code << " " << shown.toStdString();
    }
    // The opening balances of the whole chart in each account's direction, with quantities.
    QList<CQords> chart;
    CQoPrj prototype;
    ASSERT_GT(CQordsSql::Select(prototype, &db, QoAccountLedger, QStringLiteral("Order By KNO"), &chart), 0);
    QList<CQords> openings;
    CCwBill openingLedger;
    ASSERT_EQ(openingLedger.QueryAccountOpeningBalances(&db, 1, QString(), QString(), CQoBookFilter(), chart, openings),
              chart.size());
    QMap<QString, QPair<double, double>> byAccount;
    for (const CQords& row : std::as_const(openings))
        byAccount.insert(row.GetStr(CCwBill::ColAccount).trimmed(),
                         {row.GetDouble(CCwBill::ColAmount), row.GetDouble(CCwBill::ColQuantity)});
    const struct {
        const char* code;
        double amount, quantity;
    } openingsExpected[] = {{"1001", 1000, 0}, {"1002", 5000, 0}, {"100201", 5000, 0}, {"1122", 300, 0},
                            {"1403", 0, 5},     {"2001", 0, 0},    {"2202", 0, 0},      {"4001", 6300, 0}};
    for (const auto& e : openingsExpected) {
        ASSERT_TRUE(byAccount.contains(QString::fromLatin1(e.code))) << e.code;
        EXPECT_NEAR(byAccount.value(QString::fromLatin1(e.code)).first, e.amount, 0.005) << e.code;
        EXPECT_NEAR(byAccount.value(QString::fromLatin1(e.code)).second, e.quantity, 1e-7) << e.code;
    }

    // Openings balance, and so does every voucher.
    EXPECT_NEAR(db.GetDouble(QStringLiteral("Sum(F*MY) From CWBOOK1 Where ye='0'")), 0, 0.005);
    QStringList sums[3];
    ASSERT_GT(db.QueryColumns(QStringLiteral("Select TT,CER,Sum(F*MY) From CWBOOK1 Where ye='1' Group By TT,CER"), sums, 3),
              0);
    for (int i = 0; i < sums[0].size(); ++i)
        EXPECT_NEAR(sums[2][i].toDouble(), 0, 0.005) << sums[0][i].toStdString() << sums[1][i].toStdString();
    EXPECT_EQ(sums[0].size(), 5);
    ExpectSoundConvertedYear(db, 2022);
}

TEST_F(KisConvertTest, ASourceThatIsNoKisFileFailsItsYearAndLeavesNoFile)
{
    CCwChgState state;
    CCwGrp set;
    set.SourceIndex = SourcePackageNumber(QStringLiteral("金蝶KIS"));
    set.SourceName = QStringLiteral("金蝶KIS");
    set.UnitName = QStringLiteral("单位丙");
    QFile text(dir.filePath(QStringLiteral("text.mdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no database");
    text.close();
    ASSERT_TRUE(kisSampleBook().Write(source));
    set.Files << text.fileName() << source;
    set.Years << 2021 << 2022;
    state.FoundSets << set;
    state.ChosenSet = 0;
    const QString folder = target + QStringLiteral("/单位丙");
    const CCwChgRunResult result = ConvertChosenSet(state, CQoConnInfo(), folder, QStringLiteral("abc123"));
    EXPECT_EQ(result.converted, QList<int>{2022});
    ASSERT_TRUE(result.failed.contains(2021));
    EXPECT_TRUE(result.failed.value(2021).contains(QStringLiteral("打开数据文件"))) << result.failed.value(2021).toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/2021.vqd")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/2022.vqd")));

    // A package whose converter is not there converts nothing and says so.
    state.FoundSets[0].SourceIndex = 19;
    state.FoundSets[0].Years = {2023};
    state.FoundSets[0].Files = {source};
    const CCwChgRunResult none = ConvertChosenSet(state, CQoConnInfo(), folder, QStringLiteral("abc123"));
    EXPECT_TRUE(none.converted.isEmpty());
    EXPECT_TRUE(none.failed.contains(2023));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/2023.vqd")));
}

// Summaries reach the new file as they are, quotes and bars included: they are bound, never
// pasted into a statement. One longer than the book's column is cut to it, not lost with its
// voucher, and listed.
TEST_F(KisConvertTest, SummariesAreKeptAsTheyAre)
{
    KisBook book = kisSampleBook();
    const QString summary = QStringLiteral("O'Neil|付款'); Delete From CWBOOK1; --");
    const QString longer = QString(120, u'长');
    book.line(14, 9, QStringLiteral("记"), day(2022, 2, 1), QStringLiteral("1001"), 4, summary);
    book.line(14, 9, QStringLiteral("记"), day(2022, 2, 1), QStringLiteral("4001"), -4, summary);
    book.line(14, 10, QStringLiteral("记"), day(2022, 2, 2), QStringLiteral("1001"), 5, longer);
    book.line(14, 10, QStringLiteral("记"), day(2022, 2, 2), QStringLiteral("4001"), -5, longer);
    const CCwChgRunResult result = convert(book);
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
    EXPECT_EQ(column(QStringLiteral("Select MRY From CWBOOK1 Where TT='202202' And CER='记0009' Order By KNO")),
              (QStringList{summary, summary}));
    EXPECT_EQ(text(QStringLiteral("MRY From CWDIR1 Where TT='202202' And CER='记0009'")), summary);
    EXPECT_GT(db.GetInt(QStringLiteral("Count(*) From CWBOOK1 Where TT='202201'")), 0);
    EXPECT_EQ(column(QStringLiteral("Select MRY From CWBOOK1 Where TT='202202' And CER='记0010' Order By KNO")),
              (QStringList{longer.left(100), longer.left(100)}));
    const QString all = result.passedOver.value(2022).join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("凭证 202202 记0010：摘要超过100字，已截短"))) << all.toStdString();
    EXPECT_EQ(result.passedOver.value(2022).size(), 5) << all.toStdString();
}

// A set without balances, vouchers or journal is listed with its first year only, and its
// file gets the chart, the operators and the groups.
TEST_F(KisConvertTest, AnEmptySetGivesTheChartAlone)
{
    KisBook book(QStringLiteral("单位甲"), 2021);
    book.users.rows << QVariantList{QStringLiteral("张三")};
    book.account(QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("D"));
    book.account(QStringLiteral("2001"), QStringLiteral("短期借款"), QStringLiteral("C"));
    const CCwChgRunResult result = convert(book, {2021});
    EXPECT_EQ(found.Years, QList<int>{2021});
    ASSERT_EQ(result.converted, QList<int>{2021}) << result.failed.value(2021).toStdString();
    EXPECT_TRUE(result.passedOver.isEmpty());
    EXPECT_EQ(result.Message(), QStringLiteral("转换完毕！"));
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")), (QStringList{"1001", "2001"}));
    EXPECT_EQ(db.GetInt(QStringLiteral("Count(*) From CWBOOK1")), 0);
    EXPECT_EQ(db.GetInt(QStringLiteral("Count(*) From CWPRG20")), 0);
    EXPECT_EQ(text(QStringLiteral("NA From %1 Where OPNO='101'").arg(COpr().GetTableName(0))), QStringLiteral("张三"));
}

// One voucher line of a corrupted set names period 2^31-1: the set still lists only the years
// its books reach from the year it was set up, and converting its first year lists that line
// instead of turning it into thousands of years.
TEST_F(KisConvertTest, AStrayPeriodListsNoYearsAndIsTold)
{
    KisBook book = kisSampleBook();
    book.line(2147483647, 9, QStringLiteral("记"), QDate(2021, 5, 1), QStringLiteral("1001"), 1, QStringLiteral("损坏"));
    book.balance(-3, QStringLiteral("1001"), 1);
    const CCwChgRunResult result = convert(book, {2021});
    EXPECT_EQ(found.Years, (QList<int>{2021, 2022, 2023}));
    ASSERT_EQ(result.converted, QList<int>{2021}) << result.failed.value(2021).toStdString();
    const QString listed = result.passedOver.value(2021).join(u'\n');
    EXPECT_TRUE(listed.contains(QStringLiteral("GlVch：1行的会计期间不在2021年至2071年内，未转换"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("GLBal：1行的会计期间不在2021年至2071年内，未转换"))) << listed.toStdString();
}

// A voucher of the set that does not balance, or stands on an account with sub-accounts, is
// listed with its reason and not written; the set's other vouchers are.
TEST_F(KisConvertTest, HostileVouchersAreListedAndNotWritten)
{
    KisBook book = kisSampleBook();
    book.line(14, 11, QStringLiteral("记"), day(2022, 2, 3), QStringLiteral("1001"), 7, QStringLiteral("不平"));
    book.line(14, 11, QStringLiteral("记"), day(2022, 2, 3), QStringLiteral("4001"), -6, QStringLiteral("不平"));
    book.line(14, 12, QStringLiteral("记"), day(2022, 2, 4), QStringLiteral("1002"), 3, QStringLiteral("上级"));
    book.line(14, 12, QStringLiteral("记"), day(2022, 2, 4), QStringLiteral("4001"), -3, QStringLiteral("上级"));
    const CCwChgRunResult result = convert(book);
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
    const QString all = result.passedOver.value(2022).join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("记-11：借贷不平衡"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("记-12：第1行科目“1002”不是末级科目"))) << all.toStdString();
    EXPECT_EQ(result.passedOver.value(2022).size(), 6) << all.toStdString();
    EXPECT_EQ(db.GetInt(QStringLiteral("Count(*) From CWBOOK1 Where TT='202202' And ye='1'")), 0);
    EXPECT_EQ(db.GetInt(QStringLiteral("Count(*) From CWDIR1 Where TT='202202'")), 0);
    EXPECT_EQ(column(QStringLiteral("Select Distinct TT From CWDIR1 Order By TT")), (QStringList{"202201", "202203", "202212"}));
    ExpectSoundConvertedYear(db, 2022);
}

// An item code the source repeats is listed and read once; the class keeps its other items and
// the balance and lines still name theirs.
TEST_F(KisConvertTest, ARepeatedItemCodeIsListedAndTheClassKept)
{
    KisBook book = kisSampleBook();
    QVariantList repeated;
    for (const QVariantList& row : std::as_const(book.items.rows)) {
        if (row.value(1).toString() == u"A1")
            repeated = row;
    }
    ASSERT_FALSE(repeated.isEmpty());
    repeated[2] = QStringLiteral("重复的");
    book.items.rows << repeated;
    const CCwChgRunResult result = convert(book);
    ASSERT_EQ(result.converted, QList<int>{2022}) << result.failed.value(2022).toStdString();
    EXPECT_EQ(column(QStringLiteral("Select NT From CWPRG_FZ0 Order By KNO")), (QStringList{"A1", "B2"}));
    // Which of the two rows comes first is the source's order; either way one is listed.
    const QStringList listed = result.passedOver.value(2022).filter(QStringLiteral("项目A1“"));
    EXPECT_EQ(listed.size(), 1) << result.passedOver.value(2022).join(u'\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("K0 From CWBOOK1 Where ye='1' And KNO='1122'")), QStringLiteral("01"));
    ExpectSoundConvertedYear(db, 2022);
}
