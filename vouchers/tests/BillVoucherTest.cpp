/*
 * Turns cashier bills into vouchers through the dialog and checks the lines, the links back to the
 * bills, and that both are stored together or not at all. TableBillSource answers the dialog's
 * questions about bills from plain tables, and the fixture installs it through SetBillSource for
 * the length of a test. A test writes bills with billRow, runs the dialog with book, and compares
 * storedLines, links and snapshot. Statement faults and step hooks break a run at a chosen point
 * and must be taken off before a run that is meant to succeed.
 */
#include "MakerFixture.h"

#include "vouchers/YsBkCerDlg.h"

#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The bill book over two tables of the test's own: YsMoney with the bill columns the maker
// reads, and YsBank with the fund accounts' accounting accounts. Every bill is named by bound
// values.
class TableBillSource : public CQoBillSource {
public:
    static bool CreateTables(CQodbs& db)
    {
        QString aux;
        for (int i = 0; i < 15; ++i)
            aux += QStringLiteral(",K%1 varchar(30)").arg(i);
        return db.Execute(QStringLiteral("Create Table YsMoney (HDO varchar(20),LB integer,Fs integer,DH varchar(20),"
                                         "RN integer,MRY varchar(60),typ integer,KNO varchar(30)%1,MY numeric(19,4),"
                                         "MNO0 varchar(20),TT varchar(6),KTT varchar(6),CER varchar(10))")
                              .arg(aux))
               && db.Execute(QStringLiteral("Create Table YsBank (HDO varchar(20),BNO varchar(20),KKO varchar(30))"));
    }

    // Returns -1 on a failed statement and 0 when no row matches, leaving month and voucher as
    // they were. Only the first matching row is read, so the rows of one bill must agree on both.
    int FindBill(CQodbs* db, const QString& unit, const QoBillKey& bill, QString& month, QString& voucher) override
    {
        QSqlQuery q;
        if (!run(db, q, QStringLiteral("Select TT,CER From YsMoney Where ") + billWhere(bill), keyValues(unit, bill)))
            return -1;
        if (!q.next())
            return 0;
        month = q.value(0).toString().trimmed();
        voucher = q.value(1).toString().trimmed();
        return 1;
    }
    // The list is cleared only after the query ran, so on -1 the caller's rows are unchanged.
    int LoadBillRows(CQodbs* db, const QString& unit, const QoBillKey& bill, QList<QoBillRow>& rows) override
    {
        QString aux;
        for (int i = 0; i < 15; ++i)
            aux += QStringLiteral(",K%1").arg(i);
        QSqlQuery q;
        if (!run(db, q, QStringLiteral("Select LB,Fs,MRY,typ,KNO,MY,MNO0%1 From YsMoney Where ").arg(aux) + billWhere(bill)
                            + QStringLiteral(" Order By RN"),
                 keyValues(unit, bill)))
            return -1;
        rows.clear();
        while (q.next()) {
            QoBillRow row;
            row.kind = q.value(0).toInt();
            row.subKind = q.value(1).toInt();
            row.summary = q.value(2).toString();
            row.accountBook = q.value(3).toInt();
            row.account = q.value(4).toString().trimmed();
            row.amount = q.value(5).toDouble();
            row.fundAccount = q.value(6).toString().trimmed();
            // Seven fixed columns, 0 to 6, come first, so K0 is value 7 and K14 is value 21. A
            // NULL column still adds an empty text, which keeps each entry at its own index.
            for (int i = 0; i < 15; ++i)
                row.aux << q.value(7 + i).toString().trimmed();
            rows << row;
        }
        return int(rows.size());
    }
    // A fund account missing from YsBank and one stored with an empty account both give true and
    // an empty text; false is kept for a failed statement.
    bool FundAccountOf(CQodbs* db, const QString& unit, const QString& fundAccount, QString& account) override
    {
        QSqlQuery q;
        if (!run(db, q, QStringLiteral("Select KKO From YsBank Where HDO=? And BNO=?"), {unit, fundAccount}))
            return false;
        account = q.next() ? q.value(0).toString().trimmed() : QString();
        return true;
    }
    // The condition CER='' makes the update itself the check that the bill is still open. A bill
    // with two open rows gives 2, one already booked gives 0, a failed statement -1.
    int LinkBillToVoucher(CQodbs* db, const QString& unit, const QoBillKey& bill, const QString& month,
                          const QString& voucher) override
    {
        QSqlQuery q;
        QVariantList values{month, voucher};
        values += keyValues(unit, bill);
        if (!run(db, q, QStringLiteral("Update YsMoney Set KTT=?,CER=? Where CER='' And ") + billWhere(bill), values))
            return -1;
        return db->GetRowsAffected();
    }

private:
    // A negative sub-kind looks the bill up by unit, kind and number alone. keyValues makes the
    // same choice and must stay in step, since one value is bound for each question mark, in
    // order.
    static QString billWhere(const QoBillKey& bill)
    {
        return bill.subKind < 0 ? QStringLiteral("HDO=? And LB=? And DH=?") : QStringLiteral("HDO=? And LB=? And DH=? And Fs=?");
    }
    static QVariantList keyValues(const QString& unit, const QoBillKey& bill)
    {
        QVariantList values{unit, bill.kind, bill.number};
        if (bill.subKind >= 0)
            values << bill.subKind;
        return values;
    }
    static bool run(CQodbs* db, QSqlQuery& q, const QString& sql, const QVariantList& values)
    {
        if (!db->PrepareCommand(q, sql))
            return false;
        // A null text would bind as NULL, which equals nothing; the tables keep ''.
        for (const QVariant& v : values)
            q.addBindValue(v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
        return db->RunCommand(q);
    }
};

} // namespace

