#pragma once

#include "vouchers/tests/MakerFixture.h"

#include "cashier/BillSave.h"
#include "cashier/CashierModule.h"
#include "cashier/YsMoney.h"
#include "foundation/database/QoTransaction.h"

// The voucher test data file (2023, months closed to 202212, operator 001 with every right) with
// the cashier installed: the bill book, fund accounts and banks exist, and the cashier's hooks
// answer.
class CashierTest : public MakerTest {
protected:
    void SetUp() override
    {
        InstallCashier();
        MakerTest::SetUp();
    }
    void TearDown() override
    {
        MakerTest::TearDown();
        UninstallCashier();
    }
    QString serverDatabase() override { return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_cashier")); }

    // One line of a bill made by operator 001, dated in the month's 15th.
    static CYsMoney billRow(const QString& unit, int kind, int subKind, const QString& number, const QString& month,
                            double amount)
    {
        CYsMoney row;
        row.SetUnit(unit);
        row.SetInt(CYsMoney::ColKind, kind);
        row.SetInt(CYsMoney::ColSubKind, subKind);
        row.GetStr(CYsMoney::ColNumber) = number;
        row.GetStr(CYsMoney::ColDate) = month + QStringLiteral("15");
        row.GetStr(CYsMoney::ColMonth) = month;
        row.GetStr(CYsMoney::ColSummary) = QStringLiteral("用途") + number;
        row.GetStr(CYsMoney::ColMaker) = QStringLiteral("001");
        row.GetDouble(CYsMoney::ColAmount) = amount;
        return row;
    }
    // Saves the rows as a new bill in a transaction of its own, as the bill document does.
    bool saveBill(QList<CQords> rows, CQodbs* on = nullptr)
    {
        CQodbs* conn = on ? on : &db;
        CQoShowErrors quiet(conn, false);
        CQoTransaction trans(conn);
        CYsMoney bill;
        return trans && bill.InsertNewBillRows(conn, rows) && trans.Commit();
    }
    // Saves a new cheque or slip of the unit as the bill form does, in a transaction of its own;
    // the bill receives what was written.
    bool saveChequeOrSlip(CYsMoney& bill, QoBillSaveResult* result = nullptr)
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        QList<CQords> items;
        QoBillSaveResult saved;
        const bool ok = trans && SaveChequeOrSlip(&db, bill.GetUnit(), bill, nullptr, items, saved) && trans.Commit();
        if (result)
            *result = saved;
        return ok;
    }
    // "unit kind sub-kind number amount" of every bill row, in key order.
    QStringList billRows(const QString& where = QString())
    {
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select HDO,LB,Fs,DH,MY From YsMoney %1 Order By HDO,LB,Fs,DH,RN").arg(where), cols, 5);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(cols[0].at(i).trimmed(), cols[1].at(i), cols[2].at(i), cols[3].at(i).trimmed())
                       .arg(cols[4].at(i).toDouble());
        return out;
    }
};
