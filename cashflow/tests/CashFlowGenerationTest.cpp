/*
 * Checks how voucher lines become cash-flow records. The first two tests work in memory with links
 * built by the helpers below: a link ties an account and direction to an item, and a group of
 * lines yields records, a cash total and an error text. The CashFlowCoreTest cases then read the
 * links from a data file, where missing links, unreadable links and several units in one voucher
 * matter, and finally go through the saving of a voucher. BuildVoucherCashFlow replaces its input
 * lines with the records, so the tests fill the list again before each call.
 */
#include "CashFlowCoreFixture.h"

namespace {

// The direction f is 1 for debit and -1 for credit. A cash account has no item, and hide is set on
// the link that takes part in direct payments.
CQoCashFlowLink pattern(const QString& account, int f, const QString& item = QString(), int hide = 0)
{
    CCwBill p;
    p.SetAccountCodes(account);
    p.GetLong(CCwBill::ColDirection) = f;
    return {p, item, hide};
}

// Cash 1001/1002, items: 111 from 4001 credit (direct payment), 114 from 1122 credit and 2302
// credit, 121 from 5001 debit.
CQoCashFlowLinks standardLinks()
{
    CQoCashFlowLinks links;
    // The direction of a cash link does not restrict it: in the case "bank to cash" the credit on
    // 1002 still counts as cash although its pattern has 1.
    links.cash << pattern("1001", 1) << pattern("1002", 1);
    links.items << pattern("4001", -1, "111", 1) << pattern("1122", -1, "114") << pattern("2302", -1, "114")
                << pattern("5001", 1, "121");
    return links;
}

// The class matters for budget lines: the cases give 7 and 8 to lines that must be left out of the
// records.
CCwBill cfLine(const QString& account, int f, double amount, int accountClass = 0, const QString& unit = QString())
{
    CCwBill l;
    l.SetUnit(unit);
    l.GetStr(CCwBill::ColAccount) = account;
    l.GetLong(CCwBill::ColDirection) = f;
    l.GetDouble(CCwBill::ColAmount) = amount;
    l.GetLong(CCwBill::ColClass) = accountClass;
    return l;
}

// "item:signed amount" of each record.
QStringList flows(const QList<CQords>& records)
{
    // In a built record the account column holds the item code. The sign comes from the direction,
    // so an outflow of 100 on 121 reads "121:-100". QString::number keeps six significant digits
    // here, so finer differences would not show.
    QStringList out;
    for (const CQords& r : records)
        out << r.GetStr(CCwBill::ColAccount) + u':'
                + QString::number(r.GetLong(CCwBill::ColDirection) * r.GetDouble(CCwBill::ColAmount));
    return out;
}

} // namespace

TEST(CashFlowBuild, OneGroupOfLines)
{
    struct Case {
        const char* name;
        QList<CQords> lines;
        bool administrative;
        bool carryForward;
        int result;
        QStringList records;
        double cash;
        const char16_t* error;
    };
    // A difference of .0009 between debit and credit passes and .0011 does not. Without a cash
    // line, an administrative list pairs expense with direct funding: debits of 70 and 50 against
    // a credit of 100 on 4001 give 70 whole, then 30 of the 50, and 111:100. An enterprise list or
    // a carry-forward voucher gives no records for such lines, yet still succeeds.
    const Case cases[] = {
        {"unbalanced by .0011", {cfLine("1001", 1, 100.0011), cfLine("1122", -1, 100)}, true, false, 0, {}, 0,
         u"凭证借、贷不平"},
        {"off by .0009", {cfLine("1001", 1, 100.0009), cfLine("1122", -1, 100)}, true, false, 1, {"114:100"}, 100.0009, u""},
        {"bank to cash", {cfLine("1001", 1, 50), cfLine("1002", -1, 50)}, true, false, 1, {}, 0, u""},
        {"receipt of two items",
         {cfLine("1001", 1, 100), cfLine("4001", -1, 60), cfLine("1122", -1, 40)}, true, false, 1, {"111:60", "114:40"}, 100, u""},
        {"a line on no link",
         {cfLine("1001", 1, 100), cfLine("4001", -1, 60), cfLine("2001", -1, 40)}, true, false, 0, {}, 100,
         u"凭证中的科目：2001的贷方\n没有被设置成现金流量项目，或者此科目不能在收款、付款凭证中使用。"},
        {"budget lines take no part",
         {cfLine("1001", 1, 100), cfLine("4001", -1, 100), cfLine("8001", 1, 100, 8), cfLine("8101", -1, 100, 7)}, true, false,
         1, {"111:100"}, 100, u""},
        {"direct payment", {cfLine("5001", 1, 100), cfLine("4001", -1, 100)}, true, false, 1, {"121:-100", "111:100"}, 0, u""},
        {"direct payment matched by the first outflow",
         {cfLine("5001", 1, 100), cfLine("4001", -1, 100), cfLine("5001", 1, 50), cfLine("2001", -1, 50)}, true, false, 1,
         {"121:-100", "111:100"}, 0, u""},
        {"direct payment cut",
         {cfLine("5001", 1, 70), cfLine("5001", 1, 50), cfLine("4001", -1, 100), cfLine("2001", -1, 20)}, true, false, 1,
         {"121:-70", "121:-30", "111:100"}, 0, u""},
        {"enterprise list", {cfLine("5001", 1, 100), cfLine("4001", -1, 100)}, false, false, 1, {}, 0, u""},
        {"carry-forward voucher", {cfLine("5001", 1, 100), cfLine("4001", -1, 100)}, true, true, 1, {}, 0, u""},
    };
    const CQoCashFlowLinks links = standardLinks();
    for (const Case& c : cases) {
        // The outputs start with leftover values, a blank record, -1 and "old", so a call that
        // does not reset them fails the comparison.
        QList<CQords> records{CCwBill()};
        double cash = -1;
        QString error = QStringLiteral("old");
        EXPECT_EQ(BuildGroupCashFlow(c.administrative, c.carryForward, links, c.lines, records, cash, error), c.result)
            << c.name;
        EXPECT_EQ(flows(records), c.records) << c.name;
        EXPECT_EQ(error, QString::fromUtf16(c.error)) << c.name;
        // The cash total is checked on success alone; a refused group promises nothing about it.
        if (c.result) {
            EXPECT_NEAR(cash, c.cash, 1e-9) << c.name;
        }
    }
}