class BillVoucherTest : public MakerTest {
protected:
    void SetUp() override
    {
        MakerTest::SetUp();
        // A fatal failure or a skip in the base set-up returns only from that function, so it has
        // to be asked for here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(TableBillSource::CreateTables(db)) << error().toStdString();
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into YsBank (HDO,BNO,KKO) Values ('','B1','1001')")));
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into YsBank (HDO,BNO,KKO) Values ('','B9','')")));
        // The source is a member and dies with the test, so TearDown has to put the former one
        // back.
        previousSource = SetBillSource(&source);
    }
    void TearDown() override
    {
        SetBillSource(previousSource);
        MakerTest::TearDown();
    }
    // A bill row on fund account B1 in the cashier month 202304.
    void billRow(int kind, int subKind, const QString& number, int rn, const QString& account, double amount,
                 const QString& voucher = QString(), const QString& fund = QStringLiteral("B1"))
    {
        // Ten values go to ten markers in the order of the statement. An open bill gets '' in KTT
        // and CER, not NULL, because LinkBillToVoucher looks for CER=''. A booked one is linked to
        // month 202303, so a new link to 202304 would show.
        QSqlQuery q;
        ASSERT_TRUE(db.PrepareCommand(q, QStringLiteral("Insert Into YsMoney (HDO,LB,Fs,DH,RN,MRY,typ,KNO,K1,MY,MNO0,TT,KTT,CER) "
                                                        "Values ('',?,?,?,?,?,1,?,'',?,?,'202304',?,?)")));
        for (const QVariant& v : QVariantList{kind, subKind, number, rn, QStringLiteral("票据") + number, account, amount,
                                              fund, voucher.isEmpty() ? QStringLiteral("") : QStringLiteral("202303"),
                                              voucher.isEmpty() ? QStringLiteral("") : voucher})
            q.addBindValue(v);
        ASSERT_TRUE(db.RunCommand(q)) << error().toStdString();
    }
    // "number:KTT/CER" of every bill row.
    QStringList links()
    {
        return column(QStringLiteral("Select DH" "||':'||" "KTT" "||'/'||" "CER From YsMoney Order By DH,RN"));
    }
    // Calls OnOK directly, without an event loop, and reads the result at once. True says only
    // that the dialog was accepted: a run over booked bills also gives true, with no voucher made.
    bool book(const QList<QoBillKey>& bills, int kind)
    {
        YsDlg dlg(&db, kind, bills);
        prepare(dlg, QStringLiteral("20230420"));
        dlg.OnOK();
        return dlg.result() == QDialog::Accepted;
    }
    struct YsDlg : CYsBkCerDlg {
        YsDlg(CQodbs* db, int kind, const QList<QoBillKey>& bills)
            : CYsBkCerDlg(nullptr, db, kind, bills)
        {
        }
    };

    TableBillSource source;
    CQoBillSource* previousSource = nullptr;
};

