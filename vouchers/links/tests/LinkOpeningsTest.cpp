#include "LinkFixture.h"

#include "foundation/database/QoDbDriver.h"
#include "foundation/util/tests/PrintQString.h"

#include <csignal>

class LinkOpeningsTest : public LinkTest {
protected:
    // The book's openings and the saving's log lines after the kind's openings are written
    // together (together) and, from the same data file, row after row as SaveOpeningBalances
    // saves one (alone); each in a transaction that is rolled back.
    void writeTogetherAndAlone(QStringList& together, QStringList& alone)
    {
        const auto state = [this] {
            QStringList cols[6];
            db.QueryColumns(QStringLiteral("Select HDO,KNO,K0,TT,F*MY,MRY From CWBOOK1 Where ye='0' Order By HDO,KNO,K0"),
                            cols, 6);
            QStringList out;
            for (int i = 0; i < cols[0].size(); ++i)
                out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(cols[0].at(i).trimmed(), cols[1].at(i).trimmed(), cols[2].at(i).trimmed(),
                                cols[3].at(i).trimmed())
                           .arg(cols[4].at(i).toDouble())
                           .arg(cols[5].at(i).trimmed());
            QStringList logs;
            db.QueryColumns(QStringLiteral("Select sNote From QoLog Where sNote Like '保存年初余额%' Order By sNote"), &logs,
                            1);
            return out + logs;
        };
        CQoShowErrors quiet(&db, false);
        {
            CQoTransaction trans(&db);
            ASSERT_EQ(testKind().GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
            together = state();
        }
        {
            CQoTransaction trans(&db);
            QList<CCwBill> rows;
            ASSERT_GT(testKind().SumKindAmounts(&db, QStringLiteral("202301"), QString(), rows), 0) << error().toStdString();
            for (CCwBill& row : rows) {
                row.GetLong(CCwBill::ColDirection) = 1;
                ASSERT_EQ(row.SaveOpeningBalances(&db, 1, row.GetUnit(), 1, CQoBookFilter()), 1) << error().toStdString();
            }
            alone = state();
        }
    }

    // The sums as sorted texts of their unit, account, auxiliary codes and amount.
    static QStringList described(const QList<CCwBill>& rows)
    {
        QStringList out;
        for (const CCwBill& row : rows) {
            QString text = row.GetUnit() + u'|' + row.GetStr(CCwBill::ColAccount);
            for (int i = 0; i < kQoAuxGroups; ++i)
                text += u'|' + row.GetStr(CCwBill::ColAux0 + i);
            out << text + u'|' + QString::number(row.GetDouble(CCwBill::ColAmount));
        }
        out.sort();
        return out;
    }

    // The sums of the kind's account keys read together, and those of each stored link's key
    // read alone from the link as a select of whole records reads it; each as described.
    void sumTogetherAndAlone(QStringList& together, QStringList& alone)
    {
        const CToZwKind kind = testKind();
        QList<CCwBill> sums;
        ASSERT_GT(kind.SumKindAmounts(&db, QStringLiteral("202301"), QString(), sums), 0) << error().toStdString();
        together = described(sums);
        QList<CQords> stored;
        ASSERT_GT(CToZw().SelectWhere(&db, QStringLiteral("Where LB=%1").arg(LinkTestModule::kKind), QString(), stored), 0);
        QList<CCwBill> each;
        QSet<QString> keys;
        for (const CQords& record : std::as_const(stored)) {
            CToZwKind k = kind;
            k.link = CToZw(record);
            const QString key = k.link.GetUnit() + u'\n' + k.link.AccountKey();
            if (keys.contains(key))
                continue;
            keys.insert(key);
            QList<CCwBill> own;
            ASSERT_GE(k.SumLinkedAmounts(&db, QStringLiteral("202301"), own), 0) << error().toStdString();
            each << own;
        }
        alone = described(each);
    }
};

// The opening balance of each linked account is the sum of the business rows before the start
// year, per unit, and per department where the account carries departments; a book opening
// without business rows any more is cleared.
TEST_P(LinkOpeningsTest, OpeningsAreTheBusinessSumsBeforeTheStartYear)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    storeLink(QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("1001"));
    // Two links of one unit with one account key: their rows are summed once.
    storeLink(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("A"), QStringLiteral("1221"));
    storeLink(QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("1221"));
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 100);
    biz(2, QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("A"), QStringLiteral("202211"), 50);
    biz(3, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202303"), 7);
    biz(4, QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("202212"), -30);
    biz(5, QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("202210"), 20);
    // "%" in a business code is no wildcard for the link of 02.
    biz(6, QStringLiteral("01"), QStringLiteral("%"), QStringLiteral("A"), QStringLiteral("202210"), 1000);
    // An opening of 2202 that no business row supports any more.
    CCwBill stale = line(QStringLiteral("01"), QStringLiteral("202301"), QString(), QStringLiteral("1002"), 1, 999, 0,
                         QStringLiteral("0"));
    stale.GetStr(CCwBill::ColAccount) = QStringLiteral("100201");
    insert(stale);
    storeLink(QStringLiteral("01"), QStringLiteral("9_"), QString(), QStringLiteral("100201"));

    CToZwKind k = testKind();
    QList<CCwBill> rows;
    ASSERT_EQ(k.SumKindAmounts(&db, QStringLiteral("202301"), QString(), rows), 5) << error().toStdString();
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        ASSERT_EQ(k.GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    EXPECT_EQ(openings(), (QStringList{QStringLiteral("01 1001  150"), QStringLiteral("01 1221 0101 50"),
                                       QStringLiteral("01 1221 02 20"), QStringLiteral("02 1001  -30")}));

    // The ledger's own opening balances of 1221 by department are the business sums.
    QList<CQords> balances;
    ASSERT_EQ(CCwBill().BuildBalanceQuery(&db, 1, 1, QStringLiteral("01"), QStringLiteral("1221"), CQoBookFilter(),
                                          balances),
              2)
        << error().toStdString();
    QStringList byDepartment;
    for (const CQords& b : std::as_const(balances))
        byDepartment << b.GetStr(CCwBill::ColAux0).trimmed() + u' ' + QString::number(b.GetDouble(CCwBill::ColAmount));
    EXPECT_EQ(byDepartment, (QStringList{QStringLiteral("0101 50"), QStringLiteral("02 20")}));

    // A kind that sets another attribute generates nothing and succeeds.
    biz(7, QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("202201"), 5);
    k.attributePosition = 9;
    EXPECT_EQ(k.GenerateOpeningBalances(&db, QString()), 1);
    EXPECT_EQ(openings().last(), QStringLiteral("02 1001  -30"));
}

// The sums of the kind's account keys read together are those of each key read alone: keys of
// two units, of an account with and without departments, links that share a key, codes that
// begin others, a "%" that is no wildcard and book openings with and without business rows.
TEST_P(LinkOpeningsTest, KeysReadTogetherSumAsEachKeyAlone)
{
    const struct {
        const char* unit;
        const char* dep;
        const char* prj;
        const char* account;
    } linkCases[] = {
        {"01", "01", "", "1001"},   {"02", "02", "", "1001"},  {"01", "0101", "A", "1221"}, {"01", "02", "A", "1221"},
        {"01", "0", "", "1221"},    {"02", "02", "B", "1221"}, {"02", "9_", "", "1221"},   {"01", "%", "", "1001"},
        {"02", "", "", "2202"},
    };
    for (const auto& c : linkCases)
        storeLink(QString::fromLatin1(c.unit), QString::fromLatin1(c.dep), QString::fromLatin1(c.prj),
                  QString::fromLatin1(c.account));
    const struct {
        const char* unit;
        const char* dep;
        const char* prj;
        const char* period;
        double amount;
    } rowCases[] = {
        {"01", "01", "", "202212", 100},  {"01", "0101", "A", "202211", 50}, {"01", "01", "", "202303", 7},
        {"02", "02", "", "202212", -30},  {"01", "02", "A", "202210", 20},   {"01", "%", "A", "202210", 1000},
        {"01", "010", "B", "202201", 3},  {"02", "9_", "", "202112", 4},     {"02", "92", "", "202112", 9},
        {"02", "02", "B", "202212", 0.5}, {"02", "", "", "202212", 12},      {"01", "0101", "", "202301", 60},
    };
    int rn = 0;
    for (const auto& c : rowCases)
        biz(++rn, QString::fromLatin1(c.unit), QString::fromLatin1(c.dep), QString::fromLatin1(c.prj),
            QString::fromLatin1(c.period), c.amount);
    // Openings the book holds: one a business row supports, one no row supports any more.
    for (const char* dep : {"0101", "9_"}) {
        CCwBill held = line(QStringLiteral("01"), QStringLiteral("202301"), QString(), QStringLiteral("1221"), 1, 5, 0,
                            QStringLiteral("0"));
        held.GetStr(CCwBill::ColAux0) = QString::fromLatin1(dep);
        insert(held);
    }

    QStringList together, alone;
    sumTogetherAndAlone(together, alone);
    EXPECT_EQ(together, alone);
    EXPECT_GE(together.size(), 6);
}

// The kind's links are read as a select of whole records reads them: codes stored with blanks
// at their end, auxiliary codes stored as NULL and a code of an element the kind does not
// compare with its business rows give the sums and the openings of the links as saved.
TEST_P(LinkOpeningsTest, StoredBlanksAndNullsOfLinksReadAsWholeRecords)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    storeLink(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("A"), QStringLiteral("1221"));
    storeLink(QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("1221"));
    storeLink(QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("1001"));
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 100);
    biz(2, QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("A"), QStringLiteral("202211"), 50);
    biz(3, QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("A"), QStringLiteral("202210"), 20);
    biz(4, QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("202212"), -30);
    biz(5, QStringLiteral("02"), QStringLiteral("0"), QString(), QStringLiteral("202212"), 8);
    QStringList saved, savedAlone;
    sumTogetherAndAlone(saved, savedAlone);
    ASSERT_EQ(saved, savedAlone);

    // A link read alone finds the links of its account by the stored codes, which the blanks
    // at the end of an account code no longer equal: the kind's sums compare with the sums of
    // the links as saved.
    const QString kind = QString::number(LinkTestModule::kKind);
    for (const QString& change : {QStringLiteral("Update ToZw Set ZNO='1001  ',KNO0='01  ' Where LB=%1 And KNO0='01'"),
                                  QStringLiteral("Update ToZw Set Z3=NULL,Z14=NULL Where LB=%1 And KNO0='0101'"),
                                  QStringLiteral("Update ToZw Set Z0=NULL,Z2=NULL,KNO2='X' Where LB=%1 And HDO='02'")})
        ASSERT_TRUE(db.Execute(change.arg(kind))) << error().toStdString();
    QList<CCwBill> sums;
    ASSERT_GT(testKind().SumKindAmounts(&db, QStringLiteral("202301"), QString(), sums), 0) << error().toStdString();
    EXPECT_EQ(described(sums), saved);
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        ASSERT_EQ(testKind().GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    EXPECT_EQ(openings(), (QStringList{QStringLiteral("01 1001  150"), QStringLiteral("01 1221 0101 50"),
                                       QStringLiteral("01 1221 02 20"), QStringLiteral("02 1001  -30")}));
}