// The most specific link wins; between equal patterns the later one; an item link needs the
// line's direction.
TEST(CashFlowBuild, MatchingPrefersTheMostSpecificLink)
{
    const QList<CQoCashFlowLink> links{pattern("5", 1, "A"), pattern("5001", 1, "B"), pattern("50", 1, "C"),
                                       pattern("5001\\B001", 1, "D"), pattern("5001", 1, "E"), pattern("5001", -1, "F")};
    struct Case {
        const char* account;
        int f;
        const char* item;
    };
    // 500101 fits 5, 50 and both debit links on 5001; the longest wins, and of the equal pair the
    // later one, E. 5002 falls back to 50 and 5101 to 5. The credit on 5001 takes F because the
    // direction differs, and 6001 fits nothing and gives a null pointer.
    for (const Case& c : {Case{"500101", 1, "E"}, Case{"5002", 1, "C"}, Case{"5101", 1, "A"}, Case{"5001\\B0012", 1, "D"},
                          Case{"5001", -1, "F"}, Case{"6001", 1, ""}}) {
        CCwBill l = cfLine(QString(), c.f, 1);
        l.SetAccountCodes(QString::fromLatin1(c.account));
        const CQoCashFlowLink* found = MatchCashFlowLink(l, links, true);
        EXPECT_EQ(found ? found->item : QString(), QString::fromLatin1(c.item)) << c.account;
    }
}

TEST_P(CashFlowCoreTest, VoucherRecordsNeedTheLinks)
{
    QList<CQords> lines{cfLine("1001", 1, 100), cfLine("4001", -1, 100)};
    // An administrative file without links is let through with no records, so vouchers can be
    // saved before the links exist. The enterprise style below refuses the same lines.
    EXPECT_EQ(BuildVoucherCashFlow(&db, true, false, lines), 1) << "links not set up yet";
    EXPECT_TRUE(lines.isEmpty());
    lines = {cfLine("1001", 1, 100), cfLine("4001", -1, 100)};
    EXPECT_EQ(BuildVoucherCashFlow(&db, false, false, lines), 0);
    EXPECT_EQ(error(), QStringLiteral("没有设置现金和现金等价物对应的会计科目！"));
    // With a cash account in place the check moves on to the item links, hence the different
    // message.
    storeLink(Link(0, QString(), 1, QStringLiteral("1001")));
    EXPECT_EQ(BuildVoucherCashFlow(&db, false, false, lines), 0);
    EXPECT_EQ(error(), QStringLiteral("没有设置现金流量项目对应的会计科目！"));

    storeStandardLinks();
    lines = {cfLine("1001", 1, 100), cfLine("4001", -1, 100)};
    double cash = 0;
    EXPECT_EQ(BuildVoucherCashFlow(&db, false, false, lines, &cash), 1) << error().toStdString();
    EXPECT_EQ(flows(lines), QStringList{"111:100"});
    EXPECT_DOUBLE_EQ(cash, 100);
    lines = {cfLine("1001", 1, 50), cfLine("1002", -1, 50)};
    // Money moved between two cash accounts is no flow. With the administrative flag off it is
    // refused as neither receipt nor payment; with the flag on the same lines pass.
    EXPECT_EQ(BuildVoucherCashFlow(&db, false, false, lines), 0);
    EXPECT_EQ(error(), QStringLiteral("此凭证不是收、付款凭证！"));
    lines = {cfLine("1001", 1, 50), cfLine("1002", -1, 50)};
    EXPECT_EQ(BuildVoucherCashFlow(&db, true, false, lines), 1);
}

