#include "VoucherCoreFixture.h"

#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <functional>

// Every operation that changes the books is a unit of its own: alone it commits by itself,
// inside a caller's transaction it belongs to the caller's unit, and a failure at its last
// write leaves nothing behind. None of them tells the operator anything: the caller does.
class LedgerOperationsTest : public VoucherCoreTest {
protected:
    struct Operation {
        const char* name;
        std::function<void()> prepare;
        std::function<bool()> run;
    };

    // Every row the operations touch, with the values they change.
    QStringList state()
    {
        QStringList all;
        for (const char* t : {"CWDIR1", "CWBOOK1", "CWBOOK2", "CWBOOKC", "CWBOOKD"}) {
            QStringList c[10];
            db.QueryColumns(QStringLiteral("Select HDO,T,TT,CER,KNO,OPR1,bz,HB,ye,F*MY From %1").arg(QLatin1String(t)), c,
                            10);
            QStringList rows;
            for (int i = 0; i < c[0].size(); ++i) {
                QStringList values;
                for (int k = 0; k < 10; ++k)
                    values << (k == 9 ? QString::number(c[k].at(i).toDouble()) : c[k].at(i));
                rows << QString::fromLatin1(t) + u':' + values.join(u'/');
            }
            rows.sort();
            all += rows;
        }
        QStringList notes = column(QStringLiteral("Select sNote From QoLog"));
        notes.sort();
        for (const QString& note : std::as_const(notes))
            all << QStringLiteral("QoLog:") + note;
        return all;
    }
    void clear()
    {
        for (const char* t : {"CWDIR1", "CWBOOK1", "CWBOOK2", "CWBOOKC", "CWBOOKD", "QoLog"})
            ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + QLatin1String(t))) << t;
    }
    // The voucher as the voucher window hands it to the ledger, with no transaction around it.
    int saveVoucher(CCwBill h, QList<CQords> lines, bool isNew = true, const QString& oldMonth = QString(),
                    const QString& oldNumber = QString())
    {
        h.ApplyHeaderToLines(&db, lines, {});
        return h.SaveVoucher(&db, 1, lines, nullptr, nullptr, nullptr, isNew, oldMonth, oldNumber);
    }
    // A reviewed row of 2022 in the accounting book, for the carry forward into 2023.
    void oldRow(const QString& account, int f, double amount)
    {
        CCwBill r = line(QString(), QStringLiteral("202203"), QStringLiteral("J0001"), account, f, amount);
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("002");
        r.GetStr(CCwBill::ColFlag) = QStringLiteral("1");
        insert(r);
    }

    void check(const Operation& op)
    {
        SCOPED_TRACE(op.name);
        clear();
        op.prepare();
        const QStringList before = state();

        // Inside the caller's transaction: undone with it. The statements it writes are seen.
        QStringList writes;
        CQodbs::SetStatementFault([&](const QString& sql) {
            if (!sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                writes << sql;
            return false;
        });
        {
            CQoShowErrors quiet(&db, false);
            CQoTransaction outer(&db);
            ASSERT_TRUE(outer);
            ASSERT_TRUE(op.run()) << db.GetLastError().toStdString();
            outer.Rollback(false);
        }
        CQodbs::SetStatementFault(nullptr);
        EXPECT_EQ(state(), before) << "the caller's rollback left some of it";
        ASSERT_FALSE(writes.isEmpty());

        // Alone, with its last write failing: nothing of it stays, and nothing is shown.
        const QString last = writes.last();
        const qsizetype occurrence = writes.count(last);
        qsizetype seen = 0;
        CQodbs::SetStatementFault([&](const QString& sql) { return sql == last && ++seen == occurrence; });
        {
            MessageRecorder rec;
            EXPECT_FALSE(op.run()) << "its last write failed";
            EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
        }
        CQodbs::SetStatementFault(nullptr);
        EXPECT_EQ(seen, occurrence);
        EXPECT_EQ(state(), before) << "a failure at the last write left some of it";

        // Committed with the caller's transaction, and alone: the same rows either way.
        {
            CQoShowErrors quiet(&db, false);
            CQoTransaction outer(&db);
            ASSERT_TRUE(op.run()) << db.GetLastError().toStdString();
            ASSERT_TRUE(outer.Commit());
        }
        const QStringList inside = state();
        EXPECT_NE(inside, before);
        clear();
        op.prepare();
        ASSERT_EQ(state(), before);
        {
            MessageRecorder rec;
            ASSERT_TRUE(op.run()) << db.GetLastError().toStdString();
            EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
        }
        EXPECT_EQ(state(), inside);
    }
};