// Removing the last link of an account gives the account's attribute back and zeroes the
// openings the link made; the account of a link that remains keeps both.
TEST_P(LinkOpeningsTest, RemovingTheLastLinkClearsItsAccount)
{
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 100);
    biz(2, QStringLiteral("01"), QStringLiteral("02"), QString(), QStringLiteral("202212"), 40);
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"))), 1)
        << error().toStdString();
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("02"), QString(), QStringLiteral("1001"))), 1)
        << error().toStdString();
    EXPECT_EQ(openings(), QStringList{QStringLiteral("01 1001  140")});
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("02"), QString(), QString())), 1) << error().toStdString();
    EXPECT_EQ(openings(), QStringList{QStringLiteral("01 1001  100")});
    EXPECT_EQ(attributeOf(QStringLiteral("1001")), 1);
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001\\A02"))), 0);
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QString())), 1) << error().toStdString();
    EXPECT_EQ(openings(), QStringList{});
    EXPECT_EQ(attributeOf(QStringLiteral("1001")), 0);
}

// Every statement of a save failing in turn leaves the data file as it was.
TEST_P(LinkOpeningsTest, AFailingStatementLeavesNothingHalfDone)
{
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 100);
    storeLink(QStringLiteral("01"), QStringLiteral("02"), QString(), QStringLiteral("1001"));
    const auto state = [this] {
        return QStringList{links().join(u','), openings().join(u','), logLines().join(u','),
                           QString::number(attributeOf(QStringLiteral("1001")))};
    };
    failEachStatement(
        [this] {
            CToZwKind k = linkOf(QStringLiteral("01"), QStringLiteral("01;9_"), QString(), QStringLiteral("1001"));
            return k.SaveLink(&db) == 1;
        },
        state);
}