// Each case books one bill of 500 with counter account 2001 on fund account B1, whose account is
// 1001. A receipt gives 1001 direction 1 and 2001 direction -1, a payment the reverse; the line
// with direction 1 is stored first either way.
TEST_P(BillVoucherTest, EachBillKindPutsTheFundAccountOnItsSide)
{
    const struct {
        int kind;
        int subKind;
        QStringList stored;
    } cases[] = {
        // Receipts, deposit and pay-in forms: money comes into the fund account.
        {2, 0, {QStringLiteral("1001 1 500"), QStringLiteral("2001 -1 500")}},
        {3, 0, {QStringLiteral("1001 1 500"), QStringLiteral("2001 -1 500")}},
        {4, 0, {QStringLiteral("1001 1 500"), QStringLiteral("2001 -1 500")}},
        {6, 0, {QStringLiteral("1001 1 500"), QStringLiteral("2001 -1 500")}},
        // Allocations, payments, cheques and remittances: money leaves it.
        {0, 0, {QStringLiteral("2001 1 500"), QStringLiteral("1001 -1 500")}},
        {2, 1, {QStringLiteral("2001 1 500"), QStringLiteral("1001 -1 500")}},
        {1, 1, {QStringLiteral("2001 1 500"), QStringLiteral("1001 -1 500")}},
        {5, 0, {QStringLiteral("2001 1 500"), QStringLiteral("1001 -1 500")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.subKind);
        // Emptying the tables between rounds keeps the earlier case out of storedLines and lets
        // every round expect number J0001.
        for (const char* t : {"YsMoney", "CWBOOK1", "CWDIR1"})
            ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + QLatin1String(t)));
        billRow(c.kind, c.subKind, QStringLiteral("0001"), 1, QStringLiteral("2001"), 500);
        ASSERT_TRUE(book({{c.kind, c.subKind, QStringLiteral("0001")}}, c.kind)) << told.join(u'|').toStdString();
        EXPECT_EQ(storedLines(), c.stored);
        EXPECT_EQ(links(), QStringList(QStringLiteral("0001:202304/J0001")));
    }
}

// On 2001 the rows add up to 300 + 200 + 40 = 540, without the 70 of bill 0002. On 1001 they are
// also 300 + 200 + 40, the last from the row with the unknown account 9999. The two rows of bill
// 0003 lose opposite sides of equal amount, so the voucher still balances.
TEST_P(BillVoucherTest, RowsOfOneCounterAccountBecomeOneLineAndBookedBillsStayOut)
{
    billRow(1, 1, QStringLiteral("0001"), 1, QStringLiteral("2001"), 300);
    billRow(1, 1, QStringLiteral("0001"), 2, QStringLiteral("2001"), 200);
    // Booked before: no line of its own and its link stays.
    billRow(1, 1, QStringLiteral("0002"), 1, QStringLiteral("2001"), 70, QStringLiteral("J0009"));
    // A counter account the chart lacks and a fund account without an account leave their side out.
    billRow(1, 1, QStringLiteral("0003"), 1, QStringLiteral("9999"), 40);
    billRow(1, 1, QStringLiteral("0003"), 2, QStringLiteral("2001"), 40, QString(), QStringLiteral("B9"));
    ASSERT_TRUE(book({{1, 1, QStringLiteral("0001")}, {1, 1, QStringLiteral("0002")}, {1, 1, QStringLiteral("0003")}}, 1))
        << told.join(u'|').toStdString();
    EXPECT_EQ(storedLines(), (QStringList{QStringLiteral("2001 1 540"), QStringLiteral("1001 -1 540")}));
    // Bill 0003 is linked on both rows although each gave only one side.
    EXPECT_EQ(links(), (QStringList{QStringLiteral("0001:202304/J0001"), QStringLiteral("0001:202304/J0001"),
                                    QStringLiteral("0002:202303/J0009"), QStringLiteral("0003:202304/J0001"),
                                    QStringLiteral("0003:202304/J0001")}));
}

// One bill is booked and the other, 0404, has no row at all. Neither counts as an error: the
// dialog is accepted with a single message.
TEST_P(BillVoucherTest, OnlyBookedBillsMakeNoVoucher)
{
    billRow(1, 1, QStringLiteral("0002"), 1, QStringLiteral("2001"), 70, QStringLiteral("J0009"));
    const QStringList before = snapshot();
    EXPECT_TRUE(book({{1, 1, QStringLiteral("0002")}, {1, 1, QStringLiteral("0404")}}, 1));
    EXPECT_EQ(told, QStringList(QStringLiteral("没有生成有效的分录行！")));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(links(), QStringList(QStringLiteral("0002:202303/J0009")));
}

