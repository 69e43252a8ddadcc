/*
 * Checks the conversion of 金算盘 books, which come as Access files and not from a server. The tests
 * write the tables of jspTables to an .mdb file, some with vouchers added, then probe the folder
 * or convert one year with convertFile. What was written is read back from the target through text
 * and column, and what was refused is counted in passedOver. The account keys in the added rows
 * rest on the sample tables, so the two have to change together.
 */
#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/SampleSourceBooks.h"

#include <QFile>

namespace {

using sample_books::jspTables;

class Jinsuanpan : public AccessImporterTest {
protected:
    // Hands convert a lambda, because ConvertJinsuanpan takes the source besides the target, year
    // and list that convert supplies. The lambda holds src by reference, so src has to live until
    // convert returns.
    void convertFile(const QString& path, int year)
    {
        CQodbs src;
        // A failed ASSERT leaves this helper only and not the test that called it; the checks
        // after the call still run.
        ASSERT_TRUE(OpenAccessSource(src, path, nullptr));
        convert(year, [&](CQodbs* target, int y, QStringList& left) {
            return CCwChg::ConvertJinsuanpan(&src, target, y, left);
        });
    }
};

} // namespace

TEST_F(Jinsuanpan, OneFileHoldsTheStartYearAndTheVouchersYears)
{
    const QString path = write(QStringLiteral("jsp/账套.mdb"), jspTables());
    // A file with the right ending and the wrong content: the probe has to pass it by and still
    // list the real one.
    QFile other(dir.filePath(QStringLiteral("jsp/说明.mdb")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not an Access file");
    // Closed before the probe, so that the text is in the file and not in a buffer.
    other.close();
    CCwChg run;
    // The books lie in the folder jsp while the search starts one level up, so subfolders have to
    // be searched too.
    run.ProbeSources(0, dir.path(), nullptr);
    ASSERT_EQ(run.FoundSets.size(), 1);
    const CCwGrp& set = run.FoundSets.first();
    EXPECT_EQ(SourcePackageOf(set), QStringLiteral("金算盘"));
    EXPECT_EQ(set.SourceName, QStringLiteral("金算盘"));
    EXPECT_EQ(set.UnitName, QStringLiteral("金算盘单位"));
    EXPECT_EQ(set.Years, (QList<int>{2021, 2022, 2023}));
    // One path per year, as one file holds all three years.
    EXPECT_EQ(set.Files, (QStringList{path, path, path}));
}

TEST_F(Jinsuanpan, AYearConvertsByTheSourcesKeys)
{
    const QString path = write(QStringLiteral("jsp/账套.mdb"), jspTables());
    convertFile(path, 2023);

    EXPECT_EQ(column(QStringLiteral("Select NA||'/'||T1||'/'||KJ From SysTab")),
              QStringList{QStringLiteral("金算盘单位/法人甲/主管乙")});
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")),
              (QStringList{QStringLiteral("101张三"), QStringLiteral("102李四")}));
    EXPECT_EQ(text(QStringLiteral("Select NA From Wbt Where KNO='USD'")), QStringLiteral("美元"));
    // USD is carried over, while 人民币 must get no row under RMB.
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From Wbt Where NA='人民币' And KNO='RMB'")), QStringLiteral("0"));

    // Items and the class group row; hyphens dropped from codes.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ3")), QStringList{"C01"});
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO='04'")), QStringLiteral("其它公用科目(E)"));
    // A group 05 would mean that a further class got through besides the one in 04.
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWPRG_FZ_GRP Where KNO='05'")), QStringLiteral("0"));

    // Accounts: 1 is debit, 0 and 2 credit; a quantity flag of -1 sets quantities.
    const struct {
        const char* code;
        // 1 for debit and -1 for credit, as the target stores it; the source's 0 and 2 both end as
        // -1.
        int direction;
        int quantity;
        // The auxiliary groups that must be on; those from 0 to 5 not named here must be off.
        QList<int> groups;
    } accounts[] = {
        {"100201", 1, 1, {}}, {"1122", 1, 0, {3}}, {"2001", -1, 0, {}}, {"4001", -1, 0, {}}, {"5001", 1, 0, {0, 4}},
    };
    for (const auto& a : accounts) {
        CQoPrj account;
        ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QString::fromLatin1(a.code), 0), 1) << a.code;
        EXPECT_EQ(account.GetLong(CQoPrj::ColDirection), a.direction) << a.code;
        // The source's flag of -1 has to arrive as 1, so a plain copy of the value would fail for
        // 100201.
        EXPECT_EQ(account.GetAttribute(6), a.quantity) << a.code;
        for (int g = 0; g < 6; ++g)
            EXPECT_EQ(account.GetAuxiliaryModeAt(g), a.groups.contains(g) ? 1 : 0) << a.code << ' ' << g;
    }

    // Every daily row before the year is an opening row; a credit is a negative debit.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||F||':'||Cast(MY As Integer)||':'||K3 From CWBOOK1 Where ye=0 "
                                    "Order By KNO,MY")),
              (QStringList{"1001:1:10:", "1001:1:50:", "1001:1:100:", "1122:1:70:C01", "2001:1:-50:"}));
    // An opening on account 999, which the file lacks, is listed once and has no row above.
    EXPECT_EQ(passedOverMatching(QStringLiteral("（999）")), 1);
    // The three rows of 1001 add up: 10 + 50 + 100 = 160. The -50 on 2001 comes back as 50, as the
    // account's own direction is credit.
    const QHash<QString, double> openings = openingBalances({"1001", "1122", "2001"});
    EXPECT_DOUBLE_EQ(openings.value("1001"), 160);
    EXPECT_DOUBLE_EQ(openings.value("1122"), 70);
    EXPECT_DOUBLE_EQ(openings.value("2001"), 50);

    // Vouchers in the date's month; the second number 5 of March moves on; an unknown
    // operator is the administrator.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER||':'||OPR0||':'||OPR1||':'||PN From CWDIR1 Order By CER")),
              (QStringList{QStringLiteral("202303JI0005:101:102:2"), QStringLiteral("202303JI0006:101:101:0")}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("改为JI0006")), 1);
    // Sorting by CER first keeps the lines of the two vouchers apart. Only the line on 5001 has
    // items, 01 in group 0 and P1 in group 4, the two groups its account carries.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||F||':'||K0||':'||K4 From CWBOOK1 Where ye=1 Order By CER,RN")),
              (QStringList{"5001:1:01:P1", "1001:-1::", "1001:1::", "4001:-1::"}));
    EXPECT_TRUE(unbalancedVouchers().isEmpty()) << unbalancedVouchers().join(u',').toStdString();
    expectSoundYear(2023);
}

