#include "VoucherFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

// The year carry forward from 2022 into 2023.
class CarryForwardTest : public VoucherTest {
protected:
    // A row of the book dated in 2022 unless said otherwise.
    CCwBill row(const QString& date, const QString& account, int f, double amount, const QString& staff = QString())
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J0001"), account, f, amount);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColAux0 + 1) = staff;
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("002");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetStr(CCwBill::ColReconcile) = QStringLiteral("1");
        return r;
    }
    void add(const QString& date, const QString& account, int f, double amount, const QString& staff = QString(),
             int book = QoLedgerBook1)
    {
        insert(row(date, account, f, amount, staff), book);
    }
    bool carry(int book = 1)
    {
        CQoShowErrors quiet(&db, false);
        return CCwBill().CarryForwardToNewYear(&db, book, 2023);
    }
    // The year 2023 split off the data file into a new one (next), whose book rows the split
    // carries forward from the old file's.
    void splitOff(CQodbs& next, const QTemporaryDir& nextDir)
    {
        openNext(next, nextDir);
        if (HasFatalFailure())
            return;
        CQoShowErrors quiet(&next, false);
        CQoShowErrors quietOld(&db, false);
        ASSERT_EQ(app->SplitYearData(&db, &next, 2022, 2023), 1) << next.GetLastError().toStdString();
    }
    // A new data file with every table (next), empty.
    void openNext(CQodbs& next, const QTemporaryDir& nextDir)
    {
        const QString name = isPg() ? ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_ledger"))
                                    : nextDir.filePath(QStringLiteral("2023.vqd"));
        if (!isPg()) {
            ASSERT_TRUE(next.CreateDatabase(name, info)) << next.GetLastError().toStdString();
            ASSERT_TRUE(next.Open(name, info));
            ASSERT_EQ(app->CheckTables(&next), 1) << next.GetLastError().toStdString();
        } else {
            ASSERT_TRUE(next.Open(name, info)) << next.GetLastError().toStdString();
        }
    }
    // The year split off into a new file (next), then carried forward within the old file in
    // both books, so that the two can be compared.
    void splitOffAndCarry(CQodbs& next, const QTemporaryDir& nextDir)
    {
        splitOff(next, nextDir);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(carry(1)) << error().toStdString();
        ASSERT_TRUE(carry(2)) << error().toStdString();
    }
    // The ledger book's rows (as rows() gives them) of the year split off into a new file;
    // none when the split failed.
    QStringList splitOffRows()
    {
        CQodbs next(kind);
        QTemporaryDir nextDir;
        splitOff(next, nextDir);
        return HasFatalFailure() ? QStringList() : rows(1, QString(), &next);
    }
    // "T KNO K1 HB F*MY ye RN OPR1 bz" of each row of the book, in date and line order.
    QStringList rows(int book = 1, const QString& where = QString(), CQodbs* on = nullptr)
    {
        QStringList c[12];
        (on ? on : &db)->QueryColumns(QStringLiteral("Select T,KNO,K1,HB,F,MY,ye,RN,OPR1,bz,TT,HDO From CWBOOK%1 %2 "
                                       "Order By TT,T,KNO,K1,HB,F Desc,RN,MY")
                            .arg(book)
                            .arg(where),
                        c, 12);
        QStringList out;
        for (int i = 0; i < c[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(c[0].at(i), c[1].at(i), c[2].at(i).isEmpty() ? QStringLiteral("-") : c[2].at(i),
                            c[3].at(i).isEmpty() ? QStringLiteral("-") : c[3].at(i))
                       .arg(c[4].at(i).toInt() * c[5].at(i).toDouble())
                       .arg(c[6].at(i), c[7].at(i), c[8].at(i), c[9].at(i));
        return out;
    }
    // Every stored value of both books, to compare before and after.
    QStringList everything(CQodbs* on = nullptr)
    {
        QStringList all;
        for (int book : {1, 2}) {
            QStringList c[22];
            (on ? on : &db)->QueryColumns(QStringLiteral("Select HDO,T,TT,CER,MRY,KNO,K0,K1,K2,OPR0,OPR1,OPR2,bz,jc,ye,DZ,"
                                                         "HB,RN,F,MY,NU,WB From CWBOOK%1")
                                              .arg(book),
                                          c, 22);
            QStringList rowsOfBook;
            for (int i = 0; i < c[0].size(); ++i) {
                QStringList v;
                for (int k = 0; k < 22; ++k)
                    v << (k >= 18 ? QString::number(c[k].at(i).toDouble()) : c[k].at(i));
                rowsOfBook << QString::number(book) + u':' + v.join(u'|');
            }
            rowsOfBook.sort();
            all += rowsOfBook;
        }
        return all;
    }
    // Every column of every row of both books, sorted, to compare two files row for row.
    QStringList everyValue(CQodbs* on = nullptr)
    {
        static const QString columns = QStringLiteral(
            "HDO,T,TT,CER,DH,MRY,MRYCK,KNO,K0,K1,K2,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12,K13,K14,OPR0,OPR1,OPR2,LY,bz,jc,ye,"
            "DZ,HB,PN,RN,F,MY,NU,WB");
        constexpr int kColumns = 38;
        constexpr int kFirstNumber = 32;
        QStringList all;
        for (int book : {1, 2}) {
            QStringList c[kColumns];
            EXPECT_GE((on ? on : &db)->QueryColumns(QStringLiteral("Select %1 From CWBOOK%2").arg(columns).arg(book), c, kColumns), 0);
            QStringList rowsOfBook;
            for (int i = 0; i < c[0].size(); ++i) {
                QStringList v;
                for (int k = 0; k < kColumns; ++k)
                    v << (k >= kFirstNumber ? QString::number(c[k].at(i).toDouble(), 'g', 17) : c[k].at(i));
                rowsOfBook << QString::number(book) + u':' + v.join(u'|');
            }
            rowsOfBook.sort();
            all += rowsOfBook;
        }
        return all;
    }
};

TEST_P(CarryForwardTest, OpenItemsMakeUpEachBalance)
{
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), 1, 50);
    add(QStringLiteral("20220310"), QStringLiteral("1001"), 1, 40);
    add(QStringLiteral("20220320"), QStringLiteral("1001"), -1, 12);
    add(QStringLiteral("20220401"), QStringLiteral("1001"), -1, 8);
    // The other side of the book, so that it balances; its balance is one credit row.
    add(QStringLiteral("20220110"), QStringLiteral("2001"), -1, 100);
    // A zero balance writes nothing back.
    add(QStringLiteral("20220110"), QStringLiteral("1002"), 1, 25);
    add(QStringLiteral("20220510"), QStringLiteral("1002"), -1, 25);
    // The new year's rows are no business of the carry forward.
    add(QStringLiteral("20230110"), QStringLiteral("1001"), 1, 5);
    add(QStringLiteral("20230110"), QStringLiteral("2001"), -1, 5);
    ASSERT_TRUE(carry()) << error().toStdString();
    EXPECT_EQ(rows(), (QStringList{
                          "20220110 1001 - - 10 1 1 101 0",
                          "20220110 2001 - - -100 1 1 101 0",
                          "20220210 1001 - - 50 1 2 101 0",
                          "20220310 1001 - - 40 1 3 101 0",
                          "20230110 1001 - - 5 1 0 002 0",
                          "20230110 2001 - - -5 1 0 002 0",
                      }));
    EXPECT_TRUE(db.GetCommitMessage().isEmpty()) << db.GetCommitMessage().toStdString();
}

