/*
 * Runs the A9 reader against small Access files built from sample tables, first as a probe that
 * lists sets, then as a full conversion of one year. A conversion test writes a file, hands its
 * path and table prefix to convertSet, and then queries the resulting year database through the
 * fixture's db. The notes on what was not taken over end up in passedOver, which
 * passedOverMatching counts. The queries make sense only after convertSet has returned true,
 * because only then is db open on the new year.
 */
#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/SampleSourceBooks.h"

namespace {

using sample_books::a9Tables;
using sample_books::kA9Information;

// Fills in by hand what a probe would have found (source number, prefix and unit name), so that a
// conversion can be tested without probing first.
class A9 : public AccessImporterTest {
protected:
    // Converts the year of the file with the prefix as the found set's; false when the run
    // refused the year.
    bool convertSet(const QString& path, const QString& prefix, int year)
    {
        CQodbs src;
        EXPECT_TRUE(OpenAccessSource(src, path, nullptr));
        CCwChg run;
        run.SourceIndex = SourcePackageNumber(QStringLiteral("A9"));
        run.SetCode = prefix;
        run.UnitName = QStringLiteral("A9单位");
        // The fixture's handle is let go before the run and opened again below on the year file,
        // so a refused year leaves it closed.
        db.Close();
        const CCwChgRunResult result =
            RunConversion(unitFolder, {year}, QStringLiteral("abc123"), [&](CQodbs* target, int y, QStringList& left) {
                return run.ConvertA9(&src, target, y, left);
            });
        // Exactly the requested year must be reported as converted; an empty list counts as a
        // refusal.
        if (result.converted != QList<int>{year})
            return false;
        passedOver = result.passedOver.value(year);
        return db.Open(unitFolder + QStringLiteral("/%1.vqd").arg(year), CQoConnInfo(QoDbLocal));
    }
};

} // namespace

TEST_F(A9, TheSetsPrefixIsFoundAndItsYearsListed)
{
    const QString path = write(QStringLiteral("a9/a9.mdb"), a9Tables(QStringLiteral("ZT001_"), kA9Information));
    // The first year after the current year: no set.
    write(QStringLiteral("b9/late.mdb"),
          a9Tables(QStringLiteral("ZT002_"), {{"DWMC", QStringLiteral("晚")}, {"QYKJN", "2024"}, {"DQKJN", "2023"}}));
    // A file without an information table.
    write(QStringLiteral("c9/other.mdb"), {a9Tables(QStringLiteral("ZT003_"), kA9Information).at(1)});

    CCwChg run;
    run.ProbeSources(0, dir.path(), nullptr);
    // Asserted rather than expected, since first() on an empty list is invalid.
    ASSERT_EQ(run.FoundSets.size(), 1);
    const CCwGrp& set = run.FoundSets.first();
    EXPECT_EQ(SourcePackageOf(set), QStringLiteral("A9"));
    EXPECT_EQ(set.SourceName, QStringLiteral("A9"));
    EXPECT_EQ(set.SetCode, QStringLiteral("ZT001_"));
    EXPECT_EQ(set.UnitName, QStringLiteral("A9单位"));
    EXPECT_EQ(set.Years, (QList<int>{2022, 2023}));
    // Files runs parallel to Years: both years lie in one file, so its path stands twice.
    EXPECT_EQ(set.Files, (QStringList{path, path}));
}