TEST_F(Jinsuanpan, TheStartYearCarriesBalancesOnly)
{
    const QString path = write(QStringLiteral("jsp/账套.mdb"), jspTables());
    convertFile(path, 2021);
    // The query has no filter on ye, so voucher lines would show up as well; the single row proves
    // that there are none.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||Cast(MY As Integer) From CWBOOK1")), QStringList{"1001:10"});
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWDIR1")), QStringLiteral("0"));
}

// A voucher whose type has no class is numbered without letters; a voucher with lines on an
// account the file does not have is listed once and not written, though its other lines balance.
TEST_F(Jinsuanpan, UnknownKeysAreLeftOutOrGoWithoutTheirPart)
{
    QList<JetTable> tables = jspTables();
    // An unset QVariant stands for a column without a value in the added rows.
    const QVariant none;
    // By reference, so the rows go into the list that is written to the file below.
    for (JetTable& t : tables) {
        // Voucher 4 is number 1 of type 7, which has no class. Voucher 5 is number 7 of type 1,
        // reported below as JI7.
        if (t.name == u"Voucher")
            t.rows << QVariantList{4, 7, 1, 2023, 5, "2023-05-01", 0, 1, 2}
                   << QVariantList{5, 1, 7, 2023, 5, "2023-05-02", 0, 1, 2};
        // Key 101 is account 1001 and 106 is 4001; the 1 or 2 after the summary is debit or
        // credit. Voucher 5 has 3.0 each way on known accounts and 4.0 each way on 999, so
        // dropping the unknown lines would leave a voucher that balances and looks complete.
        if (t.name == u"VoucherDetail")
            t.rows << QVariantList{4, 1, none, none, none, none, none, 101, QStringLiteral("无类"), 1, 9.0, 0.0, 0.0}
                   << QVariantList{4, 2, none, none, none, none, none, 106, QStringLiteral("无类"), 2, 9.0, 0.0, 0.0}
                   << QVariantList{5, 1, none, none, none, none, none, 101, QStringLiteral("缺科目"), 1, 3.0, 0.0, 0.0}
                   << QVariantList{5, 2, none, none, none, none, none, 106, QStringLiteral("缺科目"), 2, 3.0, 0.0, 0.0}
                   << QVariantList{5, 3, none, none, none, none, none, 999, QStringLiteral("缺科目"), 1, 4.0, 0.0, 0.0}
                   << QVariantList{5, 4, none, none, none, none, none, 999, QStringLiteral("缺科目"), 2, 4.0, 0.0, 0.0};
    }
    convertFile(write(QStringLiteral("jsp/账套.mdb"), tables), 2023);
    EXPECT_EQ(column(QStringLiteral("Select TT||':'||CER From CWDIR1 Where TT='202305'")), QStringList{"202305:0001"});
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where TT='202305' Order By RN")), (QStringList{"1001", "4001"}));
    // The opening on 999 and the voucher, once.
    EXPECT_EQ(passedOverMatching(QStringLiteral("科目（999）不存在")), 2);
    // The voucher is named by its own number 7, unpadded, and listed once although two of its
    // lines use the account.
    EXPECT_EQ(passedOverMatching(QStringLiteral("凭证 202305 JI7：科目（999）不存在，未转换")), 1);
}