TEST_P(CarryForwardTest, KeptAccountsInternalRowsAndFlags)
{
    CQoPrj kept(QStringLiteral("1501"), QString(), QStringLiteral("长期投资"), 1, 0, QString(), QString());
    kept.SetAttribute(3, 1);
    ASSERT_EQ(CQordsSql::Insert(kept, &db, QoAccountLedger), 1) << error().toStdString();
    add(QStringLiteral("20220110"), QStringLiteral("1501"), 1, 30);
    add(QStringLiteral("20220210"), QStringLiteral("1501"), -1, 30);
    CCwBill internal = row(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 70);
    internal.GetStr(CCwBill::ColInternal) = QStringLiteral("1");
    insert(internal);
    CCwBill flagged = row(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 9);
    flagged.GetStr(CCwBill::ColFlag) = QStringLiteral("2");
    insert(flagged);
    add(QStringLiteral("20220110"), QStringLiteral("2001"), -1, 9);
    ASSERT_TRUE(carry()) << error().toStdString();
    // The internal row stays as it was and does not count in the items of its account.
    EXPECT_EQ(rows(), (QStringList{
                          "20220110 1001 - - 70 1 0 002 0",
                          "20220110 1001 - - 9 1 1 101 0",
                          "20220110 1501 - - 30 1 0 002 0",
                          "20220110 2001 - - -9 1 1 101 0",
                          "20220210 1501 - - -30 1 0 002 0",
                      }));
}

// The rows outside the ordinary ones count in a group's balance though they are not dealt out:
// brought to zero by an internal row, a group leaves no items; otherwise its items make up
// what its ordinary rows sum to, and the internal rows stay beside them.
TEST_P(CarryForwardTest, RowsOutsideTheOrdinaryOnesCountInTheBalance)
{
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 9);
    CCwBill internal = row(QStringLiteral("20220210"), QStringLiteral("1001"), -1, 9);
    internal.GetStr(CCwBill::ColInternal) = QStringLiteral("1");
    insert(internal);
    add(QStringLiteral("20220110"), QStringLiteral("1122"), 1, 5, QStringLiteral("001"));
    add(QStringLiteral("20220120"), QStringLiteral("1122"), 1, 4, QStringLiteral("001"));
    internal = row(QStringLiteral("20220115"), QStringLiteral("1122"), -1, 6, QStringLiteral("001"));
    internal.GetStr(CCwBill::ColInternal) = QStringLiteral("1");
    insert(internal);
    // A group of internal rows alone.
    internal = row(QStringLiteral("20220115"), QStringLiteral("1122"), 1, 2, QStringLiteral("002"));
    internal.GetStr(CCwBill::ColInternal) = QStringLiteral("1");
    insert(internal);
    ASSERT_TRUE(carry()) << error().toStdString();
    EXPECT_EQ(rows(), (QStringList{
                          "20220110 1122 001 - 5 1 1 101 0",
                          "20220115 1122 001 - -6 1 0 002 0",
                          "20220115 1122 002 - 2 1 0 002 0",
                          "20220120 1122 001 - 4 1 2 101 0",
                          "20220210 1001 - - -9 1 0 002 0",
                      }));
}