// Links that cannot be read are no links that are not set up: the voucher is refused.
TEST_P(CashFlowCoreTest, UnreadableLinksRefuseTheVoucher)
{
    storeStandardLinks();
    QList<CQords> lines{cfLine("1001", 1, 100), cfLine("4001", -1, 100)};
    // Reading the link table fails, which must not be taken for an empty table: that would return
    // 1 with this flag and save the voucher without its records.
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("CashFlowPrg"), Qt::CaseInsensitive); });
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(BuildVoucherCashFlow(&db, true, false, lines), 0);
    EXPECT_FALSE(error().isEmpty());

    SetVoucherServices(&CashFlowVoucherServices());
    const QStringList before = snapshot();
    // The save has to pass the refusal on as -1 and write nothing, which the snapshot confirms.
    EXPECT_EQ(save(header("20230410", "J0001"), {entry("1001", 1, 100), entry("4001", -1, 100)}), -1);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(snapshot(), before);
}

TEST_P(CashFlowCoreTest, UnitsOfOneVoucherEachBalanceAndMap)
{
    unit(QStringLiteral("01"), QStringLiteral("机关"));
    unit(QStringLiteral("02"), QStringLiteral("二所"));
    parameter(QoParamOneUnitPerVoucher, 0);
    storeStandardLinks();
    // Each unit is balanced and mapped by itself. Unit 01 is in order, but 2001 in unit 02 has no
    // link, so the whole voucher is refused and the error opens with the unit's code and name.
    QList<CQords> lines{cfLine("1001", 1, 100, 0, "01"), cfLine("4001", -1, 100, 0, "01"), cfLine("1001", 1, 30, 0, "02"),
                        cfLine("2001", -1, 30, 0, "02")};
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(BuildVoucherCashFlow(&db, true, false, lines), 0);
    EXPECT_TRUE(error().startsWith(QStringLiteral("02(二所)：\n凭证中的科目：2001的贷方"))) << error().toStdString();
    lines = {cfLine("1001", 1, 100, 0, "01"), cfLine("4001", -1, 100, 0, "01"), cfLine("1001", 1, 30, 0, "02"),
             cfLine("1122", -1, 30, 0, "02")};
    double cash = 0;
    EXPECT_EQ(BuildVoucherCashFlow(&db, true, false, lines, &cash), 1) << error().toStdString();
    // The records of both units come back in one list, and the cash is their sum, 100 + 30 = 130.
    EXPECT_EQ(flows(lines), (QStringList{"111:100", "114:30"}));
    EXPECT_DOUBLE_EQ(cash, 130);
}

// The save writes the records its lines give; the stored records are checked against a new
// build of them.
TEST_P(CashFlowCoreTest, SavedReceiptKeepsItsRecords)
{
    storeStandardLinks();
    // Connects the cash-flow build to the saving of vouchers; the save below then writes to
    // CWBOOKC as well.
    SetVoucherServices(&CashFlowVoucherServices());
    ASSERT_EQ(save(header("20230410", "J0001"), {entry("1001", 1, 100), entry("4001", -1, 60), entry("1122", -1, 40)}), 3)
        << error().toStdString();
    EXPECT_EQ(rows("Select KNO,F,TT,CER From CWBOOKC Order By RN", 4),
              (QStringList{"111/1/202304/J0001", "114/1/202304/J0001"}));
    EXPECT_DOUBLE_EQ(scalar("Select Sum(F*MY) From CWBOOKC Where KNO='114'").toDouble(), 40);
    QList<CQords> stored;
    EXPECT_EQ(CheckVoucherCashFlow(&db, QString(), "202304", "J0001", stored), 1) << error().toStdString();
    EXPECT_EQ(stored.size(), 2);
    // Changes the stored 60 to 50 behind the program's back. The lines still give 60, so the check
    // returns 2 for a difference instead of 1 for a match.
    ASSERT_TRUE(db.Execute("Update CWBOOKC Set MY=50 Where KNO='111'"));
    EXPECT_EQ(CheckVoucherCashFlow(&db, QString(), "202304", "J0001", stored), 2);
    QList<CQords> collected;
    CCwBill h = header("20230410", "J0001");
    // The same voucher given twice is collected twice, 2 + 2 = 4 records; duplicates are not
    // filtered out.
    EXPECT_EQ(CollectVoucherCashFlowRecords(&db, {h, h}, collected), 1);
    EXPECT_EQ(collected.size(), 4);

    // A voucher whose lines no link explains is refused whole.
    const QStringList before = snapshot();
    EXPECT_EQ(save(header("20230411", "J0002"), {entry("1001", 1, 10), entry("2001", -1, 10)}), -1);
    EXPECT_TRUE(error().contains(QStringLiteral("没有被设置成现金流量项目"))) << error().toStdString();
    EXPECT_EQ(snapshot(), before);
}

// The enterprise list is told from the administrative one by its "经营活动" items.
TEST_P(CashFlowCoreTest, ItemListStyle)
{
    EXPECT_EQ(CountCashFlowItems(&db), 3);
    // Style 0 is the enterprise list. It takes the place of the administrative one, so the result
    // changes from 3 to 1.
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 0, &db)) << error().toStdString();
    EXPECT_EQ(CountCashFlowItems(&db), 1);
    ASSERT_TRUE(db.Execute("Delete From CashFlow"));
    EXPECT_EQ(CountCashFlowItems(&db), 0);
}