// A voucher that does not balance and one on an account with sub-accounts are listed and not
// written; the directory row of a written voucher has its last line's summary.
TEST_F(Jinsuanpan, VouchersTheBookCannotHoldAreListedAndNotWritten)
{
    QList<JetTable> tables = jspTables();
    const QVariant none;
    for (JetTable& t : tables) {
        if (t.name == u"Voucher")
            t.rows << QVariantList{4, 1, 1, 2023, 6, "2023-06-01", 0, 1, 2} << QVariantList{5, 1, 2, 2023, 6, "2023-06-02", 0, 1, 2}
                   << QVariantList{6, 1, 3, 2023, 6, "2023-06-03", 0, 1, 2};
        // Voucher 4 has 30 against 20. Voucher 5 balances at 10, but key 102 is account 1002,
        // which has the child 100201. Voucher 6 is the one to be written, 5 against 5, with a
        // different summary on each line.
        if (t.name == u"VoucherDetail")
            t.rows << QVariantList{4, 1, none, none, none, none, none, 101, QStringLiteral("差额"), 1, 30.0, 0.0, 0.0}
                   << QVariantList{4, 2, none, none, none, none, none, 106, QStringLiteral("差额"), 2, 20.0, 0.0, 0.0}
                   << QVariantList{5, 1, none, none, none, none, none, 102, QStringLiteral("上级"), 1, 10.0, 0.0, 0.0}
                   << QVariantList{5, 2, none, none, none, none, none, 106, QStringLiteral("上级"), 2, 10.0, 0.0, 0.0}
                   << QVariantList{6, 1, none, none, none, none, none, 101, QStringLiteral("收款"), 1, 5.0, 0.0, 0.0}
                   << QVariantList{6, 2, none, none, none, none, none, 106, QStringLiteral("结转"), 2, 5.0, 0.0, 0.0};
    }
    convertFile(write(QStringLiteral("jsp/账套.mdb"), tables), 2023);
    // The voucher keeps its number 3 though 1 and 2 were refused, so the gap stays.
    EXPECT_EQ(column(QStringLiteral("Select CER||':'||MRY From CWDIR1 Where TT='202306'")), QStringList{"JI0003:结转"});
    EXPECT_EQ(passedOverMatching(QStringLiteral("借贷不平衡")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("“1002”不是末级科目")), 1) << passedOver.join(u'\n').toStdString();
    // The class's group keeps the kind of the other public groups.
    CQoPrj group;
    ASSERT_EQ(group.FindByTypeCode(&db, QoAccountGroups, QStringLiteral("04"), 0), 1);
    EXPECT_EQ(group.GetAttribute(1), 9);
    expectSoundYear(2023);
}