TEST_P(CarryForwardTest, CodesThatDifferByTrailingBlanksAreOneGroup)
{
    // Books written by older programs or converted from other packages may keep a code with
    // a trailing blank beside the same code without one; they name one group.
    add(QStringLiteral("20220110"), QStringLiteral("1122"), 1, 5, QStringLiteral("001"));
    add(QStringLiteral("20220120"), QStringLiteral("1122"), 1, 4, QStringLiteral("001"));
    add(QStringLiteral("20220125"), QStringLiteral("1122"), -1, 1, QStringLiteral("001"));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set K0='001 ' Where MY=4")));
    ASSERT_TRUE(carry()) << error().toStdString();
    // The credit settles the oldest debit first, whichever form of the code either holds.
    EXPECT_EQ(rows(), (QStringList{
                          "20220110 1122 001 - 4 1 1 101 0",
                          "20220120 1122 001 - 4 1 1 101 0",
                      }));
}

TEST_P(CarryForwardTest, RelatedUnitsEnterTheYearAsOpeningPairs)
{
    CCwBill a = row(QStringLiteral("20220110"), QStringLiteral("1122"), 1, 60, QStringLiteral("001"));
    a.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("U1");
    insert(a);
    CCwBill b = row(QStringLiteral("20220210"), QStringLiteral("1122"), 1, 15, QStringLiteral("001"));
    b.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("U2");
    insert(b);
    // Last year's opening pair of U2: only its debit half counts again.
    CCwBill pair = row(QStringLiteral("20220101"), QStringLiteral("1122"), 1, 5, QStringLiteral("001"));
    pair.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("U2");
    pair.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
    insert(pair);
    pair.GetLong(CCwBill::ColDirection) = -1;
    insert(pair);
    add(QStringLiteral("20220110"), QStringLiteral("2001"), -1, 75);
    ASSERT_TRUE(carry()) << error().toStdString();
    EXPECT_EQ(rows(1, QStringLiteral("Where TT>='2023'")), (QStringList{
                                                              "20230101 1122 001 U1 60 0 0 101 0",
                                                              "20230101 1122 001 U1 -60 0 0 101 0",
                                                              "20230101 1122 001 U2 20 0 1 101 0",
                                                              "20230101 1122 001 U2 -20 0 1 101 0",
                                                          }));
    // The opening pairs belong to business month 1 of the new year.
    QStringList months[1];
    db.QueryColumns(QStringLiteral("Select Distinct rtrim(TT) From CWBOOK1 Where ye='0'"), months, 1);
    EXPECT_EQ(months[0], QStringList{QStringLiteral("202301")});
    // The old rows lose their related unit and the old pair is gone.
    EXPECT_EQ(rows(1, QStringLiteral("Where TT<'2023'")), (QStringList{
                                                             "20220110 1122 001 - 60 1 1 101 0",
                                                             "20220110 2001 - - -75 1 1 101 0",
                                                             "20220210 1122 001 - 15 1 2 101 0",
                                                         }));
}

TEST_P(CarryForwardTest, GroupWithoutCodesOnAnAccountWithGroups)
{
    struct Case {
        double emptyDebit;
        double emptyCredit;
        QStringList expected;
    };
    const Case cases[] = {
        // Zero: the rows without codes go, the rows with codes are their own group.
        {10, 10, {"20220110 1122 001 - 50 1 1 101 0"}},
        // Not zero: the rows without codes alone make up its items.
        {30, 10, {"20220110 1122 - - 20 1 1 101 0", "20220110 1122 001 - 50 1 1 101 0"}},
    };
    for (const Case& c : cases) {
        db.Execute(QStringLiteral("Delete From CWBOOK1"));
        add(QStringLiteral("20220110"), QStringLiteral("1122"), 1, 50, QStringLiteral("001"));
        add(QStringLiteral("20220110"), QStringLiteral("1122"), 1, c.emptyDebit);
        add(QStringLiteral("20220210"), QStringLiteral("1122"), -1, c.emptyCredit);
        ASSERT_TRUE(carry()) << error().toStdString();
        EXPECT_EQ(rows(1, QStringLiteral("Where KNO='1122'")), c.expected) << c.emptyDebit;
    }
}

TEST_P(CarryForwardTest, UnitsThatNoLongerBalanceAreNamed)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    CCwBill r = row(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30);
    r.SetUnit(QStringLiteral("01"));
    insert(r);
    ASSERT_TRUE(carry()) << error().toStdString();
    EXPECT_EQ(db.GetCommitMessage(), QStringLiteral("独立核算子单位01，结转到新年度后余额不平"));
}