TEST_P(LedgerOperationsTest, EachOperationIsAUnitOfItsOwn)
{
    // The maker may review his own vouchers here.
    parameter(1, 1);
    const auto none = [] {};
    const auto oneVoucher = [&] {
        ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
        CCwBill cashier = header("20230405", "J0001");
        cashier.GetStr(CCwBill::ColAccount) = QStringLiteral("1001");
        cashier.GetDouble(CCwBill::ColAmount) = 5;
        insert(cashier, QoLedgerBook2);
    };
    const auto reviewed = [&] {
        oneVoucher();
        ASSERT_NE(CCwBill().AuditVoucher(&db, 1, QString(), "202304", "J0001"), 0) << error().toStdString();
    };
    // Two vouchers whose numbers run against their dates, as a save would never leave them.
    const auto outOfOrder = [&] {
        for (const auto& [date, number] : {std::pair{"20230412", "J0001"}, std::pair{"20230410", "J0002"}}) {
            CCwBill directory = header(date, number);
            ASSERT_EQ(CQordsSql::Insert(directory, &db, QoLedgerDir1), 1) << error().toStdString();
            for (const CQords& l : balancedLines()) {
                CCwBill row(l);
                CopyLedgerFields(row, directory, true);
                insert(row);
            }
        }
    };
    const Operation operations[] = {
        {"save a new voucher", none, [&] { return saveVoucher(header("20230410", "J0001"), balancedLines()) == 2; }},
        {"save a voucher under a new number", oneVoucher,
         [&] { return saveVoucher(header("20230411", "J0003"), balancedLines(30), false, "202304", "J0001") == 2; }},
        {"save an emptied voucher", oneVoucher,
         [&] {
             return saveVoucher(header("20230410", "J0001"), {}, false, "202304", "J0001") == 0
                 && error() == QStringLiteral("空凭证！");
         }},
        {"delete", oneVoucher, [&] { return CCwBill().DeleteVoucher(&db, 1, QString(), "202304", "J0001") != 0; }},
        {"review", oneVoucher, [&] { return CCwBill().AuditVoucher(&db, 1, QString(), "202304", "J0001") != 0; }},
        {"cancel the review", reviewed,
         [&] { return CCwBill().UnauditVoucher(&db, 1, QString(), "202304", "J0001") != 0; }},
        {"renumber", outOfOrder, [&] { return CCwBill().RenumberVouchers(&db, QString(), "202304", "J"); }},
        {"move numbers up", outOfOrder, [&] { return ShiftVoucherNumbers(header("20230401", "J0001"), &db); }},
        {"carry forward", [&] {
             oldRow(QStringLiteral("1001"), 1, 30);
             oldRow(QStringLiteral("1001"), -1, 10);
             oldRow(QStringLiteral("2001"), -1, 20);
         },
         [&] { return CCwBill().CarryForwardToNewYear(&db, 1, 2023); }},
        {"save an opening balance", none,
         [&] {
             CCwBill row = entry(QStringLiteral("1001"), 1, 50);
             return row.SaveOpeningBalances(&db, 1, QString(), 1, CQoBookFilter()) != 0;
         }},
        {"rebuild the voucher directory",
         [&] {
             outOfOrder();
             ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWDIR1")));
         },
         [&] { return RebuildVoucherDirectory(&db, 0); }},
        {"write an imported voucher", none,
         [&] { return WriteImportedVoucher(&db, header("20230410", "J0001"), balancedLines(), {}) != 0; }},
    };
    for (const Operation& op : operations)
        check(op);
}

QOLT_ENGINE_SUITE(LedgerOperationsTest);
