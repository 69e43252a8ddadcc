#include "VoucherCoreFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Operators saving vouchers of one class and month into one data file at the same time, each
// through a connection of his own, the number taken inside the save as a voucher maker takes
// it. On the server the numbering lock puts them in a row; on an SQLite data file the writer's
// hold on the file, for which a save waits instead of failing with "database is locked".
class VoucherConcurrencyTest : public VoucherCoreTest {
protected:
    // Saves count vouchers of two lines on the connection; the reasons of the saves that failed.
    // The number is taken by the caller in a transaction around the save, or by the save.
    QStringList saveMany(CQodbs* conn, int saver, int count, bool saveNumbers)
    {
        QStringList failures;
        CQoShowErrors quiet(conn, false);
        for (int i = 0; i < count; ++i) {
            CCwBill h = header(QStringLiteral("20230410"), QString());
            QList<CQords> lines = balancedLines(10 + 100 * saver + i);
            bool ok = false;
            if (saveNumbers) {
                h.SetVoucherNumber(QStringLiteral("J"), QString());
                h.ApplyHeaderToLines(conn, lines, {});
                ok = h.SaveVoucher(conn, 1, lines, nullptr, nullptr, nullptr, true, QString(), QString(), true) == 2
                    && lines.first().GetStr(CCwBill::ColNumber) == h.GetStr(CCwBill::ColNumber);
            } else {
                CQoTransaction trans(conn);
                ok = trans && h.LockVoucherNumbering(conn, 1, QStringLiteral("J"));
                if (ok) {
                    h.NextVoucherNumber(conn, 1, true, QStringLiteral("J"), QStringLiteral("202304"), QString());
                    h.ApplyHeaderToLines(conn, lines, {});
                    // The save writes its own log line.
                    ok = h.SaveVoucher(conn, 1, lines, nullptr, nullptr, nullptr, true) == 2 && trans.Commit();
                }
            }
            if (!ok)
                failures << conn->GetLastError();
        }
        return failures;
    }
};

TEST_P(VoucherConcurrencyTest, SaversAtOnceTakeEveryNumberOnceAndLeaveWholeVouchers)
{
    constexpr int kEach = 6;
    int saved = 0;
    int debits = 0; // the amounts saved, each a debit of 1001 and a credit of 2001
    const struct {
        int savers;
        bool saveNumbers;
    } rounds[] = {{2, false}, {5, false}, {2, true}, {5, true}};
    for (const auto& round : rounds) {
        const int savers = round.savers;
        const bool saveNumbers = round.saveNumbers;
        std::vector<QStringList> failures(savers);
        std::vector<std::thread> threads;
        for (int s = 0; s < savers; ++s) {
            threads.emplace_back([this, s, saveNumbers, &failures] {
                CQodbs conn;
                if (openOther(conn))
                    failures[s] = saveMany(&conn, s, kEach, saveNumbers);
                else
                    failures[s] << conn.GetLastError();
            });
        }
        for (std::thread& t : threads)
            t.join();
        for (int s = 0; s < savers; ++s)
            EXPECT_TRUE(failures[s].isEmpty()) << savers << " savers, saver " << s << ": "
                                               << failures[s].join(u'\n').toStdString();
        saved += savers * kEach;
        for (int s = 0; s < savers; ++s)
            for (int i = 0; i < kEach; ++i)
                debits += 10 + 100 * s + i;
        // Every number once, from the first without a gap.
        QStringList numbers;
        for (int n = 1; n <= saved; ++n)
            numbers << QStringLiteral("J%1").arg(n, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(column("Select rtrim(CER) From CWDIR1 Order By CER"), numbers) << savers << " savers";
        // Every voucher whole and in balance, with its log line.
        EXPECT_EQ(count("CWBOOK1"), 2 * saved);
        EXPECT_EQ(scalar("Select Count(*) From (Select CER From CWBOOK1 Group By CER "
                         "Having Count(*)<>2 Or Abs(Sum(F*MY))>0.001) As U"),
                  "0");
        EXPECT_EQ(count("QoLog", "Where sNote Like '新增凭证：%'"), saved);
        // The accounts' balances are the sums of what the savers saved: no line lost or doubled.
        EXPECT_DOUBLE_EQ(scalar("Select Sum(F*MY) From CWBOOK1 Where KNO='1001'").toDouble(), debits) << savers << " savers";
        EXPECT_DOUBLE_EQ(scalar("Select Sum(F*MY) From CWBOOK1 Where KNO='2001'").toDouble(), -debits) << savers << " savers";
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

QOLT_ENGINE_SUITE(VoucherConcurrencyTest);