TEST_P(CarryForwardTest, CashierBookKeepsTheOtherSidesRows)
{
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30, QString(), QoLedgerBook2);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), -1, 10, QString(), QoLedgerBook2);
    CCwBill bank = row(QStringLiteral("20220310"), QStringLiteral("1001"), 1, 99);
    bank.GetStr(CCwBill::ColReconcile) = QStringLiteral("2");
    insert(bank, QoLedgerBook2);
    CQoPrj cash(QStringLiteral("1001"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << error().toStdString();
    ASSERT_TRUE(carry(2)) << error().toStdString();
    EXPECT_EQ(rows(2), (QStringList{"20220110 1001 - - 20 1 1 101 0", "20220310 1001 - - 99 1 0 002 0"}));
    EXPECT_TRUE(db.GetCommitMessage().isEmpty());
}

TEST_P(CarryForwardTest, RefusedWhileAnOldVoucherIsUnreviewed)
{
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), -1, 10);
    // An opening row without a reviewer counts in the balance; an internal one stays as it is.
    CCwBill opening = row(QStringLiteral("20220101"), QStringLiteral("1001"), 1, 5);
    opening.GetStr(CCwBill::ColReviewer).clear();
    opening.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
    insert(opening);
    CCwBill internal = row(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 70);
    internal.GetStr(CCwBill::ColReviewer).clear();
    internal.GetStr(CCwBill::ColInternal) = QStringLiteral("1");
    insert(internal);
    CCwBill h;
    h.GetStr(CCwBill::ColDate) = QStringLiteral("20221210");
    h.GetStr(CCwBill::ColMonth) = QStringLiteral("202212");
    h.GetStr(CCwBill::ColNumber) = QStringLiteral("J0001");
    ASSERT_EQ(CQordsSql::Insert(h, &db, QoLedgerDir1), 1) << error().toStdString();
    const QStringList before = everything();
    EXPECT_FALSE(carry());
    EXPECT_EQ(error(), QStringLiteral("截止本月末未审核记账凭证：1张"));
    EXPECT_EQ(everything(), before);
    // Reviewed, it goes ahead; no row it keeps was given a reviewer.
    db.Execute(QStringLiteral("Update CWDIR1 Set OPR1='002'"));
    ASSERT_TRUE(carry()) << error().toStdString();
    // The balance 5 + 30 - 10 stands as the cut 30-row.
    EXPECT_EQ(rows(), (QStringList{
                          "20220110 1001 - - 70 1 0  0",
                          "20220110 1001 - - 25 1 1 101 0",
                      }));
}

TEST_P(CarryForwardTest, MissingAccountFails)
{
    add(QStringLiteral("20220110"), QStringLiteral("9999"), 1, 30);
    EXPECT_FALSE(carry());
    EXPECT_EQ(error(), QStringLiteral("9999不存在"));
}

TEST_P(CarryForwardTest, AFailureAtAnyStatementChangesNothing)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), -1, 10);
    add(QStringLiteral("20220210"), QStringLiteral("1002"), 1, 10);
    add(QStringLiteral("20220210"), QStringLiteral("1002"), -1, 10);
    add(QStringLiteral("20220110"), QStringLiteral("1122"), 1, 50, QStringLiteral("001"));
    CCwBill related = row(QStringLiteral("20220110"), QStringLiteral("2001"), -1, 70);
    related.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("U1");
    insert(related);
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30, QString(), QoLedgerBook2);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), -1, 10, QString(), QoLedgerBook2);
    CQoPrj cash(QStringLiteral("1001"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << error().toStdString();
    failEachStatement(
        [this] {
            CCwBill work;
            return work.CarryForwardToNewYear(&db, 1, 2023) && work.CarryForwardToNewYear(&db, 2, 2023);
        },
        [this] { return everything(); });
}

// The year split off into a data file of its own (the login's year carry-over of the simple
// format): the new file opens with what makes up each balance of the old one, per account,
// auxiliary code and related unit, in both books; the old file keeps its years untouched.
TEST_P(CarryForwardTest, ANewYearFileOpensWithTheBalancesOfTheOldFile)
{
    CQoPrj cash(QStringLiteral("1001"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << error().toStdString();
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), 1, 50);
    add(QStringLiteral("20220320"), QStringLiteral("1001"), -1, 12);
    add(QStringLiteral("20220110"), QStringLiteral("1122"), 1, 60, QStringLiteral("001"));
    add(QStringLiteral("20220110"), QStringLiteral("1122"), 1, 40, QStringLiteral("002"));
    add(QStringLiteral("20220510"), QStringLiteral("1122"), -1, 15, QStringLiteral("002"));
    CCwBill related = row(QStringLiteral("20220110"), QStringLiteral("2001"), -1, 153);
    related.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("U1");
    insert(related);
    add(QStringLiteral("20230110"), QStringLiteral("1001"), 1, 5);
    add(QStringLiteral("20230110"), QStringLiteral("2001"), -1, 5);
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30, QString(), QoLedgerBook2);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), -1, 10, QString(), QoLedgerBook2);
    const QStringList oldYears[] = {rows(1, QStringLiteral("Where TT<'2023'")), rows(2)};

    CQodbs next(kind);
    QTemporaryDir nextDir;
    splitOff(next, nextDir);
    if (HasFatalFailure())
        return;

    // What the carry forward within one data file leaves (the cases above), here in the new file.
    EXPECT_EQ(rows(1, QString(), &next), (QStringList{
                                             "20220110 1001 - - 18 1 1 101 0",
                                             "20220110 1122 001 - 60 1 1 101 0",
                                             "20220110 1122 002 - 25 1 1 101 0",
                                             "20220110 2001 - - -153 1 1 101 0",
                                             "20220210 1001 - - 50 1 2 101 0",
                                             "20230101 2001 - U1 -153 0 0 101 0",
                                             "20230101 2001 - U1 153 0 0 101 0",
                                             "20230110 1001 - - 5 1 0 002 0",
                                             "20230110 2001 - - -5 1 0 002 0",
                                         }));
    EXPECT_EQ(rows(2, QString(), &next), QStringList{"20220110 1001 - - 20 1 1 101 0"});
    // The new year's balances equal the old year's closing ones, account by auxiliary code.
    const QString balances = QStringLiteral("Select KNO,K1,Sum(F*MY) From CWBOOK1 Where TT<'2023' Group By KNO,K1 "
                                            "Order By KNO,K1");
    QStringList before[3], after[3];
    db.QueryColumns(balances, before, 3);
    next.QueryColumns(balances, after, 3);
    for (QStringList* side : {before, after})
        for (QString& v : side[2])
            v = QString::number(v.toDouble());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(after[c], before[c]) << c;
    // The old data file keeps its years as they were and gave up the new one.
    EXPECT_EQ(rows(1, QStringLiteral("Where TT<'2023'")), oldYears[0]);
    EXPECT_EQ(rows(2), oldYears[1]);
    EXPECT_EQ(count(QStringLiteral("CWBOOK1"), QStringLiteral("Where TT>='2023'")), 0);
    next.Close();
}