// The voucher and the links are kept or undone together: a failing link statement, and a bill
// that another cashier booked between the read and the link, leave neither.
TEST_P(BillVoucherTest, AFailedLinkUndoesTheVoucher)
{
    billRow(1, 1, QStringLiteral("0001"), 1, QStringLiteral("2001"), 300);
    billRow(1, 1, QStringLiteral("0001"), 2, QStringLiteral("2001"), 200);
    billRow(1, 1, QStringLiteral("0005"), 1, QStringLiteral("2001"), 10);
    const QStringList before = snapshot();
    const QStringList linksBefore = links();
    const QList<QoBillKey> bills{{1, 1, QStringLiteral("0001")}, {1, 1, QStringLiteral("0005")}};

    // Matching on the text hits the link update and lets the voucher's own statements run, so
    // there is something to undo.
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("Update YsMoney"), Qt::CaseInsensitive); });
    EXPECT_FALSE(book(bills, 1));
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(links(), linksBefore);

    told.clear();
    // The hook gives 0005 a CER before the links are written, so LinkBillToVoucher matches no row
    // of it and returns 0. The hook writes through the maker's own connection, and its update is
    // undone with the voucher; that is why linksBefore holds for 0005 too.
    CCerMakerDlg::SetStepHook([this](const char* step) {
        if (QLatin1String(step) == QLatin1String("saved"))
            db.Execute(QStringLiteral("Update YsMoney Set KTT='202304',CER='J0099' Where DH='0005'"));
    });
    EXPECT_FALSE(book(bills, 1));
    CCerMakerDlg::SetStepHook({});
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QLatin1String("0005"))) << told.first().toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(links(), linksBefore);
}

// OK needs an installed bill source, right 49 of module 2 and right 12 of module 1; each case
// after the first takes one of them away.
TEST_P(BillVoucherTest, OkWaitsForTheBillBookAndTheBillRight)
{
    billRow(0, 0, QStringLiteral("0001"), 1, QStringLiteral("2001"), 10);
    const struct {
        bool installed;
        int deniedRight;
        bool enabled;
    } cases[] = {{true, -1, true}, {false, -1, false}, {true, 49, false}, {true, 12, false}};
    for (const auto& c : cases) {
        SetBillSource(c.installed ? &source : nullptr);
        rights->deniedModule = c.deniedRight == 12 ? 1 : 2;
        rights->deniedRight = c.deniedRight;
        YsDlg dlg(&db, 0, {{0, -1, QStringLiteral("0001")}});
        dlg.show();
        EXPECT_EQ(dlg.Ctrl(1)->isEnabled(), c.enabled) << c.installed << ' ' << c.deniedRight;
    }
    SetBillSource(&source);
    // The date of the voucher is the last day of the bill's cashier month.
    YsDlg dlg(&db, 0, {{0, -1, QStringLiteral("0001")}});
    // Sub-kind -1 finds the bill whatever its Fs is, and its month 202304 ends on the 30th. The
    // dialog is not shown here, so the date is set by construction.
    EXPECT_EQ(dlg.Header().GetStr(CCwBill::ColDate), QStringLiteral("20230430"));
}

// A run killed after the save and before the links leaves the books and the bills as they were.
TEST_P(BillVoucherTest, AKilledRunLeavesNothing)
{
    billRow(1, 1, QStringLiteral("0001"), 1, QStringLiteral("2001"), 300);
    const QStringList before = snapshot();
    const QStringList linksBefore = links();
    const QStringList lines = storedLines();
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The fast style forks right at the statement; the threadsafe style would start the program
    // anew and repeat the test up to there.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Closed before the fork so that parent and child do not share one connection.
    db.Close();
    EXPECT_EXIT(
        {
            // The child works on a connection of its own, opened after the fork.
            if (db.Open(catalog, info)) {
                // Set in the child only, so the parent's run at the end is not stopped. SIGKILL
                // cannot be caught: no destructor or rollback in the process runs, and the undoing
                // is left to the database.
                CCerMakerDlg::SetStepHook([](const char* step) {
                    if (QLatin1String(step) == QLatin1String("saved"))
                        ::raise(SIGKILL);
                });
                book({{1, 1, QStringLiteral("0001")}}, 1);
            }
            // Not killed at the step: the run never reached it.
            ::_exit(3);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The flag is program-wide, so it goes back before the assertion below can leave the test.
    GTEST_FLAG_SET(death_test_style, style);
    ASSERT_TRUE(db.Open(catalog, info)) << error().toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(links(), linksBefore);
    EXPECT_EQ(storedLines(), lines);
    // The run goes through afterwards.
    ASSERT_TRUE(book({{1, 1, QStringLiteral("0001")}}, 1)) << told.join(u'|').toStdString();
    // The number is J0001 again: the killed run used up none.
    EXPECT_EQ(links(), QStringList(QStringLiteral("0001:202304/J0001")));
}

QOLT_ENGINE_SUITE(BillVoucherTest);