TEST_F(A9, AYearConvertsThroughThePrefix)
{
    const QString path = write(QStringLiteral("a9/a9.mdb"), a9Tables(QStringLiteral("ZT001_"), kA9Information));
    ASSERT_TRUE(convertSet(path, QStringLiteral("ZT001_"), 2023));

    EXPECT_EQ(column(QStringLiteral("Select NA||'/'||T1||'/'||KJ From SysTab")),
              QStringList{QStringLiteral("A9单位/法人甲/联系人乙")});
    // The voucher check further down relies on these codes: 102:101 there means operator 102 in
    // OPR0 and 101 in OPR1.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")),
              (QStringList{QStringLiteral("101李四"), QStringLiteral("102张三")}));
    EXPECT_EQ(text(QStringLiteral("Select NA From Wbt Where KNO='US'")), QStringLiteral("美元"));

    // Accounts: YEFX 1 is credit; a known currency name sets the currency, an unknown none.
    const struct {
        const char* code;
        int direction;
        const char* currency;
        int quantity;
    } accounts[] = {{"100201", 1, "US", 0}, {"100202", 1, "", 0}, {"1403", 1, "", 1}, {"2001", -1, "", 0}};
    for (const auto& a : accounts) {
        CQoPrj account;
        ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QString::fromLatin1(a.code), 0), 1) << a.code;
        EXPECT_EQ(account.GetLong(CQoPrj::ColDirection), a.direction) << a.code;
        EXPECT_EQ(account.GetStr(CQoPrj::ColCurrency).trimmed(), QString::fromLatin1(a.currency)) << a.code;
        // The first character of an empty string is the terminating zero, so the attribute is
        // expected as 1 for 100201 alone.
        EXPECT_EQ(account.GetAttribute(7), *a.currency ? 1 : 0) << a.code;
        EXPECT_EQ(account.GetAttribute(6), a.quantity) << a.code;
    }

    // Openings of the year on leaves only, in the account's direction.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||F||':'||Cast(MY As Integer) From CWBOOK1 Where ye=0 Order By KNO")),
              (QStringList{"1001:1:500", "100201:1:300", "2001:-1:200", "4001:-1:600"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("期初余额“1002”：不是末级科目")), 1);
    // Account 1002 has no opening row of its own, yet shows the 300 written on its leaf 100201.
    // Debits of 500 + 300 equal credits of 200 + 600.
    const QHash<QString, double> openings = openingBalances({"1001", "1002", "2001", "4001"});
    EXPECT_DOUBLE_EQ(openings.value("1001"), 500);
    EXPECT_DOUBLE_EQ(openings.value("1002"), 300);
    EXPECT_DOUBLE_EQ(openings.value("2001"), 200);
    EXPECT_DOUBLE_EQ(openings.value("4001"), 600);

    // Vouchers of the year; the number past 9999 takes the month's next one.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER||':'||T||':'||OPR0||':'||OPR1 From CWDIR1 Order By CER")),
              (QStringList{QStringLiteral("202302记0003:20230205:102:101"),
                           QStringLiteral("202302记0004:20230206:101:101")}));
    // The voucher numbered 12345 became 0004, following 0003 in the same month, and its old number
    // survives only in this note.
    EXPECT_EQ(passedOverMatching(QStringLiteral("记12345")), 1);
    // The foreign amount of 15 belongs to the line on 100201, the account with currency US; the
    // line on 1001 carries 0.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||F||':'||Cast(WB As Integer) From CWBOOK1 Where ye=1 And CER='记0003' "
                                    "Order By RN")),
              (QStringList{"1001:1:0", "100201:-1:15"}));
    EXPECT_TRUE(unbalancedVouchers().isEmpty()) << unbalancedVouchers().join(u',').toStdString();

    // Twelve journals are 01 to 12; rows without a type or with number 0 have no number.
    const QStringList journals = column(QStringLiteral("Select KNO From CWPRG20 Order By KNO"));
    ASSERT_EQ(journals.size(), 12);
    // Codes are as wide as the count needs, so twelve journals take two digits and text order
    // matches number order.
    EXPECT_EQ(journals.first(), QStringLiteral("01"));
    EXPECT_EQ(journals.last(), QStringLiteral("12"));
    // A row without a voucher number shows two colons in a row. CER must be empty text there, as
    // joining a null would make the whole result null.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||ye||':'||CER||':'||Cast(MY As Integer) From CWBOOK2 Order By ye,RN")),
              (QStringList{"01:0::1000", QStringLiteral("01:1:记0003:100"), "01:1::20", "02:1::5"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("（999）")), 1);
}

TEST_F(A9, NineJournalsAndAOneRowInformationTable)
{
    const QString path = write(QStringLiteral("a9/a9.mdb"),
                               a9Tables(QStringLiteral("ZT001_"), {{"DWMC", QStringLiteral("单行单位")}}, 9));
    ASSERT_TRUE(convertSet(path, QStringLiteral("ZT001_"), 2023));
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("单行单位"));
    const QStringList journals = column(QStringLiteral("Select KNO From CWPRG20 Order By KNO"));
    // Nine journals need one digit, so no leading zero is added.
    EXPECT_EQ(journals, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

// The prefix reaches every statement's table names: one that names no set of the file, or is
// more than a name, is not used and the year is not converted.
TEST_F(A9, APrefixThatIsNoSetOfTheFileIsRefused)
{
    const QString path = write(QStringLiteral("a9/a9.mdb"), a9Tables(QStringLiteral("ZT001_"), kA9Information));
    // The first prefix is well formed but absent from the file; the other two start with the real
    // set's prefix and carry further SQL text.
    for (const char* prefix : {"ZT009_", "ZT001_ZTSDXX;", "ZT001_KMDM Where 1=0 Union Select * From ZT001_"})
        EXPECT_FALSE(convertSet(path, QString::fromLatin1(prefix), 2023)) << prefix;
    // Checked after all three attempts: a refused year must leave no year file behind.
    EXPECT_FALSE(QFileInfo::exists(unitFolder + QStringLiteral("/2023.vqd")));
}