// The new file's open items are the newest rows of each balance however the old file stores
// them: by date, then voucher, whatever order the rows were written in.
TEST_P(CarryForwardTest, ANewYearFileTakesTheNewestRowsWhateverTheirStoredOrder)
{
    add(QStringLiteral("20220310"), QStringLiteral("1001"), 1, 40);
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30);
    add(QStringLiteral("20220401"), QStringLiteral("1001"), -1, 8);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), 1, 50);
    add(QStringLiteral("20220320"), QStringLiteral("1001"), -1, 12);
    // Two vouchers of one day, the later one written first: it is the newer row.
    CCwBill later = row(QStringLiteral("20220610"), QStringLiteral("1002"), 1, 7);
    later.GetStr(CCwBill::ColNumber) = QStringLiteral("J0002");
    insert(later);
    add(QStringLiteral("20220610"), QStringLiteral("1002"), 1, 5);
    add(QStringLiteral("20220101"), QStringLiteral("1002"), -1, 6);
    add(QStringLiteral("20220110"), QStringLiteral("2001"), -1, 106);
    EXPECT_EQ(splitOffRows(), (QStringList{
                                  "20220110 1001 - - 10 1 1 101 0",
                                  "20220110 2001 - - -106 1 1 101 0",
                                  "20220210 1001 - - 50 1 2 101 0",
                                  "20220310 1001 - - 40 1 3 101 0",
                                  "20220610 1002 - - 6 1 1 101 0",
                              }));
}

// The new year's data file gets exactly the rows the carry forward within the old file
// leaves, whichever rows stay, go, are cut or change: of accounts kept as they are, internal,
// flagged, of the related units, without a month, of codes that make no group, of the cashier
// book's other side.
TEST_P(CarryForwardTest, ANewYearFileHoldsWhatTheCarryWithinTheFileLeaves)
{
    CQoPrj kept(QStringLiteral("1501"), QString(), QStringLiteral("长期投资"), 1, 0, QString(), QString());
    kept.SetAttribute(3, 1);
    ASSERT_EQ(CQordsSql::Insert(kept, &db, QoAccountLedger), 1) << error().toStdString();
    CQoPrj cash(QStringLiteral("1001"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << error().toStdString();
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), 1, 50);
    add(QStringLiteral("20220320"), QStringLiteral("1001"), -1, 12);
    CCwBill flagged = row(QStringLiteral("20220410"), QStringLiteral("1001"), 1, 9);
    flagged.GetStr(CCwBill::ColFlag) = QStringLiteral("2");
    insert(flagged);
    CCwBill internal = row(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 70);
    internal.GetStr(CCwBill::ColInternal) = QStringLiteral("1");
    internal.GetStr(CCwBill::ColFlag) = QStringLiteral("1");
    insert(internal);
    add(QStringLiteral("20220110"), QStringLiteral("1501"), 1, 30);
    CCwBill keptRelated = row(QStringLiteral("20220210"), QStringLiteral("1501"), -1, 10);
    keptRelated.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("U3");
    keptRelated.GetStr(CCwBill::ColFlag) = QStringLiteral("2");
    insert(keptRelated);
    CCwBill withoutMonth = row(QStringLiteral("20220105"), QStringLiteral("1122"), 1, 6, QStringLiteral("001"));
    withoutMonth.GetStr(CCwBill::ColMonth).clear();
    insert(withoutMonth);
    add(QStringLiteral("20220110"), QStringLiteral("1122"), 1, 60, QStringLiteral("001"));
    add(QStringLiteral("20220510"), QStringLiteral("1122"), -1, 20, QStringLiteral("001"));
    CCwBill related = row(QStringLiteral("20220110"), QStringLiteral("2001"), -1, 120);
    related.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("U1");
    insert(related);
    CCwBill pair = row(QStringLiteral("20220101"), QStringLiteral("2001"), -1, 5);
    pair.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("U2");
    pair.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
    insert(pair);
    pair.GetLong(CCwBill::ColDirection) = 1;
    insert(pair);
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30, QString(), QoLedgerBook2);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), -1, 10, QString(), QoLedgerBook2);
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 8, QStringLiteral("001"), QoLedgerBook2);
    CCwBill bank = row(QStringLiteral("20220310"), QStringLiteral("1001"), 1, 99);
    bank.GetStr(CCwBill::ColReconcile) = QStringLiteral("2");
    insert(bank, QoLedgerBook2);
    // Opening rows of a related unit: on codes of their own (no group, it stays) and on the
    // codes of a group (cleared with it).
    CCwBill outside = row(QStringLiteral("20220101"), QStringLiteral("1001"), 1, 7, QStringLiteral("002"));
    outside.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("U1");
    outside.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
    insert(outside, QoLedgerBook2);
    outside.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("001");
    insert(outside, QoLedgerBook2);

    CQodbs next(kind);
    QTemporaryDir nextDir;
    splitOffAndCarry(next, nextDir);
    if (HasFatalFailure())
        return;
    const QStringList inPlace = everything();
    ASSERT_EQ(inPlace.size(), 19) << inPlace.join(u'\n').toStdString();
    EXPECT_EQ(everything(&next), inPlace);
    next.Close();
}