// A process killed while it generates the openings of 1,000 links leaves the old openings row
// for row: the generation is one transaction.
TEST_P(LinkOpeningsTest, AKilledGenerationLeavesTheOldOpenings)
{
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        QList<CQords> rows;
        QList<CQords> stored;
        for (int i = 0; i < 1000; ++i) {
            const QString code = QString::number(1000 + i);
            department(code);
            CToZw l = linkOf(QStringLiteral("01"), code, QString(), QStringLiteral("1221\\A") + code).link;
            l.GetLong(CToZw::ColKind) = LinkTestModule::kKind;
            stored << l;
            CQords row(QoTableClassOf<CLinkBizTable>());
            row.SetUnit(QStringLiteral("01"));
            row.GetLong(1) = i + 1;
            row.GetStr(2) = code;
            row.GetStr(4) = QStringLiteral("202212");
            row.GetDouble(5) = i + 1;
            rows << row;
        }
        ASSERT_EQ(CQordsSql::InsertRecords(CToZw(), &db, 0, stored), 1) << error().toStdString();
        ASSERT_EQ(CQordsSql::InsertRecords(rows.first(), &db, 0, rows), 1) << error().toStdString();
        ASSERT_EQ(testKind().GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    const QStringList old = openings();
    ASSERT_EQ(old.size(), 1000);
    ASSERT_TRUE(db.Execute(QStringLiteral("Update LinkBiz Set MY=MY*2")));

    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    db.Close();
    EXPECT_EXIT(
        {
            CQodbs own;
            own.SetKind(kind);
            if (own.Open(catalog, info)) {
                // Killed once the old openings are deleted and before the new ones are in.
                CQodbs::SetStatementFault([&](const QString& sql) {
                    const QString text = sql.trimmed();
                    if (text.startsWith(QLatin1String("Insert Into CwBook1"), Qt::CaseInsensitive)
                        || text.startsWith(QLatin1String("Copy CwBook1"), Qt::CaseInsensitive))
                        ::raise(SIGKILL);
                    return false;
                });
                CQoTransaction trans(&own);
                CToZwKind k;
                LinkTestModule().GetLinkKind(LinkTestModule::kKind, k);
                if (trans && k.GenerateOpeningBalances(&own, QString()))
                    trans.Commit();
            }
            ::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    GTEST_FLAG_SET(death_test_style, style);
    ASSERT_TRUE(db.Open(catalog, info)) << error().toStdString();
    EXPECT_EQ(openings(), old);
    // Run to its end, the same generation doubles every opening.
    ASSERT_EQ(testKind().GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
    const QStringList now = openings();
    ASSERT_EQ(now.size(), old.size());
    EXPECT_EQ(now.first(), QStringLiteral("01 1221 1000 2"));
    EXPECT_NE(now, old);
}

// A write of the generation that fails inside the caller's transaction undoes every write the
// generation made before it (the old openings deleted, the new ones inserted), whichever write
// fails, and the caller's transaction commits without them.
TEST_P(LinkOpeningsTest, AFailedWriteUndoesTheWholeGenerationInTheCallersTransaction)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    storeLink(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("A"), QStringLiteral("1221"));
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 100);
    biz(2, QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("A"), QStringLiteral("202211"), 50);
    const auto state = [this] {
        QStringList logs;
        db.QueryColumns(QStringLiteral("Select sNote From QoLog Where sNote Like '保存年初余额%' Order By sNote"), &logs, 1);
        return openings() + logs;
    };
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        ASSERT_EQ(testKind().GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    // The openings a new generation would replace.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update LinkBiz Set MY=MY*2")));
    const QStringList before = state();
    ASSERT_EQ(before.size(), 2 + 2);
    // The old openings' delete, then the book's and the log's inserts, which each engine writes
    // by one statement of each pair.
    int failedWrites = 0;
    for (const char* start : {"Delete From CwBook1", "Insert Into CwBook1", "Copy CwBook1", "Insert Into QoLog",
                              "Copy QoLog"}) {
        bool failed = false;
        CQodbs::SetStatementFault([&](const QString& sql) {
            const bool hit = sql.trimmed().startsWith(QLatin1String(start), Qt::CaseInsensitive);
            failed = failed || hit;
            return hit;
        });
        int done = -1;
        {
            CQoShowErrors quiet(&db, false);
            CQoTransaction trans(&db);
            done = testKind().GenerateOpeningBalances(&db, QString());
            CQodbs::SetStatementFault(nullptr);
            // A statement this engine does not write with: the generation is rolled back.
            if (failed) {
                ASSERT_TRUE(trans.Commit()) << start << ' ' << error().toStdString();
            }
        }
        if (!failed)
            continue;
        ++failedWrites;
        EXPECT_EQ(done, 0) << start;
        EXPECT_EQ(state(), before) << start;
    }
    EXPECT_EQ(failedWrites, 3);
    // Without a failure the same generation doubles the openings.
    CQoShowErrors quiet(&db, false);
    ASSERT_EQ(testKind().GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
    EXPECT_EQ(openings(), (QStringList{QStringLiteral("01 1001  300"), QStringLiteral("01 1221 0101 100")}));
}

// The kind's openings written together leave the book and the log as saving each row alone
// does: a parent or unknown department passes without a row, an opening without business rows
// goes, a row takes the first month its account key has in the book, movements too, a stale opening of a
// parent account is removed, and every row is logged.
TEST_P(LinkOpeningsTest, OpeningsWrittenTogetherMatchSavingEachRow)
{
    storeLink(QStringLiteral("01"), QStringLiteral("0"), QString(), QStringLiteral("1221"));
    storeLink(QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("1221"));
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 11);
    biz(2, QStringLiteral("01"), QStringLiteral("0101"), QString(), QStringLiteral("202211"), 22);
    biz(3, QStringLiteral("01"), QStringLiteral("02"), QString(), QStringLiteral("202210"), 33);
    biz(4, QStringLiteral("01"), QStringLiteral("03"), QString(), QStringLiteral("202210"), 44);
    biz(5, QStringLiteral("02"), QStringLiteral("02"), QString(), QStringLiteral("202209"), 55);
    const auto withDepartment = [](CCwBill row, const QString& code) {
        row.GetStr(CCwBill::ColAux0) = code;
        return row;
    };
    // An opening kept from a later month, a movement of another key, an opening without
    // business rows and one of a parent account.
    insert(withDepartment(line(QStringLiteral("01"), QStringLiteral("202302"), QString(), QStringLiteral("1221"), 1, 5, 0,
                               QStringLiteral("0")),
                          QStringLiteral("0101")));
    insert(withDepartment(line(QStringLiteral("01"), QStringLiteral("202305"), QStringLiteral("7"), QStringLiteral("1221"),
                               1, 6),
                          QStringLiteral("02")));
    insert(withDepartment(line(QStringLiteral("01"), QStringLiteral("202301"), QString(), QStringLiteral("1221"), 1, 7, 0,
                               QStringLiteral("0")),
                          QStringLiteral("9_")));
    CCwBill parent = withDepartment(line(QStringLiteral("01"), QStringLiteral("202301"), QString(), QStringLiteral("12"), 1,
                                         8, 0, QStringLiteral("0")),
                                    QStringLiteral("01"));
    parent.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
    insert(parent);

    QStringList together, alone;
    ASSERT_NO_FATAL_FAILURE(writeTogetherAndAlone(together, alone));
    EXPECT_EQ(together, alone);
    EXPECT_EQ(together.mid(0, 3), (QStringList{QStringLiteral("01 1221 0101 202302 22 年初余额"),
                                               QStringLiteral("01 1221 02 202305 33 年初余额"),
                                               QStringLiteral("02 1221 02 202301 55 年初余额")}));
    EXPECT_EQ(together.size(), 3 + 6) << together.join(u'\n').toStdString();
}

// The departments the openings written together take as leaves are those each row's own check
// takes, for codes that begin others ("D1" of "D10"), a "_" that is no wildcard, a code of the
// unit, of another unit, stored with a trailing blank, one the table lacks, and codes with a
// quote, a backslash, a double quote or a comma (which the server's lists of codes, one array
// each, quote within the array).
TEST_P(LinkOpeningsTest, TheLeavesTakenTogetherAreEachRowsOwn)
{
    const struct {
        const char* code;
        const char* unit; // the department row's unit; nullptr: no row
        bool blank;       // stored with a trailing blank
    } cases[] = {
        {"D1", "", false}, {"D10", "", false}, {"D2", "01", false}, {"D3", "02", false}, {"D4", "", true},
        {"D_", "", false}, {"D_5", "", false}, {"DX5", "", false},  {"D9", nullptr, false},
        {"D'6", "", false}, {"D\\7", "", false}, {"D\"8", "", false}, {"D,9", "", false},
    };
    int rn = 100;
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        if (c.unit) {
            CQoPrj s(code, QString(), QStringLiteral("部门") + code, 1, 0, QString(), QString());
            s.SetUnit(QString::fromLatin1(c.unit));
            ASSERT_EQ(CQordsSql::Insert(s, &db, QoAccountSubjects), 1) << error().toStdString();
            if (c.blank) {
                ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG_FZ0 Set KNO='%1 ' Where KNO='%1'").arg(code)));
            }
        }
        storeLink(QStringLiteral("01"), code, QString(), QStringLiteral("1221"));
        ++rn;
        biz(rn, QStringLiteral("01"), code, QString(), QStringLiteral("202212"), rn);
    }
    QStringList together, alone;
    ASSERT_NO_FATAL_FAILURE(writeTogetherAndAlone(together, alone));
    EXPECT_EQ(together, alone);
    // D10, D2, D_5, DX5 and the codes with a quote, a backslash, a double quote or a comma are
    // leaves of unit 01; D1 and D_ have sub-codes, D3 is another unit's, D4 is stored as
    // another code and D9 is none.
    QStringList departments;
    for (const QString& row : std::as_const(together))
        if (row.startsWith(QLatin1String("01 1221 D")))
            departments << row.section(u' ', 2, 2);
    EXPECT_EQ(departments, (QStringList{QStringLiteral("D\"8"), QStringLiteral("D'6"), QStringLiteral("D,9"),
                                        QStringLiteral("D10"), QStringLiteral("D2"), QStringLiteral("DX5"),
                                        QStringLiteral("D\\7"), QStringLiteral("D_5")}))
        << together.join(u'\n').toStdString();
}

// The openings' log lines all take the clock of the caller's transaction (a server's clock,
// which stands at the transaction's start), and a server tells it with one of the generation's
// own statements rather than with a statement of its own.
TEST_P(LinkOpeningsTest, TheLogLinesTakeTheTransactionsClockWithoutAStatementOfTheirOwn)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    storeLink(QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("A"), QStringLiteral("1221"));
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 100);
    biz(2, QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("A"), QStringLiteral("202211"), 50);
    const CQoDbDriver* driver = db.GetDriver();
    const QString clock = driver ? driver->ServerTimeSql() : QString();
    QStringList sent;
    struct Observed {
        ~Observed() { CQodbs::SetStatementFault(nullptr); }
    } observed;
    CQodbs::SetStatementFault([&sent](const QString& sql) {
        sent << sql.trimmed();
        return false;
    });
    CQoShowErrors quiet(&db, false);
    CQoTransaction trans(&db);
    ASSERT_EQ(testKind().GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
    CQodbs::SetStatementFault(nullptr);
    ASSERT_FALSE(sent.isEmpty());
    QStringList stamps;
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select sT From QoLog Where sNote Like '保存年初余额%'"), &stamps, 1), 2)
        << error().toStdString();
    EXPECT_EQ(stamps.at(0), stamps.at(1));
    EXPECT_EQ(stamps.at(0).trimmed().size(), 14) << stamps.at(0).toStdString();
    if (!clock.isEmpty()) {
        EXPECT_FALSE(sent.contains(clock)) << sent.join(u'\n').toStdString();
        QStringList now;
        ASSERT_EQ(db.QueryColumns(clock, &now, 1), 1) << error().toStdString();
        EXPECT_EQ(stamps.at(0).trimmed(), now.at(0).trimmed().remove(u':'));
    }
}

// The statements the kind's openings take do not grow with its links.
TEST_P(LinkOpeningsTest, OpeningsOfMoreLinksTakeNoMoreStatements)
{
    const auto run = [this](int from, int count) -> qint64 {
        for (int i = from; i < from + count; ++i) {
            const QString code = QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'));
            department(code);
            storeLink(QStringLiteral("01"), code, QString(), QStringLiteral("1221"));
            biz(i + 1, QStringLiteral("01"), code, QString(), QStringLiteral("202212"), i + 1);
        }
        CQoShowErrors quiet(&db, false);
        CQodbs::StatementCounter sent;
        CQoTransaction trans(&db);
        if (!testKind().GenerateOpeningBalances(&db, QString()) || !trans.Commit())
            return -1;
        return sent.Count();
    };
    const qint64 few = run(0, 3);
    ASSERT_GT(few, 0) << error().toStdString();
    const qint64 many = run(3, 60);
    EXPECT_EQ(many, few);
    EXPECT_EQ(openings().size(), 63);
    EXPECT_EQ(openings().last(), QStringLiteral("01 1221 D062 63"));
}

// Links that name the account's department each sum only their own department's rows, in
// their own unit, however many links of the same account the kind holds.
TEST_P(LinkOpeningsTest, LinksNamingTheDepartmentSumTheirOwnRows)
{
    struct Case {
        const char* unit;
        const char* dep;
        const char* period;
        double amount;
    };
    const Case cases[] = {
        {"01", "9_", "202212", 100}, {"01", "02", "202211", 20}, {"02", "02", "202212", -40},
        {"01", "9_", "202303", 7},   {"02", "9_", "202210", 9},
    };
    for (const char* unit : {"01", "02"}) {
        for (const char* dep : {"9_", "02"}) {
            if (QLatin1String(unit) == QLatin1String("02") && QLatin1String(dep) == QLatin1String("9_"))
                continue;
            storeLink(QString::fromLatin1(unit), QString::fromLatin1(dep), QString(),
                      QStringLiteral("1221\\A") + QString::fromLatin1(dep));
        }
    }
    int rn = 0;
    for (const Case& c : cases)
        biz(++rn, QString::fromLatin1(c.unit), QString::fromLatin1(c.dep), QString(), QString::fromLatin1(c.period),
            c.amount);
    CQoShowErrors quiet(&db, false);
    CQoTransaction trans(&db);
    ASSERT_EQ(testKind().GenerateOpeningBalances(&db, QString()), 1) << error().toStdString();
    ASSERT_TRUE(trans.Commit());
    // Unit 02 holds no link for department 9_: its row there makes no opening.
    EXPECT_EQ(openings(), (QStringList{QStringLiteral("01 1221 02 20"), QStringLiteral("01 1221 9_ 100"),
                                       QStringLiteral("02 1221 02 -40")}));
}

QOLT_ENGINE_SUITE(LinkOpeningsTest);