// The new year's data file gets its rows into the books without keeping their indexes in step
// row by row: once the carry is done, each book has the indexes the old file's has, as they
// are declared, and the engine finds its rows through them.
TEST_P(CarryForwardTest, ANewYearFileKeepsTheIndexesOfItsBooks)
{
    CQoPrj cash(QStringLiteral("1001"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << error().toStdString();
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), -1, 12);
    add(QStringLiteral("20220110"), QStringLiteral("2001"), -1, 18);
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30, QString(), QoLedgerBook2);
    const auto indexes = [this](CQodbs& on) {
        const QString sql = isPg() ? QStringLiteral("Select indexname,indexdef From pg_indexes Where tablename In "
                                                    "('cwbook1','cwbook2') Order By indexname")
                                   : QStringLiteral("Select name,sql From sqlite_master Where type='index' And "
                                                    "tbl_name In ('CWBOOK1','CWBOOK2') Order By name");
        QStringList c[2];
        on.QueryColumns(sql, c, 2);
        QStringList out;
        for (int i = 0; i < c[0].size(); ++i)
            out << c[0].at(i).toUpper() + u' ' + c[1].at(i);
        return out;
    };
    const QStringList before = indexes(db);
    ASSERT_EQ(before.size(), 6) << before.join(u'\n').toStdString();
    CQodbs next(kind);
    QTemporaryDir nextDir;
    splitOff(next, nextDir);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(indexes(next), before);
    EXPECT_EQ(rows(1, QString(), &next), (QStringList{"20220110 1001 - - 18 1 1 101 0", "20220110 2001 - - -18 1 1 101 0"}));
    next.Close();
}

// The settings that the building of a new file's book indexes takes (the server's memory and
// helpers for it, SQLite's helper threads) are back as they were once the carry forward is
// done, within the transaction it ran in, which the statements after it share.
TEST_P(CarryForwardTest, ANewYearFileGetsTheSettingsOfItsIndexBuildingBack)
{
    CQoPrj cash(QStringLiteral("1001"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << error().toStdString();
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30);
    add(QStringLiteral("20220110"), QStringLiteral("2001"), -1, 30);
    CQodbs next(kind);
    QTemporaryDir nextDir;
    openNext(next, nextDir);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(app->CopyYearlessTables(&next, &db, 2023), 1) << next.GetLastError().toStdString();
    const auto settings = [this, &next] {
        const QString sql = isPg() ? QStringLiteral("Select current_setting('maintenance_work_mem'),"
                                                    "current_setting('max_parallel_maintenance_workers'),"
                                                    "current_setting('min_parallel_table_scan_size')")
                                   : QStringLiteral("PRAGMA threads");
        QStringList c[3];
        EXPECT_EQ(next.QueryColumns(sql, c, isPg() ? 3 : 1), 1) << next.GetLastError().toStdString();
        return (c[0] + c[1] + c[2]).join(u' ').toStdString();
    };
    const std::string before = settings();
    {
        CQoTransaction trans(&next);
        ASSERT_TRUE(trans);
        CQoShowErrors quiet(&next, false);
        ASSERT_TRUE(CCwBill().CarryForwardIntoNewFile(&db, &next, 1, 2023)) << next.GetLastError().toStdString();
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(rows(1, QString(), &next), (QStringList{"20220110 1001 - - 30 1 1 101 0", "20220110 2001 - - -30 1 1 101 0"}));
        ASSERT_TRUE(trans.Commit());
    }
    EXPECT_EQ(settings(), before);
    next.Close();
}

// A row of the cashier book outside every balance group (an opening row with a related unit,
// on codes no other row has) stays, while the other groups of its account are cleared.
TEST_P(CarryForwardTest, CashierRowOutsideEveryGroupStays)
{
    CQoPrj cash(QStringLiteral("1001"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << error().toStdString();
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 30, QString(), QoLedgerBook2);
    add(QStringLiteral("20220210"), QStringLiteral("1001"), -1, 10, QString(), QoLedgerBook2);
    add(QStringLiteral("20220110"), QStringLiteral("1001"), 1, 8, QStringLiteral("001"), QoLedgerBook2);
    CCwBill outside = row(QStringLiteral("20220101"), QStringLiteral("1001"), 1, 7, QStringLiteral("002"));
    outside.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("U1");
    outside.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
    insert(outside, QoLedgerBook2);
    ASSERT_TRUE(carry(2)) << error().toStdString();
    EXPECT_EQ(rows(2), (QStringList{"20220101 1001 002 U1 7 0 0 002 0", "20220110 1001 - - 20 1 1 101 0",
                                    "20220110 1001 001 - 8 1 1 101 0"}));
}

// The statements of the carry forward do not grow with the accounts, the groups of an
// account nor their rows.
TEST_P(CarryForwardTest, MoreAccountsGroupsAndRowsTakeNoMoreStatements)
{
    const auto extraAccount = [](int a) { return QStringLiteral("51%1").arg(a, 2, 10, QLatin1Char('0')); };
    for (int a = 1; a < 12; ++a) {
        account(extraAccount(a), QString(), 1, 0);
        if (HasFatalFailure())
            return;
    }
    // Each extra account holds a debit of 10 and a credit of 4, its balance one cut row of 6.
    const auto run = [&](int accounts, int groups, int rowsEach) -> qint64 {
        db.Execute(QStringLiteral("Delete From CWBOOK1"));
        for (int g = 0; g < groups; ++g) {
            const QString staff = QStringLiteral("%1").arg(g + 1, 3, 10, QLatin1Char('0'));
            for (int r = 0; r < rowsEach; ++r)
                add(QStringLiteral("202201%1").arg(r + 10), QStringLiteral("1122"), 1, 10 + r, staff);
        }
        for (int a = 1; a < accounts; ++a) {
            add(QStringLiteral("20220115"), extraAccount(a), 1, 10);
            add(QStringLiteral("20220215"), extraAccount(a), -1, 4);
        }
        add(QStringLiteral("20220110"), QStringLiteral("2001"), -1,
            groups * (rowsEach * 10 + rowsEach * (rowsEach - 1) / 2) + 6 * (accounts - 1));
        CQodbs::StatementCounter sent;
        return carry() ? sent.Count() : -1;
    };
    const struct {
        int accounts, groups, rowsEach;
    } cases[] = {{1, 2, 1}, {1, 15, 3}, {12, 2, 1}, {12, 15, 3}};
    qint64 first = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.accounts << " accounts, " << c.groups << " groups of " << c.rowsEach);
        const qint64 statements = run(c.accounts, c.groups, c.rowsEach);
        ASSERT_GT(statements, 0) << error().toStdString();
        if (first < 0)
            first = statements;
        EXPECT_EQ(statements, first);
    }
    // Each staff member keeps the three rows of the balance, each extra account its cut row.
    EXPECT_EQ(count(QStringLiteral("CWBOOK1"), QStringLiteral("Where KNO='1122'")), 45);
    EXPECT_EQ(rows(1, QStringLiteral("Where K1='015'")), (QStringList{"20220110 1122 015 - 10 1 1 101 0",
                                                                   "20220111 1122 015 - 11 1 2 101 0",
                                                                   "20220112 1122 015 - 12 1 3 101 0"}));
    EXPECT_EQ(rows(1, QStringLiteral("Where KNO='5111'")), QStringList{"20220115 5111 - - 6 1 1 101 0"});
    EXPECT_EQ(count(QStringLiteral("CWBOOK1"), QStringLiteral("Where KNO Like '51%'")), 11);
    EXPECT_EQ(rows(1, QStringLiteral("Where KNO='2001'")), QStringList{"20220110 2001 - - -561 1 1 101 0"});
}

// A unit whose code begins with another unit's code keeps its rows to itself: the new year's
// file gets each unit's items once, as the carry within the old file leaves them.
TEST_P(CarryForwardTest, AUnitWhoseCodeBeginsWithAnothersKeepsItsOwnRows)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("011"), QStringLiteral("一处一科"));
    const struct {
        const char* unit;
        double debits[2];
        double credit;
    } units[] = {{"01", {30, 50}, 12}, {"011", {20, 7}, 5}};
    for (const auto& u : units) {
        const auto put = [&](const QString& date, const QString& account, int f, double amount) {
            CCwBill r = row(date, account, f, amount);
            r.SetUnit(QString::fromLatin1(u.unit));
            insert(r);
        };
        put(QStringLiteral("20220110"), QStringLiteral("1001"), 1, u.debits[0]);
        put(QStringLiteral("20220210"), QStringLiteral("1001"), 1, u.debits[1]);
        put(QStringLiteral("20220320"), QStringLiteral("1001"), -1, u.credit);
        put(QStringLiteral("20220110"), QStringLiteral("2001"), -1, u.debits[0] + u.debits[1] - u.credit);
    }
    CQodbs next(kind);
    QTemporaryDir nextDir;
    splitOff(next, nextDir);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(carry(1)) << error().toStdString();
    EXPECT_EQ(rows(1, QStringLiteral("Where HDO='011'")), (QStringList{
                                                             "20220110 1001 - - 15 1 1 101 0",
                                                             "20220110 2001 - - -22 1 1 101 0",
                                                             "20220210 1001 - - 7 1 2 101 0",
                                                         }));
    EXPECT_EQ(everything(&next), everything());
    next.Close();
}

// A new year's file holds, value for value, what the carry within the old file leaves for many
// open items at once: several units, accounts (one kept as it is, one with quantities and
// foreign amounts, one without whose rows carry them), auxiliary codes in low and high
// columns, rows of two years with ties in date, voucher and line, openings and zero balances.
TEST_P(CarryForwardTest, ANewYearFileHoldsEveryValueTheCarryWithinTheFileLeaves)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    materialAccount(true);
    account(QStringLiteral("1601"), QString(), 1, 0);
    CQoPrj kept(QStringLiteral("1501"), QString(), QStringLiteral("长期投资"), 1, 0, QString(), QString());
    kept.SetAttribute(3, 1);
    ASSERT_EQ(CQordsSql::Insert(kept, &db, QoAccountLedger), 1) << error().toStdString();
    CQoPrj cash(QStringLiteral("1001"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << error().toStdString();
    if (HasFatalFailure())
        return;
    // The auxiliary codes of the groups: none, low columns, high columns.
    const QList<QList<std::pair<int, const char*>>> codes = {
        {}, {{0, "D1"}}, {{0, "D1"}, {1, "S2"}}, {{1, "S2"}}, {{2, "X"}, {14, "Z9"}}};
    const QStringList accounts = {QStringLiteral("1001"), QStringLiteral("1122"), QStringLiteral("1401"),
                                  QStringLiteral("1501"), QStringLiteral("1601"), QStringLiteral("2001")};
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    QList<CQords> book1;
    QList<CQords> book2;
    int voucher = 0;
    for (const QString& unitCode : {QString(), QStringLiteral("01"), QStringLiteral("02")}) {
        for (const QString& account : accounts) {
            const int side = account.startsWith(u'2') ? -1 : 1;
            for (const auto& group : codes) {
                const int count = 2 + next(6);
                for (int r = 0; r < count; ++r) {
                    const int year = next(3) == 0 ? 2021 : 2022;
                    const int month = 1 + next(12);
                    // Few days, so that rows share dates and, now and then, a voucher.
                    const QString date = QStringLiteral("%1%2%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(10 + next(2) * 10);
                    const int f = next(4) == 0 ? -side : side;
                    CCwBill row = this->row(date, account, f, (1 + next(5000)) / 100.0);
                    row.SetUnit(unitCode);
                    row.GetStr(CCwBill::ColNumber) = QStringLiteral("J%1").arg(next(3) == 0 ? voucher : ++voucher, 4, 10, QLatin1Char('0'));
                    row.GetStr(CCwBill::ColDocument) = QStringLiteral("D%1").arg(next(50));
                    row.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要%1").arg(r);
                    row.GetStr(CCwBill::ColMainSummary) = QStringLiteral("主摘要%1").arg(next(4));
                    row.GetStr(CCwBill::ColMaker) = QStringLiteral("003");
                    row.GetStr(CCwBill::ColCashier) = QStringLiteral("004");
                    row.GetStr(CCwBill::ColSource) = QStringLiteral("1");
                    row.GetStr(CCwBill::ColFlag) = QString::number(next(3));
                    row.GetLong(CCwBill::ColAttachments) = next(4);
                    row.GetLong(CCwBill::ColLine) = 1 + next(3);
                    row.GetDouble(CCwBill::ColQuantity) = next(3) == 0 ? 0 : 1 + next(40);
                    row.GetDouble(CCwBill::ColForeign) = next(3) == 0 ? 0 : (1 + next(900)) / 100.0;
                    // The first row of some groups is their opening.
                    if (r == 0 && next(3) == 0) {
                        row.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
                        row.GetStr(CCwBill::ColMonth) = QStringLiteral("202101");
                        row.GetStr(CCwBill::ColDate) = QStringLiteral("20210101");
                    }
                    for (const auto& [column, code] : group)
                        row.GetStr(CCwBill::ColAux0 + column) = QString::fromLatin1(code);
                    book1 << row;
                    if (account == u"1001" && next(2) == 0)
                        book2 << row;
                }
                // Some groups end with a zero balance.
                if (next(5) == 0) {
                    double balance = 0;
                    for (qsizetype i = book1.size() - count; i < book1.size(); ++i)
                        balance += book1.at(i).GetLong(CCwBill::ColDirection) * book1.at(i).GetDouble(CCwBill::ColAmount);
                    if (std::fabs(balance) > 0.001) {
                        CCwBill closing(book1.last());
                        closing.GetStr(CCwBill::ColDate) = QStringLiteral("20221231");
                        closing.GetStr(CCwBill::ColMonth) = QStringLiteral("202212");
                        closing.GetStr(CCwBill::ColBalance) = QStringLiteral("1");
                        closing.GetLong(CCwBill::ColDirection) = balance > 0 ? -1 : 1;
                        closing.GetDouble(CCwBill::ColAmount) = std::round(std::fabs(balance) * 100) / 100;
                        closing.GetDouble(CCwBill::ColQuantity) = 0;
                        closing.GetDouble(CCwBill::ColForeign) = 0;
                        book1 << closing;
                    }
                }
            }
        }
    }
    ASSERT_EQ(CQordsSql::CopyRecordsIn(book1.first(), &db, QoLedgerBook1, book1), 1) << error().toStdString();
    ASSERT_EQ(CQordsSql::CopyRecordsIn(book2.first(), &db, QoLedgerBook2, book2), 1) << error().toStdString();

    CQodbs nextFile(kind);
    QTemporaryDir nextDir;
    splitOffAndCarry(nextFile, nextDir);
    if (HasFatalFailure())
        return;
    const QStringList inPlace = everyValue();
    // Most groups keep open items, some of them cut.
    ASSERT_GT(inPlace.size(), 250);
    EXPECT_EQ(everyValue(&nextFile), inPlace);
    nextFile.Close();
}

QOLT_ENGINE_SUITE(CarryForwardTest);
